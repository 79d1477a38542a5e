#pragma once
// Memex: shipments created and labelled through the courier's SOAP 1.2
// service (the ASP.NET default namespace "http://tempuri.org/", the action
// that namespace + the operation, the answer in <operation>Result, whose
// responseCode 0 means done). The endpoint is the account's address
// exactly (scheme and path included). Every message is handed to the
// log (`logger`: "Request" before it goes, "Response" when one arrives),
// the account's password masked.
//
//   CreateShipment  token, shipmentRequest -> PackageNo
//   GetLabel        token, getLabelRequest [PackageNo] -> LabelData (one PDF per parcel, base64)
#include "integrations/courier/CourierClient.h"

namespace qir {

struct MemexLocation {
    QString name, address, city, postCode, person, contact, email;
};

struct MemexShipment {
    QString serviceId;
    MemexLocation shipTo, shipFrom;
    QString weight = QStringLiteral("1"), d = QStringLiteral("1"), w = QStringLiteral("1"), s = QStringLiteral("1"),
            nrParcels = QStringLiteral("1"), amount = QStringLiteral("0"), insurance = QStringLiteral("0"), content;
};

class MemexClient : public CourierClient {
    Q_OBJECT
public:
    explicit MemexClient(QObject* parent = nullptr);

    static QString ns() { return QStringLiteral("http://tempuri.org/"); }
    // The services offered, with their meaning.
    static QStringList serviceIds() {
        return {QStringLiteral("38"), QStringLiteral("112"), QStringLiteral("113"), QStringLiteral("121")};
    }
    // The first refusal of the values, in order, or empty: weight or a
    // dimension not a number above 0, no service of the list, a parcel
    // count that is not a whole number of at least 1, amounts that are not
    // numbers or are negative, names over the limit, no recipient
    // telephone, locality or address. Nothing is sent when refused.
    static QString refusal(const MemexShipment& s);
    static QByteArray createRequest(const CourierAccount& a, const MemexShipment& s);
    static QByteArray labelRequest(const CourierAccount& a, const QString& awb);
    // A message as the log keeps it: the password masked.
    static QByteArray masked(const QByteArray& xml);
    static CourierOutcome readCreate(const QByteArray& reply);
    static CourierOutcome readLabel(const QByteArray& reply); // ok: labels

    std::function<void(const QString& actiune, const QByteArray& xml)> logger;

    void create(const CourierAccount& a, const MemexShipment& s, Done done);
    void label(const CourierAccount& a, const QString& awb, Done done);

protected:
    QString failureText(const WebServiceError& e) override;

private:
    void call(const CourierAccount& a, const QString& operation, const QByteArray& body,
              std::function<CourierOutcome(const QByteArray&)> read, Done done);
    void log(const QString& actiune, const QByteArray& xml);
};

} // namespace qir
