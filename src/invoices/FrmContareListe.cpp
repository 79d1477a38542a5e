/*
 * Supplies the lists used around posting: analytic accounts by pattern, sales journal columns, a
 * document's uncertain-client rows and the post-calculation of one invoice line. A function builds
 * each window's spec for its base class, and the constructors of the last two add hooks. Those two
 * keep the document's key: openOn stores it, reopen binds it and reads again, and the new-row hook
 * copies it into the row. The key must therefore be set before reading, and a visible window
 * refuses to move to another document while a row is in edit.
 */
#include "invoices/FrmContareListe.h"
#include "app/families/CodeListLinks.h"
#include "app/door/WindowRegistry.h"
#include "core/Connection.h"
#include "core/Dialogs.h"
#include "core/SqlCatalog.h"
#include "core/grid/GridWidget.h"
#include "invoices/FrmClientFacturiInterne.h"
#include "core/DocumentKeyParams.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace qir {

namespace {

// The pattern goes to like, so "411%" finds the synthetic accounts that start with 411. An empty
// moneda switches the currency test off; otherwise 'Lei' accounts come along with the asked
// currency, so 'EUR' lists both.
const QString kContaPart = QStringLiteral(R"(
select conts, conta, moneda, den_conta, conts_profit, conta_profit, gr_chelt_ven_postc, proc_deductibilitate, id_ifrs,
       discontinued
  from conta
 where conts like :conts and (moneda = :moneda or moneda = 'Lei' or :moneda = '')
 order by conts, conta)");
const QString kColJurnalV = QStringLiteral("select * from col_jurnal_v where da_nu_jurn_v order by col_jurnal_v");
const QString kDocClIncert =
    QStringLiteral("select * from doc_cl_incert where data_doc = :data_doc and tip_doc = :tip_doc and nr_doc = :nr_doc "
                   "order by data_cl_incert");
// One level below the document: scv selects the invoice line and scv_det numbers the rows under
// it.
const QString kDocPozDetPostc = QStringLiteral(
    "select * from doc_poz_det_postc where data_doc = :data_doc and tip_doc = :tip_doc and nr_doc = :nr_doc "
    "and scv = :scv order by data_doc, tip_doc, nr_doc, scv, scv_det");
// A null quantity or price counts as 0 here, so an existing line gives a number and not null.
const QString kLineTotal =
    QStringLiteral("select coalesce(cant, 0) * coalesce(pret, 0) as val_poz_total from doc_poz "
                   "where data_doc = :data_doc and tip_doc = :tip_doc and nr_doc = :nr_doc and scv = :scv");
// The arrays arrive as text and are cast here. They run in parallel: the third object belongs with
// the third value.
const QString kImport = QStringLiteral(
    "select o_doc_poz_det_postc_import(:data_doc, :tip_doc, :nr_doc, :scv, :obiecte::text[], :valori::numeric[])");

QIR_SQL_STATEMENT("invoices", "dsConta_part", kContaPart)
QIR_SQL_STATEMENT("invoices", "dsCol_Jurnal_V", kColJurnalV)
QIR_SQL_STATEMENT("invoices", "dsdoc_cl_incert", kDocClIncert)
QIR_SQL_STATEMENT("invoices", "dsDoc_poz_det_postc", kDocPozDetPostc)
QIR_SQL_STATEMENT("invoices", "dsTotal_doc_poz", kLineTotal)
QIR_SQL_STATEMENT("invoices", "oDocPozDetPostcImport", kImport)

QueryWindowSpec contaPartSpec() {
    QueryWindowSpec s("frmConta_part", "Conturi Analitice", "Conta");
    s.sql = kContaPart;
    // These must stay the names used in the statement; applyPickParams sets them before each
    // reading.
    s.params = {"conts", "moneda"};
    s.columns = {{"conts", "Cont Sintetic"},
                 {"conta", "Cont Analitic"},
                 {"moneda", "Moneda"},
                 {"den_conta", "Denumire Cont Analitic"},
                 {"discontinued", "Inactiv"}};
    s.filterRow = true;
    s.picker = true;
    return s;
}

CodeListSpec colJurnVSpec() {
    CodeListSpec s("frmCol_Jurn_V", "Coloane Jurnal Vanzari", "Col_Jurnal_V", "col_jurnal_v", {"col_jurnal_v"});
    s.sql = kColJurnalV;
    s.columns = {{"col_jurnal_v", "ColJurnalV", 6},
                 {"den_col_jurnal_v", "DenumireColoanaJurnalVanzari", 30},
                 {"discontinued", "Inactiv"}};
    // The statement lists only rows with da_nu_jurn_v set, so without this default a newly saved
    // column would be gone at the next reading.
    s.newRow = {{"da_nu_jurn_v", Value(true)}, {"da_nu_jurn_c", Value(false)}, {"discontinued", Value(false)}};
    s.closing = ClosingCheck::ApasatiCommit;
    return s;
}

// The shared flag links two places: the picker sets it, and the window's onFieldChange clears it
// and posts. It comes in from outside because the spec is built before the window's members exist.
CodeListSpec docClIncertSpec(const std::shared_ptr<bool>& picking) {
    // The date belongs to the key, so one document can have several rows, each with its own
    // data_cl_incert.
    CodeListSpec s("frmDoc_cl_incert", "Client Incert", "doc_cl_incert", "doc_cl_incert",
                   {"data_doc", "tip_doc", "nr_doc", "data_cl_incert"});
    s.sql = kDocClIncert;
    s.role = ConnectionRole::ConQIR;
    s.columns = {{"data_cl_incert", "DataClIncert", 10},
                 {"conts_cl_incert", "ContsClIncert", 7},
                 {"conta_cl_incert", "ContaClIncert", 12},
                 {"data_crono", "DataCrono", 16, true}};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::ApasatiCommit; // its own text, without the dots (set by the window)
    // Keep conta_cl_incert last: its change triggers the save, and a column copied after it would
    // miss that post. The check below assigns rather than compares, so it yields true and refuses
    // no operator.
    s.pickers = {
        listPicker("conts_cl_incert", win::TfrmConta, {{"conts", "conts_cl_incert"}, {"conta", "conta_cl_incert"}})};
    // the picker's check runs after "Ok", right before the copy: the pick is marked
    s.pickers.first().allowed = [picking](const OperatorProfile&) { return *picking = true; };
    return s;
}

CodeListSpec docPozDetPostcSpec() {
    CodeListSpec s("frmDocPozDetPostc", "Postcalcul pozitie", "Doc_poz_det_postc", "doc_poz_det_postc",
                   {"data_doc", "tip_doc", "nr_doc", "scv", "scv_det"});
    s.sql = kDocPozDetPostc;
    s.role = ConnectionRole::ConQIR;
    s.columns = {{"scv_det", "ScvDet", 4},
                 {"nr_obiect", "NrObiect", 10},
                 {"proc", "Proc", 8},
                 {"val_mon", "ValMon", 10},
                 {"com_int", "ComInt", 10},
                 {"loc", "Loc", 10},
                 {"gr_chelt_ven_postc", "GrCheltVenPostc", 10}};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::TastatiCommit;
    // Picking nr_obiect also overwrites loc, com_int and gr_chelt_ven_postc, and picking com_int
    // overwrites loc. Corrections to those fields therefore belong after the object is chosen.
    s.pickers = {
        listPicker("nr_obiect", win::TfrmObiect_urm_chelt,
                   {{"nr_obiect", "nr_obiect"},
                    {"loc", "loc"},
                    {"com_int", "com_int"},
                    {"gr_chelt_ven_postc", "gr_chelt_ven_postc"}}),
        listPicker("com_int", win::TfrmCom_int, {{"com_int", "com_int"}, {"loc", "loc"}}),
        listPicker("loc", win::TfrmLoc, {{"loc", "loc"}}),
        listPicker("gr_chelt_ven_postc", win::TfrmGr_Chelt_Ven_Postc, {{"gr_chelt_ven_postc", "gr_chelt_ven_postc"}}),
    };
    return s;
}

// Writes a PostgreSQL array literal with each item quoted, so that a comma or brace inside an item
// stays part of it. Backslashes are doubled before quotes are escaped; the other order would
// double the backslashes just added. The items a and b,c give {"a","b,c"}, and an empty list gives
// {}.
QString arrayLiteral(const QStringList& items) {
    QStringList quoted;
    // Taken by copy because replace changes the string in place.
    for (QString i : items)
        quoted << QLatin1Char('"') +
                      i.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
                          .replace(QLatin1Char('"'), QStringLiteral("\\\"")) +
                      QLatin1Char('"');
    return QLatin1Char('{') + quoted.join(QLatin1Char(',')) + QLatin1Char('}');
}

} // namespace

