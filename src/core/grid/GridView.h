#pragma once
// The logic of a data grid, apart from any widget: columns bound to the
// fields of a dataset, sorting, the client filter, grouping with group and
// footer summaries, the focused row, the record counter and layouts.
//
// Rows of the grid are rows of the dataset as the dataset shows them (after
// the dataset's own filter); the grid filter, sort and grouping work on an
// index over them and never copy values. Every change of the dataset's rows
// recomputes the index (`rebuild`), so sorting, grouping and summaries
// always follow the filter.
#include "core/Dataset.h"
#include "core/grid/GridFilter.h"
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>
#include <optional>
#include <vector>

namespace qir::grid {

enum class ColumnKind { Auto, Text, Check, Memo, DropDown, Button };
enum class SortDir { None, Asc, Desc };
enum class SummaryKind { None, Sum, Count, Min, Max, Average };
QString summaryKindName(SummaryKind k); // "sum", "count", "min", "max", "avg" (layouts keep these)
// What the operator reads for a summary: "Suma", "Numar", "Minim", "Maxim", "Medie", "Fara" (none).
QString summaryKindCaption(SummaryKind k);
bool summaryKindFromName(const QString& n, SummaryKind& k);

class GridView;

struct GridColumn {
    QString name; // unique within the grid (the field name unless given)
    QString fieldName; // dataset field; empty or missing: an unbound, empty column
    QString caption;
    int width = 80; // pixels
    bool visible = true;
    bool readOnly = false;
    // A key: typed only in a new row; on a row already written it is read-only
    // (its "..." still opens, for a change the window asks about).
    bool newRowOnly = false;
    bool hideable = true; // the operator may hide it
    QString displayFormat;
    ColumnKind kind = ColumnKind::Auto;
    QStringList items; // drop-down choices
    bool postOnChange = false; // tick columns over staging tables: post each change at once
    // "..." pressed in a cell: (grid, grid data row). Typically opens a pick
    // list and copies the chosen code into the row (left in edit state).
    std::function<void(GridView&, int row)> onButton;
    // A value the operator typed into the cell and committed (grid data row,
    // the value): the hook takes it instead of the plain write, with the row
    // made the dataset's current one; false when it refused the value (the
    // row keeps what it had).
    std::function<bool(GridView&, int row, const Value& typed)> onTyped;
    SortDir sortDir = SortDir::None;
    int sortIndex = -1; // order among sorted columns
    int groupIndex = -1; // order among grouping columns
    // Colours of a cell by its row (grid data row): background / text.
    std::function<std::optional<QColor>(const GridView&, int row)> cellColor;
    std::function<std::optional<QColor>(const GridView&, int row)> cellTextColor;

    int fieldIndex = -1; // resolved against the dataset
    ColumnKind effectiveKind() const;
};

struct SummaryItem {
    QString field; // column name
    SummaryKind kind = SummaryKind::Sum;
    QString format; // number format; empty: the column's format
};

class GridView : public QObject {
    Q_OBJECT
public:
    explicit GridView(QObject* parent = nullptr);
    ~GridView() override;

    // --- dataset -----------------------------------------------------------
    // Binds the grid; with `createColumns` (and no columns yet) one column is
    // made per visible field, from the field's label, width and format.
    void setDataset(Dataset* ds, bool createColumns = true);
    Dataset* dataset() const { return m_ds; }

    // --- columns -------------------------------------------------------------
    int columnCount() const { return int(m_cols.size()); }
    GridColumn& column(int i) { return m_cols.at(i); }
    const GridColumn& column(int i) const { return m_cols.at(i); }
    GridColumn* column(const QString& name);
    int columnIndex(const QString& name) const; // -1 when absent; case-insensitive
    GridColumn& addColumn(const QString& field, const QString& caption = {});
    void removeColumn(int i);
    void clearColumns();
    void createColumnsFromFields(); // replaces the columns
    void moveColumn(int from, int to);
    // Puts the visible columns in this order (grid column indices, e.g. as
    // the operator dragged the headers); hidden columns keep their places.
    void reorderVisibleColumns(const QList<int>& order);
    void setColumnVisible(const QString& name, bool visible);
    void setColumnWidth(int i, int width);
    void setColumnCaption(int i, const QString& caption);
    // The header the operator reads over a column: its caption, or the
    // Romanian header of its field when the caption is only a name
    // ("nr_doc" -> "Numar"). Group rows, the group-by box, the filter panel
    // and the filter dialog name columns by it.
    QString columnHeader(int i) const;
    QList<int> visibleColumns() const; // indices, in display order (without grouped columns when hidden)
    // Column visibility per role: (column, visible) pairs as the role table gives them.
    void applyColumnVisibility(const QList<QPair<QString, bool>>& rows);
    // Columns rebuilt on the caller's side may need this.
    void resolveFields();
    // Grouped columns are not shown as data columns (default true).
    bool hideGroupedColumns() const { return m_hideGrouped; }
    void setHideGroupedColumns(bool on) {
        m_hideGrouped = on;
        emit columnsChanged();
    }

