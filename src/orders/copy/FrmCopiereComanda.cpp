/*
 * Asks for a number and a date and has a database function copy an existing document under them.
 * The caller first hands over the source through propose, which also fills the two boxes;
 * genereaza then reads the boxes as the operator left them. Closing the window marks success,
 * while a database error keeps it open for another try.
 */
#include "orders/copy/FrmCopiereComanda.h"
#include "app/families/WindowDataset.h"
#include "app/door/WindowRegistry.h"
#include "core/ConnectionRole.h"
#include "core/Connection.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/SqlCatalog.h"
#include <QDateEdit>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace qir {

QIR_REGISTER_WINDOW(TfrmCopiereComanda)

namespace {
// The target type is fixed as Cmd_C in the statement, so that type is requested whatever the type
// of the source.
const QString kCopy = QStringLiteral(
    "select o_gen_generare_document_negru(:pdata_doc_sursa, :ptip_doc_sursa, :pnr_doc_sursa, :pdata_doc, 'Cmd_C', "
    ":pnr_doc, :pemitent)");
QIR_SQL_STATEMENT("orders", "frmCopiereComanda/o_gen_generare_document_negru", kCopy, "o_gen_generare_document_negru")
} // namespace

TfrmCopiereComanda::TfrmCopiereComanda() : Form(QStringLiteral("frmCopiereComanda")) {
    setWindowTitle(QStringLiteral("Copiere Comanda"));
    auto* f = new QFormLayout(this);
    m_nr = new QLineEdit(this);
    m_nr->setObjectName(QStringLiteral("nr_doc"));
    f->addRow(QStringLiteral("Numar"), m_nr);
    m_data = new QDateEdit(this);
    m_data->setObjectName(QStringLiteral("data_doc"));
    m_data->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_data->setCalendarPopup(true);
    f->addRow(QStringLiteral("Data"), m_data);
    auto* b = commandButton(this, QStringLiteral("Genereaza"), {}, [this] { genereaza(); });
    f->addRow(b);
}

void TfrmCopiereComanda::propose(const DocumentKey& source, const QDate& data, const QString& nr) {
    m_source = source;
    m_data->setDate(data);
    m_nr->setText(nr);
}

QString TfrmCopiereComanda::genereaza() {
    QString nr;
    try {
        // Declared inside the try, so the cursor object is gone before the catch block shows its
        // message.
        BusyCursor busy;
        nr = roleConnection(ConnectionRole::ConQIR)
                 ->scalar(kCopy, {{QStringLiteral("pdata_doc_sursa"), Value(m_source.dataDoc)},
                                  {QStringLiteral("ptip_doc_sursa"), Value(m_source.tipDoc)},
                                  {QStringLiteral("pnr_doc_sursa"), Value(m_source.nrDoc)},
                                  {QStringLiteral("pdata_doc"), Value(m_data->date())},
                                  {QStringLiteral("pnr_doc"), Value(m_nr->text().trimmed())},
                                  {QStringLiteral("pemitent"), Value(profile().gEmitent)}})
                 .asString();
    } catch (const DbError& e) {
        // The early return skips close(), which leaves the entered number and date in place for
        // correction.
        dialogs().message(e.message(), MessageKind::Error);
        return {};
    }
    close();
    return nr;
}

} // namespace qir
