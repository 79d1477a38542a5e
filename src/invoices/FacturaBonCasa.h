#pragma once
// The cash receipt of a client invoice, from the invoice editor: the
// invoice re-listed to the workstation's cash-register program (its file in
// the point of sale's folder, formats in invoices/CasaMarcat.h, the program
// started for casa.txt), the receipt document deleted, the receipt
// collection removed.
#include <QString>

namespace qir {
class TDocEditorWindow;
struct DocEditorSpec;

namespace invoices {

// The workstation's identity in `pos`: the setting QIR_POS_ID, else its first
// network (MAC) address as "AA-BB-CC-DD-EE-FF".
QString workstationId();

// A reverse-charge invoice has no cash-register receipt: the device sums
// prices with their VAT, the client owes the invoice without it.
inline const QString kBonTaxareInversa = QStringLiteral("Bonul fiscal nu se emite pentru facturi cu taxare inversa!");

// "Relistare BonCasa ": true when a file was written (none for a
// reverse-charge invoice: kBonTaxareInversa).
bool relistareBonCasa(TDocEditorWindow& w);
// "Stergere B_CasaF": the receipt document and its links, after the question.
bool stergereBCasaF(TDocEditorWindow& w);
// "Stergere Incasare prin Bon Casa": o_client_sterg_bcasaf.
bool stergereIncasareBonCasa(TDocEditorWindow& w);

void addReceiptCommands(DocEditorSpec& s);

} // namespace invoices
} // namespace qir
