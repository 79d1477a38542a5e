#pragma once
// The consignment-note flow over one document (client invoice FactCI,
// delivery note AVZ_C, repair sheet RepServ), on the connection that holds
// the session's selection (temp_awb_select_pozdoc): the refusals of the
// invoice entries, the lines offered, what the chosen lines weigh and cost,
// the recipient the courier windows propose, and what an issued, labelled
// or deleted note writes.
#include "app/door/WindowContracts.h"
#include "core/Params.h"
#include "integrations/courier/Dpd.h"
#include "integrations/courier/FanCourier.h"
#include <QStringList>
#include <optional>

namespace qir {

class Connection;

inline const QString kFanCourier = QStringLiteral("Fan Courier");
inline const QString kDpd = QStringLiteral("DPD");
inline const QString kUrgentCurier = QStringLiteral("UrgentCurier");
inline const QString kNemoExpres = QStringLiteral("NemoExpres");
inline const QString kMemex = QStringLiteral("Memex");

struct AwbSelectionValues {
    QString greutate; // whole kilograms, rounded up
    QString ramburs; // the chosen lines with VAT
    QString continut; // short names, comma separated
    int linii = 0;
    int facturabile = 0; // billable repair lines among them
};

// The own company's default bank account (eu_banca.da_nu_implicit).
struct AwbBankAccount {
    QString banca, iban;
};

struct AwbRecipient {
    QString nume, persoanaContact, telefon, email, judet, localitate, strada, nrStrada, adresa, codPostal;
    QString valMon, modLivrareDefault;
    QString partenerEmail; // the partner's own e-mail, whatever the address source
    bool found = false;
    // The street, its number and the address in one line (for a courier that takes no other field for them).
    QString streetAddress() const { return QStringList{strada, nrStrada, adresa}.join(QLatin1Char(' ')).trimmed(); }
};

class AwbFlow {
public:
    AwbFlow(Connection& c, DocumentLineRef doc) : m_c(c), m_doc(std::move(doc)) {}
    const DocumentLineRef& doc() const { return m_doc; }

    // The refusal of an invoice's send entry, or empty: a cancelled invoice
    // for every courier; the generation refusals (and, for Fan Courier, an
    // invoice of a repair sheet).
    QString refusal(bool fanCourier) const;
    // The refusal of a send entry of courier `firma` for the document, or
    // empty: the invoice entries' refusals above (Memex: only a cancelled
    // invoice), and a cancelled delivery note for every courier.
    QString refusalFor(const QString& firma) const;
    // The lines offered (the selection table recreated); their count.
    int fillSelection();
    AwbSelectionValues values() const;
    // The cash on delivery of the chosen lines: none for a delivery note, what
    // the lines' invoices ask for a repair sheet, else the lines with VAT
    // (2 decimals).
    QString cashOnDelivery() const;
    AwbRecipient recipient() const;
    // The proposals of the courier windows.
    FanCourierShipment fanCourierProposal(const QString& tipServiciu) const;
    DpdShipment dpdProposal(const QString& profile) const;
    QByteArray fanCourierApiJson(const CourierAccount& a, const FanCourierShipment& s) const;

    // Records an issued note (the chosen lines marked unless a collection).
    void record(const QString& firma, const CourierOutcome& o, const QString& tipAwb, const QString& profile,
                bool collection = false);

    static AwbBankAccount defaultBank(Connection& c);
    // The client of a document as the party a DPD collection is picked up
    // from (the partner and work point; the work point's address when it has
    // a street, else the partner's street, number and address); none when
    // the document does not exist.
    static std::optional<DpdCollection> collectionParty(Connection& c, const DocumentLineRef& doc);
    // The DPD parcels of a note, in order.
    static QStringList dpdParcels(Connection& c, const QString& awb);
    // The transport calculator's articles staged in the session's
    // temp_articole (recreated), in order, with their gross weights (null:
    // none entered), which are returned.
    static QList<Value> stageTransportArticles(Connection& c, const QStringList& articole);

    // Notes of any document.
    static void storeLabel(Connection& c, const QString& awb, const QString& firma, const QString& colet,
                           const QString& format, const QByteArray& pdf);
    // The stored label, empty when none.
    static QByteArray storedLabel(Connection& c, const QString& awb, const QString& firma, const QString& colet,
                                  const QString& format);
    static void forget(Connection& c, const QString& awb, const QString& firma);
    // The courier kept the note although we asked to delete it: the state says so.
    static void deleteRefused(Connection& c, const QString& awb, const QString& firma, const QString& message);

private:
    Params key() const;
    Connection& m_c;
    DocumentLineRef m_doc;
};

} // namespace qir
