/*
 * Shows stock queries for a document or a warehouse: what is available against what is asked, the
 * current stock as a pick list, sale prices against lot prices, and earlier vouchers for returned
 * articles. Each window is a TQueryWindow set up by a static function that gives its SQL,
 * parameter names and columns; a setter fills the parameters, and they must be in place before the
 * rows are loaded. Several queries carry the same value under two names, such as magazie_sursa and
 * magazie_sursa1, and both must be set together. Two windows add a second dataset, one for a
 * custody figure and one to find lines below the stock price.
 */
#include "stock/StockWindows.h"
#include "app/door/WindowRegistry.h"
#include "app/door/keys/StockKeys.h"
#include "core/Dialogs.h"
#include "core/grid/GridView.h"
#include "core/DocumentKeyParams.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace qir {

// reached by other areas through their contracts (app/door/WindowContracts.h)
QIR_REGISTER_WINDOW(TfrmOfertaStoc)
QIR_REGISTER_WINDOW(TfrmOfertaStocCumulat)
QIR_REGISTER_WINDOW(TfrmVerifScadStoc)

// ---------------------------------------------------------------- TfrmOfertaStoc

static QueryWindowSpec ofertaStocSpec() {
    QueryWindowSpec s("frmOfertaStoc", "Oferta Stoc", "OfertaStoc");
    s.connection = &StockService::connectionOverride;
    // Stock and demand are each summed per article before they are joined; joining the raw rows
    // would multiply the quantities. The stock side takes the source warehouse and those whose
    // magazie_sup names it. The left joins keep an article with no stock at all: with 5 asked,
    // cant_sold stays null and rest is 0 - 5 = -5. An article without a da_nu_stocabil value
    // counts as stockable, while for one marked false rest is null.
    s.sql = QStringLiteral(R"(
with stoc as (
  select v.articol, sum(v.cant_sold) as cant_sold
    from view_stoc_curent_ma v
   where v.magazie_sursa = :magazie_sursa
      or v.magazie_sursa in (select m.magazie from magazie m where coalesce(m.magazie_sup, '') = :magazie_sursa1)
   group by v.articol
), cerere as (
  select p.articol, sum(p.cant) as cant
    from doc_poz p
   where p.data_doc = :data_doc and p.tip_doc = :tip_doc and p.nr_doc = :nr_doc
   group by p.articol
)
select c.articol, c.cant, coalesce(a.da_nu_stocabil, true) as da_nu_stocabil, s.cant_sold,
       case when coalesce(a.da_nu_stocabil, true) then coalesce(s.cant_sold, 0) - c.cant end as rest
  from cerere c
  left join articol a on a.articol = c.articol
  left join stoc s on s.articol = c.articol
 order by c.articol)");
    s.params = {"magazie_sursa", "magazie_sursa1", "data_doc", "tip_doc", "nr_doc"};
    s.columns = {{"articol", "Articol"},
                 {"cant", "Necesar"},
                 {"da_nu_stocabil", "Stocabil"},
                 {"cant_sold", "Disponibil"},
                 {"rest", "Rest"}};
    s.filterFields = {"articol"};
    s.exportOpen = s.print = true;
    return s;
}

TfrmOfertaStoc::TfrmOfertaStoc() : TQueryWindow(ofertaStocSpec()) {}

void TfrmOfertaStoc::setDocument(const DocumentKey& k, const QString& magazieSursa) {
    bindDocumentKey(*this, k);
    // Both parameters take the same warehouse: the first matches it directly, the second finds the
    // warehouses below it. Setting only one would mix two warehouses in one result.
    setParam("magazie_sursa", magazieSursa);
    setParam("magazie_sursa1", magazieSursa);
}

void TfrmOfertaStoc::showAvailability(const DocumentLineRef& doc, const QString& magazieSursa) {
    setDocument({doc.dataDoc, doc.tipDoc, doc.nrDoc}, magazieSursa);
    // Loaded before the modal call, so the rows belong to the document just set.
    load();
    showModal();
}

