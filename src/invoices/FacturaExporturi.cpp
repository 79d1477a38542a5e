#include "invoices/FacturaExporturi.h"
#include "app/DocEditorWindow.h"
#include "app/EdiTransmission.h"
#include "app/WindowContracts.h"
#include "app/WindowRegistry.h"
#include "core/Dialogs.h"
#include "core/Shell.h"
#include "core/grid/GridExport.h"
#include "core/grid/GridView.h"
#include "invoices/InvoiceExportService.h"
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QSaveFile>

namespace qir {

QIR_REGISTER_WINDOW(TfrmFactCI_ExportExcel)
QIR_REGISTER_WINDOW(TfrmFactCI_ExportExcelDSV)

namespace {

const QString kNuEsteOperata = QStringLiteral("Factura nu este operata in stoc ! Nu se poate transmite.");

QueryWindowSpec exportExcelSpec() {
    QueryWindowSpec s("frmFactCI_ExportExcel", "frmFactCI_ExportExcel", "FactCI_ExportExcel");
    s.sql = QStringLiteral("select * from o_fact_export_excel(:pdata_doc, :ptip_doc, :pnr_doc)");
    s.params = {"pdata_doc", "ptip_doc", "pnr_doc"};
    s.exportOpen = true;
    s.print = true;
    s.filterRow = true;
    s.closeOnHide = true;
    return s;
}

QueryWindowSpec exportDsvSpec() {
    QueryWindowSpec s("frmFactCI_ExportExcelDSV", "frmFactCI_ExportExcelDSV", "AvzC_ExportExcel");
    s.sql = QStringLiteral("select * from o_fact_export_excel_dsv(:pdata_doc, :ptip_doc, :pnr_doc)");
    s.params = {"pdata_doc", "ptip_doc", "pnr_doc"};
    s.print = true;
    s.closeOnHide = true;
    s.commands = {
        {QStringLiteral("E&xportGridCSV"), [](TQueryWindow& w) { static_cast<TfrmFactCI_ExportExcelDSV&>(w).exportCsv(); }},
        {QStringLiteral("E&xportGridExcel"), [](TQueryWindow& w) { static_cast<TfrmFactCI_ExportExcelDSV&>(w).exportExcel(); }},
        {QStringLiteral("&Deschide"), [](TQueryWindow& w) {
             const QString f = static_cast<TfrmFactCI_ExportExcelDSV&>(w).sFileName;
             if (!f.isEmpty()) shell().execute(QStringLiteral("open"), f);
         }},
    };
    return s;
}

// The folder of the last retailer XML chosen in this run (empty at start).
QString& lastRetailerFolder() {
    static QString folder;
    return folder;
}

// The export window on the invoice: its parameters, its rows, the caption, modal.
void showOn(TQueryWindow& q, TDocEditorWindow& w, const QString& caption) {
    const DocumentKey k = w.key();
    q.setParam(QStringLiteral("pdata_doc"), k.dataDoc);
    q.setParam(QStringLiteral("ptip_doc"), k.tipDoc);
    q.setParam(QStringLiteral("pnr_doc"), k.nrDoc);
    q.load();
    q.setWindowTitle(caption);
    q.showModal();
}

} // namespace

TfrmFactCI_ExportExcel::TfrmFactCI_ExportExcel() : TQueryWindow(exportExcelSpec()) {}

TfrmFactCI_ExportExcelDSV::TfrmFactCI_ExportExcelDSV() : TQueryWindow(exportDsvSpec()) {
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("Ultimul fisier exportat:"), this));
    lblExportString = new QLabel(this);
    lblExportString->setObjectName(QStringLiteral("lblExportString"));
    bar->addWidget(lblExportString, 1);
    if (bottomBar()) bottomBar()->addLayout(bar);
}

bool TfrmFactCI_ExportExcelDSV::exportCsv() { return exportTo(true); }
bool TfrmFactCI_ExportExcelDSV::exportExcel() { return exportTo(false); }

