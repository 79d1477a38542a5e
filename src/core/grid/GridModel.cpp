/*
 * Shows a GridView to Qt as a tree of group rows, data rows and footers, or as a flat list when
 * nothing is grouped. An index's internal id names its parent, 0 for the top level and g + 1 for
 * group g; child() turns that id and a row number into the item itself. The columns come from
 * m_cols, a copy of the grid's visible columns that reset() renews after the grid signals a
 * change. Edits run from setData(), which converts and checks the input, to setCellValue(), which
 * writes it to the dataset.
 */
#include "core/grid/GridModel.h"
#include "core/grid/OperatorHeaders.h"
#include "core/TypedDecimals.h"
#include "core/Dialogs.h"
#include "core/grid/DisplayFormat.h"

namespace qir::grid {

namespace {
using ColorHook = std::function<std::optional<QColor>(const GridView&, int row)>;

// The colour the column's hook gives a cell, else the one the grid's row hook gives.
std::optional<QColor> hookedColor(const ColorHook& column, const ColorHook& row, const GridView& g, int r) {
    // A column hook that returns no colour does not end the search: the row hook is asked next,
    // and with no answer there either the caller uses the style sheet.
    if (column)
        if (auto c = column(g, r)) return c;
    if (row) return row(g, r);
    return std::nullopt;
}
// What the operator reads when a typed cell does not read as its column's
// type: the text typed and the column's header, as the header boxes word it.
QString unreadableCellText(const QString& typed, FieldType t, const QString& column) {
    switch (t) {
        case FieldType::Date:
        case FieldType::Timestamp:
            // The two-argument arg() fills both places in one pass, so a "%2" typed by the
            // operator stays as typed.
            return QStringLiteral("Data \"%1\" din coloana \"%2\" nu poate fi citita. Scrieti data ca zz.ll.aaaa "
                                  "(de exemplu 20.12.2026).")
                .arg(typed, column);
        case FieldType::Int:
        case FieldType::BigInt:
            return QStringLiteral("Valoarea \"%1\" din coloana \"%2\" nu este un numar intreg.").arg(typed, column);
        case FieldType::Decimal:
        case FieldType::Double:
            return QStringLiteral("Valoarea \"%1\" din coloana \"%2\" nu este un numar. "
                                  "Scrieti zecimalele dupa virgula (de exemplu 12,5).")
                .arg(typed, column);
        // Here the column is %1 and the typed text %2, the reverse of the other messages, so the
        // arguments are swapped as well.
        case FieldType::Bool:
            return QStringLiteral("Valoare incorecta in coloana \"%1\": \"%2\". Scrieti Da sau Nu.").arg(column, typed);
        default:
            return QStringLiteral("Valoarea \"%1\" din coloana \"%2\" nu poate fi citita.").arg(typed, column);
    }
}
} // namespace

QString dateEditFormat() { return QStringLiteral("dd.MM.yyyy"); }
// Case matters in Qt's date formats: MM is the month and mm the minute.
QString dateTimeEditFormat() { return QStringLiteral("dd.MM.yyyy HH:mm:ss"); }

GridModel::GridModel(GridView* grid, QObject* parent) : QAbstractItemModel(parent), m_grid(grid) {
    m_cols = grid->visibleColumns();
    // Grouping can hide columns as well as regroup rows, so both signals end in the same full
    // reset.
    connect(grid, &GridView::rowsChanged, this, &GridModel::reset);
    connect(grid, &GridView::columnsChanged, this, &GridModel::reset);
    // A row that is not shown arrives as -1, and a grid without columns gives a last column of -1.
    // indexOfDataRow() answers both with an invalid index, and then nothing is emitted.
    connect(grid, &GridView::rowValuesChanged, this, [this](int row) {
        QModelIndex a = indexOfDataRow(row, 0), b = indexOfDataRow(row, int(m_cols.size()) - 1);
        if (a.isValid() && b.isValid()) emit dataChanged(a, b);
    });
}

// m_cols is replaced between the begin and end calls, so views drop their old indexes before they
// ask for rows and columns again.
void GridModel::reset() {
    beginResetModel();
    m_cols = m_grid->visibleColumns();
    endResetModel();
}

// Finds what stands at `row` under a node. For a leaf group with first 10 and count 3, rows 0 to 2
// are data rows 10 to 12, and row 3 is its footer when footers are shown; anything beyond is None.
GridModel::Child GridModel::child(quintptr node, int row) const {
    if (row < 0) return {RowKind::None, -1};
    if (node == 0) {
        if (m_grid->isGrouped()) {
            const auto& top = m_grid->topGroups();
            return row < int(top.size()) ? Child{RowKind::Group, top[row]} : Child{RowKind::None, -1};
        }
        return row < m_grid->rowCount() ? Child{RowKind::Data, row} : Child{RowKind::None, -1};
    }
    const int g = int(node) - 1;
    // An index kept from before a regrouping may name a group that no longer exists.
    if (g >= int(m_grid->groups().size())) return {RowKind::None, -1};
    const auto& gr = m_grid->groups()[g];
    // A group holds either subgroups or data rows: with no children its own `count` gives the
    // number of rows below it.
    const int n = gr.children.empty() ? gr.count : int(gr.children.size());
    if (row < n)
        return gr.children.empty() ? Child{RowKind::Data, gr.first + row} : Child{RowKind::Group, gr.children[row]};
    if (row == n && m_grid->groupFootersAlwaysVisible()) return {RowKind::GroupFooter, g};
    return {RowKind::None, -1};
}

// The new index stores its parent's node, not its own. Under group 4 each child gets id 5, whether
// it is a subgroup, a data row or a footer.
QModelIndex GridModel::index(int row, int column, const QModelIndex& parent) const {
    if (column < 0 || column >= m_cols.size()) return {};
    quintptr node = 0;
    if (parent.isValid()) {
        Child p = child(parent.internalId(), parent.row());
        // Data rows and footers have no children.
        if (p.kind != RowKind::Group) return {};
        node = quintptr(p.idx) + 1;
    }
    if (child(node, row).kind == RowKind::None) return {};
    return createIndex(row, column, node);
}

// Reads the parent group out of the id, then builds that group's own index from its place among
// its siblings and the node above it. If group 1 lies in group 0, an item with id 2 gets a parent
// index with id 1.
QModelIndex GridModel::parent(const QModelIndex& idx) const {
    if (!idx.isValid() || idx.internalId() == 0) return {};
    const int g = int(idx.internalId()) - 1;
    if (g >= int(m_grid->groups().size())) return {};
    const auto& gr = m_grid->groups()[g];
    return createIndex(gr.indexInParent, 0, gr.parent < 0 ? quintptr(0) : quintptr(gr.parent) + 1);
}

int GridModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return m_grid->isGrouped() ? int(m_grid->topGroups().size()) : m_grid->rowCount();
    // By Qt's convention only the first column of a row has children; the other cells report none.
    if (parent.column() > 0) return 0;
    Child p = child(parent.internalId(), parent.row());
    if (p.kind != RowKind::Group) return 0;
    const auto& gr = m_grid->groups()[p.idx];
    int n = gr.children.empty() ? gr.count : int(gr.children.size());
    // The footer counts as one more child, after the last subgroup or data row. This must agree
    // with child(), which accepts row n only under the same condition.
    return n + (m_grid->groupFootersAlwaysVisible() ? 1 : 0);
}

