/*
 * Builds a stored procedure call with arguments by position: the new document's key, six middle
 * values in one of two orders, then the source's key. It is returned without being executed, so
 * the caller can append arguments before running it.
 */
#include "stock/GenerationService.h"
#include <array>
#include <utility>

namespace qir {

StoredProc generationCall(Connection& c, const QString& function, const GeneratedDocument& d, GenerationOrder order) {
    StoredProc p(&c, function);
    p.positional().set("data_doc", d.dataDoc).set("tip_doc", d.tipDoc).set("nr_doc", d.nrDoc);
    const std::array<std::pair<const char*, const Value*>, 6> middle{{{"mag", &d.magazie},
                                                                      {"emitent", &d.emitent},
                                                                      {"operator", &d.operatorName},
                                                                      {"com_int", &d.comInt},
                                                                      {"loc", &d.loc},
                                                                      {"eu_punct_lucru", &d.euPunctLucru}}};
    static constexpr std::array<int, 6> kGeneration{0, 1, 2, 3, 4, 5};
    // Both lists are indexes into middle: 1, 2, 5 picks emitent, operator, eu_punct_lucru.
    // Reordering middle therefore changes what both kinds of call send.
    static constexpr std::array<int, 6> kCopy{1, 2, 5, 0, 3, 4};
    for (const int i : order == GenerationOrder::Copy ? kCopy : kGeneration)
        p.set(QString::fromLatin1(middle[size_t(i)].first), *middle[size_t(i)].second);
    return p.set("data_doc_sursa", d.source.dataDoc)
        .set("tip_doc_sursa", d.source.tipDoc)
        .set("nr_doc_sursa", d.source.nrDoc);
}

} // namespace qir
