/*
 * Holds the SQL of a few invoice dialogs and of a batch listing as constants, registers it in the
 * statement catalogue and runs part of it on the caller's connection. The list queries are only
 * handed out as text, for datasets that open and bind them elsewhere. unlistedInvoices and
 * markListed share one condition, a null data_listare, so an invoice marked by the second no
 * longer comes back from the first.
 */
#include "invoices/InvoiceDialogsService.h"
#include "core/Connection.h"
#include "core/Params.h"
#include "core/Result.h"
#include "core/SqlCatalog.h"
#include "core/DocumentKeyParams.h"

namespace qir {

namespace {
using S = QString;

const QString kModPlata = S("select * from mod_plata order by mod_plata");
const QString kTipDocFel =
    S("select * from tip_doc_fel where tip_doc = :pTipDoc and not discontinued order by tip_doc_fel");
// Gives the same rows as kTipDocFel: both conditions also leave out a row whose discontinued is
// null.
const QString kTipDocFelOlder =
    S("select * from tip_doc_fel where tip_doc = :tip_doc and discontinued = false order by tip_doc_fel");
const QString kIntermediari = S("select * from partener_interm_vanz order by partener");
// The inner join gives no row when conditii_plata is null or not found in mod_plata.
const QString kPaymentMeans = S(R"(
select m.ue_cod_mijloc_plata
  from doc d join mod_plata m on m.mod_plata = d.conditii_plata
 where d.data_doc = :data_doc and d.tip_doc = :tip_doc and d.nr_doc = :nr_doc)");
const QString kOwnCompanyIn = S("select o_eu_in_lista(:lista, :exact)");
// Both ends of the period are included; cancelled invoices stay out.
const QString kUnlisted = S(R"(
select data_doc, tip_doc, nr_doc
  from doc
 where data_doc between :data_incep and :data_sf and data_listare is null and data_anulare is null
   and tip_doc = 'FactCI' and moneda = 'Lei'
 order by data_doc, nr_doc)");
// The null test keeps the first listing date, because a second run matches no row.
const QString kMarkListed = S("update doc set data_listare = current_date where data_doc = :data_doc "
                              "and tip_doc = :tip_doc and nr_doc = :nr_doc and data_listare is null");

QIR_SQL_STATEMENT("invoices", "dialogs/dsModPlata", kModPlata)
QIR_SQL_STATEMENT("invoices", "dialogs/dsTipDocFel", kTipDocFel)
QIR_SQL_STATEMENT("invoices", "dialogs/dstip_doc_fel", kTipDocFelOlder)
QIR_SQL_STATEMENT("invoices", "dialogs/dsPartenerIntermVanz", kIntermediari)
QIR_SQL_STATEMENT("invoices", "dialogs/paymentMeansCode", kPaymentMeans)
QIR_SQL_STATEMENT("invoices", "dialogs/o_eu_in_lista", kOwnCompanyIn, "o_eu_in_lista")
QIR_SQL_STATEMENT("invoices", "listareGlobala/unlisted", kUnlisted)
QIR_SQL_STATEMENT("invoices", "listareGlobala/markListed", kMarkListed)

} // namespace

QString InvoiceDialogsService::modPlataSql() { return kModPlata; }
QString InvoiceDialogsService::tipDocFelSql() { return kTipDocFel; }
QString InvoiceDialogsService::tipDocFelOlderSql() { return kTipDocFelOlder; }
QString InvoiceDialogsService::intermediariSql() { return kIntermediari; }

QString InvoiceDialogsService::paymentMeansCode(const DocumentKey& invoice) {
    // Trimmed, so a code made only of blanks also comes out empty.
    return m_c.scalar(kPaymentMeans, keyParams(invoice)).asString().trimmed();
}

bool InvoiceDialogsService::ownCompanyIn(const QString& list, bool exact) {
    Params p;
    p.set(S("lista"), list).set(S("exact"), exact);
    return m_c.scalar(kOwnCompanyIn, p).asBool();
}

QList<DocumentKey> InvoiceDialogsService::unlistedInvoices(const QDate& from, const QDate& to) {
    Params p;
    p.set(S("data_incep"), from).set(S("data_sf"), to);
    // The columns are read by position below: keep the select's order of date, kind, number.
    const Result r = m_c.exec(kUnlisted, p);
    QList<DocumentKey> out;
    out.reserve(r.rowCount());
    for (int i = 0; i < r.rowCount(); ++i)
        out.append({r.value(i, 0).asDate(), r.value(i, 1).asString(), r.value(i, 2).asString()});
    return out;
}

bool InvoiceDialogsService::markListed(const DocumentKey& invoice) {
    // Zero rows changed also covers a key that matches no invoice.
    return m_c.execCommand(kMarkListed, keyParams(invoice)) > 0;
}

} // namespace qir
