/*
 * Runs the article card: one row of articol held in dsArticol, with its navigator, copy, prices,
 * bar code, picture, labels, pick lists and detail windows. openOn loads a row by key, and the
 * dataset's signals then redraw the price boxes, the colour button and the navigation buttons.
 * Buttons act on the dataset, not on the screen; defaults, checks and follow-up work hang on its
 * new-record, before-post and after-post events, so they apply however a save is started. Price
 * boxes stand apart from the binder: their text is parsed, stored, recalculated by ArticolPret and
 * shown again.
 */
#include "masterdata/articles/FrmArticolForma.h"
#include "qir_paths.h"
#include "masterdata/articles/ArticleService.h"
#include "app/door/NotAvailable.h"
#include "app/families/CodeListWindow.h"
#include "app/door/WindowContracts.h"
#include "core/report/Barcode.h"
#include "core/DbErrorTexts.h"
#include "core/grid/GridView.h"
#include "ui_FrmArticolForma.h"

#include "app/windows/FrmAlegeTipizat.h"
#include "app/windows/FrmProcedures.h"
#include "core/Session.h"
#include "app/services/Utilities.h"
#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"
#include "core/report/ReportEngine.h"
#include "core/report/ReportLayout.h"
#include "core/report/ReportPreview.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

namespace qir {

namespace {

// One value for the whole program, kept in a function so it is built on first use. Empty means
// that no folder was set and picturesFolder looks further.
QString& picturesFolderSetting() {
    static QString folder;
    return folder;
}

using DetailDef = card::WindowEntry;
using card::PickDef;

// Each entry gives the field whose button opens the list, the list window, and the pairs "column
// of the chosen row, column of the article". One choice can fill several columns: a pick for
// conts_cump also brings conta_cump and gr_chelt_ven_postc. The three account picks share
// gr_chelt_ven_postc, so the last one made decides it.
const QList<PickDef>& pickDefs() {
    static const QList<PickDef> defs = {
        {"um", win::TfrmUm, {{"um", "um"}}},
        {"um_coresp", win::TfrmUm, {{"um", "um_coresp"}}},
        {"um_coresp2", win::TfrmUm, {{"um", "um_coresp2"}}},
        {"proc_tva", win::TfrmTVA, {{"proc_tva", "proc_tva"}}},
        {"moneda", win::TfrmMoneda, {{"moneda", "moneda"}}},
        {"gr_articol_pret", win::TfrmGrArticolPret, {{"gr_articol_pret", "gr_articol_pret"}}},
        {"comis_vandabilitate_art",
         win::TfrmComis_vandabilitate_articol,
         {{"comis_vandabilitate_art", "comis_vandabilitate_art"}}},
        {"magazie_implicita_lansare", win::TfrmMagazie, {{"magazie", "magazie_implicita_lansare"}}},
        {"poz_tarifara", win::TfrmTarif_Vamal, {{"poz_tarifara", "poz_tarifara"}}},
        {"acciza_id", win::TfrmAcciza, {{"acciza_id", "acciza_id"}}},
        {"producator", win::TfrmPartener, {{"partener", "producator"}}}, // the partner card's row
        {"brand", win::TfrmBrand, {{"brand", "brand"}}},
        {"grupa_articol", win::TfrmGrupa_articol_LookUp, {{"grupa_articol", "grupa_articol"}}},
        {"gr_chelt_ven_postc", win::TfrmGr_Chelt_Ven_Postc, {{"gr_chelt_ven_postc", "gr_chelt_ven_postc"}}},
        {"cod_culoare", win::TfrmCuloare, {{"cod_culoare", "cod_culoare"}}},
        {"tip_tratare_tva", win::TfrmTip_tratare_tva, {{"tip_tratare_tva", "tip_tratare_tva"}}},
        {"tip_deductibilitate", win::TfrmTip_deductibilitate, {{"tip_deductibilitate", "tip_deductibilitate"}}},
        {"taxa_verde", win::TfrmTaxa_verde, {{"taxa_verde", "taxa_verde"}}},
        {"activitate", win::TfrmActivitate, {{"activitate", "activitate"}}},
        {"cod_gr_articol_394", win::TfrmGr_articol_394, {{"cod_gr_articol_394", "cod_gr_articol_394"}}},
        {"conts_cump",
         win::TfrmConta,
         {{"conts", "conts_cump"}, {"conta", "conta_cump"}, {"gr_chelt_ven_postc", "gr_chelt_ven_postc"}}},
        {"conts_chelt",
         win::TfrmConta,
         {{"conts", "conts_chelt"}, {"conta", "conta_chelt"}, {"gr_chelt_ven_postc", "gr_chelt_ven_postc"}}},
        {"conts_venit",
         win::TfrmConta,
         {{"conts", "conts_venit"}, {"conta", "conta_venit"}, {"gr_chelt_ven_postc", "gr_chelt_ven_postc"}}},
        {"gr_art_contare", win::TfrmGr_art_contare, {{"gr_art_contare", "gr_art_contare"}}},
        {"cod_cpv", win::TfrmCodCPV, {{"cod_cpv", "cod_cpv"}}},
        {"cod_caen", win::TfrmEu_caen, {{"cod_caen", "cod_caen"}}},
        {"cod_nc", win::TfrmCodNC, {{"cod_nc", "cod_nc"}}},
    };
    return defs;
}

// The caption is also the key: the constructor derives the button's object name from it and
// openDetail looks the entry up by it. Changing a caption here means renaming its button in the
// form.
const QList<DetailDef>& detailDefs() {
    static const QList<DetailDef> defs = {
        {"Cheltuieli", win::TfrmArticol_chelt_pr, false},
        {"Tip_Dealer", win::TfrmArticol_Tip_Dealer, false},
        {"Limba", win::TfrmArticol_lang, false},
        {"Baxare", win::TfrmArticol_baxare, false},
        {"Componenta", win::TfrmArticol_component, false},
        {"GrLaPartener", win::TfrmArticolGrupaLaPartener, true},
        {"Alte informatii", win::TfrmArticolAlteInformatii, false},
        {"PretLaFurnizor", win::TfrmArticolPretLaFurn, true},
        {"Detalii Animale", win::TfrmArticolDetaliiAnimale, false},
        {"Articole Cod EAN", win::TfrmArticolCodEAN, false},
    };
    return defs;
}

// Price editors: column -> the recalculation leaving it starts.
const QList<QPair<QString, ArticolPret::Editor>>& priceEditors() {
    using E = ArticolPret::Editor;
    static const QList<QPair<QString, E>> l = {
        {"proc_adaos", E::ProcAdaos},      {"rotunjire_lei", E::RotunjireLei},
        {"pret_vanz_lei", E::PretVanzLei}, {"pret_fara_adaos_mon", E::PretFaraAdaosMon},
        {"pret_vanz_mon", E::PretVanzMon}, {"curs_de_schimb", E::Curs},
        {"pret_intrare_lei", E::Other},    {"pret_intrare_mon", E::Other},
        {"rotunjire_mon", E::Other},
    };
    return l;
}

// Rounding columns hold whole numbers and the other price columns decimals; showing, parsing and
// comparing all branch on this test.
bool isRoundingField(const QString& f) { return f.startsWith(QLatin1String("rotunjire_")); }

// A null column becomes nullopt, not zero, so the price calculation can tell a price that was not
// filled in from a price of 0.
std::optional<Decimal> dec(const Dataset& d, const char* f) {
    const Value v = d.value(QString::fromLatin1(f));
    if (v.isNull()) return std::nullopt;
    return v.asDecimal();
}
std::optional<int> integer(const Dataset& d, const char* f) {
    const Value v = d.value(QString::fromLatin1(f));
    if (v.isNull()) return std::nullopt;
    return v.asInt();
}
// The way back from dec and integer: nullopt is written as a null column.
Value val(const std::optional<Decimal>& v) { return v ? Value(*v) : Value(); }
Value val(const std::optional<int>& v) { return v ? Value(*v) : Value(); }

} // namespace

TfrmArticolForma::TfrmArticolForma(QWidget* parent)
    : Form(QStringLiteral("frmArticolForma"), parent), card::DatasetCard(*this, dsArticol),
      dsArticol(roleConnection(ConnectionRole::PgConn),
                QStringLiteral("select * from articol where articol = :pArticol order by articol")),
      dsArticolCop(roleConnection(ConnectionRole::PgConn),
                   QStringLiteral("select * from articol where articol = :pArticol order by articol")),
      dsarticol_detalii_animale_cop(roleConnection(ConnectionRole::PgConn),
                                    QStringLiteral("select * from articol_detalii_animale where articol = :pArticol "
                                                   "order by articol")),
      ui(new Ui::TfrmArticolForma) {
    // The widgets have to exist first, as everything below finds them by object name.
    ui->setupUi(this);
    for (auto [ds, name] : {std::pair{&dsArticol, "dsArticol"},
                            {&dsArticolCop, "dsArticolCop"},
                            {&dsarticol_detalii_animale_cop, "dsarticol_detalii_animale_cop"},
                            {&dsCod_Bare, "dsCod_Bare"}}) {
        ds->setObjectName(QString::fromLatin1(name));
        // The datasets are members and also children of the window. Members are destroyed before
        // the QObject base deletes its children, and each leaves its parent on the way, so none is
        // deleted twice.
        ds->setParent(this);
    }
    dsArticol.setUpdateTable(QStringLiteral("articol"), {QStringLiteral("articol")});
    // An in-memory table for the labels, with no query behind it. printLocal fills its rows by
    // position, so the order of these fields and the order there must change together.
    dsCod_Bare.addField(QStringLiteral("id"), FieldType::Int);
    dsCod_Bare.addField(QStringLiteral("articol"), FieldType::Text);
    dsCod_Bare.addField(QStringLiteral("cod_bare"), FieldType::Text);
    dsCod_Bare.addField(QStringLiteral("pret"), FieldType::Decimal);
    dsCod_Bare.addField(QStringLiteral("pret_cu_tva"), FieldType::Decimal);
    dsCod_Bare.addField(QStringLiteral("um"), FieldType::Text);
    setCloseText(CloseText::ApasatiCommit);
    watchDataset(&dsArticol, ui->articol);

    // editors named like a column edit that column; the price editors are
    // read and checked by the price block itself
    QStringList priceFields;
    for (const auto& [f, e] : priceEditors()) priceFields << f;
    // price, rate and markup boxes wide enough for a whole amount
    for (QLineEdit* e : findChildren<QLineEdit*>()) {
        const QString n = e->objectName();
        const bool amount = n.startsWith(QLatin1String("pret_")) || n == QLatin1String("curs_de_schimb");
        const bool small = n == QLatin1String("proc_adaos") || isRoundingField(n);
        if (!amount && !small) continue;
        // The width is measured from a sample text in the editor's own font, so it follows the
        // font in use; 16 pixels are added on top of the text.
        const QString widest = amount ? QStringLiteral("9.999.999,999999") : QStringLiteral("-999,99");
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(widest) + 16);
    }
    m_binder = new FieldBinder(&dsArticol, this);
    card::bindColumnEditors(this, *m_binder, QStringLiteral("data_pret"), priceFields);
    card::nameColumnsByLabels(*m_binder, QStringLiteral("articol"));
    for (const auto& [f, kind] : priceEditors()) {
        auto* e = findChild<QLineEdit*>(f);
        if (!e) continue;
        const QString field = f;
        connect(e, &QLineEdit::editingFinished, this, [this, e, field] {
            runGuarded([&] {
                // Recalculation runs only after the text was stored. With no article open the
                // first call returns false, and a text that cannot be read throws, so neither
                // reaches the second.
                if (storePriceEditor(e, field)) leavePriceEditor(field);
            });
        });
    }
    // These parts are not drawn by the binder, so each signal that can change the row, its values
    // or its edit state redraws them.
    auto refreshPanels = [this] {
        showPrices();
        showColour();
        updateNavButtons();
    };
    connect(&dsArticol, &Dataset::rowsReset, this, refreshPanels);
    connect(&dsArticol, &Dataset::currentChanged, this, refreshPanels);
    connect(&dsArticol, &Dataset::rowChanged, this, refreshPanels);
    connect(&dsArticol, &Dataset::stateChanged, this, refreshPanels);

