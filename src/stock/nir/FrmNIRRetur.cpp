/*
 * Both windows consist of a query spec and a setter: the spec fixes the SQL, its parameters and
 * the visible columns, and the constructor passes it to TQueryWindow. setReceipt then fills those
 * parameters, so the names in the SQL, in s.params and in the setter must stay the same. Neither
 * query changes data.
 */
#include "stock/nir/FrmNIRRetur.h"
#include "app/services/AppService.h"
#include "core/DocumentKeyParams.h"

namespace qir {

namespace {

QueryWindowSpec stocMinusSpec() {
    QueryWindowSpec s("frmStocMinus", "Stoc minus", "StocCantMinus");
    // Price must match exactly, and each matching lot gives its own row: a line of -5 with two
    // lots at its price appears twice, both times with cant_necesar -5. A line with no such lot is
    // absent.
    s.sql = QStringLiteral(R"(
select a.partener, p.scv, p.articol, p.cant as cant_necesar, v.cant_sold, v.pret, v.data_doc_initial,
       v.nr_doc_initial, v.tip_doc_initial, v.data_doc, v.tip_doc, v.nr_doc, v.scv as scv_1, v.magazie_sursa
  from doc a
  join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc) = (a.data_doc, a.tip_doc, a.nr_doc)
  join articol x on x.articol = p.articol and x.da_nu_stocabil
  join view_stoc_curent_map v on v.articol = p.articol and v.magazie_sursa = :magazie_sursa and v.pret = p.pret
  join doc b on (b.data_doc, b.tip_doc, b.nr_doc) = (v.data_doc_initial, v.tip_doc_initial, v.nr_doc_initial)
 where (a.data_doc, a.tip_doc, a.nr_doc) = (:data_doc, :tip_doc, :nr_doc) and p.cant < 0
   and a.partener = b.partener
 order by p.scv, v.data_doc_initial, v.nr_doc_initial, v.scv)");
    s.params = {"data_doc", "tip_doc", "nr_doc", "magazie_sursa"};
    // scv is the receipt line, scv_1 the lot's own.
    s.columns = {{"partener"},         {"articol"},        {"cant_necesar"},    {"cant_sold"},    {"pret"},
                 {"data_doc_initial"}, {"nr_doc_initial"}, {"tip_doc_initial"}, {"scv"},          {"data_doc"},
                 {"tip_doc"},          {"nr_doc"},         {"scv_1"},           {"magazie_sursa"}};
    s.picker = true; // "Ok" closes
    s.closeOnHide = true;
    return s;
}

QueryWindowSpec verificariReturSpec() {
    QueryWindowSpec s("frmVerificariReturNir", "Verificari retur NIR", "returnir");
    // Entries ('i') keep their sign and other movements are negated, so 10 in and 4 out show as 10
    // and -4.
    s.sql = QStringLiteral(R"(
select v.articol, v.pret, case when v.ie = 'i' then v.cant else -v.cant end as cant, v.data_doc, v.tip_doc,
       v.nr_doc, v.scv, v.partener, v.ie, v.magazie_sursa
  from view_stoc_misc v
 where v.partener = :partener
   and v.articol in (select p.articol from doc_poz p
                      where (p.data_doc, p.tip_doc, p.nr_doc) = (:data_doc, :tip_doc, :nr_doc) and p.cant < 0)
 order by v.articol, v.data_doc, v.tip_doc, v.nr_doc, v.scv)");
    s.params = {"data_doc", "tip_doc", "nr_doc", "partener"};
    s.columns = {{"articol"}, {"pret"}, {"cant"}, {"data_doc"}, {"tip_doc"}, {"nr_doc"}, {"scv"}, {"partener"}};
    s.closeOnHide = true;
    // the operator's report period: everything up to today
    s.beforeLoad = [](TQueryWindow& w) {
        // Written on the window's own connection before the query runs; today is read at each
        // call, not when the spec is built.
        AppService::writeQueryPeriod(*w.connection(), QDate(1900, 1, 1), QDate::currentDate());
    };
    return s;
}

} // namespace

TfrmStocMinus::TfrmStocMinus() : TQueryWindow(stocMinusSpec()) {}

void TfrmStocMinus::setReceipt(const DocumentKey& k, const QString& magazieSursa) {
    bindDocumentKey(*this, k);
    // An empty warehouse goes as null, which equals nothing in SQL, so the list stays empty.
    setParam(QStringLiteral("magazie_sursa"), magazieSursa.isEmpty() ? Value() : Value(magazieSursa));
}

TfrmVerificariReturNir::TfrmVerificariReturNir() : TQueryWindow(verificariReturSpec()) {}

void TfrmVerificariReturNir::setReceipt(const DocumentKey& k, const QString& partener) {
    bindDocumentKey(*this, k);
    // Likewise, without a partner no movement matches.
    setParam(QStringLiteral("partener"), partener.isEmpty() ? Value() : Value(partener));
}

} // namespace qir
