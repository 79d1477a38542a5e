/*
 * Shows one B2B order, header and lines, without letting the operator change either. The
 * constructor makes two datasets from the registered queries, ties the lines to the header and
 * puts both behind read-only widgets. The reading happens in FormShow, which takes the moment from
 * pDataCrono, so a caller has to set that field before it shows the window.
 */
#include "orders/FrmCmdB2B.h"
#include "app/families/WindowDataset.h"
#include "app/door/WindowRegistry.h"
#include "core/Dataset.h"
#include "core/FieldBinder.h"
#include "core/Session.h"
#include "core/SqlCatalog.h"
#include "core/grid/GridWidget.h"
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace qir {

QIR_REGISTER_WINDOW(TfrmCmdB2B)

namespace {
// The grid queries: the B2B order and its lines.
const QString kHeaderSql =
    QStringLiteral("select data_crono, partener, user_ext, data_doc, tip_doc, nr_doc from b2b_cmd "
                   "where data_crono = :pDataCrono");
const QString kLinesSql =
    QStringLiteral("select data_crono, articol, cant from b2b_cmd_poz where data_crono = :data_crono order by articol");
QIR_SQL_STATEMENT("orders", "frmCmdB2B/dsB2B_cmd", kHeaderSql)
QIR_SQL_STATEMENT("orders", "frmCmdB2B/dsB2B_cmd_poz", kLinesSql)
} // namespace

TfrmCmdB2B::TfrmCmdB2B() : Form(QStringLiteral("frmCmdB2B")) {
    setWindowTitle(QStringLiteral("Comanda B2B"));
    m_header = windowDataset(*this, QStringLiteral("dsB2B_cmd"), kHeaderSql);
    m_lines = windowDataset(*this, QStringLiteral("dsB2B_cmd_poz"), kLinesSql);
    // The pair joins the two on data_crono, the name the lines query uses for its parameter, so
    // the lines belong to the header row on screen.
    m_lines->setMaster(m_header, {{QStringLiteral("data_crono"), QStringLiteral("data_crono")}}, false);

    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* binder = new FieldBinder(m_header, this);
    for (const auto& [field, caption] : QList<QPair<const char*, const char*>>{
             {"data_crono", "Data Crono"}, {"partener", "Partener"}, {"user_ext", "User extern"}}) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(field));
        e->setReadOnly(true);
        binder->bind(e, QString::fromLatin1(field), true);
        form->addRow(QString::fromLatin1(caption), e);
    }
    root->addLayout(form);
    auto* grid = new grid::GridWidget(this);
    grid->setObjectName(QStringLiteral("gridB2B_cmd_poz"));
    grid->setDataset(m_lines, false);
    grid->grid().addColumn(QStringLiteral("articol"), QStringLiteral("Articol"));
    grid->grid().addColumn(QStringLiteral("cant"), QStringLiteral("Cant"));
    emit grid->grid().columnsChanged();
    grid->setReadOnly(true);
    root->addWidget(grid, 1);
    resize(600, 400);
}

void TfrmCmdB2B::FormShow() {
    // Both are closed first so that a second showing with another pDataCrono reads again. The
    // parameter has to be set before the header opens, and the header opened before the lines,
    // which take their key from it.
    m_lines->close();
    m_header->close();
    m_header->setParam(QStringLiteral("pDataCrono"), Value(pDataCrono));
    m_header->open();
    m_lines->open();
}

} // namespace qir
