#pragma once
// The listing date of a document (`doc.data_listare`, the proof that it went
// out on paper) cleared by an operator allowed to (`emitent.
// da_nu_modif_data_listare`): the editor's guard, the kind's refusals, then
// the header saved without the date and one row of the action log
// ("stergere data listare"), stored together or not at all. Shared by the
// editors that print documents (the invoice, its cash receipt, the delivery
// note of both generations); what differs between them is a ListingClear.
#include <QString>

namespace qir {
class TDocEditorWindow;

struct ListingClear {
    QString column = QStringLiteral("data_listare"); // the date emptied (a receipt's is data_inchidere)
    // Refused with this text when the document was not issued on the
    // computer (da_nu_emis_calculator); empty: no such refusal.
    QString notOnComputer;
    // Refused with this text when the operator lacks the right.
    QString noRight;
    // The guard before anything: the lines only (the grid focused), or the
    // lines and then the header; each with the editor's guard text.
    bool guardHeader = false;
    // The log row's remark: "<data_doc> <tip_doc> <nr_doc> -doc.data_listare-".
    bool remark = false;
};

// True when the date was cleared (the header re-read); a refusal or a
// failure is shown and changes nothing.
bool clearListingDate(TDocEditorWindow& w, const ListingClear& c);

} // namespace qir
