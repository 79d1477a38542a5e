#pragma once
// A window's layout as the operator sees it: every visible widget lies whole
// inside its parent and overlaps none of its visible siblings. The inside of
// Qt's own composite widgets (item views, text boxes, combo, spin and date
// boxes, tab bars, line edits, buttons) is theirs and is not walked; a scroll
// area is walked into the widget it scrolls (which may be larger than what
// it shows: the operator scrolls to the rest), a tab widget into its current
// page only; a dialog's size grip is left out.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QSizeGrip>
#include <QStackedWidget>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

namespace qir::test {

namespace detail {

inline QString widgetName(const QWidget* w) {
    QString n = w->objectName();
    if (n.isEmpty()) {
        if (const auto* b = qobject_cast<const QAbstractButton*>(w))
            n = QLatin1Char('"') + b->text() + QLatin1Char('"');
    }
    return QString::fromLatin1(w->metaObject()->className()) + (n.isEmpty() ? QString() : QLatin1Char(' ') + n);
}

inline bool opaque(const QWidget* w) {
    return qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QTabBar*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractButton*>(w);
}

inline void walk(const QWidget* parent, QStringList& faults) {
    // a scroll area's own content: what it scrolls, laid out like any panel
    if (const auto* area = qobject_cast<const QScrollArea*>(parent)) {
        if (QWidget* content = area->widget(); content && content->isVisible()) walk(content, faults);
        return;
    }
    if (opaque(parent)) return;
    if (const auto* tabs = qobject_cast<const QTabWidget*>(parent)) {
        if (QWidget* page = tabs->currentWidget()) {
            if (!tabs->rect().contains(page->mapTo(tabs, page->rect().bottomRight())))
                faults << widgetName(page) + QStringLiteral(" passes the edge of ") + widgetName(tabs);
            walk(page, faults);
        }
        return;
    }
    if (const auto* stack = qobject_cast<const QStackedWidget*>(parent)) {
        if (QWidget* page = stack->currentWidget()) walk(page, faults);
        return;
    }
    QList<const QWidget*> shown;
    for (const QWidget* c : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        // the dialog's resize corner floats over the content by design
        if (!c->isWindow() && c->isVisible() && !c->geometry().isEmpty() && !qobject_cast<const QSizeGrip*>(c))
            shown << c;
    const QRect inside = parent->rect();
    for (int i = 0; i < shown.size(); ++i) {
        const QRect g = shown[i]->geometry();
        if (!inside.contains(g))
            faults << widgetName(shown[i]) + QStringLiteral(" passes the edge of ") + widgetName(parent);
        for (int j = i + 1; j < shown.size(); ++j)
            if (g.intersects(shown[j]->geometry()))
                faults << widgetName(shown[i]) + QStringLiteral(" overlaps ") + widgetName(shown[j]);
        walk(shown[i], faults);
    }
}

} // namespace detail

// What lies outside its parent or over a sibling in the shown window `w`
// (empty: the layout is whole).
inline QStringList layoutFaults(const QWidget& w) {
    QStringList faults;
    detail::walk(&w, faults);
    return faults;
}

} // namespace qir::test