// Loads the rows itself, so only the document has to be set beforehand. It stops at the first
// stockable article with a negative rest: 10 asked against 7 in stock gives -3 and true, while 10
// against 10 gives 0 and is not short. After a true result the dataset stands on that short row,
// not on the first one.
bool TfrmOfertaStoc::isShort() {
    load();
    Dataset& d = ds();
    for (d.first(); !d.eof(); d.next())
        if (d.value("da_nu_stocabil").asBool() && !d.value("rest").isNull() &&
            compare(d.value("rest").asDecimal(), Decimal()) < 0)
            return true;
    return false;
}

// ---------------------------------------------------------------- TfrmOfertaStocCumulat

static QueryWindowSpec cumulatSpec() {
    QueryWindowSpec s("frmOfertaStocCumulat", "Oferta Stoc Cumulat", "OfertaStocCumulat");
    s.connection = &StockService::connectionOverride;
    // The warehouse condition sits in the join and not in the where clause, so an article without
    // stock there still appears: with 10 asked, its warehouse and stock are null and rest is -10.
    // Unlike the query of TfrmOfertaStoc, this one looks at the given warehouse alone, without
    // those below it, and drops the articles that are not stockable instead of showing them with a
    // null rest.
    s.sql = QStringLiteral(R"(
select c.articol, c.cant, v.magazie_sursa, v.cant_sold, coalesce(v.cant_sold, 0) - c.cant as rest
  from (select p.articol, sum(p.cant) as cant from doc_poz p
         where p.data_doc = :data_doc and p.tip_doc = :tip_doc and p.nr_doc = :nr_doc
         group by p.articol) c
  left join articol a on a.articol = c.articol
  left join view_stoc_curent_ma v on v.articol = c.articol and v.magazie_sursa = :magazie_sursa
 where coalesce(a.da_nu_stocabil, true)
 order by c.articol, v.magazie_sursa)");
    s.params = {"data_doc", "tip_doc", "nr_doc", "magazie_sursa"};
    s.columns = {{"articol", "Articol"},
                 {"cant", "CantNecesara"},
                 {"cant_sold", "CantStoc"},
                 {"rest", "Rest"},
                 {"magazie_sursa", "MagazieSursa"}};
    s.translate = false;
    return s;
}

TfrmOfertaStocCumulat::TfrmOfertaStocCumulat() : TQueryWindow(cumulatSpec()) {}

void TfrmOfertaStocCumulat::setDocument(const DocumentKey& k, const QString& magazieSursa) {
    bindDocumentKey(*this, k);
    setParam("magazie_sursa", magazieSursa);
}

void TfrmOfertaStocCumulat::showAvailability(const DocumentLineRef& doc, const QString& magazieSursa) {
    setDocument({doc.dataDoc, doc.tipDoc, doc.nrDoc}, magazieSursa);
    // A window already open is read again in place for the new document; a hidden one is shown
    // instead.
    if (isVisible())
        load();
    else
        showForm();
}

// ---------------------------------------------------------------- TfrmStoc_curent_map

