#pragma once
// The logistics providers that keep a company's stock (externalised stock):
//
//   DSV         the delivery order of a note or invoice (o_externalizare_aviz_dsv)
//               uploaded by SFTP (port 10023 unless the host names one) into
//               "/inbox/" as DSV_INSDES0100_<doc_id>_<yyyyMMddhhmmss>_<doc_id>.xml,
//               never over an existing file, and recorded in doc_stoc_extern
//               (the record is written in the same transaction as the upload:
//               both or neither); the provider's files in "/outbox" taken into
//               mesaje_externe, archived into "/outbox_archive/", and its
//               delivery confirmations (DESADV) applied. The account is the
//               firma_servicii_web row of the document's warehouse (sending)
//               or the first 'DSV' row (intake); the host key must be in
//               QIR_DSV_KNOWN_HOSTS. Time-out: QIR_DSV_TIMEOUT seconds (30).
//   EKOL,       the delivery order as a text file of lines (o_externalizare_aviz_
//   Cargo Part  zandor_ekol / o_externalizare_aviz_zandor) written in the Windows
//               code page and put by FTP (port 21 unless the host names one,
//               passive) into "/IN/GOODSOUT" (EKOL) or "/in/wa/" (the provider
//               of furnizori_import_facturi 'StocExternalizat'), with the
//               partner's FTP account (partener_ftp_user, password kept
//               encrypted with the deployment's key).
#include "core/DocumentKey.h"
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace qir {

class Connection;

namespace logistics {

// The remote file of a DSV delivery order.
QString dsvRemoteName(qint64 docId, const QDateTime& at);

// trimite_XML_comanda_livrare_DSV: the path written on the provider's server.
QString trimiteComandaLivrareDsv(Connection& c, const DocumentKey& k);

// preluare_mesaje_DSV: the number of files taken from the provider; tells the
// operator "Mesaje Preluate!" once the pending confirmations were applied.
int preluareMesajeDsv(Connection& c);

// The delivery-order file names proposed for a note.
QString ekolFileName(const DocumentKey& k);
QString cargoPartFileName(const DocumentKey& k);

// The FTP account of the provider that receives a delivery-order file.
struct FtpTarget {
    QString partener, host, user, password, folder;
};
// EKOL: the partner "EKOL INTERNATIONAL LOGISTICS SRL" and its FTP account.
FtpTarget ekolTarget(Connection& c);
// Cargo Part: the provider of the externalised stock and its FTP account.
FtpTarget cargoPartTarget(Connection& c);

// Writes the lines of the function's rows (rand_f) to `path`, one per line,
// in the Windows code page (an existing file replaced).
void writeDeliveryOrder(Connection& c, bool ekol, const DocumentKey& k, const QString& path);

// Puts the local file `path` on the provider's server under its file name.
void putOnFtp(const FtpTarget& t, const QString& path);

} // namespace logistics
} // namespace qir
