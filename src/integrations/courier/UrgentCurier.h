#pragma once
// UrgentCurier: consignment notes issued, labelled and cancelled through the
// courier's SOAP 1.2 service (namespace "UrgentCurier", action
// "UrgentCurier/<operation>", the answer in <operation>Result). The
// endpoint is the account's protocol + "://" + address, with no path added.
// Every call logs in first (LoginUser -> the token):
//
//   NewAwb       Token, Awb (sender, recipient, counts, amounts ...) -> the note's number
//   PrintLabels  Token, BarCodes [awb] -> the label PDF in base64
//   DeleteAwb    Token, BarCodes [awb] -> true when the courier cancelled it
#include "integrations/courier/CourierClient.h"

namespace qir {

// The values of one note as the window holds them (text as typed).
struct UrgentShipment {
    QString partener, judet, localitate, strada, nrStrada, adresa, persoanaContact, telefon, email;
    QString nrColete = QStringLiteral("1"), nrPlicuri = QStringLiteral("0"), greutate,
            valoareDeclarata = QStringLiteral("0"), ramburs = QStringLiteral("0"), cinePlateste = QStringLiteral("1");
    bool sambata = false;
    QString obs, continut;
};

class UrgentCurierClient : public CourierClient {
    Q_OBJECT
public:
    explicit UrgentCurierClient(QObject* parent = nullptr);

    static QString ns() { return QStringLiteral("UrgentCurier"); }
    // The first refusal of the values, in order, or empty: counts, weight
    // and payer that are not whole numbers, amounts that are not numbers,
    // then a weight below 1 kg, negative counts or amounts, nothing to
    // send, a payer other than 1 or 2, names over the limit, no telephone,
    // county, locality or address. Nothing is sent when refused.
    static QString refusal(const UrgentShipment& s);
    static QByteArray loginRequest(const CourierAccount& a);
    static QByteArray newAwbRequest(const QString& token, const UrgentShipment& s);
    static QByteArray barCodesRequest(const QString& operation, const QString& token, const QString& awb);
    // The <operation>Result of an answer, else WebServiceError(Answer).
    static QString result(const QByteArray& reply, const QString& operation);

    // Issues the note (ok: awb).
    void issue(const CourierAccount& a, const UrgentShipment& s, Done done);
    // The label (ok: pdf).
    void label(const CourierAccount& a, const QString& awb, Done done);
    // Cancels the note (ok when the courier answered true; else the refusal's text).
    void remove(const CourierAccount& a, const QString& awb, Done done);

protected:
    QString failureText(const WebServiceError& e) override;

private:
    void call(const CourierAccount& a, const QString& operation, const QByteArray& body, Next next, Done done);
    void withToken(const CourierAccount& a, std::function<void(const QString& token)> next, Done done);
    // An operation on one note after the log-in; `read` turns the operation's result into the outcome.
    void onNote(const CourierAccount& a, const QString& operation, const QString& awb,
                std::function<CourierOutcome(const QString& result)> read, Done done);
};

} // namespace qir
