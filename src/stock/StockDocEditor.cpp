/*
 * Gives stock document editors the steps they run on their current document: listing and printing
 * web templates, stamping the listing date, running local reports, starting and showing scans. The
 * template combo is built in the constructor but filled only in FormShow, and printWebService
 * reads its current text, so the form has to be shown before a print can find a template. The
 * commission window at the end works on its own: showOn keeps the document key and its FormShow
 * binds that key to the members' dataset, while rows added there copy the same key.
 */
#include "stock/StockDocEditor.h"
#include "app/services/LocalReport.h"
#include "app/door/WindowContracts.h"
#include "app/families/DocPickSources.h"
#include "app/door/WindowRegistry.h"
#include "app/windows/FrmAlegeTipizat.h"
#include "app/windows/FrmProcedures.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "core/DocumentKeyParams.h"
#include <QComboBox>
#include <QGroupBox>
#include <QVBoxLayout>

namespace qir {

namespace stockdoc {

// hasDocument() is tested first, so the header is read only when there is a document; without one
// the answer is false.
bool isSet(const TDocEditorWindow& w, const char* field) {
    return w.hasDocument() && !w.header().isNull(QString::fromLatin1(field));
}

void reopen(Dataset& ds) {
    ds.close();
    ds.open();
}

// The sets are closed before m_after runs, so the callback finds them closed. A destructor is
// noexcept by default, so an exception leaving the callback would end the program.
CloseAtEnd::~CloseAtEnd() {
    for (Dataset* d : m_sets) d->close();
    if (m_after) m_after();
}

DocPicker workPointPicker() {
    DocPicker pl = headerPicker("eu_punct_lucru", win::TfrmEu_punct_lucru, {{"eu_punct_lucru", "eu_punct_lucru"}});
    // An empty text lets the pick go on. The profile flag is read when refuse is called, not when
    // the picker is built.
    pl.refuse = [](const TDocEditorWindow& w) {
        return w.profile().gDaNuSchimbarePL
                   ? QString()
                   : QStringLiteral("Nu sunteti un emitent cu drept de schimbare punct de lucru pe document");
    };
    return pl;
}

void startScanning(TDocEditorWindow& w) {
    // A start date already present is kept, so a second call changes nothing.
    if (!w.hasDocument() || !w.header().isNull(QStringLiteral("data_incepe_scanare"))) return;
    // edit() is called only when the header is not in edit mode yet, so an edit in progress goes
    // on. Nothing here posts the row: the date stays a pending change.
    if (!w.header().isEditing()) w.header().edit();
    w.header().setValue(QStringLiteral("data_incepe_scanare"), QDate::currentDate());
}

void showScans(TDocEditorWindow& w) {
    if (!w.hasDocument()) return;
    const DocumentKey k = w.key();
    // The key is handed over first, because the modal call returns only after the window has been
    // closed.
    contractOf<DocumentSideWindow>(win::TfrmVerifStocTerminaleMobile).openOn({k.dataDoc, k.tipDoc, k.nrDoc, 0, QString()});
    windowOf(win::TfrmVerifStocTerminaleMobile).showModal();
}

} // namespace stockdoc

TStockDocEditor::TStockDocEditor(DocEditorSpec spec, Options options, QWidget* parent)
    : TDocEditorWindow(std::move(spec), parent), m_options(std::move(options)) {
    auto* box = new QGroupBox(m_options.webCaption, this);
    auto* bl = new QVBoxLayout(box);
    m_webTemplates = new QComboBox(box);
    m_webTemplates->setObjectName(QStringLiteral("cbTipizatWeb"));
    bl->addWidget(m_webTemplates);
    // Inserting at count() - 1 puts the group just before the column's last item.
    commandColumn()->insertWidget(commandColumn()->count() - 1, box);
}

void TStockDocEditor::FormShow() {
    TDocEditorWindow::FormShow();
    // Without the clear a second FormShow would add the same templates again.
    m_webTemplates->clear();
    // Only templates flagged da_nu_r_java_service are taken, and the item text is the very name
    // printWebService sends to the procedures window.
    for (const TipizatAles& t : TfrmAlegeTipizat::tipizate(docSpec().tipDoc, false))
        if (t.da_nu_r_java_service) m_webTemplates->addItem(t.r_java_service);
    if (m_webTemplates->count() > 0) m_webTemplates->setCurrentIndex(0);
}

void TStockDocEditor::printWebService() {
    BusyCursor busy;
    // With webPrintGuardsLines set, hasPendingEdits() decides; otherwise only a header in edit
    // mode stops the print. This check and the template check tell the operator why, while a
    // missing document returns silently.
    if (m_options.webPrintGuardsLines ? hasPendingEdits() : header().isEditing()) {
        dialogs().message(closeTextOf(CloseText::TastatiComit));
        return;
    }
    if (m_webTemplates->currentText().isEmpty()) {
        dialogs().message(QStringLiteral("Nu aveti nici un tipizat pentru raport!"));
        return;
    }
    if (!hasDocument()) return;
    // The hook runs after every check has passed and before the key is read, so it is not called
    // for a refused print.
    beforeWebPrint();
    const DocumentKey k = key();
    const QString name = m_webTemplates->currentText();
    const QString err = ensureFrmProcedures(session()).printDocNume(k.dataDoc, k.tipDoc, k.nrDoc, true, name, name,
                                                                    QStringLiteral("Open"), 1);
    Q_UNUSED(err); // the procedures window shows its own failures
}

void TStockDocEditor::runReport(const QString& project, const QString& name, const report::ReportData& data) {
    // A null runner in the options falls back to a default LocalReportRunner.
    runLocalReport(project, name, data, m_options.runner ? *m_options.runner : LocalReportRunner(), this);
}

Dataset* TStockDocEditor::printSet(const char* name, const QString& sql) {
    // The set is returned unopened, with the editor as its parent: callers open and close it but
    // do not delete it.
    auto* ds = new Dataset(header().connection(), sql, this);
    ds->setObjectName(QString::fromLatin1(name));
    return ds;
}

void TStockDocEditor::stampListing(const Value& when) {
    // A header in edit mode is left alone, since the post() below would save the operator's
    // unfinished changes along with the date.
    if (!hasDocument() || header().isEditing()) return;
    header().edit();
    header().setValue(QStringLiteral("data_listare"), when);
    header().post();
}

// ----------------------------------------------------------------- reception commission

TDocCommissionWindow::TDocCommissionWindow(const QString& name, bool appendAllowed) : Form(name) {
    setWindowTitle(QStringLiteral("Comisia de receptie"));
    m_ds = new Dataset(roleConnection(ConnectionRole::PgConn),
                       QStringLiteral("select * from doc_comisie_receptie where data_doc =:data_doc and "
                                      "tip_doc = :tip_doc and nr_doc=:nr_doc order by scv"),
                       this);
    m_ds->setObjectName(QStringLiteral("dsComisiaReceptie"));
    // The document key and scv together identify a member's row when changes are written.
    m_ds->setUpdateTable(QStringLiteral("doc_comisie_receptie"), {QStringLiteral("data_doc"), QStringLiteral("tip_doc"),
                                                                  QStringLiteral("nr_doc"), QStringLiteral("scv")});
    m_ds->onNewRecord += [this](Dataset& d) {
        if (!m_key.dataDoc.isValid() || m_key.nrDoc.isEmpty()) throw AbortSilently(); // no document
        d.setValue(QStringLiteral("data_doc"), m_key.dataDoc);
        d.setValue(QStringLiteral("tip_doc"), m_key.tipDoc);
        d.setValue(QStringLiteral("nr_doc"), m_key.nrDoc);
        int scv = 0; // after the largest: a deleted member's number is not given again
        for (int r = 0; r < d.recordCount(); ++r) scv = std::max(scv, d.valueAt(r, QStringLiteral("scv")).asInt());
        // With members numbered 1, 2 and 5 the new row gets 6; in an empty list the loop leaves
        // scv at 0 and the first row gets 1.
        d.setValue(QStringLiteral("scv"), scv + 1);
    };
    auto* root = new QVBoxLayout(this);
    auto* grid = new grid::GridWidget(this);
    grid->setObjectName(QStringLiteral("gridComisie"));
    grid->setDataset(m_ds, false);
    grid->grid().addColumn(QStringLiteral("scv"), QStringLiteral("scv"));
    grid->grid().addColumn(QStringLiteral("nume_persoana"), QStringLiteral("nume_persoana")).width = 300;
    emit grid->grid().columnsChanged();
    grid->setEnterMovesToNextCell(true);
    if (appendAllowed) grid->setAppendAllowed(true);
    root->addWidget(grid);
    watchDataset(m_ds, grid);
}

void TDocCommissionWindow::showOn(const DocumentKey& key) {
    m_key = key;
    showModal();
}

void TDocCommissionWindow::FormShow() {
    // Closing before binding lets one window serve several documents: the rows are read again for
    // the key last given to showOn.
    m_ds->close();
    bindDocumentKey(*m_ds, m_key);
    m_ds->open();
}

} // namespace qir