    // profile() is read when the event fires, so a later change of operator data is picked up
    // without rewiring.
    dsArticol.onNewRecord += [this](Dataset& d) { setDefaults(d, profile()); };
    dsArticol.beforePost += [this](Dataset& d) { beforeSave(d, profile()); };
    dsArticol.afterPost += [this](Dataset&) { afterSave(); };
    // The handler sits on the dataset and not on the price box, so a selling price set by a
    // calculation is dated today just as a typed one is.
    dsArticol.onFieldChange += [](Dataset& d, const QString& field) {
        if (field == QLatin1String("pret_vanz_lei"))
            d.setValueQuiet(QStringLiteral("data_pret"), Value(QDate::currentDate()));
    };
    // Repaints the button as soon as the code changes, while the row is still being edited.
    dsArticol.onFieldChange += [this](Dataset&, const QString& field) {
        if (field == QLatin1String("cod_culoare")) showColour();
    };

    // Wires a button to a method through runGuarded. fn is captured by value because the
    // connection outlives this constructor.
    auto on = [this](QPushButton* b, auto fn) {
        connect(b, &QPushButton::clicked, this, [this, fn] { runGuarded([this, fn] { fn(this); }); });
    };
    on(ui->btnQuery, [](TfrmArticolForma* w) { w->query(); });
    on(ui->btnCopiere, [](TfrmArticolForma* w) { w->copiere(); });
    on(ui->btnGenereaza, [](TfrmArticolForma* w) { w->genereazaCodBare(); });
    on(ui->btnCalcul, [](TfrmArticolForma* w) { w->calcul(); });
    on(ui->btnAfiseaza, [](TfrmArticolForma* w) { w->afiseazaImagine(); });
    on(ui->btnPreluareDinCatalog, [](TfrmArticolForma* w) { w->preluareDinCatalog(); });
    on(ui->btnPrintCodB, [](TfrmArticolForma* w) { w->printEtichetaArt(); });
    on(ui->btnPrintEticheta, [](TfrmArticolForma* w) { w->printEtichetaArt(); });
    on(ui->imgPrintCodBare, [](TfrmArticolForma* w) { w->printCodBareLocal(); });
    on(ui->imgPrintEticheta, [](TfrmArticolForma* w) { w->printEtichetaLocal(); });
    on(ui->navAdaugare, [](TfrmArticolForma* w) { w->adauga(); });
    on(ui->navModificare, [](TfrmArticolForma* w) { w->modifica(); });
    on(ui->navSalvare, [](TfrmArticolForma* w) { w->salveaza(); });
    on(ui->navAnulare, [](TfrmArticolForma* w) { w->renunta(); });
    on(ui->navStergere, [](TfrmArticolForma* w) { w->sterge(); });
    on(ui->navPrima, [](TfrmArticolForma* w) { w->navigate(Nav::First); });
    on(ui->navAnterioara, [](TfrmArticolForma* w) { w->navigate(Nav::Prior); });
    on(ui->navUrmatoare, [](TfrmArticolForma* w) { w->navigate(Nav::Next); });
    on(ui->navUltima, [](TfrmArticolForma* w) { w->navigate(Nav::Last); });
    on(ui->pnlCuloare, [](TfrmArticolForma* w) { w->alegeCuloare(); });
    card::connectPickButtons(this, pickDefs(), QStringLiteral("pick_"), [this](const QString& f) { pick(f); });
    // The button's name is "det_" plus the letters and digits of the caption: "Tip_Dealer" gives
    // det_TipDealer and "Alte informatii" gives det_Alteinformatii. A caption with no such button
    // in the form is skipped.
    for (const DetailDef& d : detailDefs()) {
        const QString cap = QString::fromUtf8(d.caption);
        QString n = QStringLiteral("det_");
        for (QChar c : cap)
            if (c.isLetterOrNumber()) n += c;
        if (auto* b = findChild<QPushButton*>(n))
            connect(b, &QPushButton::clicked, this, [this, cap] { runGuarded([&] { openDetail(cap); }); });
    }
    ui->dspImage->installEventFilter(this);
    // No dataset has been opened yet, so no signal has set these two; this gives the window its
    // empty look.
    showColour();
    updateNavButtons();
}