// ----------------------------------------------------------------- accounts by pattern

TfrmConta_part::TfrmConta_part() : TQueryWindow(contaPartSpec()) {
    setWindowTitle(QStringLiteral("Conturi Analitice"));
}

// An empty pattern becomes "%", which lets any synthetic account through, while an empty currency
// is passed on because the statement tests for it. Closing makes the next opening read with the
// new values.
void TfrmConta_part::applyPickParams(const PickParams& p) {
    setParam(QStringLiteral("conts"), p.conts.isEmpty() ? QStringLiteral("%") : p.conts);
    setParam(QStringLiteral("moneda"), p.moneda);
    ds().close();
}

// ----------------------------------------------------------------- journal columns

TfrmCol_Jurn_V::TfrmCol_Jurn_V() : TCodeListWindow(colJurnVSpec()) {}

// ----------------------------------------------------------------- uncertain client

TfrmDoc_cl_incert::TfrmDoc_cl_incert() : TfrmDoc_cl_incert(std::make_shared<bool>(false)) {}

// The public constructor creates the flag and delegates here, so that the spec and m_picking share
// one bool. Bases are initialised before members, so the spec has its copy of the pointer before
// the move.
TfrmDoc_cl_incert::TfrmDoc_cl_incert(std::shared_ptr<bool> picking)
    : TCodeListWindow(docClIncertSpec(picking)), m_picking(std::move(picking)) {
    setCloseText(QStringLiteral("Apasati Commit sau RollBack"));
    // The row gets the key of the document on show, otherwise the statement would not find it
    // again. Today's date is only a proposal; a second row on the same day needs another one, as
    // the date is part of the key.
    ds().onNewRecord += [this](Dataset& d) {
        d.setValue(QStringLiteral("data_doc"), m_key.dataDoc);
        d.setValue(QStringLiteral("tip_doc"), m_key.tipDoc);
        d.setValue(QStringLiteral("nr_doc"), m_key.nrDoc);
        d.setValue(QStringLiteral("data_cl_incert"), QDate::currentDate());
    };
    // the account picked from the chart is saved at once (the pair is
    // copied synthetic first, analytic last)
    ds().onFieldChange += [this](Dataset& d, const QString& field) {
        // A typed account leaves the flag false and waits for the operator's own Commit. The flag
        // is cleared before the post, so a failed save does not turn later typing into another
        // one.
        if (!*m_picking || field != QLatin1String("conta_cl_incert")) return;
        *m_picking = false;
        d.post();
    };
}

