/*
 * Runs the SQL behind the serial-number windows, with each line addressed by article, document key
 * and scv. Plain statements are constants that are also registered in the SQL catalogue, and their
 * values travel as named parameters; generation goes through a stored procedure. No transaction is
 * opened here, so a caller that needs several calls to succeed together, as the import does, opens
 * its own.
 */
#include "stock/SerialService.h"
#include "core/Connection.h"
#include "core/Dataset.h"
#include "core/Params.h"
#include "core/SqlCatalog.h"
#include "stock/SerialNo.h"

namespace qir {

namespace {
const QString kArticleHasSerials = QStringLiteral("select da_nu_serial_no from articol  where articol= :particol");
// scv_i is part of the condition because one document can carry the same article on several lines;
// without it their serials would go too.
const QString kDeleteLineSerials =
    QStringLiteral("delete from serial_no where articol= :particol and data_doc_i=:pdata_doc and "
                   "tip_doc_i=:ptip_doc and nr_doc_i=:pnr_doc and scv_i=:pscv");
// The parameter named lot fills obs, and the lot column is not written. The warranty start is the
// database server's current date, not the workstation's.
const QString kInsertImported =
    QStringLiteral("insert into serial_no (serial_no, articol, data_doc_i, tip_doc_i, nr_doc_i, scv_i, "
                   "nr_luni_garantie, obs, data_incep_gar_furn) "
                   "values (:sn, :pArticol, :pDataDoc, :pTipDoc, :pNrDoc, :pScv, :luni, :lot, current_date)");

QIR_SQL_STATEMENT("stock", "serial/articleHasSerials", kArticleHasSerials)
QIR_SQL_STATEMENT("stock", "serial/deleteLineSerials", kDeleteLineSerials)
QIR_SQL_STATEMENT("stock", "serial/insertImported", kInsertImported)
} // namespace

bool SerialService::articleHasSerials(const QString& articol) {
    return m_c.scalar(kArticleHasSerials, {{QStringLiteral("particol"), Value(articol)}}).asBool();
}

void SerialService::deleteLineSerials(const SerialLine& l) {
    m_c.execCommand(kDeleteLineSerials, {{QStringLiteral("particol"), Value(l.articol)},
                                         {QStringLiteral("pdata_doc"), Value(l.dataDoc)},
                                         {QStringLiteral("ptip_doc"), Value(l.tipDoc)},
                                         {QStringLiteral("pnr_doc"), Value(l.nrDoc)},
                                         {QStringLiteral("pscv"), Value(l.scv)}});
}

// The arguments go by position, so the order of the set calls must follow the function's
// signature. The fields must have passed serialGenerationRefusal first: toInt and toLongLong are
// not checked here and would turn unreadable text into 0.
void SerialService::generate(const SerialLine& l, const SerialGeneration& g) {
    StoredProc(&m_c, QStringLiteral("o_genereaza_nrserie"))
        .positional()
        .set(QStringLiteral("particol"), l.articol)
        .set(QStringLiteral("pdata_doc"), l.dataDoc)
        .set(QStringLiteral("ptip_doc"), l.tipDoc)
        .set(QStringLiteral("pnr_doc"), l.nrDoc)
        .set(QStringLiteral("pscv"), l.scv)
        .set(QStringLiteral("pfix"), g.fix.trimmed())
        .set(QStringLiteral("pdigit"), g.digits.trimmed().toInt())
        .set(QStringLiteral("pnr"), g.initial.trimmed().toLongLong())
        .set(QStringLiteral("pcant"), int(l.cant.toLongLong()))
        .set(QStringLiteral("plot"), g.lot.trimmed())
        .set(QStringLiteral("pobs"), g.obs.trimmed())
        .set(QStringLiteral("pdatagar"), g.warrantyStart)
        .set(QStringLiteral("plunigar"), g.months.trimmed().toInt())
        .execute();
}

// Writes one row per call and passes back the number of rows written, which asociaza adds up for
// its message. An empty months or lot value is bound as it comes.
long long SerialService::insertImported(const SerialLine& l, const QString& serial, const Value& months,
                                        const Value& lot) {
    return m_c.execCommand(kInsertImported, {{QStringLiteral("sn"), Value(serial)},
                                             {QStringLiteral("pArticol"), Value(l.articol)},
                                             {QStringLiteral("pDataDoc"), Value(l.dataDoc)},
                                             {QStringLiteral("pTipDoc"), Value(l.tipDoc)},
                                             {QStringLiteral("pNrDoc"), Value(l.nrDoc)},
                                             {QStringLiteral("pScv"), Value(l.scv)},
                                             {QStringLiteral("luni"), months},
                                             {QStringLiteral("lot"), lot}});
}

} // namespace qir