static QueryWindowSpec mapSpec() {
    QueryWindowSpec s("frmStoc_curent_map", "Stoc curent", "view_stoc_curent_map");
    s.connection = &StockService::connectionOverride;
    // Quantities are summed over rows alike in every grouped field, so stock that differs in
    // price, lot or expiry date stays on separate rows; a field added to the select has to be
    // added to the group by as well. Rows come from the warehouse, from those whose magazie_sup
    // names it and from magazie2, which applyPickParams fills with the destination warehouse. The
    // left joins keep a stock row that has no translation, document line or initial document.
    s.sql = QStringLiteral(R"(
select v.magazie_sursa, v.articol, v.conts_cump, v.conta_cump, l.articol_lang, v.pret, v.um, v.proc_tva,
       v.conts_chelt, v.conta_chelt, v.conts_venit, v.conta_venit, v.cod_bare, v.cod_ean, v.locatie_linie,
       v.cod_art, v.gr_chelt_ven_postc, v.lot, v.data_expirare, p.com_int, v.isbn_carte, v.an_aparitie_carte,
       v.grupa_articol, v.pret_amanunt, v.pret_vanz_lei, di.partener, v.categorie, v.producator,
       v.proc_discont_emitent, sum(v.cant_sold) as cant_sold
  from view_stoc_curent_map v
  left join doc_poz p on p.data_doc = v.data_doc and p.tip_doc = v.tip_doc and p.nr_doc = v.nr_doc and p.scv = v.scv
  left join articol_lang l on l.articol = v.articol and l.lang = :pLang
  left join doc di on di.data_doc = v.data_doc_initial and di.tip_doc = v.tip_doc_initial and di.nr_doc = v.nr_doc_initial
 where v.magazie_sursa = :magazie
    or v.magazie_sursa in (select m.magazie from magazie m where coalesce(m.magazie_sup, '') = :magazie1)
    or v.magazie_sursa = :magazie2
 group by v.magazie_sursa, v.articol, v.conts_cump, v.conta_cump, l.articol_lang, v.pret, v.um, v.proc_tva,
       v.conts_chelt, v.conta_chelt, v.conts_venit, v.conta_venit, v.cod_bare, v.cod_ean, v.locatie_linie,
       v.cod_art, v.gr_chelt_ven_postc, v.lot, v.data_expirare, p.com_int, v.isbn_carte, v.an_aparitie_carte,
       v.grupa_articol, v.pret_amanunt, v.pret_vanz_lei, di.partener, v.categorie, v.producator,
       v.proc_discont_emitent
 order by v.articol)");
    s.params = {"pLang", "magazie", "magazie1", "magazie2"};
    s.columns = {{"cod_art", "Cod"},
                 {"articol", "Articol"},
                 {"cant_sold", "Cant"},
                 {"magazie_sursa", "Magazie"},
                 {"pret_amanunt", "PretAmanunt"},
                 {"pret_vanz_lei", "PretVanzLei"},
                 {"isbn_carte", "ISBN"},
                 {"categorie", "ObsDistributie"},
                 {"cod_ean", "CodEAN"},
                 {"an_aparitie_carte", "An"},
                 {"proc_discont_emitent", "Rabat"},
                 {"grupa_articol", "GrupaArticol"},
                 {"producator", "Producator"},
                 {"partener", "Furnizor"},
                 {"pret", "Pret"},
                 {"lot", "Lot"},
                 {"data_expirare", "DataExpirare"},
                 {"um", "UM"},
                 {"locatie_linie", "Locatie"},
                 {"cod_bare", "CodBare"},
                 {"gr_chelt_ven_postc", "GrCheltVenPostc"},
                 {"conts_chelt", "ContsChelt"},
                 {"conta_chelt", "ContaChelt"},
                 {"articol_lang", "ArticolLang"},
                 {"conts_cump", "ContsCump"},
                 {"conta_cump", "ContaCump"},
                 {"com_int", "com_int"},
                 {"proc_tva", "proc_tva", true},
                 {"conts_venit", "conts_venit", true},
                 {"conta_venit", "conta_venit", true}};
    s.filterRow = true;
    s.picker = true;
    // The condition is a function, so the settings are read when it is called and not when the
    // spec is built. It is true when the own fiscal code is in hidePretCodes.
    s.companyColumns = {
        {[] { return StockSettings::codeIn(StockSettings::get().ownFiscalCode, StockSettings::get().hidePretCodes); },
         {"pret"}}};
    // The query also returns rows of the subordinate warehouses and of magazie2, but the list
    // starts narrowed to the warehouse asked for. The filter works on rows already read, so
    // lifting it shows the others.
    s.initialCondition = [](grid::GridView& g, const Dataset& d) {
        g.filter().add("magazie_sursa", grid::FilterOp::Equal, d.param("magazie"));
    };
    return s;
}

TfrmStoc_curent_map::TfrmStoc_curent_map() : TQueryWindow(mapSpec()) {
    // Adds the article's stock in two warehouses, each read from its own view: magazie from
    // view_stoc_curent_map and magazie1 from view_stoc_curent_map_0. Each sum has its own
    // coalesce, because one null side would make the whole total null: 12 in the first and no rows
    // in the second gives 12.
    m_pl = new Dataset(ds().connection(), QStringLiteral(R"(
select coalesce((select sum(v.cant_sold) from view_stoc_curent_map v
                  where v.articol = :articol and v.magazie_sursa = :magazie), 0)
     + coalesce((select sum(v.cant_sold) from view_stoc_curent_map_0 v
                  where v.articol = :articol and v.magazie_sursa = :magazie1), 0) as cant_sold)"),
                       this);
    m_pl->setObjectName(QStringLiteral("dsview_stoc_curent_map_pl"));
    auto* lbl = new QLabel(QStringLiteral("Stoc in custodie"), this);
    m_edCustodie = new QLineEdit(this);
    m_edCustodie->setObjectName(QStringLiteral("edStocCustodie"));
    m_edCustodie->setReadOnly(true);
    m_edCustodie->setAlignment(Qt::AlignRight);
    lbl->setBuddy(m_edCustodie);
    bottomBar()->insertWidget(0, lbl);
    bottomBar()->insertWidget(1, m_edCustodie);
    // the detail follows the current article
    ds().afterScroll += [this](Dataset&) { showCustody(); };
}

