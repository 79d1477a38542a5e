#pragma once
// A dataset: the rows of a query (or rows kept only in memory), a current
// row, and the browse / edit / insert states of a data-entry window.
//
// - SQL with `:name` parameters; replacing the SQL keeps the parameter values.
// - open / close / refresh (refresh keeps the current row by key);
// - navigation, locate, fields by name with conversions;
// - append / insert / edit / post / cancel / remove, written to the update
//   table by its key columns with generated parameterised statements; a posted
//   row is read back (RETURNING) so database defaults show at once; an update
//   writes only the changed columns and only while they still hold the values
//   it started from (another session's change of them is refused, changes of
//   other columns merge);
// - events: new record, before/after post, before/after delete, after scroll,
//   field changed (handlers may throw to abandon the action);
// - a client-side filter; master-detail by parameters; read-only fields.
//
// A dataset without a connection is a memory dataset: define its fields,
// then append and post rows that live only in the program.
#include "core/Connection.h"
#include "core/PackedRows.h"
#include "core/Event.h"
#include "core/Params.h"
#include "core/Result.h"
#include "core/Value.h"
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace qir {

enum class DsState { Inactive, Browse, Edit, Insert };

struct FieldDef {
    QString name; // as the query names it (lower case for unquoted names)
    FieldType type = FieldType::Text;
    QString label; // caption for grids; defaults to the name
    bool readOnly = false; // refused by setValue
    bool visible = true; // shown by grids built from the fields
    QString displayFormat; // e.g. ",0.00", "dd.MM.yyyy"
    int displayWidth = 0; // characters, 0 = automatic
    bool calculated = false; // not written to the update table
};

class DatasetError : public std::runtime_error {
public:
    explicit DatasetError(const QString& m) : std::runtime_error(m.toStdString()), m_msg(m) {}
    QString message() const { return m_msg; }

private:
    QString m_msg;
};

// An update found the row changed (or deleted) by another session since it
// was read: nothing was written and the edit is kept.
class RecordChangedError : public DatasetError {
public:
    using DatasetError::DatasetError;
};

class Dataset : public QObject {
    Q_OBJECT
public:
    explicit Dataset(Connection* conn = nullptr, QObject* parent = nullptr);
    Dataset(Connection* conn, const QString& sql, QObject* parent = nullptr);
    ~Dataset() override;

    // --- definition ------------------------------------------------------
    void setConnection(Connection* c) { m_conn = c; }
    Connection* connection() const { return m_conn; }
    bool isMemory() const { return m_conn == nullptr; }
    void setSql(const QString& sql); // keeps parameter values
    // Keeps the statement prepared on the connection between openings
    // (Connection::execReusingPlan): for a statement opened again and again.
    void setReusePlan(bool on) { m_reusePlan = on; }
    const QString& sql() const { return m_sql; }
    Params& params() { return m_params; }
    const Params& params() const { return m_params; }
    Dataset& setParam(const QString& name, const Value& v) {
        m_params.set(name, v);
        return *this;
    }
    Value param(const QString& name) const { return m_params.value(name); }
    // Table written by post/remove, and its key columns (used in WHERE).
    void setUpdateTable(const QString& table, const QStringList& keyFields);
    const QString& updateTable() const { return m_updateTable; }
    const QStringList& keyFields() const { return m_keyFields; }
    // Read the whole row back after insert/update (default true).
    void setRefreshAfterPost(bool on) { m_refreshAfterPost = on; }
    // Memory datasets: declare the fields before open().
    void addField(const QString& name, FieldType type, const QString& label = {});
    void clearFields();

    // --- lifecycle -------------------------------------------------------
    void open();
    void close();
    void refresh(); // re-runs the query; keeps the current row by key when possible
    bool isActive() const { return m_state != DsState::Inactive; }
    DsState state() const { return m_state; }
    bool isEditing() const { return m_state == DsState::Edit || m_state == DsState::Insert; }

    // --- rows and navigation (indices are of visible rows, after the filter)
    int recordCount() const { return int(m_visible.size()); }
    bool isEmpty() const { return m_visible.empty(); }
    int recNo() const { return m_cur; } // -1 when empty
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    void first();
    void last();
    void next();
    void prior();
    void moveTo(int row);
    // Finds the first row whose fields equal the values (texts compared
    // case-insensitively when asked); moves there and returns true.
    bool locate(const QStringList& fields, const QList<Value>& values, bool caseInsensitive = false);
    bool locate(const QString& field, const Value& value, bool caseInsensitive = false) {
        return locate(QStringList{field}, QList<Value>{value}, caseInsensitive);
    }

    // --- fields ----------------------------------------------------------
    int fieldCount() const { return int(m_fields.size()); }
    const FieldDef& fieldDef(int col) const { return m_fields.at(col); }
    FieldDef& fieldDef(const QString& name);
    int fieldIndex(const QString& name) const; // -1 when absent, case-insensitive
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
    QStringList fieldNames() const;
    void setReadOnly(const QString& field, bool ro = true) { fieldDef(field).readOnly = ro; }

    // Values of the current row (the edit buffer while editing).
    Value value(const QString& field) const;
    Value value(int col) const;
    // Values of any visible row.
    Value valueAt(int row, int col) const;
    Value valueAt(int row, const QString& field) const;
    // The same without a copy when the row holds its own values (edited and
    // inserted rows); other rows are read into `tmp`.
    const Value& valueRefAt(int row, int col, Value& tmp) const;
    // Keeps these fields of the rows read from the database converted,
    // packed by column like the rows given to loadRows (filtering, sorting
    // and grouping read them again and again, and a text, number or date is
    // then not parsed again); the fields not named are released. Rows given
    // to loadRows are kept packed already: for them this does nothing.
    void keepConverted(const std::vector<int>& fields);
    // The packed column a field's unedited rows are read from (the rows
    // given to loadRows, or a field kept by keepConverted); null when there
    // is none. `packedRows` gives, for each visible row, its row in that
    // column, or -1 for a row that holds its own values (edited, inserted,
    // or the edit buffer's); when every visible row r is packed row r it
    // returns true (and may leave `out` empty).
    const PackedColumn* packedColumn(int col) const;
    bool packedRows(std::vector<int>& out) const;
    // The database's result the unconverted cells of the rows read from it
    // are read from (its rows in packedRows' terms), for a loop reading
    // libpq's own bytes; null for rows given to loadRows.
    const Result* sourceResult() const { return !m_packed && m_result.isValid() ? &m_result : nullptr; }
    QString asString(const QString& f) const { return value(f).asString(); }
    int asInt(const QString& f) const { return value(f).asInt(); }
    long long asInt64(const QString& f) const { return value(f).asInt64(); }
    Decimal asDecimal(const QString& f) const { return value(f).asDecimal(); }
    double asDouble(const QString& f) const { return value(f).asDouble(); }
    bool asBool(const QString& f) const { return value(f).asBool(); }
    QDate asDate(const QString& f) const { return value(f).asDate(); }
    QDateTime asDateTime(const QString& f) const { return value(f).asDateTime(); }
    bool isNull(const QString& f) const { return value(f).isNull(); }
    // Old value of a field while editing (as last read from the database).
    Value oldValue(const QString& field) const;

    // Sets a field of the edit buffer; outside edit/insert it raises.
    void setValue(const QString& field, const Value& v);
    void setValue(int col, const Value& v);
    // Sets a field without firing onFieldChange (for handlers that adjust rows).
    void setValueQuiet(const QString& field, const Value& v);

    // --- editing ---------------------------------------------------------
    void append(); // new row at the end, state Insert
    void insert(); // new row before the current one, state Insert
    void edit(); // state Edit on the current row
    void post(); // writes the edit buffer
    void cancel(); // drops the edit buffer
    void remove(); // deletes the current row (and its database row)
    bool isModified() const { return m_modified; }

    // --- filter ----------------------------------------------------------
    using RowPredicate = std::function<bool(const Dataset&, int sourceRow)>;
    void setFilter(RowPredicate pred); // re-applied on open/refresh
    void clearFilter();
    bool isFiltered() const { return bool(m_filter); }
    // Value of a row by its source index (for filters and sorting helpers).
    Value sourceValue(int sourceRow, int col) const;
    int sourceRowCount() const { return int(m_rows.size()); }
    int sourceIndex(int visibleRow) const { return m_visible.at(visibleRow); }

    // --- master-detail -----------------------------------------------------
    // When the master's current row changes, each parameter takes the master's
    // field of the same mapping and the dataset re-opens (if active or autoOpen).
    void setMaster(Dataset* master, const QHash<QString, QString>& paramToMasterField, bool autoOpen = true);

    // --- events ------------------------------------------------------------
    // Several subscribers each, called in order of subscription (core/Event.h):
    // `ds.beforePost += handler;`. A handler that throws abandons the action.
    Event<Dataset&> onNewRecord;
    Event<Dataset&> beforePost;
    Event<Dataset&> afterPost;
    Event<Dataset&> beforeDelete;
    Event<Dataset&> afterDelete;
    Event<Dataset&> beforeEdit;
    Event<Dataset&> afterScroll;
    Event<Dataset&> afterOpen;
    Event<Dataset&> beforeClose;
    Event<Dataset&> afterCancel;
    Event<Dataset&, const QString&> onFieldChange; // (dataset, field)

    // Loads the rows of a result into a memory dataset (fields taken from it).
    void loadFromResult(const Result& r);
    // Loads the rows of a query into a memory dataset (fields taken from
    // the query), each row packed as it arrives: neither libpq's whole
    // result nor a row of values is held while loading.
    void loadFromQuery(Connection* conn, const QString& sql, const Params& params = {});
    // Replaces the rows of a memory dataset at once (fields declared before;
    // each row holds one value per field). The dataset is open afterwards.
    void loadRows(std::vector<std::vector<Value>> rows);

    // Rows of a memory dataset handed over one at a time (fields declared
    // before) and packed as they come: a caller that reads or computes many
    // rows never holds them all as values, as loadRows' argument does.
    // finish() makes them the dataset's rows, as loadRows would, and opens
    // it; a loader dropped unfinished leaves the dataset as it was.
    class RowLoader {
    public:
        RowLoader(RowLoader&&) noexcept;
        RowLoader& operator=(RowLoader&&) = delete;
        ~RowLoader();
        // One value per field, in the fields' order; missing ones are null.
        void append(const std::vector<Value>& row);
        int rowCount() const { return m_rows; }
        void finish();

    private:
        friend class Dataset;
        RowLoader(Dataset& ds, size_t expectedRows);
        Dataset* m_ds;
        std::vector<PackedColumn> m_cols;
        int m_rows = 0;
    };
    RowLoader beginRows(size_t expectedRows = 0);

signals:
    void stateChanged(qir::DsState state);
    void aboutToResetRows();
    void rowsReset(); // opened, closed, refreshed, filtered
    void aboutToInsertRow(int row);
    void aboutToRemoveRow(int row);
    void rowChanged(int row); // values of a visible row changed
    void rowInserted(int row);
    void rowRemoved(int row);
    void currentChanged(int row);
    void fieldChanged(const QString& field);

private:
    struct Row {
        int src = -1; // row of m_result, or -1 when values are owned
        std::vector<Value> vals; // owned values (edited, inserted or memory rows)
        bool deleted = false; // removed: never visible again
    };
    void adoptPacked(std::unique_ptr<PackedRows> packed);
    Value rowValue(const Row& r, int col) const;
    Value sourceCell(int src, int col) const;
    void dropSourceRows();
    void dropRows();
    std::vector<Value> rowValues(const Row& r) const;
    void setFieldsFromResult(const Result& r);
    void rebuildVisible();
    void setCurrent(int row, bool fireScroll = true);
    void setState(DsState s);
    void requireActive(const char* what) const;
    void startInsert(int at);
    void writeInsert(int src, std::vector<Value>& vals);
    void writeUpdate(int src, std::vector<Value>& vals);
    Value startValue(int src, int col) const;
    void keepReturned(int src, const Result& r);
    void writeDelete(const Row& row);
    void mergeReturned(const Result& r, std::vector<Value>& vals);
    void masterScrolled();
    void masterPosted();
    void postDetails();
    void checkBrowseMode();
    const QStringList& tableColumns();
    Value coerce(int col, const Value& v) const;
    void removeVisibleRow(int visibleRow);

    Connection* m_conn = nullptr;
    QString m_sql;
    Params m_params;
    QString m_updateTable;
    QStringList m_keyFields;
    bool m_refreshAfterPost = true;
    bool m_reusePlan = false;

    std::vector<FieldDef> m_fields;
    QHash<QString, int> m_fieldIndex;
    Result m_result;
    std::unique_ptr<PackedRows> m_packed; // rows given to loadRows (src indexes them)
    std::vector<std::unique_ptr<PackedColumn>> m_converted; // per field: every result row converted, or null
    std::vector<Row> m_rows;
    bool m_ownRows = false; // some row of m_rows may hold its own values
    std::vector<int> m_visible;
    int m_cur = -1;
    bool m_eof = true, m_bof = true;
    DsState m_state = DsState::Inactive;

    std::vector<Value> m_buffer; // edit buffer
    int m_editRow = -1; // visible row being edited / inserted
    bool m_modified = false;
    bool m_inFieldChange = false;

    RowPredicate m_filter;

    QPointer<Dataset> m_master;
    QHash<QString, QString> m_masterMap;
    bool m_masterAutoOpen = true;
    QMetaObject::Connection m_masterConn, m_masterConn2, m_masterConn3;
    std::vector<QPointer<Dataset>> m_details; // datasets whose master this is
    QStringList m_tableColumns; // columns of the update table (read once)
    // The rows written and read back (RETURNING), by source row: the server's
    // own texts of their values, for the next update's check.
    QHash<int, Result> m_returned;
};

// A database error raised while a database function ran: the DbError of the
// server's report, and which function it was.
class FunctionError : public DbError {
public:
    FunctionError(const QString& function, const DbError& e)
        : DbError(e.message(), e.sqlState(), e.detail(), e.fields()), m_function(function) {}
    const QString& function() const { return m_function; }

private:
    QString m_function;
};

// Calls a database function with named arguments:
//   select * from name(arg1 => $1, ...)
// or, for functions whose callers pass the arguments by position (their
// parameter names are not part of the contract), positionally in the order
// the arguments were set: select * from name($1, $2, ...).
// OUT and INOUT parameters come back as columns of the result. Errors are
// FunctionError.
class StoredProc {
public:
    StoredProc(Connection* conn, const QString& functionName);
    StoredProc& positional(bool on = true) {
        m_positional = on;
        return *this;
    }
    StoredProc& set(const QString& param, const Value& v) {
        m_params.set(param, v);
        return *this;
    }
    Params& params() { return m_params; }
    Result execute();
    // First column of the first row.
    Value scalar();
    // For functions whose false result means failure: raises DbError with
    // `failureMessage` (or a generic text) when the result is false or null.
    void executeChecked(const QString& failureMessage = {});
    QString statement() const; // the generated SQL (tests)

private:
    Connection* m_conn;
    QString m_name;
    Params m_params;
    bool m_positional = false;
};

} // namespace qir
