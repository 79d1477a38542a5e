#pragma once
#include <QHash>
#include <QStringList>
#include "core/Value.h"
// Steps on an invoice's header that the client invoice editors (internal,
// export, the e-invoice print group) take alike: the checks before sending
// the invoice by e-mail, the due date from a number of days, the partner's
// defaults copied after its pick and the dates a new invoice starts with.
#include <QDate>
#include <QPair>
#include <QString>
#include <initializer_list>

namespace qir {
class Dataset;
class PickedRow;
class TDocEditorWindow;
class TfrmMesajeTransmitereEmail;

namespace invoices {

// The invoice may be sent: no pending edit of its lines or header, a partner
// and a listing date. Otherwise the operator is told why (the lines' grid
// focused where the fault is in them or in the partner) and false returned.
bool readyToMail(TDocEditorWindow& w);
// The mail log ("Jurnal transmitere mail") shown for a mail to `adresa`;
// without an address the operator is told to fill it in and null returned.
TfrmMesajeTransmitereEmail* openMailLog(const QString& adresa);
// The invoice's PDF `attachment` mailed to `adresa` through the operator's
// mail server: on a refusal "Eroare" and the server's lines logged and false;
// otherwise "OK" logged and the sending recorded in doc_email.
bool sendInvoiceMail(TDocEditorWindow& w, TfrmMesajeTransmitereEmail& log, const QString& adresa,
                     const QString& subject, const QString& body, const QString& attachment);

// The due date set that many days after the invoice's date (the header put
// in edit); nothing without an invoice.
void setDueDays(Dataset& h, int days);

// What the partner fills in the header (InvoiceService::partnerHeaderDefaults,
// the same answer the database's generations write), copied into the header
// fields of the same names: each of `whenSet` only when the partner gives it,
// each of `always` also when it gives none (the former partner's emptied).
void copyPartnerDefaults(Dataset& h, const QHash<QString, Value>& defaults, const QStringList& whenSet,
                         const QStringList& always = {});

// A new invoice dated today: its date, due date and issue date.
void datedToday(Dataset& d, const QDate& today);

} // namespace invoices
} // namespace qir