int GridModel::columnCount(const QModelIndex&) const { return int(m_cols.size()); }

GridModel::RowKind GridModel::rowKind(const QModelIndex& idx) const {
    if (!idx.isValid()) return RowKind::None;
    return child(idx.internalId(), idx.row()).kind;
}

int GridModel::dataRow(const QModelIndex& idx) const {
    if (!idx.isValid()) return -1;
    Child c = child(idx.internalId(), idx.row());
    return c.kind == RowKind::Data ? c.idx : -1;
}

// A footer gives the group it closes, so both kinds of row lead to the same group number.
int GridModel::groupOf(const QModelIndex& idx) const {
    if (!idx.isValid()) return -1;
    Child c = child(idx.internalId(), idx.row());
    return (c.kind == RowKind::Group || c.kind == RowKind::GroupFooter) ? c.idx : -1;
}

// Must build the same row, column and id as parent() does, or Qt would take the two indexes for
// different items.
QModelIndex GridModel::indexOfGroup(int g) const {
    if (g < 0 || g >= int(m_grid->groups().size()) || m_cols.isEmpty()) return {};
    const auto& gr = m_grid->groups()[g];
    return createIndex(gr.indexInParent, 0, gr.parent < 0 ? quintptr(0) : quintptr(gr.parent) + 1);
}

