// The grid duties of the window base (core/Window.h): the operator's newest
// layout and the column rights of the role, for every project grid of a
// window on its first show.
#include "app/services/AppService.h"
#include "core/Dataset.h"
#include "core/Session.h"
#include "core/Window.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"

namespace qir {

namespace {

bool hasDatabase(const Connection& c) { return !c.settings().database.isEmpty() || !c.settings().service.isEmpty(); }

void gridDuties(Form& form, grid::GridWidget& widget) {
    // a window without an operator's database (tools, tests of the widgets) has nothing to restore
    if (!form.hasSession() || !hasDatabase(form.session().pgConn)) return;
    Session& s = form.session();
    AppService app(s);
    const QString emitent = s.profile().gEmitent;
    grid::GridView& g = widget.grid();

    const QByteArray layout = app.newestGridLayout(emitent, form.gridKey(widget));
    if (!layout.isEmpty()) {
        g.restoreLayout(layout);
        g.setGroupFootersAlwaysVisible(true);
    }

    const QString tabela = g.dataset() ? g.dataset()->updateTable() : QString();
    if (tabela.isEmpty()) return;
    QList<QPair<QString, bool>> rows;
    for (const ColumnRight& r : app.rolFormaColumns(emitent, form.objectName(), tabela))
        rows << qMakePair(r.column, r.visible);
    if (!rows.isEmpty()) g.applyColumnVisibility(rows);
}

[[maybe_unused]] const bool installed = [] {
    Form::setGridDutiesHook(gridDuties);
    return true;
}();

} // namespace
} // namespace qir
