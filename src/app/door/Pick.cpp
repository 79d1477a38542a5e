/*
 * Forwards each pick request to the list its key names, and turns the chosen row into a detached
 * set of values that copyPicked writes into the caller's dataset. Field names are lower-cased on
 * the way in, matching the lookups in PickedRow.
 */
#include "app/door/Pick.h"
#include "app/door/RowChosen.h"
#include "app/door/WindowRegistry.h"
#include "core/Dataset.h"
#include "core/Dialogs.h"
#include "core/Result.h"

namespace qir {

PickedRow PickedRow::of(const Dataset& ds) {
    QHash<QString, Value> row;
    // Without a current row the result is empty rather than an error: has() is then false and
    // value() null for every field.
    if (ds.isActive() && ds.recNo() >= 0)
        for (const QString& f : ds.fieldNames()) row.insert(f.toLower(), ds.value(f));
    return PickedRow(std::move(row));
}

PickedRow PickedRow::of(const Result& r, int row) {
    QHash<QString, Value> fields;
    if (row >= 0 && row < r.rowCount())
        for (int c = 0; c < r.columnCount(); ++c) fields.insert(r.columnName(c).toLower(), r.value(row, c));
    return PickedRow(std::move(fields));
}

bool rowChosen(const Dataset& ds) {
    if (ds.isActive() && ds.recNo() >= 0) return true;
    dialogs().message(QStringLiteral("Nu ati ales nici un rand din lista!"), MessageKind::Warning);
    return false;
}

std::optional<PickedRow> pick(const PickRequest& request) {
    return contractOf<PickList>(request.list).pickRow(request.params);
}

bool answersTypedKeys(const PickRequest& request) { return contractOf<PickList>(request.list).answersTypedKeys(); }

std::optional<PickedRow> pickByKey(const PickRequest& request, const Value& key) {
    return contractOf<PickList>(request.list).rowOfKey(request.params, key);
}

bool answersTypedValues(const PickRequest& request) {
    return contractOf<PickList>(request.list).answersTypedValues();
}

std::optional<PickedRow> pickWhere(const PickRequest& request, const QString& column, const Value& value) {
    return contractOf<PickList>(request.list).rowWhere(request.params, column, value);
}

namespace {
// Text made only of spaces counts as empty, for the source and the target alike.
bool emptyValue(const Value& v) { return v.isNull() || v.asString().trimmed().isEmpty(); }
} // namespace

void copyPicked(const PickedRow& row, const QList<PickCopy>& copy, Dataset& target) {
    if (!target.isEditing()) target.edit();
    // Entries run in order and each sees what earlier ones wrote. With two TargetEmpty entries for
    // one field, the second writes only if the first left it blank. An Always entry also copies a
    // null, clearing the target.
    for (const PickCopy& c : copy) {
        const Value v = row.value(c.from);
        if (c.when == CopyWhen::SourceNotEmpty && emptyValue(v)) continue;
        if (c.when == CopyWhen::TargetEmpty && !emptyValue(target.value(c.to))) continue;
        target.setValue(c.to, v);
    }
}

} // namespace qir
