#pragma once
// The top bar of a document editor's search window: "De la:" with the first
// date the editor's list shows (01.01.1900 until the window sets it) and the
// magnifier "cauta", which runs the window's search (its errors shown).
#include <functional>

class QBoxLayout;
class QDateEdit;
class QHBoxLayout;
class QPushButton;
class QWidget;

namespace qir {

struct FromDateBar {
    QHBoxLayout* layout = nullptr; // for the window's own controls after the button
    QDateEdit* from = nullptr; // "deDeLa"
    QPushButton* cauta = nullptr; // "btnCauta"
};

FromDateBar addFromDateBar(QWidget* window, QBoxLayout* root, std::function<void()> cauta);

} // namespace qir
