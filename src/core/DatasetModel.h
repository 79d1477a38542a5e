#pragma once
// A Qt table model over a dataset: one column per field (or the chosen
// fields), editing through the dataset (edit on the first change, the row
// stays in edit state until posted).
#include "core/Dataset.h"
#include <QAbstractTableModel>
#include <QPointer>

namespace qir {

class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetModel(Dataset* ds, QObject* parent = nullptr);
    Dataset* dataset() const { return m_ds; }
    // Shows only these fields, in this order (empty: every visible field).
    void setColumns(const QStringList& fields);
    int fieldOfColumn(int column) const { return m_cols.value(column, -1); }
    int columnOfField(const QString& field) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Column titles are the fields' labels (the translator sets them here).
    bool setHeaderData(int section, Qt::Orientation o, const QVariant& value, int role = Qt::EditRole) override;

    // Text of a value as the grid shows it.
    static QString displayText(const Value& v, const FieldDef& f);

private:
    void rebuildColumns();
    QPointer<Dataset> m_ds;
    QStringList m_chosen;
    QList<int> m_cols;
};

} // namespace qir