TfrmArticolForma::~TfrmArticolForma() { delete ui; }

QWidget* TfrmArticolForma::editor(const QString& field) const { return findChild<QWidget*>(field); }
QLabel* TfrmArticolForma::lblImagineStare() const { return ui->lblImagineStare; }
QWidget* TfrmArticolForma::pnlImagine() const { return ui->pnlImagine; }

void TfrmArticolForma::setPicturesFolder(const QString& folder) { picturesFolderSetting() = folder; }
QString TfrmArticolForma::picturesFolder() {
    // The folder comes from the first source that answers: the one set in the program, the QIR_JPG
    // environment variable, then QIR_JPG under the current directory. The last is returned even
    // when it does not exist, and afiseazaImagine then reports the missing file with its path.
    if (!picturesFolderSetting().isEmpty()) return picturesFolderSetting();
    const QString env = qEnvironmentVariable("QIR_JPG");
    if (!env.isEmpty()) return env;
    const QString here = QDir::current().filePath(QStringLiteral("QIR_JPG"));
    // a program started from its build folder shows the demo pictures of the source tree
    if (!QDir(here).exists() && QDir(QStringLiteral(QIR_SOURCE_DIR "/QIR_JPG")).exists())
        return QStringLiteral(QIR_SOURCE_DIR "/QIR_JPG");
    return here;
}

void TfrmArticolForma::FormShow() {
    // True means that the operator sees prices. The flag only shows or hides widgets, the stock
    // limits and two detail buttons among them; the dataset still holds the values, and each
    // showing applies the flag afresh.
    const bool prices = profile().gDaNuAccesLaPoliticaPret;
    ui->gbPreturi->setVisible(prices);
    ui->btnCalcul->setVisible(prices);
    ui->det_Cheltuieli->setVisible(prices);
    ui->det_TipDealer->setVisible(prices);
    for (const char* f : {"stoc_min", "stoc_max", "stoc_siguranta"}) {
        if (QWidget* w = editor(QString::fromLatin1(f))) w->setVisible(prices);
        if (auto* l = findChild<QLabel*>(QStringLiteral("lbl_") + QString::fromLatin1(f))) l->setVisible(prices);
    }
    showPrices();
}

