#pragma once
// The client invoice sent by EDI, the entries of the editor's "Alte Functiuni"
// menu: the EDINET file, the ExpertSupp file and upload, DocProcess and its
// XML preview. The sending itself is the integrations' (app/door/EdiTransmission.h).
namespace qir {
struct DocEditorSpec;
struct DocCommand;

namespace invoices {

void addEdiCommands(DocEditorSpec& s);
// "Transmitere factura prin TECNET" (both editors): the invoice sent with the
// TECNET account of client "1"; "Factura transmisa!" when the portal confirmed.
DocCommand tecnetCommand();
// The older editor's EDI entries: TECNET, the EDINET file (data_edi set
// after it was written) and DocProcess ("Am scris fisierul ..." or
// "err=...", data_edi left as it is).
void addOlderEdiCommands(DocEditorSpec& s);

} // namespace invoices
} // namespace qir
