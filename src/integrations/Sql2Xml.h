#pragma once
// The SQL-to-XML converter. Its one global instance (with its query object,
// bound to no connection) exists before the program body runs.
#include "core/Dataset.h"

namespace qir {

class TSql2Xml {
public:
    TSql2Xml() : query(nullptr) {}
    Dataset query; // no connection set until a caller gives one
};

TSql2Xml& sql2Xml();

} // namespace qir
