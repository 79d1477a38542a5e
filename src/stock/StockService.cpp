/*
 * Calls the database's stock functions for a document and turns their results into flags, receipt
 * numbers or operator messages. The connection is reached in two ways: scadStoc and both
 * scadStocAnul calls ask sessionConnection for a role, while the other calls go through conn(),
 * which is settled when the service is constructed. A process-wide override, when set, replaces
 * the session's connection on both ways. Failures of the database calls pass to the caller, apart
 * from those of dropOfferTables. The settings at the end compare fiscal codes in a normalised
 * form.
 */
#include "stock/StockService.h"
#include "app/services/AppService.h"
#include "core/Session.h"
#include "core/Dataset.h"
#include "core/Dialogs.h"
#include "core/Params.h"
#include "core/Result.h"
#include "core/SqlCatalog.h"
#include "core/DocumentKeyParams.h"

namespace qir {

namespace {
// Returns a reference to the static pointer, so the same function reads the override and assigns
// it. The slot is shared by the whole process.
Connection*& overrideSlot() {
    static Connection* c = nullptr;
    return c;
}

QIR_SQL_STATEMENT("stock", "o_stoc_scad", QStringLiteral("select * from o_stoc_scad(:data_doc, :tip_doc, :nr_doc)"),
                  "o_stoc_scad")
const QString kDischargeOffer = QStringLiteral("select o_stoc_scad_oferta()");
const QString kCompleteDischargeRequired =
    QStringLiteral("select da_nu_scadere_completa_stoc from tip_doc where tip_doc = :t");
const QString kScad = QStringLiteral("select o_stoc_scad(:data_doc, :tip_doc, :nr_doc)");
// The cast fixes the type of the first argument, so the server does not have to infer it from the
// parameter.
const QString kAnulFor = QStringLiteral("select o_stoc_scad_anul(:emitent::text, :data_doc, :tip_doc, :nr_doc)");
QIR_SQL_STATEMENT("stock", "o_stoc_scad_oferta", kDischargeOffer, "o_stoc_scad_oferta")
QIR_SQL_STATEMENT("stock", "completeDischargeRequired", kCompleteDischargeRequired)
QIR_SQL_STATEMENT("stock", "scad", kScad, "o_stoc_scad")
QIR_SQL_STATEMENT("stock", "anul on behalf", kAnulFor, "o_stoc_scad_anul")
const QString kLinesFromHandoverNote = QStringLiteral(
    "select 1 from doc_poz where data_doc = :d and tip_doc = :t and nr_doc = :n and tip_doc_initial = 'NP' limit 1");
QIR_SQL_STATEMENT("stock", "linesFromHandoverNote", kLinesFromHandoverNote)
const QString kUpdateNpPrices = QStringLiteral("select * from o_productie_upd_pret_np(:d, :t, :n)");
QIR_SQL_STATEMENT("stock", "o_productie_upd_pret_np", kUpdateNpPrices, "o_productie_upd_pret_np")
const QString kDocOperated =
    QStringLiteral("select data_stoc is not null from doc where data_doc = :d and tip_doc = :t and nr_doc = :n");
QIR_SQL_STATEMENT("stock", "docOperated", kDocOperated)
QIR_SQL_STATEMENT("stock", "o_stoc_scad_anul",
                  QStringLiteral("select * from o_stoc_scad_anul(:data_doc, :tip_doc, :nr_doc)"), "o_stoc_scad_anul")

const QString kNirGenerate = QStringLiteral(
    "select o_gen_generare_nir(:data_doc, 'NIR', :nr, :magazie, :emitent, :emitent, :data_doc, :tip_doc, :nr_doc)");
// a point of sale receives at retail prices (the article's, zero extra markup)
const QString kNirGenerateRetail = QStringLiteral(
    "select o_gen_generare_nir_adaos(:data_doc, 'NIR', :nr, :magazie, :emitent, :emitent, :data_doc, :tip_doc, "
    ":nr_doc, 0)");
const QString kOfferReceiptNewer = QStringLiteral("select o_eu_in_lista('OfertaStoc_NIR_mag_dest')");
// Without a row in eu, or with a null flag, coalesce makes the answer false.
const QString kOfferReceiptOlder =
    QStringLiteral("select coalesce((select da_nu_nir_in_mag_dest from eu order by eu limit 1), false)");
// An unknown warehouse or a null da_nu_pos counts as no point of sale.
const QString kPointOfSale =
    QStringLiteral("select coalesce((select da_nu_pos from magazie where magazie = :magazie), false)");
const QString kReservationNir = QStringLiteral(
    "select o_rezervare_nir_nou(:data_nir, 'NIR', :nr, :magazie, :emitent, :emitent, :data_doc, :tip_doc, :nr_doc)");
const QString kReservationUpdate = QStringLiteral("select o_rezervare_upd_nir()");
const QString kRedBlackReceipts = QStringLiteral("select mesaj from o_gen_generare_nir_rosu_negru_din_oferta_stoc()");
QIR_SQL_STATEMENT("stock", "offer/reservationNir", kReservationNir, "o_rezervare_nir_nou")
QIR_SQL_STATEMENT("stock", "offer/reservationUpdate", kReservationUpdate, "o_rezervare_upd_nir")
QIR_SQL_STATEMENT("stock", "offer/redBlackReceipts", kRedBlackReceipts, "o_gen_generare_nir_rosu_negru_din_oferta_stoc")
QIR_SQL_STATEMENT("stock", "offer/nirGenerate", kNirGenerate, "o_gen_generare_nir")
QIR_SQL_STATEMENT("stock", "offer/nirGenerateRetail", kNirGenerateRetail, "o_gen_generare_nir_adaos")
QIR_SQL_STATEMENT("stock", "offer/receiptNewer", kOfferReceiptNewer, "o_eu_in_lista")
QIR_SQL_STATEMENT("stock", "offer/receiptOlder", kOfferReceiptOlder)
QIR_SQL_STATEMENT("stock", "offer/pointOfSale", kPointOfSale)

// the callers pass the key by position: the parameter names are not contractual
void callPositional(Connection& c, const char* function, const DocumentKey& d, const QString* emitent = nullptr) {
    StoredProc p(&c, QString::fromLatin1(function));
    p.positional();
    // In positional mode the order of the set() calls is the order of the arguments, so emitent
    // has to be set before the key to reach the four-argument form of the function.
    if (emitent) p.set("emitent", *emitent);
    p.set("data_doc", d.dataDoc).set("tip_doc", d.tipDoc).set("nr_doc", d.nrDoc);
    p.execute();
}
} // namespace

void StockService::scadStoc(const DocumentKey& doc) {
    callPositional(sessionConnection(ConnectionRole::ConQIR), "o_stoc_scad", doc);
}

void StockService::scadStocAnul(const DocumentKey& doc) {
    callPositional(sessionConnection(ConnectionRole::ConQIR), "o_stoc_scad_anul", doc);
}

void StockService::scadStocAnul(const QString& emitent, const DocumentKey& doc) {
    callPositional(sessionConnection(ConnectionRole::PgConn), "o_stoc_scad_anul", doc, &emitent);
}

StockService::StockService(Session* s, StockSession kind) : m_s(s) {
    // The override is read once, at construction: conn() of an existing service keeps its
    // connection when the override changes later. With neither an override nor a session m_conn
    // stays null, which is accepted here; conn() throws on first use.
    if (overrideSlot())
        m_conn = overrideSlot();
    else if (s)
        m_conn = kind == StockSession::Older ? &s->conQIR : &s->pgConn;
}

Connection& StockService::sessionConnection(ConnectionRole role) const {
    // Here the override is looked up on each call, so it also redirects services built before it
    // was set. Without a session, as when the service was built on a bare Connection, the role is
    // ignored and conn() is used.
    if (overrideSlot()) return *overrideSlot();
    if (!m_s) return conn();
    return m_s->connection(role);
}

void StockService::setConnectionOverride(Connection* c) { overrideSlot() = c; }

Connection* StockService::connectionOverride() { return overrideSlot(); }

Connection& StockService::conn() const {
    if (!m_conn) throw UserError(QStringLiteral("Conexiunea la baza de date nu este deschisa"));
    return *m_conn;
}

void StockService::prepareOffer(const QString& statement, const DocumentKey& k) {
    // The statement has to name its parameters as keyParams does; kScad shows the names:
    // :data_doc, :tip_doc and :nr_doc.
    conn().exec(statement, keyParams(k));
}

bool StockService::dischargeOffer() { return conn().scalar(kDischargeOffer).asBool(); }

void StockService::dropOfferTables() {
    // Each drop has its own try, so a missing first table does not keep the second from being
    // dropped.
    for (const char* t : {"drop table tmp_ofertafifo", "drop table tmp_cerereoperare"}) {
        try {
            conn().execCommand(QString::fromLatin1(t));
        } catch (const std::exception&) {
        }
    }
}

bool StockService::completeDischargeRequired(const QString& tipDoc) {
    // A document type without a row gives false through rowCount(); otherwise only the text "true"
    // counts as yes.
    Result r = conn().exec(kCompleteDischargeRequired, {{"t", tipDoc}});
    return r.rowCount() && r.value(0, 0).asString() == QLatin1String("true");
}

void StockService::scad(const DocumentKey& k) { conn().exec(kScad, keyParams(k)); }

void StockService::anul(const DocumentKey& k, const QString& emitent) {
    // The parameters are matched by name here, so emitent can be added after the key although it
    // is the function's first argument.
    Params p = keyParams(k);
    p.set("emitent", emitent);
    conn().exec(kAnulFor, p);
}

bool StockService::hasLinesFromHandoverNote(const DocumentKey& k) {
    // The statement ends in limit 1, so the row count is 0 or 1 and serves as an existence test.
    return conn().exec(kLinesFromHandoverNote, {{"d", k.dataDoc}, {"t", k.tipDoc}, {"n", k.nrDoc}}).rowCount() > 0;
}

// Tells apart three cases in which no price changes: no line with tip_doc_initial 'NP', a document
// whose data_stoc is null, and a function result of 0. The first two return before
// o_productie_upd_pret_np is called. A result of 3 gives the message with "3 pozitii".
QString StockService::updateNpPrices(const DocumentKey& k) {
    if (!hasLinesFromHandoverNote(k))
        return QStringLiteral("Bonul nu are pozitii din note de predare; nu s-a actualizat niciun pret pe NP");
    const Params p{{"d", k.dataDoc}, {"t", k.tipDoc}, {"n", k.nrDoc}};
    if (!conn().scalar(kDocOperated, p).asBool())
        return QStringLiteral("Bonul nu este operat in stoc; preturile pe NP nu s-au actualizat");
    const qint64 n = conn().scalar(kUpdateNpPrices, p).asInt64();
    if (n == 0)
        return QStringLiteral("Nu s-a actualizat niciun pret pe NP: notele de predare ale bonului sunt operate, "
                              "anulate sau in perioada inchisa");
    return QStringLiteral("S-au actualizat preturile pe NP la %1 pozitii").arg(n);
}

void StockService::generateFromScans(const QString& function, const DocumentKey& k, const Value& cantPlus) {
    StoredProc p(&conn(), function);
    p.positional()
        .set(QStringLiteral("pdatadoc"), k.dataDoc)
        .set(QStringLiteral("ptipdoc"), k.tipDoc)
        .set(QStringLiteral("pnrdoc"), k.nrDoc);
    // A null quantity is left out altogether, so the function is called with three arguments and
    // not with a null fourth one.
    if (!cantPlus.isNull()) p.set(QStringLiteral("pcantplus"), cantPlus);
    p.execute();
}

QString StockService::destinationReceipt(const DocumentKey& doc, const QString& magazieDest, const QString& emitent) {
    Params p;
    // data_doc serves twice in the generating statement, as the receipt's date and as part of the
    // source key, so the receipt carries the date of the document it comes from.
    p.set("emitent", emitent).set("magazie", magazieDest).set("data_doc", doc.dataDoc);
    // The number has to be known first: the generation takes it as a parameter, and operateNir
    // then finds the receipt by date and number. This method opens no transaction of its own, so
    // one around the three steps is up to the caller.
    const QString nr = AppService::nextNirNumber(conn(), emitent, magazieDest, doc.dataDoc);
    p.set("nr", nr).set("tip_doc", doc.tipDoc).set("nr_doc", doc.nrDoc);
    conn().exec(pointOfSale(magazieDest) ? kNirGenerateRetail : kNirGenerate, p);
    AppService::operateNir(conn(), doc.dataDoc, nr);
    return nr;
}

QString StockService::reservationReceipt(const DocumentKey& doc, const QDate& dataNir, const QString& nrNir,
                                         const QString& magazieDest, const QString& emitent) {
    Params p = keyParams(doc);
    // Unlike destinationReceipt, the receipt has its own date, data_nir, apart from the source key
    // set by keyParams. Trimming makes a number of blanks alone count as empty. The number
    // returned is the one the database answers with, not nrNir.
    p.set("data_nir", dataNir).set("nr", nrNir.trimmed()).set("magazie", magazieDest).set("emitent", emitent);
    return conn().scalar(kReservationNir, p).asString();
}

QString StockService::updateOrderReservation() { return conn().scalar(kReservationUpdate).asString(); }

QString StockService::redBlackReceipts() {
    // If the function throws, commit() is not reached, so its changes are not confirmed.
    Transaction t(conn());
    const QString mesaj = conn().scalar(kRedBlackReceipts).asString();
    t.commit();
    return mesaj;
}

bool StockService::offerReceiptWanted(StockSession kind) {
    return conn().scalar(kind == StockSession::Newer ? kOfferReceiptNewer : kOfferReceiptOlder).asBool();
}

bool StockService::pointOfSale(const QString& magazie) {
    Params p;
    p.set("magazie", magazie);
    return conn().scalar(kPointOfSale, p).asBool();
}

StockSettings& StockSettings::get() {
    // One object for the process, created on the first call; changes made through the returned
    // reference are seen by all later callers.
    static StockSettings s;
    return s;
}

static QString normCode(QString c) {
    // simplified() turns every run of whitespace, tabs included, into one blank, and remove()
    // takes those out. Upper-casing has to come before the prefix test: " ro 12 34" becomes
    // "RO1234" and then "1234".
    c = c.simplified().remove(QLatin1Char(' ')).toUpper();
    if (c.startsWith(QLatin1String("RO"))) c = c.mid(2);
    return c;
}

bool StockSettings::codeIn(const QString& code, const QStringList& list) {
    const QString n = normCode(code);
    // An empty code matches nothing, not even a blank entry of the list; otherwise an unset
    // ownFiscalCode could hide columns. A bare "RO" is empty too once its prefix is gone.
    if (n.isEmpty()) return false;
    for (const QString& c : list)
        if (normCode(c) == n) return true;
    return false;
}

} // namespace qir