void TfrmStoc_curent_map::showCustody() {
    // The warehouses come from setCustody. While they are missing, or the main list is closed, the
    // box is emptied so that no figure of an earlier article stays in it.
    if (!m_pl->params().contains("magazie") || !ds().isActive()) {
        m_edCustodie->clear();
        return;
    }
    const Value v = custodyStock();
    m_edCustodie->setText(v.isNull() ? QString() : v.asDecimal().normalized().toString());
}

void TfrmStoc_curent_map::applyPickParams(const PickParams& params) {
    // the list keeps its rows while it shows the same warehouse in the same
    // language; another warehouse or language is read again
    const bool same = ds().isActive() && !ds().isEmpty() &&
                      ds().value(QStringLiteral("magazie_sursa")).asString() == params.magazie &&
                      ds().param("pLang").asString() == params.lang &&
                      ds().param("magazie2").asString() == params.magazieDest;
    // A closed or empty list does not count as the same, so it is asked for again. The warehouse
    // is compared with that of the current row, while the language and the destination are
    // compared with the parameters of the last read.
    if (same) return;
    // The warehouse is passed twice, once for its own rows and once to find the warehouses below
    // it.
    setWarehouses(params.lang, params.magazie, params.magazie, params.magazieDest);
    // the grid's condition on the warehouse asked before goes with it: the
    // list starts again on the warehouse asked now
    grid().filter().clear();
    if (isVisible()) load(); // a hidden list is read when it shows
}

void TfrmStoc_curent_map::setWarehouses(const QString& lang, const QString& magazie, const QString& magazie1,
                                        const QString& magazie2) {
    setParam("pLang", lang);
    setParam("magazie", magazie);
    setParam("magazie1", magazie1);
    setParam("magazie2", magazie2);
}

void TfrmStoc_curent_map::setCustody(const QString& magazie, const QString& magazie1) {
    // Only stores the warehouses; the figure on the screen changes at the next showCustody(),
    // after a scroll or a load.
    m_pl->setParam("magazie", magazie);
    m_pl->setParam("magazie1", magazie1);
}

Value TfrmStoc_curent_map::custodyStock() {
    // Gives a null value when no custody warehouse was set, which differs from a stock of 0.
    if (!m_pl->params().contains("magazie")) return {};
    // On an empty list the article is null. A comparison with null matches no row in SQL, so both
    // sums fall back to 0 and the result is 0.
    m_pl->setParam("articol", ds().isEmpty() ? Value() : ds().value("articol"));
    // The article has just changed, so an open dataset has to be read again; otherwise it would
    // still give the previous article's figure.
    if (m_pl->isActive())
        m_pl->refresh();
    else
        m_pl->open();
    return m_pl->value("cant_sold");
}

// Brings the custody figure in line with the row that is current after the load, or with an empty
// list.
void TfrmStoc_curent_map::afterLoad() { showCustody(); }

// ---------------------------------------------------------------- TfrmVerifScadStoc

// (each lot at its stock value, o_stoc_lot_pret: a lot made by a return at its own price)
static const char* verifSql = R"(
select p.scv, p.articol, p.cant, (coalesce(p.pret, 0) * coalesce(d.curs, 1))::numeric(18,2) as pret,
       o_stoc_lot_pret(i.data_doc, i.tip_doc, i.nr_doc, i.scv)::numeric(18,2) as pret_nir,
       (coalesce(p.pret, 0) * coalesce(d.curs, 1) - coalesce(o_stoc_lot_pret(i.data_doc, i.tip_doc, i.nr_doc, i.scv), 0))::numeric(18,2) as diferenta_pret,
       i.data_doc as data_nir, i.tip_doc as tip_nir, i.nr_doc as nr_nir, i.scv as scv_nir
  from doc d
  join doc_poz p on p.data_doc = d.data_doc and p.tip_doc = d.tip_doc and p.nr_doc = d.nr_doc
  %1 join doc_poz_stoc s on s.data_doc_e = p.data_doc and s.tip_doc_e = p.tip_doc and s.nr_doc_e = p.nr_doc and s.scv_e = p.scv
  %1 join doc_poz i on i.data_doc = s.data_doc_i and i.tip_doc = s.tip_doc_i and i.nr_doc = s.nr_doc_i and i.scv = s.scv_i
 where d.data_doc = :data_doc and d.tip_doc = :tip_doc and d.nr_doc = :nr_doc
   and not exists (select from doc_creare c where c.data_doc = d.data_doc and c.tip_doc = d.tip_doc
                      and c.nr_doc = d.nr_doc and c.tip_doc_sursa = 'AVZ_C')
