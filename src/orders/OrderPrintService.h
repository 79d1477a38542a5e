#pragma once
// The statements of the client order's printouts and mails (orders/CmdListare.cpp):
// the partner's address, the own company's lists and address, the sales
// contract's annex, the check before a local print, the datasets the local
// report projects read and the order's e-mail log.
#include "core/DocumentKey.h"
#include "core/Value.h"
#include <QString>
#include <optional>

namespace qir {

class Connection;

class OrderPrintService {
public:
    explicit OrderPrintService(Connection& c) : m_c(c) {}

    // The partner's e-mail address (empty when it has none).
    QString partnerEmail(const Value& partener);
    // The own company's e-mail address.
    QString ownCompanyEmail();
    // Whether the own company's fiscal code is in the list `lista` of firma_lista.
    bool ownCompanyIn(const QString& lista);
    // The annex of the sales contract of an order number: nothing when the
    // view has no row, else its `text_html` (null when the view has none).
    std::optional<Value> contractAnnexHtml(const QString& nrDoc);
    // The database's check before an order is printed; a refusal is raised
    // as a DbError with its text.
    void checkBeforePrint(const DocumentKey& order);

private:
    Connection& m_c;
};

} // namespace qir
