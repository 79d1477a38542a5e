/*
 * Two windows fetch order messages from EDI web services and show each message with its outcome.
 * The shared base owns the list m_rows and copies it into the dataset through show, so a change to
 * the list is visible only after that call. TecNet works in two steps, getListaMesaje filling the
 * list that preiaComenzi then takes in, while ExpertSupp lists and takes in one run and logs the
 * replies. Both announce a change of "doc" when the intake ends.
 */
#include "integrations/FrmEdiComenzi.h"
#include "app/door/WindowRegistry.h"
#include "core/ChangeNotice.h"
#include "core/Dataset.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/grid/GridWidget.h"
#include "integrations/MessageList.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qir {

QIR_REGISTER_WINDOW(TfrmComenziEdiTecNet)
QIR_REGISTER_WINDOW(TfrmComenziEdiExpertSupp)

TEdiOrdersWindow::TEdiOrdersWindow(const QString& name, const QString& label) : Form(name) {
    setWindowTitle(label);
    // The layout is kept as a member so that a derived constructor can add widgets below the grid,
    // as the ExpertSupp log does.
    m_root = new QVBoxLayout(this);
    m_root->addWidget(new QLabel(label, this));
    m_buttons = new QHBoxLayout;
    m_root->addLayout(m_buttons);
    const MessageList list = makeMessageList(this, QStringLiteral("dsComenzi"), QStringLiteral("gridComenzi"),
                                             {QStringLiteral("id_comanda"), QStringLiteral("mesaj_preluare")});
    m_ds = list.ds;
    m_root->addWidget(list.grid, 1);
    resize(800, 500);
}

void TEdiOrdersWindow::addButton(const QString& caption, std::function<void()> run) {
    addGuardedButton(this, m_buttons, caption, std::move(run));
}

void TEdiOrdersWindow::show() {
    std::vector<std::vector<Value>> rows;
    for (const auto& r : m_rows) rows.push_back({Value(r.idComanda), Value(r.mesajPreluare)});
    m_ds->loadRows(std::move(rows));
}

// ----------------------------------------------------------------- TecNet

TfrmComenziEdiTecNet::TfrmComenziEdiTecNet()
    : TEdiOrdersWindow(QStringLiteral("frmComenziEdiTecNet"), QStringLiteral("Preluare Comenzi Edi TecNet")) {
    addButton(QStringLiteral("Get Lista mesaje"), [this] { getListaMesaje(); });
    addButton(QStringLiteral("Preia comenzi"), [this] { preiaComenzi(); });
}

void TfrmComenziEdiTecNet::getListaMesaje() {
    BusyCursor busy;
    edi::TecNetIntake t(session().pgConn, profile().gEmitent);
    // The listing runs before the old rows are cleared, so if it throws, the previous list and its
    // outcomes stay on screen.
    const QStringList ids = t.list();
    m_rows.clear();
    for (const QString& id : ids) m_rows.append({id, QString()});
    show();
}

void TfrmComenziEdiTecNet::preiaComenzi() {
    BusyCursor busy;
    edi::TecNetIntake t(session().pgConn, profile().gEmitent);
    // The intake gets m_rows itself and show reads the same list, so each callback redraws the
    // grid from its present state.
    t.take(m_rows, [this] { show(); });
    // Sent when take returns, without checking whether a message became an order; an exception
    // from take skips it.
    ChangeNotice::publish({QStringLiteral("doc"), TableChange::Kind::Posted, nullptr});
}

// ----------------------------------------------------------------- ExpertSupp

TfrmComenziEdiExpertSupp::TfrmComenziEdiExpertSupp()
    : TEdiOrdersWindow(QStringLiteral("frmComenziEdiExpertSupp"), QStringLiteral("Preluare Comenzi Edi Expert Supp")) {
    addButton(QStringLiteral("Preluare comenzi"), [this] { preluareComenzi(); });
    m_log = new QPlainTextEdit(this);
    m_log->setReadOnly(true);
    m_log->setMaximumHeight(120);
    m_root->addWidget(m_log);
}

QString TfrmComenziEdiExpertSupp::logText() const { return m_log->toPlainText(); }

void TfrmComenziEdiExpertSupp::preluareComenzi() {
    BusyCursor busy;
    edi::ExpertSuppIntake e(session().pgConn, profile().gEmitent);
    // The run works on a copy, and m_rows is replaced only from the callback. A failure before the
    // first callback therefore leaves the earlier list and its outcomes in place.
    QList<edi::OrderMessage> rows = m_rows;
    bool listed = false;
    try {
        e.run(
            rows,
            [&] {
                // Records that the run got as far as reporting rows, which the catch below uses to
                // decide on the notice.
                listed = true;
                m_rows = rows;
                show();
            },
            [this](const QString& t) { m_log->appendPlainText(t); });
    } catch (...) {
        // After the first callback, orders may already have been made when the error comes, so
        // other windows are told before it is passed on. Without a callback there is nothing to
        // announce.
        if (listed) ChangeNotice::publish({QStringLiteral("doc"), TableChange::Kind::Posted, nullptr});
        throw;
    }
    ChangeNotice::publish({QStringLiteral("doc"), TableChange::Kind::Posted, nullptr});
}

} // namespace qir