void TfrmArticolForma::done(int r) {
    // A refused close leaves the window exactly as it was, picture included. Once closing goes
    // ahead the picture panel is hidden, so the card does not come back with the picture of an
    // earlier article.
    if (!canClose()) return;
    ui->pnlImagine->setVisible(false);
    Form::done(r);
}

void TfrmArticolForma::openOn(const Value& articol) {
    dsArticol.close();
    // A null key is turned into an empty text, so the parameter is always bound to a value.
    dsArticol.setParam(QStringLiteral("pArticol"), articol.isNull() ? Value(QString()) : articol);
    dsArticol.open();
}

// Runs on each append, before the caller writes anything. copiere relies on that order: the source
// article's values then replace these defaults.
void TfrmArticolForma::setDefaults(Dataset& d, const OperatorProfile& profile) {
    for (const char* f : {"da_nu_stocabil", "da_nu_listare_catalog", "da_nu_serial_no", "apare_furn", "apare_client"})
        d.setValue(QString::fromLatin1(f), Value(true));
    d.setValue(QStringLiteral("discontinued"), Value(false));
    d.setValue(QStringLiteral("data_ins"), Value(QDateTime::currentDateTime()));
    d.setValue(QStringLiteral("emitent"), Value(profile.gEmitent));
}

// Runs inside post; a throw here stops the save and leaves the row in edit for the operator to
// correct.
void TfrmArticolForma::beforeSave(Dataset& d, const OperatorProfile& profile) {
    if (d.value(QStringLiteral("articol")).asString().trimmed().isEmpty())
        throw UserError(QStringLiteral("Completati denumirea articolului (Articol)!"));
    // A blank bar code is stored as null. A PostgreSQL unique constraint accepts many nulls but
    // only one empty text, so a second article without a code would otherwise be refused as a
    // duplicate.
    if (d.value(QStringLiteral("cod_bare")).asString().trimmed().isEmpty())
        d.setValue(QStringLiteral("cod_bare"), Value());
    // a typed EAN-8 / EAN-13 code must carry its check digit: a label with a
    // wrong one cannot be printed or scanned
    for (const char* f : {"cod_bare", "cod_ean"}) {
        const int c = d.fieldIndex(QString::fromLatin1(f));
        // A column the row does not have is passed over.
        if (c < 0) continue;
        const QString why = report::eanCheckDigitError(d.value(QString::fromLatin1(f)).asString());
        if (!why.isEmpty()) throw UserError(why);
    }
    // Written on each save, so the column names the operator who saved last, whereas data_ins is
    // set only when the row is created or copied.
    d.setValue(QStringLiteral("emitent"), Value(profile.gEmitent));
}

// --- navigator ---------------------------------------------------------------

void TfrmArticolForma::query() {
    // Rereads with the parameter of the last openOn, so it brings the same article back as the
    // database holds it now.
    if (dsArticol.isActive())
        dsArticol.refresh();
    else
        dsArticol.open();
}
void TfrmArticolForma::adauga() {
    // Append needs an open dataset; when the card has none, it is opened on an empty key just for
    // that.
    if (!dsArticol.isActive()) openOn(Value(QString()));
    dsArticol.append();
}
void TfrmArticolForma::modifica() { dsArticol.edit(); }
void TfrmArticolForma::salveaza() {
    // The save button does nothing outside an edit. Otherwise post runs beforeSave first and
    // afterSave once the row is written.
    if (!dsArticol.isEditing()) return;
    // a text too long is refused naming its box and the column's length
    // (the dataset finds the column, the card's labels name it)
    dsArticol.post();
}
void TfrmArticolForma::renunta() {
    if (dsArticol.isEditing()) dsArticol.cancel();
    // Animal details waiting from a copy are dropped too. Left open, they would be attached by
    // afterSave to whichever article is saved next.
    dsarticol_detalii_animale_cop.close();
}
void TfrmArticolForma::sterge() {
    if (dsArticol.isEmpty()) return;
    // The name is read before the removal because both the question and the error message need it.
    const QString nume = dsArticol.asString("articol");
    if (!dialogs().question(QStringLiteral("Stergeti articolul %1?").arg(nume))) return;
    try {
        dsArticol.remove();
    } catch (const DbError& e) {
        // 23503 is the foreign key violation of PostgreSQL. It arises on either side of a key, so
        // the text about an article in use is given only when this row is the referenced one;
        // other database errors go on unchanged.
        if (e.sqlState() == QLatin1String("23503") && DbErrorTexts::isReferencedSide(e))
            throw UserError(
                QStringLiteral("Articolul \"%1\" este folosit in documente sau in alte evidente si nu poate fi sters. "
                               "Marcati-l Discontinued.")
                    .arg(nume));
        throw;
    }
}

void TfrmArticolForma::setNavigationSource(grid::GridView* list) {
    // Drops the connections from the former list's dataset to this window; without it the old list
    // would go on updating the buttons, and setting the same list twice would connect it twice.
    if (m_navSource && m_navSource->dataset()) disconnect(m_navSource->dataset(), nullptr, this, nullptr);
    m_navSource = list;
    if (list && list->dataset()) {
        connect(list->dataset(), &Dataset::rowsReset, this, [this] { updateNavButtons(); });
        connect(list->dataset(), &Dataset::currentChanged, this, [this] { updateNavButtons(); });
    }
    updateNavButtons();
}

void TfrmArticolForma::updateNavButtons() {
    // With no list the count is 0 and all four buttons are disabled. With 5 rows and none focused
    // (-1) all four are enabled; on row 0 the first two are off and on row 4 the last two; a
    // single focused row disables them all.
    const int n = m_navSource ? m_navSource->rowCount() : 0;
    const int cur = m_navSource ? m_navSource->focusedRow() : -1;
    ui->navPrima->setEnabled(n > 0 && cur != 0);
    ui->navAnterioara->setEnabled(n > 0 && cur != 0);
    ui->navUrmatoare->setEnabled(n > 0 && cur != n - 1);
    ui->navUltima->setEnabled(n > 0 && cur != n - 1);
}

