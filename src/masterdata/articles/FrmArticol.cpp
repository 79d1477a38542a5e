/*
 * Lets the operator search, pick, edit and print articles from one grid. A search builds its
 * statement from baseSql() and a condition, binds the text and loads dsArticol; the card, the
 * label printing and the tool windows then start from that dataset's current row. gridColumns()
 * feeds both the grid and the select list, so the two change together. A pick narrows the loaded
 * rows with a dataset filter that lasts until endPick(), and the profile's right to add articles
 * decides whether the grid can be written to.
 */
#include "masterdata/articles/FrmArticol.h"
#include "app/door/WindowContracts.h"
#include "app/door/NotAvailable.h"

#include "app/windows/FrmAlegeTipizat.h"
#include "app/windows/FrmExportGrid.h"
#include "app/windows/FrmGridStyle.h"
#include "app/windows/FrmProcedures.h"
#include "app/services/HelpSite.h"
#include "core/Session.h"
#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"
#include "core/grid/GridWidget.h"
#include "masterdata/articles/ArticleService.h"
#include "masterdata/articles/FrmArticolForma.h"
#include "core/Result.h"
#include "masterdata/partners/FrmPartener.h"
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qir {

namespace {

// The caption is the key: runAlteFunctiuni() finds the entry by it and compares two captions
// literally, "ActualizarePreturiLaCurs" and "ExportGrid", so renaming one of those here means
// changing it there too. The entry without a window stands for the help page.
const QList<card::WindowEntry> kMenu = {
    {"Stoc Curent", win::TfrmQZ_Stoc_Curent, false},
    {"SituatieTitlu", win::TfrmQZ_SituatieTitlu_art, true},
    {"FisaMagTitlu", win::TfrmQZ_FisaMag_art, true},
    {"ActualizarePreturiLaCurs", win::Tfrmarticol_act_pret, true},
    {"VizualizareIntrari", win::TfrmArticolIntrari, true},
    {"VizualizareIstoricModificarePreturiVanzare", win::TfrmArticol_Istoric_Pret, true},
    {"ExportGrid", win::Tfrm_Export_Grid, true},
    {"Articole cu grupa_articol care nu e frunza", win::TfrmArticoleCuGrupa_articolNonFrunza, false},
    {"Actualizare CANA (medicamente)", win::TfrmActualizareCana, false},
    {"Listare etichete si coduri bare pentru articole cu coduri bare", win::TfrmListareArticol_etichete_cod_bare, true},
    {"Articole Detalii Animale", win::TfrmArticoleDetaliiAnimale, false},
    {"Actualizare cod la producator", win::TfrmImportExcelCodLaProducator, false},
    {"Articole \u2013 Ultima aparitie in QIR", win::TfrmExtragereArtUltimaApar, false},
    {"&Help", {}, false},
};

// The grid's columns in order, with their captions (the column's name in
// capitalised words where no other is given); the operator's saved layout
// ("ArticolCautare") decides which are shown.
const QList<QPair<QString, QString>>& gridColumns() {
    // Each name goes into the select list as a column of articol, except the four that baseSql()
    // takes from joined tables. A new column from another table must therefore be added to that
    // join and to both `joined` lists, in listColumns() and in setEditable(), or the statement
    // would ask articol for it.
    static const QList<QPair<QString, QString>> cols = {
        {"articol", "Articol"},
        {"cod_art", "CodArt"},
        {"gr_articol_pret", "GrupaArticolPret"},
        {"taxa_verde", "TaxaVerde"},
        {"locatie_linie", "LocatieLinie"},
        {"cod_bare", "CodBare"},
        {"cod_ean", "Cod EAN"},
        {"cod_nc", "CodNc"},
        {"cod_la_producator", "CodLaProducator1"},
        {"cod_cpv", "CodCPV"},
        {"da_nu_contact_alimentar", "DaNuContactAlimentar"},
        {"da_nu_stocabil", "Stoc"},
        {"pret_vanz_lei", "PretVanzLei"},
        {"conts_cump", "ContsCump"},
        {"conta_cump", "ContaCump"},
        {"conts_chelt", "ContsChelt"},
        {"conta_chelt", "ContaChelt"},
        {"conts_venit", "ContsVenit"},
        {"conta_venit", "ContaVenit"},
        {"isbn_carte", "ISBN Carte"},
        {"categorie", "ObsDistibutie"},
        {"gr_art_contare", "GrArtContare"},
        {"articol_lang", "ArticolLang"},
        {"producator", "Producator"},
        {"brand", "Brand"},
        {"grupa_articol", "GrupaArticol"},
        {"grupa_articol_sup", "GrupaArticolSup"},
        {"grupa_articol_sup_sup", "GrupaArticolSup2"},
        {"grupa_articol_sup_sup_sup", "GrupaArticolSup3"},
        {"proc_tva", "%TVA"},
        {"cod_cnpm", "Cod CNPM"},
        {"pret_producator", "PretProducator"},
        {"pret_amanunt", "PretAmanunt"},
        {"nr_zile_perisabilitate", "NrZilePerisabilitate"},
        {"da_nu_discount", "Discount"},
        {"da_nu_produs_finit", "ProdusFinit"},
        {"da_nu_component", "DaNuComponent"},
        {"da_nu_semifabricat", "DaNuSemifabricat"},
        {"da_nu_ambalaj", "DaNuAmbalaj"},
        {"da_nu_avans", "DaNuAvans"},
        {"da_nu_garantie", "DaNuGarantie"},
        {"apare_furn", "ApareFurn"},
        {"da_nu_operatie", "DaNuOperatie"},
        {"apare_client", "ApareClient"},
        {"apare_cump_casa", "ApareCumpCasa"},
        {"cod_cim", "CodCim"},
        {"cod_imagine", "CodImagine"},
        {"detaliu_articol", "DetaliuArticol"},
        {"tip_tratare_tva", "TipTratareTva"},
        {"proc_tva_inclus", "%TVA Inclus"},
        {"nr_luni_garantie", "NrLuniGarantie"},
        {"da_nu_listare_catalog", "ListareCatalog"},
        {"da_nu_serial_no", "Serial No"},
        {"da_nu_subventie", "DaNuSubventie"},
        {"da_nu_bun_de_capital", "DaNuBunDeCapital"},
        {"da_nu_nec_aprov_st", "DaNuNecAprovSt"},
        {"da_nu_servicii_turism", "DaNuServiciiTurism"},
        {"da_nu_serviciu_anticipat", "DaNuServiciuAnticipat"},
        {"da_nu_cod_bare_propriu", "DaNuCodBarePropriu"},
        {"da_nu_taxare_inversa", "DaNuTaxareInversa"},
        {"greutate_neta", "GreutateNeta"},
        {"greutate_bruta", "GreutateBruta"},
        {"volum_colet", "VolumColet"},
        {"inaltime_cm", "InaltimeCm"},
        {"adancime_cm", "AdancimeCm"},
        {"latime_cm", "LatimeCm"},
        {"cod_colet", "CodColet"},
        {"stoc_min", "StocMin"},
        {"stoc_siguranta", "StocSiguranta"},
        {"stoc_max", "StocMax"},
        {"pret_semifabricat", "PretSemifabricat"},
        {"pret_intrare_lei", "PretIntrareLei"},
        {"pret_intrare_mon", "PretIntrareMon"},
        {"pret_fara_adaos_lei", "PretFaraAdaosLei"},
        {"pret_fara_adaos_mon", "PretFaraAdaosMon"},
        {"pret_vanz_mon", "PretVanzMon"},
        {"pret_ridicata", "PretRidicata"},
        {"ordin_pret", "OrdinPret"},
        {"data_pret", "DataPret"},
        {"rotunjire_lei", "RotunjireLei"},
        {"rotunjire_mon", "RotunjireMon"},
        {"rotunjire_tva", "RotunjireTva"},
        {"timp_unitar", "TimpUnitar"},
        {"proc_adaos", "ProcAdaos"},
        {"moneda", "Moneda"},
        {"curs_de_schimb", "CursDeSchimb"},
        {"locatie_coloana", "LocatieColoana"},
        {"locatie_adincime", "LocatieAdancime"},
        {"raport_apa_ciment", "RaportApaCiment"},
        {"dozaj_kg_mc", "DozajKgMc"},
        {"um", "UM"},
        {"um_coresp", "UM Coresp"},
        {"coef_um_coresp", "CoefUmCoresp"},
        {"cod_culoare", "CodCuloare"},
        {"comis_vandabilitate_art", "ComisVandabilitateArt"},
        {"poz_tarifara", "PozTarifara"},
        {"acciza_id", "Acciza"},
        {"gr_chelt_ven_postc", "GrCheltVenPostc"},
        {"gr_art_contare_furn_cl", "GrArtContareFurnCl"},
        {"magazie_implicita_lansare", "MagazieIimplicitaLansare"},
        {"den_scurta", "DenumireScurta"},
        {"data_ins", "DataInserarii"},
        {"data_export", "DataExport"},
        {"data_import", "DataImport"},
        {"emitent", "Emitent"},
        {"proc_subventie", "%Subventie"},
        {"tip_deductibilitate", "TipDeductibilitate"},
        {"nr_timbre_pe_serie", "NrTimbrePeSerie"},
        {"data_aparitie", "DataAparitie"},
        {"discontinued", "Inactiv"},
        {"risc_evaziune_fiscala", "RiscEvFisc_eFact"},
        {"risc_evaziune_fiscala_etransport", "RiscEvFisc_eTr"},
        {"articol_gar_sgr", "ArticolGarantatSGR"},
        {"nr_articole_gar_sgr", "NrArticoleSGR"},
    };
    return cols;
}

} // namespace

// Sets up the dataset before the widgets, since buildWidgets() binds the grid to it. The two
// handlers hand new and changed rows to the card's own static rules, so an article entered in the
// grid gets the same defaults and the same checks before saving as one entered in the card.
TfrmArticol::TfrmArticol(QWidget* parent)
    : TMasterListWindow(QStringLiteral("frmArticol"), parent), dsArticol(roleConnection(ConnectionRole::PgConn)) {
    setWindowTitle(QStringLiteral("Articole"));
    dsArticol.setObjectName(QStringLiteral("dsArticol"));
    // The dataset is a member and also a Qt child. Members are destroyed before the base class
    // deletes its children, and the dataset leaves the child list at that moment, so it is not
    // deleted twice.
    dsArticol.setParent(this);
    dsArticol.setSql(baseSql());
    dsArticol.setUpdateTable(QStringLiteral("articol"), {QStringLiteral("articol")});
    // rows added in the grid get the card's defaults
    dsArticol.onNewRecord += [this](Dataset& d) { TfrmArticolForma::setDefaults(d, profile()); };
    dsArticol.beforePost += [this](Dataset& d) { TfrmArticolForma::beforeSave(d, profile()); };
    setList(&dsArticol, QStringLiteral("articol"));
    // Given as a function, so the card is fetched when it is asked for and not while this list is
    // being built.
    setCard([]() -> CardWindow& { return form<TfrmArticolForma>(); });
    buildWidgets();
}

// Also the list of names searchSql() accepts, since the chosen column becomes part of the
// statement text. A new entry must be a column of articol; anything else needs its own branch
// there, as articol_lang has.
QStringList TfrmArticol::criterii() {
    return {QStringLiteral("articol"),  QStringLiteral("cod_art"),       QStringLiteral("isbn_carte"),
            QStringLiteral("cod_bare"), QStringLiteral("grupa_articol"), QStringLiteral("articol_lang")};
}

QString TfrmArticol::baseSql(bool translated) {
    // The translated name comes from articol_lang in the operator's language;
    // an operator without a language has none, and the statement then skips
    // that join (the column stays, empty). The superior groups, three levels
    // up the article-group tree, come from grupa_articol_nivel in one join.
    const QString lang =
        translated ? QStringLiteral("articol_lang.articol_lang") : QStringLiteral("null::varchar(80) as articol_lang");
    // An outer join, so an article without a translation in that language still appears, with an
    // empty translated name. The :pLang parameter exists only in this form of the statement, and
    // the caller binds it under the same condition.
    const QString langJoin = translated ? QStringLiteral("left outer join articol_lang on articol_lang.articol = "
                                                         "articol.articol and articol_lang.lang = :pLang ")
                                        : QString();
    QString cols;
    // Every name is qualified and ends with a comma, because the language column always follows:
    // for articol and cod_art the text is the two quoted names, each with "articol." in front,
    // then articol_lang.
    for (const QString& c : listColumns()) cols += QStringLiteral("articol.") + quoteIdent(c) + QStringLiteral(", ");
    // The three texts are put in by one arg() call, which replaces all markers in a single pass; a
    // percent sign inside an inserted text would not be taken for another marker. The statement
    // ends with a space so that searchSql() can append its "where" directly.
    return QStringLiteral("select %3%1, grupa_articol_nivel.grupa_articol_sup, "
                          "grupa_articol_nivel.grupa_articol_sup_sup, grupa_articol_nivel.grupa_articol_sup_sup_sup "
                          "from articol %2"
                          "left outer join grupa_articol_nivel on grupa_articol_nivel.grupa_articol = "
                          "articol.grupa_articol ")
        .arg(lang, langJoin, cols);
}

// Built once, on first use, and kept for the life of the program, so it cannot depend on the
// operator or on a saved grid layout.
const QStringList& TfrmArticol::listColumns() {
    // The list reads only what it shows and what its choices need; the card
    // reads the whole row of the one article it opens.
    static const QStringList cols = [] {
        // These four are already selected by baseSql() from its joins; left in, they would be
        // requested a second time, from articol.
        const QStringList joined = {QStringLiteral("articol_lang"), QStringLiteral("grupa_articol_sup"),
                                    QStringLiteral("grupa_articol_sup_sup"),
                                    QStringLiteral("grupa_articol_sup_sup_sup")};
        QStringList out;
        for (const auto& col : gridColumns())
            if (!joined.contains(col.first)) out << col.first;
        // the operations-only choice (ArticleChoice::Operations) and the
        // card's new-row defaults, which rows added in the grid get too
        for (const char* f :
             {"da_nu_operatie", "da_nu_listare_catalog", "da_nu_serial_no", "apare_furn", "apare_client"})
            if (!out.contains(QString::fromLatin1(f))) out << QString::fromLatin1(f);
        // At present the grid's list already holds all five names of the second loop, so that loop
        // adds nothing. It keeps them in the statement if one is ever dropped from the grid, and
        // its test prevents a column from being selected twice.
        return out;
    }();
    return cols;
}

// Only the column name becomes part of the text, hence the check before anything is built; the
// searched text stays a parameter. For cod_art the result is the base statement, a condition on
// the article's cod_art, the active or inactive condition and the ordering by name.
QString TfrmArticol::searchSql(const QString& column, Stare s, bool translated) {
    if (!criterii().contains(column)) throw UserError(QStringLiteral("Coloana de cautare necunoscuta: %1").arg(column));
    // the columns have trigram indexes (db/masterdata/articles/33_articol_cautare.sql)
    QString cond;
    // articol_lang is the one criterion that lives outside articol, so it needs its own qualified
    // name, and that name exists only when the language join is present.
    if (column != QLatin1String("articol_lang"))
        cond = ServerSearch::condition(QStringLiteral("articol.") + quoteIdent(column), ServerSearch::Index::Trigram);
    else if (translated)
        cond = ServerSearch::condition(QStringLiteral("articol_lang.articol_lang"), ServerSearch::Index::Trigram);
    else
        cond = QStringLiteral("false"); // no language, no translated names: no article
    // The "false" case takes the same path, so the grid still receives a result with the usual
    // columns and simply no rows.
    return baseSql(translated) + QStringLiteral("where ") + cond +
           ServerSearch::stareCondition(QStringLiteral("articol.discontinued"), s) +
           QStringLiteral(" order by articol.articol");
}

// Builds from top to bottom: search box, local filter, button bar, grid, "Ok". The grid's columns
// are added and adjusted before finishGrid() is called.
void TfrmArticol::buildWidgets() {
    const auto [root, top] = addRows();

    const SearchBox& box = addSearchBox(
        top, {.title = QStringLiteral(" Articol "),
              .columnBox = QStringLiteral("cxComboBox_Criteriu"),
              .matchBox = QStringLiteral("cxComboBox_Cauta"),
              .textBox = QStringLiteral("cxTextEdit1"),
              .columns = criterii(),
              .stareTitle = QStringLiteral(" Produse "),
              .stareName = QStringLiteral("cxRadioGroup_Produse"),
              .stareCaptions = {QStringLiteral("active"), QStringLiteral("inactive"), QStringLiteral("toate")},
              .button = true});
    // The box built by the base class is unpacked into members because cauta() and FormShow() read
    // and set these widgets directly.
    cxComboBox_Criteriu = box.column;
    cxComboBox_Cauta = box.match;
    cxTextEdit1 = box.text;
    rbActive = box.active;
    rbInactive = box.inactive;
    rbToate = box.all;
    QPushButton* bCauta = box.button;

    cxTextEdit_Filtru = addFiltru(top, QStringLiteral("cxTextEdit_Filtru"));

    QHBoxLayout* bar = addBar(root);
    // The object name is derived from the caption, for example btnPrintCodBare, so changing a
    // caption also changes the name by which the button can be found.
    auto button = [&](const QString& text, void (TfrmArticol::*fn)()) {
        addBarButton(bar, text, QStringLiteral("btn") + text, [this, fn] { (this->*fn)(); });
    };
    button(QStringLiteral("ActualizareDetaliata"), &TfrmArticol::actualizareDetaliata);
    button(QStringLiteral("ActualizarePersonalizata"), &TfrmArticol::actualizarePersonalizata);
    button(QStringLiteral("PersonalizareCautare"), &TfrmArticol::personalizareCautare);
    button(QStringLiteral("PrintCodBare"), &TfrmArticol::printCodBare);
    addAlteFunctiuni(bar, alteFunctiuni());
    bar->addStretch();
    lblsourceForm = new QLabel(this);
    lblsourceForm->setObjectName(QStringLiteral("lblsourceForm"));
    bar->addWidget(lblsourceForm);

    grid::GridView& g = addGrid(root, &dsArticol, layoutName());
    // c refers to the grid's own column, so the width, visibility and button set here take effect
    // without being stored back.
    for (const auto& [f, cap] : gridColumns()) {
        grid::GridColumn& c = g.addColumn(f, cap);
        if (f == QLatin1String("articol")) c.width = 280;
        if (f == QLatin1String("articol_lang") || f == QLatin1String("apare_cump_casa")) c.visible = false;
        if (f == QLatin1String("articol_gar_sgr")) {
            c.kind = grid::ColumnKind::Button;
            // The row number passed by the grid is ignored, because alegeGarantieSGR() works on
            // the dataset's current row.
            c.onButton = [this](grid::GridView&, int) { runGuarded([this] { alegeGarantieSGR(); }); };
        }
    }
    finishGrid();
    addOk(root, false);
    // A dialog has one default button and the last call wins, so this follows addOk() to make
    // Enter run the search.
    bCauta->setDefault(true);
    resize(1200, 600);
}

// The grid's overall state has to be set first: switching it marks the columns as well, and the
// loop below then gives each column its own state. Done the other way round, the joined columns
// would lose their protection.
void TfrmArticol::setEditable(bool on) {
    m_grid->setReadOnly(!on);
    // a read-only grid marks its columns read-only; a writable one edits the
    // article's own columns in place again (the joined names stay read-only)
    if (on) {
        // The grid saves to articol only, and these names come from other tables, so a value typed
        // into them would have no column to go to. The list must match the one in listColumns().
        static const QStringList joined = {QStringLiteral("articol_lang"), QStringLiteral("grupa_articol_sup"),
                                           QStringLiteral("grupa_articol_sup_sup"),
                                           QStringLiteral("grupa_articol_sup_sup_sup")};
        grid::GridView& g = m_grid->grid();
        for (int i = 0; i < g.columnCount(); ++i) g.column(i).readOnly = joined.contains(g.column(i).name);
        emit g.columnsChanged();
    }
    // The moving and refresh buttons are there in both states; post and cancel join them only when
    // rows can be edited.
    m_grid->setNavigatorButtons(grid::NavFirst | grid::NavPrior | grid::NavNext | grid::NavLast | grid::NavRefresh |
                                (on ? (grid::NavPost | grid::NavCancel) : 0u));
}

// Runs at each showing: the choice of active articles is restored, while the search column is kept
// unless none is selected. The right to edit is read again, so a changed profile takes effect at
// the next showing.
void TfrmArticol::FormShow() {
    if (!existingForm<TfrmArticolForma>()) form<TfrmArticolForma>();
    rbActive->setChecked(true);
    // The lookup goes by the item's data, which holds the column name, and not by the text shown.
    if (cxComboBox_Criteriu->currentData().toString().isEmpty())
        cxComboBox_Criteriu->setCurrentIndex(cxComboBox_Criteriu->findData(QStringLiteral("articol")));
    setEditable(profile().gDaNuAdaugareArticol);
    cxTextEdit1->setFocus();
    // With the old text selected, the first key typed replaces it.
    cxTextEdit1->selectAll();
}

void TfrmArticol::setSearch(const QString& text, const QString& column, Potrivire mod, Stare s) {
    setSearchBox(text, column, mod, s);
}

// Whether lang is empty decides two things that must agree: if the statement has the language
// join, and if :pLang is bound. With an empty lang, a search by cod_art still works and one by
// articol_lang finds nothing.
void TfrmArticol::setSearch(Dataset& ds, const QString& column, Stare stare, const QString& lang, const QString& text,
                            Potrivire mod) {
    ds.setSql(searchSql(column, stare, !lang.isEmpty()));
    ds.setParam(QStringLiteral("pattern"), Value(ServerSearch::pattern(text, mod)));
    if (!lang.isEmpty()) ds.setParam(QStringLiteral("pLang"), Value(lang));
    ds.setReusePlan(true);
}

// Reads the search box and hands the preparation of the dataset to runSearch() as a function. The
// function holds this method's locals by reference, so it must not be kept after the call.
void TfrmArticol::cauta() {
    const Potrivire mod = ServerSearch::potrivireAt(cxComboBox_Cauta->currentIndex());
    // the translated name in the operator's language
    const QString lang = profile().gLangParam.isEmpty() ? profile().gLang : profile().gLangParam;
    runSearch(grid(), [&](Dataset& ds) {
        setSearch(ds, cxComboBox_Criteriu->currentData().toString(), searchStare(), lang, cxTextEdit1->text(), mod);
    });
    // Moves the keyboard to the results, so the arrow keys walk through the articles found.
    m_grid->setFocus();
}

void TfrmArticol::setFiltru(const QString& text) { applyContainsFilter(grid(), QStringLiteral("articol"), text); }

// The restriction is a filter on the loaded rows and not part of the statement, so a search made
// during the pick is narrowed too. For ArticleChoice::Any no filter is set.
void TfrmArticol::applyPickParams(const PickParams& params) {
    form<TfrmArticolForma>(); // the card exists before "Ok" opens it
    if (params.articles == ArticleChoice::FinishedProducts)
        dsArticol.setFilter(&finishedProducts);
    else if (params.articles == ArticleChoice::Operations)
        dsArticol.setFilter([](const Dataset& d, int sourceRow) {
            return d.sourceValue(sourceRow, d.fieldIndex(QStringLiteral("da_nu_operatie"))).asBool();
        });
    // Tells endPick() that there is a filter of this pick to remove.
    m_restricted = params.articles != ArticleChoice::Any;
}

// Asks the database for the key and does not look in the grid, so a typed article is found even if
// the last search left it out. Since the dataset's filter does not apply to that row, the pick's
// restriction is tested again here: an existing article that is not an operation answers nothing
// when operations were asked for.
std::optional<PickedRow> TfrmArticol::rowOfKey(const PickParams& params, const Value& key) {
    Connection* c = dsArticol.connection();
    if (!c || key.isNull()) return std::nullopt;
    const Result r = ArticleService(*c).articleRow(key);
    if (r.rowCount() == 0) return std::nullopt;
    const PickedRow row = PickedRow::of(r, 0);
    if (params.articles == ArticleChoice::FinishedProducts && !row.value(QStringLiteral("da_nu_produs_finit")).asBool())
        return std::nullopt;
    if (params.articles == ArticleChoice::Operations && !row.value(QStringLiteral("da_nu_operatie")).asBool())
        return std::nullopt;
    return row;
}

// Clears the filter only if the pick had set one, so an unrestricted pick leaves the dataset's
// filter alone. Resetting the flag makes a second call harmless.
void TfrmArticol::endPick() {
    if (m_restricted) dsArticol.clearFilter();
    m_restricted = false;
}

// da_nu_produs_finit reaches the dataset only through gridColumns(); listColumns() does not add it
// separately as it does da_nu_operatie, so removing it from the grid would leave this filter
// without its column.
bool TfrmArticol::finishedProducts(const Dataset& d, int sourceRow) {
    return d.sourceValue(sourceRow, d.fieldIndex(QStringLiteral("da_nu_produs_finit"))).asBool();
}

// The name must be the one given to addGrid(), or layouts saved in that window would not be found
// again by this grid.
void TfrmArticol::personalizareCautare() {
    TfrmGridStyle* st = frmGridStyle();
    st->v_grid_name = layoutName();
    st->v_grid = &grid();
    st->showForm();
}

void TfrmArticol::actualizarePersonalizata() {
    Form* f = windowOrNotAvailable(win::TfrmArticolUpdate, QStringLiteral("ActualizarePersonalizata"));
    if (!f) return;
    const Value key = currentKey();
    // Passed before the window is shown, as showModal() returns only after it closes. With no
    // current row an empty text takes the place of the null key.
    contractOf<ArticleWindow>(win::TfrmArticolUpdate).openOnArticle(key.isNull() ? Value(QString()) : key);
    f->showModal();
}

void TfrmArticol::actualizareDetaliata() { openCardModally(profile().gDaNuAdaugareArticol); }

// The cast relies on setCard() in the constructor, which supplies no other type of card.
void TfrmArticol::showCard(Form& card) {
    auto& forma = static_cast<TfrmArticolForma&>(card);
    forma.setNavigationSource(&grid());
    // The card outlives this call, so the pointer to this grid has to be taken back in any case. A
    // destructor does it both on a normal return and when the base method throws.
    struct Detach {
        TfrmArticolForma& c;
        ~Detach() { c.setNavigationSource(nullptr); }
    } detach{forma};
    TCardListWindow::showCard(card);
}

void TfrmArticol::printCodBare() {
    const QList<TipizatAles> t = TfrmAlegeTipizat::tipizate(QStringLiteral("CodBareArt"), false);
    // The label needs one unambiguous template: none active, or two, both end in this error before
    // anything is sent to the report.
    if (t.size() != 1)
        throw UserError(
            QStringLiteral("In tabela raport_tipizate trebuie sa aveti un singur raport activ cu numele CodBareArt"));
    const TipizatAles r = t.front();
    BusyCursor busy;
    QString art = currentKey().asString();
    // The condition travels to the report as text and not as a bound parameter, so each quote in
    // the name is doubled: Teava 5' becomes Teava 5'' inside the literal.
    art.replace(QLatin1Char('\''), QStringLiteral("''"));
    const QString where = QStringLiteral(" where articol = '%1' ").arg(art);
    ensureFrmProcedures(session()).printRaportDoiParam(r.r_java_service, where, r.r_java_service, r.r_java_service,
                                                       QStringLiteral("Open"), 1);
}

// Checks the right, the open dataset and the presence of a row before showing the picker, so the
// operator does not choose something that could not be written.
void TfrmArticol::alegeGarantieSGR() {
    if (!profile().gDaNuAdaugareArticol || !dsArticol.isActive() || dsArticol.recordCount() == 0)
        throw UserError(QStringLiteral("Alegeti un articol pe care aveti dreptul sa il modificati!"));
    const auto row = pick({win::TfrmGarantiiSGR});
    if (!row) return;
    // A row already being edited keeps its pending changes. The value is not posted here; the
    // operator can still cancel it together with the rest of the row.
    if (!dsArticol.isEditing()) dsArticol.edit();
    dsArticol.setValue(QStringLiteral("articol_gar_sgr"), row->value(QStringLiteral("articol")));
}

QStringList TfrmArticol::alteFunctiuni() { return card::captionsOf(kMenu); }

// The special cases come before the general path: help has no window to open, the price tool needs
// a right, and the export dialog needs this grid. A caption not found in the menu is ignored.
void TfrmArticol::runAlteFunctiuni(const QString& caption) {
    const card::WindowEntry* d = card::findEntry(kMenu, caption);
    if (!d) return;
    if (!d->window.name) { // "&Help": the list's help page
        openHelpUrl(helpPageUrl(QStringLiteral("frmArticol")));
        return;
    }
    if (caption == QLatin1String("ActualizarePreturiLaCurs") && !profile().gDaNuAccesLaPoliticaPret) {
        dialogs().message(QStringLiteral("Nu aveti drepturi pe politica de pret!"), MessageKind::Information);
        return;
    }
    if (caption == QLatin1String("ExportGrid")) {
        Tfrm_Export_Grid* dlg = frm_Export_Grid();
        // The dialog exports whatever grid it is pointed at, so this must be set before it is
        // shown.
        dlg->ExpGrid = &grid();
        dlg->showModal();
        return;
    }
    Form* f = windowOrNotAvailable(d->window, caption);
    if (!f) return;
    // Only windows that implement ArticleWindow are told the current article, before they are
    // shown; the others open without one. Here the key is passed as it is, null included.
    if (auto* aw = dynamic_cast<ArticleWindow*>(f)) aw->openOnArticle(currentKey());
    card::showEntry(*f, *d);
}

QIR_REGISTER_WINDOW(TfrmArticol)

} // namespace qir
