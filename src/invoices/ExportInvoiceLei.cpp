/*
 * Issues the internal invoice in lei for an export invoice open in the document editor, and lists
 * the documents already based on it. The generate command checks the accounting date, looks for an
 * existing counterpart, asks for a number and then passes the source key and header values to one
 * database function. Both commands go through the same lookup window: one loads it merely to test
 * for rows, the other shows it. Each returns quietly if the editor has no document.
 */
#include "invoices/ExportInvoiceLei.h"
#include "app/families/WindowDataset.h"
#include "app/services/AppService.h"
#include "app/families/DocEditorWindow.h"
#include "app/door/DocumentContracts.h"
#include "app/door/WindowContracts.h"
#include "app/door/WindowRegistry.h"
#include "core/Connection.h"
#include "core/Dataset.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/SqlCatalog.h"
#include "core/grid/GridWidget.h"
#include "core/DocumentKeyParams.h"
#include "invoices/DetailGrids.h"
#include <QDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qir {

QIR_REGISTER_WINDOW(TfrmEmitFactLei)
QIR_REGISTER_WINDOW(TfrmFactLeiCoresp)

namespace {
// The placeholder names must match the names bound in ExportLeiService::generate(). The first
// three parameters are the key of the new document, the _sursa three are the key of the export
// invoice.
const QString kGenerate = QStringLiteral(
    "select o_cl_gen_factci_din_factce(:data_doc, :tip_doc, :nr_doc, :emitent, :operator, :data_doc_sursa, "
    ":tip_doc_sursa, :nr_doc_sursa, :tip_doc_fel, :partener)");
// the lookup's grid query
const QString kLookup = QStringLiteral(
    "select data_doc, tip_doc, nr_doc, partener from doc where data_doc_baza = :data_doc and tip_doc_baza = :tip_doc "
    "and nr_doc_baza = :nr_doc order by data_doc, tip_doc, nr_doc");
QIR_SQL_STATEMENT("invoices", "exportLei/o_cl_gen_factci_din_factce", kGenerate, "o_cl_gen_factci_din_factce")
QIR_SQL_STATEMENT("invoices", "exportLei/dsDoc_LookUp", kLookup)
} // namespace

QString ExportLeiService::generate(const DocumentKey& e, const QString& nr, const QString& emitent,
                                   const QString& operatorName, const QString& tipDocFel, const QString& partener) {
    // The new document takes its date from the source and the fixed type FactCI, so e.dataDoc is
    // bound twice. The rest of its key is the number the operator confirmed. The single result,
    // read as text, is what the caller shows in its closing message.
    return m_c
        .scalar(kGenerate, {{QStringLiteral("data_doc"), e.dataDoc},
                            {QStringLiteral("tip_doc"), QStringLiteral("FactCI")},
                            {QStringLiteral("nr_doc"), nr},
                            {QStringLiteral("emitent"), emitent},
                            {QStringLiteral("operator"), operatorName},
                            {QStringLiteral("data_doc_sursa"), e.dataDoc},
                            {QStringLiteral("tip_doc_sursa"), e.tipDoc},
                            {QStringLiteral("nr_doc_sursa"), e.nrDoc},
                            {QStringLiteral("tip_doc_fel"), tipDocFel},
                            {QStringLiteral("partener"), partener}})
        .asString();
}

TfrmEmitFactLei::TfrmEmitFactLei() : Form(QStringLiteral("frmEmitFactLei")) {
    setWindowTitle(QStringLiteral("Generare Factura in Lei"));
    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    nr = new QLineEdit(this);
    nr->setObjectName(QStringLiteral("nr_doc"));
    nr->setMaxLength(15);
    f->addRow(QStringLiteral("NrDoc"), nr);
    v->addLayout(f);
    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    v->addWidget(ok);
}

