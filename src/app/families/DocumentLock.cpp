/*
 * Reads a document's lock from a view and changes it through a database function. After a write
 * the view is read again, so the caller gets the state the database holds and not merely the one
 * asked for. The object keeps nothing between calls except the connection.
 */
#include "app/families/DocumentLock.h"
#include "core/Connection.h"
#include "core/DocumentKeyParams.h"

namespace qir {

DocumentLockState DocumentLock::state(const DocumentKey& doc) const {
    const Result r = m_conn.exec("select ce, cine, cand, blocat, ce_cine from view_actiuni_doc_blocare "
                                 "where data_doc = :data_doc and tip_doc = :tip_doc and nr_doc = :nr_doc",
                                 keyParams(doc));
    DocumentLockState s;
    if (r.rowCount() == 0) return s;
    s.ce = r.value(0, "ce").asString();
    s.cine = r.value(0, "cine").asString();
    s.cand = r.value(0, "cand").asDateTime();
    s.locked = r.value(0, "blocat").asBool();
    s.ceCine = r.value(0, "ce_cine").asString();
    return s;
}

DocumentLockState DocumentLock::setLocked(const DocumentKey& doc, bool locked, const QString& cine) {
    Params p = keyParams(doc);
    p.set("cine", Value(cine)).set("ce", Value(QString::fromLatin1(locked ? Locked : Unlocked)));
    m_conn.exec("select * from o_actiuni_doc_ins(:cine, :ce, :data_doc, :tip_doc, :nr_doc)", p);
    return state(doc);
}

DocumentLockState DocumentLock::toggle(const DocumentKey& doc, const QString& cine) {
    // Read and write in one transaction so two toggles by two sessions each
    // act on the state the other left.
    Transaction tx(m_conn);
    // Held until the transaction ends, so a second toggle of the same document waits here. The
    // state must be read after this line: of two toggles on an unlocked document, the first writes
    // "blocatG", the second then finds it locked and writes "deblocatG".
    m_conn.exec(
        "select pg_advisory_xact_lock(hashtextextended(:data_doc::text || '|' || :tip_doc || '|' || :nr_doc, 14))",
        keyParams(doc));
    const bool wasLocked = state(doc).locked;
    DocumentLockState s = setLocked(doc, !wasLocked, cine);
    tx.commit();
    return s;
}

} // namespace qir
