/*
 * Sends delivery orders to outside warehouses over SFTP or FTP and takes in their messages, with
 * database functions supplying the content. trimiteComandaLivrareDsv and preluareMesajeDsv are
 * complete operations that both connect through dsvEndpoint. The text-file route is left to the
 * caller as steps: propose a file name, write the file with writeDeliveryOrder, get the account
 * from ekolTarget or cargoPartTarget, then pass both to putOnFtp. Nothing is remembered between
 * calls; what lasts is in the database rows and in the files on the server. Missing setup is
 * raised as a UserError worded for the operator.
 */
#include "integrations/Logistics.h"
#include "app/services/AppService.h"
#include "core/FileTexts.h"
#include "app/services/SecretKey.h"
#include "core/Connection.h"
#include "integrations/ServicePassword.h"
#include "core/Dialogs.h"
#include "core/SqlCatalog.h"
#include "integrations/EdiSend.h"
#include "integrations/RemoteFiles.h"
#include "core/DocumentKeyParams.h"
#include <QFile>
#include <QFileInfo>

namespace qir::logistics {

namespace {

// There is no limit, but the sender reads row 0 alone, so with several accounts for one warehouse
// the lowest id is used.
const QString kSqlAccountMagazie =
    QStringLiteral("select * from firma_servicii_web where magazie = :pmagazie order by id");
const QString kSqlAccountFirma =
    QStringLiteral("select * from firma_servicii_web where firma = :pFirma order by id limit 1");
const QString kSqlDsvXml =
    QStringLiteral("select aviz_xml_dsv, perr from o_externalizare_aviz_dsv(:pdatadoc, :ptipdoc, :pnrdoc)");
// The upsert allows a document to be sent again: the second sending updates the row of the same
// key instead of failing on a duplicate.
const QString kSqlDocStocExtern =
    QStringLiteral("insert into doc_stoc_extern (data_doc, tip_doc, nr_doc, firma_externalizare_stoc) "
                   "values (:data_doc, :tip_doc, :nr_doc, 'DSV') "
                   "on conflict (data_doc, tip_doc, nr_doc) do update set firma_externalizare_stoc = 'DSV'");
const QString kSqlMesaj = QStringLiteral("insert into mesaje_externe (de_la_cine, nume_fisier, continut_fisier) values "
                                         "('DSV', :nume_fisier, :continut_fisier)");
// Oldest first, so confirmations are applied in the order of their intake time. The name test
// ignores letter case, and a row with data_preluare_in_qir filled is no longer selected.
const QString kSqlPending = QStringLiteral(
    "select data_preluare_fisier from mesaje_externe where de_la_cine = 'DSV' and data_preluare_in_qir is null "
    "and nume_fisier ilike '%DESADV%' order by data_preluare_fisier");
const QString kSqlConfirm = QStringLiteral("select o_dsv_preluare_xml_conf_livrare(:pdatapreluarefisier)");
const QString kSqlPartener = QStringLiteral("select partener, ftp_adr from partener where partener = :partener");
// The left join keeps a provider that has no matching partener row; its ftp_adr is then null.
const QString kSqlStocExternalizat =
    QStringLiteral("select furnizor as partener_externalizare, partener.ftp_adr from furnizori_import_facturi "
                   "left join partener on partener.partener = furnizori_import_facturi.furnizor "
                   "where cod_furnizor = 'StocExternalizat' order by furnizor");
// With several accounts for a partner, the first user_name in sort order is taken. The password is
// the result of a database function that needs the key in :cheie, not a plain column.
const QString kSqlFtpUser = QStringLiteral(
    "select user_name, o_partener_ftp_parola(partener, user_name, :cheie) as parola from partener_ftp_user "
    "where partener = :partener order by user_name limit 1");
const QString kSqlEkol =
    QStringLiteral("select rand_f from o_externalizare_aviz_zandor_ekol(:pdatadoc, :ptipdoc, :pnrdoc)");
const QString kSqlZandor =
    QStringLiteral("select rand_f from o_externalizare_aviz_zandor(:pdatadoc, :ptipdoc, :pnrdoc)");

QIR_SQL_STATEMENT("integrations", "dsFirmaServiciiWebExternalizare", kSqlAccountMagazie)
QIR_SQL_STATEMENT("integrations", "dsFirmaServiciiWebDsv", kSqlAccountFirma)
QIR_SQL_STATEMENT("integrations", "o_externalizare_aviz_dsv", kSqlDsvXml, "o_externalizare_aviz_dsv")
QIR_SQL_STATEMENT("integrations", "dsDocStocExternDsv", kSqlDocStocExtern)
QIR_SQL_STATEMENT("integrations", "dsMesajeExterneDsv", kSqlMesaj)
QIR_SQL_STATEMENT("integrations", "dsMesajeExterneDsvPending", kSqlPending)
QIR_SQL_STATEMENT("integrations", "o_dsv_preluare_xml_conf_livrare", kSqlConfirm, "o_dsv_preluare_xml_conf_livrare")
QIR_SQL_STATEMENT("integrations", "dsPartenerEkol", kSqlPartener)
QIR_SQL_STATEMENT("integrations", "dsPartenerStocExternalizat", kSqlStocExternalizat)
QIR_SQL_STATEMENT("integrations", "dsPartener_ftp_user", kSqlFtpUser)
QIR_SQL_STATEMENT("integrations", "dso_externalizare_aviz_zandor_ekol", kSqlEkol, "o_externalizare_aviz_zandor_ekol")
QIR_SQL_STATEMENT("integrations", "dso_externalizare_aviz_zandor", kSqlZandor, "o_externalizare_aviz_zandor")

const QString kCredentiale =
    QStringLiteral("Nu aveti completate credentialele de acces pentru partenerul caruia i s-a  externalizat stocul "
                   "(tabela firma_servicii_web)");

// Reads row 0 of the account, so the caller must have checked that there is one. A blank address
// or user, or an empty password, raises the same credentials message before any connection is
// tried.
remote::Endpoint dsvEndpoint(Connection& c, const Result& acc) {
    const auto col = [&](const char* f) { return acc.value(0, QString::fromLatin1(f)).asString().trimmed(); };
    if (col("adresa_ip").isEmpty() || col("user_name").isEmpty()) throw UserError(kCredentiale);
    const QString password = serviceAccountPassword(c, acc.value(0, QStringLiteral("id")).asInt64());
    if (password.isEmpty()) throw UserError(kCredentiale);
    remote::Endpoint e;
    e.sftp = true;
    e.host = col("adresa_ip");
    e.port = 10023;
    e.user = col("user_name");
    e.password = password;
    e.knownHosts = qEnvironmentVariable("QIR_DSV_KNOWN_HOSTS").trimmed();
    bool ok = false;
    const int seconds = qEnvironmentVariable("QIR_DSV_TIMEOUT").toInt(&ok);
    // Seconds become milliseconds: "45" gives 45000. An unset variable, text that is not a number,
    // zero and a negative number all give 30000.
    e.timeoutMs = ok && seconds > 0 ? seconds * 1000 : 30000;
    e.label = QStringLiteral("DSV");
    return e;
}

} // namespace

// The document id stands on both sides of the time stamp: id 512 at 14:07:09 on 5 March 2024 gives
// /inbox/DSV_INSDES0100_512_20240305140709_512.xml. A second sending of the same document gets
// another name as soon as the second differs.
QString dsvRemoteName(qint64 docId, const QDateTime& at) {
    const QString id = QString::number(docId);
    return QStringLiteral("/inbox/DSV_INSDES0100_") + id + QLatin1Char('_') +
           at.toString(QStringLiteral("yyyyMMddHHmmss")) + QLatin1Char('_') + id + QStringLiteral(".xml");
}

// The document, account and XML are all obtained before the transaction opens, so missing setup or
// an error reported in perr leaves no row and uploads nothing.
QString trimiteComandaLivrareDsv(Connection& c, const DocumentKey& k) {
    const Params key = keyParams(k);
    const Result doc = c.exec(AppService::sqlDocumentHeader(), key);
    if (doc.rowCount() == 0)
        throw UserError(QStringLiteral("(TfrmProc.trimite_XML_comanda_livrare_DSV) Documentul nu a fost gasit!"));
    const QString magazie = doc.value(0, QStringLiteral("magazie_sursa")).asString();
    const Result acc = c.exec(kSqlAccountMagazie, {{QStringLiteral("pmagazie"), Value(magazie)}});
    if (acc.rowCount() == 0)
        throw UserError(
            QStringLiteral("La firma externalizatoare DSV (tabela firma_servicii_web) nu aveti configurata magazia ") +
            magazie);
    // Resolved outside the try below, so a missing credential reaches the operator without the
    // "Err SFTP:" prefix.
    const remote::Endpoint e = dsvEndpoint(c, acc);
    // The export functions name their parameters pdatadoc, ptipdoc and pnrdoc, while the header
    // query and the insert use the plain key names; hence the second set of names for the same
    // key.
    const Result xml = c.exec(kSqlDsvXml, keyParams(k, kExportDocKeyNames));
    const QString perr = xml.value(0, QStringLiteral("perr")).asString();
    if (!perr.isEmpty()) throw UserError(QStringLiteral("Eroare din procedura =") + perr);
    const QString path = dsvRemoteName(doc.value(0, QStringLiteral("doc_id")).asInt64(), QDateTime::currentDateTime());
    try {
        // the record and the upload together: the row is kept only when the file went
        Transaction t(c);
        // The insert comes first so that a refused row stops the work before a session is opened.
        // The commit must stay after the upload, since an upload that throws then skips it.
        c.execCommand(kSqlDocStocExtern, key);
        remote::Session s(e);
        s.upload(path, xml.value(0, QStringLiteral("aviz_xml_dsv")).asString().toUtf8(), false);
        t.commit();
    } catch (const UserError& err) {
        throw UserError(QStringLiteral("Err SFTP:") + err.text());
    }
    return path;
}

// Works in two stages: the files of /outbox are stored and archived, then the pending
// confirmations are applied. A transfer error ends the call before the second stage, but the files
// already archived have been moved for good.
int preluareMesajeDsv(Connection& c) {
    const Result acc = c.exec(kSqlAccountFirma, {{QStringLiteral("pFirma"), Value(QStringLiteral("DSV"))}});
    if (acc.rowCount() == 0)
        throw UserError(
            QStringLiteral("La firma externalizatoare DSV (tabela firma_servicii_web) nu aveti firma DSV."));
    int taken = 0;
    try {
        // Here the endpoint is built inside the try, so a credentials error also carries the "Err
        // SFTP:" prefix.
        remote::Session s(dsvEndpoint(c, acc));
        for (const QString& name : s.list(QStringLiteral("/outbox"))) {
            const QByteArray bytes = s.download(QStringLiteral("/outbox/") + name);
            // Storing before moving means that a failed insert leaves the file in /outbox, where
            // the next run finds it again.
            c.execCommand(kSqlMesaj, {{QStringLiteral("nume_fisier"), Value(name)},
                                      {QStringLiteral("continut_fisier"), Value(QString::fromUtf8(bytes))}});
            // archived only once its row is stored
            s.rename(QStringLiteral("/outbox/") + name, QStringLiteral("/outbox_archive/") + name);
            ++taken;
        }
    } catch (const UserError& err) {
        throw UserError(QStringLiteral("Err SFTP:") + err.text());
    }
    // a confirmation the function refuses stays pending; the next one is applied
    const Result pending = c.exec(kSqlPending);
    // The rows come from the table, not from the files just taken, so confirmations left by
    // earlier runs are tried again here even when /outbox was empty.
    for (int i = 0; i < pending.rowCount(); ++i) {
        try {
            c.exec(kSqlConfirm, {{QStringLiteral("pdatapreluarefisier"), pending.value(i, 0)}});
        } catch (const DbError&) {
        }
    }
    dialogs().message(QStringLiteral("Mesaje Preluate!"));
    // Counts the files stored and archived in this run; the confirmations applied or refused do
    // not change it.
    return taken;
}

// Spaces are removed from the number alone: type AVZ and number "12 34" on 5 March 2024 give
// 20240305AVZ1234.txt.
QString ekolFileName(const DocumentKey& k) {
    QString nr = k.nrDoc;
    nr.remove(QLatin1Char(' '));
    return k.dataDoc.toString(QStringLiteral("yyyyMMdd")) + k.tipDoc + nr + QStringLiteral(".txt");
}

// Unlike the EKOL name, the date is day first with dots and the number keeps its spaces: the same
// note gives 05.03.2024AVZ12 34.txt.
QString cargoPartFileName(const DocumentKey& k) {
    return k.dataDoc.toString(QStringLiteral("dd.MM.yyyy")) + k.tipDoc + k.nrDoc + QStringLiteral(".txt");
}

// Fills user and password for t.partener, which must be set before the call. The caller supplies
// the message because each provider has its own wording for a missing account.
static void ftpAccount(Connection& c, FtpTarget& t, const QString& missing) {
    const Result u = c.exec(kSqlFtpUser, {{QStringLiteral("partener"), Value(t.partener)},
                                          {QStringLiteral("cheie"), Value(deploymentSecretKey())}});
    if (u.rowCount() == 0) throw UserError(missing);
    t.user = u.value(0, QStringLiteral("user_name")).asString();
    t.password = u.value(0, QStringLiteral("parola")).asString();
}

FtpTarget ekolTarget(Connection& c) {
    FtpTarget t;
    t.partener = QStringLiteral("EKOL INTERNATIONAL LOGISTICS SRL");
    t.folder = QStringLiteral("/IN/GOODSOUT");
    const Result p = c.exec(kSqlPartener, {{QStringLiteral("partener"), Value(t.partener)}});
    if (p.rowCount() == 0)
        throw UserError(QStringLiteral("Partenerul ") + t.partener +
                        QStringLiteral(" trebuie sa existe in nomenclatorul de parteneri!"));
    t.host = p.value(0, QStringLiteral("ftp_adr")).asString().trimmed();
    ftpAccount(c, t,
               QStringLiteral("Nu e completat  nume si parola pentru partenerul caruia i s-a  externalizat stocul"));
    return t;
}

FtpTarget cargoPartTarget(Connection& c) {
    FtpTarget t;
    t.folder = QStringLiteral("/in/wa/");
    const Result p = c.exec(kSqlStocExternalizat);
    // Without a configured provider the partner and host stay empty, and the account look-up below
    // still runs with that empty partner.
    if (p.rowCount() > 0) {
        t.partener = p.value(0, QStringLiteral("partener_externalizare")).asString();
        t.host = p.value(0, QStringLiteral("ftp_adr")).asString().trimmed();
    }
    ftpAccount(c, t,
               QStringLiteral("Nu e completat numele si parola pentru partenerul caruia i s-a externalizat stocul!"));
    return t;
}

// The flag picks the database function; the writing is the same for both providers. The whole
// content is built in memory first, so a failed query leaves an existing file untouched.
void writeDeliveryOrder(Connection& c, bool ekol, const DocumentKey& k, const QString& path) {
    const Result rows = c.exec(ekol ? kSqlEkol : kSqlZandor, keyParams(k, kExportDocKeyNames));
    QByteArray out;
    // The last line gets its line end too: rows "AB" and "C" make 7 bytes. No rows make an empty
    // file, which is written without an error.
    for (int i = 0; i < rows.rowCount(); ++i) out += edi::windows1250(rows.value(i, 0).asString()) + "\r\n";
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(out) != out.size())
        throw UserError(QStringLiteral("Fisierul %1 nu poate fi scris: %2").arg(path, fileFailureReason(f)));
}

// The local file is opened before the session, so an unreadable file is reported without
// contacting the server.
void putOnFtp(const FtpTarget& t, const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw UserError(QStringLiteral("Fisierul %1 nu poate fi citit: %2").arg(path, fileFailureReason(f)));
    remote::Endpoint e;
    e.host = t.host;
    e.port = 21;
    e.user = t.user;
    e.password = t.password;
    e.label = t.partener;
    remote::Session s(e);
    QString folder = t.folder;
    // The two targets differ in their trailing slash: "/IN/GOODSOUT" gains one, "/in/wa/" is kept
    // as it is.
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    s.upload(folder + QFileInfo(path).fileName(), f.readAll());
}

} // namespace qir::logistics
