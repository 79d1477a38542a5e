/*
 * Offers a dataset export to Excel and a fiscal code check, reached through one lazily made object
 * and one free function. The global frmProc is filled by ensureFrmProc and emptied again by the
 * destructor, so code that may come first should go through the function and not the pointer.
 */
#include "integrations/FrmProc.h"
#include "core/grid/GridExport.h"
#include "core/grid/GridView.h"

#include <QCoreApplication>
#include <QDate>

namespace qir {

TfrmProc* frmProc = nullptr;

TfrmProc& ensureFrmProc() {
    // The application object becomes the parent and deletes the instance at its end, so it must
    // exist before the first call.
    if (!frmProc) frmProc = new TfrmProc(QCoreApplication::instance());
    return *frmProc;
}

TfrmProc::TfrmProc(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("frmProc")); }

TfrmProc::~TfrmProc() {
    // Only the shared instance resets the pointer; destroying a separately made TfrmProc leaves it
    // alone.
    if (frmProc == this) frmProc = nullptr;
}

void TfrmProc::dsouToExcel(Dataset& dsou, const QString& fileName) {
    const int keep = dsou.recNo();
    {
        grid::GridView g; // one column per field, freed at the end
        g.setDataset(&dsou, true);
        // Every column is made visible so that fields hidden by default are exported too.
        for (int c = 0; c < g.columnCount(); ++c) g.column(c).visible = true;
        grid::GridExporter exporter(g, grid::ExportFormat::Xlsx, true);
        exporter.write(fileName + QStringLiteral(".xlsx"));
    }
    // The export walks through the rows, so the earlier position is restored if it is still valid;
    // -1, as for a dataset without a current row, is left out.
    if (keep >= 0 && keep < dsou.recordCount() && dsou.recNo() != keep) dsou.moveTo(keep);
}

// ---------------------------------------------------------------- VAT register

void proc_VerifANAF(QString& mesajEroare, QString& raspuns, const QString& cui) {
    // Both outputs are cleared first and raspuns is assigned only on success, so a reused string
    // cannot keep an old answer.
    mesajEroare.clear();
    raspuns.clear();
    try {
        const QString digits = cuiDeTrimis(cui);
        AnafTvaClient client;
        raspuns = QString::fromUtf8(client.raspuns(digits, QDate::currentDate()));
    } catch (const WebServiceError& e) {
        using K = WebServiceError::Kind;
        // the register's own refusals keep their text; the transport's are named
        mesajEroare = e.kind() == K::Refused || e.kind() == K::Answer
                          ? e.text()
                          : QStringLiteral("(proc_VerifANAF) - ") + e.text();
    }
}

} // namespace qir
