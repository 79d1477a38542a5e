/*
 * Keeps the filtered, ordered and grouped view of a dataset, and its current row. m_rows maps a
 * grid row to its dataset row and m_posOf maps back, with -1 for a record left out. Sorting,
 * grouping and posted changes lead to rebuild(), which renews the rows, groups, summaries and
 * current row in that order. The current row both follows the dataset and moves it; m_syncing and
 * the two counters below keep these moves from answering each other. Selection is held by dataset
 * row and expansion by group path, since grid rows and group numbers change on a rebuild.
 */
#include "core/grid/GridView.h"
#include "core/Dialogs.h"
#include "core/grid/OperatorHeaders.h"
#include "core/grid/FilterScan.h"
#include <QScopedValueRollback>
#include "core/grid/DisplayFormat.h"
#include "core/grid/SortKeys.h"
#include <algorithm>
#include <numeric>

namespace qir::grid {

namespace {
// Grids moving their datasets to their own current rows (a grid never moves
// a dataset back because another grid of it moved it).
int g_gridMoves = 0;
// Dataset signals being handled by grids: their datasets are still at work,
// so a grid follows them and moves them only once they are done.
int g_datasetSignals = 0;
// Grids with a reconciliation of their current row posted.
QSet<const GridView*>& pendingReconciles() {
    static QSet<const GridView*> s;
    return s;
}

// Whether a data row is drawn: the grid shows it and, grouped, every group
// above it is expanded.
bool rowShown(const GridView& g, int row) {
    // Goes down the levels through the group that holds the row; one collapsed group on the way is
    // enough to hide it.
    if (row < 0 || row >= g.rowCount()) return false;
    if (!g.isGrouped()) return true;
    const auto& groups = g.groups();
    const std::vector<int>* level = &g.topGroups();
    while (true) {
        int found = -1;
        for (int x : *level)
            if (row >= groups[x].first && row < groups[x].first + groups[x].count) {
                found = x;
                break;
            }
        if (found < 0 || !g.isExpanded(found)) return false;
        if (groups[found].children.empty()) return true;
        level = &groups[found].children;
    }
}

int firstShownRow(const GridView& g) {
    if (g.rowCount() == 0) return -1;
    if (!g.isGrouped()) return 0;
    const auto& groups = g.groups();
    // Searches depth first in drawing order. A branch that shows nothing gives -1 and the next
    // sibling is tried: with rows 0 to 4 in a collapsed group and 5 to 9 in an expanded one, the
    // answer is 5.
    const std::function<int(const std::vector<int>&)> first = [&](const std::vector<int>& level) {
        for (int x : level) {
            if (!g.isExpanded(x)) continue;
            if (groups[x].children.empty()) return groups[x].count > 0 ? groups[x].first : -1;
            if (const int r = first(groups[x].children); r >= 0) return r;
        }
        return -1;
    };
    return first(g.topGroups());
}

// The row drawn as current after a change of what is shown: the row being
// edited; else the record `keepDsRow` when still drawn; else the dataset's
// current row when drawn; else the first row drawn; -1 when none is.
int chooseFocus(const GridView& g, int keepDsRow) {
    const Dataset* ds = g.dataset();
    // The record in edit is chosen even inside a collapsed group, as rowShown() is not asked here;
    // the dataset cannot leave it until the edit ends.
    if (ds && ds->isEditing())
        if (const int r = g.rowOfDatasetRow(ds->recNo()); r >= 0) return r;
    // A candidate of -1 finds no grid row, so a missing record falls through to the next choice.
    for (const int d : {keepDsRow, ds ? ds->recNo() : -1})
        if (const int r = g.rowOfDatasetRow(d); r >= 0 && rowShown(g, r)) return r;
    return firstShownRow(g);
}

// Moves the grid's dataset to the record of the grid's row `focused` (no
// record for -1), unless it is being edited; `syncing` is the grid's flag
// of its own moves.
void moveDatasetTo(const GridView& g, int focused, bool& syncing) {
    Dataset* ds = g.dataset();
    if (!ds || !ds->isActive() || ds->isEditing()) return;
    // With no current row the dataset is moved to -1, no record, instead of staying on a record
    // that the grid does not draw.
    const int want = focused >= 0 && focused < g.rowCount() ? g.datasetRow(focused) : -1;
    if (ds->recNo() == want) return;
    // The flag makes this grid ignore the signal of its own move, and the counter stops other
    // grids from posting a correction for it. Both go back to their old values even if the move
    // throws.
    const QScopedValueRollback<bool> own(syncing, true);
    const QScopedValueRollback<int> moving(g_gridMoves, g_gridMoves + 1);
    ds->moveTo(want);
}
} // namespace

// These names are also what summaryKindFromName() compares with, so a changed name is no longer
// recognised in its old form.
QString summaryKindName(SummaryKind k) {
    switch (k) {
        case SummaryKind::Sum:
            return QStringLiteral("sum");
        case SummaryKind::Count:
            return QStringLiteral("count");
        case SummaryKind::Min:
            return QStringLiteral("min");
        case SummaryKind::Max:
            return QStringLiteral("max");
        case SummaryKind::Average:
            return QStringLiteral("avg");
        case SummaryKind::None:
            break;
    }
    return QStringLiteral("none");
}

// The wording for the operator, as used in group rows; it is not read back.
QString summaryKindCaption(SummaryKind k) {
    switch (k) {
        case SummaryKind::Sum:
            return QStringLiteral("Suma");
        case SummaryKind::Count:
            return QStringLiteral("Numar");
        case SummaryKind::Min:
            return QStringLiteral("Minim");
        case SummaryKind::Max:
            return QStringLiteral("Maxim");
        case SummaryKind::Average:
            return QStringLiteral("Medie");
        case SummaryKind::None:
            break;
    }
    return QStringLiteral("Fara");
}

// Ignores case and surrounding spaces, so " SUM " gives Sum. For an unknown name `k` keeps its
// value and the result is false. A new kind must be added to this list as well as to
// summaryKindName().
bool summaryKindFromName(const QString& n, SummaryKind& k) {
    for (SummaryKind x : {SummaryKind::None, SummaryKind::Sum, SummaryKind::Count, SummaryKind::Min, SummaryKind::Max,
                          SummaryKind::Average})
        if (summaryKindName(x).compare(n.trimmed(), Qt::CaseInsensitive) == 0) {
            k = x;
            return true;
        }
    return false;
}

ColumnKind GridColumn::effectiveKind() const { return kind; }

GridView::GridView(QObject* parent) : QObject(parent) {}
// The set holds plain pointers: an entry left behind could make a later grid at the same address
// look as if its reconciliation were already posted.
GridView::~GridView() { pendingReconciles().remove(this); }

// Binds the grid to another dataset, or to none with null. The old connections go first, so the
// former dataset can no longer trigger a rebuild.
void GridView::setDataset(Dataset* ds, bool createColumns) {
    for (auto& c : m_dsConns) disconnect(c);
    m_dsConns.clear();
    m_ds = ds;
    // The selection holds dataset row numbers, which mean nothing in another dataset. The signals
    // below clear it too where those numbers can shift.
    m_selected.clear();
    if (ds) {
        // the dataset is still at work while it signals: the grid follows
        // it, and moves it only once it is done (onDatasetCurrent)
        auto re = [this] {
            // While this counter is raised, rebuild() does not move the dataset directly but
            // leaves that to onDatasetCurrent().
            const QScopedValueRollback<int> inSignal(g_datasetSignals, g_datasetSignals + 1);
            rebuild();
        };
        m_dsConns << connect(ds, &Dataset::rowsReset, this, [this, re] {
            // A dataset may have no fields until it is opened. A grid still without columns gets
            // them here, whatever `createColumns` said.
            if (m_cols.empty() && m_ds && m_ds->fieldCount() > 0) createColumnsFromFields();
            m_selected.clear();
            re();
        });
        m_dsConns << connect(ds, &Dataset::rowInserted, this, [this, re](int) {
            m_selected.clear();
            re();
        });
        m_dsConns << connect(ds, &Dataset::rowRemoved, this, [this, re](int) {
            m_selected.clear();
            re();
        });
        m_dsConns << connect(ds, &Dataset::rowChanged, this, [this, re](int dsRow) {
            // while a row is edited only its cells are repainted; the row
            // takes its place (filter, order, groups) when it is posted
            if (m_ds && m_ds->isEditing())
                emit rowValuesChanged(rowOfDatasetRow(dsRow));
            else
                re();
        });
        // the end of an edit (post or cancel) is followed by the row's own
        // signal (changed or removed), which rebuilds: no rebuild on the state
        m_dsConns << connect(ds, &Dataset::currentChanged, this, [this](int r) { onDatasetCurrent(r); });
        if (createColumns && m_cols.empty() && ds->fieldCount() > 0) createColumnsFromFields();
    }
    // Needed although rebuild() resolves fields too: with an inactive dataset rebuild() returns
    // before it gets that far, and the old indexes would remain.
    resolveFields();
    rebuild();
    emit columnsChanged();
}

// The pointer goes into the column vector, so adding, removing or moving a column makes it
// unusable. Null when no column has that name.
GridColumn* GridView::column(const QString& name) {
    int i = columnIndex(name);
    return i < 0 ? nullptr : &m_cols[i];
}

// Names are compared without regard to case, and the first match wins.
int GridView::columnIndex(const QString& name) const {
    for (int i = 0; i < int(m_cols.size()); ++i)
        if (m_cols[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// The returned reference lasts until the column list next changes. A column whose field is not
// found is still added, with the field index -1, and its cells read as null.
GridColumn& GridView::addColumn(const QString& field, const QString& caption) {
    GridColumn c;
    c.name = field;
    c.fieldName = field;
    c.caption = caption.isEmpty() ? field : caption;
    if (m_ds) {
        c.fieldIndex = m_ds->fieldIndex(field);
        if (c.fieldIndex >= 0) {
            const FieldDef& f = m_ds->fieldDef(c.fieldIndex);
            // The field's label serves as caption only when the caller gave none.
            if (caption.isEmpty() && !f.label.isEmpty()) c.caption = f.label;
            c.displayFormat = f.displayFormat;
            c.readOnly = f.readOnly;
            // Seven pixels a character plus 8, kept between 30 and 600: a display width of 10
            // gives 78, 2 gives 30 and 100 gives 600.
            if (f.displayWidth > 0) c.width = qBound(30, f.displayWidth * 7 + 8, 600);
        }
    }
    m_cols.push_back(c);
    emit columnsChanged();
    return m_cols.back();
}

void GridView::removeColumn(int i) {
    if (i < 0 || i >= int(m_cols.size())) return;
    const QString name = m_cols[i].name;
    m_groupCols.erase(std::remove(m_groupCols.begin(), m_groupCols.end(), i), m_groupCols.end());
    // Group columns are kept as positions, so those after the removed column move down: with
    // groups {1, 4}, removing column 2 leaves {1, 3}.
    for (int& g : m_groupCols)
        if (g > i) --g;
    m_cols.erase(m_cols.begin() + i);
    rebuild();
    emit columnsChanged();
}

void GridView::clearColumns() {
    m_cols.clear();
    m_groupCols.clear();
    rebuild();
    emit columnsChanged();
}

// Replaces the columns with one for each field, in field order, and drops the grouping. It does
// not rebuild the rows; setDataset() and its rowsReset handler do that right after the call.
void GridView::createColumnsFromFields() {
    m_cols.clear();
    m_groupCols.clear();
    if (!m_ds) return;
    for (int i = 0; i < m_ds->fieldCount(); ++i) {
        const FieldDef& f = m_ds->fieldDef(i);
        GridColumn c;
        c.name = f.name;
        c.fieldName = f.name;
        c.caption = f.label.isEmpty() ? f.name : f.label;
        c.visible = f.visible;
        c.readOnly = f.readOnly;
        c.displayFormat = f.displayFormat;
        c.fieldIndex = i;
        // The field's display width decides when there is one; a Bool field without it gets 50,
        // and the others keep the default width of GridColumn.
        if (f.displayWidth > 0)
            c.width = qBound(30, f.displayWidth * 7 + 8, 600);
        else if (f.type == FieldType::Bool)
            c.width = 50;
        m_cols.push_back(c);
    }
    emit columnsChanged();
}

void GridView::moveColumn(int from, int to) {
    if (from == to || from < 0 || to < 0 || from >= int(m_cols.size()) || to >= int(m_cols.size())) return;
    // The grouping is remembered by name, because the move shifts the positions that m_groupCols
    // holds.
    QStringList grouped = groupColumns();
    GridColumn c = m_cols[from];
    m_cols.erase(m_cols.begin() + from);
    // `to` is the final position, counted after the removal: moving column 0 to 2 in A, B, C gives
    // B, C, A.
    m_cols.insert(m_cols.begin() + to, c);
    m_groupCols.clear();
    for (const QString& g : grouped) m_groupCols.push_back(columnIndex(g));
    rebuild();
    emit columnsChanged();
}

void GridView::reorderVisibleColumns(const QList<int>& order) {
    const QList<int> vis = visibleColumns();
    // A list of another length, or one naming a column that is not visible, changes nothing.
    if (order.size() != vis.size()) return;
    for (int c : order)
        if (!vis.contains(c)) return;
    const QStringList grouped = groupColumns();
    std::vector<GridColumn> cols = m_cols;
    // Visible columns are dealt out again among the places they already hold, and hidden ones stay
    // put. With visible {0, 2, 3} and order {3, 0, 2}, place 0 gets column 3, place 2 gets column
    // 0 and place 3 gets column 2; column 1 does not move.
    for (int k = 0; k < vis.size(); ++k) cols[vis[k]] = m_cols[order[k]];
    m_cols.swap(cols);
    m_groupCols.clear();
    for (const QString& g : grouped) m_groupCols.push_back(columnIndex(g));
    rebuild();
    emit columnsChanged();
}

void GridView::setColumnVisible(const QString& name, bool visible) {
    if (GridColumn* c = column(name)) {
        if (c->visible == visible) return;
        c->visible = visible;
        emit columnsChanged();
    }
}

void GridView::setColumnCaption(int i, const QString& caption) {
    if (i < 0 || i >= int(m_cols.size()) || m_cols[i].caption == caption) return;
    m_cols[i].caption = caption;
    emit columnsChanged();
}

// A width under 10 is raised to 10. No signal is emitted, so a view is not reset while a column is
// being resized.
void GridView::setColumnWidth(int i, int width) {
    if (i >= 0 && i < int(m_cols.size())) m_cols[i].width = qMax(10, width);
}

// The result lists positions in m_cols, in order. With m_hideGrouped set, the grouping columns are
// left out, since their values stand in the group rows.
QList<int> GridView::visibleColumns() const {
    QList<int> out;
    for (int i = 0; i < int(m_cols.size()); ++i) {
        if (!m_cols[i].visible) continue;
        if (m_hideGrouped && std::find(m_groupCols.begin(), m_groupCols.end(), i) != m_groupCols.end()) continue;
        out << i;
    }
    return out;
}

void GridView::applyColumnVisibility(const QList<QPair<QString, bool>>& rows) {
    bool changed = false;
    for (const auto& [name, vis] : rows) {
        GridColumn* c = column(name);
        // The name is tried as a column name first and as a field name after that. A name that
        // matches neither is passed over.
        if (!c) {
            for (auto& col : m_cols)
                if (col.fieldName.compare(name, Qt::CaseInsensitive) == 0) {
                    c = &col;
                    break;
                }
        }
        if (c && c->visible != vis) {
            c->visible = vis;
            changed = true;
        }
    }
    // One signal for the whole list, so attached models reset once and not for each column.
    if (changed) emit columnsChanged();
}

// Field positions are looked up again by name, as they may differ after the dataset changes. -1
// marks a column without a field, and the reading code tests for it.
void GridView::resolveFields() {
    for (auto& c : m_cols) c.fieldIndex = (m_ds && !c.fieldName.isEmpty()) ? m_ds->fieldIndex(c.fieldName) : -1;
}

// --- sorting ----------------------------------------------------------------

void GridView::setSort(const QString& name, SortDir dir, bool add) {
    int idx = columnIndex(name);
    if (idx < 0) return;
    // Without `add` the other columns lose their order, while this one keeps its entry and merely
    // takes the new direction.
    if (!add) {
        for (auto& c : m_cols)
            if (&c != &m_cols[idx]) {
                c.sortDir = SortDir::None;
                c.sortIndex = -1;
            }
    }
    GridColumn& c = m_cols[idx];
    if (dir == SortDir::None) {
        c.sortDir = SortDir::None;
        c.sortIndex = -1;
    } else {
        // A newly sorted column goes last; one that is already sorted keeps its rank, so reversing
        // its direction does not change which column sorts first.
        if (c.sortIndex < 0) {
            int maxIdx = -1;
            for (auto& o : m_cols) maxIdx = std::max(maxIdx, o.sortIndex);
            c.sortIndex = maxIdx + 1;
        }
        c.sortDir = dir;
    }
    // renumber
    QStringList order = sortColumns();
    // Closes the gap left by a column taken out of the order: ranks 0 and 2 become 0 and 1.
    for (int i = 0; i < order.size(); ++i) column(order[i])->sortIndex = i;
    rebuild();
}

void GridView::clearSort() {
    for (auto& c : m_cols) {
        c.sortDir = SortDir::None;
        c.sortIndex = -1;
    }
    rebuild();
}

void GridView::setSortOrder(const QList<QPair<QString, SortDir>>& order) {
    for (auto& c : m_cols) {
        c.sortDir = SortDir::None;
        c.sortIndex = -1;
    }
    int n = 0;
    // The rank is still -1 only on the first mention of a column, so a repeated name keeps its
    // first direction and place.
    for (const auto& [name, dir] : order)
        if (GridColumn* c = column(name); c && dir != SortDir::None && c->sortIndex < 0) {
            c->sortDir = dir;
            c->sortIndex = n++;
        }
    rebuild();
}

// Gives the names of the sorted columns, main key first. setSort() numbers the ranks from this
// list and rebuild() takes its sort keys from it.
QStringList GridView::sortColumns() const {
    std::vector<const GridColumn*> s;
    for (auto& c : m_cols)
        if (c.sortDir != SortDir::None) s.push_back(&c);
    std::stable_sort(s.begin(), s.end(), [](auto* a, auto* b) { return a->sortIndex < b->sortIndex; });
    QStringList out;
    for (auto* c : s) out << c->name;
    return out;
}

// --- filter -------------------------------------------------------------------

QString GridView::columnHeader(int i) const {
    if (i < 0 || i >= int(m_cols.size())) return {};
    return operatorCaption(m_cols[i].caption, m_cols[i].fieldName);
}

QString GridView::filterText() const {
    // each condition under the header the operator reads over its column
    return m_filter.describe([this](const QString& f) {
        int i = columnIndex(f);
        // A condition is stored under a field name, which may differ from the name of its column,
        // so the columns are searched by field as well.
        if (i < 0) {
            for (auto& c : m_cols)
                if (c.fieldName.compare(f, Qt::CaseInsensitive) == 0) return operatorCaption(c.caption, c.fieldName);
            return operatorCaption(QString(), f);
        }
        return operatorCaption(m_cols[i].caption, m_cols[i].fieldName);
    });
}

void GridView::setFilterRowText(const QString& columnName, const QString& text) {
    const QString key = columnName.toLower();
    // A key that is not in the table gives 0, which stands here for no condition.
    if (int id = m_filterRowIds.value(key)) m_filter.remove(id);
    m_filterRowIds.remove(key);
    const GridColumn* c = nullptr;
    int ci = columnIndex(columnName);
    if (ci >= 0) c = &m_cols[ci];
    if (c && !text.isEmpty()) {
        // The column's type decides how the text is compared; with no dataset or field it counts
        // as text.
        FieldType t = (m_ds && c->fieldIndex >= 0) ? m_ds->fieldDef(c->fieldIndex).type : FieldType::Text;
        int id;
        if (t == FieldType::Text || t == FieldType::Unknown) {
            QString pat = text;
            // Text is matched from its beginning: "abc" becomes "abc%", while "abc%" stays as it
            // is. The operator's own text is passed along as the text to display.
            if (!pat.endsWith(u'%')) pat += u'%';
            id = m_filter.add(c->fieldName, FilterOp::Like, Value(pat), text);
        } else {
            id = m_filter.add(c->fieldName, FilterOp::Equal, Value(text), text);
        }
        m_filterRowIds.insert(key, id);
    }
    // Also reached with an empty text, when the old condition has just been removed and its rows
    // must come back.
    applyFilter();
}

QString GridView::filterRowText(const QString& columnName) const {
    const QString key = columnName.toLower();
    // the cell shows its condition while the filter has it, as the filter
    // panel and "Filtru..." show it (changed there, the cell follows)
    const int id = m_filterRowIds.value(key);
    for (auto& c : m_filter.conditions())
        if (c.id == id) return c.displayText;
    return {};
}

// --- grouping -----------------------------------------------------------------

void GridView::groupBy(const QStringList& columns) {
    m_groupCols.clear();
    for (const QString& n : columns) {
        int i = columnIndex(n);
        if (i >= 0 && std::find(m_groupCols.begin(), m_groupCols.end(), i) == m_groupCols.end())
            m_groupCols.push_back(i);
    }
    // Mirrors the level into each column: grouping by columns 3 and 1 gives them 0 and 1, and the
    // others get -1.
    for (int i = 0; i < int(m_cols.size()); ++i) {
        auto it = std::find(m_groupCols.begin(), m_groupCols.end(), i);
        m_cols[i].groupIndex = it == m_groupCols.end() ? -1 : int(it - m_groupCols.begin());
    }
    rebuild();
    emit columnsChanged();
}

void GridView::addGroupColumn(const QString& c) {
    QStringList g = groupColumns();
    // A column already in the grouping keeps its level.
    if (!g.contains(c, Qt::CaseInsensitive)) g << c;
    groupBy(g);
}

void GridView::removeGroupColumn(const QString& c) {
    QStringList g = groupColumns();
    g.removeIf([&](const QString& x) { return x.compare(c, Qt::CaseInsensitive) == 0; });
    groupBy(g);
}

QStringList GridView::groupColumns() const {
    QStringList out;
    for (int i : m_groupCols) out << m_cols[i].name;
    return out;
}

// --- summaries ------------------------------------------------------------------

void GridView::addFooterSummary(const QString& c, SummaryKind kind, const QString& format) {
    // Adding a summary changes neither the rows nor their order, so the summaries are computed
    // again without a rebuild.
    m_footerSums << SummaryItem{c, kind, format};
    computeSummaries();
    emit rowsChanged();
}

void GridView::addGroupSummary(const QString& c, SummaryKind kind, const QString& format) {
    m_groupSums << SummaryItem{c, kind, format};
    computeSummaries();
    emit rowsChanged();
}

// Running state of one summary over a run of rows. Partial states of
// consecutive runs merge exactly: counts and decimal sums add, the first of
// equal minima (maxima) stays. Double sums are the exception (adding partial
// sums rounds differently from adding the rows one by one), so they are
// always accumulated row by row.
struct GridView::SummaryAcc {
    // One of the two sums is used, depending on whether the field is a double; the other stays at
    // its starting value.
    Decimal dsum;
    double fsum = 0;
    // Counts the values that are not null, and is the divisor of the average.
    int n = 0;
    // Null until the first value arrives, which is then taken without a comparison.
    Value best;
};

// Nulls are left out altogether: the average of 4, null and 8 is 6, not 4.
void GridView::accumulate(SummaryAcc& a, SummaryKind kind, bool dbl, const Value& v) {
    if (v.isNull()) return;
    ++a.n;
    switch (kind) {
        case SummaryKind::Sum:
        case SummaryKind::Average:
            if (dbl)
                a.fsum += v.asDouble();
            else
                a.dsum += v.asDecimal();
            break;
        case SummaryKind::Min:
            // The strict comparison keeps the earlier of two equal values; merge() holds to the
            // same rule.
            if (a.best.isNull() || compareValues(v, a.best, true) < 0) a.best = v;
            break;
        case SummaryKind::Max:
            if (a.best.isNull() || compareValues(v, a.best, true) > 0) a.best = v;
            break;
        default:
            break;
    }
}

// `next` must cover the rows that come after those of `into`, or the first of equal minima or
// maxima would no longer be the one kept.
void GridView::merge(SummaryAcc& into, SummaryKind kind, bool dbl, const SummaryAcc& next) {
    into.n += next.n;
    switch (kind) {
        case SummaryKind::Sum:
        case SummaryKind::Average:
            if (!dbl) into.dsum += next.dsum; // double sums are accumulated row by row
            break;
        case SummaryKind::Min:
            if (!next.best.isNull() && (into.best.isNull() || compareValues(next.best, into.best, true) < 0))
                into.best = next.best;
            break;
        case SummaryKind::Max:
            if (!next.best.isNull() && (into.best.isNull() || compareValues(next.best, into.best, true) > 0))
                into.best = next.best;
            break;
        default:
            break;
    }
}

// With no value but nulls, an average, minimum or maximum comes out null and not zero.
Value GridView::finish(const SummaryAcc& a, SummaryKind kind, bool dbl) {
    switch (kind) {
        case SummaryKind::Sum:
            return dbl ? Value(a.fsum) : Value(a.dsum);
        case SummaryKind::Average:
            if (a.n == 0) return {};
            if (dbl) return Value(a.fsum / a.n);
            // The quotient gets four decimals more than the sum, whose scale counts as at least 2:
            // a sum of scale 0 or 2 gives 6 decimals, one of scale 3 gives 7.
            return Value(Decimal::divide(a.dsum, Decimal(a.n), std::max(a.dsum.scale(), 2) + 4));
        case SummaryKind::Min:
        case SummaryKind::Max:
            return a.best;
        default:
            return {};
    }
}

// Finds the dataset field behind a summary through its column name, and reports in `dbl` whether
// it is summed in floating point. -1 means that there is nothing to read.
int GridView::summaryField(const SummaryItem& s, bool& dbl) const {
    dbl = false;
    const int ci = columnIndex(s.field);
    if (ci < 0 || !m_ds || m_cols[ci].fieldIndex < 0) return -1;
    const int fi = m_cols[ci].fieldIndex;
    dbl = m_ds->fieldDef(fi).type == FieldType::Double;
    return fi;
}

Value GridView::summarize(const SummaryItem& s, int first, int count) const {
    // Counts rows, nulls included, and so needs no field.
    if (s.kind == SummaryKind::Count) return Value(count);
    bool dbl = false;
    const int fi = summaryField(s, dbl);
    if (fi < 0) return {};
    SummaryAcc a;
    Value tmp;
    if (!dbl && (s.kind == SummaryKind::Sum || s.kind == SummaryKind::Average) && first == 0 &&
        count == int(m_rows.size())) {
        // an exact sum of every row does not depend on the order: read the
        // rows in the dataset's order (memory is read in sequence)
        for (int r = 0; r < int(m_posOf.size()); ++r)
            if (m_posOf[r] >= 0) accumulate(a, s.kind, dbl, m_ds->valueRefAt(r, fi, tmp));
        return finish(a, s.kind, dbl);
    }
    // Double sums, minima and maxima depend on the order, so they follow the rows as the grid
    // shows them; so does any part of the rows.
    for (int i = first; i < first + count; ++i) accumulate(a, s.kind, dbl, m_ds->valueRefAt(m_rows[i], fi, tmp));
    return finish(a, s.kind, dbl);
}

QString GridView::summaryText(const SummaryItem& s, const Value& v) const {
    QString fmt = s.format;
    // A count does not take over the column's format, which is meant for the values: counted rows
    // would otherwise look like amounts or dates.
    if (fmt.isEmpty() && s.kind != SummaryKind::Count) {
        int ci = columnIndex(s.field);
        if (ci >= 0) fmt = m_cols[ci].displayFormat;
    }
    return formatValue(v, fmt);
}

// Fills the summaries of each group and the footer values. Each item of m_groupSums adds exactly
// one value to each group, null if need be, because groupSummaryText() finds a value by the
// position of its item.
void GridView::computeSummaries() {
    m_footerVals.clear();
    for (auto& g : m_groups) g.summaries.clear();
    // Footer values that a group summary also gives (same column, same kind)
    // come from the top-level groups instead of another pass over the rows.
    std::vector<std::optional<Value>> fromGroups(m_footerSums.size());
    const int ng = int(m_groups.size());
    std::vector<SummaryAcc> acc;
    std::vector<int> leafOf; // dataset row -> its innermost group, made when first needed
    for (const SummaryItem& s : m_groupSums) {
        if (s.kind == SummaryKind::Count) {
            for (auto& g : m_groups) g.summaries.push_back(Value(g.count));
            continue;
        }
        bool dbl = false;
        const int fi = summaryField(s, dbl);
        // Null placeholders keep the positions in step. A footer on the same column is computed at
        // the end of this method.
        if (fi < 0 || ng == 0) {
            for (auto& g : m_groups) g.summaries.push_back(Value());
            continue;
        }
        // Each row is read once, in its innermost group; the enclosing groups
        // and the whole grid merge the partial states of their children, in
        // order. Double sums also go to every enclosing group row by row.
        acc.assign(ng, SummaryAcc());
        SummaryAcc all;
        // For these sums the leaf loop below adds a value to its group, to the groups above and to
        // `all` at once.
        const bool rowByRow = dbl && (s.kind == SummaryKind::Sum || s.kind == SummaryKind::Average);
        Value tmp;
        if (!dbl && (s.kind == SummaryKind::Sum || s.kind == SummaryKind::Average)) {
            // exact sums do not depend on the order of the rows: one pass in
            // the dataset's order, each row into its innermost group
            if (leafOf.empty()) {
                // A row that the filter left out keeps -1 and is passed over when the dataset is
                // read. The table does not depend on the summary, so later exact sums use it
                // again.
                leafOf.assign(m_posOf.size(), -1);
                for (int gi = 0; gi < ng; ++gi) {
                    const Group& g = m_groups[gi];
                    if (g.children.empty())
                        for (int i = g.first; i < g.first + g.count; ++i) leafOf[m_rows[i]] = gi;
                }
            }
            for (int r = 0; r < int(leafOf.size()); ++r)
                if (leafOf[r] >= 0) accumulate(acc[leafOf[r]], s.kind, dbl, m_ds->valueRefAt(r, fi, tmp));
        }
        // The second half of the condition skips the loop for exact sums, which the pass above has
        // already put into the leaf groups.
        for (int gi = 0; gi < ng && !(!dbl && (s.kind == SummaryKind::Sum || s.kind == SummaryKind::Average)); ++gi) {
            const Group& g = m_groups[gi];
            if (!g.children.empty()) continue;
            SummaryAcc& a = acc[gi];
            for (int i = g.first; i < g.first + g.count; ++i) {
                const Value& v = m_ds->valueRefAt(m_rows[i], fi, tmp);
                accumulate(a, s.kind, dbl, v);
                if (rowByRow && !v.isNull()) {
                    const double d = v.asDouble();
                    // Climbs from the leaf group to the top level, so each enclosing sum adds its
                    // rows in grid order.
                    for (int p = g.parent; p >= 0; p = m_groups[p].parent) acc[p].fsum += d;
                    all.fsum += d;
                }
            }
        }
        // Going backwards, a group is complete before it is merged into its parent. Group 0 with
        // children 1 and 4 is done last, when both already hold their own subgroups.
        for (int gi = ng - 1; gi >= 0; --gi) // children come after their parent
            for (int c : m_groups[gi].children) merge(acc[gi], s.kind, dbl, acc[c]);
        for (int gi = 0; gi < ng; ++gi) m_groups[gi].summaries.push_back(finish(acc[gi], s.kind, dbl));
        const int ci = columnIndex(s.field);
        bool wanted = false;
        // The grand total is worth making only if some footer asks for the same kind on the same
        // column and has no value yet.
        for (qsizetype f = 0; f < m_footerSums.size(); ++f)
            wanted = wanted ||
                     (!fromGroups[f] && m_footerSums[f].kind == s.kind && columnIndex(m_footerSums[f].field) == ci);
        if (!wanted) continue;
        // For double sums this adds just the counts, which the average needs; the sum itself is
        // already in `all`.
        for (int t : m_top) merge(all, s.kind, dbl, acc[t]);
        const Value total = finish(all, s.kind, dbl);
        for (qsizetype f = 0; f < m_footerSums.size(); ++f)
            if (!fromGroups[f] && m_footerSums[f].kind == s.kind && columnIndex(m_footerSums[f].field) == ci)
                fromGroups[f] = total;
    }
    // Footers without a matching group summary are computed over all shown rows. The values stand
    // in the order of m_footerSums, by which footerText() picks them.
    for (qsizetype f = 0; f < m_footerSums.size(); ++f)
        m_footerVals.push_back(fromGroups[f] ? *fromGroups[f] : summarize(m_footerSums[f], 0, int(m_rows.size())));
}

QString GridView::footerText(int i) const {
    if (i < 0 || i >= m_footerSums.size()) return {};
    return summaryText(m_footerSums[i], footerValue(i));
}

// A column may carry several summaries; their texts are joined with a space in the order they were
// added. `col` must be a valid column.
QString GridView::footerTextForColumn(int col) const {
    QStringList parts;
    for (int i = 0; i < m_footerSums.size(); ++i)
        if (m_footerSums[i].field.compare(m_cols[col].name, Qt::CaseInsensitive) == 0) parts << footerText(i);
    return parts.join(u' ');
}

QString GridView::groupSummaryText(int g, int i) const {
    // at() throws for a group number out of range, while a summary number out of range gives an
    // empty text.
    const Group& gr = m_groups.at(g);
    if (i < 0 || i >= int(gr.summaries.size())) return {};
    return summaryText(m_groupSums[i], gr.summaries[i]);
}

QString GridView::groupFooterText(int g, int col) const {
    QStringList parts;
    for (int i = 0; i < m_groupSums.size(); ++i)
        if (m_groupSums[i].field.compare(m_cols[col].name, Qt::CaseInsensitive) == 0) parts << groupSummaryText(g, i);
    return parts.join(u' ');
}

// Builds header, key and summaries. With the headers Tip and Valoare, a group of key A may read
// "Tip : A (Suma Valoare=30, Numar Valoare=2)".
QString GridView::groupRowText(int g) const {
    const Group& gr = m_groups.at(g);
    const GridColumn& c = m_cols[gr.column];
    QString t = columnHeader(gr.column) + QStringLiteral(" : ") + formatValue(gr.key, c.displayFormat);
    QStringList sums;
    for (int i = 0; i < m_groupSums.size(); ++i) {
        const int ci = columnIndex(m_groupSums[i].field);
        const QString cap = ci >= 0 ? columnHeader(ci) : operatorHeader(m_groupSums[i].field);
        sums << QStringLiteral("%1 %2=%3").arg(summaryKindCaption(m_groupSums[i].kind), cap, groupSummaryText(g, i));
    }
    if (!sums.isEmpty()) t += QStringLiteral(" (") + sums.join(QStringLiteral(", ")) + u')';
    return t;
}

// --- rows -------------------------------------------------------------------------

int GridView::rowOfDatasetRow(int r) const { return (r >= 0 && r < int(m_posOf.size())) ? m_posOf[r] : -1; }

// A row out of range or a column without a field reads as null; a column number out of range
// throws.
Value GridView::cell(int row, int col) const {
    const GridColumn& c = m_cols.at(col);
    if (!m_ds || c.fieldIndex < 0 || row < 0 || row >= int(m_rows.size())) return {};
    return m_ds->valueAt(m_rows[row], c.fieldIndex);
}

QString GridView::cellText(int row, int col) const { return formatValue(cell(row, col), m_cols.at(col).displayFormat); }

// Makes the rows, groups, summaries and current row anew. The order of the steps matters: the
// groups need the ordered rows, the summaries need the groups and m_posOf, and the choice of the
// current row needs the groups to know what is drawn.
void GridView::rebuild() {
    incSearchCancel(); // the rows it found may have moved
    // The current row is remembered as a dataset row, since its grid row may differ after the
    // rebuild; it must be read before m_rows is emptied.
    const int oldFocusDs = (m_focused >= 0 && m_focused < int(m_rows.size())) ? m_rows[m_focused] : -1;
    // the rows' buffer, refilled below without its elements cleared first
    std::vector<int> rows;
    rows.swap(m_rows);
    m_posOf.clear();
    m_groups.clear();
    m_top.clear();
    // A missing or closed dataset leaves an empty grid. The summaries are still computed, so no
    // totals of the former rows remain.
    if (!m_ds || !m_ds->isActive()) {
        m_focused = -1;
        computeSummaries();
        emit rowsChanged();
        return;
    }
    // Must come before the filter, order and groups, which all go by field position.
    resolveFields();
    const Dataset& ds = *m_ds;
    const int n = ds.recordCount();
    const GridFilter::Compiled f = m_filter.compile([&](const QString& name) { return ds.fieldIndex(name); },
                                                    [&](int c) { return ds.fieldDef(c).type; });
    // the columns read for every row (filter, order, groups, summaries) are
    // converted once and kept while they are used; a filter condition read
    // on libpq's own bytes needs no conversion of its column
    {
        std::vector<int> used;
        for (const auto& c : f.conds)
            if (!readsSourceBytes(c, ds)) used.push_back(c.col);
        // (a key ranked on libpq's bytes is read once per order: not kept)
        for (int gc : m_groupCols)
            if (!ranksSourceBytes(ds, m_cols[gc].fieldIndex)) used.push_back(m_cols[gc].fieldIndex);
        for (const GridColumn& c : m_cols)
            if (c.sortDir != SortDir::None && !ranksSourceBytes(ds, c.fieldIndex)) used.push_back(c.fieldIndex);
        for (const auto* list : {&m_footerSums, &m_groupSums})
            for (const SummaryItem& s : *list) {
                // Counting reads no values, so a count does not ask for its column to be kept.
                const int ci = columnIndex(s.field);
                if (ci >= 0 && s.kind != SummaryKind::Count) used.push_back(m_cols[ci].fieldIndex);
            }
        m_ds->keepConverted(used);
    }
    const int editing = ds.isEditing() ? ds.recNo() : -1;
    // With no condition to test, each record is taken in dataset order, 0 to n - 1.
    if (f.alwaysTrue()) {
        rows.resize(n);
        std::iota(rows.begin(), rows.end(), 0);
    } else {
        filterRows(f, ds, editing, rows); // into the rows' own buffer
    }
    m_rows.swap(rows);

    // order: grouping columns first, then the sorted columns; each key is
    // read once and ranked, the rows are then ordered by the ranks
    std::vector<RankedKey> keys;
    // A grouping column without a field makes no key and keeps -1 here, so key numbers and
    // grouping levels can differ.
    std::vector<int> groupKeyOf(m_groupCols.size(), -1); // grouping level -> key
    for (size_t gi = 0; gi < m_groupCols.size(); ++gi) {
        const GridColumn& c = m_cols[m_groupCols[gi]];
        if (c.fieldIndex < 0) continue;
        groupKeyOf[gi] = int(keys.size());
        keys.push_back(rankColumn(ds, m_rows, c.fieldIndex, c.sortDir == SortDir::Desc));
    }
    for (const QString& sc : sortColumns()) {
        int ci = columnIndex(sc);
        // A grouping column that is also sorted is already among the keys, with its own direction.
        if (std::find(m_groupCols.begin(), m_groupCols.end(), ci) != m_groupCols.end()) continue;
        if (m_cols[ci].fieldIndex < 0) continue;
        keys.push_back(rankColumn(ds, m_rows, m_cols[ci].fieldIndex, m_cols[ci].sortDir == SortDir::Desc));
    }
    const size_t m = m_rows.size();
    // (no order asked: the rows stay as they are, no permutation is made)
    const std::vector<int> perm = keys.empty() ? std::vector<int>() : orderByKeys(keys, m);
    if (!keys.empty() && m > 1) {
        std::vector<int> sorted(m);
        // perm holds positions in the filtered list, not dataset rows: with m_rows {4, 7, 9} and
        // perm {2, 0, 1} the rows become {9, 4, 7}.
        for (size_t i = 0; i < m; ++i) sorted[i] = m_rows[perm[i]];
        m_rows.swap(sorted);
    }
    // The ranks of the grouping keys are put into the final row order, so that computeGroups() can
    // compare neighbours. A level without a field stays empty. Wherever ranks are copied there is
    // at least one key, so perm is filled.
    m_groupRanks.assign(m_groupCols.size(), {});
    for (size_t gi = 0; gi < m_groupCols.size(); ++gi) {
        if (groupKeyOf[gi] < 0) continue;
        const std::vector<uint32_t>& r = keys[groupKeyOf[gi]].rank;
        std::vector<uint32_t>& out = m_groupRanks[gi];
        out.resize(m);
        for (size_t i = 0; i < m; ++i) out[i] = r[perm[i]];
    }
    m_posOf.assign(n, -1);
    // Makes the reverse map: with m_rows {9, 4, 7}, m_posOf gives 0 for 9, 1 for 4 and 2 for 7,
    // and -1 for the records left out.
    for (int i = 0; i < int(m_rows.size()); ++i) m_posOf[m_rows[i]] = i;

    computeGroups();
    computeSummaries();

    m_focused = chooseFocus(*this, oldFocusDs);
    // Views learn of the new rows before the dataset is moved, so whatever the move sets off
    // already meets the finished state.
    emit rowsChanged();
    // Outside a dataset signal the dataset can be moved at once. Inside one, a difference goes to
    // onDatasetCurrent(), which follows the dataset or posts the correction for later.
    if (g_datasetSignals == 0)
        moveDatasetTo(*this, m_focused, m_syncing);
    else if (m_ds->recNo() != (m_focused >= 0 ? m_rows[m_focused] : -1))
        onDatasetCurrent(m_ds->recNo()); // followed once the dataset is done
}

void GridView::computeGroups() {
    if (m_groupCols.empty() || m_rows.empty()) return;
    // Cuts a run of rows into groups of equal rank, then cuts each group by the next level. The
    // rows are sorted by these keys, so equal ranks stand together: ranks 0 0 1 1 1 give a group
    // of 2 rows from 0 and one of 3 rows from 2.
    std::function<void(int, int, int, int)> build = [&](int level, int first, int count, int parent) {
        const int col = m_groupCols[level];
        const std::vector<uint32_t>& rank = m_groupRanks[level];
        int i = first, end = first + count, idx = 0;
        while (i < end) {
            int j = i + 1;
            if (rank.empty())
                j = end; // an unbound column: one group
            else
                while (j < end && rank[j] == rank[i]) ++j;
            Group g;
            g.parent = parent;
            g.level = level;
            g.column = col;
            // All rows of the group share the rank, so the first one supplies the key.
            g.key = cell(i, col);
            g.first = i;
            g.count = j - i;
            g.indexInParent = idx++;
            // Added before its subgroups, so a parent has a lower number than its children;
            // computeSummaries() relies on that. From here on the group is reached by number,
            // because the recursion can move the vector's elements.
            m_groups.push_back(g);
            const int gi = int(m_groups.size()) - 1;
            if (parent < 0)
                m_top.push_back(gi);
            else
                m_groups[parent].children.push_back(gi);
            if (level + 1 < int(m_groupCols.size())) build(level + 1, i, j - i, gi);
            i = j;
        }
    };
    build(0, 0, int(m_rows.size()), -1);
    m_groupRanks.clear(); // only needed while grouping
}

// Names a group by its keys from the top level down, in lower case: the keys A and B2 give
// "a|b2|". A null key has a mark of its own, so it is not taken for an empty text.
QString GridView::groupPath(int g) const {
    QString p;
    for (int x = g; x >= 0; x = m_groups[x].parent)
        p.prepend(m_groups[x].key.isNull() ? QStringLiteral("\x01|") : m_groups[x].key.asString().toLower() + u'|');
    return p;
}

// The two sets hold the exceptions to the default. They are keyed by path and not by group number,
// so a group keeps its state when a rebuild numbers the groups anew.
bool GridView::isExpanded(int g) const {
    if (g < 0 || g >= int(m_groups.size())) return false;
    const QString p = groupPath(g);
    return m_expandDefault ? !m_collapsedSet.contains(p) : m_expandedSet.contains(p);
}

// Updates both sets, so a path is never in the two at once.
void GridView::setExpanded(int g, bool on) {
    if (g < 0 || g >= int(m_groups.size())) return;
    const QString p = groupPath(g);
    if (on) {
        m_expandedSet.insert(p);
        m_collapsedSet.remove(p);
    } else {
        m_collapsedSet.insert(p);
        m_expandedSet.remove(p);
        // the row drawn as current folded away: its group row is current now
        if (m_focused >= 0 && !rowShown(*this, m_focused)) {
            incSearchCancel();
            m_focused = -1;
            // The dataset goes to no record, unless it is being edited. Its signal is ignored
            // because m_syncing is set, so focusChanged is emitted here.
            moveDatasetTo(*this, m_focused, m_syncing);
            emit focusChanged(-1);
        }
    }
}

// Makes the wish the new default and forgets the single exceptions, so it also holds for groups
// that appear later.
void GridView::expandAll(bool on) {
    m_expandDefault = on;
    m_expandedSet.clear();
    m_collapsedSet.clear();
    const int before = m_focused;
    // After collapsing, no row is drawn and the result is -1, unless a record shown by the grid is
    // being edited; after expanding, the former row is kept if there was one.
    m_focused = chooseFocus(*this, before >= 0 && before < int(m_rows.size()) ? m_rows[before] : -1);
    if (m_focused != before) incSearchCancel();
    emit rowsChanged();
    moveDatasetTo(*this, m_focused, m_syncing);
}

// --- focus, counter, selection -------------------------------------------------------

void GridView::setFocusedRow(int row) {
    // A row out of range, -1 included, is ignored: this method cannot clear the current row.
    if (row < 0 || row >= int(m_rows.size())) return;
    // Moving to another row ends a typed search, except when the search itself makes the move.
    if (!m_incMoving && row != m_focused) incSearchCancel();
    // Set before the dataset moves, so whatever reacts to the move already finds the new row.
    m_focused = row;
    if (m_ds && m_ds->recNo() != m_rows[row]) {
        const QScopedValueRollback<bool> syncing(m_syncing, true);
        const QScopedValueRollback<int> moving(g_gridMoves, g_gridMoves + 1);
        m_ds->moveTo(m_rows[row]);
    }
    emit focusChanged(row);
}

void GridView::onDatasetCurrent(int dsRow) {
    // The signal comes from this grid's own move, whose caller deals with m_focused itself.
    if (m_syncing) return;
    const int r = rowOfDatasetRow(dsRow);
    if ((r >= 0 && rowShown(*this, r)) || (dsRow < 0 && m_ds && m_ds->isActive())) {
        // the grid follows the dataset: its row, or none when no record is
        // current (a group row made current, the rows gone)
        if (r != m_focused) {
            incSearchCancel();
            m_focused = r;
            emit focusChanged(r);
        }
        return;
    }
    // a row the grid does not draw: once the dataset is done moving, the row
    // drawn as current decides - unless another grid of the same dataset
    // moved it to its own current row
    if (g_gridMoves > 0 || dsRow < 0 || pendingReconciles().contains(this)) return;
    pendingReconciles().insert(this);
    // Runs when control is back in the event loop, after the dataset has finished signalling. With
    // the grid as context object, Qt drops the call if the grid is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            pendingReconciles().remove(this);
            // Checked again, because the dataset may have been replaced, closed or put into edit
            // since the call was posted.
            if (!m_ds || !m_ds->isActive() || m_ds->isEditing()) return;
            const int before = m_focused;
            // the dataset's own choice when drawn, else the row drawn as current
            const int own = rowOfDatasetRow(m_ds->recNo());
            m_focused = own >= 0 && rowShown(*this, own)
                            ? own
                            : chooseFocus(*this, before >= 0 && before < int(m_rows.size()) ? m_rows[before] : -1);
            if (m_focused != before) incSearchCancel();
            // Called from the event loop, so no caller is left to deal with a move that fails.
            runGuarded([this] { moveDatasetTo(*this, m_focused, m_syncing); });
            if (m_focused != before) emit focusChanged(m_focused);
        },
        Qt::QueuedConnection);
}

QString GridView::recordCounterText() const {
    // Rows are counted from 1 for the operator; with no current row it reads "Inreg. 0 din 5".
    return QStringLiteral("Inreg. %1 din %2").arg(m_focused + 1).arg(rowCount());
}

// Turns the selected dataset rows into grid rows, sorted because a set has no order. A record that
// the filter hides is left out of the result but stays selected.
QList<int> GridView::selectedRows() const {
    QList<int> out;
    for (int ds : m_selected) {
        int r = rowOfDatasetRow(ds);
        if (r >= 0) out << r;
    }
    std::sort(out.begin(), out.end());
    return out;
}

void GridView::setSelectedRows(const QList<int>& rows) {
    m_selected.clear();
    for (int r : rows)
        if (r >= 0 && r < int(m_rows.size())) m_selected.insert(m_rows[r]);
    emit selectionChanged();
}

void GridView::selectAll() {
    m_selected.clear();
    // Takes the rows that pass the filter, those in collapsed groups included.
    for (int r : m_rows) m_selected.insert(r);
    emit selectionChanged();
}

bool GridView::isSelected(int row) const {
    return row >= 0 && row < int(m_rows.size()) && m_selected.contains(m_rows[row]);
}

// --- searching ---------------------------------------------------------------------------

int GridView::findText(const QString& columnName, const QString& text, MatchPos pos, bool cs, int from) const {
    int ci = columnIndex(columnName);
    if (ci < 0) return -1;
    const Qt::CaseSensitivity s = cs ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Starts at `from` itself, so a search for the next match must pass the row after the last one
    // found. A negative start counts as 0.
    for (int r = std::max(0, from); r < rowCount(); ++r) {
        // The text compared is the one shown, after formatting, and not the stored value.
        const QString t = cellText(r, ci);
        bool ok = pos == MatchPos::Start ? t.startsWith(text, s)
                  : pos == MatchPos::End ? t.endsWith(text, s)
                                         : t.contains(text, s);
        if (ok) return r;
    }
    return -1;
}

int GridView::incrementalSearch(const QString& columnName, const QString& text, bool cs) {
    // An empty text would match the first row, so it is refused and the current row stays.
    if (text.isEmpty()) return -1;
    int r = findText(columnName, text, MatchPos::Start, cs, 0);
    if (r >= 0) setFocusedRow(r);
    return r;
}

void GridView::setIncSearchEnabled(bool on) {
    m_incOn = on;
    if (!on) incSearchCancel();
}

void GridView::incSearchCancel() {
    // After a first character that matched nothing, the column is set while the text is still
    // empty, so both are tested.
    if (m_incText.isEmpty() && m_incCol < 0) return;
    // The signal goes out only if some text was dropped, since the column alone shows nothing.
    const bool had = !m_incText.isEmpty();
    m_incText.clear();
    m_incCol = -1;
    if (had) emit incSearchChanged();
}

// Moves to a row the incremental search found, without the move itself
// restarting the search.
void GridView::focusFoundRow(int r) {
    const QScopedValueRollback<bool> moving(m_incMoving, true);
    setFocusedRow(r);
}

int GridView::incSearchType(int col, const QString& chars) {
    if (!m_incOn || col < 0 || col >= columnCount() || chars.isEmpty()) return -1;
    // Typing in another column starts a new search instead of adding to the text of the old one.
    if (col != m_incCol) {
        incSearchCancel();
        m_incCol = col;
    }
    // The longer text is tried before it is stored: with "ab" typed, a "c" looks for "abc" from
    // the first row, and if no row begins with it "ab" remains.
    const QString next = m_incText + chars;
    const int r = findText(m_cols[col].name, next, MatchPos::Start, false, 0);
    if (r < 0) return -1; // matches nothing: dropped
    focusFoundRow(r);
    m_incText = next;
    emit incSearchChanged();
    return r;
}

bool GridView::incSearchBackspace() {
    if (!m_incOn || m_incText.isEmpty()) return false;
    m_incText.chop(1);
    if (!m_incText.isEmpty()) {
        // Searches again from the first row, so a shorter text can lead back to an earlier row.
        // Once the text is empty the current row stays where it is.
        const int r = findText(m_cols[m_incCol].name, m_incText, MatchPos::Start, false, 0);
        if (r >= 0) {
            focusFoundRow(r);
        }
    }
    emit incSearchChanged();
    return true;
}

int GridView::incSearchMatchLength(int row, int col) const {
    // The match is marked in one cell, where the current row meets the searched column; the other
    // cells report 0.
    if (m_incText.isEmpty() || row != m_focused || col != m_incCol) return 0;
    return int(m_incText.size());
}

void applyRolForma(GridView& grid, Dataset& ds, const QString& emitent, const QString& formaWin,
                   const QString& tabela) {
    ds.setParam(QStringLiteral("pemitent"), emitent);
    ds.setParam(QStringLiteral("pforma_win"), formaWin);
    ds.setParam(QStringLiteral("ptabela"), tabela);
    // An open dataset is read again so that the new parameters take effect.
    if (ds.isActive())
        ds.refresh();
    else
        ds.open();
    // Each record names a column and says whether it is visible; columns that are not listed keep
    // their state.
    QList<QPair<QString, bool>> rows;
    for (int r = 0; r < ds.recordCount(); ++r)
        rows << qMakePair(ds.valueAt(r, QStringLiteral("coloana")).asString(),
                          ds.valueAt(r, QStringLiteral("vizibil")).asBool());
    grid.applyColumnVisibility(rows);
}

// --- search box --------------------------------------------------------------------------

void SearchBoxFilter::setColumn(const QString& c) {
    setText(QString());
    m_column = c;
    // setText() builds its condition on m_column, so it runs again after the change; the condition
    // made on the former column is then replaced by one on the new column.
    setText(QString());
}

void SearchBoxFilter::setText(const QString& text) {
    m_text = text;
    GridFilter& f = m_grid->filter();
    // The former condition is taken out first, so the box holds one condition at a time. An id of
    // 0 means that there is none.
    if (m_condId) {
        f.remove(m_condId);
        m_condId = 0;
    }
    if (!m_column.isEmpty()) {
        const GridColumn* c = m_grid->column(m_column);
        // A name that matches no grid column is used as a field name, so the box can also filter
        // on a field that the grid does not show.
        const QString field = c ? c->fieldName : m_column;
        // Matches from the beginning of the value: "ab" becomes "ab%". An empty box still adds a
        // condition, with the bare pattern "%".
        m_condId = f.add(field, FilterOp::Like, Value(text + u'%'), text + u'%');
    }
    m_grid->applyFilter();
}

} // namespace qir::grid
