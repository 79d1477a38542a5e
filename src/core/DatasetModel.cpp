/*
 * Presents a Dataset to Qt views as a flat table, holding no row data of its own. Each cell is
 * read from the dataset on request, and an edit goes into the dataset's edit buffer. The dataset's
 * paired "about to" and "done" signals drive the begin and end calls Qt requires around structural
 * changes. View columns reach fields through m_cols, which is rebuilt inside every model reset,
 * while rows map one to one to the dataset's visible rows.
 */
#include "core/DatasetModel.h"
#include "core/Dialogs.h"
#include <QLocale>

namespace qir {

DatasetModel::DatasetModel(Dataset* ds, QObject* parent) : QAbstractTableModel(parent), m_ds(ds) {
    connect(ds, &Dataset::aboutToResetRows, this, [this]() { beginResetModel(); });
    connect(ds, &Dataset::rowsReset, this, [this]() {
        // The new rows may come with other fields, so the mapping must be current before
        // endResetModel makes the views ask for columns again.
        rebuildColumns();
        endResetModel();
    });
    connect(ds, &Dataset::aboutToInsertRow, this, [this](int r) { beginInsertRows({}, r, r); });
    connect(ds, &Dataset::rowInserted, this, [this](int) { endInsertRows(); });
    connect(ds, &Dataset::aboutToRemoveRow, this, [this](int r) { beginRemoveRows({}, r, r); });
    connect(ds, &Dataset::rowRemoved, this, [this](int) { endRemoveRows(); });
    connect(ds, &Dataset::rowChanged, this, [this](int r) {
        if (r >= 0 && r < rowCount()) emit dataChanged(index(r, 0), index(r, columnCount() - 1));
    });
    rebuildColumns();
}

// An empty list returns to showing every visible field. The reset is needed because the column
// count and meaning can both change.
void DatasetModel::setColumns(const QStringList& fields) {
    beginResetModel();
    m_chosen = fields;
    rebuildColumns();
    endResetModel();
}

// Maps view columns to field indices: with three fields of which the second is hidden, m_cols
// becomes 0, 2, so view column 1 reads field 2. Chosen fields appear in the order given, even when
// marked not visible. Must run inside a model reset once views are attached.
void DatasetModel::rebuildColumns() {
    m_cols.clear();
    if (!m_ds) return;
    if (!m_chosen.isEmpty()) {
        for (const QString& f : m_chosen) {
            const int i = m_ds->fieldIndex(f);
            // A chosen name the dataset lacks is skipped but stays in m_chosen, so it appears
            // after a later reset if the field exists by then.
            if (i >= 0) m_cols << i;
        }
    } else {
        for (int i = 0; i < m_ds->fieldCount(); ++i)
            if (m_ds->fieldDef(i).visible) m_cols << i;
    }
}

int DatasetModel::columnOfField(const QString& field) const {
    // An unknown field gives index -1, which m_cols never holds, so the result is -1 as well.
    return m_ds ? int(m_cols.indexOf(m_ds->fieldIndex(field))) : -1;
}

int DatasetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_ds ? 0 : m_ds->recordCount();
}

int DatasetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_cols.size()); }

QString DatasetModel::displayText(const Value& v, const FieldDef& f) {
    if (v.isNull()) return {};
    switch (v.type()) {
        case FieldType::Date:
            return v.asDate().toString(f.displayFormat.isEmpty() ? QStringLiteral("dd.MM.yyyy") : f.displayFormat);
        case FieldType::Timestamp:
            return v.asDateTime().toString(f.displayFormat.isEmpty() ? QStringLiteral("dd.MM.yyyy HH:mm:ss")
                                                                     : f.displayFormat);
        // No text, because data() shows the value as a check box through CheckStateRole.
        case FieldType::Bool:
            return {};
        default:
            return v.asString();
    }
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
    if (!m_ds || !index.isValid()) return {};
    const int col = m_cols.value(index.column(), -1);
    if (col < 0) return {};
    const FieldDef& f = m_ds->fieldDef(col);
    const Value v = m_ds->valueAt(index.row(), col);
    switch (role) {
        case Qt::DisplayRole:
            return displayText(v, f);
        case Qt::EditRole:
            // exact decimals are edited as text, never through a double
            if (v.type() == FieldType::Decimal) return v.asString();
            return v.toVariant();
        case Qt::CheckStateRole:
            if (f.type == FieldType::Bool) return v.asBool() ? Qt::Checked : Qt::Unchecked;
            return {};
        case Qt::TextAlignmentRole:
            if (f.type == FieldType::Decimal || f.type == FieldType::Int || f.type == FieldType::BigInt ||
                f.type == FieldType::Double)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            return {};
        default:
            return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation o, int role) const {
    if (!m_ds || role != Qt::DisplayRole) return {};
    if (o == Qt::Vertical) return section + 1;
    const int col = m_cols.value(section, -1);
    return col < 0 ? QVariant() : QVariant(m_ds->fieldDef(col).label);
}

bool DatasetModel::setHeaderData(int section, Qt::Orientation o, const QVariant& value, int role) {
    if (!m_ds || o != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole)) return false;
    const int col = m_cols.value(section, -1);
    if (col < 0) return false;
    // Looked up again by name because the overload taking an index returns a const FieldDef.
    m_ds->fieldDef(m_ds->fieldDef(col).name).label = value.toString();
    emit headerDataChanged(o, section, section);
    return true;
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags fl = QAbstractTableModel::flags(index);
    const int col = m_cols.value(index.column(), -1);
    if (!m_ds || col < 0) return fl;
    const FieldDef& f = m_ds->fieldDef(col);
    if (!f.readOnly) {
        fl |= Qt::ItemIsEditable;
        if (f.type == FieldType::Bool) fl |= Qt::ItemIsUserCheckable;
    }
    return fl;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const int col = m_cols.value(index.column(), -1);
    if (!m_ds || col < 0) return false;
    // called from the view's delegates: an error (a refused post while moving,
    // a read-only field, a value that does not convert, a handler that throws)
    // is shown here and never crosses Qt's event loop
    return runGuarded([&] {
        // Must come first: edit() and setValue() act on the current row, not on the index passed
        // in.
        m_ds->moveTo(index.row());
        // Skipped while editing or inserting, so a new row stays an insert. Nothing is posted
        // here; the value waits in the edit buffer.
        if (!m_ds->isEditing()) m_ds->edit();
        if (role == Qt::CheckStateRole)
            m_ds->setValue(col, Value(value.toInt() == Qt::Checked));
        else
            m_ds->setValue(col, Value::fromVariant(value));
    });
}

} // namespace qir
