#pragma once
// The client invoice sent by EDI, the entries of the editor's "Alte Functiuni"
// menu: the EDINET file, the ExpertSupp file and upload, DocProcess and its
// XML preview. The sending itself is the integrations' (app/EdiTransmission.h).
namespace qir {
struct DocEditorSpec;

namespace invoices {

void addEdiCommands(DocEditorSpec& s);

} // namespace invoices
} // namespace qir
