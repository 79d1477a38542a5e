/*
 * Edits disassembly reports through four chained datasets: the report, its lines, the salvaged
 * parts of the current line and the documents issued from that line. The usual path is to propose
 * the parts, replace each standard part with the real one and generate the documents, which can
 * later be deleted again. Line actions first require a saved line, then pass its key to
 * DisassemblyService and read again the datasets that the service changed behind their backs. The
 * search window lists the reports with the same statement and moves the report window through
 * showDocument, except while it is reading its own list.
 */
#include "production/service/FrmPVD.h"
#include "core/Today.h"
#include "app/families/SearchShowing.h"
#include "app/services/AppService.h"
#include "production/WindowParts.h"
#include "production/DocumentLookups.h"
#include "production/service/DisassemblyService.h"
#include "production/service/FrmReteteDezasamblare.h"
#include "app/door/WindowContracts.h"
#include "app/windows/FrmProcedures.h"
#include "app/door/WindowRegistry.h"
#include "core/Connection.h"
#include "core/Dataset.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/SqlCatalog.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qir {

namespace {
// The parameter is a lower limit without an upper one, so the last row is the newest report.
// showDocument has to move the limit back to reach a report older than those listed.
const QString kDoc = QStringLiteral(
    "select data_doc, tip_doc, nr_doc, magazie_sursa, magazie_dest, partener, partener_punct_lucru, eu_punct_lucru, "
    "data_stoc, moneda, data_crono, emitent, operator, data_listare, data_scadenta, jurnal, data_doc_baza, "
    "tip_doc_baza, nr_doc_baza, data_anulare from doc where tip_doc = 'PVD' and data_doc>=:data_doc "
    "order by data_doc,tip_doc,nr_doc");
// Parts belong to one line, not to the whole report, hence scv among the parameters.
const QString kPiese = QStringLiteral(
    "select * from doc_poz_piese_recuperate where data_doc = :data_doc and tip_doc = :tip_doc and nr_doc = :nr_doc "
    "and scv = :scv order by piesa_standard, piesa_recuperata, este_defecta");
// The parameters carry the report's key but are compared with the base document columns, so this
// finds the vouchers and receipts that name the report as their origin. scv is compared with the
// issued document's own column, which ties it to one line.
const QString kEmise = QStringLiteral(
    "select data_doc, tip_doc, nr_doc, data_doc_baza, tip_doc_baza, nr_doc_baza, data_stoc, scv from doc "
    "where tip_doc in('NIR','BC') and data_doc_baza =:data_doc and tip_doc_baza = :tip_doc and nr_doc_baza = :nr_doc "
    "and scv =:scv order by scv");
QIR_SQL_STATEMENT("production", "pvd/dsdoc", kDoc)
QIR_SQL_STATEMENT("production", "pvd/dspiese", kPiese)
QIR_SQL_STATEMENT("production", "pvd/dsdoc_emise", kEmise)

const QHash<QString, QString> kLineKey{{QStringLiteral("data_doc"), QStringLiteral("data_doc")},
                                       {QStringLiteral("tip_doc"), QStringLiteral("tip_doc")},
                                       {QStringLiteral("nr_doc"), QStringLiteral("nr_doc")},
                                       {QStringLiteral("scv"), QStringLiteral("scv")}};

// Reads the current row, so there must be one; the line actions call requireLineSaved first.
DocumentLineRef lineOf(const Dataset& poz) {
    return {poz.asDate(QStringLiteral("data_doc")), poz.asString(QStringLiteral("tip_doc")),
            poz.asString(QStringLiteral("nr_doc")), poz.asInt(QStringLiteral("scv")),
            poz.asString(QStringLiteral("articol"))};
}
// Serves both the report window and the search list, which have the same key columns because both
// use kDoc.
DocumentKey keyOf(const Dataset& doc) {
    return {doc.asDate(QStringLiteral("data_doc")), doc.asString(QStringLiteral("tip_doc")),
            doc.asString(QStringLiteral("nr_doc"))};
}
using production::button;
using production::dateEdit;
using production::gridOver;

} // namespace

