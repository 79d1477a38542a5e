#pragma once
// The operator's road through a pick list, for the modal handler of a test:
// the list is shown, the row whose `field` reads `text` is clicked in the
// list's grid, then the list's own "Ok" is pressed - the real button, the
// real capture of the chosen row and the real close. Nothing reads or moves
// the list's dataset underneath.
//
//   Form::setModalHandler(test::chooseRow("moneda", "EUR"));
//   ASSERT_TRUE(test::clickCellButton(editor.linesGrid(), 0, "moneda"));
//
// A list that cannot be answered that way (no such row, no "Ok") fails the
// test with what was missing and answers Rejected.
#include "core/Window.h"
#include "core/grid/GridWidget.h"
#include "support/OperatorSteps.h"
#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace qir::test {

// The grid of a list in which the operator chooses: the visible grid that
// shows `field` (the first one in the window's order).
inline grid::GridWidget* pickGridOf(Form& f, const QString& field) {
    for (grid::GridWidget* g : f.findChildren<grid::GridWidget*>())
        if (g->isVisible() && g->grid().columnIndex(field) >= 0) return g;
    return nullptr;
}

// The list's "Ok": the button captioned `okCaption`, else the default button.
inline bool pressListOk(Form& f, const QString& okCaption = QStringLiteral("Ok")) {
    if (clickButton(f, okCaption)) return true;
    for (QPushButton* b : f.findChildren<QPushButton*>())
        if (b->isDefault() && b->isVisible() && b->isEnabled()) {
            QTest::mouseClick(b, Qt::LeftButton);
            return true;
        }
    return false;
}

// What the operator does in the list; also records the window it met.
inline std::function<int(Form&)> chooseRow(const QString& field, const QString& text,
                                           const QString& okCaption = QStringLiteral("Ok"), Form** met = nullptr) {
    return [=](Form& f) {
        if (met) *met = &f;
        QCoreApplication::processEvents(); // the list's grid shows what its data read
        grid::GridWidget* g = pickGridOf(f, field);
        if (!g) {
            ADD_FAILURE() << f.objectName().toStdString() << ": no grid shows " << field.toStdString();
            return int(QDialog::Rejected);
        }
        if (!clickRow(*g, field, text)) {
            QStringList shown;
            const int col = g->grid().columnIndex(field);
            for (int r = 0; r < g->grid().rowCount(); ++r) shown << g->grid().cell(r, col).asString();
            ADD_FAILURE() << f.objectName().toStdString() << ": no row with " << field.toStdString() << " = "
                          << text.toStdString() << " (shown: " << shown.join(", ").toStdString() << ")";
            return int(QDialog::Rejected);
        }
        if (!pressListOk(f, okCaption)) {
            ADD_FAILURE() << f.objectName().toStdString() << ": no \"" << okCaption.toStdString() << "\" button";
            return int(QDialog::Rejected);
        }
        return f.result();
    };
}

// The operator closes the list without choosing (its close box).
inline std::function<int(Form&)> closeWithoutChoosing() {
    return [](Form& f) {
        f.close();
        return int(QDialog::Rejected);
    };
}

// The article list answered as the operator does: the article typed in its
// search box, "Cauta", its row clicked, the list's own "Ok".
inline std::function<int(Form&)> searchAndChooseArticle(const QString& articol) {
    return [articol](Form& f) {
        auto* text = f.findChild<QLineEdit*>("cxTextEdit1");
        EXPECT_NE(text, nullptr);
        if (!text) return int(QDialog::Rejected);
        text->clear();
        QTest::keyClicks(text, articol);
        EXPECT_TRUE(clickButton(f, "Cauta"));
        bool clicked = false;
        for (auto* g : f.findChildren<grid::GridWidget*>())
            if (!clicked && g->isVisible() && shownRowOf(*g, "articol", articol) >= 0)
                clicked = clickRow(*g, "articol", articol);
        EXPECT_TRUE(clicked) << articol.toStdString();
        EXPECT_TRUE(clickButton(f, "Ok"));
        return f.result();
    };
}

} // namespace qir::test
