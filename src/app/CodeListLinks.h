#pragma once
// Small pieces the code lists share beyond their base window: the link
// labels of their top bar and the "..." button of a registered list.
#include "app/CodeListWindow.h"
#include <QLabel>
#include <functional>

namespace qir {

// A label drawn as a link ("help", a reference page) that runs `onClick`
// (its errors shown to the operator) on a left click.
QLabel* codeListLinkLabel(const QString& text, std::function<void()> onClick, QWidget* parent);

// The "..." button of `column` that opens the registered list `className`
// and copies its fields into this row's as `copy` says.
inline CodeListPicker listPicker(const QString& column, const QString& className,
                                 QList<QPair<QString, QString>> copy) {
    return {column, [className]() -> TCodeListWindow& { return registeredList(className); }, std::move(copy)};
}

} // namespace qir
