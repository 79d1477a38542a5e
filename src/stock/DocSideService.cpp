/*
 * Answers two small lookups for a document's side windows, each with one query on the connection
 * passed in: the highest posting number under the document's key, and an account's currency.
 */
#include "stock/DocSideService.h"
#include "core/Connection.h"
#include "core/Params.h"
#include "core/Result.h"
#include "core/SqlCatalog.h"
#include "core/DocumentKeyParams.h"

namespace qir {

namespace {
// The coalesce turns the null maximum of a document without postings into 0.
const QString kMaxScv = QStringLiteral("select coalesce(max(scv), 0) from doc_contare where data_doc = :data_doc "
                                       "and tip_doc = :tip_doc and nr_doc = :nr_doc");
const QString kConta = QStringLiteral("select moneda from conta where lower(conts) = lower(:conts) "
                                      "and lower(conta) = lower(:conta)");
QIR_SQL_STATEMENT("stock", "doc_contare/maxScv", kMaxScv)
QIR_SQL_STATEMENT("stock", "doc_contare/dsConta", kConta)
} // namespace

qint64 DocSideService::lastPostingNumber(const DocumentKey& k) { return m_c.scalar(kMaxScv, keyParams(k)).asInt64(); }

std::optional<Value> DocSideService::accountCurrency(const Value& conts, const Value& conta) {
    const Result r = m_c.exec(kConta, {{QStringLiteral("conts"), conts}, {QStringLiteral("conta"), conta}});
    // An empty optional means the account is not in the chart; an account that is there without a
    // currency gives a filled optional holding a null Value.
    if (r.rowCount() == 0) return std::nullopt;
    return r.value(0, 0);
}

} // namespace qir
