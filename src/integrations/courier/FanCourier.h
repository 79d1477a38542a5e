#pragma once
// Fan Courier: consignment notes issued, labelled and deleted by one of two
// protocols of the courier. An account whose address is the courier's API
// host (setting QIR_FANCOURIER_API_HOST, default api.fancourier.ro) uses the
// REST API with a bearer token got by a login to that host; any other
// address (the self-service host, QIR_FANCOURIER_SELF_HOST, default
// www.selfawb.ro) the legacy protocol, where a one-line CSV file is uploaded
// as a multipart form.
//
//   legacy  POST /import_awb_integrat.php    form username, client_id, user_pass, file "fisier"
//                                            -> "1,1,<awb>,<tariff>" or "1,0,<message>"
//           POST /view_awb_integrat_pdf.php  form nr, username, user_pass, client_id -> PDF
//           POST /delete_awb_integrat.php    form AWB, username, user_pass, client_id -> "<awb> DELETED"
//   API     POST https://<api host>/login    form username, password -> {"data":{"token":...}}
//           POST /intern-awb                 JSON -> {"response":[{"awbNumber":...,"tariff":...}]}
//           GET  /awb/label?clientId=..&awbs[]=..&pdf=1&language=ro&format=A4|A5|A6 -> PDF
//           DELETE /awb?clientId=..&awb=..   -> {"status":"success","data":"AWB-ul a fost sters cu succes"}
#include "integrations/courier/CourierClient.h"
#include <optional>

namespace qir {

// The values of one note as the Fan Courier window holds them (text as typed).
struct FanCourierShipment {
    QString tipServiciu = QStringLiteral("Standard"), banca, iban, plataExpeditie = QStringLiteral("Expeditor"),
            plataRamburs = QStringLiteral("Expeditor"), observatii, continut, nume, persoanaContact, telefon, fax,
            email, judet, localitate, adresa, codPostal;
    QString nrPlicuri = QStringLiteral("0"), nrColete = QStringLiteral("1"), greutate, ramburs, valoareDeclarata;
};

class FanCourierClient : public CourierClient {
    Q_OBJECT
public:
    explicit FanCourierClient(QObject* parent = nullptr);

    static QString apiHost();
    static QString selfServiceHost();
    static bool usesApi(const CourierAccount& a) { return a.host.compare(apiHost(), Qt::CaseInsensitive) == 0; }

    // The longest recipient name or contact person a note takes (the four
    // 40-character pieces a courier name travels in).
    static constexpr int kMaxNume = 160;
    // The first refusal of the values (the window's checks, in order), or
    // empty: a weight of 0 or below, negative amounts, counts that are not
    // whole numbers or no parcel nor envelope, names over kMaxNume, a missing
    // telephone, county, locality or address. Nothing is sent when refused.
    static QString refusal(const FanCourierShipment& s, bool api);
    // A count typed in the window: empty is 0; nothing when it is not a whole number of 0 or more.
    static std::optional<int> count(const QString& text);
    // An amount as it travels: 2 decimals with a dot; empty stays empty.
    static QString amountText(const QString& text);
    // The Bucharest rule: county "BUCURESTI" in any case gives the locality "Bucuresti".
    static FanCourierShipment withBucharestRule(FanCourierShipment s);
    // The legacy upload: 29 commas, then the 30 quoted values (CRLF lines).
    static QByteArray legacyCsv(const FanCourierShipment& s);
    // CSV quoting: "a""b".
    static QString csvField(const QString& v);
    // Readings of the courier's answers (ok with awb and tariff, or the refusal's text).
    static CourierOutcome readLegacyCreate(const QByteArray& reply);
    static CourierOutcome readApiCreate(const QByteArray& reply);
    static QString readToken(const QByteArray& reply); // raises WebServiceError(Answer)

    // Issues the note; `apiJson` is the API request (o_awb_fan_v2_genereaza), unused by the legacy protocol.
    void issue(const CourierAccount& a, const FanCourierShipment& s, const QByteArray& apiJson, Done done);
    // The label (ok: pdf). `pageFormat` A4/A5/A6 (API only).
    void label(const CourierAccount& a, const QString& awb, const QString& pageFormat, Done done);
    // Deletes the note at the courier (ok when the courier confirmed).
    void remove(const CourierAccount& a, const QString& awb, Done done);

private:
    void withToken(const CourierAccount& a, std::function<void(const QByteArray& token)> next, Done done);
};

} // namespace qir