    // --- sorting ---------------------------------------------------------------
    // Sorts by one column (replacing the others unless `add`); SortDir::None removes it.
    void setSort(const QString& column, SortDir dir, bool add = false);
    void clearSort();
    // Sorts by several columns at once (one recomputation).
    void setSortOrder(const QList<QPair<QString, SortDir>>& order);
    QStringList sortColumns() const; // in sort order

    // --- filter ----------------------------------------------------------------
    GridFilter& filter() { return m_filter; }
    const GridFilter& filter() const { return m_filter; }
    // Call after changing filter() to recompute the rows.
    void applyFilter() {
        rebuild();
        emit filterChanged();
    }
    QString filterText() const; // the filter panel's line (captions instead of names)
    // Filter row: one condition per column (LIKE text% for text columns,
    // equality otherwise); empty text removes the column's condition.
    void setFilterRowText(const QString& column, const QString& text);
    QString filterRowText(const QString& column) const;

    // --- grouping ----------------------------------------------------------------
    void groupBy(const QStringList& columns); // replaces the grouping; empty: no grouping
    void addGroupColumn(const QString& column);
    void removeGroupColumn(const QString& column);
    QStringList groupColumns() const;
    bool groupFootersAlwaysVisible() const { return m_groupFooters; }
    void setGroupFootersAlwaysVisible(bool on) {
        m_groupFooters = on;
        emit rowsChanged();
    }

    // --- summaries ---------------------------------------------------------------
    QList<SummaryItem>& footerSummaries() { return m_footerSums; }
    QList<SummaryItem>& groupSummaries() { return m_groupSums; }
    const QList<SummaryItem>& footerSummaries() const { return m_footerSums; }
    const QList<SummaryItem>& groupSummaries() const { return m_groupSums; }
    void addFooterSummary(const QString& column, SummaryKind kind, const QString& format = {});
    void addGroupSummary(const QString& column, SummaryKind kind, const QString& format = {});
    Value footerValue(int i) const { return i < int(m_footerVals.size()) ? m_footerVals[i] : Value(); }
    QString footerText(int i) const;
    // Footer text under a column (every footer summary of that column, joined).
    QString footerTextForColumn(int col) const;

    // --- rows ----------------------------------------------------------------------
    int rowCount() const { return int(m_rows.size()); }
    int datasetRow(int row) const { return m_rows.at(row); }
    int rowOfDatasetRow(int dsRow) const; // -1 when filtered out
    Value cell(int row, int col) const;
    QString cellText(int row, int col) const;
    // Recomputes filter, order, groups and summaries from the dataset.
    void rebuild();

    // --- groups --------------------------------------------------------------------
    struct Group {
        int parent = -1; // index of the parent group, -1 at top level
        int level = 0;
        int column = -1; // grid column grouped on
        Value key;
        int first = 0, count = 0; // range of grid data rows
        int indexInParent = 0;
        std::vector<int> children; // sub-groups (empty at the last level)
        std::vector<Value> summaries; // one per group summary
    };
    const std::vector<Group>& groups() const { return m_groups; }
    const std::vector<int>& topGroups() const { return m_top; }
    bool isGrouped() const { return !m_groupCols.empty(); }
    QString groupRowText(int g) const; // "Caption : key" and the summaries
    QString groupFooterText(int g, int col) const;
    QString groupSummaryText(int g, int i) const;
    // Expansion of group rows (kept by the group's keys across recomputations).
    bool isExpanded(int g) const;
    void setExpanded(int g, bool on);
    void expandAll(bool on); // also the state of groups seen for the first time

    // --- focus and counter ---------------------------------------------------------
    int focusedRow() const { return m_focused; }
    // Moves the grid and the dataset to a data row.
    void setFocusedRow(int row);
    QString recordCounterText() const; // "Inreg. n din m"

    // --- selection (multi-row) -----------------------------------------------------
    QList<int> selectedRows() const; // grid data rows, ascending
    void setSelectedRows(const QList<int>& rows);
    void selectAll();
    void clearSelection() {
        m_selected.clear();
        emit selectionChanged();
    }
    bool isSelected(int row) const;

    // --- searching -------------------------------------------------------------------
    enum class MatchPos { Start, Middle, End };
    // First data row at or after `from` whose column text matches; -1 when none.
    int findText(const QString& column, const QString& text, MatchPos pos = MatchPos::Start, bool caseSensitive = false,
                 int from = 0) const;
    // Finds the first row whose column text starts with `text` and focuses
    // it; returns the row or -1.
    int incrementalSearch(const QString& column, const QString& text, bool caseSensitive = false);