void TfrmArticolForma::navigate(Nav to) {
    if (!m_navSource || !m_navSource->dataset()) return;
    // Called before the focus moves, so if it refuses because of an unsaved edit, the list and the
    // card still stand on the same article.
    requireBrowse(dsArticol, ui->articol);
    const int n = m_navSource->rowCount();
    if (n == 0) return;
    const int cur = m_navSource->focusedRow();
    int target = 0;
    switch (to) {
        case Nav::First:
            target = 0;
            break;
        case Nav::Prior:
            // Prior and Next stop at the ends: with 5 rows, Prior from 0 stays on 0 and Next from
            // 4 stays on 4. With no focused row (-1) both go to the first.
            target = cur < 0 ? 0 : std::max(cur - 1, 0);
            break;
        case Nav::Next:
            target = cur < 0 ? 0 : std::min(cur + 1, n - 1);
            break;
        case Nav::Last:
            target = n - 1;
            break;
    }
    // The focus moves first and the key is read from the list's dataset afterwards, so the card
    // opens the row just reached.
    m_navSource->setFocusedRow(target);
    openOn(m_navSource->dataset()->value(QStringLiteral("articol")));
    updateNavButtons();
}

// --- colour ------------------------------------------------------------------

QColor TfrmArticolForma::colourOf(const QString& code) {
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{6}$"));
    const QString t = code.trimmed();
    // An invalid QColor is the answer for no colour or a malformed code; both callers test it with
    // isValid.
    if (!hex.match(t).hasMatch()) return {};
    // The pattern has already limited the text to six hexadecimal digits, so the conversion cannot
    // fail. "FF8000" becomes red 255, green 128, blue 0.
    const uint rgb = t.toUInt(nullptr, 16);
    return QColor(int((rgb >> 16) & 0xff), int((rgb >> 8) & 0xff), int(rgb & 0xff));
}

void TfrmArticolForma::showColour() {
    // A new row still being typed counts as a row, even while the dataset reports itself empty.
    const bool row = dsArticol.isActive() && (!dsArticol.isEmpty() || dsArticol.isEditing());
    m_panelColour = row ? colourOf(dsArticol.asString(QStringLiteral("cod_culoare"))) : QColor();
    // An empty style sheet takes the colour off again and gives the button back its normal look.
    ui->pnlCuloare->setStyleSheet(
        m_panelColour.isValid() ? QStringLiteral("QPushButton { background-color: %1; border: 1px solid #808080; }")
                                      .arg(m_panelColour.name())
                                : QString());
}

void TfrmArticolForma::alegeCuloare() {
    if (!dsArticol.isActive() || (dsArticol.isEmpty() && !dsArticol.isEditing()))
        throw UserError(QStringLiteral("Nu exista un articol."));
    const std::optional<QString> c =
        dialogs().chooseColor(QStringLiteral("Cod Culoare"), dsArticol.asString(QStringLiteral("cod_culoare")));
    if (!c) return;
    // The code is brought to one form, " ff8000 " becoming "FF8000", and checked before the edit
    // starts, so a bad code does not leave the row in edit. The button is repainted by the
    // field-change handler.
    const QString code = c->trimmed().toUpper();
    if (!colourOf(code).isValid())
        throw UserError(QStringLiteral("Codul culorii are sase cifre hexazecimale (RRGGBB): %1").arg(code));
    if (!dsArticol.isEditing()) dsArticol.edit();
    dsArticol.setValue(QStringLiteral("cod_culoare"), Value(code));
}

// --- copy --------------------------------------------------------------------

void TfrmArticolForma::copiere() {
    if (!dsArticol.isActive() || dsArticol.isEmpty())
        throw UserError(QStringLiteral("Nu exista un articol de copiat."));
    requireBrowse(dsArticol, ui->articol);
    // Taken before the append below, which moves dsArticol off the source row.
    const Value src = dsArticol.value(QStringLiteral("articol"));
    dsArticolCop.close();
    dsArticolCop.setParam(QStringLiteral("pArticol"), src);
    dsArticolCop.open();
    // Opened now but used only in afterSave: the details need the new article's name, and that is
    // settled only when the copy is saved.
    dsarticol_detalii_animale_cop.close();
    dsarticol_detalii_animale_cop.setParam(QStringLiteral("pArticol"), src);
    dsarticol_detalii_animale_cop.open();
    dsArticol.append();
    // Columns are matched by name. The name articol is copied as well, which is why the closing
    // message asks for another one.
    for (int c = 0; c < dsArticol.fieldCount(); ++c) {
        const QString f = dsArticol.fieldDef(c).name;
        // the database numbers every article itself
        if (f == QLatin1String("articol_id") || !dsArticolCop.hasField(f)) continue;
        dsArticol.setValue(f, dsArticolCop.value(f));
    }
    dsArticol.setValue(QStringLiteral("cod_art"), Value());
    // a bar code belongs to one article: the copy gets its own later
    dsArticol.setValue(QStringLiteral("cod_bare"), Value());
    // Set again after the loop, which has just overwritten the defaults with the source article's
    // operator and date.
    dsArticol.setValue(QStringLiteral("emitent"), Value(profile().gEmitent));
    dsArticol.setValue(QStringLiteral("data_ins"), Value(QDateTime::currentDateTime()));
    dsArticolCop.close();
    dialogs().message(QStringLiteral("Articol copiat! Schimbati denumirea!"), MessageKind::Information);
}

void TfrmArticolForma::afterSave() {
    // Open only between a copy and its save, so an ordinary save ends here.
    if (!dsarticol_detalii_animale_cop.isActive()) return;
    // Read after the post, so it is the name the operator gave the copy and not that of the
    // source.
    const Value nou = dsArticol.value(QStringLiteral("articol"));
    Connection* c = dsArticol.connection();
    if (c && !dsarticol_detalii_animale_cop.isEmpty()) {
        ArticleService(*c).copyAnimalDetails(nou, dsarticol_detalii_animale_cop);
    }
    // Closing marks the copy as done; a later save of the same article does not add the details
    // again.
    dsarticol_detalii_animale_cop.close();
}

// --- bar code ----------------------------------------------------------------

