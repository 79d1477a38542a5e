#pragma once
// The look-ups the production and service windows share: the number
// proposed for a new document (o_gen_calc_nr_doc, the series and number as
// the function gives them), the number of a document's next line and an
// article's group. They run on the connection they are given (the one of the
// window's dataset).
#include "core/Value.h"

namespace qir {

class Connection;

namespace production {

// o_gen_calc_nr_doc: the number proposed for a document of the kind
// (vser_nr_doc; null when the function answers none).
Value proposedNumber(Connection& c, const Value& tipDoc, const Value& emitent, const Value& magazie,
                     const Value& dataDoc);
// The number the document's next line takes (doc_poz.scv).
Value nextLineScv(Connection& c, const Value& dataDoc, const Value& tipDoc, const Value& nrDoc);
// The article's group (null: none, or no such article).
Value articleGroup(Connection& c, const Value& articol);

} // namespace production
} // namespace qir
