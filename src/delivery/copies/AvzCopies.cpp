/*
 * Runs the editor commands that copy a note, build a return by lots, correct or re-operate one
 * line, and list the documents made from a note. The avzcopies functions take the note from the
 * editor, hand its values to a window and show it; the values must be set first, because the
 * windows use them when shown. A return passes through two windows, the choice of notes and then
 * their lots, with the operator's entries kept in database tables. The delivery functions do the
 * database work, and a reread callback then refreshes the editor.
 */
#include "delivery/copies/AvzCopies.h"
#include "app/families/PendingEdits.h"
#include "app/families/WindowDataset.h"
#include "app/door/WindowRegistry.h"
#include "app/families/DocEditorWindow.h"
#include "core/Dataset.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/grid/GridWidget.h"
#include "delivery/NoteReread.h"
#include "delivery/generation/AvzGenerationService.h"
#include "core/DocumentKeyParams.h"
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qir {

namespace {

const QString kTip = QStringLiteral("AVZ_C");

// The button lands below whatever the layout already holds, so the constructors call this after
// adding their grid or panel. Auto-default is off because in a Qt dialog Enter would otherwise
// press the button, starting the command while the operator is still typing.
QPushButton* button(Form* f, QVBoxLayout* root, const QString& caption, const QString& name) {
    auto* b = new QPushButton(caption, f);
    b->setObjectName(name);
    b->setAutoDefault(false);
    root->addWidget(b, 0, Qt::AlignRight);
    return b;
}

// Only `editable` of the dataset's columns are edited; the id is hidden.
void editableOnly(Dataset& ds, grid::GridWidget& g, const QStringList& editable) {
    // Runs after the dataset is opened, in both callers. With only "selectat" passed, for
    // instance, every other field becomes read-only, the id included.
    for (const QString& f : ds.fieldNames())
        if (!editable.contains(f)) ds.setReadOnly(f);
    g.setDataset(&ds, true);
    // Hidden in the grid only: the field stays in the dataset, where it is the key by which an
    // edited row is written back.
    if (auto* c = g.grid().column(QStringLiteral("id"))) c->visible = false;
}

} // namespace

// ---------------------------------------------------------------- the copy's date and number

TfrmCopiereAVZ_C::TfrmCopiereAVZ_C()
    : TfrmCopiereAVZ_C({QStringLiteral("frmCopiereAVZ_C"), QStringLiteral("frmCopiereAVZ_C"),
                        QStringLiteral("Data Aviz"), QStringLiteral("Numar Aviz"),
                        QStringLiteral("cxDateEdit_DataAviz"), QStringLiteral("cxTextEdit_NumarAviz"),
                        QStringLiteral("Ok"), false},
                       false) {}

// onActivate settles two things at once: the connection that gives the next number, and whether
// the proposal is renewed when the window is activated.
TfrmCopiereAVZ_C::TfrmCopiereAVZ_C(const Layout& layout, bool onActivate)
    : TfrmCopiereDocument(layout), m_onActivate(onActivate) {}

// The older editor's dialog: the same behaviour with its own captions and field names, and
// onActivate set, so its number comes through ConQIR.
TfrmCopiere_AVZ::TfrmCopiere_AVZ()
    : TfrmCopiereAVZ_C({QStringLiteral("frmCopiere_AVZ"), QStringLiteral("frmCopiere_AVZ"),
                        QStringLiteral("*Data aviz"), QStringLiteral("*Nr.Aviz"), QStringLiteral("data_doc"),
                        QStringLiteral("nr_doc"), QStringLiteral("Ok"), false},
                       true) {}

void TfrmCopiereAVZ_C::proposeForToday() {
    // the number for today, whatever date the operator then types
    const QDate today = QDate::currentDate();
    const OperatorProfile& p = profile();
    Connection* c = roleConnection(m_onActivate ? ConnectionRole::ConQIR : ConnectionRole::PgConn);
    // The number depends on the issuer, the default source warehouse and the day. An operator
    // without a default warehouse passes a null value, not an empty text.
    propose(today,
            delivery::nextNumber(*c, kTip, p.gEmitent,
                                 p.gMagazieSursaDefault.isEmpty() ? Value() : Value(p.gMagazieSursaDefault), today));
}

void TfrmCopiereAVZ_C::FormShow() { proposeForToday(); }

void TfrmCopiereAVZ_C::FormActivate() {
    if (m_onActivate) proposeForToday();
}

// ---------------------------------------------------------------- the return's candidates

TfrmSelectieAvizeDeRetur::TfrmSelectieAvizeDeRetur() : Form(QStringLiteral("frmSelectieAvizeDeRetur")) {
    setWindowTitle(QStringLiteral("Selectie avize de retur"));
    m_ds = windowDataset(*this, QStringLiteral("dsSelectie"), delivery::returnCandidatesSql());
    // A tick is written to this table under the row's id. The next window's preparation receives
    // only a connection, so the ticked notes reach it through the database and not through a
    // field.
    m_ds->setUpdateTable(QStringLiteral("temp_selectie_avize_retur"), {QStringLiteral("id")});
    auto* root = new QVBoxLayout(this);
    root->addWidget(new QLabel(QStringLiteral("Selectati documentul pentru care doriti sa faceti retur"), this));
    m_grid = new grid::GridWidget(this);
    m_grid->setObjectName(QStringLiteral("cxGridSelectie"));
    m_grid->setAppendAllowed(false);
    root->addWidget(m_grid, 1);
    connect(button(this, root, QStringLiteral("OK"), QStringLiteral("btnOK")), &QPushButton::clicked, this,
            [this] { runGuarded([this] { ok(); }); });
}

void TfrmSelectieAvizeDeRetur::FormShow() {
    // The order matters: close, prepare, open. Preparation comes before the read so that the grid
    // shows the candidates of this kind and partner, not those of the previous showing.
    if (m_ds->isActive()) m_ds->close();
    delivery::prepareReturnCandidates(*m_ds->connection(), pTipDoc, pPartener);
    m_ds->open();
    editableOnly(*m_ds, *m_grid, {QStringLiteral("selectat")});
}

void TfrmSelectieAvizeDeRetur::ok() {
    // A tick still in edit is not yet in the table and would be missed by the lots window, so the
    // operator must first commit it or roll it back.
    if (!noPendingGridEdit(*m_ds, *m_grid, QStringLiteral("Tastati Commit sau RollBack pentru avizul selectat")))
        return;
    // This window only passes on the new note's key and the callback; the lots window uses them
    // when it generates. They are set before showModal, which returns only once that window is
    // closed.
    auto& r = form<TfrmGenerareAvizDeReturPeLoturi>();
    r.setWindowTitle(QStringLiteral("Generare aviz de retur pe loturi"));
    r.pDataDocNou = pDataDocNou;
    r.pNrDocNou = pNrDocNou;
    r.pTipDocNou = pTipDoc;
    r.reread = reread;
    r.showModal();
}

// ---------------------------------------------------------------- the return by lots

TfrmGenerareAvizDeReturPeLoturi::TfrmGenerareAvizDeReturPeLoturi()
    : Form(QStringLiteral("frmGenerareAvizDeReturPeLoturi")) {
    setWindowTitle(QStringLiteral("Generare aviz de retur pe loturi"));
    m_ds = windowDataset(*this, QStringLiteral("dsRetur"), delivery::returnLotsSql());
    m_ds->setUpdateTable(QStringLiteral("temp_genavzretur"), {QStringLiteral("id")});
    auto* root = new QVBoxLayout(this);
    m_grid = new grid::GridWidget(this);
    m_grid->setObjectName(QStringLiteral("cxGridRetur"));
    m_grid->setAppendAllowed(false);
    root->addWidget(m_grid, 1);
    connect(button(this, root, QStringLiteral("Genereaza Aviz de Retur"), QStringLiteral("btnGenereaza")),
            &QPushButton::clicked, this, [this] { runGuarded([this] { genereaza(); }); });
}

void TfrmGenerareAvizDeReturPeLoturi::FormShow() {
    // Prepared again at each showing, so a changed choice of notes gives new lots; quantities are
    // then typed into freshly read rows.
    if (m_ds->isActive()) m_ds->close();
    delivery::prepareReturnLots(*m_ds->connection());
    m_ds->open();
    editableOnly(*m_ds, *m_grid, {QStringLiteral("cant_retur"), QStringLiteral("um"), QStringLiteral("proc_tva")});
}

// Returns true only after the return was generated. An exception from the database work leaves
// through runGuarded, skipping both the re-read and the success message.
bool TfrmGenerareAvizDeReturPeLoturi::genereaza() {
    if (!noPendingGridEdit(*m_ds, *m_grid, QStringLiteral("Tastati Commit sau RollBack pentru cantitatea aleasa")))
        return false;
    {
        // The inner block ends the busy cursor before the message box waits for the operator.
        BusyCursor busy;
        delivery::generateReturn(*m_ds->connection(), {pDataDocNou.date(), pTipDocNou, pNrDocNou});
    }
    // The callback may be empty, and calling an empty std::function throws, hence the test.
    if (reread) reread();
    dialogs().message(QStringLiteral("Succes"));
    return true;
}

// ---------------------------------------------------------------- the correction of one line

TfrmCorectareCantitatePeOPozitieDinAvzC::TfrmCorectareCantitatePeOPozitieDinAvzC()
    : Form(QStringLiteral("frmCorectareCantitatePeOPozitieDinAvzC")) {
    setWindowTitle(QStringLiteral("Corectare cantitate pe o pozitie din aviz"));
    m_ds = lotOfferDataset(roleConnection(ConnectionRole::PgConn), delivery::lineLotsSql(), this);
    auto* root = new QVBoxLayout(this);
    m_panel = addLotOfferPanel(this, root);
    connect(button(this, root, QStringLiteral("Operare Corectii"), QStringLiteral("btnOperareCorectii")),
            &QPushButton::clicked, this, [this] { runGuarded([this] { operareCorectii(); }); });
}

void TfrmCorectareCantitatePeOPozitieDinAvzC::FormShow() {
    // The preparation is passed as a callback that reads the window's fields when it runs, so
    // onLine must have filled in the warehouse, note key, line and article before the showing.
    openLotOffer(
        m_panel, *m_ds, pArticol, pScv,
        [this] {
            delivery::prepareLineLots(*m_ds->connection(), pMag, {pDataDoc.date(), pTipDoc, pNrDoc}, pScv, pArticol);
        },
        QStringLiteral(",0.00;-,0.00"));
}

// Closing here drops the lots of this line, so a later showing for another line does not start
// from them.
void TfrmCorectareCantitatePeOPozitieDinAvzC::FormClose() { m_ds->close(); }

bool TfrmCorectareCantitatePeOPozitieDinAvzC::operareCorectii() {
    // Lots still in edit stop the operation before anything is sent to the database.
    if (lotOfferPending(m_panel, *m_ds)) return false;
    // A database error is shown here and the window stays open for another try, with the editor
    // not re-read. Other exceptions pass on to runGuarded.
    try {
        const DocumentKey k{pDataDoc.date(), pTipDoc, pNrDoc};
        if (reoperation)
            delivery::reoperateLine(*m_ds->connection(), k, pScv);
        else
            delivery::correctLine(*m_ds->connection(), k, pScv);
    } catch (const DbError& e) {
        dialogs().message(QStringLiteral("Err = ") + e.message(), MessageKind::Error);
        return false;
    }
    dialogs().message(QStringLiteral("Succes!"));
    if (reread) reread();
    return true;
}

// ---------------------------------------------------------------- the documents made from the note

TfrmListaFacturiEmise::TfrmListaFacturiEmise() : TNoteGridForm(QStringLiteral("frmListaFacturiEmise")) {
    setWindowTitle(QStringLiteral("Lista facturi emise"));
    m_ds = windowDataset(*this, QStringLiteral("dsDocCreare"), delivery::madeFromNoteSql());
    auto* root = new QVBoxLayout(this);
    root->addWidget(new QLabel(QStringLiteral("Lista Facturi Emise"), this));
    m_grid = new grid::GridWidget(this);
    m_grid->setObjectName(QStringLiteral("cxGridDocCreare"));
    m_grid->setAppendAllowed(false);
    m_grid->setReadOnly(true);
    m_grid->setFilterRowVisible(true); // the operator narrows the list by kind, number or date
    root->addWidget(m_grid, 1);
}

void TfrmListaFacturiEmise::showOn(const DocumentKey& note) {
    m_note = note;
    // Closed so that FormShow opens the list afresh for the new key. The note is stored before
    // showForm because FormShow binds its parameters from it.
    if (m_ds->isActive()) m_ds->close();
    showForm();
}

void TfrmListaFacturiEmise::FormShow() {
    bindDocumentKey(*m_ds, m_note, kProcDocKeyNames);
    // The refresh serves a showing that did not come through showOn, when the dataset may still be
    // open from before.
    if (m_ds->isActive())
        m_ds->refresh();
    else
        m_ds->open();
    m_grid->setDataset(m_ds, true);
    // through the view, so that the filter row's editors follow the columns shown
    for (const QString& f : m_ds->fieldNames())
        m_grid->grid().setColumnVisible(
            f, f == QLatin1String("data_doc") || f == QLatin1String("tip_doc") || f == QLatin1String("nr_doc"));
}

// ---------------------------------------------------------------- the editor's entries

namespace avzcopies {

namespace {
using delivery::rereadOf;
// The generation is told by the connection role and not by the class, so an editor configured on
// ConQIR counts as older whatever its type.
bool olderEditor(const TDocEditorWindow& w) { return w.docSpec().role == ConnectionRole::ConQIR; }
} // namespace

// Nothing is written unless the dialog is accepted. The copy is of kind AVZ_C, under the date and
// number confirmed there, with the issuer and work point of the current operator. If copyNote
// throws, the editor stays on the source note.
void copiere(TDocEditorWindow& w, bool red) {
    if (!w.hasDocument()) return;
    TfrmCopiereAVZ_C& dlg =
        olderEditor(w) ? static_cast<TfrmCopiereAVZ_C&>(form<TfrmCopiere_AVZ>()) : form<TfrmCopiereAVZ_C>();
    if (dlg.showModal() != QDialog::Accepted) return;
    // Must be read before w.show below, which moves the editor to the copy and changes its key.
    const DocumentKey source = w.key();
    const auto [data, nr] = dlg.target();
    const DocumentKey target{data, kTip, nr};
    const OperatorProfile& p = w.profile();
    delivery::copyNote(w.conn(), source, target, p.gEmitent, p.gEuPunctLucru, red);
    // the editor shows the copy
    w.show(target, OpenMode::Modeless);
}

// The note open in the editor is the one to be filled by the return, not the one returned; the
// source notes are chosen in the next window among those of its partner.
void returPeLoturi(TDocEditorWindow& w) {
    if (!w.hasDocument()) return;
    // A note with even one line is refused with a message. Lines that are not open count as none.
    if (w.lines().isActive() && !w.lines().isEmpty()) {
        dialogs().message(QStringLiteral("Pentru generare, avizul nu trebuie sa aiba deja pozitii!"));
        return;
    }
    const Dataset& h = w.header();
    auto& s = form<TfrmSelectieAvizeDeRetur>();
    s.pPartener = h.asString(QStringLiteral("partener"));
    s.pTipDoc = h.asString(QStringLiteral("tip_doc"));
    // The window keeps a date with time; midnight is added here and genereaza takes only the date
    // back, so the key's day is unchanged.
    s.pDataDocNou = QDateTime(w.key().dataDoc, QTime(0, 0));
    s.pNrDocNou = w.key().nrDoc;
    s.reread = rereadOf(w);
    s.setWindowTitle(QStringLiteral("Selectie avize de retur"));
    // A window left open from an earlier command is hidden first, so that showForm is a new
    // showing and works with the values just set.
    if (s.isVisible()) s.hide();
    s.showForm();
}

namespace {
// Shared by the correction and the re-operation, which use the same window. Every field is
// therefore set on each call, the callback included, or a value from the previous command would
// remain. Without a note or a current line nothing happens.
void onLine(TDocEditorWindow& w, bool reoperation) {
    if (!w.hasDocument() || !w.lines().isActive() || w.lines().isEmpty()) return;
    const Dataset& h = w.header();
    const Dataset& l = w.lines();
    auto& c = form<TfrmCorectareCantitatePeOPozitieDinAvzC>();
    c.pMag = h.asString(QStringLiteral("magazie_sursa"));
    const DocumentKey k = w.key();
    c.pDataDoc = QDateTime(k.dataDoc, QTime(0, 0));
    c.pTipDoc = k.tipDoc;
    c.pNrDoc = k.nrDoc;
    // The line is taken as it stands now: moving to another line in the editor afterwards does not
    // change which one the window works on.
    c.pScv = l.value(QStringLiteral("scv")).asInt();
    c.pArticol = l.asString(QStringLiteral("articol"));
    c.reoperation = reoperation;
    // the re-operation changes no quantity: the editor is not re-read
    c.reread = reoperation ? std::function<void()>() : rereadOf(w);
    c.setWindowTitle(reoperation ? QStringLiteral("Reoperare in stoc pozitie aviz")
                                 : QStringLiteral("Corectare cantitate pe o pozitie din aviz"));
    if (c.isVisible()) c.hide();
    c.showForm();
}
} // namespace

void corectareCantitate(TDocEditorWindow& w) { onLine(w, false); }
void reoperareInStoc(TDocEditorWindow& w) { onLine(w, true); }

// The list gets a copy of the key, so it stays on this note even if the editor moves to another.
void listaFacturiEmise(TDocEditorWindow& w) {
    if (!w.hasDocument()) return;
    form<TfrmListaFacturiEmise>().showOn(w.key());
}

} // namespace avzcopies

} // namespace qir
