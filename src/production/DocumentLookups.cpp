/*
 * Answers the small questions a document window asks while a document is being entered, each with
 * a single call on the caller's connection. The document number comes from AppService, the other
 * two answers from the statements registered here.
 */
#include "production/DocumentLookups.h"
#include "app/services/AppService.h"
#include "core/Connection.h"
#include "core/Params.h"
#include "core/SqlCatalog.h"

namespace qir::production {

namespace {
const QString kNextLineScv = QStringLiteral("select coalesce(max(scv), 0) + 1 from doc_poz where data_doc = :data_doc "
                                            "and tip_doc = :tip_doc and nr_doc = :nr_doc");
const QString kArticleGroup = QStringLiteral("select grupa_articol from articol where articol = :articol");
QIR_SQL_STATEMENT("production", "documents/nextLineScv", kNextLineScv)
QIR_SQL_STATEMENT("production", "documents/articleGroup", kArticleGroup)
} // namespace

Value proposedNumber(Connection& c, const Value& tipDoc, const Value& emitent, const Value& magazie,
                     const Value& dataDoc) {
    return AppService::nextNumberOfKind(c, tipDoc, emitent, magazie, dataDoc);
}

Value nextLineScv(Connection& c, const Value& dataDoc, const Value& tipDoc, const Value& nrDoc) {
    return c.scalar(kNextLineScv, Params{{QStringLiteral("data_doc"), dataDoc},
                                         {QStringLiteral("tip_doc"), tipDoc},
                                         {QStringLiteral("nr_doc"), nrDoc}});
}

Value articleGroup(Connection& c, const Value& articol) {
    return c.scalar(kArticleGroup, Params{{QStringLiteral("articol"), articol}});
}

} // namespace qir::production
