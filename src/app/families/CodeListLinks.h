#pragma once
// Small pieces the code lists share beyond their base window: the link
// labels of their top bar and the "..." button of a registered list.
#include "app/families/CodeListWindow.h"
#include <QLabel>
#include <functional>

namespace qir {

// A label drawn as a link ("help", a reference page) that runs `onClick`
// (its errors shown to the operator) on a left click.
QLabel* codeListLinkLabel(const QString& text, std::function<void()> onClick, QWidget* parent);

// The "..." button of `column` that opens the list `list` and copies its
// fields into this row's as `copy` says.
inline CodeListPicker listPicker(const QString& column, KeyOf<PickList> list, QList<PickCopy> copy) {
    return listPicker<TCodeListWindow>(DocPart::None, column, list, std::move(copy));
}

} // namespace qir
