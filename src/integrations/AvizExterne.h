#pragma once
// What the delivery-note editor sends outside for its note (each a command
// of the editor, run on its current note):
//
//   the despatch advice (DESADV) as an EDINET file (config_edi folder +
//   "avize/"), then data_edi stamped; as an ExpertSupp connector file
//   (config_edi_exp_sup folder + "DExpertConnectorOUT_AVIZ_KORVELIN" for the
//   own companies of config_edi_exp_sup.firme_lista_aviz, else "out"); or
//   posted to the ExpertSupp upload address (type DESADV);
//   the delivery order to the logistics provider: EKOL and Cargo Part by FTP
//   (a file chosen by the operator, proposed in the temporary folder), DSV
//   by SFTP (integrations/Logistics.h).
#include <QString>

namespace qir {

class TDocEditorWindow;

namespace avizext {

void trimiteEdinet(TDocEditorWindow& w);
void trimiteExpertSupplierConector(TDocEditorWindow& w);
void trimiteExpertSupplierApi(TDocEditorWindow& w);

// "Ext Stoc EKOL" and "Ext Stoc Cargo Part" (the older editor's
// " ExternalizareStoc" with `older`: the EKOL wording of the missing account).
void extStocEkol(TDocEditorWindow& w);
void extStocCargoPart(TDocEditorWindow& w, bool older = false);
// "Ext Stoc DSV", after the editor's stock guard.
void extStocDsv(TDocEditorWindow& w);
// "ExportExcelDSV", after the editor's stock guard: the note's delivery list
// in the DSV layout, shown modally.
void exportExcelDsv(TDocEditorWindow& w);

} // namespace avizext
} // namespace qir