TfrmFactLeiCoresp::TfrmFactLeiCoresp() : Form(QStringLiteral("frmFactLeiCoresp")) {
    setWindowTitle(QStringLiteral("FactLeiCoresp"));
    m_lookup = windowDataset(*this, QStringLiteral("dsDoc_LookUp"), kLookup, ConnectionRole::ConQIR);
    auto* v = new QVBoxLayout(this);
    auto* grid = invoices::addGrid(this, QStringLiteral("gridDoc_LookUp"), m_lookup,
                                   {"data_doc", "tip_doc", "nr_doc", "partener"});
    emit grid->grid().columnsChanged();
    grid->setReadOnly(true);
    v->addWidget(grid, 1);
    auto* b = commandButton(this, QStringLiteral("Vizualizare FactLeiCoresp"), QStringLiteral("btnVizualizare"),
                            [this] { vizualizare(); });
    v->addWidget(b);
    resize(520, 300);
}

void TfrmFactLeiCoresp::load(const DocumentKey& e) {
    // Close first, then rebind, then open, so the rows belong to the invoice just given and not to
    // one viewed earlier.
    m_lookup->close();
    bindDocumentKey(*m_lookup, e);
    m_lookup->open();
}

bool TfrmFactLeiCoresp::areCorespondenta(const DocumentKey& e) {
    // The test loads the window's own dataset without showing the window. The show command calls
    // load() again, so the rows left here do not matter to it.
    TfrmFactLeiCoresp& w = form<TfrmFactLeiCoresp>();
    w.load(e);
    return !w.m_lookup->isEmpty();
}

void TfrmFactLeiCoresp::vizualizare() {
    // With no open lookup or no row there is no key to read, so the button does nothing.
    if (!m_lookup->isActive() || m_lookup->isEmpty()) return;
    contractOf<DocumentEditorWindow>(win::TfrmClientFacturiInterne)
        .show({m_lookup->asDate(QStringLiteral("data_doc")), m_lookup->asString(QStringLiteral("tip_doc")),
               m_lookup->asString(QStringLiteral("nr_doc"))},
              OpenMode::Modeless);
}

namespace exportlei {

void generate(TDocEditorWindow& w) {
    if (!w.hasDocument()) return;
    const DocumentKey k = w.key();
    const Dataset& h = w.header();
    const QDate lock = w.profile().gDataCOContabilitate;
    // An unset accounting date disables this check. The comparison is strict: with the 10th as the
    // accounting date, an invoice dated the 9th is refused and one dated the 10th goes on.
    if (lock.isValid() && k.dataDoc < lock) {
        dialogs().message(QStringLiteral("Operatiune refuzata! Data Document anterioara datei contabilitatii"));
        return;
    }
    if (TfrmFactLeiCoresp::areCorespondenta(k)) {
        dialogs().message(QStringLiteral("Aceasta Factura are deja Corespondenta in Lei !"));
        return;
    }
    auto& d = form<TfrmEmitFactLei>();
    d.nr->setText(AppService(w.session())
                      .genCalcNrDoc(QStringLiteral("FactCI"), h.asString(QStringLiteral("emitent")),
                                    h.asString(QStringLiteral("magazie_sursa")), k.dataDoc));
    if (d.showModal() != QDialog::Accepted) return;
    // Blanks around the number are dropped before the test, so a field holding just spaces counts
    // as empty and nothing is generated.
    const QString nr = d.nr->text().trimmed();
    if (nr.isEmpty()) {
        dialogs().message(QStringLiteral("Numar Factura Lei Necompletat"));
        return;
    }
    const QString made = ExportLeiService(w.conn()).generate(
        k, nr, h.asString(QStringLiteral("emitent")), h.asString(QStringLiteral("operator")),
        h.asString(QStringLiteral("tip_doc_fel")), h.asString(QStringLiteral("partener")));
    dialogs().message(QStringLiteral("S-a generat Factura in Lei ") + made);
}

void show(TDocEditorWindow& w) {
    if (!w.hasDocument()) return;
    auto& l = form<TfrmFactLeiCoresp>();
    // The rows are read again at each call, so a counterpart generated since the last viewing
    // appears.
    l.load(w.key());
    l.showModal();
}

} // namespace exportlei

} // namespace qir