void TfrmArticolForma::genereazaCodBare() {
    if (!dsArticol.isActive()) throw UserError(QStringLiteral("Nu exista un articol deschis."));
    if (!dsArticol.value(QStringLiteral("cod_bare")).asString().trimmed().isEmpty()) {
        dialogs().message(QStringLiteral("Exista deja un cod de bare pentru acest articol!"), MessageKind::Information);
        return;
    }
    BusyCursor busy;
    // The code is fetched before the row goes into edit, so if the service fails the card stays as
    // it was.
    const Value code = ArticleService(*dsArticol.connection()).newBarCode();
    card::editOrAppend(dsArticol);
    dsArticol.setValue(QStringLiteral("cod_bare"), code);
}

// --- prices ------------------------------------------------------------------

ArticolPreturi TfrmArticolForma::readPrices() const {
    // A snapshot of the price columns from the row, not from the boxes. ArticolPret works on this
    // structure alone and does not touch the dataset.
    ArticolPreturi p;
    const Dataset& d = dsArticol;
    p.pret_intrare_lei = dec(d, "pret_intrare_lei");
    p.pret_intrare_mon = dec(d, "pret_intrare_mon");
    p.pret_fara_adaos_lei = dec(d, "pret_fara_adaos_lei");
    p.pret_fara_adaos_mon = dec(d, "pret_fara_adaos_mon");
    p.proc_adaos = dec(d, "proc_adaos");
    p.pret_vanz_lei = dec(d, "pret_vanz_lei");
    p.pret_vanz_mon = dec(d, "pret_vanz_mon");
    p.curs_de_schimb = dec(d, "curs_de_schimb");
    p.rotunjire_lei = integer(d, "rotunjire_lei");
    p.rotunjire_mon = integer(d, "rotunjire_mon");
    const Value dp = d.value(QStringLiteral("data_pret"));
    if (!dp.isNull()) p.data_pret = dp.asDate();
    return p;
}

// Takes the prices before (b) and after (a) a calculation and writes only the columns that differ,
// so the rest are not marked as changed. proc_adaos and curs_de_schimb are read by readPrices but
// not written here.
void TfrmArticolForma::writePrices(const ArticolPreturi& b, const ArticolPreturi& a) {
    auto put = [&](const char* f, const auto& before, const auto& after) {
        if (before != after) dsArticol.setValue(QString::fromLatin1(f), val(after));
    };
    put("rotunjire_lei", b.rotunjire_lei, a.rotunjire_lei);
    put("rotunjire_mon", b.rotunjire_mon, a.rotunjire_mon);
    put("pret_intrare_lei", b.pret_intrare_lei, a.pret_intrare_lei);
    put("pret_fara_adaos_lei", b.pret_fara_adaos_lei, a.pret_fara_adaos_lei);
    put("pret_fara_adaos_mon", b.pret_fara_adaos_mon, a.pret_fara_adaos_mon);
    put("pret_vanz_mon", b.pret_vanz_mon, a.pret_vanz_mon);
    put("pret_vanz_lei", b.pret_vanz_lei, a.pret_vanz_lei);
    // Must come after pret_vanz_lei: writing that price sets data_pret to today through the
    // field-change handler, and a date from the calculation has to have the last word.
    if (b.data_pret != a.data_pret)
        dsArticol.setValue(QStringLiteral("data_pret"), a.data_pret ? Value(*a.data_pret) : Value());
}

void TfrmArticolForma::showPrices() {
    // Filling a box could lead back here through a signal; the flag ends such a nested call at
    // once.
    if (m_showingPrices) return;
    m_showingPrices = true;
    const bool row = dsArticol.isActive() && (!dsArticol.isEmpty() || dsArticol.isEditing());
    for (const auto& [f, kind] : priceEditors()) {
        if (auto* e = findChild<QLineEdit*>(f)) {
            // Without a row the boxes are emptied, so the prices of the previous article do not
            // stay on screen.
            const Value v = row ? dsArticol.value(f) : Value();
            e->setText(v.isNull()           ? QString()
                       : isRoundingField(f) ? QString::number(v.asInt())
                                            : v.asDecimal().normalized().toString());
        }
    }
    m_showingPrices = false;
}

// Moves the text of one price box into the row. It returns false only when no article is open; an
// unchanged value still gives true, and leavePriceEditor decides by the edit state whether to go
// on.
bool TfrmArticolForma::storePriceEditor(QLineEdit* e, const QString& field) {
    if (!dsArticol.isActive()) return false;
    // The label's text goes into the parser's message so the operator recognises the box; a box
    // without a label is named by its column.
    const QString caption = [&] {
        auto* l = findChild<QLabel*>(QStringLiteral("lbl_") + field);
        return l ? l->text() : field;
    }();
    // Stays null when the parser finds no value, which clears the column.
    Value v;
    try {
        if (isRoundingField(field)) {
            if (auto n = ArticolPret::parseRounding(e->text(), caption)) v = Value(*n);
        } else if (auto d = ArticolPret::parseAmount(e->text(), caption)) {
            v = Value(*d);
        }
    } catch (const PriceError& err) {
        showPrices(); // the editor shows the row's value again
        throw UserError(QString::fromStdString(err.what()));
    }
    const Value old = dsArticol.isEmpty() && !dsArticol.isEditing() ? Value() : dsArticol.value(field);
    // Numbers are compared and not texts, and two nulls count as equal. Passing through the boxes
    // with the Tab key therefore does not put the row into edit.
    const bool same = (old.isNull() && v.isNull()) ||
                      (!old.isNull() && !v.isNull() &&
                       (isRoundingField(field) ? old.asInt() == v.asInt() : old.asDecimal() == v.asDecimal()));
    if (!same) {
        card::editOrAppend(dsArticol);
        dsArticol.setValue(field, v);
    }
    return true;
}

void TfrmArticolForma::leavePriceEditor(const QString& field) {
    ArticolPret::Editor kind = ArticolPret::Editor::Other;
    for (const auto& [f, k] : priceEditors())
        if (f == field) kind = k;
    // The price group has no price box of its own; pick calls this method after a choice, and it
    // is recalculated as if the markup had been left.
    if (field == QLatin1String("gr_articol_pret")) kind = ArticolPret::Editor::ProcAdaos;
    // Leaving a box without having changed anything recalculates nothing.
    if (!dsArticol.isEditing()) return;
    const ArticolPreturi before = readPrices();
    // The calculation works on a copy. When it throws, the row keeps the typed value and none of
    // the derived ones.
    ArticolPreturi after = before;
    try {
        ArticolPret::onLeave(kind, true, after, QDate::currentDate());
    } catch (const PriceError& e) {
        throw UserError(QString::fromStdString(e.what()));
    }
    writePrices(before, after);
    showPrices();
}

