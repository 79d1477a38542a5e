#pragma once
// The EDI intake from the DocXchange / DocProcess exchange: purchase orders
// (files "ORDERS*.xml") and receiving advices ("RECADV*.xml") waiting in the
// exchange's folder "out", taken in by the database (o_doc_process_preluare_
// xml_cmd_c, o_doc_process_preluare_xml_rec_adv) and then removed from the
// waiting folder: deleted on FTP, moved to "out/okOrders" on SFTP.
//
// The account is the first row of ws_docprocess (by user_n); its wsdl_loc
// names one of the exchange's two hosts (settings QIR_DOCPROCESS_FTP_HOST and
// QIR_DOCPROCESS_SFTP_HOST, host or host:port, compared exactly); SFTP goes
// to port 2222 unless the setting names a port, with the host key checked
// against QIR_DOCPROCESS_KNOWN_HOSTS. Time-out: QIR_DOCPROCESS_TIMEOUT seconds
// (default 60).
//
// A file's bytes are read as UTF-8 when they are valid UTF-8, otherwise in
// the Windows code page of Romanian (1250).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace qir {

class Connection;

namespace edi {

// Text of a received file (UTF-8, or Windows-1250 when not valid UTF-8).
QString receivedText(const QByteArray& bytes);

// Whether `name` is a waiting message of type `tipFisier` ("ORDERS",
// "RECADV"): the type in front and ".xml" at the end, both case-sensitive.
bool isMessageFile(const QString& name, const QString& tipFisier);

// The waiting folder of a connection of protocol `tipConectare`: "/out/" on
// FTP, "./out/" on SFTP; any other protocol is refused (UserError
// "TipConectare Necunoscut") before anything is listed or taken.
QString waitingFolder(const QString& tipConectare);

class DocXchangeIntake {
public:
    DocXchangeIntake(Connection& c, QString emitent) : m_c(c), m_emitent(std::move(emitent)) {}

    // "FTP" or "SFTP": the protocol of the last connection.
    QString tipConectare;

    // The waiting files of `tipFisier`, in the server's order.
    QStringList list(const QString& tipFisier);

    // The outcome of one file's intake.
    struct Outcome {
        bool taken = false; // the order or advice was made
        QString stare; // the row's text ("" when the function made nothing)
        QString removalError; // the removal from the waiting folder failed
    };
    using Done = std::function<void(int index, const Outcome& outcome)>;
    // Takes in the given files over one connection, in order, telling `done`
    // each file's outcome as it is known; the database's refusal of a file is
    // its outcome and the next file follows. A failure of the connection
    // itself (login, folder, download) raises: the files before it keep
    // their outcomes.
    void takeOrders(const QStringList& names, const Done& done);
    void takeAdvices(const QStringList& names, const Done& done);

private:
    void take(const QStringList& names, bool orders, const Done& done);
    Connection& m_c;
    QString m_emitent;
};

} // namespace edi
} // namespace qir
