#pragma once
// The period box of the two supply-needs windows as the operator sees it:
// the box's caption, the three rows of captions and date boxes (named for
// the older forms, shown as dd.MM.yyyy with a calendar), and the buttons
// "Cauta" and "Generare Pozitii Document".
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>
#include <vector>

namespace qir::test {

// `dates` are the window's own date boxes, in the order of the rows.
inline void expectNeedsPeriodLayout(QWidget& w, const QString& boxCaption, const std::vector<QDateEdit*>& dates) {
    auto* box = w.findChild<QGroupBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->title(), boxCaption);
    auto* g = qobject_cast<QGridLayout*>(box->layout());
    ASSERT_NE(g, nullptr);
    struct Cell {
        int row, col;
        const char* text; // a caption, or the name of a date box
    };
    const Cell cells[] = {{0, 0, "Vanzari in perioada"},      {0, 1, "cxDateEdit_DataIncepAnaliza"},
                          {0, 2, "cxDateEdit_DataSfAnaliza"}, {1, 0, "Aprovizionari in perioada"},
                          {1, 1, "cxDateEdit_DataIncepCrt"},  {1, 2, "cxDateEdit_DataSfCrt"},
                          {2, 0, "Intrari de la data"},       {2, 1, "cxDateEdit_DataStoc"}};
    size_t next = 0;
    for (const Cell& c : cells) {
        SCOPED_TRACE(c.text);
        QLayoutItem* item = g->itemAtPosition(c.row, c.col);
        ASSERT_NE(item, nullptr);
        if (auto* label = qobject_cast<QLabel*>(item->widget())) {
            EXPECT_EQ(label->text(), QString::fromLatin1(c.text));
            continue;
        }
        auto* d = qobject_cast<QDateEdit*>(item->widget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->objectName(), QString::fromLatin1(c.text));
        ASSERT_LT(next, dates.size());
        EXPECT_EQ(d, dates[next++]);
        EXPECT_EQ(d->displayFormat(), "dd.MM.yyyy");
        EXPECT_TRUE(d->calendarPopup());
    }
    EXPECT_EQ(g->itemAtPosition(2, 2), nullptr);
    for (const auto& [name, caption] : {std::pair{"btnCauta", "Cauta"}, {"btnGenerare", "Generare Pozitii Document"}}) {
        auto* b = w.findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->text(), QString::fromLatin1(caption));
        EXPECT_FALSE(b->autoDefault());
    }
}

} // namespace qir::test
