#pragma once
// The call of a database function that makes a stock document from another
// (o_gen_generare_bc, o_gen_generare_bt, o_gen_copiere_doc): each takes the
// new document's key, its warehouse, issuer, operator, internal order, place
// and work point, then the source's key, by position in its own order; the
// caller sets what follows them (operarestoc, jurnal...).
#include "core/Connection.h"
#include "core/Dataset.h"
#include "core/DocumentKey.h"
#include "core/Value.h"

namespace qir {

struct GeneratedDocument {
    Value dataDoc, tipDoc, nrDoc;
    Value magazie, emitent, operatorName, comInt, loc, euPunctLucru;
    DocumentKey source;
};

enum class GenerationOrder {
    // mag, emitent, operator, com_int, loc, eu_punct_lucru (o_gen_generare_*)
    Generation,
    // emitent, operator, eu_punct_lucru, mag, com_int, loc (o_gen_copiere_doc)
    Copy,
};

StoredProc generationCall(Connection& c, const QString& function, const GeneratedDocument& d, GenerationOrder order);

} // namespace qir
