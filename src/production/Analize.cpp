// The production and service analyses: read-only query windows, each one a
// configuration of TQueryWindow (statement, period, columns, buttons). The
// figures are the database's (db/production/60_analize.sql,
// 61_analize_service.sql, 61_analize_planuri_munca.sql,
// db/integrations/40_analiza_vrisk.sql); a window
// only chooses the period and reads.
#include "production/Analize.h"
#include "production/FrmCautari.h"
#include "app/families/QueryWindow.h"
#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/grid/GridView.h"
#include "production/service/FrmServiceAlegeri.h"
#include "production/service/DisassemblyService.h"
#include "production/AnalysisService.h"

namespace qir {

namespace {

// The grid's columns in their order, "field" or "field:caption", separated by commas.
QList<QueryColumn> cols(const char* list) {
    // The pieces of a list written over several literals are joined by the language before they
    // get here, so a literal that ends without a comma would fuse its last field with the first
    // one of the next. Only an empty piece is skipped, which makes a trailing comma harmless.
    QList<QueryColumn> out;
    for (const QString& item : QString::fromUtf8(list).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Only the first colon divides field from caption, so a caption may hold further signs,
        // such as "rest:6 = 4 - 5", but not a comma.
        const qsizetype colon = item.indexOf(QLatin1Char(':'));
        QueryColumn q;
        // Without a colon the index is -1, and QString::left() with a negative length returns the
        // whole item: "cant" gives the field cant and leaves the caption at its default, while
        // "articol:produs" gives articol with the caption produs.
        q.field = item.left(colon).trimmed();
        if (colon >= 0) q.caption = item.mid(colon + 1).trimmed();
        out << q;
    }
    return out;
}

// Works on its own copy of the columns and compares the field name, exact in case, not the
// caption. The flag is overwritten on each column, so a second call would replace the choice of
// the first; a name absent from the columns has no effect.
QList<QueryColumn> hiding(QList<QueryColumn> c, const QStringList& hidden) {
    for (QueryColumn& q : c) q.hidden = hidden.contains(q.field);
    return c;
}

// These texts reach the operator through the hint argument of range(), which converts them from
// UTF-8. A window that passes none keeps the hint QueryPeriod has by default.
const char* const hintLansare = "Setati perioada pentru care s-a lansat, apoi apasati lupa!";
const char* const hintAnaliza = "Setati perioada de analiza, apoi click dreapta pe lupa!";
const char* const atentieGreutate =
    "ATENTIE: Analiza se face doar pentru produsele care au completata Greutatea neta in Articol !";

// Takes the operator's default period only when both of its ends are valid. With just one of them
// set the pair is ignored and the whole month is used, so a half-filled profile can't produce an
// open range.
DateRange perioadaImplicita(const OperatorProfile& p) {
    if (p.gDataIncepPerioadaImplicita.isValid() && p.gDataSfPerioadaImplicita.isValid())
        return {p.gDataIncepPerioadaImplicita, p.gDataSfPerioadaImplicita};
    return periodWholeMonth();
}

using Initial = std::function<DateRange(const OperatorProfile&)>;
// Adapts a period function that takes no argument to the Initial signature and ignores the
// profile. The function is stored, not its result, so the dates are worked out when the initial
// period is asked for rather than when the spec is built.
Initial fixed(DateRange (*f)()) {
    return [f](const OperatorProfile&) { return f(); };
}
// Gives fixed() a function of exactly the pointer type it takes.
DateRange wholeMonth() { return periodWholeMonth(); }

// The wide service analyses: exported, printed on A4 in landscape at 150%,
// their grid's layout kept under layoutKey.
void printWide(QueryWindowSpec& s, const char* layoutKey) {
    // The two flags are set here and the layout key is replaced, so a window that calls
    // printWide() need not set any of them itself.
    s.exportOpen = s.print = true;
    s.layoutKey = layoutKey;
    s.printLandscape = true;
    s.printScale = 150;
}

// An analysis window: its name, caption and dataset subject, reading sql on
// the session's connection of role.
QueryWindowSpec spec(const char* name, const char* caption, const char* subject, ConnectionRole role,
                     const QString& sql) {
    // The period, the moment of loading, the columns and the buttons stay at the defaults of
    // QueryWindowSpec until the caller sets them. The statement's placeholders must agree with
    // what the caller then declares through the period or through params.
    QueryWindowSpec s(name, caption, subject);
    s.role = role;
    s.sql = sql;
    return s;
}

// Builds a from-to period. With PeriodTarget::Params the windows here bind the two dates in their
// own statement or hand them on in beforeLoad; the statements used with PeriodTarget::DataList
// carry no date placeholder. A null hint leaves the default one in place.
QueryPeriod range(PeriodTarget target, Initial initial, const char* hint = nullptr,
                  PeriodReset reset = PeriodReset::EachShow) {
    QueryPeriod p;
    p.kind = PeriodKind::Range;
    p.target = target;
    p.initial = std::move(initial);
    p.reset = reset;
    if (hint) p.hint = QString::fromUtf8(hint);
    return p;
}

// A window read for its period only at the search (the magnifier).
void searchOver(QueryWindowSpec& s, QueryPeriod period) {
    // Replaces the whole period of the spec, so an adjustment such as another fromParam has to be
    // made after this call or it is lost.
    s.period = std::move(period);
    s.load = LoadOn::Search;
}

// --- production ------------------------------------------------------------

QueryWindowSpec verificareNirBc() {
    // The bounds are inclusive at both ends, as between is in SQL. The view gives one set of
    // columns each for the BC, NIR and factci documents, with an error column for each set.
    QueryWindowSpec s =
        spec("frmVerificareNIRBC", "Verificare Emitere NIR / BC", "view_service_NIR_BC", ConnectionRole::PgConn,
             "select * from view_service_NIR_BC where data_doc between :pdata and :pdata_sf "
             "order by data_doc,tip_doc,nr_doc");
    s.period = range(PeriodTarget::Params, fixed(periodMonthToDate));
    // Only the start is renamed, because the statement calls it :pdata; the end keeps its default
    // name, pdata_sf. Renaming a placeholder in the statement means changing it here too.
    s.period.fromParam = "pdata";
    s.columns = cols("data_doc, tip_doc, nr_doc, scv, data_doc_bc:data_bc, nr_doc_bc:nr_bc, "
                     "data_stoc_bc, eroarebc:eroare_bc, data_doc_nir:data_nir, nr_doc_nir:nr_nir, "
                     "data_stoc_nir, eroarenir:eroare_nir, data_doc_factci:data_factci, "
                     "nr_doc_factci:nr_factci, eroarefactci:eroare_factci");
    return s;
}

QueryWindowSpec reteteProduse() {
    // The function takes no period, so the window has none. The cumulated window that follows
    // groups the rows of the same function: produs_root, greutate_neta_root and masa_material are
    // needed by both statements.
    QueryWindowSpec s = spec("frmProductieAnalizaCantitativaReteteProduse", "Analiza Cantitativa Retete Produse",
                             "MasaProduse", ConnectionRole::ConQIR, "select * from o_productie_analiza_masa_produse()");
    s.columns = cols("produs_root:Produs, um_root:UmProdus, greutate_neta_root:GProdus, "
                     "material:Material, cant_mat_reteta:CantMatReteta, um_material:UmMat, "
                     "greutate_neta_material:GMat, masa_material:MasaMat");
    s.warning = atentieGreutate;
    s.exportOpen = s.help = true;
    return s;
}

QueryWindowSpec reteteProduseCumulat() {
    // One row per product and net weight, with the masses of its materials added up. The deviation
    // is the product's net weight less that sum: a product of 10 with materials of 6 and 3 gives
    // greutate_reteta 9 and abatere 1, and a negative figure means that the materials weigh more
    // than the product. A missing net weight leaves the deviation empty.
    QueryWindowSpec s =
        spec("frmProductieAnalizaCantitativaReteteProduseCumulat", "Analiza Cantitativa Retete Produse - Cumulat",
             "MasaProduseCumulat", ConnectionRole::ConQIR,
             "select produs_root, greutate_neta_root, sum(masa_material) as greutate_reteta, "
             "greutate_neta_root-sum(masa_material) as abatere from o_productie_analiza_masa_produse() "
             "group by produs_root, greutate_neta_root");
    s.columns = cols("produs_root:Produs, greutate_neta_root:GreutateProdus, "
                     "greutate_reteta:GreutateReteta, abatere:Abatere");
    // The same notice as on the detailed window, since the sums rest on the same net weights.
    s.warning = atentieGreutate;
    s.exportOpen = true;
    return s;
}

QueryWindowSpec analizaAdaos() {
    QueryWindowSpec s =
        spec("frmProductieAnalizaAdaos", "Analiza Adaos pe Produse", "view_productie_postcalculatie",
             ConnectionRole::PgConnGrid, "select * from view_productie_postcalculatie order by articol");
    // The statement has no date condition of its own; the period goes out through
    // PeriodTarget::DataList. The operator's default period is proposed first, and the reading
    // waits for the search.
    searchOver(s, range(PeriodTarget::DataList, perioadaImplicita, hintAnaliza));
    s.columns = cols("articol:produs, cant, valoare, valoare_cu_tva, pret, pret_cu_tva, pret_vanz_lei, "
                     "pret_amanunt, proc_adaos, adaos");
    s.exportOpen = s.help = true;
    return s;
}

QueryWindowSpec analizaPretCost() {
    QueryWindowSpec s =
        spec("frmProductie_analiza_pret_cost", "Analiza Pret de Cost pe Produse", "view_productie_postcalculatie_det",
             ConnectionRole::PgConnGrid, "select * from view_productie_postcalculatie_det order by articol,component");
    // Same period rules as the markup window, over the view's detail: the rows are ordered by
    // product and then by component, so the components of a product stay together.
    searchOver(s, range(PeriodTarget::DataList, perioadaImplicita, hintAnaliza));
    s.columns = cols("articol, cant_produs, component, cant, valoare, valoare_cu_tva");
    s.exportOpen = true;
    // The grid's layout is kept under this text. It has to stay distinct from the keys of the
    // other windows, and a changed key no longer finds the layouts saved under the old one.
    s.layoutKey = "analiza pret";
    return s;
}

QueryWindowSpec analizaProfitabilitate() {
    QueryWindowSpec s =
        spec("frmProductieAnalizaProfitabilitate", "Analiza Profitabilitate", "Profitabilitate", ConnectionRole::ConQIR,
             "select * from o_productie_analiza_profitabilitate_perioada(:pdata_incep,:pdata_sf)");
    // The default parameter names, pdata_incep and pdata_sf, are the ones the function call uses,
    // so nothing is renamed. The window proposes today and reads nothing before the search.
    searchOver(s, range(PeriodTarget::Params, fixed(periodToday), hintLansare));
    // The percent signs belong to the captions only. The margins are computed by the database
    // function, at the levels of row, cost centre, superior group, product and total, so a change
    // of formula is made there and not in this list.
    s.columns = cols("com_intc:CentruCost, grupa_articol_sup:GrSup, produsc:Produs, cant_plan:Predat, "
                     "cant_vandut:Vandut, val_cump:ValCost, val_vandut:ValVanz, adaos:Adaos, "
                     "proc_adaos:%Adaos, proc_adaos_com_int:%AdCCost, proc_adaos_grupa_sup:%AdGrSup, "
                     "proc_adaos_produs:%AdProdus, proc_adaos_total:%AdTotal");
    s.exportOpen = s.help = true;
    return s;
}

QueryWindowSpec componenteInStructuri() {
    // Reads the whole view, with no period, no order and no column list of its own. The
    // statement's select * therefore decides which fields arrive.
    QueryWindowSpec s = spec("frmComponenteInStructuri", "Componente in Structuri Superioare", "view_arbori_structura",
                             ConnectionRole::PgConnGrid, "select * from view_arbori_structura");
    s.exportOpen = s.print = true;
    s.layoutKey = "implozie";
    return s;
}

QueryWindowSpec reteteLipsa() {
    // The rows where a product appears as its own component are the ones that stand for a missing
    // recipe in the work table. Distinct folds repeated entries of the same product and period
    // into one.
    QueryWindowSpec s = spec("frmReteteLipsa", "Retete Lipsa in perioada", "temp_retete_lipsa", ConnectionRole::ConQIR,
                             "select distinct produs  ,data_incep,data_sf from temp_retete_lipsa "
                             "where produs=articol_component order by produs");
    // The statement holds no placeholder: the period acts through beforeLoad, which passes it to
    // the function that fills the table. The two names match the fields data_incep and data_sf
    // that the window shows.
    s.period = range(PeriodTarget::Params, fixed(periodToday));
    s.period.fromParam = "data_incep";
    s.period.toParam = "data_sf";
    // Filling the table is part of each load, so the work waits for the operator's search instead
    // of running when the window opens.
    s.load = LoadOn::Search;
    s.columns = cols("produs, data_incep, data_sf");
    s.print = true;
    // the list is the work table the function fills on this connection
    s.beforeLoad = [](TQueryWindow& w) {
        // The period is read from the window at load time, so the dates just chosen are used. The
        // fill must run on w.connection(), the connection that the select reads on, and before the
        // select, or the list would show the result of an earlier fill or none.
        const DateRange r = w.period();
        AnalysisService(*w.connection()).fillMissingRecipes(r.from, r.to);
    };
    return s;
}

QueryWindowSpec difNpPlan() {
    QueryWindowSpec s = spec("frmDifNPPlan", "Diferente NP - Plan Lansare in perioada", "view_verif_lans",
                             ConnectionRole::ConQIR, "select * from view_verif_lans order by produs_lansat");
    // The dates go out through PeriodTarget::DataList, as the view's statement has no placeholder.
    // The data_incep and data_sf columns come from the view itself and are not the parameters of
    // the search.
    searchOver(s, range(PeriodTarget::DataList, fixed(periodToday)));
    s.columns = cols("produs_lansat, com_int, cant_lans, cant_np, diferenta, um_lans, um_np, "
                     "data_incep, data_sf");
    s.print = true;
    return s;
}

// The voucher lines of a period, one row per batch consumed, priced at the
// batch's stock value (a batch made by a return at its own price).
const char* const sqlLiniiBC =
    "select doc.com_int,doc_poz.data_doc,doc_poz.nr_doc,doc_poz.scv,doc_poz.articol as material,"
    "doc_poz.cant as cant_bc,doc_poz.um,coalesce(doc_poz_stoc.cant,doc_poz.cant) as cant_material, "
    "o_stoc_lot_pret(intrare.data_doc,intrare.tip_doc,intrare.nr_doc,intrare.scv) as pret,"
    "o_stoc_lot_pret(intrare.data_doc,intrare.tip_doc,intrare.nr_doc,intrare.scv)*doc_poz_stoc.cant as "
    "valoare,intrare.data_doc as data_doc_1,"
    "intrare.tip_doc,intrare.nr_doc as nr_doc_1,intrare.scv as scv_1 from doc_poz "
    "left join articol on doc_poz.articol=articol.articol "
    "left join doc on doc_poz.data_doc=doc.data_doc and doc_poz.tip_doc=doc.tip_doc and doc_poz.nr_doc=doc.nr_doc "
    "left join doc_poz_stoc on doc_poz.data_doc=doc_poz_stoc.data_doc_e and doc_poz.tip_doc=doc_poz_stoc.tip_doc_e "
    "and doc_poz.nr_doc=doc_poz_stoc.nr_doc_e and doc_poz.scv=doc_poz_stoc.scv_e "
    "left join doc_poz as intrare on intrare.data_doc=doc_poz_stoc.data_doc_i and "
    "intrare.tip_doc=doc_poz_stoc.tip_doc_i and intrare.nr_doc=doc_poz_stoc.nr_doc_i and "
    "intrare.scv=doc_poz_stoc.scv_i where doc_poz.tip_doc='BC' and doc_poz.data_doc between "
    ":pdata_incep and :pdata_sf and articol.da_nu_stocabil and not articol.da_nu_operatie "
    "and doc.data_stoc is not null";

QueryWindowSpec analizaConsumuriProduse() {
    // Two readings of the same period in one window: above, what the norms say each product
    // consumes; below, the voucher lines that really took the materials out. The button opens the
    // comparison of the two by material.
    QueryWindowSpec s =
        spec("frmProductieAnalizaConsumuriProduse", "Analiza Consumuri-Produse", "NormeNP", ConnectionRole::PgConn,
             "select * from o_productie_analiza_consumuri(:pdata_incep, :pdata_sf)");
    // The period stays as the operator left it after the first showing, starting from the whole
    // month. The detail below uses the same two placeholders, pdata_incep and pdata_sf.
    searchOver(s, range(PeriodTarget::Params, fixed(wholeMonth), nullptr, PeriodReset::KeepAfterFirstShow));
    s.columns = cols("com_int, produs, cant_produs, material, cant_material");
    // Both names must exist in the main statement and in the detail's, because the detail follows
    // this filter. That is why the voucher statement returns doc_poz.articol under the alias
    // material.
    s.filterFields = {"material", "com_int"};
    QueryDetail bc;
    bc.subject = "LiniiBC";
    // A voucher line gives one row for each batch it consumed. A line of 10 taken from batches of
    // 6 and 4 gives two rows, with cant_material 6 and 4 but cant_bc 10 on both, so cant_bc must
    // not be added up over the rows. A line with no batch keeps one row with its own quantity, and
    // its value stays empty because the batch quantity is null.
    bc.sql = sqlLiniiBC;
    // There are no master fields, so the detail does not depend on the current row: it shows the
    // vouchers of the whole period, narrowed by the filter alone.
    bc.followsFilter = true;
    // The captions restore the plain names: the _1 fields are the batch's document and are shown
    // without the suffix, while the voucher's own fields get _bc.
    bc.columns = cols("com_int, data_doc:data_doc_bc, nr_doc:nr_doc_bc, scv:scv_bc, material, "
                      "cant_material, cant_bc, um, valoare, pret, data_doc_1:data_doc, tip_doc, "
                      "nr_doc_1:nr_doc, scv_1:scv");
    s.details << bc;
    s.exportOpen = s.help = true;
    s.commands << QueryCommand{"Abateri", [](TQueryWindow& w) {
                                   Form* f = findWindow(win::TfrmAnalizaConsumuriProduse_Abateri);
                                   // A window that is not found and a window of another class both
                                   // end as null here, so one test covers the two cases and the
                                   // command does nothing.
                                   auto* abateri = qobject_cast<TQueryWindow*>(f);
                                   if (!abateri) return;
                                   // The period is handed over before load(), because the
                                   // deviations statement binds it in both of its halves. Loading
                                   // first would compare the norms and the vouchers over the dates
                                   // the window held before.
                                   abateri->setPeriod(w.period());
                                   abateri->showForm();
                                   abateri->load();
                               }};
    return s;
}

QueryWindowSpec analizaConsumuriAbateri() {
    // Adds up each side by material before joining, so that several products or vouchers cannot
    // multiply each other's rows. The full outer join keeps a material found on one side only and
    // counts the other side as 0. With 12 by the norms and 15 on vouchers diferenta is -3; a
    // material found only on vouchers, with 4, gives -4. Positive means less was taken out than
    // the norms ask.
    QueryWindowSpec s = spec(
        "frmAnalizaConsumuriProduse_Abateri", "Abateri", "Abateri", ConnectionRole::ConQIR,
        QString(
            " select coalesce(np.material, bc.material)  as material ,coalesce(np.cant_material_np,0) as "
            "cant_material_np "
            ",coalesce(bc.cant_material_bc,0) as cant_material_bc, coalesce(np.cant_material_np,0) - "
            "coalesce(bc.cant_material_bc,0) as diferenta from ( select material,sum(cant_material) as "
            "cant_material_np "
            "from o_productie_analiza_consumuri(:pdata_incep, :pdata_sf) group by  material ) as np full outer join "
            "( select doc_poz.articol as material,coalesce(sum(doc_poz_stoc.cant),sum(doc_poz.cant)) as "
            "cant_material_bc from doc_poz left join articol on doc_poz.articol=articol.articol left join doc on "
            "doc_poz.data_doc=doc.data_doc and doc_poz.tip_doc=doc.tip_doc and doc_poz.nr_doc=doc.nr_doc left join "
            "doc_poz_stoc on doc_poz.data_doc=doc_poz_stoc.data_doc_e and doc_poz.tip_doc=doc_poz_stoc.tip_doc_e and "
            "doc_poz.nr_doc=doc_poz_stoc.nr_doc_e and doc_poz.scv=doc_poz_stoc.scv_e where doc_poz.tip_doc='BC' and "
            "doc_poz.data_doc between :pdata_incep and :pdata_sf and articol.da_nu_stocabil and not "
            "articol.da_nu_operatie and doc.data_stoc is not null group by doc_poz.articol) as bc on "
            "np.material=bc.material order by coalesce(np.material,bc.material)"));
    // the period comes from the opener ("Abateri") and is kept
    s.period = range(PeriodTarget::Params, fixed(wholeMonth), nullptr, PeriodReset::KeepAfterFirstShow);
    s.columns = cols("material, cant_material_np, cant_material_bc, diferenta");
    // Starts with a grid filter that leaves out the materials whose two quantities agree. The
    // statement still returns them, so they belong to the loaded data and only the filter keeps
    // them from view.
    s.initialCondition = [](grid::GridView& g, const Dataset&) {
        g.filter().add("diferenta", grid::FilterOp::NotEqual, Value(0));
    };
    s.exportOpen = true;
    return s;
}

// The materials of one launch (the launch window's current one, bound as
// pdata_lansare) at the highest price among their current stock batches.
QueryWindowSpec consumuriPlanLansare() {
    // The left join keeps a material that has no current stock, with an empty price. With batches
    // at 4 and 5.5 the price shown is 5.5, whatever quantity each batch holds.
    QueryWindowSpec s =
        spec("frmAnaliza_Consumuri_Plan_Lansare", "Analiza Consumuri", "Consumuri", ConnectionRole::ConQIR,
             "select consum.*,stoc.pret_stoc_max from o_productie_consum_plan_lansare(:pdata_lansare) as consum "
             "left join (select articol, max(pret) as pret_stoc_max from view_stoc_curent_map group by articol) as "
             "stoc on stoc.articol= consum.material");
    // The name must match the placeholder :pdata_lansare. There is no period here: the launch
    // alone decides which rows come back.
    s.params = {"pdata_lansare"};
    s.columns = cols("material, cant_material, pret_stoc_max");
    s.exportOpen = true;
    return s;
}

// The period consumption: net and gross quantities and values of the
// materials of the launches (each weight 1 when missing; the highest price
// among the material's current stock batches).
const char* const sqlConsumPerioada =
    " select consum.* ,stoc.pret_stoc_max ,um ,cast( coalesce(cant_material,0) *coalesce(articol.greutate_bruta,1) "
    "/coalesce(articol.greutate_neta,1) as numeric(18,2)) as cantitate_bruta ,cast( coalesce(cant_material,0) "
    "*coalesce(pret_stoc_max,0) as numeric(18,2)) as valoare ,cast( coalesce(cant_material,0) "
    "*coalesce(articol.greutate_bruta,1) /coalesce(articol.greutate_neta,1) *coalesce(pret_stoc_max,0) as "
    "numeric(18,2)) as valoare_bruta ,articol.producator from "
    "o_productie_consum_plan_lansare_perioada(:pdata_incep,:pdata_sf) as consum left join (select articol, "
    "max(pret) as pret_stoc_max from view_stoc_curent_map group by articol) as stoc on stoc.articol= "
    "consum.material join articol on articol.articol=consum.material ;";

QueryWindowSpec consumuriLansarePerioada() {
    // The gross quantity is the net one multiplied by gross weight over net weight. A need of 100
    // with weights 1.2 and 1 gives 120; at a price of 2.5 valoare is 250 and valoare_bruta 300.
    // Each figure is rounded to two decimals from the unrounded factors, not from another rounded
    // column. A missing price counts as 0, and the plain join to articol leaves out a material
    // with no article row.
    QueryWindowSpec s = spec("frmProductieConsumuriLansarePerioada", "Necesar de aprovizionat in perioada",
                             "ConsumuriPerioada", ConnectionRole::ConQIR, sqlConsumPerioada);
    searchOver(s, range(PeriodTarget::Params, fixed(periodToday), hintLansare));
    s.columns = cols("eu_punct_lucru, material, um, pret_stoc_max, cant_material:cantitate neta, "
                     "cantitate_bruta, valoare:valoare neta, valoare_bruta, "
                     "producator:furnizor_preferat");
    s.exportOpen = s.help = true;
    // Searches first only when nothing has been read yet. With the dataset already open the tree
    // of the last search is used, so a period changed since then takes effect in the implosion
    // only after a new search.
    s.commands << QueryCommand{"Analiza structura (implozie)", [](TQueryWindow& w) {
                                   // the tree is the one the period consumption leaves on this connection
                                   if (!w.ds().isActive()) w.search();
                                   // The window is shown after the search, since it reads the tree
                                   // that the search leaves behind. When it is not found nothing
                                   // opens.
                                   if (Form* f = findWindow(win::TfrmImplozie)) f->showForm();
                               }};
    return s;
}

QueryWindowSpec implozie() {
    // Rows of the tree with the same root, product and component become one, with both quantities
    // added: cantitate 3 and 2 gives 5. The role must stay the one used by the period consumption,
    // because temp_tree is filled on that connection.
    QueryWindowSpec s =
        spec("frmImplozie", "Implozie", "temp_tree", ConnectionRole::ConQIR,
             "select root, produs  ,articol_component,sum(cant_lans) as cant_lans,sum(cantitate) as cantitate "
             "from temp_tree group by root, produs,articol_component order by articol_component");
    s.columns = cols("articol_component, cantitate, produs, root:produs_lansat, cant_lans");
    return s;
}

QueryWindowSpec necesarDeComandat() {
    QueryWindowSpec s =
        spec("frmAnaliza_Necesar_de_Comandat", "Analiza Necesar de Comandat", "view_productie_necesar_de_comandat",
             ConnectionRole::PgConnGrid, "select * from view_productie_necesar_de_comandat order by articol");
    // Takes only the start from the operator's default period; the end is today in every case. A
    // default start of 1 February seen on 20 March gives 1 February to 20 March, whatever end the
    // profile holds. Without a valid start the first day of the whole-month period is used.
    s.period = range(PeriodTarget::DataList, [](const OperatorProfile& p) {
        const QDate from = p.gDataIncepPerioadaImplicita;
        return DateRange{from.isValid() ? from : periodWholeMonth().from, QDate::currentDate()};
    });
    // The captions number the columns so that some can state their formula. With necesar 50 and
    // rezervat 10, rest is 40; with stoc 15 and cant_comandata 5, 40 - (15 + 5) leaves 20 to
    // order. The captions only describe figures that the view computes, so a column put among the
    // numbered ones, or a changed formula in the view, means rewriting them.
    s.columns = cols("articol:1, cod_art:2, um:3, necesar:4, rezervat:5, rest:6 = 4 - 5, stoc:7, "
                     "cant_comandata:8, cantdecomandat:9 = 6-(7+8)>0, grupa_articol, producator");
    QueryDetail det;
    det.subject = "view_productie_necesar_de_comandat_det";
    det.sql = "select * from view_productie_necesar_de_comandat_det where articol = :articol order by com_int";
    // Ties the detail to the current article: the master's articol supplies the :articol
    // placeholder, so the lower grid lists the cost centres behind that one row.
    det.masterFields = {{"articol", "articol"}};
    det.columns = cols("com_int:ComInt, cant:Necesar, cant_rez:Rezervat, rest");
    s.details << det;
    s.exportOpen = true;
    s.layoutKey = "anecesar Brimstow";
    // Runs the window's ordinary search, so the check made in afterLoad also happens from this
    // button.
    s.commands << QueryCommand{"Cautare", [](TQueryWindow& w) { w.search(); }};
    // supplier invoices without a goods receipt make the stock incomplete:
    // said at every search, the analysis goes on
    s.afterLoad = [](TQueryWindow& w) { production::warnInvoicesWithoutReceipt(*w.connection()); };
    return s;
}

// --- service ---------------------------------------------------------------

QueryWindowSpec analizaService() {
    QueryWindowSpec s =
        spec("frmAnalizaService", "Analiza Reparatii in service", "view_analiza_vrisk", ConnectionRole::PgConnGrid,
             "select * from view_analiza_vrisk where data_doc between :data_incep and :data_sf "
             "order by data_doc,nr_doc");
    // The length of the proposed period is the operator's own setting, the number of days for
    // showing documents, and not a fixed month.
    s.period =
        range(PeriodTarget::Params, [](const OperatorProfile& p) { return periodLastDays(p.gNrZilePrezentareDoc); });
    // Both ends are renamed here, as the statement calls them :data_incep and :data_sf instead of
    // using the default names.
    s.period.fromParam = "data_incep";
    s.period.toParam = "data_sf";
    // The captions give the client's wording to the view's fields. hiding() is told the field
    // name, so the column it names stays in the list with its hidden flag set.
    s.columns = hiding(cols("data_doc:data_com, nr_doc:nr_com, an, luna, partener:client, "
                            "partener_punct_lucru:punct_lucru, da_nu_persoana_juridica:PJ, "
                            "adresa_partener:adresa_client, localit, judet, telefon, "
                            "titular_contract:beneficiar, adresa_titular:adresa_beneficiar, "
                            "grupa_articol:grupa_produs, scv, articol, simptom:descriere defect, obs_poz, "
                            "seria:serie produs, data_doc_initial:data_achizitie, "
                            "nr_doc_initial:nr_achizitie, continut_colet, transport_nr:awb_receptie, "
                            "data_livrare:data_receptie, awb:awb_expediere, diagnostic:descriere_reparatie, "
                            "stare, cine_confirma:depanator, obs_txt:obs_comanda, "
                            "nr_luni_garantie:luni_garantie, nr_luni_functionare:luni_functionare, "
                            "data_interventie, data_solutionare, data_acceptare, gr_doc:mod_receptie, "
                            "data_ridicare, data_timp_crt:data_email_comanda, zile_de_la_awb_receptie, "
                            "zile_de_la_comanda, zile_awb_receptie_depasite, comanda_procesata, "
                            "comanda_receptionata, produs_reparat, produs_expediat, obs_livrare, "
                            "data_anulare"),
                       {"zile_awb_receptie_depasite"});
    s.exportOpen = true;
    s.layoutKey = "analiza repserv Vrisk";
    return s;
}

QueryWindowSpec analizaReparatiiService() {
    QueryWindowSpec s =
        spec("frmAnalizaReparatiiService", "Analiza activitate de service", "view_analiza_reparatii_service",
             ConnectionRole::ConQIR, "select * from view_analiza_reparatii_service order by data_doc,tip_doc,nr_doc");
    // The rows are limited by the period through PeriodTarget::DataList, as the statement has no
    // date condition. The dates chosen by the operator are kept from one showing to the next.
    searchOver(s, range(PeriodTarget::DataList, fixed(wholeMonth), nullptr, PeriodReset::KeepAfterFirstShow));
    s.columns = cols("data_doc, tip_doc, nr_doc, data_doc_baza, tip_doc_baza, nr_doc_baza, beneficiar, "
                     "contact, telefon, echipament, diagnostic, simptom, data_interventie, "
                     "data_solutionare, operator, partener, obs_txt, seria, receptioner, dispecer, "
                     "scv");
    s.exportOpen = true;
    s.layoutKey = "analiza repserv";
    return s;
}

QueryWindowSpec analizaMaterialeManopera() {
    QueryWindowSpec s = spec("frmAnalizaMaterialeManopera", "Analiza Materiale si Manopera", "view_service_consumuri",
                             ConnectionRole::PgConn,
                             "select * from view_service_consumuri order by data_doc,tip_doc,nr_doc,articol,tip");
    // Proposes the month up to today. Unlike the repairs analysis above, the load is not tied to
    // the search and stays at the spec's default.
    s.period = range(PeriodTarget::DataList, fixed(periodMonthToDate));
    s.closeOnHide = true;
    s.columns = cols("tip, echipament, serie, articol, minute, cantitate, depanator, diagnostic, "
                     "cod_ean, grupa_articol, producator:furnizor, luna_consum, pret_stoc, data_doc, "
                     "tip_doc, nr_doc, scv, data_anulare");
    printWide(s, "analiza consumuri service");
    return s;
}

QueryWindowSpec analizaRaportService() {
    // The three values are computed in the statement, quantity times price: 3 products at 20 give
    // 60, and 2 components at 7.5 give 15. A missing quantity or price leaves the value empty
    // rather than 0. The names after "as" are the ones the column list refers to.
    QueryWindowSpec s = spec(
        "frmAnalizaRaportService", "Analiza Raport productie Service", "view_raport_productie", ConnectionRole::PgConn,
        "select view_raport_productie.*, cant_produs * pret_unitar_produs as valoare_produs_pret_productie, "
        "cant_produs * pret_vanzare_produs as valoare_produs_pret_vanzare, cant_component * "
        "pret_unitar_component as valoare_component from view_raport_productie order by data_doc, tip_doc, "
        "nr_doc, scv, scv_component;");
    // Starts from yesterday, and keeps the operator's dates once the window has been shown.
    searchOver(s, range(PeriodTarget::DataList, fixed(periodYesterday), nullptr, PeriodReset::KeepAfterFirstShow));
    s.columns = hiding(cols("data_doc, nr_doc, scv, produs, um_produs, cant_produs:cant_p, "
                            "pret_unitar_produs:pret_p, valoare_produs_pret_productie:val_pret_prod, "
                            "pret_vanzare_produs, valoare_produs_pret_vanzare:val_pret_vanz, "
                            "articol_det:material / manopera, scv_component:scv_c, cant_component, "
                            "pret_unitar_component, valoare_component:val_component, depanator, "
                            "da_nu_stocabil, obs, data_solutionare, responsabil, tip_doc, da_nu_operatie"),
                       {"tip_doc", "da_nu_operatie"});
    printWide(s, "analiza kalux1");
    return s;
}

QueryWindowSpec analizaDezasamblare() {
    QueryWindowSpec s = spec("frmAnaliza_Dezasamblare", "Analiza Dezasamblare Produse", "view_dezasamblare",
                             ConnectionRole::PgConnGrid, "select * from view_dezasamblare  order by data_doc1,nr_doc1");
    // Proposes today, and the load keeps the spec's default moment instead of waiting for the
    // search. The rows are ordered by data_doc1 and nr_doc1, the first receipt's document.
    s.period = range(PeriodTarget::DataList, fixed(periodToday));
    s.columns = hiding(cols("data_doc1:data_operare, nr_bc, mag_bc, nr_doc1:nr_nir1, mag1, nr_doc2:nr_nir2, "
                            "mag2, articol, cant, val_bon, valoare1:val_nir1, valoare2:val_nir2, "
                            "data_doc_baza, tip_doc_baza, nr_doc_baza, scv, emitent, tip_doc1, data_doc2, "
                            "tip_doc2"),
                       {"tip_doc1", "data_doc2", "tip_doc2"});
    printWide(s, "analiza dezasamblare");
    return s;
}

// --- work plans ------------------------------------------------------------

QueryWindowSpec analizaPlanuriMunca() {
    QueryWindowSpec s = spec("frmAnalizaPlanuriMunca", "Analiza planuri de munca", "PlanMunca", ConnectionRole::ConQIR,
                             "select * from view_analiza_planuri_de_munca order by data_doc,tip_doc,nr_doc");
    // Whole month at first, then the dates the operator left; the rows are read at the search.
    searchOver(s, range(PeriodTarget::DataList, fixed(wholeMonth), nullptr, PeriodReset::KeepAfterFirstShow));
    s.columns = cols("data_doc, nr_doc, articol, lot, operatie, detaliu_operatie, loc, emitent, "
                     "rol_win:rol, data_incep, data_sf, scv, scv_component, tip_doc");
    s.exportOpen = true;
    s.layoutKey = "analiza plan munca";
    return s;
}

// --- the service stock -----------------------------------------------------

// The batches of the service warehouses, rebuilt at every showing and
// "Cautare" on the main connection and read by the grid's; "Dezasamblare
// Produs" proposes the salvaged parts of the current batch (when it has
// none) and shows them.
QueryWindowSpec stocCurentService() {
    // The table is filled on one connection and read on another, so the rows are told apart by
    // session_key. Without that condition the list would mix in the stock prepared by other
    // sessions.
    QueryWindowSpec s =
        spec("frmStoc_curent", "Stoc curent magazia Service", "temp_stoc_curent", ConnectionRole::PgConnGrid,
             "select * from temp_stoc_curent where session_key = qir_session_key() order by magazie_sursa,articol");
    // The hidden fields are not spare: data_doc, tip_doc, nr_doc and scv identify the batch, and
    // the disassembly command reads them from the current row.
    s.columns = hiding(cols("magazie_sursa, articol, grupa_articol, cant_sold, cant_dezasamblare, pret, "
                            "conts_cump, conta_cump, data_doc_baza, tip_doc_baza, nr_doc_baza, data_doc, "
                            "tip_doc, nr_doc, scv"),
                       {"conts_cump", "conta_cump", "data_doc_baza", "tip_doc_baza", "nr_doc_baza", "data_doc",
                        "tip_doc", "nr_doc", "scv"});
    s.exportOpen = true;
    // Uses the main connection on purpose, not w.connection(), which is the grid's. It has to
    // finish before the select, or the grid would read the rows of the previous fill.
    s.beforeLoad = [](TQueryWindow& w) { AnalysisService(w.session().pgConn).fillServiceStock(); };
    s.commands << QueryCommand{"Cautare", [](TQueryWindow& w) { w.search(); }};
    s.commands << QueryCommand{
        "Dezasamblare Produs", [](TQueryWindow& w) {
            // Without an open list or with an empty one there is no current batch, so the command
            // ends before it reads any field.
            if (!w.ds().isActive() || w.ds().isEmpty()) return;
            // Document date, type, number, line and article together name one batch; the same
            // reference goes to the parts window and to the service, so both work on the same lot.
            const DocumentLineRef batch{w.value("data_doc").asDate(), w.value("tip_doc").asString(),
                                        w.value("nr_doc").asString(), w.value("scv").asInt(),
                                        w.value("articol").asString()};
            auto& parts = form<TfrmStoc_Piese_recuperate>();
            // The batch is set before the refresh, and the refresh comes before hasParts(), so the
            // answer concerns this batch and not the one shown earlier.
            parts.setStockRow(batch, w.value("magazie_sursa").asString(), w.value("cant_sold"));
            parts.refreshParts();
            // Parts are generated only for a batch that has none, so using the command again on
            // the same batch shows what exists and does not propose a second set.
            if (!parts.hasParts()) {
                // Lives until the end of this block, so it covers the generation and is gone
                // before the window is shown.
                BusyCursor busy;
                DisassemblyService(w.session().pgConn).generateParts(batch, w.profile().gEmitent);
            }
            parts.showForm();
        }};
    return s;
}

} // namespace

// Built once, at the first call, which lets the registration below use it during static
// initialisation. It holds the builder functions and not finished specs. A new analysis needs its
// builder and a row here; the registration takes it from the list. The rows leave waiting at
// false.
const QList<AnalysisWindow>& analysisWindows() {
    static const QList<AnalysisWindow> list = {
        {win::TfrmVerificareNIRBC, verificareNirBc},
        {win::TfrmProductie_AnalizaCantitativa_ReteteProduse, reteteProduse},
        {win::TfrmProductie_AnalizaCantitativa_ReteteProduse_Cumulat, reteteProduseCumulat},
        {win::TfrmProductie_Analiza_Adaos, analizaAdaos},
        {win::TfrmComponenteInStructuri, componenteInStructuri},
        {win::TfrmProductie_analiza_pret_cost, analizaPretCost},
        {win::TfrmProductie_Analiza_Profitabilitate, analizaProfitabilitate},
        {win::TfrmReteteLipsa, reteteLipsa},
        {win::TfrmDifNPPlan, difNpPlan},
        {win::TfrmAnalizaConsumuriProduse, analizaConsumuriProduse},
        {win::TfrmAnalizaConsumuriProduse_Abateri, analizaConsumuriAbateri},
        {win::TfrmProductie_Consumuri_Lansare_Perioada, consumuriLansarePerioada},
        {win::TfrmAnaliza_Consumuri_Plan_Lansare, consumuriPlanLansare},
        {win::TfrmImplozie, implozie},
        {win::TfrmAnaliza_Necesar_de_Comandat, necesarDeComandat},
        {win::TfrmAnalizaService, analizaService},
        {win::TfrmAnalizaReparatiiService, analizaReparatiiService},
        {win::TfrmAnalizaMaterialeManopera, analizaMaterialeManopera},
        {win::TfrmAnalizaRaportService, analizaRaportService},
        {win::TfrmAnaliza_Dezasamblare, analizaDezasamblare},
        {win::TfrmAnalizaPlanuriMunca, analizaPlanuriMunca},
        {win::TfrmStoc_curent, stocCurentService},
    };
    return list;
}

namespace {
// Runs while the program's static objects are being initialised, so the windows are registered
// without an explicit call. The value itself carries nothing; it exists to make the lambda run.
[[maybe_unused]] const bool analysesRegistered = [] {
    for (const AnalysisWindow& a : analysisWindows()) {
        // The builder is copied into the factory, which therefore does not depend on the loop's
        // reference. The spec is made when a window is created, not at registration, and each
        // window gets a fresh one.
        auto make = a.spec;
        registerNamedWindow<TQueryWindow>(
            a.key, std::function<TQueryWindow*()>([make] { return new TQueryWindow(make()); }), a.waiting);
    }
    return true;
}();
} // namespace

} // namespace qir
