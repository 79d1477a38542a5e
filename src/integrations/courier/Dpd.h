#pragma once
// DPD: shipments created, cancelled, labelled and confirmed by GET requests
// that carry the account in the query, and collections from a client asked
// through the courier's upload form.
//
//   GET  /shipment?username=..&password=..&sender_id=..&recipient_...   -> {"id":..,"parcels":[{"id":..}]}
//                                                                         or {"error":{"code":..,"message":..}}
//   GET  /shipment/cancel?username=..&password=..&shipmentId=..&comment=ne-am razgandit  -> {} or {"error":..}
//   GET  /parcel_interface/parcel_datasend.php?username=..&password=..  -> {"status":"ok","errlog":"","parcels":"3"}
//   POST /cr/cr_applet_upload.php?  (multipart cname_0 ...)             -> "Reference: <number>=..."
//   GET  /print?user_name=..&password=..&paper_size=A4&parcels=..       -> the label PDF
#include "integrations/courier/CourierClient.h"

namespace qir {

// `street` is the address sent; `strada` (the street alone) only looks up the postal code.
struct DpdShipment {
    QString strada;
    QString name1, name2, street, city, country = QStringLiteral("RO"), pcode, email, phone, remark, weight,
                                        numOfParcel = QStringLiteral("1"), parcelType, codAmount, codPurpose,
                                        serviceId = QStringLiteral("2002");
};

struct DpdCollection {
    QString partener, pcode, country, city, street, phone, email,
        info1 = QStringLiteral("info1"), info2 = QStringLiteral("info2"), rname, rpcode, rcity, rstreet;
};

class DpdClient : public CourierClient {
    Q_OBJECT
public:
    explicit DpdClient(QObject* parent = nullptr);

    // The longest name a request takes (the collection form's four
    // 40-character pieces).
    static constexpr int kMaxNume = 160;
    // The first refusal of the values, in order, or empty: the missing
    // parameters, a weight of 0 or below, a parcel count that is not a whole
    // number of at least 1, a negative cash on delivery, names over kMaxNume,
    // no street, postal code or locality. Nothing is sent when refused.
    static QString refusal(const DpdShipment& s);
    // The same for a collection: the name, the street, postal code and locality.
    static QString refusal(const DpdCollection& c);
    // The create request's path and query (values escaped; the password as given).
    static QString createPath(const CourierAccount& a, const DpdShipment& s);
    // Readings of the courier's answers.
    static CourierOutcome readCreate(const QByteArray& reply, const QString& maskedAddress);
    static CourierOutcome readCancel(const QByteArray& reply);
    static CourierOutcome readDataSend(const QByteArray& reply);
    static CourierOutcome readCollection(const QByteArray& reply);

    void create(const CourierAccount& a, const DpdShipment& s, Done done);
    void cancel(const CourierAccount& a, const QString& shipmentId, Done done);
    void confirmTransfer(const CourierAccount& a, Done done);
    void requestCollection(const CourierAccount& a, const DpdCollection& c, Done done);
    void label(const CourierAccount& a, const QString& parcel, Done done);
};

} // namespace qir
