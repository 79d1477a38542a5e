/*
 * Shows the key of one document, a read-only comparison grid and a grid of scans that can be
 * corrected, and runs the database functions that work from those scans. openOn only stores the
 * key; FormShow writes it into the boxes and has reopen bind it to both datasets, so openOn must
 * come before the window is shown. The three generating buttons meet in runOnScans, which posts a
 * pending edit, calls the service and reads both lists again. A successful export leaves its path
 * in a label, which is also where lastExport reads it.
 */
#include "stock/FrmVerifStocTerminaleMobile.h"
#include "stock/StockGrid.h"
#include "stock/StockService.h"
#include "app/door/WindowRegistry.h"
#include "app/families/GridButtons.h"
#include "core/Dataset.h"
#include "core/Session.h"
#include "core/Dialogs.h"
#include "core/grid/GridExport.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "core/DocumentKeyParams.h"
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qir {

namespace {
void addButton(QWidget* parent, QLayout* lay, const QString& caption, std::function<void()> f) {
    auto* b = new QPushButton(caption, parent);
    // A push button inside a QDialog is auto-default unless told otherwise, and Enter could then
    // start a generation by mistake.
    b->setAutoDefault(false);
    // f is captured by value because the click comes long after this function has returned.
    QObject::connect(b, &QPushButton::clicked, parent, [f] { runGuarded(f); });
    lay->addWidget(b);
}
} // namespace

TfrmVerifStocTerminaleMobile::TfrmVerifStocTerminaleMobile() : Form(QStringLiteral("frmVerifStocTerminaleMobile")) {
    setWindowTitle(QStringLiteral("Verificare stoc cu terminale mobile"));
    Connection* c = roleConnection(ConnectionRole::PgConn);
    m_verif = new Dataset(c, QStringLiteral("select * from view_scanare_stoc(:pdata_doc, :ptip_doc, :pnr_doc)"), this);
    m_verif->setObjectName(QStringLiteral("dsVerifStocTerminaleMobile"));
    // The left join keeps a scan whose bar code belongs to no article; it is listed with an empty
    // articol and can still be corrected.
    m_scans = new Dataset(c, QStringLiteral(R"(
select t.id_tranz, t.data_doc, t.tip_doc, t.nr_doc, t.cod_bare, t.cant, t.emitent, t.id_terminal, a.articol
  from doc_poz_marfa_tm t
  left join articol a on a.cod_bare = t.cod_bare
 where t.data_doc = :pdata_doc and t.tip_doc = :ptip_doc and t.nr_doc = :pnr_doc
 order by a.articol, t.id_tranz)"),
                          this);
    m_scans->setObjectName(QStringLiteral("dsDocPozMarfaTM"));
    // articol comes from the joined table, so edits are directed at doc_poz_marfa_tm by id_tranz,
    // and articol is locked on the next line.
    m_scans->setUpdateTable(QStringLiteral("doc_poz_marfa_tm"), {QStringLiteral("id_tranz")});
    setFieldReadOnly(*m_scans, QStringLiteral("articol"), true);
    watchDataset(m_scans);
    setCloseText(CloseText::ApasatiCommit);

    auto* root = new QVBoxLayout(this);
    auto* keys = new QHBoxLayout;
    // The boxes hold date, kind and number in this order; FormShow fills them by index.
    for (int i = 0; i < 3; ++i) {
        m_key[i] = new QLineEdit(this);
        m_key[i]->setReadOnly(true);
        keys->addWidget(m_key[i]);
    }
    root->addLayout(keys);
    m_gridVerif =
        fieldGrid(this, m_verif, "gridVerifStoc", {"articol", "cant", "cant_scanata", "cod_bare", "locatie_linie"});
    m_gridVerif->setReadOnly(true);
    m_gridVerif->setFilterRowVisible(true);
    root->addWidget(m_gridVerif, 2);
    auto* gs = fieldGrid(this, m_scans, "gridDocPozMarfaTM",
                         {"articol", "id_tranz", "cant", "cod_bare", "emitent", "id_terminal"});
    gs->grid().column(QStringLiteral("articol"))->readOnly = true;
    gs->grid().column(QStringLiteral("id_tranz"))->readOnly = true;
    // The readOnly flags were set straight on the column objects, so the change has to be
    // announced by hand.
    emit gs->grid().columnsChanged();
    gs->setFilterRowVisible(true);
    gs->setAppendAllowed(false);
    root->addWidget(gs, 1);
    auto* bar = new QHBoxLayout;
    addButton(this, bar, QStringLiteral("Genereaza pozitii document(+)"), [this] { genereazaPozitii(true); });
    addButton(this, bar, QStringLiteral("Genereaza pozitii document(-)"), [this] { genereazaPozitii(false); });
    addButton(this, bar, QStringLiteral("Scrie cant faptica in inventar"), [this] { scrieFaptic(); });
    addButton(this, bar, QStringLiteral("Export to CSV"), [this] { exportCsv(); });
    bar->addWidget(new QLabel(QStringLiteral("Ultimul fisier exportat:"), this));
    m_lblExport = new QLabel(this);
    m_lblExport->setObjectName(QStringLiteral("lblExportString"));
    bar->addWidget(m_lblExport, 1);
    // the last exported file opened by the shell (nothing before an export)
    auto* open = new QPushButton(QStringLiteral("&Deschide"), this);
    open->setObjectName(QStringLiteral("btnDeschide"));
    open->setAutoDefault(false);
    // The path is read at the click, not when the button is built, so the latest export is the one
    // opened.
    connect(open, &QPushButton::clicked, this, [this] { runGuarded([this] { openExportedFile(lastExport()); }); });
    bar->addWidget(open);
    root->addLayout(bar);
}

void TfrmVerifStocTerminaleMobile::openOn(const DocumentLineRef& ref) {
    pDataDoc = ref.dataDoc;
    pTipDoc = ref.tipDoc;
    pNrDoc = ref.nrDoc;
}

void TfrmVerifStocTerminaleMobile::reopen() {
    for (Dataset* d : {m_verif, m_scans}) {
        // Closed first, so that the rows come from a fresh run with the key just bound and never
        // from the previous document.
        d->close();
        bindDocumentKey(*d, {pDataDoc, pTipDoc, pNrDoc}, kProcDocKeyNames);
        d->open();
    }
}

void TfrmVerifStocTerminaleMobile::FormShow() {
    m_key[0]->setText(pDataDoc.toString(QStringLiteral("dd.MM.yyyy")));
    m_key[1]->setText(pTipDoc);
    m_key[2]->setText(pNrDoc);
    reopen();
}

void TfrmVerifStocTerminaleMobile::FormClose() {
    m_verif->close();
    m_scans->close();
}

// A generation from the scans: the corrections saved, the function run on
// the document, both lists read again, then the operator told.
void TfrmVerifStocTerminaleMobile::runOnScans(const QString& function, const Value& cantPlus, const QString& done) {
    // A correction still being typed is saved first; otherwise the function would work on the
    // quantity stored before it.
    if (m_scans->isEditing()) m_scans->post();
    {
        // The inner block ends before the message, so the busy cursor is gone while the operator
        // reads it.
        BusyCursor busy;
        StockService(m_verif->connection()).generateFromScans(function, {pDataDoc, pTipDoc, pNrDoc}, cantPlus);
        reopen();
    }
    dialogs().message(done);
}

void TfrmVerifStocTerminaleMobile::genereazaPozitii(bool plus) {
    runOnScans(QStringLiteral("o_gen_doc_poz_scanate_terminale_mobile"), Value(plus),
               QStringLiteral("Pozitiile documentului au fost generate"));
}

void TfrmVerifStocTerminaleMobile::scrieFaptic() {
    // The empty Value stands where genereazaPozitii passes its plus or minus flag.
    runOnScans(QStringLiteral("o_gen_inv_faptic_scanari"), Value(),
               QStringLiteral("Cantitatea faptica din inventar a fost actualizata conform scanarilor."));
}

QString TfrmVerifStocTerminaleMobile::lastExport() const { return m_lblExport->text(); }

QString TfrmVerifStocTerminaleMobile::exportCsv() {
    // The Temp variable wins when it is set; Qt's own temporary folder is only the fallback.
    const QString temp = qEnvironmentVariable("Temp", QDir::tempPath());
    QString name = dialogs().saveFileName(QStringLiteral("Export to CSV"),
                                          QDir(temp).filePath(QStringLiteral("ExportGrid")), QStringLiteral("*.csv"));
    if (name.isEmpty()) return {};
    // The ending is cut and added again, so "stoc", "stoc.csv" and "stoc.CSV" all become
    // "stoc.csv", while "stoc.txt" becomes "stoc.txt.csv".
    if (name.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)) name.chop(4);
    const QString file = name + QStringLiteral(".csv");
    try {
        // An ExportError is reported here and gives an empty result, just as a cancel does; the
        // label then still names the previous successful export.
        grid::GridExporter(m_gridVerif->grid(), grid::ExportFormat::Csv).write(file);
    } catch (const grid::ExportError& e) {
        dialogs().message(QStringLiteral(" Eroare la export in Csv ExportError cu mesajul:  ") + e.message(),
                          MessageKind::Error);
        return {};
    }
    dialogs().message(QStringLiteral(" Export reusit in ") + file);
    m_lblExport->setText(file);
    return file;
}

QIR_REGISTER_WINDOW(TfrmVerifStocTerminaleMobile)

} // namespace qir