    // --- incremental search (typing in the grid) ----------------------------------------
    // Text typed in a column moves to the first row whose text in that column
    // (as the grid shows it) starts with everything typed so far, in any case.
    // Characters that match no row are dropped; Backspace shortens the text
    // and searches again; moving to another row (other than by the search),
    // another column, or recomputed rows start a new search.
    bool incSearchEnabled() const { return m_incOn; }
    void setIncSearchEnabled(bool on);
    // The operator typed `chars` in grid column `col`: returns the row found
    // and focused, or -1 when nothing matches (the text stays as it was).
    int incSearchType(int col, const QString& chars);
    // One character less; false when there was nothing to shorten.
    bool incSearchBackspace();
    void incSearchCancel();
    const QString& incSearchText() const { return m_incText; }
    int incSearchColumn() const { return m_incText.isEmpty() ? -1 : m_incCol; }
    // Number of leading characters of the cell's text that match the search
    // (shown in the IncSearch style): non-zero only in the focused row's
    // search column.
    int incSearchMatchLength(int row, int col) const;

    // --- layout ----------------------------------------------------------------------
    // The arrangement as text: column order, widths, visibility, captions,
    // formats, sorting, grouping, filter and summaries.
    QByteArray saveLayout() const;
    // Restores an arrangement: columns named by the layout and missing here
    // are created, columns the layout does not name are removed. Throws
    // std::runtime_error on a damaged layout (the grid stays unchanged).
    void restoreLayout(const QByteArray& layout);
    // Layouts of the first releases (kept as text): converted, then restored.
    static QByteArray convertOlderLayout(const QString& text);

    // Background / text colour of a data row, by its values.
    std::function<std::optional<QColor>(const GridView&, int row)> rowColor;
    std::function<std::optional<QColor>(const GridView&, int row)> rowTextColor;

signals:
    void rowsChanged(); // rows, groups or summaries recomputed
    void rowValuesChanged(int row); // values of a row changed while it is being edited
    void columnsChanged(); // columns added, removed, moved, shown or hidden
    void filterChanged();
    void focusChanged(int row);
    void selectionChanged();
    void incSearchChanged(); // text or column of the incremental search changed

private:
    void onDatasetCurrent(int dsRow);
    void computeGroups();
    void computeSummaries();
    Value summarize(const SummaryItem& s, int first, int count) const;
    struct SummaryAcc;
    static void accumulate(SummaryAcc& a, SummaryKind kind, bool dbl, const Value& v);
    static void merge(SummaryAcc& into, SummaryKind kind, bool dbl, const SummaryAcc& next);
    static Value finish(const SummaryAcc& a, SummaryKind kind, bool dbl);
    int summaryField(const SummaryItem& s, bool& dbl) const; // dataset field or -1
    QString summaryText(const SummaryItem& s, const Value& v) const;
    int colIndexOf(const QString& name) const { return columnIndex(name); }

    // Ranks of each grouping level's key, in the grid's row order (only
    // while the groups are computed); empty for an unbound column.
    std::vector<std::vector<uint32_t>> m_groupRanks;

    QPointer<Dataset> m_ds;
    std::vector<GridColumn> m_cols;
    GridFilter m_filter;
    QHash<QString, int> m_filterRowIds; // column name (lower) -> condition id
    std::vector<int> m_groupCols; // grid column indices, in grouping order
    QList<SummaryItem> m_footerSums, m_groupSums;
    std::vector<Value> m_footerVals;
    std::vector<int> m_rows; // grid data row -> dataset visible row
    std::vector<int> m_posOf; // dataset visible row -> grid data row / -1
    std::vector<Group> m_groups;
    std::vector<int> m_top;
    QSet<int> m_selected; // dataset rows
    QString groupPath(int g) const;
    QSet<QString> m_expandedSet, m_collapsedSet;
    bool m_expandDefault = false;
    int m_focused = -1;
    bool m_groupFooters = false;
    bool m_hideGrouped = true;
    bool m_syncing = false;
    void focusFoundRow(int r);
    bool m_incOn = false, m_incMoving = false;
    QString m_incText;
    int m_incCol = -1;
    QList<QMetaObject::Connection> m_dsConns;
};

// Column visibility per operator role: sets the parameters `pemitent`,
// `pforma_win`, `ptabela` of the role dataset (dsRolForma), refreshes or
// opens it, and shows or hides each column named by `coloana` as `vizibil`
// says. Columns the role table does not name keep their state.
void applyRolForma(GridView& grid, Dataset& dsRolForma, const QString& emitent, const QString& formaWin,
                   const QString& tabela);

// A search box bound to a column: every change of the text replaces one
// filter condition "column LIKE text%" (case-insensitive, "%" and "_" typed
// by the operator act as wildcards); it combines by AND with the grid's other
// conditions. Changing the column empties the text first.
class SearchBoxFilter {
public:
    explicit SearchBoxFilter(GridView* grid) : m_grid(grid) {}
    void setColumn(const QString& column);
    void setText(const QString& text);
    const QString& column() const { return m_column; }
    const QString& text() const { return m_text; }
    int conditionId() const { return m_condId; }

private:
    GridView* m_grid;
    QString m_column, m_text;
    int m_condId = 0;
};

} // namespace qir::grid
