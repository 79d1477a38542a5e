#pragma once
// The lock state of a document, as the editors show and toggle it.
//
// A document is locked when the newest row of its action log (actiuni_doc)
// whose `ce` is "blocatG" or "deblocatG" is "blocatG" (newest by `cand`, then
// by the row's sequence number, so two presses within one clock tick still
// have an order). Rows are written only through o_actiuni_doc_ins; the editors
// enforce nothing themselves, they show the state and let the operator switch it.
#include "core/DocumentKey.h"
#include <QDate>
#include <QDateTime>
#include <QString>

namespace qir {

class Connection;

struct DocumentLockState {
    bool locked = false; // false also when the document has no lock row
    QString ce; // "blocatG", "deblocatG" or empty
    QString cine; // who wrote the newest row
    QDateTime cand; // when
    QString ceCine; // "blocatG QIR 01.12.2026 10:15:00", empty without a row
};

class DocumentLock {
public:
    static constexpr const char* Locked = "blocatG";
    static constexpr const char* Unlocked = "deblocatG";

    explicit DocumentLock(Connection& conn) : m_conn(conn) {}

    DocumentLockState state(const DocumentKey& doc) const;
    bool isLocked(const DocumentKey& doc) const { return state(doc).locked; }
    // Appends a "blocatG" / "deblocatG" row by `cine`; returns the new state.
    DocumentLockState setLocked(const DocumentKey& doc, bool locked, const QString& cine);
    // Switches the state: a locked document is unlocked, any other is locked.
    DocumentLockState toggle(const DocumentKey& doc, const QString& cine);

private:
    Connection& m_conn;
};

} // namespace qir
