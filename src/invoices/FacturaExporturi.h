#pragma once
// The client invoice handed to outside parties, from the editor's "Alte
// Functiuni" menu:
//   "ExportExcel"        the invoice lines in TfrmFactCI_ExportExcel, from
//                        which the operator exports them (the grid's export)
//   "ExportExcelDSV"     the delivery lines, one row per lot, in the logistics
//                        provider's layout (TfrmFactCI_ExportExcelDSV), exported
//                        to CSV or Excel; refused for an invoice not operated in
//                        stock when the settings ask for the check
//   "ExternalizareStocDSV"
//                        the delivery order of the invoice to the logistics
//                        provider DSV (the integrations' logistics client: SFTP,
//                        recorded in doc_stoc_extern), after the same stock check
//   "Transmitere factura prin FTP"
//                        the retailer's invoice XML (o_gen_fact_carrefour_xml)
//                        saved where the operator chooses (UTF-8 with a byte-order
//                        mark, CR LF) and put on the client's FTP server
//                        (partener.ftp_adr, its partener_ftp_user account) by the
//                        integrations (app/door/EdiTransmission.h)
// Every amount exported is the invoice's own (the values its totals are made of).
#include "app/families/QueryWindow.h"
#include <QString>

class QLabel;

namespace qir {
struct DocEditorSpec;
class TDocEditorWindow;

class TfrmFactCI_ExportExcel : public TQueryWindow {
    Q_OBJECT
public:
    TfrmFactCI_ExportExcel();
    Dataset& dsFactCI_ExportExcel() { return ds(); }

protected:
    // Opened from another editor (a delivery note's "ExportExcel"): the
    // lines of the request's document, the caption of its kind.
    void applyPickParams(const PickParams& params) override;
};

namespace invoices {

// "ExportExcel" / "ExportExcelDSV": the window on the editor's invoice, shown modally.
void exportExcel(TDocEditorWindow& w);
void exportExcelDsv(TDocEditorWindow& w);
// "ExternalizareStocDSV": true when the delivery order went; a failure is
// shown with its text, then "Fisierul nu a fost pus pe FTP!"; the editor's
// externalisation record is read again in both cases.
bool externalizareStocDsv(TDocEditorWindow& w);
// "Transmitere factura prin FTP": false when refused or cancelled (nothing
// written); true when the file was written (an FTP failure is shown, the
// file stays).
bool transmitereFacturaFtp(TDocEditorWindow& w);
// The name proposed for the retailer's XML of invoice `nrDoc`: in the folder
// chosen last in this run, else in the temporary folder.
QString proposedRetailerXmlPath(const QString& nrDoc);
// The retailer's XML lines as the file holds them: UTF-8 with a byte-order
// mark, each line ended with CR LF.
QByteArray retailerXmlFile(const QStringList& lines);

// The older editor has only the FTP sending.
void addExportCommands(DocEditorSpec& s, bool older);

} // namespace invoices
} // namespace qir
