#pragma once
// The EDI sending of documents: the XML that the database builds for each
// platform, written where the receiving side expects it or carried to it.
//
//   EDINET       config_edi.director_edi + "facturi/" + number + ".xml"
//                (Windows-1250, one line ended with CR LF)
//   ExpertSupp   config_edi_exp_sup.director_edi + the own firm's sub-folder
//                + number + ".xml" (same form), or the UTF-8 XML posted to
//                <protocol>://<adresa_ip>/UploadDocument of the firma_servicii_web
//                row 'ExpertSupp' (HTTPS only, the certificate verified; the
//                account key travels in the form, never in a log)
//   DocProcess   "INVOIC_"/"DESADV_" + server time stamp + "_VAT_" + own
//                fiscal code + ".xml", uploaded with the partner's ws_docprocess
//                account: by FTP into "/in/" (TLS when the server offers it,
//                the certificate then verified) or by SFTP on port 2222 into
//                "./in/" (the host key checked against a known_hosts file).
//
// The folders are folder paths of this machine: "\" and "/" both separate,
// and a trailing separator is optional. A folder that does not exist is an
// error (nothing is created).
//
//   retailer     the retailer invoice file put on the partner's FTP server
//                (partener.ftp_adr, host or host:port, port 21 by default) with
//                its first partener_ftp_user account (the password kept
//                encrypted, read with the deployment's key), under the file's
//                own name in the account's start folder; passive mode, TLS when
//                the server offers it. QIR_PARTNER_FTP_TIMEOUT: seconds (default 30).
//
//   TECNET       the UTF-8 XML (o_gen_xml_tecnet_fact) in the query of a POST
//                to <protocol>://<adresa_ip>/xml_servlet_upload/data with the
//                firma_servicii_web account 'TECNET' of the caller's client_id
//                (user name and password in the query and as basic
//                authentication; the password kept encrypted), then the
//                confirmation of the message the portal named; HTTPS only,
//                the certificate verified; QIR_TECNET_TIMEOUT seconds (default
//                60) per request. The invoice is locked while it is sent and
//                its data_edi set after the confirmation: it is sent once.
//
// DocProcess settings (environment): QIR_DOCPROCESS_FTP_HOST and
// QIR_DOCPROCESS_SFTP_HOST, the exchange's two hosts (host or host:port) that
// ws_docprocess.wsdl_loc names exactly; QIR_DOCPROCESS_KNOWN_HOSTS, the
// known_hosts file of the SFTP host (required for SFTP); QIR_DOCPROCESS_TIMEOUT,
// seconds (default 30); QIR_WEB_CA_FILE, authorities trusted besides the
// system's. ExpertSupp upload: QIR_EXPSUP_TIMEOUT seconds (default 60).
#include "core/DocumentKey.h"
#include "integrations/RemoteFiles.h"
#include <QByteArray>
#include <QString>
#include <optional>

namespace qir {

class Connection;

namespace edi {

// Text in the Windows code page of Romanian (1250); a character it lacks is "?".
QByteArray windows1250(const QString& text);

// The EDInet folder of the configuration (`config_edi.director_edi`).
QString edinetFolder(Connection& c);
// Whether the fiscal code `code` is one of the comma- or semicolon-separated
// codes of `list`, both compared without country prefix and separators.
bool fiscalCodeInList(const QString& code, const QString& list);

// The file `name` in sub-folder `sub` (may be empty) of the configured folder
// `director`; `what` names the setting in the refusal of an empty folder.
QString fileInFolder(const QString& director, const QString& sub, const QString& name, const QString& what);

// The ExpertSupp sub-folder of the own firm with fiscal code `ownCode`:
// list H wins over list P, everything else goes to "out".
QString expertSupplierSubfolder(const QString& ownCode, const QString& listP, const QString& listH);

// The multipart form of the ExpertSupp upload (key, type, md5, file); type
// INVOIC for an invoice, DESADV for a delivery note.
struct UploadForm {
    QByteArray contentType; // with the boundary
    QByteArray body;
};
UploadForm expertSupplierForm(const QByteArray& key, const QByteArray& xmlUtf8, const QByteArray& type = "INVOIC");
// The XML uploaded to ExpertSupp (POST /UploadDocument) with the account of
// firma_servicii_web; a wrong account or the server's refusal as a UserError.
void uploadToExpertSupplier(Connection& c, const QByteArray& xmlUtf8, const QByteArray& type = "INVOIC");

// A DocProcess or partner upload: the server and the file's path on it.
struct Transfer {
    remote::Endpoint endpoint;
    QString path;
    QString url() const { return remote::url(endpoint, path); }
};
// The transfer of `fileName` to the exchange host `wsdlLoc` (the settings
// decide FTP or SFTP; any other host is refused).
Transfer docProcessTransfer(const QString& wsdlLoc, const QString& fileName);
// The upload of `fileName` into the start folder of an account on the FTP
// server `host` (host or host:port) of the partner `partener`.
Transfer partnerFtpTransfer(const QString& host, const QString& fileName, const QString& partener);
// Uploads `content`; raises UserError with the transfer's failure.
void upload(Transfer t, const QString& user, const QString& password, const QByteArray& content);

// The TECNET query text: every byte of the UTF-8 text up to 32 or from 128
// up, and each of * < > # % " { } | \ ^ [ ] `, as %XX; the rest as it is.
QString tecnetEncode(const QString& text);
// The two TECNET queries (after the account's base), the XML's "&" as "%26"
// before the encoding; `uploadId` the upload's time stamp as a day count.
QString tecnetPhase1Query(const QString& xml, const QString& uploadId);
QString tecnetPhase2Query(const QString& idMessage);
// The text the portal answered: in phase 1 the first node inside the first
// child of the root, in phase 2 the root's first child (a text node, or an
// element holding only text). Nothing when the reply is not XML.
std::optional<QString> tecnetReplyText(const QByteArray& reply, int phase);

// A DocProcess file: its name and bytes, and the document's partner.
struct DocProcessFile {
    QString name;
    QString text; // the XML
    QByteArray content; // its bytes as sent
    QString partener;
};

class EdiSend {
public:
    explicit EdiSend(Connection& c) : m_c(c) {}
    QString edinetInvoice(const DocumentKey& k);
    QString expertSupplierInvoice(const DocumentKey& k);
    void expertSupplierUpload(const DocumentKey& k);
    // The DocProcess file of a FactCI or AVZ_C (the checks of the sending, no transfer).
    DocProcessFile docProcessFile(const DocumentKey& k);
    // TransmitereDocPrinDocProcess: the name of the file sent.
    QString docProcess(const DocumentKey& k);
    // EdiTectnetDocTrimite: false when the invoice was sent before (refusal shown).
    bool tecnetInvoice(const DocumentKey& k, const QString& clientId);
    // The retailer invoice file `localPath` put on the partner's FTP server.
    void retailerInvoiceFtp(const QString& partener, const QString& localPath);

private:
    QString xmlOf(const QString& sql, const DocumentKey& k);
    Connection& m_c;
};

} // namespace edi
} // namespace qir
