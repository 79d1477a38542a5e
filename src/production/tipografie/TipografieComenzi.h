#pragma once
// The statements of the printing-house order window (TfrmComintTipografie)
// that are not its grid queries: a new order, an order deleted, the title's
// details and its distribution remarks. Each runs on the connection it is
// given (the one of the window's datasets).
#include "core/Result.h"
#include "core/Value.h"
#include <QString>

namespace qir {

class Connection;

class TipografieComenzi {
public:
    explicit TipografieComenzi(Connection& c) : m_c(c) {}

    // o_comanda_tipografie_noua: the header of a new order; its code.
    QString newOrder(const QString& emitent);
    // The header of an order abandoned before its first detail.
    void deleteOrderHeader(const QString& comInt);
    // The order's detail and header (the header of that issue date).
    void deleteOrder(const QString& comInt, const Value& dataEmitere);
    // The title's book details and its authors (one row, none for an unknown title).
    Result titleDetails(const Value& articol);
    // The title's category takes the order's distribution remarks.
    void setTitleCategory(const Value& articol, const Value& obsDistributie);

private:
    Connection& m_c;
};

} // namespace qir
