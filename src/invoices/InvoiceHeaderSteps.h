#pragma once
// Steps on an invoice's header that the client invoice editors (internal,
// export, the e-invoice print group) take alike: the checks before sending
// the invoice by e-mail, the due date from a number of days, the partner's
// defaults copied after its pick and the dates a new invoice starts with.
#include <QDate>
#include <QPair>
#include <initializer_list>

namespace qir {
class Dataset;
class PickedRow;
class TDocEditorWindow;

namespace invoices {

// The invoice may be sent: no pending edit of its lines or header, a partner
// and a listing date. Otherwise the operator is told why (the lines' grid
// focused where the fault is in them or in the partner) and false returned.
bool readyToMail(TDocEditorWindow& w);

// The due date set that many days after the invoice's date (the header put
// in edit); nothing without an invoice.
void setDueDays(Dataset& h, int days);

// Each non-empty value of the picked partner copied into its header field
// ({partner's field, header's field}).
void copyPartnerDefaults(Dataset& h, const PickedRow& src,
                         std::initializer_list<QPair<const char*, const char*>> fields);
// The due date from the partner's default number of days, when it has one.
void dueDateFromPartner(Dataset& h, const PickedRow& src);

// A new invoice dated today: its date, due date and issue date.
void datedToday(Dataset& d, const QDate& today);

} // namespace invoices
} // namespace qir
