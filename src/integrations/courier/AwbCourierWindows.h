#pragma once
// The send windows of the couriers with a web service of their own:
// UrgentCurier (TfrmAWB_URGENT_Trimite), NemoExpres (TfrmAWB_NEMO_Trimite)
// and Memex (TfrmAWB_Memex_Trimite). Each proposes the note of the chosen
// lines of a document, checks the values before any request, issues the
// note without blocking and records it with the lines (one statement);
// a refusal, of the values or of the courier, writes nothing and leaves
// the send button usable.
#include "integrations/courier/AwbWindows.h"
#include "integrations/courier/Memex.h"
#include "integrations/courier/NemoExpres.h"
#include "integrations/courier/UrgentCurier.h"

class QCheckBox;

namespace qir {

class TfrmAWB_URGENT_Trimite : public TAwbSendWindow {
    Q_OBJECT
public:
    explicit TfrmAWB_URGENT_Trimite(QWidget* parent = nullptr);
    QCheckBox* cbSambata = nullptr; // "Livrare Sambata"
    UrgentCurierClient& courier() override { return m_client; }
    void send() override;
    UrgentShipment shipment() const;

protected:
    void FormShow() override;

private:
    UrgentCurierClient m_client;
    QString m_partener; // the recipient's name (not shown)
};

class TfrmAWB_NEMO_Trimite : public TAwbSendWindow {
    Q_OBJECT
public:
    explicit TfrmAWB_NEMO_Trimite(QWidget* parent = nullptr);
    QComboBox* cbNumeEu = nullptr; // "NumeEu": the NemoExpres accounts
    NemoExpresClient& courier() override { return m_client; }
    void send() override;
    NemoShipment shipment() const;
    // "Cauta": the locality's postal code.
    void cautaCodPostal();
    // "ExtrageNumar": the telephone's digits only.
    void extrageNumar();
    // The account of the send: the first "NumeEu" takes the pick-up place's row, another one its own row.
    CourierAccount account();

protected:
    void FormShow() override;

private:
    NemoExpresClient m_client;
    QString m_destinatar;
};

class TfrmAWB_Memex_Trimite : public TAwbSendWindow {
    Q_OBJECT
public:
    explicit TfrmAWB_Memex_Trimite(QWidget* parent = nullptr);
    QComboBox* cbServiceId = nullptr; // "ServiceId"
    MemexClient& courier() override { return m_client; }
    void send() override;
    MemexShipment shipment() const;
    // The edits of the sender block ("Expeditor ...") and of the recipient's.
    static QString sender(const QString& caption) { return QStringLiteral("Expeditor ") + caption; }

protected:
    void FormShow() override;

private:
    MemexClient m_client;
};

// The log of the Memex messages on a connection (log_soap_memex).
void logMemexMessage(Connection& c, const QString& actiune, const QByteArray& xml);

} // namespace qir
