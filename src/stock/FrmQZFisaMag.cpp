/*
 * Describes two read-only style listings over view_qz_fisamag as query specifications and leaves
 * loading and display to TQueryWindow. One specification filters by article and warehouse and adds
 * footer sums; the other filters by article alone and joins the document header for its emitent
 * and a computed sales value. An opener's call closes the dataset and sets the parameters before
 * anything is read. showCurrentStock then loads or shows the window itself, while openOnArticle
 * stops after the parameter.
 */
#include "stock/FrmQZFisaMag.h"
#include "app/door/WindowRegistry.h"
#include "core/grid/GridView.h"

namespace qir {

namespace {

const char* const kSumFormat = ",0;-,0";

// Specification of the one-warehouse sheet. cant_stoc_i and cant_stoc_d are typed nulls in the
// select, so the two columns that name them have a field to bind to but carry no value from the
// query. That is also why the footer has no sum for them. Each name in params must match a
// placeholder in the SQL and a setParam call in showCurrentStock.
QueryWindowSpec fisaMagSpec() {
    QueryWindowSpec s(QStringLiteral("frmQZFisa_mag"), QStringLiteral("Fisa de magazie"),
                      QStringLiteral("View_qz_fisamag"));
    s.sql = QStringLiteral(
        "select view_qz_fisamag.*, cast(null as numeric(14)) as cant_stoc_i, cast(null as numeric(14)) as cant_stoc_d "
        "from view_qz_fisamag where articol = :particol and magazie = :pmagazie "
        "order by tip desc, data_doc, tip_doc, nr_doc, scv");
    s.params = {QStringLiteral("particol"), QStringLiteral("pmagazie")};
    s.columns = {{"data_doc", "DataDoc"},
                 {"tip_doc", "TipDoc"},
                 {"nr_doc", "NrDoc"},
                 {"cant_aprov", "Aprov"},
                 {"cant_cump", "Cump"},
                 {"cant_i_retur", "Retur_I"},
                 {"cant_livrat", "Livrat"},
                 {"cant_vandut", "Vandut"},
                 {"cant_e_retur", "Retur_E"},
                 {"cant_pe_traseu", "Pe_Traseu"},
                 {"cant_stoc_i", "Stoc_Titlu"},
                 {"cant_stoc_d", "Stoc_D"},
                 {"cant_stoc_intern", "StocIntern"},
                 {"cant_depozit", "Depozit"},
                 {"proc_discont_emitent", "Rabat"},
                 {"cod_art", "CodArt"},
                 {"pret_vanz_lei", "Pret"},
                 {"gr_doc", "GrDoc"},
                 {"magazie", "Magazie"},
                 {"tip_doc_fel", "TipDocFel"},
                 {"producator", "Producator"},
                 {"an_aparitie_carte", "AnAparitieCarte"},
                 {"autor_carte", "AutorCarte"},
                 {"isbn_carte", "ISBN Carte"},
                 {"proc_tva", "ProcTva"},
                 {"partener", "Partener"},
                 {"partener_punct_lucru", "PartenerPunctlucru"},
                 {"articol", "Articol"},
                 {"tip", "Tip"}};
    s.exportOpen = true;
    s.print = true;
    // the footer sums, once the columns they sum exist
    s.afterLoad = [](TQueryWindow& w) {
        grid::GridView& g = w.grid();
        // The summaries stay on the grid between loads, so this guard lets only the first load add
        // them. Without it, each further load would add the same nine sums again.
        if (!g.footerSummaries().isEmpty()) return;
        for (const char* f : {"cant_aprov", "cant_cump", "cant_e_retur", "cant_i_retur", "cant_livrat", "cant_vandut",
                              "cant_pe_traseu", "cant_stoc_intern", "cant_depozit"})
            g.addFooterSummary(QString::fromLatin1(f), grid::SummaryKind::Sum, QString::fromLatin1(kSumFormat));
    };
    return s;
}

// Specification of the sheet over all warehouses. Three pieces sold at 20 with a 10 percent
// discount give 3 x 20 x 90 / 100 = 54.00. With a null discount a FactCI line gives 60.00, while a
// kind outside the three listed gives null. The left join keeps lines that have no header row in
// doc. articol and the quantities are written without a table name, so a column of the same name
// in doc would make the query ambiguous.
QueryWindowSpec fisaMagArtSpec() {
    QueryWindowSpec s(QStringLiteral("frmQZ_FisaMag_art"), QStringLiteral("Fisa de magazie articol"),
                      QStringLiteral("View_qz_fisamag"));
    // the sales value of a line: sold quantity x price x (100 - discount) /
    // 100 to the ban; a sale without a discount has none, another document
    // without one has no value
    s.sql = QStringLiteral(R"(
select doc.emitent, view_qz_fisamag.*,
       case when view_qz_fisamag.tip_doc in ('FactCI', 'AVZ_C', 'B_Casa')
            then cast(coalesce(cant_vandut, 0) * pret_vanz_lei * (100 - coalesce(proc_discont_emitent, 0)) / 100
                      as numeric(18,2))
            else cast(coalesce(cant_vandut, 0) * pret_vanz_lei * (100 - proc_discont_emitent) / 100 as numeric(18,2))
       end as val_vanzare,
       cast(null as numeric(14)) as cant_stoc_i, cast(null as numeric(14)) as cant_stoc_d
  from view_qz_fisamag
  left outer join doc on view_qz_fisamag.data_doc = doc.data_doc and view_qz_fisamag.tip_doc = doc.tip_doc
                     and view_qz_fisamag.nr_doc = doc.nr_doc
 where articol = :particol
 order by tip desc, data_doc, tip_doc, nr_doc, scv)");
    s.params = {QStringLiteral("particol")};
    s.columns = {{"partener"},
                 {"partener_punct_lucru"},
                 {"data_doc"},
                 {"tip_doc"},
                 {"nr_doc"},
                 {"cant_aprov", "aprov"},
                 {"cant_cump", "cump"},
                 {"cant_i_retur", "retur_i"},
                 {"cant_livrat", "livrat"},
                 {"cant_vandut", "vandut"},
                 {"cant_e_retur", "retur_e"},
                 {"cant_pe_traseu", "pe_traseu"},
                 {"cant_stoc_i", "stoc_titlu"},
                 {"cant_stoc_d", "stoc_d"},
                 {"cant_fara_factura", "cant_ff"},
                 {"proc_discont_emitent", "rabat"},
                 {"val_vanzare"},
                 {"cod_art"},
                 {"grupa_articol", "colectia"},
                 {"articol"},
                 {"pret_vanz_lei", "pret_fara_tva"},
                 {"pret_amanunt"},
                 {"gr_doc"},
                 {"magazie"},
                 {"tip_doc_fel"},
                 {"producator"},
                 {"an_aparitie_carte"},
                 {"autor_carte"},
                 {"isbn_carte"},
                 {"proc_tva"},
                 {"tip", {}, true},
                 {"cant_stoc_intern"},
                 {"emitent"}};
    s.exportOpen = true;
    s.print = true;
    s.translate = false;
    return s;
}

} // namespace

TfrmQZFisa_mag::TfrmQZFisa_mag() : TQueryWindow(fisaMagSpec()) {}

// Both parameters have to be in place before the last step, because either branch reads with them.
// A window already on screen is loaded directly; a hidden one goes through showForm. The warehouse
// is trimmed since the query compares it for equality.
void TfrmQZFisa_mag::showCurrentStock(const Value& articol, const QString& magazie) {
    if (ds().isActive()) ds().close();
    setParam(QStringLiteral("particol"), articol);
    setParam(QStringLiteral("pmagazie"), magazie.trimmed());
    if (isVisible())
        load();
    else
        showForm();
}

TfrmQZ_FisaMag_art::TfrmQZ_FisaMag_art() : TQueryWindow(fisaMagArtSpec()) {}

// Closes the rows of the previous article and sets the new one, but reads nothing: the dataset
// stays closed until the window is shown.
void TfrmQZ_FisaMag_art::openOnArticle(const Value& articol) {
    if (ds().isActive()) ds().close();
    setParam(QStringLiteral("particol"), articol);
}

QIR_REGISTER_WINDOW(TfrmQZFisa_mag)
QIR_REGISTER_WINDOW(TfrmQZ_FisaMag_art)

} // namespace qir
