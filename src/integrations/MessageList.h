#pragma once
// The list a message window shows of what it took in or sent: a read-only
// grid over a memory dataset of text columns, each titled by its field, under
// the window's row of buttons.
#include <QString>
#include <QStringList>
#include <functional>

class QBoxLayout;
class QWidget;

namespace qir {

class Dataset;
namespace grid {
class GridWidget;
} // namespace grid

struct MessageList {
    Dataset* ds = nullptr;
    grid::GridWidget* grid = nullptr;
};

// The dataset (named `datasetName`, open and empty) and its grid (named
// `gridName`), both owned by `owner`; the grid is the caller's to place.
MessageList makeMessageList(QWidget* owner, const QString& datasetName, const QString& gridName,
                            const QStringList& fields);

// A button at the end of `bar` that runs `run`, its errors shown.
void addGuardedButton(QWidget* owner, QBoxLayout* bar, const QString& caption, std::function<void()> run);

} // namespace qir
