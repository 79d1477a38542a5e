#pragma once
// A read-only list of the rows of one document (or one partner), opened by
// the order editor for its current order: a title line, the grid of a
// dataset whose statement takes the key as :pdata_doc, :ptip_doc, :pnr_doc
// (or other parameters the window sets), re-read at every showing.
#include "core/DocumentKey.h"
#include "core/Value.h"
#include "core/Window.h"
#include <QHash>
#include <QList>
#include <QPair>

class QLabel;
class QVBoxLayout;

namespace qir {
class Dataset;
namespace grid {
class GridWidget;
}

class TOrderKeyGrid : public Form {
    Q_OBJECT
public:
    using Columns = QList<QPair<const char*, const char*>>; // field, caption
    TOrderKeyGrid(const QString& name, const QString& caption, const QString& sql, const Columns& columns);

    // The parameters of the next showing (name -> value).
    void setParams(const QHash<QString, Value>& p) { m_params = p; }
    // An order's grid: its key as :pdata_doc, :ptip_doc, :pnr_doc, and the
    // title "<tip>, nr.Doc <nr> din <data>".
    void setOrderKey(const DocumentKey& k);
    void setTitle(const QString& t);
    QString title() const;
    Dataset& dataset() { return *m_ds; }
    grid::GridWidget& gridWidget() { return *m_grid; }

protected:
    void FormShow() override;
    void FormClose() override;
    QVBoxLayout* root() const { return m_root; }

private:
    Dataset* m_ds = nullptr;
    grid::GridWidget* m_grid = nullptr;
    QLabel* m_title = nullptr;
    QVBoxLayout* m_root = nullptr;
    QHash<QString, Value> m_params;
};

} // namespace qir
