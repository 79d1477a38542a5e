/*
 * Binds declared pickers to the columns of a grid. A press on a column's button goes through run,
 * and text entered in an article's column goes through typeArticle; both find the picker by field
 * name, ignoring case, and fill the current row of the site's dataset. The callbacks put on the
 * columns hold a pointer to this object, which is a child of the grid.
 */
#include "app/families/FormGrid.h"
#include "app/families/TypedArticle.h"
#include "core/Dataset.h"
#include "core/Dialogs.h"
#include "core/Window.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"

namespace qir {

void setPickerButtons(grid::GridView& g, const QStringList& fields, const std::function<void(const QString&)>& run) {
    for (const QString& field : fields) {
        grid::GridColumn* col = g.column(field);
        if (!col) continue;
        col->kind = grid::ColumnKind::Button;
        col->onButton = [run, field](grid::GridView& gv, int row) {
            // The focus moves first because run is told only the field and works on whichever row
            // is current.
            gv.setFocusedRow(row);
            run(field);
        };
    }
}

namespace {

// Whether the picker puts the article it picks into its own column: its
// column is `articol`, or its copy takes the chosen `articol` into it (a
// product, a component).
bool picksArticle(const FormGridPicker& p) {
    if (p.field.compare(QStringLiteral("articol"), Qt::CaseInsensitive) == 0) return true;
    // A copy from `articol` to `produs` makes a picker on `produs` qualify; a copy from `articol`
    // into some other column does not.
    for (const PickCopy& c : p.copy)
        if (c.from.compare(QStringLiteral("articol"), Qt::CaseInsensitive) == 0 &&
            c.to.compare(p.field, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

FormGridButtons::FormGridButtons(FormGrid site, QList<FormGridPicker> pickers)
    : QObject(site.grid), m_site(std::move(site)), m_pickers(std::move(pickers)) {
    grid::GridView& g = m_site.grid->grid();
    QStringList fields;
    for (const FormGridPicker& p : m_pickers) fields << p.field;
    setPickerButtons(g, fields, [this](const QString& field) { runGuarded([this, field] { run(field); }); });
    // the article typed or scanned into an article's cell fills the row as its "..." does
    for (const FormGridPicker& p : m_pickers) {
        grid::GridColumn* col = picksArticle(p) ? g.column(p.field) : nullptr;
        if (!col) continue;
        const QString field = p.field;
        col->onTyped = [this, field](grid::GridView&, int, const Value& typed) {
            return typeArticle(typed.isNull() ? QString() : typed.asString(), field);
        };
    }
    // The columns were altered in place through plain members, so the view is told once, after the
    // last of them.
    emit g.columnsChanged();
}

bool FormGridButtons::typeArticle(const QString& text, const QString& field) {
    const FormGridPicker* p = nullptr;
    // There is no break, so of two article pickers on one field the last declared wins.
    for (const FormGridPicker& c : m_pickers)
        if (c.field.compare(field, Qt::CaseInsensitive) == 0 && picksArticle(c)) p = &c;
    Dataset& ds = *m_site.ds;
    if (text.trimmed().isEmpty() || !p || !m_site.form || !ds.connection() || !picksTypedArticles(*p, m_site)) {
        // nothing to look up: the cell takes the text as typed
        if (!ds.isEditing()) ds.edit();
        // Tested without trimming: an empty text clears the cell, while one of spaces is stored as
        // typed.
        ds.setValue(field, text.isEmpty() ? Value() : Value(text));
        return true;
    }
    const std::optional<PickedRow> row = typedArticleRow(*p, m_site, *ds.connection(), text, m_site.form->profile());
    // The dataset has not been put in edit here yet, so a refused text leaves no half-filled row.
    if (!row) return false;
    fillTypedArticle(*p, m_site, *row, ds, p->field);
    return true;
}

bool FormGridButtons::run(const QString& field) {
    const FormGridPicker* p = nullptr;
    for (const FormGridPicker& c : m_pickers)
        if (c.field.compare(field, Qt::CaseInsensitive) == 0) p = &c;
    if (!p || !p->request) return false;
    // Asked before the row check, so the reason is shown even when the grid has no row.
    if (p->refuse) {
        const QString why = p->refuse(m_site);
        if (!why.isEmpty()) {
            dialogs().message(why);
            return false;
        }
    }
    Dataset& ds = *m_site.ds;
    const bool hasRow = m_site.hasRow ? m_site.hasRow() : ds.isActive() && (!ds.isEmpty() || ds.isEditing());
    if (!hasRow) return false;
    const std::optional<PickedRow> row = pick(p->request(m_site));
    if (!row) {
        if (p->afterCancel) p->afterCancel(m_site);
        return false;
    }
    // The right is asked only after the choice: an operator without it can open the list, but the
    // chosen row is dropped with no message and without afterCancel.
    if (p->allowed && m_site.form && !p->allowed(m_site.form->profile())) return false;
    if (!p->copy.isEmpty()) copyPicked(*row, p->copy, ds);
    if (p->after) p->after(m_site, *row);
    return true;
}

} // namespace qir
