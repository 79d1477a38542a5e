#pragma once
// The Qt item model of a grid: group rows with their data rows (and group
// footers) as children, or a flat list of data rows when not grouped.
// Columns are the grid's visible columns.
#include "core/grid/GridStyle.h"
#include "core/grid/GridView.h"
#include <QAbstractItemModel>

namespace qir::grid {

// The operator's formats of dates typed in a cell ("20.12.2026",
// "20.12.2026 08:30:00"); a cell shows its text in them when it opens.
QString dateEditFormat();
QString dateTimeEditFormat();

class GridModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum class RowKind { Data, Group, GroupFooter, None };
    enum Roles {
        RowKindRole = Qt::UserRole + 1,
        DataRowRole,
        GroupRole,
        GridColumnRole,
        IncSearchRole // leading characters of the shown text matched by the incremental search
    };

    explicit GridModel(GridView* grid, QObject* parent = nullptr);
    GridView* grid() const { return m_grid; }
    void setStyleSheet(const GridStyleSheet* s) { m_style = s; }
    const GridStyleSheet* styleSheet() const { return m_style; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    RowKind rowKind(const QModelIndex& idx) const;
    int dataRow(const QModelIndex& idx) const; // grid data row or -1
    int groupOf(const QModelIndex& idx) const; // group of a group / footer row or -1
    int gridColumn(int modelColumn) const {
        return modelColumn >= 0 && modelColumn < m_cols.size() ? m_cols[modelColumn] : -1;
    }
    int modelColumn(int gridColumn) const { return int(m_cols.indexOf(gridColumn)); }
    QModelIndex indexOfDataRow(int row, int modelColumn = 0) const;
    QModelIndex indexOfGroup(int g) const;
    // Writes a value into the dataset (edit state started when needed).
    bool setCellValue(int row, int gridCol, const Value& v);

private:
    struct Child {
        RowKind kind;
        int idx;
    };
    Child child(quintptr parentNode, int row) const;
    // A new-row-only column takes values only in the row being inserted.
    bool newRowOnlyAllows(int row, const GridColumn& col) const;
    void reset();

    GridView* m_grid;
    QList<int> m_cols;
    const GridStyleSheet* m_style = &standardQIR();
};

} // namespace qir::grid
