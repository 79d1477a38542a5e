/*
 * Carries a search list from one showing to the next: the day in `m_shownOn`, and the current row,
 * by its key values, across a new read.
 */
#include "app/families/SearchShowing.h"
#include "core/Dataset.h"
#include "core/Today.h"
#include <QDateEdit>

namespace qir {

bool SearchShowing::shown(bool listRead, QDateEdit* end) {
    const QDate day = today();
    const QDate last = m_shownOn;
    // Stored before the early return, so a showing without a read list also counts as the last
    // one.
    m_shownOn = day;
    if (!listRead) return false;
    // Last shown on the 5th and now on the 7th: an end box at the 5th moves to the 7th, one at the
    // 3rd stays.
    if (end && last.isValid() && end->date() == last && day > last) end->setDate(day);
    return true;
}

namespace {
QStringList keyFields(const Dataset& list, const QStringList& key) {
    QStringList out;
    for (const QString& f : key)
        if (list.fieldIndex(f) >= 0) out << f;
    return out;
}
} // namespace

QList<Value> rowKeyOf(const Dataset& list, const QStringList& key) {
    QList<Value> out;
    if (!list.isActive() || list.isEmpty()) return out;
    for (const QString& f : keyFields(list, key)) out << list.value(f);
    return out;
}

void readOnRow(Dataset& list, const QStringList& key, const std::function<void()>& read) {
    const QStringList fields = keyFields(list, key);
    // Must be taken before `read`, which can move the current row.
    const QList<Value> row = rowKeyOf(list, key);
    read();
    if (!row.isEmpty() && list.isActive() && !list.isEmpty()) list.locate(fields, row);
}

} // namespace qir
