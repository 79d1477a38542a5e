/*
 * Two windows list files waiting on an exchange and take them in, and a third is a plain query
 * window over the advices already stored. The first two share a base that keeps the list in
 * m_rows; the dataset, the grid and the memo are rebuilt from it by show, so code that changes
 * m_rows must call show afterwards. A listing through vizualizare has to come first, since the
 * intake works on the names in m_rows. Each operation makes its own DocXchangeIntake and copies
 * the protocol back from it, on failure as well. An intake of orders that made something announces
 * a change of "doc".
 */
#include "integrations/FrmDocXchange.h"
#include "app/door/WindowRegistry.h"
#include "core/ChangeNotice.h"
#include "core/Dataset.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/grid/GridWidget.h"
#include "integrations/DocXchange.h"
#include "integrations/MessageList.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qir {

QIR_REGISTER_WINDOW(TfrmComenziDocXchange)
QIR_REGISTER_WINDOW(TfrmNirClientDocXchange)
QIR_REGISTER_WINDOW(TfrmEDI_NIR_Client)

// ----------------------------------------------------------------- the intake windows

TDocXchangeIntakeWindow::TDocXchangeIntakeWindow(const QString& name, const QString& caption,
                                                 const QString& messageType)
    : Form(name), m_messageType(messageType) {
    setWindowTitle(caption);
    auto* root = new QVBoxLayout(this);
    m_buttons = new QHBoxLayout;
    root->addLayout(m_buttons);
    const MessageList list = makeMessageList(this, QStringLiteral("dsFisiere"), QStringLiteral("gridFisiere"),
                                             {QStringLiteral("NumeFisier"), QStringLiteral("Stare")});
    m_files = list.ds;
    m_grid = list.grid;
    m_grid->setFilterRowVisible(true);
    root->addWidget(m_grid, 1);
    m_memo = new QPlainTextEdit(this);
    m_memo->setReadOnly(true);
    m_memo->setMaximumHeight(90);
    root->addWidget(m_memo);
    // The memo follows the current row and shows its whole Stare, which may be longer than the
    // grid cell; an empty list gives an empty memo.
    m_files->afterScroll += [this](Dataset& d) {
        m_memo->setPlainText(d.isEmpty() ? QString() : d.value(QStringLiteral("Stare")).asString());
    };
    resize(800, 500);
}

void TDocXchangeIntakeWindow::addButton(const QString& caption, std::function<void()> run) {
    addGuardedButton(this, m_buttons, caption, std::move(run));
}

QString TDocXchangeIntakeWindow::memoText() const { return m_memo->toPlainText(); }

// Finds the m_rows index through the file name of the dataset's current row, so it does not depend
// on both being in the same order. With equal names the first one wins; -1 means an empty list or
// no match.
int TDocXchangeIntakeWindow::currentRow() const {
    if (m_files->isEmpty()) return -1;
    const QString name = m_files->value(QStringLiteral("NumeFisier")).asString();
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].numeFisier == name) return i;
    return -1;
}

// Reloads the dataset from m_rows and returns to the same position, not to the same file. With
// position 4 kept and three rows left, min(4, 2) moves to row 2; a recNo of -1 before the first
// load becomes 0.
void TDocXchangeIntakeWindow::show() {
    const int keep = std::max(0, m_files->recNo());
    std::vector<std::vector<Value>> rows;
    for (const Row& r : m_rows) rows.push_back({Value(r.numeFisier), Value(r.stare)});
    m_files->loadRows(std::move(rows));
    if (!m_files->isEmpty()) m_files->moveTo(std::min(keep, m_files->recordCount() - 1));
    // The memo is also set here because its row may have a new Stare, or the list may now be
    // empty, without the user having scrolled.
    m_memo->setPlainText(m_files->isEmpty() ? QString() : m_files->value(QStringLiteral("Stare")).asString());
}

// Asks the exchange for the names of this message type and replaces the list with them, each with
// an empty Stare. The old rows stay until the listing has ended, because whether they are dropped
// depends on the protocol and on the result.
void TDocXchangeIntakeWindow::vizualizare() {
    BusyCursor busy;
    edi::DocXchangeIntake intake(session().pgConn, profile().gEmitent);
    QStringList names;
    try {
        names = intake.list(m_messageType);
    } catch (...) {
        // The protocol is copied before the rethrow, since the test below and later readers of
        // tipConectare need it for a failed attempt too.
        tipConectare = intake.tipConectare;
        // a failed SFTP listing leaves the list empty
        if (tipConectare == QLatin1String("SFTP")) {
            m_rows.clear();
            show();
        }
        // The error still goes to the caller, after the list has been brought up to date; with a
        // protocol other than SFTP the earlier rows are untouched.
        throw;
    }
    tipConectare = intake.tipConectare;
    tipFisier = m_messageType;
    // an empty FTP folder leaves the previous list on screen
    if (names.isEmpty() && tipConectare == QLatin1String("FTP")) return;
    // An empty listing over SFTP does reach this point and clears the screen, unlike one over FTP.
    m_rows.clear();
    for (const QString& n : names) m_rows.append({n, QString()});
    show();
}