bool TfrmFactCI_ExportExcelDSV::exportTo(bool csv) {
    const grid::ExportFormat format = csv ? grid::ExportFormat::Csv : grid::ExportFormat::Xlsx;
    const QString ext = grid::exportExtension(format);
    QString path = dialogs().saveFileName(QStringLiteral("Export"), QDir(QDir::tempPath()).filePath(QStringLiteral("ExportDSV.") + ext),
                                          grid::exportFormatTitle(format) + QStringLiteral(" (*.") + ext + QLatin1Char(')'));
    if (path.isEmpty()) return false;
    if (QFileInfo(path).suffix().compare(ext, Qt::CaseInsensitive) != 0) path += QLatin1Char('.') + ext;
    try {
        grid::GridExporter(grid(), format, true).write(path);
    } catch (const grid::ExportError& e) {
        throw UserError(QStringLiteral("Fisierul %1 nu poate fi scris: %2").arg(path, e.message()));
    }
    sFileName = path;
    lblExportString->setText(path);
    return true;
}

namespace invoices {

QString proposedRetailerXmlPath(const QString& nrDoc) {
    const QString name = QStringLiteral("factura") + nrDoc + QStringLiteral(".xml");
    const QString folder = lastRetailerFolder().isEmpty() ? QDir::tempPath() : lastRetailerFolder();
    return QDir(folder).filePath(name);
}

QByteArray retailerXmlFile(const QStringList& lines) {
    QByteArray out("\xEF\xBB\xBF");
    for (const QString& l : lines) out += l.toUtf8() + "\r\n";
    return out;
}

void exportExcel(TDocEditorWindow& w) {
    if (!w.hasDocument()) return;
    showOn(form<TfrmFactCI_ExportExcel>(), w, QStringLiteral("frmFactCI_ExportExcel"));
}

void exportExcelDsv(TDocEditorWindow& w) {
    if (!w.hasDocument()) return;
    if (InvoiceExportService(w.conn()).notOperatedInStock(w.key())) throw UserError(kNuEsteOperata);
    showOn(form<TfrmFactCI_ExportExcelDSV>(), w, QStringLiteral("frmFactCI_ExportExcelDSV"));
}

bool transmitereFacturaFtp(TDocEditorWindow& w) {
    if (!w.hasDocument()) return false;
    const DocumentKey k = w.key();
    const QString partener = w.header().asString(QStringLiteral("partener"));
    InvoiceExportService svc(w.conn());
    if (svc.partnerFtpHost(partener).isEmpty()) throw UserError(QStringLiteral("Nu aveti adresa ftp completata"));
    if (!svc.partnerHasFtpAccount(partener)) throw UserError(QStringLiteral("Nu aveti nume si parola completate"));
    const QStringList lines = svc.retailerXmlLines(k);
    const QString path = dialogs().saveFileName(QStringLiteral("Salvare factura XML"), proposedRetailerXmlPath(k.nrDoc),
                                                QStringLiteral("XML (*.xml)"));
    if (path.isEmpty()) return false;
    lastRetailerFolder() = QFileInfo(path).absolutePath();
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(retailerXmlFile(lines)) < 0 || !f.commit())
        throw UserError(QStringLiteral("Fisierul %1 nu poate fi scris: %2").arg(path, f.errorString()));
    try {
        BusyCursor busy;
        contractOf<EdiTransmission>(QStringLiteral("TfrmProcEdi")).retailerInvoiceFtp(w.conn(), partener, path);
    } catch (const UserError& e) {
        dialogs().message(e.text(), MessageKind::Error);
    }
    dialogs().message(QStringLiteral("S-a  scris ") + QDir::toNativeSeparators(path));
    return true;
}

void addExportCommands(DocEditorSpec& s, bool older) {
    if (!older)
        s.menu << DocCommand{QStringLiteral("ExportExcel"), true, [](TDocEditorWindow& w) { exportExcel(w); }}
               << DocCommand{QStringLiteral("ExportExcelDSV"), true, [](TDocEditorWindow& w) { exportExcelDsv(w); }};
    s.menu << DocCommand{QStringLiteral("Transmitere factura prin FTP"), true,
                         [](TDocEditorWindow& w) { transmitereFacturaFtp(w); }};
}

} // namespace invoices
} // namespace qir
