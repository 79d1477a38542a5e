/*
 * Carries out the consumption-voucher editor's database work: settings, server time, import of
 * staged rows, copying a voucher and staging a sheet. An import reads rows staged earlier on the
 * same connection, so stageSheet and the import that follows must share one VoucherService
 * connection.
 */
#include "stock/VoucherService.h"
#include "core/Connection.h"
#include "core/Dataset.h"
#include "core/SqlCatalog.h"
#include "stock/GenerationService.h"

namespace qir {

namespace {
// bool_or gives null over an empty table or over nulls alone; coalesce turns that into false, so
// the answer is a plain yes or no.
const QString kIssuedOnComputer = QStringLiteral("select coalesce(bool_or(da_nu_bon_pe_calc), false) from eu");
const QString kServerTime = QStringLiteral("select localtimestamp(0)");
QIR_SQL_STATEMENT("stock", "bc/issuedOnComputer", kIssuedOnComputer)
QIR_SQL_STATEMENT("stock", "bc/serverTime", kServerTime)
} // namespace

bool VoucherService::issuedOnComputer() { return m_c.scalar(kIssuedOnComputer).asBool(); }

Value VoucherService::serverTime() { return m_c.scalar(kServerTime); }

namespace {
// An import function of the staged lines: (issuer, document key) -> its answer.
Value importCall(Connection& c, const QString& function, const QString& emitent, const DocumentKey& k) {
    // The values are passed by position, so the order of the set calls has to stay issuer, date,
    // kind, number.
    return StoredProc(&c, function)
        .positional()
        .set(QStringLiteral("pemitent"), Value(emitent))
        .set(QStringLiteral("pdatadoc"), Value(k.dataDoc))
        .set(QStringLiteral("ptipdoc"), Value(k.tipDoc))
        .set(QStringLiteral("pnrdoc"), Value(k.nrDoc))
        .scalar();
}
} // namespace

bool VoucherService::importStagedLines(const QString& emitent, const DocumentKey& k) {
    return importCall(m_c, QStringLiteral("o_import_doc_poz_from_excel_bc_np"), emitent, k).asBool();
}

int VoucherService::importDocumentLines(const QString& emitent, const DocumentKey& k) {
    return importCall(m_c, QStringLiteral("o_import_doc_poz"), emitent, k).asInt();
}

QString VoucherService::copy(const Copy& c) {
    // The kind is fixed to BC, so a copy is a consumption voucher whatever the source key says.
    const Result r = generationCall(m_c, QStringLiteral("o_gen_copiere_doc"),
                                    {c.data, QStringLiteral("BC"), c.nrDoc, c.magazie, c.emitent, c.operatorName,
                                     c.comInt, c.loc, c.euPunctLucru, c.source},
                                    GenerationOrder::Copy)
                         .set("jurnal", c.jurnal)
                         .execute();
    // The new number is read from row 0, column 2 of the function's answer.
    return r.value(0, 2).asString();
}

void VoucherService::stageSheet(const QString& table, const QStringList& columns, const std::vector<CopyRow>& rows) {
    // statements on the session's own temporary table: not in the catalogue
    QStringList defs;
    for (const QString& n : columns) defs << quoteIdent(n) + QStringLiteral(" text");
    // The pg_temp prefix limits the drop to this session's temporary tables; a permanent table of
    // the same name is left alone.
    m_c.execCommand(QStringLiteral("drop table if exists pg_temp.") + quoteIdent(table));
    m_c.execCommand(QStringLiteral("create temp table ") + quoteIdent(table) + QStringLiteral(" (") +
                    defs.join(QLatin1Char(',')) + QLatin1Char(')'));
    m_c.copyIn(QStringLiteral("pg_temp.") + table, columns, rows, true);
}

} // namespace qir
