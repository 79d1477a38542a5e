/*
 * Opens eight small windows over the articles, seven of them plain query windows and one an
 * editable list. A spec function gives each constructor its statement, columns and options, and
 * the base window works from that. The three windows about a single article get it through
 * openOnArticle, which closes the dataset and sets the statement's parameter. Tfrmarticol_act_pret
 * alone keeps state in the database: reopen makes the rates table, actualizeaza reprices from it
 * and FormClose drops it, all on the dataset's own connection.
 */
#include "masterdata/articles/ArticleViews.h"
#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "masterdata/articles/ArticlePriceService.h"
#include <QHBoxLayout>
#include <QPushButton>

namespace qir {

namespace {
using S = QString;

// The prefix is matched as written, capitals included, so an article belongs in this list by its
// name alone and renaming it can take it out. The first name of each column pair must be a column
// of the select; the second is the grid's name for it.
QueryWindowSpec garantiiSpec() {
    QueryWindowSpec s(S("frmGarantiiSGR"), S("Garantii SGR"), S("ArticolSGR"));
    s.sql = S("select articol, cod_ean, um, proc_tva, pret_vanz_lei, tip_tratare_tva from articol "
              "where articol like 'Garantie SGR%' order by articol");
    s.columns = {{"articol", "TipGarantie"},
                 {"cod_ean", "CodEAN"},
                 {"um", "UM"},
                 {"proc_tva", "%TVA"},
                 {"pret_vanz_lei", "PretVanzLei"},
                 {"tip_tratare_tva", "TipTratareTVA"}};
    s.picker = true;
    return s;
}

CodeListSpec actPretSpec() {
    CodeListSpec s(S("frmarticol_act_pret"), S("Actualizare preturi la curs"), S("Art_pret"), S("temp_art"),
                   {S("moneda")});
    // the rates exist only while the window is shown: the statement over them
    // is set at each showing (reopen), once they are made
    s.sql = S("select cast(null as varchar(3)) as moneda, cast(null as numeric) as curs_vechi, "
              "cast(null as numeric) as curs_nou where false");
    // These names must fit both the empty placeholder select above and the "select * from
    // temp_art" that reopen puts in its place. The closing true sets apart the two columns that
    // are not typed in; curs_nou goes without it.
    s.columns = {{S("moneda"), S("moneda"), 6, true},
                 {S("curs_vechi"), S("curs_vechi"), 14, true},
                 {S("curs_nou"), S("curs_nou"), 14}};
    s.inactiv = InactivFilter::None;
    s.helpLabel = false;
    return s;
}

// The order starts with eu_punct_lucru because the grid groups by it, so the rows of a work point
// arrive together. Within one, changes run from old to new, and id settles the order of two
// changes with the same data_modif.
QueryWindowSpec istoricSpec() {
    QueryWindowSpec s(S("frmArticol_Istoric_Pret"), S("Istoric modificare preturi vanzare"), S("JurnalModifPret"));
    s.sql = S("select eu_punct_lucru, data_modif, articol, pret_vanz_lei_ant, pret_vanz_lei, emitent "
              "from jurnal_modif_preturi where articol = :particol order by eu_punct_lucru, data_modif, id");
    s.params = {S("particol")};
    s.columns = {
        {"eu_punct_lucru", "eu_punct_lucru", true}, {"data_modif", "data_modif"},       {"articol", "articol"},
        {"pret_vanz_lei_ant", "pret_vanz_lei_ant"}, {"pret_vanz_lei", "pret_vanz_lei"}, {"emitent", "emitent"}};
    s.groupBy = {S("eu_punct_lucru")};
    return s;
}

// The join to tip_doc is there only for its stoc_intrare flag: a line counts as an entry when its
// document kind enters stock and its quantity is above zero, so a line of -5 on such a document
// stays out. The order ends with scv to keep the lines of one document in a fixed sequence.
QueryWindowSpec intrariSpec() {
    QueryWindowSpec s(S("frmArticolIntrari"), S("Intrari articol"), S("ArticolIntrari"));
    s.sql = S("select doc_poz.data_doc, doc_poz.tip_doc, doc_poz.nr_doc, doc_poz.articol, doc_poz.cant, "
              "doc_poz.cant_sold, doc_poz.pret from doc_poz join tip_doc on doc_poz.tip_doc = tip_doc.tip_doc "
              "where doc_poz.articol = :pArticol and doc_poz.cant > 0 and tip_doc.stoc_intrare "
              "order by doc_poz.data_doc, doc_poz.tip_doc, doc_poz.nr_doc, doc_poz.scv");
    s.params = {S("pArticol")};
    s.columns = {{"data_doc", "DataDoc"}, {"articol", "Articol"}, {"pret", "Pret"},         {"tip_doc", "TipDoc"},
                 {"nr_doc", "NrDoc"},     {"cant", "Cant"},       {"cant_sold", "CantSold"}};
    return s;
}

QueryWindowSpec nonFrunzaSpec() {
    QueryWindowSpec s(S("frmArticoleCuGrupa_articolNonFrunza"), S("Articole cu grupa_articol care nu e frunza"),
                      S("View_articol_cu_grupa_articol_non_frunza"));
    // The view decides which articles qualify; the statement only sorts them. Both columns below
    // must stay in the view's output.
    s.sql = S("select * from view_articol_cu_grupa_articol_non_frunza order by articol");
    s.columns = {{"articol", "articol"}, {"grupa_articol", "grupa_articol"}};
    s.exportOpen = true;
    s.print = true;
    return s;
}
// The inner select reduces doc_poz to one row per article with its newest date, so the join cannot
// multiply articles. Being a left join, it keeps an article no document has used, with an empty
// ultima_data_utilizare. The join compares the names as stored; commas become blanks only in the
// output. An empty emitent is shown as "QIR IMPORT", and data_ins loses its time of day.
QueryWindowSpec ultimaAparSpec() {
    QueryWindowSpec s(S("frmExtragereArtUltimaApar"), S("Articole - Ultima aparitie in QIR"), S("ArtUltimaApar"));
    s.sql = S("select distinct replace(articol.articol, ',', ' ') as articol, cod_art, cod_bare, um, grupa_articol, "
              "da_nu_stocabil, data_ins::date as data_ins, coalesce(emitent, 'QIR IMPORT') as emitent_ins, "
              "ultima_data_utilizare, discontinued from articol left join (select max(data_doc) as "
              "ultima_data_utilizare, articol from doc_poz group by articol) as a on articol.articol = a.articol "
              "order by articol");
    s.columns = {{"articol", "Articol"},
                 {"cod_art", "CodArticol"},
                 {"cod_bare", "CodBare"},
                 {"um", "UM"},
                 {"grupa_articol", "Grupa"},
                 {"da_nu_stocabil", "Stocabil"},
                 {"data_ins", "DataInserare"},
                 {"emitent_ins", "EmitentInserare"},
                 {"ultima_data_utilizare", "UltimaUtilizare"},
                 {"discontinued", "Disc"}};
    s.exportOpen = true;
    s.print = true;
    return s;
}

// The statement has no condition and can return several rows for one article, in no set order
// among themselves. Narrowing the list is left to the grid's filter row.
QueryWindowSpec animaleSpec() {
    QueryWindowSpec s(S("frmArticoleDetaliiAnimale"), S("Analiza detalii animale"),
                      S("Articol_detalii_animale"));
    s.sql = S("select * from articol_detalii_animale order by articol");
    s.columns = {{"articol", "Articol"},        {"sex", "Sex"},
                 {"categorie", "Categorie"},    {"magazie_sursa", "MagSursa"},
                 {"magazie_curenta", "MagCrt"}, {"data_nastere", "DataNastere"},
                 {"data_iesire", "DataIesire"}, {"tip_ies_mif", "TipIes"},
                 {"explicatie", "Explicatie"},  {"informatii_generale", "InfGenerale"}};
    s.filterRow = true;
    s.exportOpen = true;
    s.print = true;
    return s;
}

// The quantities and values come ready from the view, which is only narrowed to one article here.
// Sorting by partner and then work point keeps a partner's rows together. Several columns appear
// under another name than the view's, such as "fel" as "tip_tranzactie", so look up the first name
// of the pair when tracing a value.
QueryWindowSpec situatieTitluSpec() {
    QueryWindowSpec s(S("frmQZ_SituatieTitlu_art"), S("Situatie titlu"), S("View_qz_situatieTitlu"));
    s.sql = S("select view_qz_situatie_titlu.* from view_qz_situatie_titlu where articol = :particol "
              "order by partener, partener_punct_lucru");
    s.params = {S("particol")};
    s.columns = {{"partener", "partener"},
                 {"fel", "tip_tranzactie"},
                 {"stoc", "stoc"},
                 {"cant_livrat", "livrat"},
                 {"cant_aprov", "cant_aprov"},
                 {"cant_vandut", "vandut"},
                 {"cant_e_retur", "retur"},
                 {"partener_punct_lucru", "partener_punct_lucru"},
                 {"an_aparitie_carte", "an_aparitie_carte"},
                 {"autor_carte", "autor_carte"},
                 {"isbn_carte", "isbn_carte"},
                 {"proc_tva", "proc_tva"},
                 {"cod_art", "cod_art"},
                 {"articol", "articol"},
                 {"pret_vanz_lei", "pret_vanz_lei"},
                 {"val_vanzare", "val_vanzare"}};
    s.exportOpen = true;
    s.print = true;
    return s;
}
} // namespace

// ---------------------------------------------------------------- TfrmGarantiiSGR

TfrmGarantiiSGR::TfrmGarantiiSGR() : TQueryWindow(garantiiSpec()) {}

// ---------------------------------------------------------------- Tfrmarticol_act_pret

Tfrmarticol_act_pret::Tfrmarticol_act_pret(QWidget* parent) : TCodeListWindow(actPretSpec(), parent) {
    // one row per currency: only the new rate is typed
    gridWidget().setAppendAllowed(false);
    // Insert and delete are left out of the buttons, in line with the append ban above: the rows
    // are those createRates made, and the operator only edits them.
    gridWidget().setNavigatorButtons(grid::NavFirst | grid::NavPrior | grid::NavNext | grid::NavLast | grid::NavEdit |
                                     grid::NavPost | grid::NavCancel | grid::NavRefresh);
    btnActualizeaza = new QPushButton(S("Actualizeaza"), this);
    btnActualizeaza->setObjectName(S("btnActualizeaza"));
    // In a dialog, Enter can press an auto-default button; without this line, Enter after typing a
    // rate could start the repricing.
    btnActualizeaza->setAutoDefault(false);
    connect(btnActualizeaza, &QPushButton::clicked, this, [this] { runGuarded([this] { actualizeaza(); }); });
    topBar()->addWidget(btnActualizeaza);
    // The base window may have no OK button, hence the test. Nothing is chosen in this window, so
    // the button has no use.
    if (okButton()) okButton()->hide();
}

// The order matters: the old rows are closed before their table is made again, the table exists
// before a statement names it, and the base class reopens last, with the real statement in place
// of the placeholder.
void Tfrmarticol_act_pret::reopen() {
    if (ds().isEditing()) return; // a refused close keeps the typed rate
    // the rates of this showing, on the dataset's own session
    if (ds().isActive()) ds().close();
    // The table belongs to the session that makes it, so the service must get the dataset's
    // connection; on another one the select below would not find temp_art.
    ArticlePriceService(*ds().connection()).createRates();
    ds().setSql(S("select * from temp_art order by moneda"));
    TCodeListWindow::reopen();
}

// The dataset reads temp_art, so it is closed before the table is dropped. The base class does its
// own closing afterwards.
void Tfrmarticol_act_pret::FormClose() {
    if (ds().isActive()) ds().close();
    ArticlePriceService(*ds().connection()).dropRates();
    TCodeListWindow::FormClose();
}

// The text still in the open cell is committed to the row first, so a rate typed just before the
// click counts as an unsaved edit and is caught by the test below. Repricing works from the saved
// rates; going on with a row in edit would leave its new rate out.
void Tfrmarticol_act_pret::actualizeaza() {
    gridWidget().commitEditor();
    if (ds().isEditing()) {
        dialogs().message(S("Apasati commit sau rollback inainte de actualizare"), MessageKind::Information);
        return;
    }
    {
        // The inner block ends the busy cursor before the closing message appears. If reprice
        // throws, the message is skipped.
        BusyCursor busy;
        ArticlePriceService(*ds().connection()).reprice();
    }
    dialogs().message(S("Actualizare incheiata"), MessageKind::Information);
}

// ---------------------------------------------------------------- TfrmArticol_Istoric_Pret

TfrmArticol_Istoric_Pret::TfrmArticol_Istoric_Pret() : TQueryWindow(istoricSpec()) {}

// The rows of the previous article are closed before the parameter changes, so they are never
// shown as those of the new one. The name must match the one in istoricSpec's statement and
// params.
void TfrmArticol_Istoric_Pret::openOnArticle(const Value& articol) {
    if (ds().isActive()) ds().close();
    setParam(S("particol"), articol);
}

// ---------------------------------------------------------------- TfrmArticolIntrari

TfrmArticolIntrari::TfrmArticolIntrari() : TQueryWindow(intrariSpec()) {}

// This can run after more than one load, so an existing footer sum ends it at once; otherwise
// every load would add another sum of cant_sold.
void TfrmArticolIntrari::afterLoad() {
    // the total balance under the grid's columns, once they exist
    if (!grid().footerSummaries().isEmpty()) return;
    grid().addFooterSummary(S("cant_sold"), grid::SummaryKind::Sum, S("#,###.00"));
    gridWidget().setFooterVisible(true);
}

// Here the parameter is spelled pArticol, as in intrariSpec, unlike the particol of the other two
// article windows.
void TfrmArticolIntrari::openOnArticle(const Value& articol) {
    if (ds().isActive()) ds().close();
    setParam(S("pArticol"), articol);
}

// ---------------------------------------------------------------- TfrmArticoleCuGrupa_articolNonFrunza

TfrmArticoleCuGrupa_articolNonFrunza::TfrmArticoleCuGrupa_articolNonFrunza() : TQueryWindow(nonFrunzaSpec()) {}

// ---------------------------------------------------------------- last use, animal details

TfrmExtragereArtUltimaApar::TfrmExtragereArtUltimaApar() : TQueryWindow(ultimaAparSpec()) {}

TfrmArticoleDetaliiAnimale::TfrmArticoleDetaliiAnimale() : TQueryWindow(animaleSpec()) {}

// ---------------------------------------------------------------- TfrmQZ_SituatieTitlu_art

TfrmQZ_SituatieTitlu_art::TfrmQZ_SituatieTitlu_art() : TQueryWindow(situatieTitluSpec()) {}

void TfrmQZ_SituatieTitlu_art::openOnArticle(const Value& articol) {
    if (ds().isActive()) ds().close();
    setParam(S("particol"), articol);
}

// Each of the eight windows has its line here; a window class added above needs one too in order
// to reach the window registry.
QIR_REGISTER_WINDOW(TfrmExtragereArtUltimaApar)
QIR_REGISTER_WINDOW(TfrmArticoleDetaliiAnimale)
QIR_REGISTER_WINDOW(TfrmGarantiiSGR)
QIR_REGISTER_WINDOW(Tfrmarticol_act_pret)
QIR_REGISTER_WINDOW(TfrmArticol_Istoric_Pret)
QIR_REGISTER_WINDOW(TfrmArticolIntrari)
QIR_REGISTER_WINDOW(TfrmArticoleCuGrupa_articolNonFrunza)
QIR_REGISTER_WINDOW(TfrmQZ_SituatieTitlu_art)

} // namespace qir
