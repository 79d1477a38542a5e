#pragma once
// The statements of the small lists that are not their grid queries: the
// next excise identifier and the split-VAT distribution of a document's
// payments. Each runs on the connection it is given.
#include "core/Value.h"

namespace qir {

class Connection;

class CodeListService {
public:
    explicit CodeListService(Connection& c) : m_c(c) {}

    // The identifier after the greatest one of acciza (null on an empty list).
    Value nextExciseId();
    // o_repartizare_plati_split_tva: the document's payments distributed
    // over its VAT rates from the date split VAT began, into the session's
    // work rows.
    void distributeSplitVat(const Value& dataDoc, const Value& tipDoc, const Value& nrDoc, const Value& dataIncep);

private:
    Connection& m_c;
};

} // namespace qir