QModelIndex GridModel::indexOfDataRow(int row, int col) const {
    if (row < 0 || row >= m_grid->rowCount() || col < 0 || col >= m_cols.size()) return {};
    if (!m_grid->isGrouped()) return createIndex(row, col, quintptr(0));
    // the innermost group holding the row
    const auto& groups = m_grid->groups();
    // Goes down one grouping level per turn, choosing the group whose range of rows holds `row`,
    // until a group without subgroups is reached.
    const std::vector<int>* level = &m_grid->topGroups();
    int g = -1;
    while (true) {
        int found = -1;
        for (int c : *level)
            if (row >= groups[c].first && row < groups[c].first + groups[c].count) {
                found = c;
                break;
            }
        if (found < 0) return {};
        g = found;
        if (groups[g].children.empty()) break;
        level = &groups[g].children;
    }
    // A model row counts from the start of its group: data row 12 in group 3 with first 10 becomes
    // row 2 with id 4.
    return createIndex(row - groups[g].first, col, quintptr(g) + 1);
}

// Answers the roles common to all row kinds first, then lets the kind of row decide. Group rows
// and footers return inside the first switch, so the second one deals with data rows alone.
QVariant GridModel::data(const QModelIndex& idx, int role) const {
    if (!idx.isValid()) return {};
    const Child c = child(idx.internalId(), idx.row());
    const int gc = gridColumn(idx.column());
    if (gc < 0) return {};
    if (role == RowKindRole) return int(c.kind);
    if (role == GridColumnRole) return gc;
    const GridColumn& col = m_grid->column(gc);
    switch (c.kind) {
        case RowKind::Group: {
            if (role == GroupRole) return c.idx;
            // The whole group text goes into the first column; the others stay empty.
            if (role == Qt::DisplayRole) return idx.column() == 0 ? m_grid->groupRowText(c.idx) : QString();
            if (role == Qt::BackgroundRole) return m_style->element("Group").background;
            if (role == Qt::FontRole) return m_style->font("Group");
            return {};
        }
        case RowKind::GroupFooter: {
            if (role == GroupRole) return c.idx;
            if (role == Qt::DisplayRole) return m_grid->groupFooterText(c.idx, gc);
            if (role == Qt::BackgroundRole) return m_style->element("Footer").background;
            if (role == Qt::ForegroundRole) return m_style->element("Footer").text;
            if (role == Qt::FontRole) return m_style->font("GroupSummary");
            return {};
        }
        case RowKind::Data:
            break;
        default:
            return {};
    }
    const int row = c.idx;
    switch (role) {
        case DataRowRole:
            return row;
        case IncSearchRole:
            return m_grid->incSearchMatchLength(row, gc);
        case Qt::DisplayRole: {
            const Value v = m_grid->cell(row, gc);
            // A cell drawn as a check box gives no text, which would otherwise appear beside the
            // box.
            if (col.kind == ColumnKind::Check || (col.kind == ColumnKind::Auto && v.type() == FieldType::Bool))
                return {};
            QString t = m_grid->cellText(row, gc);
            // A memo shows its first line in the cell; the tooltip role below gives the full text.
            if (col.kind == ColumnKind::Memo) t = t.section(u'\n', 0, 0);
            return t;
        }
        case Qt::EditRole: {
            const Value v = m_grid->cell(row, gc);
            // A decimal opens as text, and setData() reads the text back by the type of the field.
            if (v.type() == FieldType::Decimal) return v.asString();
            // dates are edited as text in the operator's format, never in a
            // date editor of the system's locale
            if (v.type() == FieldType::Date) return v.asDate().toString(dateEditFormat());
            if (v.type() == FieldType::Timestamp) return v.asDateTime().toString(dateTimeEditFormat());
            return v.toVariant();
        }
        case Qt::CheckStateRole: {
            FieldType t = FieldType::Unknown;
            // The type comes from the field's definition and not from the cell's value, so an Auto
            // column over a Bool field has a check box in each data row.
            if (m_grid->dataset() && col.fieldIndex >= 0) t = m_grid->dataset()->fieldDef(col.fieldIndex).type;
            if (col.kind == ColumnKind::Check || (col.kind == ColumnKind::Auto && t == FieldType::Bool))
                return m_grid->cell(row, gc).asBool() ? Qt::Checked : Qt::Unchecked;
            // An empty answer to this role tells the view to draw no check box.
            return {};
        }
        case Qt::TextAlignmentRole: {
            const Value v = m_grid->cell(row, gc);
            switch (v.type()) {
                case FieldType::Int:
                case FieldType::BigInt:
                case FieldType::Decimal:
                case FieldType::Double:
                    return int(Qt::AlignRight | Qt::AlignVCenter);
                default:
                    return int(Qt::AlignLeft | Qt::AlignVCenter);
            }
        }
        case Qt::BackgroundRole:
            // A hooked colour wins over the banding. The bands follow the grid's row number, not
            // the place within the group, so they run on across groups: row 0 is even, row 1 odd.
            if (auto c = hookedColor(col.cellColor, m_grid->rowColor, *m_grid, row)) return *c;
            return m_style->element(row % 2 == 0 ? "ContentEven" : "ContentOdd").background;
        case Qt::ForegroundRole:
            if (auto c = hookedColor(col.cellTextColor, m_grid->rowTextColor, *m_grid, row)) return *c;
            return m_style->element(row % 2 == 0 ? "ContentEven" : "ContentOdd").text;
        case Qt::FontRole:
            return m_style->font("Content");
        case Qt::ToolTipRole:
            if (col.kind == ColumnKind::Memo) return m_grid->cellText(row, gc);
            return {};
        default:
            return {};
    }
}

