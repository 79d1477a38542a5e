#include "production/DocumentLookups.h"
#include "core/Connection.h"
#include "core/Params.h"
#include "core/SqlCatalog.h"

namespace qir::production {

namespace {
const QString kProposedNumber =
    QStringLiteral("select vser_nr_doc from o_gen_calc_nr_doc(:tip_doc, :emitent, :magazie, :data_doc)");
const QString kNextLineScv = QStringLiteral("select coalesce(max(scv), 0) + 1 from doc_poz where data_doc = :data_doc "
                                            "and tip_doc = :tip_doc and nr_doc = :nr_doc");
QIR_SQL_STATEMENT("production", "documents/o_gen_calc_nr_doc", kProposedNumber, "o_gen_calc_nr_doc")
const QString kArticleGroup = QStringLiteral("select grupa_articol from articol where articol = :articol");
QIR_SQL_STATEMENT("production", "documents/nextLineScv", kNextLineScv)
QIR_SQL_STATEMENT("production", "documents/articleGroup", kArticleGroup)
} // namespace

Value proposedNumber(Connection& c, const Value& tipDoc, const Value& emitent, const Value& magazie,
                     const Value& dataDoc) {
    return c.scalar(kProposedNumber, Params{{QStringLiteral("tip_doc"), tipDoc},
                                            {QStringLiteral("emitent"), emitent},
                                            {QStringLiteral("magazie"), magazie},
                                            {QStringLiteral("data_doc"), dataDoc}});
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
