/*
 * Dialogs that show and change how one document is posted: its accounts and flags, the order and
 * location its costs go to, and its additional entries. Each works on a DocumentKey that is bound
 * to the datasets before they are opened. The first two dialogs exist in a newer and an older
 * variant sharing a base class, where the `older` flag picks captions, connection and the way of
 * saving. Pickers copy a chosen row into the current record and leave it pending; the calling
 * method decides whether to post it. In the older variants picks are posted at once.
 */
#include "delivery/AvzContare.h"
#include "app/families/WindowDataset.h"
#include "app/families/CodeListLinks.h"
#include "app/families/DocPickSources.h"
#include "app/families/PostingPanel.h"
#include "app/door/WindowRegistry.h"
#include "app/services/ExtraPostings.h"
#include "core/Dialogs.h"
#include "core/FieldBinder.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "delivery/DeliveryService.h"
#include "core/DocumentKeyParams.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace qir {

namespace {

// The accounting note of the document, every grouped line (no small sums
// dropped), in lei.
const QString kNotaC = posting::clientNoteSql({});

// Both variants read the same note with the same columns; only the window name, the caption and
// the flag passed on differ.
QueryWindowSpec contareSpec(bool older) {
    return posting::noteSpec(older ? "frmPropunere_ContareAvz_C" : "frmContare_AVZ_C",
                             older ? "Propunere contare aviz client" : "Contare aviz client", older, kNotaC,
                             {{"data_doc", "DataDoc"},
                              {"nr_doc", "NrDoc"},
                              {"conts_db", "ContsDB"},
                              {"conta_db", "ContaDB"},
                              {"conts_cr", "ContsCR"},
                              {"conta_cr", "ContaCR"},
                              {"valoare_lei", "ValoareLei"},
                              {"explicatie", "Explicatie"}});
}

using posting::dots;
using posting::hasRow;

// Reads the current row, so callers check hasRow() first.
DocumentKey keyOf(const Dataset& h) {
    return {h.asDate(QStringLiteral("data_doc")), h.asString(QStringLiteral("tip_doc")),
            h.asString(QStringLiteral("nr_doc"))};
}

// A box of the header: a caption and its editor bound to `field`.
QLineEdit* box(QWidget* parent, QGridLayout* lay, FieldBinder* binder, int row, int col, const QString& caption,
               const QString& field, bool readOnly = false) {
    // A box takes two grid columns, the caption in col and the editor in col + 1. A second box on
    // the same row therefore starts at column 2, and the posting panel puts its picker button in
    // column 4.
    lay->addWidget(new QLabel(caption, parent), row, col);
    auto* ed = new QLineEdit(parent);
    ed->setObjectName(QStringLiteral("ed_") + field);
    binder->bind(ed, field, readOnly);
    lay->addWidget(ed, row, col + 1);
    return ed;
}

// Picks from a list; the row put in edit and copied into when the list
// answers "Ok".
bool pickInto(Dataset& d, KeyOf<PickList> list, const QList<PickCopy>& copy) {
    // Without a row there is nothing to copy into, so the list is not even opened. True means the
    // record now holds unsaved values; false means it was not touched.
    if (!hasRow(d)) return false;
    const auto row = pick({list});
    if (!row) return false;
    copyPicked(*row, copy, d);
    return true;
}

} // namespace

// ----------------------------------------------------------------- posting

