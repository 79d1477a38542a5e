#include "integrations/FrmEdiComenzi.h"
#include "app/door/WindowRegistry.h"
#include "core/ChangeNotice.h"
#include "core/Dataset.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/grid/GridWidget.h"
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
    m_root = new QVBoxLayout(this);
    m_root->addWidget(new QLabel(label, this));
    m_buttons = new QHBoxLayout;
    m_root->addLayout(m_buttons);
    m_ds = new Dataset(nullptr, this);
    m_ds->setObjectName(QStringLiteral("dsComenzi"));
    m_ds->addField(QStringLiteral("id_comanda"), FieldType::Text);
    m_ds->addField(QStringLiteral("mesaj_preluare"), FieldType::Text);
    m_ds->loadRows({});
    auto* grid = new grid::GridWidget(this);
    grid->setObjectName(QStringLiteral("gridComenzi"));
    grid->setDataset(m_ds, false);
    grid->grid().addColumn(QStringLiteral("id_comanda"), QStringLiteral("id_comanda"));
    grid->grid().addColumn(QStringLiteral("mesaj_preluare"), QStringLiteral("mesaj_preluare"));
    emit grid->grid().columnsChanged();
    grid->setReadOnly(true);
    m_root->addWidget(grid, 1);
    resize(800, 500);
}

void TEdiOrdersWindow::addButton(const QString& caption, std::function<void()> run) {
    auto* b = new QPushButton(caption, this);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [run] { runGuarded(run); });
    m_buttons->addWidget(b);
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
    const QStringList ids = t.list();
    m_rows.clear();
    for (const QString& id : ids) m_rows.append({id, QString()});
    show();
}

void TfrmComenziEdiTecNet::preiaComenzi() {
    BusyCursor busy;
    edi::TecNetIntake t(session().pgConn, profile().gEmitent);
    t.take(m_rows, [this] { show(); });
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
    QList<edi::OrderMessage> rows = m_rows;
    bool listed = false;
    try {
        e.run(
            rows,
            [&] {
                listed = true;
                m_rows = rows;
                show();
            },
            [this](const QString& t) { m_log->appendPlainText(t); });
    } catch (...) {
        if (listed) ChangeNotice::publish({QStringLiteral("doc"), TableChange::Kind::Posted, nullptr});
        throw;
    }
    ChangeNotice::publish({QStringLiteral("doc"), TableChange::Kind::Posted, nullptr});
}

} // namespace qir