void TDocXchangeIntakeWindow::preluareToate() {
    BusyCursor busy;
    edi::DocXchangeIntake intake(session().pgConn, profile().gEmitent);
    QStringList names;
    // The names are copied in the order of m_rows, so the index i given to the callback is also
    // the index of the row to update. Rows must not be added, removed or reordered while the
    // intake runs.
    for (const Row& r : m_rows) names << r.numeFisier;
    bool made = false;
    // Called with a file's outcome while the intake goes on, so the grid shows progress. A removal
    // error is reported in a dialog and does not stop the loop from here.
    const auto done = [&](int i, const edi::DocXchangeIntake::Outcome& o) {
        // An empty stare means there is nothing to report, so the text from an earlier attempt is
        // kept.
        if (!o.stare.isEmpty()) m_rows[i].stare = o.stare;
        made = made || o.taken;
        show();
        if (!o.removalError.isEmpty()) dialogs().message(o.removalError, MessageKind::Error);
    };
    try {
        // Any message type other than ORDERS is taken as advices, so a new type needs its own
        // branch here.
        if (m_messageType == QLatin1String("ORDERS"))
            intake.takeOrders(names, done);
        else
            intake.takeAdvices(names, done);
    } catch (...) {
        tipConectare = intake.tipConectare;
        throw;
    }
    tipConectare = intake.tipConectare;
    // One notice covers the whole run, however many files were taken; advices send none.
    if (made && m_messageType == QLatin1String("ORDERS"))
        ChangeNotice::publish({QStringLiteral("doc"), TableChange::Kind::Posted, nullptr});
}

// ----------------------------------------------------------------- TfrmComenziDocXchange

TfrmComenziDocXchange::TfrmComenziDocXchange()
    : TDocXchangeIntakeWindow(QStringLiteral("frmComenziDocXchange"), QStringLiteral("Comenzi DocXchange"),
                              QStringLiteral("ORDERS")) {
    addButton(QStringLiteral("Vizualizare Comenzi din DocXchange"), [this] { vizualizare(); });
    addButton(QStringLiteral("PreluareComanda"), [this] { preluareComanda(); });
    addButton(QStringLiteral("Mutarea tuturor Comenzilor in QIR"), [this] { preluareToate(); });
}

// Takes in a single file and then updates or removes its row. A negative row means the current
// one, and an index outside the list ends the call without connecting.
void TfrmComenziDocXchange::preluareComanda(int row) {
    if (row < 0) row = currentRow();
    if (row < 0 || row >= m_rows.size()) return;
    edi::DocXchangeIntake intake(session().pgConn, profile().gEmitent);
    const QString name = m_rows[row].numeFisier;
    edi::DocXchangeIntake::Outcome outcome;
    try {
        // The list holds one name, so the index in the callback is ignored; outcome stays empty if
        // the callback is not called, which the check below treats as nothing done.
        intake.takeOrders({name}, [&](int, const edi::DocXchangeIntake::Outcome& o) { outcome = o; });
    } catch (...) {
        tipConectare = intake.tipConectare;
        throw;
    }
    tipConectare = intake.tipConectare;
    if (outcome.stare.isEmpty()) return; // the function made nothing: nothing changes
    if (outcome.taken) ChangeNotice::publish({QStringLiteral("doc"), TableChange::Kind::Posted, nullptr});
    // over FTP the taken file's row goes (it is gone from the server)
    if (outcome.taken && tipConectare == QLatin1String("FTP") && outcome.removalError.isEmpty())
        m_rows.removeAt(row);
    else
        m_rows[row].stare = outcome.stare;
    // If row 2 of five was current and has been removed, position 2 is kept and the next file
    // becomes current; if it was the last, row 4, the position falls back to 3.
    show();
    // Shown last, so the grid already carries the new Stare while the dialog is open. The row
    // stays in this case, because the file could not be removed from the exchange.
    if (!outcome.removalError.isEmpty()) dialogs().message(outcome.removalError, MessageKind::Error);
}

// ----------------------------------------------------------------- TfrmNirClientDocXchange

TfrmNirClientDocXchange::TfrmNirClientDocXchange()
    : TDocXchangeIntakeWindow(QStringLiteral("frmNirClientDocXchange"), QStringLiteral("NIR Client DocXchange"),
                              QStringLiteral("RECADV")) {
    addButton(QStringLiteral("Vizualizare NIR Client"), [this] { vizualizare(); });
    addButton(QStringLiteral("Preluare NIR-uri Client"), [this] { preluareToate(); });
}

// ----------------------------------------------------------------- TfrmEDI_NIR_Client

static QueryWindowSpec nirClientSpec() {
    QueryWindowSpec s("frmEDI_NIR_Client", "NIR-uri Client preluate prin EDI", "EdiRecAdv");
    s.sql = QStringLiteral("select * from edi_rec_adv order by data_nir_client, nr_nir_client, client");
    // Each pair is the field of the select and the caption of its column.
    s.columns = {{"data_nir_client", "DataNirClient"},
                 {"nr_nir_client", "NrNirClient"},
                 {"client", "Client"},
                 {"data_cmd_c", "DataCmdC"},
                 {"nr_cmd_c", "NrCmdC"},
                 {"data_avz_c", "DataAvzC"},
                 {"nr_avz_c", "NrAvzC"},
                 {"firma_edi", "FirmaEdi"},
                 {"nume_fisier", "NumeFisier"}};
    s.exportOpen = true;
    s.filterRow = true;
    s.closeOnHide = true;
    s.warning = QStringLiteral("NIR-uri Client preluate prin EDI");
    return s;
}

TfrmEDI_NIR_Client::TfrmEDI_NIR_Client() : TQueryWindow(nirClientSpec()) {}

} // namespace qir
