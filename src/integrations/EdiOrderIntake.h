#pragma once
// Purchase orders taken in from the EDI providers' web interfaces, each
// order made by the database from the message's text:
//
//   TecNet      form posts to <protocol>://<adresa_ip>/xml_servlet_download/data
//               (list, download in Base64, mark downloaded); each order by
//               o_preluare_xml_cmd_c_edi_tecnet.
//   ExpertSupp  multipart forms to .../ListDocuments, /DownloadDocument and
//               /ConfirmDocument (JSON answers); each order by
//               o_exp_sup_preluare_cmd_c, then confirmed with the MD5 of the
//               text as downloaded (UTF-8, 32 upper-case hexadecimal digits).
//
// The account is the one firma_servicii_web row of the provider (firma
// 'TECNET' / 'ExpertSupp'). Both go over HTTPS with the certificate verified
// (QIR_WEB_CA_FILE trusted besides the system's); form values are
// percent-encoded. Time-out: QIR_EDI_ORDERS_TIMEOUT seconds (default 60).
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace qir {

class Connection;

namespace edi {

// The MD5 of the text's UTF-8 bytes, 32 upper-case hexadecimal digits.
QByteArray md5Utf8(const QString& text);

// The order of a decoded TecNet message: from the first "<?xml" (or the
// start) to the first "</Document-Order>" included (or the first 16
// characters when it has none).
QString tecNetOrderText(const QString& decoded);

// The name of the first member of a JSON object as written (empty when the
// text is no object or the object is empty).
QString firstJsonMember(const QByteArray& json);

struct OrderMessage {
    QString idComanda;
    QString mesajPreluare;
};

class TecNetIntake {
public:
    TecNetIntake(Connection& c, QString emitent);
    // The ids of the waiting messages of type "ORDERS", in document order.
    QStringList list();
    // Takes in each message; `changed` is told after each row.
    void take(QList<OrderMessage>& rows, const std::function<void()>& changed);

private:
    QByteArray post(const QList<QPair<QByteArray, QString>>& fields);
    Connection& m_c;
    QString m_emitent, m_base, m_user, m_pass;
};

class ExpertSuppIntake {
public:
    ExpertSuppIntake(Connection& c, QString emitent);
    // Lists, downloads, takes in and confirms every waiting order; `rows`
    // is emptied once the list is read and then filled as each document is
    // done. The list's reply text is handed to `log`.
    void run(QList<OrderMessage>& rows, const std::function<void()>& changed,
             const std::function<void(const QString&)>& log);

private:
    QByteArray post(const QString& path, const QList<QPair<QByteArray, QByteArray>>& fields);
    Connection& m_c;
    QString m_emitent, m_base, m_key;
};

} // namespace edi
} // namespace qir
