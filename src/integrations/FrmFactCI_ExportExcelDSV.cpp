/*
 * Shows the lines of one document in a fixed column layout and writes the grid to a CSV or Excel
 * file. openOn puts the document's key into the three query parameters and picks the caption; the
 * two commands of the spec then call exportGrid, which differs between them only in format and
 * extension. The export asks for a file name, writes what the grid holds and keeps the path in
 * sFileName, which stays empty after a cancelled or failed export.
 */
#include "integrations/FrmFactCI_ExportExcelDSV.h"
#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"
#include "core/grid/GridExport.h"
#include "core/grid/GridWidget.h"
#include <QDir>
#include <QFileInfo>
#include <QLabel>

namespace qir {

QIR_REGISTER_WINDOW(TfrmFactCI_ExportExcelDSV)

static QueryWindowSpec exportDsvSpec() {
    QueryWindowSpec s("frmFactCI_ExportExcelDSV", "Export Excel DSV", "AvzC_ExportExcel");
    // A line is repeated for each stock row it took from: a line of 10 taken as 6 and 4 gives two
    // rows with those quantities and their own lot and expiry. A line without stock rows still
    // gives one row, with its own cant and no lot, thanks to the left joins and the coalesce. The
    // lateral join with limit 1 keeps several awb records of the same number from multiplying the
    // rows. An empty county becomes null through nullif, so concat_ws leaves out both it and the
    // "; " before it.
    s.sql = QStringLiteral(R"(
select 'C' || d.doc_id as doc_id_dsv, p.gr_partener as categorie, d.partener as client,
       concat_ws('; ', coalesce(pl.localit_punct_lucru, p.localit),
                 nullif(coalesce(p.adr_judet, p.judet_ro, p.adr_cod_iso_judet), '')) as localitatel,
       d.nr_doc as nrdoc, a.cod_art as codinterna, coalesce(s.cant, x.cant) as cant, x.articol,
       x.detaliu_articol as obsarticol,
       coalesce(nullif(pl.adresa_punct_lucru, ''), nullif(p.adresa, ''),
                nullif(concat_ws(', ', p.localit, p.adr_judet, p.adr_cod_iso_judet, p.strada, p.nr_strada), '')) as adresa,
       a.cod_ean as cod, d.obs_txt as observatii, d.data_doc as dataprocesare, d.tip_doc, x.awb, w.firma_curier,
       i.lot, i.data_expirare, d.data_livrare, d.doc_id
  from doc_poz x
  join doc d on d.data_doc = x.data_doc and d.tip_doc = x.tip_doc and d.nr_doc = x.nr_doc
  left join articol a on a.articol = x.articol
  left join partener p on p.partener = d.partener
  left join partener_punct_lucru pl on pl.partener = d.partener and pl.partener_punct_lucru = d.partener_punct_lucru
  left join lateral (select firma_curier from awb where awb.awb = x.awb order by awb.id limit 1) w on true
  left join doc_poz_stoc s on s.data_doc_e = x.data_doc and s.tip_doc_e = x.tip_doc and s.nr_doc_e = x.nr_doc
                          and s.scv_e = x.scv
  left join doc_poz i on i.data_doc = s.data_doc_i and i.tip_doc = s.tip_doc_i and i.nr_doc = s.nr_doc_i
                     and i.scv = s.scv_i
 where x.data_doc = :pdata_doc and x.tip_doc = :ptip_doc and x.nr_doc = :pnr_doc
 order by x.scv, x.articol, i.data_expirare)");
    // These names must match the placeholders in the where clause and the names used in
    // setDocument.
    s.params = {"pdata_doc", "ptip_doc", "pnr_doc"};
    // The select returns the identifier twice: doc_id_dsv carries the "C" prefix and is captioned
    // doc_id, while the plain doc_id at the end of the list is the field exportGrid reads for the
    // file name.
    s.columns = {{"doc_id_dsv", "doc_id"},
                 {"categorie", "Categorie"},
                 {"client", "Client"},
                 {"localitatel", "LocalitateL"},
                 {"nrdoc", "NrDoc"},
                 {"codinterna", "CodInternA"},
                 {"cant", "Cant"},
                 {"articol", "Articol"},
                 {"obsarticol", "ObsArticol"},
                 {"adresa", "Adresa"},
                 {"cod", "Cod"},
                 {"observatii", "Observatii"},
                 {"dataprocesare", "DataProcesare"},
                 {"tip_doc", "TipDoc"},
                 {"awb", "AWB"},
                 {"firma_curier", "FirmaCurier"},
                 {"lot", "batch"},
                 {"data_expirare", "data_expirare"},
                 {"data_livrare", "data_livrare"},
                 {"doc_id", "doc_id", true}};
    s.filterRow = true;
    s.print = true;
    s.exportOpen = true;
    s.closeOnHide = true;
    s.commands = {{QStringLiteral("E&xportGridCSV"),
                   [](TQueryWindow& w) { static_cast<TfrmFactCI_ExportExcelDSV&>(w).exportGrid(true); }},
                  {QStringLiteral("E&xportGridExcel"),
                   [](TQueryWindow& w) { static_cast<TfrmFactCI_ExportExcelDSV&>(w).exportGrid(false); }}};
    return s;
}

TfrmFactCI_ExportExcelDSV::TfrmFactCI_ExportExcelDSV() : TQueryWindow(exportDsvSpec()) {}

// The three values form one key, so they are set together; leaving one out would mix the old
// document with the new one.
void TfrmFactCI_ExportExcelDSV::setDocument(const DocumentKey& k) {
    setParam(QStringLiteral("pdata_doc"), Value(k.dataDoc));
    setParam(QStringLiteral("ptip_doc"), Value(k.tipDoc));
    setParam(QStringLiteral("pnr_doc"), Value(k.nrDoc));
}

// Only the tip_doc AVZ_C gets the caption of the delivery note; every other kind gets the general
// one.
void TfrmFactCI_ExportExcelDSV::openOn(const DocumentLineRef& ref) {
    setDocument({ref.dataDoc, ref.tipDoc, ref.nrDoc});
    setWindowTitle(ref.tipDoc == QLatin1String("AVZ_C") ? QStringLiteral("Export Excel DSV aviz")
                                                        : QStringLiteral("Export Excel DSV"));
}

void TfrmFactCI_ExportExcelDSV::exportGrid(bool csv) {
    // Cleared first, so a path from an earlier export cannot pass for the result of this one if
    // the user cancels or the export fails.
    sFileName.clear();
    const QString ext = csv ? QStringLiteral("csv") : QStringLiteral("xlsx");
    // The id comes from the current row, which is enough because all the rows belong to one
    // document. For doc_id 15 the proposed name is C15 in the temporary folder; an empty grid
    // proposes just C.
    const QString id = ds().isEmpty() ? QString() : ds().value(QStringLiteral("doc_id")).asString();
    const QString proposed = QDir(QDir::tempPath()).filePath(QStringLiteral("C") + id);
    QString chosen = dialogs().saveFileName(QStringLiteral("Export"), proposed, QStringLiteral("*.") + ext);
    if (chosen.isEmpty()) return;
    const QFileInfo fi(chosen);
    // The extension always follows the chosen format: for Excel, C15.xls becomes C15.xlsx, and a
    // bare C15 becomes C15.xlsx too. completeBaseName drops only the part after the last dot, so
    // C15.old.csv keeps C15.old.
    chosen = fi.path() + QLatin1Char('/') + fi.completeBaseName() + QLatin1Char('.') + ext;
    try {
        grid::GridExporter e(grid(), csv ? grid::ExportFormat::Csv : grid::ExportFormat::Xlsx, true);
        grid::runExportInBackground(e, chosen);
    } catch (const grid::ExportError& err) {
        dialogs().message(
            (csv ? QStringLiteral(" Eroare la export in csv ") : QStringLiteral(" Eroare la export in xls ")) +
                QStringLiteral("ExportError cu mesajul:  ") + err.message(),
            MessageKind::Error);
        return;
    }
    // Set after the export has returned without an error, so a path in sFileName means the file
    // was written.
    sFileName = chosen;
    dialogs().message(QStringLiteral(" Export reusit in ") + sFileName);
    // The label is optional, hence the test before its text is set.
    if (lblExportString()) lblExportString()->setText(sFileName);
}

} // namespace qir