// Besides the Insert state, the row must be the dataset's current record, so other rows stay
// closed while a new one is being filled in.
bool GridModel::newRowOnlyAllows(int row, const GridColumn& col) const {
    if (!col.newRowOnly) return true;
    const Dataset* ds = m_grid->dataset();
    return ds && ds->state() == DsState::Insert && m_grid->datasetRow(row) == ds->recNo();
}

// Returns false without touching the dataset when the column is unbound or read-only, or takes
// values only in a new row. Otherwise it makes the row current, starts an edit when needed and
// writes, or hands the value to the column's own hook.
bool GridModel::setCellValue(int row, int gc, const Value& v) {
    Dataset* ds = m_grid->dataset();
    const GridColumn& col = m_grid->column(gc);
    if (!ds || col.fieldIndex < 0 || col.readOnly || !newRowOnlyAllows(row, col)) return false;
    // `col` refers into the grid's column list. The hook below is handed the grid and may change
    // that list while it runs, so what is needed later is copied first.
    const QString field = col.fieldName;
    const bool autoPost = col.postOnChange;
    const auto typed = col.onTyped;
    bool taken = true;
    const bool ok = runGuarded([&] {
        // Taken before the post below, which can rebuild the grid and leave `row` standing for
        // another record; the dataset row is then mapped back to a grid row.
        const int dsRow = m_grid->datasetRow(row);
        if (ds->recNo() != dsRow) {
            if (ds->isEditing()) ds->post();
            m_grid->setFocusedRow(m_grid->rowOfDatasetRow(dsRow));
        }
        if (typed) {
            // The hook does the writing itself. If it refuses, the automatic post is skipped and
            // the caller gets false.
            taken = typed(*m_grid, row, v);
            if (!taken) return;
        } else {
            if (!ds->isEditing()) ds->edit();
            ds->setValue(field, v);
        }
        if (autoPost) ds->post();
    });
    return ok && taken;
}

