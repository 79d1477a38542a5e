#pragma once
// The stock area's database functions: the whole-document stock operation and
// its cancellation. Typed calls over StoredProc on the connection each call
// uses in the suite; errors are FunctionError (a DbError) whose operator text
// is the function's own refusal (db/ERRORS.md).
//
//   StockService(session()).scadStoc({dataDoc, "BC", nrDoc});
#include "core/Session.h"
#include <QDate>
#include <QString>

namespace qir {

// The key of a document.
struct DocKey {
    QDate dataDoc;
    QString tipDoc; // up to 7 characters
    QString nrDoc;  // up to 15 characters
};

class StockService {
public:
    explicit StockService(Session& s) : m_s(s) {}

    // o_stoc_scad: operates the whole document in stock (conQIR).
    void scadStoc(const DocKey& doc);
    // o_stoc_scad_anul: cancels the document's stock operation (conQIR).
    void scadStocAnul(const DocKey& doc);
    // o_stoc_scad_anul on behalf of an operator (pgConn).
    void scadStocAnul(const QString& emitent, const DocKey& doc);

private:
    Session& m_s;
};

} // namespace qir