union all
select p.scv, p.articol, p.cant, (coalesce(p.pret, 0) * coalesce(d.curs, 1))::numeric(18,2),
       o_stoc_lot_pret(i.data_doc, i.tip_doc, i.nr_doc, i.scv)::numeric(18,2),
       (coalesce(p.pret, 0) * coalesce(d.curs, 1) - coalesce(o_stoc_lot_pret(i.data_doc, i.tip_doc, i.nr_doc, i.scv), 0))::numeric(18,2),
       i.data_doc, i.tip_doc, i.nr_doc, i.scv
  from doc d
  join doc_poz p on p.data_doc = d.data_doc and p.tip_doc = d.tip_doc and p.nr_doc = d.nr_doc
  join doc_creare c on c.data_doc = d.data_doc and c.tip_doc = d.tip_doc and c.nr_doc = d.nr_doc and c.tip_doc_sursa = 'AVZ_C'
  join doc_poz a on a.data_doc = c.data_doc_sursa and a.tip_doc = c.tip_doc_sursa and a.nr_doc = c.nr_doc_sursa
                and a.articol = p.articol
  join doc_poz_stoc s on s.data_doc_e = a.data_doc and s.tip_doc_e = a.tip_doc and s.nr_doc_e = a.nr_doc and s.scv_e = a.scv
  join doc_poz i on i.data_doc = s.data_doc_i and i.tip_doc = s.tip_doc_i and i.nr_doc = s.nr_doc_i and i.scv = s.scv_i
 where d.data_doc = :data_doc1 and d.tip_doc = :tip_doc1 and d.nr_doc = :nr_doc1
)";

static QueryWindowSpec verifSpec() {
    QueryWindowSpec s("frmVerifScadStoc", "Verificare scadere stoc", "VerifScadStoc");
    s.connection = &StockService::connectionOverride;
    // The first half of the union takes documents not created from an 'AVZ_C' document, the second
    // those that were, using the lots of the source document's lines for the same article; no
    // document falls in both. The left join put in for %1 keeps a line without a lot, with its lot
    // columns null. The line price is turned over at the document's rate, 1 when null: price 10 at
    // rate 5 against a lot at 52 gives a difference of 50 - 52 = -2. Order by 1 sorts the whole
    // union by scv.
    s.sql = QString::fromLatin1(verifSql).arg(QStringLiteral("left")) + QStringLiteral(" order by 1");
    // Each half of the union has its own key parameters, the second half's ending in 1; both have
    // to name the same document.
    s.params = {"data_doc", "tip_doc", "nr_doc", "data_doc1", "tip_doc1", "nr_doc1"};
    s.columns = {{"scv", "Scv"},          {"articol", "Articol"},  {"cant", "Cant"},
                 {"pret", "Pret"},        {"pret_nir", "PretNIR"}, {"diferenta_pret", "DiferentaPret"},
                 {"data_nir", "DataNIR"}, {"tip_nir", "TipNIR"},   {"nr_nir", "NrNIR"},
                 {"scv_nir", "ScvNIR"}};
    // True when the own fiscal code is in hideNirColumnsCodes. The columns listed are those read
    // from the lot, and the difference too, since the lot price could be worked out from it.
    s.companyColumns = {{[] {
                             return StockSettings::codeIn(StockSettings::get().ownFiscalCode,
                                                          StockSettings::get().hideNirColumnsCodes);
                         },
                         {"pret_nir", "diferenta_pret", "data_nir", "tip_nir", "nr_nir", "scv_nir"}}};
    return s;
}

