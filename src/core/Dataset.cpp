/*
 * Keeps a table of rows with a current row, a filter and one row in edit, and writes changes back
 * to a single table. A row in m_rows either points through src into the query result or packed
 * columns, or carries its own values once inserted or posted. m_visible lists the source indices
 * that pass the filter; current and edited positions count within m_visible, not m_rows. An edit
 * stays in m_buffer until post sends it to the server and then stores it in the row. Detail
 * datasets follow their master through its signals. StoredProc builds and runs calls to server
 * functions.
 */
#include "core/Dataset.h"
#include "core/ChangeNotice.h"
#include "core/DbErrorTexts.h"
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <utility>

namespace qir {

namespace {
// A plain identifier goes into SQL folded to lower case, as the server would
// fold it; anything else is quoted.
QString sqlName(const QString& name) {
    // One optional qualifier is accepted: Clienti becomes clienti and Public.Clienti becomes
    // public.clienti. A name with a space, or with two dots, does not match and goes to
    // quoteQualified with its case kept.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
    if (plain.match(name).hasMatch()) return name.toLower();
    return quoteQualified(name);
}

// The index of the field `name`, refused when the dataset has none.
int fieldOrRefusal(const Dataset& ds, const QString& name) {
    const int i = ds.fieldIndex(name);
    if (i < 0) throw DatasetError(QStringLiteral("Campul '%1' nu exista").arg(name));
    return i;
}
} // namespace

Dataset::Dataset(Connection* conn, QObject* parent) : QObject(parent), m_conn(conn) {}

Dataset::Dataset(Connection* conn, const QString& sql, QObject* parent) : QObject(parent), m_conn(conn), m_sql(sql) {}

Dataset::~Dataset() = default;

// An open dataset is closed first, because its rows and fields came from the old statement. It is
// not reopened here.
void Dataset::setSql(const QString& sql) {
    if (isActive()) close();
    m_sql = sql;
}

// Key names are kept in lower case. The cached column list belongs to the previous table, so it is
// emptied and tableColumns asks the server again at the next write.
void Dataset::setUpdateTable(const QString& table, const QStringList& keyFields) {
    m_updateTable = table;
    m_keyFields.clear();
    for (const QString& k : keyFields) m_keyFields << k.toLower();
    m_tableColumns.clear();
}

void Dataset::addField(const QString& name, FieldType type, const QString& label) {
    FieldDef f;
    f.name = name;
    f.type = type;
    f.label = label.isEmpty() ? name : label;
    m_fieldIndex.insert(name.toLower(), int(m_fields.size()));
    m_fields.push_back(f);
}

void Dataset::clearFields() {
    if (isActive()) close();
    m_fields.clear();
    m_fieldIndex.clear();
}

// The reference points into m_fields, so it must not be kept across addField, open or refresh,
// which can move or rebuild the list. What was set through it survives a rebuild, because
// setFieldsFromResult copies the definition over by name.
FieldDef& Dataset::fieldDef(const QString& name) { return m_fields[fieldOrRefusal(*this, name)]; }

int Dataset::fieldIndex(const QString& name) const { return m_fieldIndex.value(name.toLower(), -1); }

QStringList Dataset::fieldNames() const {
    QStringList l;
    for (const auto& f : m_fields) l << f.name;
    return l;
}

// Rebuilds the field list in the order of the result's columns, so that a field index is also the
// column index in the result. sourceCell, startValue and writeUpdate rely on this. A field that
// the result does not have is dropped.
void Dataset::setFieldsFromResult(const Result& r) {
    // keep what the window set on fields of the same name (labels, read-only, formats)
    std::vector<FieldDef> old = std::move(m_fields);
    QHash<QString, int> oldIndex = std::move(m_fieldIndex);
    m_fields.clear();
    m_fieldIndex.clear();
    for (int c = 0; c < r.columnCount(); ++c) {
        const QString name = r.columnName(c);
        FieldDef f;
        const int o = oldIndex.value(name.toLower(), -1);
        if (o >= 0) f = old[o];
        f.name = name;
        f.type = r.columnType(c);
        if (f.label.isEmpty()) f.label = name;
        // When two columns share a name, the name keeps pointing at the first of them. The second
        // can still be read by its index.
        if (!m_fieldIndex.contains(name.toLower())) m_fieldIndex.insert(name.toLower(), c);
        m_fields.push_back(f);
    }
}

void Dataset::requireActive(const char* what) const {
    if (!isActive())
        throw DatasetError(QStringLiteral("Setul de date nu este deschis (%1)").arg(QString::fromLatin1(what)));
}

// ---------------------------------------------------------------- lifecycle

// Every row gone (the views told first), none in edit.
void Dataset::dropRows() {
    // Every caller must emit rowsReset later, also when it fails, since views have been told here
    // that a reset has begun.
    emit aboutToResetRows();
    m_rows.clear();
    m_ownRows = false;
    m_visible.clear();
    m_buffer.clear();
    m_editRow = -1;
}

// Opening an open dataset does nothing, so new parameters need a close or a refresh to take
// effect. A memory dataset opens without rows, as dropRows has just emptied the list; its rows
// come from the loading methods or from append and insert.
void Dataset::open() {
    if (isActive()) return;
    dropRows();
    if (isMemory()) {
        if (m_fields.empty() && !m_result.isValid())
            throw DatasetError(QStringLiteral("Setul de date din memorie nu are campuri"));
    } else {
        if (!m_conn) throw DatasetError(QStringLiteral("Setul de date nu are conexiune"));
        Result r;
        try {
            r = m_reusePlan ? m_conn->execReusingPlan(m_sql, m_params) : m_conn->exec(m_sql, m_params);
        } catch (...) {
            // dropRows has already announced the reset, so it is completed before the error goes
            // on. The state is still Inactive at this point.
            emit rowsReset();
            throw;
        }
        dropSourceRows();
        m_result = r;
        setFieldsFromResult(m_result);
        const int n = m_result.rowCount();
        m_rows.resize(n);
        for (int i = 0; i < n; ++i) m_rows[i].src = i;
    }
    m_state = DsState::Browse;
    rebuildVisible();
    emit rowsReset();
    emit stateChanged(m_state);
    // afterScroll is held back here and called below, so that the handlers run in the order
    // afterOpen, afterScroll.
    setCurrent(m_visible.empty() ? -1 : 0, false);
    if (afterOpen) afterOpen(*this);
    if (afterScroll) afterScroll(*this);
}

void Dataset::close() {
    if (!isActive()) return;
    // Runs while the rows, the current record and any edit are still there. An exception from it
    // leaves the dataset open. A pending edit is dropped by close, not posted.
    if (beforeClose) beforeClose(*this);
    dropRows();
    m_modified = false;
    if (!isMemory()) m_result = Result();
    m_packed.reset();
    m_converted.clear();
    m_returned.clear();
    m_cur = -1;
    m_eof = m_bof = true;
    m_state = DsState::Inactive;
    emit rowsReset();
    emit stateChanged(m_state);
}

// Reads the rows again and tries to stay on the same record, found by its key fields. A pending
// edit is posted first; if that is refused, the exception leaves the dataset as it was. A memory
// dataset has nothing to read again, so only its filter is applied anew.
void Dataset::refresh() {
    if (!isActive()) {
        open();
        return;
    }
    checkBrowseMode();
    if (isMemory()) {
        emit aboutToResetRows();
        rebuildVisible();
        emit rowsReset();
        const int target = m_visible.empty() ? -1 : std::clamp(m_cur, 0, int(m_visible.size()) - 1);
        // No row has the index -2, so setCurrent sees a change even when the number stays the same
        // but a different record now stands there.
        m_cur = -2; // force the notification
        setCurrent(target);
        return;
    }
    QList<Value> keys;
    const int oldCur = m_cur;
    if (m_cur >= 0)
        for (const QString& k : m_keyFields) keys << value(k);
    // The query runs before anything is dropped or announced. If it fails, the old rows, the
    // current row and the views remain as they were.
    Result r = m_reusePlan ? m_conn->execReusingPlan(m_sql, m_params) : m_conn->exec(m_sql, m_params);
    emit aboutToResetRows();
    dropSourceRows();
    m_result = r;
    setFieldsFromResult(m_result);
    m_rows.assign(m_result.rowCount(), Row());
    m_ownRows = false;
    for (int i = 0; i < int(m_rows.size()); ++i) m_rows[i].src = i;
    rebuildVisible();
    // the current row stays within the rows read (details follow it at once)
    if (m_cur >= int(m_visible.size())) m_cur = int(m_visible.size()) - 1;
    emit rowsReset();
    // The fallback when the key is not found is the old position, cut to the rows that exist: with
    // row 7 current and 5 rows now visible, row 4 becomes current.
    int target = m_visible.empty() ? -1 : std::clamp(oldCur, 0, int(m_visible.size()) - 1);
    // A null first key cannot identify a record, so the old position is used. Otherwise the
    // visible rows are scanned from the top and the first one whose key fields all match is taken.
    if (!keys.isEmpty() && !keys.first().isNull()) {
        for (int v = 0; v < int(m_visible.size()); ++v) {
            bool same = true;
            for (int k = 0; k < m_keyFields.size() && same; ++k) same = valueAt(v, m_keyFields[k]) == keys[k];
            if (same) {
                target = v;
                break;
            }
        }
    }
    setCurrent(target);
}

// ---------------------------------------------------------------- navigation

void Dataset::setCurrent(int row, bool fireScroll) {
    const bool changed = row != m_cur;
    m_cur = row;
    m_bof = row <= 0;
    m_eof = m_visible.empty();
    if (changed || fireScroll) {
        emit currentChanged(m_cur);
        if (fireScroll && afterScroll) afterScroll(*this);
    }
}

// The step taken before the current row moves: posts this dataset's edit, then those of its
// details, recursively. It may throw when a write is refused, so callers run it before changing
// the position.
void Dataset::checkBrowseMode() {
    if (isEditing()) post();
    postDetails();
}

// Pending edits of detail datasets are written before the master moves, so
// that a refused write leaves the master where it was.
void Dataset::postDetails() {
    for (const QPointer<Dataset>& d : m_details)
        if (d && d->m_master == this) d->checkBrowseMode();
}

void Dataset::first() {
    requireActive("first");
    checkBrowseMode();
    setCurrent(m_visible.empty() ? -1 : 0);
    m_bof = true;
}

void Dataset::last() {
    requireActive("last");
    checkBrowseMode();
    setCurrent(int(m_visible.size()) - 1);
    m_eof = true;
}

void Dataset::next() {
    requireActive("next");
    // Taken before checkBrowseMode, because posting can remove the row from the view when its new
    // values no longer pass the filter.
    const int before = recordCount();
    checkBrowseMode();
    if (recordCount() < before && m_cur >= 0 && m_cur < recordCount()) {
        // the posted row left the filter: the row after it is already current
        m_eof = false;
        m_bof = false;
        if (afterScroll) afterScroll(*this);
        return;
    }
    // The end is reached only by stepping beyond the last row. With 3 rows, the call on row 2
    // leaves row 2 current and sets m_eof, so a loop that handles the record and then calls next
    // also handles the last one.
    if (m_cur + 1 < int(m_visible.size())) {
        setCurrent(m_cur + 1);
        m_eof = false;
    } else {
        m_eof = true;
    }
    m_bof = false;
}

void Dataset::prior() {
    requireActive("prior");
    checkBrowseMode();
    // Mirrors next: m_bof is set only when the call is made on the first row or with no current
    // row. Arriving at row 0 from row 1 leaves it false.
    if (m_cur > 0) {
        setCurrent(m_cur - 1);
        m_bof = false;
    } else {
        m_bof = true;
    }
    m_eof = false;
}

void Dataset::moveTo(int row) {
    requireActive("moveTo");
    // -1: no current record while the rows stay (a grid that draws none of
    // them as current): value() reads null, edit() and remove() refuse, and
    // any move makes a row current again
    if (row == -1 && m_cur >= 0) {
        checkBrowseMode();
        setCurrent(-1);
        return;
    }
    if (row < 0 || row >= int(m_visible.size())) return;
    // Choosing the row that is already current does not post its edit.
    if (row == m_cur) return;
    checkBrowseMode();
    setCurrent(row);
    m_eof = false;
}

// Searches the visible rows from the top and makes the first match current. values must hold at
// least one entry per field. Without a match it returns false, and the current row and a pending
// edit are left alone. Case is ignored only for text fields compared with a non-null value.
bool Dataset::locate(const QStringList& fields, const QList<Value>& values, bool caseInsensitive) {
    requireActive("locate");
    std::vector<int> cols;
    for (const QString& f : fields) cols.push_back(fieldOrRefusal(*this, f));
    for (int v = 0; v < int(m_visible.size()); ++v) {
        bool same = true;
        for (size_t k = 0; k < cols.size() && same; ++k) {
            const Value a = valueAt(v, cols[k]);
            const Value& b = values.at(int(k));
            if (caseInsensitive && a.type() == FieldType::Text && !b.isNull())
                same = a.asString().compare(b.asString(), Qt::CaseInsensitive) == 0;
            else
                same = a == b;
        }
        if (same) {
            checkBrowseMode();
            setCurrent(v);
            m_eof = false;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- values

Value Dataset::sourceCell(int src, int col) const {
    if (size_t(col) < m_converted.size() && m_converted[col]) return m_converted[col]->value(size_t(src));
    if (m_packed) return m_packed->value(src, col);
    return m_result.value(src, col);
}

// The rows of the previous result or load go: so do their converted columns.
void Dataset::dropSourceRows() {
    m_packed.reset();
    m_converted.clear();
    m_returned.clear();
}

// Null means that the field has no packed column, either because it was not converted or because
// it lies beyond the loaded columns; the caller then has to read cell by cell. The pointer lasts
// until keepConverted releases the column or the source rows are dropped.
const PackedColumn* Dataset::packedColumn(int col) const {
    if (col < 0 || col >= int(m_fields.size())) return nullptr;
    if (size_t(col) < m_converted.size() && m_converted[col]) return m_converted[col].get();
    if (m_packed && col < m_packed->columnCount()) return &m_packed->column(col);
    return nullptr;
}

// Tells a reader of packed columns where each visible row lies in them. True means that visible
// row v is packed row v, and out may then be empty. Otherwise out[v] is the packed row, or -1
// where the values must be read through valueAt. With rows 0, 2 and 3 visible and row 2 already
// posted, out is 0, -1, 3 and the result is false.
bool Dataset::packedRows(std::vector<int>& out) const {
    // every row as loaded and visible (rows are visible in their order)
    if (!m_ownRows && !isEditing() && m_visible.size() == m_rows.size()) {
        out.clear();
        return true;
    }
    out.resize(m_visible.size());
    const int editing = isEditing() ? m_editRow : -1;
    bool identity = true;
    for (size_t v = 0; v < m_visible.size(); ++v) {
        const Row& r = m_rows[size_t(m_visible[v])];
        out[v] = r.vals.empty() && int(v) != editing ? r.src : -1;
        identity = identity && out[v] == int(v);
    }
    return identity;
}

// Leaves converted exactly the result columns named in fields: others are released, and missing
// ones are built from the result's text. Packed rows need no conversion, so for them only the
// folded texts are trimmed.
void Dataset::keepConverted(const std::vector<int>& fields) {
    if (m_packed || !m_result.isValid()) {
        m_converted.clear();
        // the case-folded texts of the fields no longer read go too
        if (m_packed)
            for (int c = 0; c < m_packed->columnCount(); ++c)
                if (std::find(fields.begin(), fields.end(), c) == fields.end()) m_packed->column(c).dropFolded();
        return;
    }
    std::vector<char> keep(m_fields.size(), 0);
    for (int f : fields)
        if (f >= 0 && f < int(m_fields.size()) && f < m_result.columnCount()) keep[f] = 1;
    const int n = m_result.rowCount();
    if (m_converted.size() < m_fields.size()) m_converted.resize(m_fields.size());
    std::vector<int> add;
    for (size_t f = 0; f < m_fields.size(); ++f) {
        if (!keep[f])
            m_converted[f].reset();
        else if (!m_converted[f])
            add.push_back(int(f));
    }
    if (add.empty()) return;
    // one pass over libpq's rows for all the new columns: a row's cells lie
    // together, so each row is brought into the cache once
    std::vector<FieldType> types;
    std::vector<PackedColumn*> cols;
    for (int f : add) {
        types.push_back(m_result.columnType(f));
        m_converted[f] = std::make_unique<PackedColumn>(types.back(), size_t(n));
        cols.push_back(m_converted[f].get());
    }
    constexpr int ahead = 16; // rows whose cells are asked for before they are read
    for (int r = 0; r < n; ++r) {
        if (r + ahead < n)
            for (int c : add) __builtin_prefetch(m_result.rawText(r + ahead, c));
        for (size_t i = 0; i < add.size(); ++i) {
            const int c = add[i];
            const int len = m_result.rawLength(r, c); // 0 for null
            // A null and an empty text both have length 0, so isNull is asked only then. The
            // length test comes first to spare the call for every cell that has text.
            cols[i]->appendPgText(m_result.rawText(r, c), len, len == 0 && m_result.isNull(r, c), types[i]);
        }
    }
    for (PackedColumn* c : cols) c->shrink();
}

// A row without a source index has only its own values. They may be fewer than the fields when a
// field was added after the row was stored, and the missing ones read as null. Otherwise a row's
// own values win over the source cell.
Value Dataset::rowValue(const Row& r, int col) const {
    if (r.src < 0) return col < int(r.vals.size()) ? r.vals[col] : Value();
    if (!r.vals.empty()) return r.vals[col];
    return sourceCell(r.src, col);
}

std::vector<Value> Dataset::rowValues(const Row& r) const {
    if (!r.vals.empty() || r.src < 0) {
        std::vector<Value> v = r.vals;
        v.resize(m_fields.size());
        return v;
    }
    std::vector<Value> v(m_fields.size());
    for (int c = 0; c < int(m_fields.size()); ++c) v[c] = sourceCell(r.src, c);
    return v;
}

Value Dataset::value(int col) const {
    if (col < 0 || col >= int(m_fields.size())) return {};
    // While the current row is being edited its values come from the buffer, so handlers and
    // details see what has been typed before it is posted. oldValue gives the stored value
    // instead.
    if (isEditing() && m_editRow == m_cur) return m_buffer[col];
    if (m_cur < 0) return {};
    return rowValue(m_rows[m_visible[m_cur]], col);
}

Value Dataset::value(const QString& field) const { return value(fieldOrRefusal(*this, field)); }

Value Dataset::valueAt(int row, int col) const {
    if (row < 0 || row >= int(m_visible.size()) || col < 0 || col >= int(m_fields.size())) return {};
    if (isEditing() && row == m_editRow) return m_buffer[col];
    return rowValue(m_rows[m_visible[row]], col);
}

// Avoids copying a value that is already stored. The reference points into the buffer, into the
// row or to tmp, so it must be used before the row changes or tmp is passed again.
const Value& Dataset::valueRefAt(int row, int col, Value& tmp) const {
    if (row < 0 || row >= int(m_visible.size()) || col < 0 || col >= int(m_fields.size())) return tmp = Value();
    if (isEditing() && row == m_editRow) return m_buffer[col];
    const Row& r = m_rows[m_visible[row]];
    if (r.src < 0) return col < int(r.vals.size()) ? r.vals[col] : (tmp = Value());
    if (!r.vals.empty()) return r.vals[col];
    return tmp = sourceCell(r.src, col);
}

// An unknown field name gives null here, since index -1 is out of range, whereas value by name
// throws.
Value Dataset::valueAt(int row, const QString& field) const { return valueAt(row, fieldIndex(field)); }

// Takes an index into m_rows, the same number a filter predicate receives, and ignores both the
// filter and the edit buffer.
Value Dataset::sourceValue(int sourceRow, int col) const { return rowValue(m_rows.at(sourceRow), col); }

// For a row being inserted there is no earlier value, so the answer is null. In an edit the row
// itself is read, which stays untouched until post.
Value Dataset::oldValue(const QString& field) const {
    const int c = fieldIndex(field);
    if (c < 0 || m_cur < 0) return {};
    if (m_state == DsState::Insert && m_editRow == m_cur) return {};
    return rowValue(m_rows[m_visible[m_cur]], c);
}

// Brings a value to the field's type, so that buffered and stored values can be compared in
// writeUpdate. Text is parsed: "12" set on an Int field goes through Value::fromText with type
// Int. A null passes unchanged.
Value Dataset::coerce(int col, const Value& v) const {
    const FieldType t = m_fields[col].type;
    if (v.isNull() || v.type() == t) return v;
    if (v.type() == FieldType::Text) return Value::fromText(v.asString(), t);
    switch (t) {
        case FieldType::Decimal:
            return Value(v.asDecimal());
        case FieldType::Int:
            return Value(v.asInt());
        case FieldType::BigInt:
            return Value(v.asInt64());
        case FieldType::Double:
            return Value(v.asDouble());
        case FieldType::Bool:
            return Value(v.asBool());
        case FieldType::Date:
            return Value(v.asDate());
        case FieldType::Timestamp:
            return Value(v.asDateTime());
        case FieldType::Text:
            return Value(v.asString());
        default:
            return v;
    }
}

void Dataset::setValue(int col, const Value& v) {
    if (col < 0 || col >= int(m_fields.size())) throw DatasetError(QStringLiteral("Camp inexistent"));
    if (!isEditing()) throw DatasetError(QStringLiteral("Setul de date nu este in modul de editare sau adaugare"));
    if (m_fields[col].readOnly)
        throw DatasetError(QStringLiteral("Campul '%1' nu poate fi modificat").arg(m_fields[col].name));
    // The buffer is filled before the signals and the handler, so they read the new value.
    // onFieldChange comes last and may set other fields, which brings the code back here for
    // those.
    m_buffer[col] = coerce(col, v);
    m_modified = true;
    emit rowChanged(m_editRow);
    emit fieldChanged(m_fields[col].name);
    if (onFieldChange) onFieldChange(*this, m_fields[col].name);
}

void Dataset::setValue(const QString& field, const Value& v) { setValue(fieldOrRefusal(*this, field), v); }

// Writes without the read-only check and without fieldChanged or onFieldChange. A change handler
// can therefore fill a field, even the one it was called for, without being called again. Views
// still learn of it through rowChanged.
void Dataset::setValueQuiet(const QString& field, const Value& v) {
    const int c = fieldOrRefusal(*this, field);
    if (!isEditing()) throw DatasetError(QStringLiteral("Setul de date nu este in modul de editare sau adaugare"));
    m_buffer[c] = coerce(c, v);
    m_modified = true;
    emit rowChanged(m_editRow);
}

// ---------------------------------------------------------------- editing

void Dataset::setState(DsState s) {
    if (m_state == s) return;
    m_state = s;
    emit stateChanged(s);
}

// Adds an empty row at visible position `at` and enters Insert on it. Buffer, position and state
// are all set before rowInserted goes out, so listeners already find the new row current and in
// edit. Nothing is sent to the server until post.
void Dataset::startInsert(int at) {
    requireActive("insert");
    checkBrowseMode();
    Row r;
    r.src = -1;
    r.vals.assign(m_fields.size(), Value());
    // Turns off the shortcut in packedRows, because the view may no longer follow the source
    // order.
    m_ownRows = true;
    // the new row sits in the source list at the end; its visible place is `at`
    m_rows.push_back(r);
    emit aboutToInsertRow(at);
    m_visible.insert(m_visible.begin() + at, int(m_rows.size()) - 1);
    m_buffer.assign(m_fields.size(), Value());
    m_editRow = at;
    m_modified = false;
    m_cur = at;
    m_state = DsState::Insert;
    emit rowInserted(at);
    emit stateChanged(m_state);
    emit currentChanged(m_cur);
    try {
        if (onNewRecord) onNewRecord(*this);
    } catch (...) {
        // A failure while the new record is being filled takes the placeholder row away again
        // before the exception goes on.
        cancel();
        throw;
    }
}

void Dataset::append() { startInsert(int(m_visible.size())); }

void Dataset::insert() { startInsert(m_cur < 0 ? 0 : m_cur); }

// Copies the current row into the buffer. A repeated call keeps the edit under way. beforeEdit may
// refuse by throwing, as nothing has been changed by then.
void Dataset::edit() {
    requireActive("edit");
    if (isEditing()) return;
    if (m_cur < 0) throw DatasetError(QStringLiteral("Nu exista inregistrare de modificat"));
    if (beforeEdit) beforeEdit(*this);
    m_buffer = rowValues(m_rows[m_visible[m_cur]]);
    m_editRow = m_cur;
    m_modified = false;
    setState(DsState::Edit);
}

// A value the column's type refuses (too long, too large, not a number or a
// date) is reported by the server without its column: each written value is
// tried against its column's type, and the first one refused the same way
// is the column the operator is told of. Outside a transaction only (inside
// one the failed statement has ended the work); any failure of the trial
// leaves the error as it came.
namespace {
// Returns either e itself or a copy with table, column and data type filled in. The caller throws
// the result.
DbError withBadColumn(const DbError& e, Connection* conn, const QString& table, const std::vector<FieldDef>& fieldDefs,
                      const std::vector<Value>& vals) {
    if (!conn || !DbErrorTexts::isBadValueCode(e.sqlState()) || !e.column().isEmpty() || conn->inTransaction()) return e;
    try {
        Params t;
        t.set(QStringLiteral("t"), Value(table));
        // format_type includes the length or precision, for example numeric(5,2), so the trial
        // cast below applies the same limits as the column.
        const Result types = conn->exec(
            QStringLiteral("select a.attname::text, format_type(a.atttypid, a.atttypmod) from pg_attribute a "
                           "where a.attrelid = (:t)::regclass and a.attnum > 0 and not a.attisdropped"),
            t);
        QHash<QString, QString> typeOf;
        for (int r = 0; r < types.rowCount(); ++r) typeOf.insert(types.value(r, 0).asString(), types.value(r, 1).asString());
        for (int c = 0; c < int(fieldDefs.size()) && c < int(vals.size()); ++c) {
            const FieldDef& f = fieldDefs[c];
            const QString type = typeOf.value(f.name.toLower());
            if (f.calculated || vals[c].isNull() || type.isEmpty()) continue;
            DbErrorFields fields = e.fields();
            fields.table = table;
            fields.column = f.name.toLower();
            fields.dataType = type;
            // a cast cuts a long text without a word: its length is compared
            static const QRegularExpression textLength(QStringLiteral("^(character varying|character)\\((\\d+)\\)$"));
            const QRegularExpressionMatch m = textLength.match(type);
            if (m.hasMatch()) {
                // With character varying(20), a text of 25 letters names this column, provided
                // that the server complained of length (22001). A text column of limited length is
                // never tried by a cast.
                if (e.sqlState() == QLatin1String("22001") && vals[c].asString().size() > m.captured(2).toInt())
                    return DbError(e.message(), e.sqlState(), e.detail(), fields);
                continue;
            }
            Params p;
            p.set(QStringLiteral("v"), vals[c]);
            try {
                conn->exec(QStringLiteral("select (:v)::text::%1").arg(type), p);
            } catch (const DbError& trial) {
                // A different SQLSTATE means that this value fails for another reason than the one
                // reported, so the search goes on. For numeric(5,2), 12345.6 fails with 22003 and
                // is taken only if the original error was 22003 as well.
                if (trial.sqlState() != e.sqlState()) continue;
                return DbError(e.message(), e.sqlState(), e.detail(), fields);
            }
        }
    } catch (const DbError&) {
    }
    return e;
}
} // namespace

// The query behind the dataset may join other tables or compute columns, so the writes use this
// list to pick the fields that belong to the update table. The server is asked once, with a query
// that returns no rows, and the names are kept in lower case.
const QStringList& Dataset::tableColumns() {
    if (m_tableColumns.isEmpty()) {
        Result r = m_conn->exec(QStringLiteral("select * from %1 where false").arg(sqlName(m_updateTable)));
        m_tableColumns = r.columnNames();
        for (QString& c : m_tableColumns) c = c.toLower();
    }
    return m_tableColumns;
}

// Columns are matched by name, since the returned row follows the table's order and not the
// dataset's. Fields that the table does not have, such as joined ones, keep the values they had.
void Dataset::mergeReturned(const Result& r, std::vector<Value>& vals) {
    if (r.rowCount() == 0) return;
    for (int c = 0; c < r.columnCount(); ++c) {
        const int f = fieldIndex(r.columnName(c));
        if (f >= 0) vals[f] = r.value(0, c);
    }
}

// Null fields are left out of the statement, so the server fills in the column defaults, a
// generated key among them. With id null and name set at index 1, the text is: insert into t
// (name) values (:v1) returning *. When every field is null, the row is inserted with default
// values.
void Dataset::writeInsert(int src, std::vector<Value>& vals) {
    const QStringList& cols = tableColumns();
    QStringList names, holders;
    Params p;
    for (int c = 0; c < int(m_fields.size()); ++c) {
        const FieldDef& f = m_fields[c];
        if (f.calculated || vals[c].isNull() || !cols.contains(f.name.toLower())) continue;
        const QString pn = QStringLiteral("v%1").arg(c);
        names << sqlName(f.name);
        holders << ':' + pn;
        p.set(pn, vals[c]);
    }
    QString sql = names.isEmpty() ? QStringLiteral("insert into %1 default values").arg(sqlName(m_updateTable))
                                  : QStringLiteral("insert into %1 (%2) values (%3)")
                                        .arg(sqlName(m_updateTable), names.join(", "), holders.join(", "));
    // Brings back what the server stored, defaults and trigger changes included, for mergeReturned
    // to put into the row.
    if (m_refreshAfterPost) sql += QStringLiteral(" returning *");
    Result r = m_conn->exec(sql, p);
    mergeReturned(r, vals);
    keepReturned(src, r);
}

// The value a column held when the row was read, as the server sent it: the
// server's own text, which it reads back into the column's type exactly
// (fractions of a microsecond, single-precision floats, padded characters).
// Rows written without being read back only have their typed values.
Value Dataset::startValue(int src, int col) const {
    const Row& r = m_rows[src];
    // The row is still as the query read it, so its text is taken straight from the result.
    if (r.src >= 0 && !m_packed && m_result.isValid() && col < m_result.columnCount()) {
        if (m_result.isNull(r.src, col)) return {};
        return Value(QString::fromUtf8(m_result.rawText(r.src, col), m_result.rawLength(r.src, col)));
    }
    // A posted row has lost its source index. Its starting text is the row that the server
    // returned at the last write, kept under its position in m_rows.
    const auto it = m_returned.constFind(src);
    if (r.src < 0 && it != m_returned.constEnd() && it->rowCount() > 0) {
        const int c = it->columnIndex(m_fields[col].name);
        if (c >= 0) {
            if (it->isNull(0, c)) return {};
            return Value(QString::fromUtf8(it->rawText(0, c), it->rawLength(0, c)));
        }
    }
    return rowValue(r, col);
}

// Without a returned row, the text kept from an earlier write is out of date and is removed;
// startValue then falls back to the typed value.
void Dataset::keepReturned(int src, const Result& r) {
    if (m_refreshAfterPost && r.rowCount() > 0)
        m_returned.insert(src, r);
    else
        m_returned.remove(src);
}

namespace {
// Types without an equality operator: their values are compared as text.
bool comparedAsText(unsigned oid) {
    switch (oid) {
        case 114: // json
        case 142: // xml
        case 600:
        case 601:
        case 602:
        case 603:
        case 604:
        case 628:
        case 718: // geometric
            return true;
        default:
            return false;
    }
}

// The row's key as a condition: each key field equal to its value (bound in
// p, and in keys when given, as k<i>) or null.
QString keyCondition(const Dataset& ds, const QStringList& keyFields, const std::vector<Value>& row, Params& p,
                     Params* keys = nullptr) {
    QStringList where;
    for (int k = 0; k < keyFields.size(); ++k) {
        const int c = ds.fieldIndex(keyFields[k]);
        if (c < 0) throw DatasetError(QStringLiteral("Campul cheie '%1' lipseste").arg(keyFields[k]));
        if (row[c].isNull()) {
            where << sqlName(keyFields[k]) + " is null";
        } else {
            const QString pn = QStringLiteral("k%1").arg(k);
            where << sqlName(keyFields[k]) + " = :" + pn;
            p.set(pn, row[c]);
            if (keys) keys->set(pn, row[c]);
        }
    }
    return where.join(" and ");
}
} // namespace

// Writes only the changed columns, and only if the server still holds their starting values.
// Changing name at index 1 gives: update t set name = :v1 where id = :k0 and name is not distinct
// from :o1. Changes made by others to different columns do not block the write.
void Dataset::writeUpdate(int src, std::vector<Value>& vals) {
    const QStringList& cols = tableColumns();
    // The stored values, not the edited ones. The key condition is built from them, so an edit
    // that changes a key field still finds the row under its old key.
    const std::vector<Value> before = rowValues(m_rows[src]);
    QStringList sets, unchanged;
    Params p, keys;
    for (int c = 0; c < int(m_fields.size()); ++c) {
        const FieldDef& f = m_fields[c];
        if (f.calculated || !cols.contains(f.name.toLower())) continue;
        if (vals[c] == before[c] && vals[c].type() == before[c].type()) continue;
        const QString pn = QStringLiteral("v%1").arg(c);
        sets << sqlName(f.name) + " = :" + pn;
        p.set(pn, vals[c]);
        // the column must still hold what this edit started from: a change
        // made meanwhile by another session is not overwritten
        const QString on = QStringLiteral("o%1").arg(c);
        const bool asText = m_result.isValid() && c < m_result.columnCount() && comparedAsText(m_result.columnOid(c));
        // "is not distinct from" treats two nulls as equal, so a column that started out null
        // passes the check.
        unchanged << (asText ? sqlName(f.name) + "::text is not distinct from :" + on
                             : sqlName(f.name) + " is not distinct from :" + on);
        p.set(on, startValue(src, c));
    }
    // Nothing of the table has changed, so no statement is sent. This comes before the key check,
    // so an edit without changes is accepted even on a table without key fields.
    if (sets.isEmpty()) return;
    if (m_keyFields.isEmpty())
        throw DatasetError(QStringLiteral("Tabela %1 nu are cheie pentru actualizare").arg(m_updateTable));
    const QString byKey = keyCondition(*this, m_keyFields, before, p, &keys);
    QString sql = QStringLiteral("update %1 set %2 where %3 and %4")
                      .arg(sqlName(m_updateTable), sets.join(", "), byKey, unchanged.join(" and "));
    if (m_refreshAfterPost) sql += QStringLiteral(" returning *");
    Result r = m_conn->exec(sql, p);
    if (r.affectedRows() == 0) {
        // the row changed under the edit, or is gone: nothing was written
        const bool gone =
            m_conn->exec(QStringLiteral("select 1 from %1 where %2").arg(sqlName(m_updateTable), byKey), keys)
                .rowCount() == 0;
        throw RecordChangedError(
            gone ? QStringLiteral("Inregistrarea a fost stearsa de alt operator. Reincarcati datele.")
                 : QStringLiteral("Inregistrarea a fost modificata de alt operator. Reincarcati datele."));
    }
    mergeReturned(r, vals);
    keepReturned(src, r);
}

void Dataset::writeDelete(const Row& row) {
    if (m_keyFields.isEmpty())
        throw DatasetError(QStringLiteral("Tabela %1 nu are cheie pentru stergere").arg(m_updateTable));
    const std::vector<Value> vals = rowValues(row);
    Params p;
    const long long n = m_conn->execCommand(
        QStringLiteral("delete from %1 where %2").arg(sqlName(m_updateTable), keyCondition(*this, m_keyFields, vals, p)),
        p);
    // No row deleted raises an error, so remove stops before marking the row and the record stays
    // in the dataset.
    if (n == 0)
        throw DatasetError(QStringLiteral("Inregistrarea nu mai exista sau a fost modificata de alt utilizator"));
}

// Writes the edit to the server and then into the row. beforePost runs before the buffer is
// copied, so values it sets are written too, and it may refuse by throwing. A memory dataset skips
// the server part.
void Dataset::post() {
    if (!isEditing()) return;
    if (beforePost) beforePost(*this);
    // A copy is sent and merged with what the server returns. If the write fails, the buffer and
    // the edit state are untouched, and the operator can correct the values and post again.
    std::vector<Value> vals = m_buffer;
    const int src = m_visible[m_editRow];
    if (!isMemory()) {
        if (m_updateTable.isEmpty())
            throw DatasetError(QStringLiteral("Setul de date nu poate fi modificat (nu are tabela de actualizare)"));
        try {
            if (m_state == DsState::Insert)
                writeInsert(src, vals);
            else
                writeUpdate(src, vals);
        } catch (const DbError& e) {
            throw withBadColumn(e, m_conn, m_updateTable, m_fields, vals);
        }
    }
    // The row is stored before the state changes, because stateChanged makes the details read the
    // master's values, and the filter below reads the stored row by its source index.
    Row& r = m_rows[src];
    r.vals = std::move(vals);
    r.src = -1;
    m_ownRows = true;
    const int row = m_editRow;
    m_buffer.clear();
    m_editRow = -1;
    m_modified = false;
    setState(DsState::Browse);
    emit rowChanged(row);
    // The position is still valid here, as nothing has been removed yet. A row that no longer
    // passes the filter leaves the view but stays in m_rows, and returns when the filter changes.
    if (m_filter && !m_filter(*this, src)) removeVisibleRow(row);
    if (!isMemory()) ChangeNotice::publish({m_updateTable, TableChange::Kind::Posted, this});
    if (afterPost) afterPost(*this);
}

// Takes a row out of the view only. The next row moves into its place and becomes current; after
// removing the last row the one before it does, and -1 remains when the view is empty.
void Dataset::removeVisibleRow(int visibleRow) {
    emit aboutToRemoveRow(visibleRow);
    m_visible.erase(m_visible.begin() + visibleRow);
    emit rowRemoved(visibleRow);
    int cur = m_cur;
    if (cur >= int(m_visible.size())) cur = int(m_visible.size()) - 1;
    m_cur = -2; // force the notification
    setCurrent(cur);
}

void Dataset::cancel() {
    if (!isEditing()) return;
    const int row = m_editRow;
    const bool wasInsert = m_state == DsState::Insert;
    m_buffer.clear();
    m_editRow = -1;
    m_modified = false;
    setState(DsState::Browse);
    if (wasInsert) {
        // Read before the row leaves the view. A placeholder that is not the last source row is
        // marked deleted instead of erased, because m_visible holds indices into m_rows and they
        // must not shift.
        const int src = m_visible[row];
        removeVisibleRow(row);
        // the placeholder was the last source row
        if (src == int(m_rows.size()) - 1)
            m_rows.pop_back();
        else
            m_rows[src].deleted = true;
    } else {
        emit rowChanged(row);
    }
    if (afterCancel) afterCancel(*this);
}

// On a row being inserted this only cancels, since the server does not know the row. An edit is
// cancelled before the delete. The server goes first: if it refuses, the row stays in the view.
void Dataset::remove() {
    requireActive("delete");
    if (m_state == DsState::Insert) {
        cancel();
        return;
    }
    if (m_cur < 0) throw DatasetError(QStringLiteral("Nu exista inregistrare de sters"));
    if (m_state == DsState::Edit) cancel();
    if (beforeDelete) beforeDelete(*this);
    const int src = m_visible[m_cur];
    if (!isMemory()) {
        if (m_updateTable.isEmpty())
            throw DatasetError(QStringLiteral("Setul de date nu poate fi modificat (nu are tabela de actualizare)"));
        writeDelete(m_rows[src]);
    }
    // Marked, not erased: the indices in m_visible and the keys of m_returned refer to positions
    // in m_rows.
    m_rows[src].deleted = true;
    removeVisibleRow(m_cur);
    if (!isMemory()) ChangeNotice::publish({m_updateTable, TableChange::Kind::Deleted, this});
    if (afterDelete) afterDelete(*this);
}

// ---------------------------------------------------------------- filter

void Dataset::rebuildVisible() {
    m_visible.clear();
    m_visible.reserve(m_rows.size());
    for (int i = 0; i < int(m_rows.size()); ++i)
        if (!m_rows[i].deleted && (!m_filter || m_filter(*this, i))) m_visible.push_back(i);
}

// A pending edit is posted first, under the old filter. On a closed dataset the predicate is only
// stored and takes effect at open. On an open one the first row becomes current.
void Dataset::setFilter(RowPredicate pred) {
    if (isActive()) checkBrowseMode();
    m_filter = std::move(pred);
    if (!isActive()) return;
    emit aboutToResetRows();
    rebuildVisible();
    emit rowsReset();
    m_cur = -2;
    setCurrent(m_visible.empty() ? -1 : 0);
}

void Dataset::clearFilter() { setFilter({}); }

// ---------------------------------------------------------------- master-detail

void Dataset::setMaster(Dataset* master, const QHash<QString, QString>& map, bool autoOpen) {
    if (m_masterConn) disconnect(m_masterConn);
    if (m_masterConn2) disconnect(m_masterConn2);
    if (m_masterConn3) disconnect(m_masterConn3);
    if (m_master) {
        auto& d = m_master->m_details;
        d.erase(std::remove(d.begin(), d.end(), QPointer<Dataset>(this)), d.end());
    }
    m_master = master;
    m_masterMap = map;
    m_masterAutoOpen = autoOpen;
    if (master) {
        m_masterConn = connect(master, &Dataset::currentChanged, this, [this](int) { masterScrolled(); });
        // currentChanged alone is not enough: after a refresh the same position can hold another
        // record.
        m_masterConn2 = connect(master, &Dataset::rowsReset, this, [this]() { masterScrolled(); });
        m_masterConn3 = connect(master, &Dataset::stateChanged, this, [this](DsState s) {
            if (s == DsState::Browse) masterPosted();
        });
        master->m_details.push_back(this);
    }
}

// After the master's row was posted (its key may come from the database) or
// its edit cancelled, the detail follows the row's current values.
void Dataset::masterPosted() {
    if (!m_master || !m_master->isActive() || m_master->recNo() < 0) return;
    for (auto it = m_masterMap.constBegin(); it != m_masterMap.constEnd(); ++it) {
        const Value v = m_master->value(it.value());
        const Value p = m_params.value(it.key());
        if (!(v == p && v.type() == p.type())) {
            masterScrolled();
            return;
        }
    }
}

// Copies the master's linked values into the parameters and runs the detail again. If the master
// moves from key 7 to key 9, the parameter becomes 9 and the rows of 7 are replaced. Without a
// current master row the parameters are null. A closed detail gets its parameters but opens only
// with m_masterAutoOpen.
void Dataset::masterScrolled() {
    if (!m_master) return;
    for (auto it = m_masterMap.constBegin(); it != m_masterMap.constEnd(); ++it)
        m_params.set(it.key(), m_master->isActive() && m_master->recNo() >= 0 ? m_master->value(it.value()) : Value());
    if (!m_master->isActive()) {
        close();
        return;
    }
    if (isActive() || m_masterAutoOpen) {
        // An edit still pending here belongs to the former master row and is dropped. When the
        // master moves by navigation, it has already been posted through postDetails.
        if (isEditing()) cancel();
        // Closing is needed because open does nothing on an open dataset.
        close();
        open();
    }
}

// ---------------------------------------------------------------- memory

void Dataset::loadRows(std::vector<std::vector<Value>> rows) {
    if (!isMemory()) throw DatasetError(QStringLiteral("Randurile se incarca doar intr-un set de date din memorie"));
    if (m_fields.empty()) throw DatasetError(QStringLiteral("Setul de date din memorie nu are campuri"));
    close();
    // close keeps the result of a memory dataset, so it is released here before the new rows take
    // over.
    m_result = Result();
    dropSourceRows();
    emit aboutToResetRows();
    std::vector<FieldType> types;
    for (const FieldDef& f : m_fields) types.push_back(f.type);
    adoptPacked(std::make_unique<PackedRows>(types, rows));
}

// The packed rows become the dataset's rows, the dataset open on them.
void Dataset::adoptPacked(std::unique_ptr<PackedRows> packed) {
    const size_t n = size_t(packed->rowCount());
    m_packed = std::move(packed);
    m_rows.assign(n, Row());
    m_ownRows = false;
    for (size_t i = 0; i < n; ++i) m_rows[i].src = int(i);
    m_state = DsState::Browse;
    rebuildVisible();
    emit rowsReset();
    emit stateChanged(m_state);
    setCurrent(m_visible.empty() ? -1 : 0, false);
}

// The dataset keeps its present rows until the loader's finish; a loader that is dropped earlier
// changes nothing. The column types are fixed now, so the fields should not change while rows are
// being added, and the dataset must still exist at finish.
Dataset::RowLoader Dataset::beginRows(size_t expectedRows) {
    if (!isMemory()) throw DatasetError(QStringLiteral("Randurile se incarca doar intr-un set de date din memorie"));
    if (m_fields.empty()) throw DatasetError(QStringLiteral("Setul de date din memorie nu are campuri"));
    return RowLoader(*this, expectedRows);
}

Dataset::RowLoader::RowLoader(Dataset& ds, size_t expectedRows) : m_ds(&ds) {
    m_cols.reserve(ds.m_fields.size());
    for (const FieldDef& f : ds.m_fields) m_cols.emplace_back(f.type, expectedRows);
}

// The loader moved from loses its dataset, so append and finish on it throw instead of loading
// twice.
Dataset::RowLoader::RowLoader(RowLoader&& o) noexcept
    : m_ds(std::exchange(o.m_ds, nullptr)), m_cols(std::move(o.m_cols)), m_rows(o.m_rows) {}

Dataset::RowLoader::~RowLoader() = default;

void Dataset::RowLoader::append(const std::vector<Value>& row) {
    if (!m_ds) throw DatasetError(QStringLiteral("Randurile au fost deja incarcate"));
    // A short row is filled up with nulls and surplus values are ignored: for 3 fields, a row of 2
    // values gets a null third.
    for (size_t c = 0; c < m_cols.size(); ++c) m_cols[c].append(c < row.size() ? row[c] : Value());
    ++m_rows;
}

void Dataset::RowLoader::finish() {
    if (!m_ds) throw DatasetError(QStringLiteral("Randurile au fost deja incarcate"));
    // Giving up the dataset first makes any later append or finish on this loader throw, even if
    // the loading below fails.
    Dataset& ds = *std::exchange(m_ds, nullptr);
    for (PackedColumn& c : m_cols) c.shrink();
    ds.close();
    ds.m_result = Result();
    ds.dropSourceRows();
    emit ds.aboutToResetRows();
    ds.adoptPacked(std::make_unique<PackedRows>(std::move(m_cols), m_rows));
}

// Streams the query row by row straight into packed columns, so the whole libpq result is never
// held next to them. The dataset is closed before the query starts and stays closed if it fails.
void Dataset::loadFromQuery(Connection* conn, const QString& sql, const Params& params) {
    close();
    m_result = Result();
    dropSourceRows();
    std::vector<FieldType> types;
    std::vector<PackedColumn> cols;
    int n = 0;
    conn->execRows(sql, params, [&](const Result& r) {
        // The first result with columns defines the fields, even when it has no row, so a query
        // that finds nothing still gives the dataset its fields.
        if (types.empty() && r.columnCount() > 0) {
            setFieldsFromResult(r);
            for (int c = 0; c < r.columnCount(); ++c) {
                types.push_back(r.columnType(c));
                cols.emplace_back(types.back());
            }
        }
        if (r.rowCount() == 0) return;
        for (size_t c = 0; c < cols.size(); ++c) {
            const int len = r.rawLength(0, int(c)); // 0 for null
            cols[c].appendPgText(r.rawText(0, int(c)), len, len == 0 && r.isNull(0, int(c)), types[c]);
        }
        ++n;
    });
    for (PackedColumn& c : cols) c.shrink();
    // Cleared only after the query has succeeded, so a failed load leaves the dataset its own
    // connection.
    m_conn = nullptr;
    emit aboutToResetRows();
    adoptPacked(std::make_unique<PackedRows>(std::move(cols), n));
}

// Keeps the result itself and reads cells from it on demand, unlike loadFromQuery, which packs
// them while reading. keepConverted can later pack chosen columns.
void Dataset::loadFromResult(const Result& r) {
    close();
    dropSourceRows();
    m_result = r;
    setFieldsFromResult(r);
    m_conn = nullptr;
    emit aboutToResetRows();
    m_rows.assign(r.rowCount(), Row());
    m_ownRows = false;
    for (int i = 0; i < int(m_rows.size()); ++i) m_rows[i].src = i;
    m_state = DsState::Browse;
    rebuildVisible();
    emit rowsReset();
    emit stateChanged(m_state);
    setCurrent(m_visible.empty() ? -1 : 0, false);
}

// ---------------------------------------------------------------- stored functions

StoredProc::StoredProc(Connection* conn, const QString& functionName) : m_conn(conn), m_name(functionName) {}

// For function f with parameters a and b this gives: select * from f(a => :a, b => :b). With
// m_positional the names are left out, f(:a, :b), and the order of the parameters decides which
// argument each one fills.
QString StoredProc::statement() const {
    QStringList args;
    for (const auto& [name, v] : m_params.items())
        args << (m_positional ? QString() : sqlName(name) + " => ") + ":" + name.toLower();
    return QStringLiteral("select * from %1(%2)").arg(sqlName(m_name), args.join(", "));
}

Result StoredProc::execute() {
    try {
        return m_conn->exec(statement(), m_params);
    } catch (const FunctionError&) {
        throw;
    } catch (const DbError& e) {
        throw FunctionError(m_name, e);
    }
}

Value StoredProc::scalar() {
    Result r = execute();
    if (r.rowCount() == 0 || r.columnCount() == 0) return {};
    return r.value(0, 0);
}

// For functions that report success as a truth value. No row, null and false all count as failure.
// The DbError raised for it carries no SQLSTATE, so it is not taken for a connection error.
void StoredProc::executeChecked(const QString& failureMessage) {
    const Value v = scalar();
    if (v.isNull() || !v.asBool())
        throw DbError(failureMessage.isEmpty() ? QStringLiteral("Functia %1 nu a reusit").arg(m_name) : failureMessage);
}

} // namespace qir
