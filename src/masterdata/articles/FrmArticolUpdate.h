#pragma once
// The customised article editor: the articles in a one-level grid whose
// visible columns, order and widths each operator saves ("ArticolUpdate" in
// the layout store); opened by the article list on its current article, it
// also adds articles with only those columns. Inactive articles are
// filtered out of the grid until the operator removes the condition.
#include "app/door/WindowContracts.h"
#include "core/Dataset.h"
#include "core/Window.h"
#include "core/grid/GridFwd.h"
#include <QStringList>

class QLabel;

namespace qir {

class TfrmArticolUpdate : public Form, public ArticleWindow {
    Q_OBJECT
public:
    explicit TfrmArticolUpdate(QWidget* parent = nullptr);

    Dataset dsArticolUpdate;

    // ArticleWindow: the article the editor shows (an empty text: none, the
    // grid ready for new articles); read at the next showing.
    void openOnArticle(const Value& articol) override;
    // The name under which the operators' layouts of this grid are kept.
    static QString layoutName() { return QStringLiteral("ArticolUpdate"); }
    // The grid's columns, in their design order.
    static const QStringList& columns();
    // "PersonalizareActualizare": the layout store on this grid.
    void personalizareActualizare();
    grid::GridWidget* gridWidget() const { return m_grid; }
    grid::GridView& grid();
    QLabel* lblAtentie = nullptr;

protected:
    void FormShow() override;

private:
    grid::GridWidget* m_grid = nullptr;
};

} // namespace qir