TfrmVerifScadStoc::TfrmVerifScadStoc() : TQueryWindow(verifSpec()) {
    // The same query with inner joins, so in the first half only lines that took a lot count. It
    // is wrapped in an outer select because a where clause cannot use the alias diferenta_pret of
    // its own select.
    m_sub = new Dataset(ds().connection(),
                        QStringLiteral("select * from (") + QString::fromLatin1(verifSql).arg(QStringLiteral("inner")) +
                            QStringLiteral(") x where coalesce(diferenta_pret, 0) < 0 order by scv"),
                        this);
    m_sub->setObjectName(QStringLiteral("dsVerifScadStocSUB"));
}

// Tells whether a line is priced below its lot and shows the window only then. A line at 48
// against a lot at 50 gives -2 and a warning, while 50 against 50 gives 0 and none. On false
// neither the message nor the window appears.
bool TfrmVerifScadStoc::showWhenBelowStockPrice(const DocumentKey& k) {
    for (Dataset* d : {&ds(), m_sub}) {
        // Both sets are closed before their parameters change, so neither keeps rows of the
        // document checked before.
        d->close();
        bindDocumentKey(*d, k);
        // bindDocumentKey covers the first half's parameters; the second half's are set here to
        // the same key.
        d->setParam("data_doc1", k.dataDoc).setParam("tip_doc1", k.tipDoc).setParam("nr_doc1", k.nrDoc);
    }
    // The full list is read before the check, so it already holds this document if the window has
    // to be shown.
    load();
    m_sub->open();
    if (m_sub->isEmpty()) return false;
    dialogs().message(QStringLiteral("Aveti articole cu preturi sub/la pretul de stoc (diferenta_pret<0)! "));
    showForm();
    return true;
}

// ---------------------------------------------------------------- TfrmVerificareReturBC

static QueryWindowSpec returBCSpec() {
    QueryWindowSpec s("frmVerificareReturBC", "Verificare retur BC", "returBC");
    s.connection = &StockService::connectionOverride;
    // The other specs here set no role; this query asks for ConQIR.
    s.role = ConnectionRole::ConQIR;
    // Lists the lines of operated 'BC' documents, those with data_stoc set, for the articles that
    // the given document has with a negative quantity. Coalesce on both sides makes a null and an
    // empty com_int equal, so a document without one is matched with others that have none; a
    // plain comparison with null would find nothing. Articles not stockable are left out, and one
    // without a da_nu_stocabil value counts as stockable.
    s.sql = QStringLiteral(R"(
select p.data_doc, p.tip_doc, p.nr_doc, d.com_int, p.articol, p.pret, p.cant
  from doc_poz p
  join doc d on d.data_doc = p.data_doc and d.tip_doc = p.tip_doc and d.nr_doc = p.nr_doc
 where p.tip_doc = 'BC' and d.data_stoc is not null
   and coalesce(d.com_int, '') = coalesce(:com_int, '')
   and p.articol in (select c.articol from doc_poz c left join articol a on a.articol = c.articol
                      where c.data_doc = :data_doc and c.tip_doc = :tip_doc and c.nr_doc = :nr_doc
                        and c.cant < 0 and coalesce(a.da_nu_stocabil, true))
 order by p.articol, p.pret, p.data_doc)");
    s.params = {"data_doc", "tip_doc", "nr_doc", "com_int"};
    s.columns = {{"articol", "articol"}, {"cant", "cant"},     {"data_doc", "data_doc"},
                 {"tip_doc", "tip_doc"}, {"nr_doc", "nr_doc"}, {"com_int", "com_int"}};
    // The query sorts by articol first, which keeps the rows of each group together.
    s.groupBy = {"articol"};
    return s;
}

TfrmVerificareReturBC::TfrmVerificareReturBC() : TQueryWindow(returBCSpec()) {}

void TfrmVerificareReturBC::setVoucher(const DocumentKey& k, const QString& comInt) {
    bindDocumentKey(*this, k);
    // An empty com_int is sent as null; the query treats the two alike.
    setParam("com_int", comInt.isEmpty() ? Value() : Value(comInt));
}

// the lot picker other areas reach through StockPickWindow
QIR_REGISTER_WINDOW(TfrmStoc_curent_map)

} // namespace qir
