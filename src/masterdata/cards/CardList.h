#pragma once
// What the article list and the partner list share: a card list with a
// server search, a " Filtru " box, a bar of buttons and " Meniu Alte
// Functiuni", one grid of the list's rows and "Ok" at the bottom.
#include "app/families/CardListWindow.h"
#include "app/families/ServerSearch.h"
#include "core/Dataset.h"
#include "masterdata/cards/CardParts.h"
#include <QString>
#include <QStringList>
#include <functional>

class QBoxLayout;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace qir {
namespace grid {
class GridWidget;
class GridView;
} // namespace grid

class TMasterListWindow : public TCardListWindow {
    Q_OBJECT
public:
    using Stare = ServerSearch::Stare;
    using Potrivire = ServerSearch::Potrivire;

    grid::GridView& grid();
    grid::GridWidget* gridWidget() const { return m_grid; }

protected:
    using TCardListWindow::TCardListWindow;

    // The window's layout: the search row (`top`) above the button bar (`bar`).
    struct Rows {
        QVBoxLayout* root;
        QHBoxLayout* top;
    };
    Rows addRows();
    QHBoxLayout* addBar(QVBoxLayout* root);
    // A button of the bar running `fn` guarded (not the dialog's default).
    QPushButton* addBarButton(QBoxLayout* bar, const QString& text, const QString& objectName,
                              const std::function<void()>& fn);
    // The grid of `rows`, named `objectName`, under the bar; its columns are
    // added by the window, then finishGrid() makes it a read-only list with
    // the filter row and the navigator.
    grid::GridView& addGrid(QVBoxLayout* root, Dataset* rows, const QString& objectName);
    void finishGrid();
    // "Ok" at the bottom: the dialog's default button or not.
    QPushButton* addOk(QVBoxLayout* root, bool isDefault);

    grid::GridWidget* m_grid = nullptr;
};

} // namespace qir
