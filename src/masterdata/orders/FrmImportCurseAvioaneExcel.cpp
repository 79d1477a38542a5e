#include "masterdata/orders/FrmImportCurseAvioaneExcel.h"
#include "app/door/WindowRegistry.h"
#include "app/services/HelpSite.h"
#include "core/Connection.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/SqlCatalog.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace qir {

namespace {
using S = QString;
const QString kDrop = S("drop table if exists pg_temp.acurse_avion");
const QString kCreate =
    S("create temporary table acurse_avion (zi text, avion text, nrcursa text, ruta text, plecare text, sosire text)");
const QString kInsert = S("select * from o_polarvento_import_curse_avion(:pemitent)");
QIR_SQL_STATEMENT("masterdata", "orders/o_polarvento_import_curse_avion", kInsert, "o_polarvento_import_curse_avion")
const QStringList kColumns = {"zi", "avion", "nrcursa", "ruta", "plecare", "sosire"};
} // namespace

int FlightImportService::stage(const xlsx::Sheet& sheet) {
    std::vector<CopyRow> data;
    for (int r = 1; r < sheet.rows.size(); ++r) {
        const QStringList& cells = sheet.rows.at(r);
        for (int c = int(kColumns.size()); c < cells.size(); ++c)
            if (!cells.at(c).trimmed().isEmpty())
                throw UserError(S("Randul %1, coloana %2: \"%3\" este in afara celor 6 coloane (zi, avion, nrcursa, "
                                  "ruta, plecare, sosire).")
                                    .arg(r + 1)
                                    .arg(xlsx::columnLetters(c), cells.at(c)));
        CopyRow row(size_t(kColumns.size()));
        for (int c = 0; c < kColumns.size() && c < cells.size(); ++c)
            if (!cells.at(c).isEmpty()) row[size_t(c)] = cells.at(c);
        data.push_back(std::move(row));
    }
    Transaction t(m_c);
    m_c.execCommand(kDrop);
    m_c.execCommand(kCreate);
    m_c.copyIn(S("acurse_avion"), kColumns, data);
    t.commit();
    return int(data.size());
}

int FlightImportService::insertOrders(const QString& emitent) {
    Transaction t(m_c);
    const int n = m_c.scalar(kInsert, {{S("pemitent"), Value(emitent)}}).asInt();
    t.commit();
    return n;
}

TfrmImportCurseAvioaneExcel::TfrmImportCurseAvioaneExcel(QWidget* parent)
    : Form(S("frmImportCurseAvioaneExcel"), parent) {
    setWindowTitle(S("Import curse avioane"));
    auto* root = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    root->addLayout(bar);
    auto* load = new QPushButton(S("Importa Fisier Excel"), this);
    load->setObjectName(S("btnImporta"));
    load->setAutoDefault(false);
    connect(load, &QPushButton::clicked, this, [this] { runGuarded([this] { importaFisier(); }); });
    bar->addWidget(load);
    auto* ins = new QPushButton(S("Insereaza Comenzi"), this);
    ins->setObjectName(S("btnInsereazaComenzi"));
    ins->setAutoDefault(false);
    connect(ins, &QPushButton::clicked, this, [this] { runGuarded([this] { insereazaComenzi(); }); });
    bar->addWidget(ins);
    auto* model = new QLabel(S("<a href=\"model\">Model Fisier</a>"), this);
    model->setObjectName(S("lblModelFisier"));
    connect(model, &QLabel::linkActivated, this, [this] { runGuarded([this] { modelFisier(); }); });
    bar->addWidget(model);
    bar->addStretch();
    m_sheet = new QTableWidget(this);
    m_sheet->setObjectName(S("Sheet"));
    m_sheet->setEditTriggers(QAbstractItemView::NoEditTriggers);
    root->addWidget(m_sheet, 1);
    resize(900, 500);
}

void TfrmImportCurseAvioaneExcel::importaFisier() {
    const QString path = dialogs().openFileName(S("Importa Fisier Excel"), QString(), xlsx::workbookFilter());
    if (path.isEmpty()) throw UserError(S("Nu s-a ales niciun fisier..."));
    BusyCursor busy;
    const xlsx::Sheet s = xlsx::readActiveSheet(path);
    FlightImportService(*roleConnection(ConnectionRole::PgConn)).stage(s);
    nrCol = int(s.rows.value(0).size());
    m_sheet->clear();
    m_sheet->setRowCount(int(s.rows.size()));
    m_sheet->setColumnCount(int(kColumns.size()));
    m_sheet->setHorizontalHeaderLabels(kColumns);
    for (int r = 0; r < s.rows.size(); ++r)
        for (int c = 0; c < s.rows.at(r).size() && c < kColumns.size(); ++c)
            m_sheet->setItem(r, c, new QTableWidgetItem(s.rows.at(r).at(c)));
    if (!s.rows.isEmpty()) m_sheet->setCurrentCell(int(s.rows.size()) - 1, 0);
    dialogs().message(S("Fisierul a fost importat!"), MessageKind::Information);
}

void TfrmImportCurseAvioaneExcel::insereazaComenzi() {
    try {
        BusyCursor busy;
        FlightImportService(*roleConnection(ConnectionRole::PgConn)).insertOrders(profile().gEmitent);
    } catch (const DbError& e) {
        dialogs().message(S("Nu s-au inserat comenzile") + e.message(), MessageKind::Error);
        return;
    }
    dialogs().message(S("Comenzile au fost inserate!"), MessageKind::Information);
    setResult(QDialog::Accepted);
}

void TfrmImportCurseAvioaneExcel::modelFisier() {
    openHelpUrl(QUrl(helpSite() + S("help_qir/ModelImportCurseAvioane.csv")));
}

QIR_REGISTER_WINDOW(TfrmImportCurseAvioaneExcel)

} // namespace qir
