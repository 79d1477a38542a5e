#pragma once
// The supply-needs analysis of a document in the database: the session's
// proposal (tempnecesar) rebuilt from the partner's sales history, and the
// document's lines written from the proposed quantities.
#include "core/DocumentKey.h"
#include <QDate>

namespace qir {

class Connection;

class SupplyNeedsService {
public:
    explicit SupplyNeedsService(Connection& c) : m_c(c) {}
    // o_gen_generare_necesar_aprovizionat_QZ: supplies in [incepCrt, sfCrt],
    // sales in [incepAnaliza, sfAnaliza], receipts since dataStoc.
    void analyse(const DocumentKey& doc, const QDate& incepCrt, const QDate& sfCrt, const QDate& incepAnaliza,
                 const QDate& sfAnaliza, const QDate& dataStoc);
    // o_gen_generare_factCI_din_istoric_vanzari: the lines written.
    int writeLines(const DocumentKey& doc);
    // The session's proposal rows for a document (the grid's statement,
    // parameters data_doc, tip_doc, nr_doc). The session holds one proposal:
    // a search for another document replaces it, and writeLines is then
    // refused for the first one.
    static QString proposalSql();

private:
    Connection& m_c;
};

} // namespace qir