void TfrmArticolForma::calcul() {
    if (!dsArticol.isActive()) throw UserError(QStringLiteral("Nu exista un articol deschis."));
    // The calculation writes into the row, so the row is put into edit first; unlike
    // leavePriceEditor this does not wait for a typed change.
    card::editOrAppend(dsArticol);
    const ArticolPreturi before = readPrices();
    ArticolPreturi after = before;
    try {
        ArticolPret::calcul(after, QDate::currentDate());
    } catch (const PriceError& e) {
        writePrices(before, after); // the rounding defaults stay written
        showPrices();
        throw UserError(QString::fromStdString(e.what()));
    }
    writePrices(before, after);
    showPrices();
}

// --- catalogue -----------------------------------------------------------------

void TfrmArticolForma::preluareDinCatalog() {
    // Asked first so that the pick below is not started when the window cannot be had; the pointer
    // serves only as that test.
    Form* f = windowOrNotAvailable(win::TfrmCatalog_pret_furn, QStringLiteral("Preluare din catalog"));
    if (!f) return;
    // only an article the operator confirmed is taken over
    const std::optional<PickedRow> row = qir::pick({win::TfrmCatalog_pret_furn});
    if (!row) return;
    preiaDinCatalog(row->value(QStringLiteral("cod_art")).asString());
}

void TfrmArticolForma::preiaDinCatalog(const QString& codArt) {
    Connection* c = dsArticol.connection();
    if (!c) return;
    try {
        // False is an ordinary outcome and gets a message of its own. The card's own row is not
        // touched either way: an imported article is not opened here.
        const bool created = ArticleService(*c).importFromCatalog(codArt);
        if (created)
            dialogs().message(QStringLiteral("Articolul a fost preluat cu succes!"), MessageKind::Information);
        else
            dialogs().message(QStringLiteral("Articolul cu codul \"%1\" nu a fost preluat: exista deja sau nu este in "
                                             "catalog.")
                                  .arg(codArt),
                              MessageKind::Information);
    } catch (const DbError& e) {
        // Database errors end here as a message, so the caller does not learn of them.
        dialogs().message(e.message(), MessageKind::Error);
    }
}

// --- picture -------------------------------------------------------------------

QString TfrmArticolForma::afiseazaImagine() {
    ui->pnlImagine->setVisible(true);
    ui->pnlImagine->raise();
    // The old picture goes first; otherwise it would stay visible beside a message about another
    // article.
    ui->dspImage->clear();
    auto* codEditor = qobject_cast<QLineEdit*>(editor(QStringLiteral("cod_imagine")));
    // The code is taken from the box and not from the row, so a code just typed can be tried
    // before saving.
    const QString code = codEditor ? codEditor->text().trimmed() : QString();
    QString msg;
    if (code.isEmpty()) {
        msg = QStringLiteral("Articolul nu are cod imagine");
    } else {
        // The code "A12" looks for A12.JPG. The extension is in capitals, which matters on file
        // systems that tell case apart.
        const QString path = QDir(picturesFolder()).filePath(code + QStringLiteral(".JPG"));
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            msg = QStringLiteral("Fisierul nu exista") + QStringLiteral(": ") + QDir::toNativeSeparators(path);
        } else {
            const QImage img = decodeJpeg(f.readAll());
            // A file that opens but does not decode gets its own message. A good one is scaled to
            // the label's minimum size with its proportions kept, so the size of the picture does
            // not stretch the panel.
            if (img.isNull())
                msg = QStringLiteral("Fisierul imagine nu poate fi citi de pe disk");
            else
                ui->dspImage->setPixmap(QPixmap::fromImage(img).scaled(ui->dspImage->minimumSize(), Qt::KeepAspectRatio,
                                                                       Qt::SmoothTransformation));
        }
    }
    // An empty message means that the picture is shown; the same text is returned to the caller.
    ui->lblImagineStare->setText(msg);
    return msg;
}

// --- labels --------------------------------------------------------------------

void TfrmArticolForma::printEtichetaArt() {
    const QList<TipizatAles> t = TfrmAlegeTipizat::tipizate(QStringLiteral("EtichetaArt"), false);
    // None is as wrong as two: with several active templates there would be no telling which one
    // to print.
    if (t.size() != 1)
        throw UserError(
            QStringLiteral("In tabela raport_tipizate trebuie sa aveti un singur raport activ cu numele EtichetaArt"));
    const TipizatAles r = t.front();
    BusyCursor busy;
    QString art = ui->articol->text();
    // The name goes inside quotes in the SQL condition, so each apostrophe is doubled: D'Artagnan
    // becomes D''Artagnan. Without this the text would end at the apostrophe.
    art.replace(QLatin1Char('\''), QStringLiteral("''"));
    ensureFrmProcedures(session()).printRaportDoiParam(r.r_java_service,
                                                       QStringLiteral(" where articol = '%1' ").arg(art),
                                                       r.r_java_service, r.r_java_service, QStringLiteral("Open"), 1);
}

int TfrmArticolForma::printCodBareLocal(const QString& pdfPath) {
    return printLocal(QStringLiteral("Cod_Bare"), QStringLiteral("Numar Exemplare ?"), false, pdfPath);
}

int TfrmArticolForma::printEtichetaLocal(const QString& pdfPath) {
    return printLocal(QStringLiteral("Eticheta"), QStringLiteral("Numar Perechi ?"), true, pdfPath);
}