bool GridModel::setData(const QModelIndex& idx, const QVariant& value, int role) {
    const int row = dataRow(idx);
    const int gc = gridColumn(idx.column());
    if (row < 0 || gc < 0) return false;
    Dataset* ds = m_grid->dataset();
    if (!ds) return false;
    const GridColumn& col = m_grid->column(gc);
    if (col.fieldIndex < 0) return false;
    Value v;
    if (role == Qt::CheckStateRole) {
        // Only Checked counts as true; a partly checked state is written as false.
        v = Value(value.toInt() == Qt::Checked);
    } else if (role == Qt::EditRole) {
        const FieldType t = ds->fieldDef(col.fieldIndex).type;
        // Typed text is parsed by the type of the field; a value of another kind is converted
        // directly.
        if (value.typeId() == QMetaType::QString) {
            try {
                // an emptied cell is null, whatever the column's type
                v = value.toString().isEmpty() ? Value() : Value::fromText(value.toString(), t);
            } catch (const std::exception&) {
                // Text that cannot be read is reported to the operator and the record stays as it
                // was.
                dialogs().error(unreadableCellText(value.toString(), t, operatorCaption(col.caption, col.fieldName)));
                return false;
            }
        } else {
            v = Value::fromVariant(value);
        }
        // more decimals than the column keeps would be lost without a word
        const QString lost = typedDecimalsRefusal(*ds, col.fieldName, v, col.caption);
        // An empty answer means that there is nothing to refuse.
        if (!lost.isEmpty()) {
            dialogs().error(lost);
            return false;
        }
    } else {
        return false;
    }
    bool ok = setCellValue(row, gc, v);
    if (ok) emit dataChanged(idx, idx);
    return ok;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& idx) const {
    if (!idx.isValid()) return Qt::NoItemFlags;
    const RowKind k = rowKind(idx);
    // Group rows and footers can be selected but never edited.
    if (k != RowKind::Data) return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int gc = gridColumn(idx.column());
    const GridColumn& col = m_grid->column(gc);
    Dataset* ds = m_grid->dataset();
    // The same limits as in setCellValue(), plus the field's own read-only mark, so that the view
    // does not open an editor on such a cell.
    bool ro = col.readOnly || !ds || col.fieldIndex < 0 || ds->fieldDef(col.fieldIndex).readOnly ||
              !newRowOnlyAllows(dataRow(idx), col);
    FieldType t = (ds && col.fieldIndex >= 0) ? ds->fieldDef(col.fieldIndex).type : FieldType::Unknown;
    // A check column becomes checkable instead of editable: its box changes through the check
    // state role and no text editor opens over it.
    const bool check = col.kind == ColumnKind::Check || (col.kind == ColumnKind::Auto && t == FieldType::Bool);
    if (check) {
        if (!ro) f |= Qt::ItemIsUserCheckable;
    } else if (!ro) {
        f |= Qt::ItemIsEditable;
    }
    return f;
}

QVariant GridModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal) return {};
    const int gc = gridColumn(section);
    if (gc < 0) return {};
    // a column whose caption is only its name shows the operator's header
    // (the caption itself is kept: exports and translations read it)
    if (role == Qt::DisplayRole) return operatorCaption(m_grid->column(gc).caption, m_grid->column(gc).fieldName);
    if (role == Qt::FontRole) return m_style->font("Header");
    if (role == Qt::BackgroundRole) return m_style->element("Header").background;
    return {};
}

} // namespace qir::grid