// Only stores and binds the key; the rows on show change when the dataset is opened again.
void TfrmDoc_cl_incert::setDocument(const DocumentKey& k) {
    m_key = k;
    bindDocumentKey(ds(), k);
}

void TfrmDoc_cl_incert::openOn(const DocumentKey& k) {
    // A row in edit blocks only the move to a different document. For the same key the window is
    // simply brought up again, and reopen leaves the row alone.
    if (isVisible() && ds().isEditing() &&
        (k.dataDoc != m_key.dataDoc || k.tipDoc != m_key.tipDoc || k.nrDoc != m_key.nrDoc)) {
        dialogs().message(QStringLiteral("Apasati Commit sau RollBack"));
        showForm();
        return;
    }
    setDocument(k);
    if (isVisible()) reopen();
    showForm();
}

// Closing and opening again fetches the rows of the bound key; a row in edit takes precedence and
// cancels the reading.
void TfrmDoc_cl_incert::reopen() {
    if (ds().isEditing()) return;
    bindDocumentKey(ds(), m_key);
    ds().close();
    ds().open();
}

// ----------------------------------------------------------------- post-calculation of a line

TfrmDoc_poz_det_postc::TfrmDoc_poz_det_postc() : TCodeListWindow(docPozDetPostcSpec()) {
    ds().onNewRecord += [this](Dataset& d) {
        bindDocumentKey(d, m_key);
        d.setValue(QStringLiteral("data_doc"), m_key.dataDoc);
        d.setValue(QStringLiteral("tip_doc"), m_key.tipDoc);
        d.setValue(QStringLiteral("nr_doc"), m_key.nrDoc);
        d.setValue(QStringLiteral("scv"), m_scv);
        // The highest loaded number plus one, not the row count: 1, 2 and 5 give 6, and an empty
        // list gives 1. The new row is left out of the search.
        int next = 0;
        for (int i = 0; i < d.recordCount(); ++i)
            if (i != d.recNo()) next = std::max(next, d.valueAt(i, QStringLiteral("scv_det")).asInt());
        d.setValue(QStringLiteral("scv_det"), next + 1);
    };
    m_totalLabel = new QLabel(this);
    m_totalLabel->setObjectName(QStringLiteral("lblTotalValoarePozitieFactura"));
    topBar()->addWidget(new QLabel(QStringLiteral("*TotalValoarePozitieFactura"), this));
    topBar()->addWidget(m_totalLabel);
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("memoClipBoard"));
    m_memo->setPlaceholderText(QStringLiteral("Paste here from ClipBoard"));
    m_memo->setMaximumHeight(80);
    topBar()->addWidget(m_memo, 1);
    auto* clear = new QPushButton(QStringLiteral("Clear Data"), this);
    clear->setObjectName(QStringLiteral("btnClearData"));
    connect(clear, &QPushButton::clicked, m_memo, &QPlainTextEdit::clear);
    topBar()->addWidget(clear);
    auto* take = new QPushButton(QStringLiteral("PreluareDateInQIR"), this);
    take->setObjectName(QStringLiteral("btnPreluareDateInQIR"));
    // importLines reports bad input by throwing, so the click goes through runGuarded.
    connect(take, &QPushButton::clicked, this, [this] { runGuarded([this] { importLines(m_memo->toPlainText()); }); });
    topBar()->addWidget(take);
}