TAvzContare::TAvzContare(bool older) : TQueryWindow(contareSpec(older)), m_older(older) {
    setWindowTitle(contareSpec(older).caption);
    // The header is a dataset of its own beside ds(), which holds the lines of the note. Edits in
    // the panel go to this one, and the three key columns identify the `doc` row to be written.
    m_head = new Dataset(connection(), delivery::noteHeaderSql(), this);
    m_head->setObjectName(QStringLiteral("dsDoc"));
    m_head->setUpdateTable(QStringLiteral("doc"),
                           {QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc")});
    m_binder = new FieldBinder(m_head, this);
    auto* panel = new QGroupBox(this);
    auto* g = new QGridLayout(panel);
    int row = 0;
    // Each flag spans the two columns of a box and moves `row` on, so the boxes below follow
    // without fixed row numbers.
    auto flag = [&](const QString& caption, const char* field) {
        g->addWidget(posting::flag(panel, m_binder, caption, QString::fromLatin1(field)), row, 0, 1, 2);
        ++row;
    };
    flag(older ? QStringLiteral("DaNuContare") : QStringLiteral("Contare"), "da_nu_contare");
    flag(older ? QStringLiteral("DaNuValidatContabil") : QStringLiteral("ValidatContabil"), "da_nu_validat_contabil");
    flag(older ? QStringLiteral("DaNuJurnalTVA") : QStringLiteral("JurnalTVA"), "da_nu_jurnal_tva");
    // One row for each account pair: the conts_ field in columns 0 and 1, the conta_ field in 2
    // and 3, and one picker button for both. The button passes only the conta_ name; pickAccount()
    // finds its partner.
    for (const auto& [caption, s, a] :
         {std::tuple{"Document", "conts_doc", "conta_doc"}, std::tuple{"TVA", "conts_doc_tva", "conta_doc_tva"}}) {
        box(panel, g, m_binder, row, 0, QString::fromLatin1(caption), QString::fromLatin1(s));
        box(panel, g, m_binder, row, 2, QString(), QString::fromLatin1(a));
        const QString field = QString::fromLatin1(a);
        g->addWidget(dots(panel, field, [this, field] { pickAccount(field); }), row, 4);
        ++row;
    }
    box(panel, g, m_binder, row, 0, QStringLiteral("Jurnal"), QStringLiteral("jurnal"));
    g->addWidget(dots(panel, QStringLiteral("jurnal"), [this] { pickAccount(QStringLiteral("jurnal")); }), row++, 4);
    box(panel, g, m_binder, row, 0, older ? QStringLiteral("*Emitent ") : QStringLiteral("Emitent"),
        QStringLiteral("emitent"), true);
    box(panel, g, m_binder, row++, 2, older ? QStringLiteral("*Operator") : QStringLiteral("Operator"),
        QStringLiteral("operator"), true);
    box(panel, g, m_binder, row, 0, QStringLiteral("DataCrono"), QStringLiteral("data_crono"), true);
    // Shares the row of DataCrono, which is why the row advances after the test and in both
    // variants.
    if (!older)
        box(panel, g, m_binder, row, 2, QStringLiteral("Cod CCI plTVA"), QStringLiteral("cod_cci_platitor_tva"));
    ++row;
    QList<posting::Button> buttons{{older ? QStringLiteral("Contare implicita (Part_mon_conta,Regula_contare)")
                                          : QStringLiteral("Contare implicita (RegulaContare)"),
                                    QStringLiteral("btnContareImplicita"), [this] { contareImplicita(); }}};
    // Only the newer dialog can post, cancel or refresh by hand. The older one saves in
    // pickAccount(), in contareImplicita() and on closing.
    if (!older)
        buttons += posting::editButtons([this] { post(); }, [this] { cancel(); }, [this] { refreshHeader(); });
    g->addLayout(posting::buttonBar(panel, this, buttons), row, 0, 1, 5);
    // Puts the panel above what the base window has laid out. The cast is unchecked, so the base
    // window's layout must stay a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, panel);
}

// Prepares the note for the header's document but does not read it: the period is set to the
// document's month, the key is bound and the old rows are closed. The header must be open already,
// since date and key come from its row. Without a header row the note is left as it was.
void TAvzContare::readNote() {
    if (!hasRow(*m_head)) return;
    delivery::setPeriodToMonth(*connection(), m_head->asDate(QStringLiteral("data_doc")));
    bindDocumentKey(ds(), keyOf(*m_head));
    ds().close();
}

void TAvzContare::contareImplicita() {
    if (!hasRow(*m_head)) return;
    // The rule is looked up by the document's currency, and only its first row is used. When none
    // is found the accounts stay as they are.
    const Result rule = delivery::postingRule(*connection(), m_head->value(QStringLiteral("moneda")));
    if (rule.rowCount() == 0) return;
    // A header already in edit keeps its other pending changes, and the post below saves them
    // together with the four accounts.
    if (!m_head->isEditing()) m_head->edit();
    for (const char* f : {"conts_doc", "conta_doc", "conts_doc_tva", "conta_doc_tva"})
        m_head->setValue(QString::fromLatin1(f), rule.value(0, QString::fromLatin1(f)));
    // the proposal is saved at once
    m_head->post();
}

// Expects "jurnal", "conta_doc" or "conta_doc_tva". For an account both halves are filled from one
// pick: "conta_doc" also sets conts_doc, and any other name is paired with conts_doc_tva. In the
// newer dialog the choice stays pending until it is posted from the button bar.
bool TAvzContare::pickAccount(const QString& field) {
    bool picked = false;
    if (field == QLatin1String("jurnal")) {
        picked = pickInto(*m_head, win::TfrmJurnal, {{"jurnal", "jurnal"}});
    } else {
        const QString s =
            field == QLatin1String("conta_doc") ? QStringLiteral("conts_doc") : QStringLiteral("conts_doc_tva");
        picked = pickInto(*m_head, win::TfrmConta, {{QStringLiteral("conts"), s}, {QStringLiteral("conta"), field}});
    }
    // the older dialog has no Post: its choice is saved at once
    if (picked && m_older) m_head->post();
    return picked;
}

void TAvzContare::post() { posting::postPending(*m_head); }

void TAvzContare::cancel() { posting::cancelPending(*m_head); }

void TAvzContare::refreshHeader() {
    // Before the first showing the header has not been opened, and there is nothing to refresh.
    if (m_head->isActive()) m_head->refresh();
}

TfrmContare_AVZ_C::TfrmContare_AVZ_C() : TAvzContare(false) {}

void TfrmContare_AVZ_C::FormShow() {
    // pending choices of an earlier showing are dropped
    m_head->close();
    // The order matters: the key is bound before the header opens, readNote() needs the opened
    // row, and the base FormShow comes last so that it finds the note's period and key already
    // set.
    bindDocumentKey(*m_head, m_key);
    m_head->open();
    readNote();
    TQueryWindow::FormShow();
}

TfrmPropunere_ContareAvz_C::TfrmPropunere_ContareAvz_C(QWidget* parent) : TAvzContare(true) {
    // The flags are passed again because setParent() with a parent alone clears them, and the
    // dialog would become a child embedded in its parent.
    setParent(parent, windowFlags());
    // the editor's own edits would be lost by its re-reading: its text first
    m_head->beforePost += [this](Dataset&) {
        // Throwing here stops the post before anything is written. Both handlers look at m_opener
        // when they run, so they follow the latest openOn(); a callback left unset is skipped.
        if (m_opener.editorClean && !m_opener.editorClean()) throw AbortSilently();
    };
    m_head->afterPost += [this](Dataset&) {
        if (m_opener.reread) m_opener.reread();
    };
}

// Takes over the callbacks and the key of the caller, then moves header and note to that document.
// It can be called again while the dialog is showing.
void TfrmPropunere_ContareAvz_C::openOn(const OlderPostingOpener& opener) {
    m_opener = opener;
    // a choice still pending from an earlier showing is dropped
    m_head->close();
    bindDocumentKey(*m_head, opener.key);
    m_head->open();
    readNote();
    // a first showing reads the note; a dialog already showing reads it again
    if (isVisible()) load();
    showForm();
}

void TfrmPropunere_ContareAvz_C::FormClose() {
    // A flag or text changed by hand has no Post button in this dialog, so it is saved on closing.
    // The post passes the beforePost check: if that throws, the base FormClose is not reached.
    if (m_head->isEditing()) m_head->post();
    TAvzContare::FormClose();
}

// ----------------------------------------------------------------- post-calculation

TAvzPostcalcul::TAvzPostcalcul(bool older)
    : Form(older ? QStringLiteral("frmPostcalcul_AvzC") : QStringLiteral("frmPostcalculDoc")), m_older(older) {
    setWindowTitle(older ? QStringLiteral("Postcalcul aviz") : QStringLiteral("Postcalcul document"));
    // Header and lines take the same connection role, which depends on the variant.
    const ConnectionRole role = older ? ConnectionRole::ConQIR : ConnectionRole::PgConn;
    m_head = windowDataset(*this, QStringLiteral("dsDoc"), delivery::noteHeaderSql(), role);
    m_lines = windowDataset(*this, QStringLiteral("dsDocPoz"), delivery::noteLinesSql(), role);
    m_head->setUpdateTable(QStringLiteral("doc"),
                           {QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc")});
    m_lines->setUpdateTable(QStringLiteral("doc_poz"), {QStringLiteral("data_doc"), QStringLiteral("tip_doc"),
                                                        QStringLiteral("nr_doc"), QStringLiteral("scv")});
    // The lines follow the header through the three key fields, so binding a document key to the
    // header is enough to select them.
    m_lines->setMaster(m_head, {{QStringLiteral("data_doc"), QStringLiteral("data_doc")},
                                {QStringLiteral("tip_doc"), QStringLiteral("tip_doc")},
                                {QStringLiteral("nr_doc"), QStringLiteral("nr_doc")}});
    auto* root = new QVBoxLayout(this);
    auto* binder = new FieldBinder(m_head, this);
    auto* top = new QGridLayout;
    int col = 0;
    for (const auto& [caption, field] :
         {std::pair{"DataDoc", "data_doc"}, std::pair{"TipDoc", "tip_doc"}, std::pair{"NrDoc", "nr_doc"}}) {
        // The older dialog shows the bare field names as captions, "data_doc" instead of
        // "DataDoc".
        box(this, top, binder, 0, col, QString::fromLatin1(older ? field : caption), QString::fromLatin1(field), true);
        col += 2;
    }
    int row = 1;
    // These two are read-only as text and change only through their picker, which goes through
    // pickHeader() and so is saved at once.
    for (const auto& [caption, field] : {std::pair{"Comanda", "com_int"}, std::pair{"Loc", "loc"}}) {
        const QString f = QString::fromLatin1(field);
        box(this, top, binder, row, 0, QString::fromLatin1(caption), f, true);
        top->addWidget(dots(this, f, [this, f] { pickHeader(f); }), row, 2);
        ++row;
    }
    root->addLayout(top);
    m_grid = new grid::GridWidget(this);
    m_grid->setObjectName(QStringLiteral("gridPozitii"));
    m_grid->setDataset(m_lines, false);
    grid::GridView& v = m_grid->grid();
    // The older dialog locks these four columns; there only the button columns below can change a
    // line.
    for (const auto& [field, caption] : {std::pair{"scv", "Scv"}, std::pair{"articol", "Articol"},
                                         std::pair{"pret", "Pret"}, std::pair{"cant", "Cant"}})
        v.addColumn(QString::fromLatin1(field), QString::fromLatin1(caption)).readOnly = older;
    for (const auto& [field, caption] : {std::pair{"com_int", "ComInt"}, std::pair{"loc", "Loc"},
                                         std::pair{"gr_chelt_ven_postc", "GrCheltVenPostc"}}) {
        grid::GridColumn& c = v.addColumn(QString::fromLatin1(field), QString::fromLatin1(caption));
        c.kind = grid::ColumnKind::Button;
        const QString f = QString::fromLatin1(field);
        c.onButton = [this, f](grid::GridView& gv, int r) {
            // pickLine() writes into the current row of the lines, so the clicked row has to be
            // focused first, or the choice could land on another line.
            gv.setFocusedRow(r);
            runGuarded([this, f] { pickLine(f); });
        };
    }
    emit v.columnsChanged();
    m_grid->setEnterMovesToNextCell(true);
    if (!older)
        m_grid->setNavigatorButtons(grid::NavInsert | grid::NavDelete | grid::NavEdit | grid::NavPost |
                                    grid::NavCancel | grid::NavRefresh);
    root->addWidget(m_grid, 1);
}

// Picking an order also brings the order's location, while picking a location replaces only the
// location. Both variants post here, unlike pickLine().
bool TAvzPostcalcul::pickHeader(const QString& field) {
    const bool picked = field == QLatin1String("com_int")
                            ? pickInto(*m_head, win::TfrmCom_int, {{"com_int", "com_int"}, {"loc", "loc"}})
                            : pickInto(*m_head, win::TfrmLoc, {{"loc", "loc"}});
    // the header's choice is saved at once
    if (picked) m_head->post();
    return picked;
}

// Any field other than the two tested is treated as the location. In the newer dialog a pick stays
// pending, to be posted or cancelled from the navigator.
bool TAvzPostcalcul::pickLine(const QString& field) {
    bool picked = false;
    if (field == QLatin1String("com_int"))
        picked = pickInto(*m_lines, win::TfrmCom_int, {{"com_int", "com_int"}, {"loc", "loc"}});
    else if (field == QLatin1String("gr_chelt_ven_postc"))
        picked = pickInto(*m_lines, win::TfrmGr_Chelt_Ven_Postc, {{"gr_chelt_ven_postc", "gr_chelt_ven_postc"}});
    else
        picked = pickLocation();
    // the older dialog has no navigator: the line's choice is saved at once
    if (picked && m_older) m_lines->post();
    return picked;
}

// Does not use pickInto() because the picked row is needed once more after copying, for its order.
bool TAvzPostcalcul::pickLocation() {
    if (!hasRow(*m_lines)) return false;
    const auto row = pick({win::TfrmLoc});
    if (!row) return false;
    copyPicked(*row, {{"loc", "loc"}}, *m_lines);
    // a line without an internal order takes the location's (newer dialog)
    const Value comInt = row->value(QStringLiteral("com_int"));
    // With order "A" on the picked location, a line whose order is empty gets "A" and a line with
    // order "B" keeps "B". A location without an order changes nothing here.
    if (!m_older && m_lines->value(QStringLiteral("com_int")).asString().isEmpty() && !comInt.asString().isEmpty())
        m_lines->setValue(QStringLiteral("com_int"), comInt);
    return true;
}

// The lines are closed before their master and opened after it, because they take their key from
// the header's row. Both are read anew at each showing, so m_key has to be set before the form is
// shown.
void TAvzPostcalcul::openOnKey(const DocumentKey& k) {
    m_lines->close();
    m_head->close();
    bindDocumentKey(*m_head, k);
    m_head->open();
    m_lines->open();
}

TfrmPostcalculDoc::TfrmPostcalculDoc() : TAvzPostcalcul(false) {}

void TfrmPostcalculDoc::FormShow() { openOnKey(m_key); }

TfrmPostcalcul_AvzC::TfrmPostcalcul_AvzC(QWidget* parent) : TAvzPostcalcul(true) { setParent(parent, windowFlags()); }

void TfrmPostcalcul_AvzC::FormShow() { openOnKey(m_key); }

// Posts only what is in edit, the lines before the header, so a call with nothing pending writes
// nothing.
void TfrmPostcalcul_AvzC::savePending() {
    if (m_lines->isEditing()) m_lines->post();
    if (m_head->isEditing()) m_head->post();
}

// ----------------------------------------------------------------- other postings

namespace {

// The key has four fields, but only scv is a grid column. The document's date, type and number are
// filled in by the new-record handler of the window.
CodeListSpec docContareSpec() {
    CodeListSpec s("frmDocContareA", "Contare document", "DocContare", "doc_contare",
                   {"data_doc", "tip_doc", "nr_doc", "scv"});
    s.sql = delivery::extraEntriesSql();
    s.columns = {{"scv", "Scv", 4},
                 {"explicatie", "Explicatie", 20},
                 {"jurnal", "Jurnal", 8},
                 {"conts_db", "ContsDB", 7},
                 {"conta_db", "ContaDB", 10},
                 {"conts_cr", "ContsCR", 7},
                 {"conta_cr", "ContaCR", 10},
                 {"valoare_db", "ValoareDB", 10},
                 {"valoare_cr", "ValoareCR", 10},
                 {"valoare_lei", "ValoareLei", 10},
                 {"moneda_db", "MonedaDB", 4},
                 {"moneda_cr", "MonedaCR", 4},
                 {"curs_db", "CursDB", 8},
                 {"curs_cr", "CursCR", 8},
                 {"com_int", "ComInt", 10},
                 {"gr_chelt_ven_postc", "GrCheltVenPostc", 10},
                 {"loc", "Loc", 10},
                 {"aplicatie", "Aplicatie", 10}};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::TastatiCommit;
    s.helpLabel = false;
    // An account pick fills account, conts and currency of its own side only: from conts_db it
    // sets conta_db, conts_db and moneda_db and leaves the credit side alone. An order pick also
    // sets the location.
    s.pickers = {
        listPicker("conts_db", win::TfrmConta, {{"conta", "conta_db"}, {"conts", "conts_db"}, {"moneda", "moneda_db"}}),
        listPicker("conts_cr", win::TfrmConta, {{"conta", "conta_cr"}, {"conts", "conts_cr"}, {"moneda", "moneda_cr"}}),
        listPicker("jurnal", win::TfrmJurnal, {{"jurnal", "jurnal"}}),
        listPicker("com_int", win::TfrmCom_int, {{"com_int", "com_int"}, {"loc", "loc"}}),
        listPicker("gr_chelt_ven_postc", win::TfrmGr_Chelt_Ven_Postc, {{"gr_chelt_ven_postc", "gr_chelt_ven_postc"}}),
        listPicker("loc", win::TfrmLoc, {{"loc", "loc"}}),
    };
    return s;
}

} // namespace

TfrmDocContareA::TfrmDocContareA() : TCodeListWindow(docContareSpec()) {
    setWindowTitle(QStringLiteral("Contare document"));
    gridWidget().setEnterMovesToNextCell(true);
    gridWidget().setNavigatorButtons(grid::NavAll);
    // The three document fields have no column to type them in, so a new entry gets them from
    // m_key. setDocument() must therefore have run before a row is added.
    ds().onNewRecord += [this](Dataset& d) {
        d.setValue(QStringLiteral("data_doc"), m_key.dataDoc);
        d.setValue(QStringLiteral("tip_doc"), m_key.tipDoc);
        d.setValue(QStringLiteral("nr_doc"), m_key.nrDoc);
        // the entry number: the largest of the document's + 1
        int scv = 0;
        // The new row itself is left out of the search. Entries 1, 2 and 5 give 6, so gaps are not
        // filled, and the first entry of a document gets 1.
        for (int i = 0; i < d.recordCount(); ++i)
            if (i != d.recNo()) scv = std::max(scv, d.valueAt(i, QStringLiteral("scv")).asInt());
        d.setValue(QStringLiteral("scv"), scv + 1);
    };
    ds().beforePost += [this](Dataset& d) { beforeEntryPost(d); };
}

// Only stores and binds the key; the rows are not read here. The stored copy serves new entries
// and each later reopen().
void TfrmDocContareA::setDocument(const DocumentKey& k) {
    m_key = k;
    bindDocumentKey(ds(), k);
}

void TfrmDocContareA::reopen() {
    // Bound again before the base class reads, so that the list is always read for the document in
    // m_key.
    bindDocumentKey(ds(), m_key);
    TCodeListWindow::reopen();
}

void TfrmDocContareA::beforeEntryPost(Dataset& d) {
    // a rate halfway between two cents goes to the even one
    prepareExtraPostingRow(d, Decimal::Rounding::HalfEven);
}

// The two older dialogs, which are constructed with a parent widget, are not registered here.
QIR_REGISTER_WINDOW(TfrmContare_AVZ_C)
QIR_REGISTER_WINDOW(TfrmPostcalculDoc)
QIR_REGISTER_WINDOW(TfrmDocContareA)

} // namespace qir