// Shared by the two label reports. It returns the number of labels, or 0 when the question is
// cancelled; with a pdfPath the labels go to that file, otherwise to the preview.
int TfrmArticolForma::printLocal(const QString& reportName, const QString& prompt, bool withPrice,
                                 const QString& pdfPath) {
    if (!dsArticol.isActive() || (dsArticol.isEmpty() && !dsArticol.isEditing()))
        throw UserError(QStringLiteral("Nu exista un articol deschis."));
    const auto answer = dialogs().inputText(QStringLiteral("Listare Cod Bare"), prompt, QStringLiteral("1"));
    if (!answer) return 0;
    bool ok = false;
    const int n = answer->trimmed().toInt(&ok);
    // " 3 " is accepted after trimming; "0", "1001" and "abc" are refused, with the answer quoted
    // as it was typed.
    if (!ok || n < 1 || n > 1000)
        throw UserError(QStringLiteral("\"%1\" nu este un numar de exemplare valid (1 - 1000).").arg(*answer));

    const Value pvl = dsArticol.value(QStringLiteral("pret_vanz_lei"));
    const Value tva = dsArticol.value(QStringLiteral("proc_tva"));
    // Stays null when the article has no selling price, so the label shows none instead of 0. A
    // missing VAT rate counts as 0 percent.
    Value cuTva;
    if (!pvl.isNull()) {
        const Decimal p = pvl.asDecimal();
        const Decimal t = tva.isNull() ? Decimal(0) : tva.asDecimal();
        // pret_vanz_lei x (1 + proc_tva / 100), exact (a hundredth of an exact
        // product is exact at two more decimals), then rounded once to the
        // cent, halves up as prices are
        const Decimal product = p * (Decimal(100) + t);
        // For 12.50 at 9 percent: 12.50 x 109 is 1362.50, a hundredth of it is 13.6250, and half
        // up gives 13.63.
        cuTva =
            Value(Decimal::divide(product, Decimal(100), product.scale() + 2).rounded(2, Decimal::Rounding::HalfUp));
    }
    std::vector<std::vector<Value>> rows;
    // One row per label, numbered from 1. The values stand in the order of the fields added in the
    // constructor. Without withPrice the price and the unit are null, but the price with VAT is
    // filled in both cases.
    for (int i = 1; i <= n; ++i)
        rows.push_back({Value(i), dsArticol.value(QStringLiteral("articol")),
                        dsArticol.value(QStringLiteral("cod_bare")), withPrice ? pvl : Value(), cuTva,
                        withPrice ? dsArticol.value(QStringLiteral("um")) : Value()});
    dsCod_Bare.close();
    dsCod_Bare.loadRows(std::move(rows));
    // Closes the label rows on each way out, also when loading or writing the report throws. Both
    // report calls therefore have to be done with the rows before this method returns.
    struct CloseLater {
        Dataset& d;
        ~CloseLater() { d.close(); }
    } closeLater{dsCod_Bare};

    const report::ReportProject project = report::loadProject(QStringLiteral("Rv_Retail"));
    const report::Report& rep = project.report(reportName);
    report::ReportData data;
    data.bind(QStringLiteral("dsCod_Bare"), &dsCod_Bare);
    if (!pdfPath.isEmpty()) {
        QStringList unprintable;
        report::writeReport(rep, data, report::OutputFormat::Pdf, pdfPath, &unprintable);
        report::tellUnprintable(unprintable);
    } else {
        report::ReportPreview::show(rep, data, this);
    }
    return n;
}

// --- pickers and details -------------------------------------------------------

QStringList TfrmArticolForma::pickFields() { return card::fieldsOf(pickDefs()); }

void TfrmArticolForma::pick(const QString& field) {
    const PickDef* p = card::findPick(pickDefs(), field);
    // A field with no pick list, or one whose window cannot be had, leaves the row as it is.
    if (!p || !windowOrNotAvailable(p->list, field)) return;
    // the partner list says what the partner is chosen as
    const QString role = field == QLatin1String("producator") ? QStringLiteral("producator") : QString();
    const std::optional<PickedRow> row = qir::pick({p->list, {.role = role}});
    if (!row) return;
    // The edit starts only after a row was chosen, so a cancelled list does not put the article
    // into edit.
    if (!dsArticol.isEditing()) dsArticol.edit();
    // A column the chosen row lacks is passed over and the article keeps its own value there, so
    // one definition can serve lists that do not carry all the columns.
    for (const PickCopy& c : p->copy)
        if (row->has(c.from)) dsArticol.setValue(c.to, row->value(c.from));
    // No price box was left here, so the recalculation that follows a new price group is started
    // by hand.
    if (field == QLatin1String("gr_articol_pret")) leavePriceEditor(field);
}

QStringList TfrmArticolForma::detailCaptions() { return card::captionsOf(detailDefs()); }

void TfrmArticolForma::openDetail(const QString& caption) {
    const DetailDef* d = card::findEntry(detailDefs(), caption);
    if (!d) return;
    // The detail window is handed only the article's key, so the row has to be saved under that
    // key first. If the save is refused by an error, the detail window does not open.
    if (dsArticol.isEditing()) salveaza();
    Form* f = windowOrNotAvailable(d->window, caption);
    if (!f) return;
    // Form and ArticleWindow are separate bases, hence the dynamic_cast. A window that does not
    // take an article is simply shown, and the key is set before the showing.
    if (auto* aw = dynamic_cast<ArticleWindow*>(f)) aw->openOnArticle(dsArticol.value(QStringLiteral("articol")));
    card::showEntry(*f, *d);
}

void TfrmArticolForma::refreshCardRow() { card::refreshRow(dsArticol); }

// Other windows reach the card through this function and the ArticleCardRow interface, without
// knowing the card's class. The result may be null, and callers have to test it.
ArticleCardRow* openArticleCardRow() { return existingForm<TfrmArticolForma>(); }

QIR_REGISTER_WINDOW(TfrmArticolForma)

QIR_DB_ERROR_TEXT(articol_nume_completat, "Completati denumirea articolului (Articol)!")
QIR_DB_ERROR_TEXT(articol_cod_bare_unic, "Codul de bare este deja folosit de alt articol!")
QIR_DB_ERROR_TEXT(articol_cod_culoare_check, "Codul culorii trebuie sa aiba sase cifre hexazecimale (RRGGBB)!")
QIR_DB_ERROR_TEXT(articol_grupa_articol_fkey,
                  "Grupa de articole nu exista in nomenclatorul de grupe, sau este folosita de articole!")

} // namespace qir