// The defective quantity is what the line should have yielded less what was recovered: 2 products
// with 4 pieces each and 5 recovered give 2 * 4 - 5 = 3.
Value pvdCantDefecta(const Value& cantLinie, const Value& cantUnitara, const Value& cantRecuperata) {
    // Without a unit quantity there is no expected amount, and the formula would turn 5 recovered
    // pieces into -5; the result is 0 instead.
    if (cantUnitara.isNull() || cantUnitara.asDecimal().isZero()) return Value(Decimal());
    return Value(cantLinie.asDecimal() * cantUnitara.asDecimal() - cantRecuperata.asDecimal());
}

TfrmPVD::TfrmPVD() : Form(QStringLiteral("frmPVD")) {
    setTranslated(false); // its captions stay as designed in every language
    setWindowTitle(QStringLiteral("Proces Verbal de Dezasamblare"));
    // All four datasets share this connection, and the service calls take it from them, so both
    // work in the same database session.
    Connection* c = roleConnection(ConnectionRole::PgConn);
    m_doc = new Dataset(c, kDoc, this);
    m_doc->setObjectName(QStringLiteral("dsdoc"));
    m_doc->setUpdateTable(QStringLiteral("doc"),
                          {QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc")});
    m_doc->onNewRecord += [this](Dataset& d) {
        // Taken once so that the document date and the date used for the number are the same day.
        const QDate today = QDate::currentDate();
        d.setValue(QStringLiteral("tip_doc"), Value(QStringLiteral("PVD")));
        d.setValue(QStringLiteral("moneda"), Value(QStringLiteral("Lei")));
        d.setValue(QStringLiteral("emitent"), Value(profile().gEmitent));
        d.setValue(QStringLiteral("operator"), Value(profile().gEmitent));
        d.setValue(QStringLiteral("eu_punct_lucru"), profile().gEuPunctLucru);
        d.setValue(QStringLiteral("data_crono"), Value(QDateTime::currentDateTime()));
        d.setValue(QStringLiteral("data_doc"), Value(today));
        // a warehouse that exists, so that the proposed header can be saved
        const Value mag = DisassemblyService(*m_doc->connection()).proposedWarehouse(Value(profile().gEmitent));
        // Comes before the number, which is proposed for this warehouse. It can be null when
        // neither the preferred warehouse nor an operator default exists.
        d.setValue(QStringLiteral("magazie_sursa"), mag);
        d.setValue(QStringLiteral("nr_doc"),
                   production::proposedNumber(*m_doc->connection(), Value(QStringLiteral("PVD")),
                                              Value(profile().gEmitent), mag, Value(today)));
    };
    m_poz = new Dataset(c, AppService::sqlDocumentLines(), this);
    m_poz->setObjectName(QStringLiteral("dsdoc_poz"));
    m_poz->setUpdateTable(QStringLiteral("doc_poz"), {QStringLiteral("data_doc"), QStringLiteral("tip_doc"),
                                                      QStringLiteral("nr_doc"), QStringLiteral("scv")});
    m_poz->setMaster(m_doc, {{QStringLiteral("data_doc"), QStringLiteral("data_doc")},
                             {QStringLiteral("tip_doc"), QStringLiteral("tip_doc")},
                             {QStringLiteral("nr_doc"), QStringLiteral("nr_doc")}});
    m_poz->onNewRecord += [this](Dataset& d) {
        // A line copies the report's key, and the key of an unsaved report can still change or be
        // rolled back. The throw leaves the handler before anything is copied into the line.
        if (m_doc->isEditing() || m_doc->isEmpty()) {
            dialogs().message(QStringLiteral("Tastati Commit sau RollBack.."));
            throw AbortSilently();
        }
        for (const char* f : {"data_doc", "tip_doc", "nr_doc"})
            d.setValue(QString::fromLatin1(f), m_doc->value(QString::fromLatin1(f)));
        // The number is worked out from the report's key on the lines' own connection, not from
        // the rows in the grid.
        d.setValue(QStringLiteral("scv"),
                   production::nextLineScv(*m_poz->connection(), m_doc->value(QStringLiteral("data_doc")),
                                           m_doc->value(QStringLiteral("tip_doc")),
                                           m_doc->value(QStringLiteral("nr_doc"))));
    };
    m_piese = new Dataset(c, kPiese, this);
    m_piese->setObjectName(QStringLiteral("dspiese_recuperate"));
    // The key holds the real part and este_defecta but not the standard part, so replacing
    // piesa_recuperata changes the row's key, and a line can hold the same real part twice when
    // este_defecta differs.
    m_piese->setUpdateTable(QStringLiteral("doc_poz_piese_recuperate"),
                            {QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc"),
                             QStringLiteral("scv"), QStringLiteral("piesa_recuperata"),
                             QStringLiteral("este_defecta")});
    m_piese->setMaster(m_poz, kLineKey);
    // A new part starts as not defective with nothing recovered, and takes its warehouses from the
    // defaults of the operator on the document, who may differ from the one logged in.
    m_piese->onNewRecord += [this](Dataset& d) {
        for (const char* f : {"data_doc", "tip_doc", "nr_doc", "scv"})
            d.setValue(QString::fromLatin1(f), m_poz->value(QString::fromLatin1(f)));
        d.setValue(QStringLiteral("este_defecta"), Value(false));
        d.setValue(QStringLiteral("cant_recuperata"), Value(Decimal()));
        // The pair comes as source, then destination: the source warehouse goes to magazie_consum
        // for good parts, the destination to magazie_defecte. Swapping the names would swap the
        // warehouses.
        const auto [sursa, dest] =
            DisassemblyService(*m_piese->connection()).operatorWarehouses(m_doc->value(QStringLiteral("emitent")));
        // A missing default does not stop the new part; the operator is told and the field stays
        // open to be filled in by hand.
        if (sursa.isNull())
            dialogs().message(QStringLiteral("Completati magazie_sursa_default pentru emitentul de pe document"));
        else
            d.setValue(QStringLiteral("magazie_consum"), sursa);
        if (dest.isNull())
            dialogs().message(QStringLiteral("Completati magazie_dest_default pentru emitentul de pe document"));
        else
            d.setValue(QStringLiteral("magazie_defecte"), dest);
    };
    // The defective quantity is worked out again at every post from the line's current quantity,
    // so a value typed into that column is overwritten.
    m_piese->beforePost += [this](Dataset& d) {
        d.setValue(QStringLiteral("cant_defecta"),
                   pvdCantDefecta(m_poz->value(QStringLiteral("cant")), d.value(QStringLiteral("cant_unitara")),
                                  d.value(QStringLiteral("cant_recuperata"))));
        if (d.isNull(QStringLiteral("emitent"))) d.setValue(QStringLiteral("emitent"), Value(profile().gEmitent));
    };
    m_emise = new Dataset(c, kEmise, this);
    m_emise->setObjectName(QStringLiteral("dsdoc_emise"));
    // Uses the same key as the parts, so moving to another line changes both lists together.
    m_emise->setMaster(m_poz, kLineKey);

    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* lCauta = button(this, QStringLiteral("Cautare"), QStringLiteral("lblCautare"));
    auto* bMag = button(this, QStringLiteral("Magazie"), QStringLiteral("btnMagazie"));
    m_tipizat = new QComboBox(this);
    m_tipizat->setObjectName(QStringLiteral("cbTipizat"));
    auto* bPrint = button(this, QStringLiteral("Listare"), QStringLiteral("btnListare"));
    top->addWidget(lCauta);
    top->addWidget(bMag);
    top->addStretch(1);
    top->addWidget(m_tipizat);
    top->addWidget(bPrint);
    root->addLayout(top);
    auto* gDoc = gridOver(this, m_doc, QStringLiteral("gridDoc"),
                          {{"data_doc", "data_doc"},
                           {"tip_doc", "tip_doc"},
                           {"nr_doc", "nr_doc"},
                           {"magazie_sursa", "Magazie"},
                           {"emitent", "emitent"},
                           {"operator", "operator"},
                           {"data_listare", "DataListare"}});
    root->addWidget(gDoc, 1);
    auto* gPoz = gridOver(this, m_poz, QStringLiteral("gridDocPoz"),
                          {{"scv", "scv"}, {"articol", "articol"}, {"um", "um"}, {"cant", "cant"}});
    root->addWidget(gPoz, 1);
    auto* actions = new QHBoxLayout;
    auto* bDez = button(this, QStringLiteral("Dezasamblare Produs"), QStringLiteral("btnDezasamblare"));
    auto* bGen = button(this, QStringLiteral("Generare BC,NIR"), QStringLiteral("btnGenerare"));
    auto* bSterg = button(this, QStringLiteral("Stergere NIR,BC emise"), QStringLiteral("btnStergereDoc"));
    auto* bStergP = button(this, QStringLiteral("Stergere pozitii"), QStringLiteral("btnStergerePozitii"));
    auto* bAnt =
        button(this, QStringLiteral("Cautare Dezasamblari Anterioare"), QStringLiteral("btnCautareAnterioare"));
    for (QPushButton* b : {bDez, bGen, bSterg, bStergP, bAnt}) actions->addWidget(b);
    actions->addStretch(1);
    root->addLayout(actions);
    auto* bottom = new QHBoxLayout;
    auto* gPiese = gridOver(this, m_piese, QStringLiteral("gridPiese"),
                            {{"piesa_standard", "piesa_standard"},
                             {"piesa_recuperata", "piesa_recuperata"},
                             {"cant_recuperata", "bune"},
                             {"cant_defecta", "defecte"},
                             {"val_unitara_recuperata", "pret"},
                             {"proc_din_val_articol", "proc_val"},
                             {"magazie_consum", "mag_bune"},
                             {"magazie_defecte", "mag_defecte"},
                             {"cant_unitara", "cant_unitara"},
                             {"emitent", "emitent"}});
    bottom->addWidget(gPiese, 3);
    auto* gEmise = gridOver(this, m_emise, QStringLiteral("gridDocEmise"),
                            {{"data_doc", "data_doc"},
                             {"tip_doc", "tip_doc"},
                             {"nr_doc", "nr_doc"},
                             {"data_stoc", "data_stoc"},
                             {"scv", "scv"}});
    gEmise->setReadOnly(true);
    bottom->addWidget(gEmise, 1);
    root->addLayout(bottom, 1);
    // The three datasets that can be edited are watched; the issued documents are shown read only.
    watchDataset(m_doc, gDoc);
    watchDataset(m_poz, gPoz);
    watchDataset(m_piese, gPiese);

    connect(lCauta, &QPushButton::clicked, this, [] { runGuarded([] { form<TfrmPVD_Cauta>().showForm(); }); });
    connect(bMag, &QPushButton::clicked, this, [this] {
        runGuarded([this] {
            const std::optional<PickedRow> row = qir::pick({win::TfrmMagazie});
            if (!row) return;
            // Goes into the report's source warehouse, which the lot list and the generated
            // voucher use later. Closing the list without a choice returns earlier and leaves the
            // report as it was.
            copyPicked(*row, {{"magazie", "magazie_sursa"}}, *m_doc);
        });
    });
    connect(bPrint, &QPushButton::clicked, this, [this] { runGuarded([this] { listare(); }); });
    connect(bDez, &QPushButton::clicked, this, [this] { runGuarded([this] { dezasamblareProdus(); }); });
    connect(bGen, &QPushButton::clicked, this, [this] { runGuarded([this] { generareBcNir(); }); });
    connect(bSterg, &QPushButton::clicked, this, [this] { runGuarded([this] { stergereDocEmise(); }); });
    connect(bStergP, &QPushButton::clicked, this, [this] { runGuarded([this] { stergerePozitii(); }); });
    connect(bAnt, &QPushButton::clicked, this, [this] { runGuarded([this] { cautareDezasamblariAnterioare(); }); });
    // the line's lot, from the report's warehouse: a report without lines
    // takes a new line for it
    FormGrid poz{this, gPoz, m_poz, [this] { return m_poz->isActive() && !m_doc->isEmpty(); }};
    FormGridPicker lot;
    lot.field = QStringLiteral("scv");
    // Built at the moment of the click, so the list opens for the warehouse the report has then,
    // not for the one it had when the window was created.
    lot.request = [this](FormGrid&) {
        return PickRequest{win::TfrmStoc_curent_map,
                           {.magazie = m_doc->asString(QStringLiteral("magazie_sursa")), .lang = profile().gLangParam}};
    };
    lot.after = [this](FormGrid&, const PickedRow& row) {
        // A line already in edit is kept, an empty report gets a new line and otherwise the
        // current line is changed. The new line goes through onNewRecord, so its key and number
        // are set before the lot is copied in, and an unsaved report is refused there.
        if (!m_poz->isEditing()) m_poz->isEmpty() ? m_poz->append() : m_poz->edit();
        // The lot's cant_sold becomes the line's quantity, so the line starts with the whole of it
        // and can be lowered afterwards.
        copyPicked(row, {{"articol", "articol"}, {"cant_sold", "cant"}, {"um", "um"}}, *m_poz);
    };
    // Registered under "scv", the name alegeLot uses to run it from code.
    m_pozPickers = new FormGridButtons(poz, {lot});
    // the part's real article and its warehouses
    m_piesePickers = new FormGridButtons({this, gPiese, m_piese},
                                         {listPicker<FormGrid>(DocPart::None, QStringLiteral("piesa_recuperata"),
                                                               win::TfrmArticol, {{"articol", "piesa_recuperata"}}),
                                          listPicker<FormGrid>(DocPart::None, QStringLiteral("magazie_consum"),
                                                               win::TfrmMagazie, {{"magazie", "magazie_consum"}}),
                                          listPicker<FormGrid>(DocPart::None, QStringLiteral("magazie_defecte"),
                                                               win::TfrmMagazie, {{"magazie", "magazie_defecte"}})});
    resize(1100, 760);
}

// Reads the reports from today on just when no list is open yet; a list opened earlier, for
// example by showDocument, keeps its starting date. Each showing goes to the last report.
void TfrmPVD::FormShow() {
    if (!m_doc->isActive()) cauta(QDate::currentDate());
    if (!m_doc->isEmpty()) m_doc->last();
    // The box is filled again at every showing, so without clearing it the entries could pile up.
    m_tipizat->clear();
    ensureFrmProcedures(session()).umpleComboBoxTipizate(m_tipizat, QStringLiteral("PVD"), true, false);
    if (m_tipizat->count() > 0) m_tipizat->setCurrentIndex(0);
}

// Lists the reports from the given date on. The report is opened before its lines, and the lines
// before the parts and issued documents, because each takes its parameters from the row above it.
void TfrmPVD::cauta(const QDate& from) {
    BusyCursor busy;
    m_doc->close();
    m_doc->setParam(QStringLiteral("data_doc"), Value(from));
    m_doc->open();
    m_poz->open();
    m_piese->open();
    m_emise->open();
}

bool TfrmPVD::showDocument(const DocumentKey& key) {
    // An empty number is what currentDocument returns when there is no report, so such a key is
    // refused at once.
    if (key.nrDoc.isEmpty()) return false;
    // Comes before the test for pending edits: being asked for the report already shown is a
    // success and needs no warning.
    if (const DocumentKey cur = currentDocument();
        cur.dataDoc == key.dataDoc && cur.tipDoc == key.tipDoc && cur.nrDoc == key.nrDoc)
        return true;
    // an unsaved header, line or part keeps the report where it is
    if (m_doc->isEditing() || m_poz->isEditing() || m_piese->isEditing()) {
        dialogs().message(QStringLiteral("Tastati Commit sau RollBack.."));
        return false;
    }
    const QStringList fields = {QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc")};
    const QList<Value> values = {Value(key.dataDoc), Value(key.tipDoc), Value(key.nrDoc)};
    // Tries the loaded list first, which spares reading all four datasets again.
    if (m_doc->isActive() && m_doc->locate(fields, values)) return true;
    // older than the reports listed, or added since: listed from its date on
    QDate from = key.dataDoc;
    // The start date moves back but not forward, so reports already listed stay listed. With a
    // list from 10 March, a report of 2 March reads from 2 March; a report of 15 March added since
    // reads again from 10 March.
    if (m_doc->isActive()) {
        const Value listed = m_doc->param(QStringLiteral("data_doc"));
        if (!listed.isNull() && listed.asDate() < from) from = listed.asDate();
    }
    cauta(from);
    // Still false when the report does not exist, though the list has been read again by then.
    return m_doc->locate(fields, values);
}

DocumentKey TfrmPVD::currentDocument() const {
    if (!m_doc->isActive() || m_doc->isEmpty()) return {};
    return keyOf(*m_doc);
}

// Guards the line actions: they send the line's key to the database, which does not know a line
// that is still being edited. An unsaved line gets a message, while a missing line is refused
// silently.
bool TfrmPVD::requireLineSaved() {
    if (m_poz->isEditing()) {
        dialogs().message(QStringLiteral("Tastati Commit sau RollBack pe grid-ul de articole de dezasamblat.."));
        return false;
    }
    return m_poz->isActive() && !m_poz->isEmpty();
}

// The database writes the proposed parts itself, so they show up after the refresh at the end.
// When there is no recipe the method returns before it and the list stays as it was.
void TfrmPVD::dezasamblareProdus() {
    if (!requireLineSaved()) return;
    BusyCursor busy;
    try {
        DisassemblyService(*m_poz->connection()).proposeParts(lineOf(*m_poz), profile().gEmitent);
    } catch (const DbError& e) {
        // the group has no recipe and the article no earlier disassembly
        if (e.message().startsWith(QLatin1String("Nu exista retete"))) {
            dialogs().message(QStringLiteral("Nu exista reteta de dezasamblare!"));
            return;
        }
        // Other database errors go on to the button's runGuarded.
        throw;
    }
    m_piese->refresh();
}

// Checks that every part has been replaced by a real one, then has the voucher and the receipt
// made in one service call. A line without parts passes the check and goes on to the service.
void TfrmPVD::generareBcNir() {
    if (!requireLineSaved()) return;
    // A part still in edit is saved first, which also works out its defective quantity; otherwise
    // the database would work with the old row.
    if (m_piese->isEditing()) m_piese->post();
    // Equal codes mean that the standard part was not replaced. The first such part stops the
    // whole generation, so no documents are made for just some of the parts.
    for (int i = 0; i < m_piese->recordCount(); ++i)
        if (m_piese->valueAt(i, QStringLiteral("piesa_standard")).asString() ==
            m_piese->valueAt(i, QStringLiteral("piesa_recuperata")).asString()) {
            dialogs().message(QStringLiteral("Inlocuiti piesa standard cu piesa reala la pozitia ") +
                              m_piese->valueAt(i, QStringLiteral("piesa_standard")).asString());
            return;
        }
    // Declared outside the block so that the busy cursor is gone before the result is shown.
    QString mesaj;
    {
        BusyCursor busy;
        mesaj = DisassemblyService(*m_poz->connection())
                    .generateDocuments(lineOf(*m_poz), m_doc->value(QStringLiteral("magazie_sursa")),
                                       m_poz->value(QStringLiteral("cant")), profile().gEmitent);
    }
    dialogs().message(mesaj);
    // The parts are read again as well as the documents, because the service clears their
    // recovered values before it generates.
    m_piese->refresh();
    m_emise->refresh();
}

void TfrmPVD::stergereDocEmise() {
    if (!requireLineSaved()) return;
    // Decided from the list on screen, without asking the database.
    if (m_emise->isEmpty()) {
        dialogs().message(QStringLiteral("Nu exista documente generate din acest PVD"));
        return;
    }
    QString mesaj;
    try {
        mesaj = DisassemblyService(*m_poz->connection()).deleteDocuments(lineOf(*m_poz));
    } catch (const DbError& e) {
        // A refusal is shown with the database's own text as an ordinary message, and the list of
        // documents is not read again.
        dialogs().message(e.message());
        return;
    }
    dialogs().message(mesaj);
    m_emise->refresh();
}

// The line's key is taken before the search is shown and handed to it with the group and the
// quantity. The parts are read again for every outcome except Refused.
void TfrmPVD::cautareDezasamblariAnterioare() {
    if (!requireLineSaved()) return;
    const Value grupa = production::articleGroup(*m_poz->connection(), m_poz->value(QStringLiteral("articol")));
    const DocumentLineRef line = lineOf(*m_poz);
    // An article without a group is passed on as an empty string.
    if (cautareReteta(line, grupa.isNull() ? QString() : grupa.asString(), m_poz->value(QStringLiteral("cant"))) !=
        RecipeSearch::Refused)
        m_piese->refresh();
}

bool TfrmPVD::alegeLot() { return m_pozPickers->run(QStringLiteral("scv")); }

bool TfrmPVD::alegePiesa() { return m_piesePickers->run(QStringLiteral("piesa_recuperata")); }

// `field` names one of the pickers registered for the parts grid; the warehouse ones are
// "magazie_consum" and "magazie_defecte".
bool TfrmPVD::alegeMagaziePiesa(const QString& field) { return m_piesePickers->run(field); }

// Deletes the parts of the current line directly in the database, so the grid has to be read again
// to drop them. Other lines of the report keep theirs.
void TfrmPVD::stergerePozitii() {
    if (!requireLineSaved()) return;
    DisassemblyService(*m_poz->connection()).deleteParts(lineOf(*m_poz));
    m_piese->refresh();
}

// Prints by the report's key, so unsaved changes to the report or its lines would be missing on
// paper; that is why both must be saved first.
void TfrmPVD::listare() {
    if (m_doc->isEditing() || m_poz->isEditing()) {
        dialogs().message(QStringLiteral("Tastati Commit sau RollBack.."));
        return;
    }
    if (m_tipizat->currentText().isEmpty()) {
        dialogs().message(QStringLiteral("Nu aveti nici un tipizat pentru raport!"));
        return;
    }
    if (m_doc->isEmpty()) return;
    QString err;
    {
        BusyCursor busy;
        const QString name = m_tipizat->currentText();
        err = ensureFrmProcedures(session()).printDocNume(
            m_doc->asDate(QStringLiteral("data_doc")), m_doc->asString(QStringLiteral("tip_doc")),
            m_doc->asString(QStringLiteral("nr_doc")), true, name, name, QStringLiteral("open"), 1);
    }
    // Read again whether or not the printing succeeded, and before an error is shown. Printing
    // reports its failure as text, not as an exception.
    m_doc->refresh();
    if (!err.isEmpty()) dialogs().message(err, MessageKind::Error);
}

// ----------------------------------------------------------------- search

TfrmPVD_Cauta::TfrmPVD_Cauta() : Form(QStringLiteral("frmPVD_Cauta")) {
    setTranslated(false); // its captions stay as designed in every language
    setWindowTitle(QStringLiteral("Cautare Proces Verbal de Dezasamblare"));
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("De la data"), this));
    m_from = dateEdit(this, QStringLiteral("DateTimePicker1"));
    top->addWidget(m_from);
    auto* b = button(this, QStringLiteral("cauta"), QStringLiteral("btnCauta"));
    top->addWidget(b);
    top->addStretch(1);
    root->addLayout(top);
    // its own list of the reports; the report window follows the report chosen here
    m_ds = new Dataset(roleConnection(ConnectionRole::PgConn), kDoc, this);
    // No update table is set here: this list is for finding a report, and the changes are made in
    // the report window.
    m_ds->setObjectName(QStringLiteral("dsdoc_cauta"));
    // The report window may refuse to move because of unsaved changes; the list then stands on
    // another report than the window.
    m_ds->afterScroll += [this](Dataset& d) {
        if (!m_quiet && !d.isEmpty()) form<TfrmPVD>().showDocument(keyOf(d));
    };
    auto* g = gridOver(this, m_ds, QStringLiteral("gridCauta"),
                       {{"data_doc", "data_doc"},
                        {"tip_doc", "tip_doc"},
                        {"nr_doc", "nr_doc"},
                        {"magazie_sursa", "magazie_sursa"},
                        {"emitent", "emitent"},
                        {"operator", "operator"},
                        {"data_crono", "data_crono"},
                        {"data_listare", "data_listare"}});
    g->setReadOnly(true);
    root->addWidget(g, 1);
    connect(b, &QPushButton::clicked, this, [this] { runGuarded([this] { cauta(); }); });
    resize(800, 450);
}

// The first showing sets the starting date and reads; later ones keep the date in the box and
// return to the row the list was on.
void TfrmPVD_Cauta::FormShow() {
    if (m_showing.shown(m_ds->isActive())) {
        // shown again: read again from the date the box holds, on the report it was on
        readOnRow(*m_ds, {QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc")},
                  [this] { cauta(); });
        return;
    }
    // Goes back by the number of days in the user's profile: with 7 days, on 10 March the list
    // starts at 3 March.
    m_from->setDate(today().addDays(-profile().gNrZilePrezentareDoc));
    cauta();
}

// Changes just the box; the list follows at the next cauta.
void TfrmPVD_Cauta::setFrom(const QDate& d) { m_from->setDate(d); }

void TfrmPVD_Cauta::cauta() {
    BusyCursor busy;
    m_quiet = true; // read again, the list does not move the report window
    // The flag must also be lowered when reading fails, otherwise the list would stop moving the
    // report window from then on.
    try {
        m_ds->close();
        m_ds->setParam(QStringLiteral("data_doc"), Value(m_from->date()));
        m_ds->open();
    } catch (...) {
        m_quiet = false;
        throw;
    }
    // Lowered after the list is open, so landing on a row during the read has no effect, while the
    // operator's next move does.
    m_quiet = false;
}

QIR_REGISTER_WINDOW(TfrmPVD)
QIR_REGISTER_WINDOW(TfrmPVD_Cauta)

} // namespace qir