// Stricter than the uncertain-client window: a row in edit holds it back even for the same line,
// since neither key nor scv is compared.
void TfrmDoc_poz_det_postc::openOn(const DocumentKey& k, int scv) {
    if (isVisible() && ds().isEditing()) {
        dialogs().message(closeText());
        showForm();
        return;
    }
    // Key and line are both stored before reopen, which reads by them; the new-row hook takes them
    // from here too.
    m_key = k;
    m_scv = scv;
    if (isVisible()) reopen();
    showForm();
}

void TfrmDoc_poz_det_postc::reopen() {
    if (ds().isEditing()) return;
    bindDocumentKey(ds(), m_key);
    ds().setParam(QStringLiteral("scv"), m_scv);
    ds().close();
    ds().open();
    Connection* c = ds().connection();
    // Read from the invoice line itself, so it can be compared with the rows below; it is not
    // their sum.
    const Value total = c->scalar(kLineTotal, keyParams(m_key).set(QStringLiteral("scv"), m_scv));
    m_total = total.isNull() ? Decimal() : total.asDecimal();
    // Rounded for display only; m_total keeps the full value.
    m_totalLabel->setText(QLocale().toString(m_total.toDouble(), 'f', 2));
}

// Expects object, tab, value on each line, skips blank lines and ignores further columns. All
// lines are checked before the one database call, so a single bad number means that nothing is
// sent.
void TfrmDoc_poz_det_postc::importLines(const QString& text) {
    // a row being typed is the operator's to save or drop first
    if (ds().isEditing()) throw UserError(closeText());
    QStringList objects, values;
    const QLocale locale;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.endsWith(QLatin1Char('\r')) ? raw.chopped(1) : raw;
        if (line.trimmed().isEmpty()) continue;
        // value() gives an empty string for an absent column, so a line without a tab fails the
        // number check instead of reading past the list.
        const QStringList f = line.split(QLatin1Char('\t'));
        const QString object = f.value(0).trimmed();
        // the workstation's number format: its group separators dropped, its decimal point made "."
        QString v = f.value(1).trimmed();
        // Separators go first. With "." for groups and "," for decimals, 1.234,50 becomes 1234,50
        // and then 1234.50; the other way round both points would be removed, leaving 123450.
        v.remove(locale.groupSeparator());
        v.replace(locale.decimalPoint(), QStringLiteral("."));
        // Accepts -12.5 and 7, but not .5, 5., 1e3 or an empty value.
        static const QRegularExpression number(QStringLiteral("^[-+]?[0-9]+(\\.[0-9]+)?$"));
        if (!number.match(v).hasMatch())
            throw UserError(
                QStringLiteral("Valoarea \"%1\" a obiectului %2 nu este un numar!").arg(f.value(1).trimmed(), object));
        objects << object;
        values << v;
    }
    if (objects.isEmpty()) return;
    Connection* c = ds().connection();
    // All lines travel in one statement and its result is not used; reopen then shows what the
    // table holds.
    c->scalar(kImport, keyParams(m_key)
                           .set(QStringLiteral("scv"), m_scv)
                           .set(QStringLiteral("obiecte"), arrayLiteral(objects))
                           .set(QStringLiteral("valori"), arrayLiteral(values)));
    reopen();
}

// ----------------------------------------------------------------- the editor's entries

namespace invoices {
// The generation has no name because both editors get the same two entries.
void addPostingListCommands(DocEditorSpec& s, FciGeneration) {
    s.menu.append({QStringLiteral("Client Incert"), false, [](TDocEditorWindow& w) {
                       if (!w.hasDocument()) return;
                       form<TfrmDoc_cl_incert>().openOn(w.key());
                   }});
    s.menu.append({QStringLiteral("PostcalculNivel3"), true, [](TDocEditorWindow& w) {
                       // Needs a current invoice line as well as a document, since scv is taken
                       // from that line.
                       if (!w.hasDocument() || w.lines().isEmpty()) return;
                       form<TfrmDoc_poz_det_postc>().openOn(w.key(), w.lines().asInt(QStringLiteral("scv")));
                   }});
}
} // namespace invoices

QIR_REGISTER_WINDOW(TfrmConta_part)
QIR_REGISTER_WINDOW(TfrmCol_Jurn_V)
QIR_REGISTER_WINDOW(TfrmDoc_cl_incert)
QIR_REGISTER_WINDOW(TfrmDoc_poz_det_postc)

} // namespace qir
