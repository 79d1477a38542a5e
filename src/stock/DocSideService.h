#pragma once
// What the side windows of a document read outside their grids: the largest
// number of the document's postings (hidden ones too) and the currency of an
// account of the chart.
#include "core/DocumentKey.h"
#include "core/Value.h"
#include <optional>

namespace qir {

class Connection;

class DocSideService {
public:
    explicit DocSideService(Connection& c) : m_c(c) {}
    qint64 lastPostingNumber(const DocumentKey& k); // 0 without postings
    // The currency of the account (conts, conta), the case of the typed
    // codes ignored; none when the chart does not have it.
    std::optional<Value> accountCurrency(const Value& conts, const Value& conta);

private:
    Connection& m_c;
};

} // namespace qir
