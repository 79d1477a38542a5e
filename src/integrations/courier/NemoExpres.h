#pragma once
// NemoExpres: consignment notes issued and cancelled by form posts whose one
// field `data` carries JSON; the label is a page the browser opens. The
// base address is the account's protocol + "://" + address; the account's
// password is the access key that travels in the address (never shown).
//
//   POST /newawb.php?key=<key>     data=[{recipient ... extra_2}] -> {"isError":..,"results":[{"awb":..}],"messages":..}
//   POST /deleteawb.php?key=<key>  data=[{"awb":..}]              -> {..,"data":[{"status":..}]} or {..,"messages":[..]}
//   POST /statusawb/<key>          data=[{"awb":..}]              -> {"data":[{"status":..,"date":..}]}
//   browser /label.php?code=<awb>&awb-only=true&output=pdf
//
// Postal codes travel as the six digits of the code: Bucharest's begin
// with 0 and keep it.
#include "integrations/courier/CourierClient.h"
#include <QUrl>

namespace qir {

struct NemoShipment {
    QString recipient, contactPerson, postalCode, address, phone, email, serviceType = QStringLiteral("NDD");
    QString envelopeNr = QStringLiteral("0"), packageNr = QStringLiteral("1"), palletNr = QStringLiteral("0"), weight,
            volume = QStringLiteral("0");
    QString payer = QStringLiteral("EXP"), codType = QStringLiteral("CONT"), cashOnDelivery, bank, iban,
            declaredValue = QStringLiteral("0"), content, specialConditions, observations, extra1, extra2;
};

class NemoExpresClient : public CourierClient {
    Q_OBJECT
public:
    explicit NemoExpresClient(QObject* parent = nullptr);

    // The status of a cancelled note.
    static QString deletedStatus() { return QStringLiteral("AWB sters"); }
    // The first refusal of the values, in order, or empty: counts, weight and
    // volume that are not whole numbers, amounts that are not numbers, a
    // postal code that is not six digits, then a weight of 0 or below,
    // negative counts or amounts, nothing to send, codes outside their
    // lists, names over the limit, no telephone or address. Nothing is sent
    // when refused.
    static QString refusal(const NemoShipment& s);
    // The postal code as it travels: the six digits, "0" when none is given.
    static QString postalCodeText(const QString& typed);
    // The issue request's JSON text: an array of one object, the 23 members in order, all texts.
    static QByteArray issueJson(const NemoShipment& s);
    static QByteArray awbJson(const QString& awb);
    static QByteArray form(const QByteArray& json); // data=<json, form-encoded>
    static QUrl labelUrl(const CourierAccount& a, const QString& awb);
    // Readings of the answers.
    static CourierOutcome readIssue(const QByteArray& reply);
    static CourierOutcome readDelete(const QByteArray& reply); // ok: detail = the status
    static CourierOutcome readStatus(const QByteArray& reply); // ok: detail = status, tariff = date

    void issue(const CourierAccount& a, const NemoShipment& s, Done done);
    void remove(const CourierAccount& a, const QString& awb, Done done);
    void status(const CourierAccount& a, const QString& awb, Done done);

private:
    static QString keyOf(const CourierAccount& a);
};

} // namespace qir
