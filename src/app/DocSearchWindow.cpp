/*
 * Lets the operator find a document by browsing the editor's own header dataset. querySpec turns a
 * DocSearchSpec into the base window's terms: which dataset to show and how to reload it from a
 * date. Because the grid and the editor share that dataset, selecting a row here moves the editor,
 * and choosing one only has to show the editor. A search reloads through the editor, then the
 * filter is applied and afterLoad dresses the columns.
 */
#include "app/DocSearchWindow.h"
#include "core/Session.h"
#include "core/Dialogs.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

namespace qir {

// Static because it runs while the base class is being built, before m_doc exists.
QueryWindowSpec TDocSearchWindow::querySpec(const DocSearchSpec& d) {
    QueryWindowSpec s(d.name, d.name, QStringLiteral("DocCauta"));
    s.role = ConnectionRole::ConQIR;
    s.columns = d.columns;
    s.filterFields = d.filterFields;
    s.exportOpen = d.exportOpen;
    s.layoutKey = d.layoutKey;
    s.translate = false;
    s.period.kind = PeriodKind::From;
    // The period opens at today less the operator's gNrZileCautare and has no end: with 30, on 31
    // March it starts on 1 March.
    s.period.initial = [](const OperatorProfile& p) {
        return DateRange{QDate::currentDate().addDays(-p.gNrZileCautare), {}};
    };
    s.load = d.readOnShow ? LoadOn::Show : LoadOn::Search;
    // Copied because the lambdas outlive d, a reference to the constructor's argument.
    auto editor = d.editor;
    s.shows = [editor] { return &editor().header(); };
    s.reload = [editor](TQueryWindow& w) {
        TDocEditorWindow& e = editor();
        e.setEnabled(false);
        // Re-enables the editor in a destructor, so that it also happens when openFrom raises.
        struct Enable {
            TDocEditorWindow& e;
            ~Enable() { e.setEnabled(true); }
        } enableAtEnd{e};
        e.openFrom(w.period().from);
    };
    return s;
}

// The base is initialised before m_doc, so querySpec reads spec while it is still whole; only then
// is it moved.
TDocSearchWindow::TDocSearchWindow(DocSearchSpec spec, QWidget* parent)
    : TQueryWindow(querySpec(spec), parent), m_doc(std::move(spec)) {
    if (!m_doc.gridName.isEmpty()) gridWidget().setObjectName(m_doc.gridName);
    // Movement buttons only: the grid shows the editor's live dataset, and editing belongs to the
    // editor.
    gridWidget().setNavigatorButtons(grid::NavFirst | grid::NavPrior | grid::NavNext | grid::NavLast);
    if (dateFrom()) dateFrom()->setObjectName(QStringLiteral("deDeLa"));
    if (m_doc.okButton) {
        auto* ok = new QPushButton(QStringLiteral("Ok"), this);
        ok->setObjectName(QStringLiteral("btnOk"));
        connect(ok, &QPushButton::clicked, this, [this] { runGuarded([this] { chooseCurrent(); }); });
        bottomBar()->addWidget(ok);
    }
    if (auto* view = gridWidget().findChild<QTreeView*>())
        connect(view, &QTreeView::doubleClicked, this, [this] { runGuarded([this] { chooseCurrent(); }); });
}

void TDocSearchWindow::setFrom(const QDate& d) { setPeriod({d, {}}); }
QDate TDocSearchWindow::from() const { return period().from; }

// The reload comes first, since the filter works on the rows that were read.
void TDocSearchWindow::cauta() {
    search();
    grid().applyFilter();
}

void TDocSearchWindow::chooseCurrent() { editor().showForm(); }

void TDocSearchWindow::FormShow() {
    // the list stays closed until the first search (an edit in progress
    // keeps it: the editor's guard speaks for it)
    if (!m_doc.readOnShow && !editor().hasPendingEdits()) editor().header().close();
    TQueryWindow::FormShow();
    // the filter text (the one line edit of the " Filtru " box)
    for (QLineEdit* e : findChildren<QLineEdit*>())
        if (qobject_cast<QGroupBox*>(e->parentWidget())) e->setFocus();
}

// Columns are looked up by name, and a hidden column the list lacks is skipped.
void TDocSearchWindow::afterLoad() {
    grid::GridView& g = grid();
    for (const QString& c : m_doc.hiddenColumns)
        if (grid::GridColumn* col = g.column(c)) col->visible = false;
    if (m_doc.exportImportStyles) {
        // a document exported (a date after 1900) in dark red; imported:
        // blue on the tooltip's yellow, which wins when both hold
        auto isSet = [](const grid::GridView& v, int row, const char* field) {
            const int c = v.columnIndex(QString::fromLatin1(field));
            // A missing column counts as not set, so a list without data_import or data_export
            // keeps its plain look. The date 1 January 1900 itself also counts as not set; 2
            // January is the first that does.
            if (c < 0) return false;
            const Value x = v.cell(row, c);
            return !x.isNull() && x.asDate() > QDate(1900, 1, 1);
        };
        for (int i = 0; i < g.columnCount(); ++i) {
            grid::GridColumn& col = g.column(i);
            col.cellTextColor = [isSet](const grid::GridView& v, int row) -> std::optional<QColor> {
                // Import is tested before export, which is what makes blue win for a document
                // having both dates.
                if (isSet(v, row, "data_import")) return QColor(Qt::blue);
                if (isSet(v, row, "data_export")) return QColor(Qt::darkRed);
                return std::nullopt;
            };
            col.cellColor = [isSet](const grid::GridView& v, int row) -> std::optional<QColor> {
                if (isSet(v, row, "data_import")) return QColor(255, 255, 225);
                return std::nullopt;
            };
        }
    }
    // Sent after visibility and colours are both in place, so listeners see the finished columns.
    emit g.columnsChanged();
}

} // namespace qir
