#include "app/families/DocSearchWindow.h"
#include "core/Session.h"
#include "core/Dialogs.h"
#include "core/Today.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTreeView>

namespace qir {

namespace {
const QStringList kKey = {QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc")};

} // namespace

// ----------------------------------------------------------------- the own list

DocSearchList::DocSearchList(Dataset& list, Editor editor) : m_list(list), m_editor(std::move(editor)) {
    // read only; the table names the column rights of the grid and keeps the
    // row by its key when the list is read again
    m_list.setUpdateTable(QStringLiteral("doc"), kKey);
    m_list.afterScroll += [this](Dataset&) {
        if (!m_quiet) follow();
    };
}

void DocSearchList::read(const QDate& from, EditorList editorList) {
    TDocEditorWindow& e = m_editor();
    m_from = from;
    if (editorList == EditorList::Reread) {
        e.setEnabled(false);
        struct Enable {
            TDocEditorWindow& e;
            ~Enable() { e.setEnabled(true); }
        } enableAtEnd{e};
        e.openFrom(from); // refused with the guard's text while edits are pending
    }
    {
        const QScopedValueRollback<bool> quiet(m_quiet, true);
        const DocListQuery q = e.listQuery(from);
        if (m_list.sql() != q.sql) {
            m_list.close();
            m_list.setSql(q.sql);
        }
        for (const auto& [name, value] : q.params.items()) m_list.setParam(name, value);
        BusyCursor busy;
        if (m_list.isActive())
            m_list.refresh();
        else
            m_list.open();
        if (m_list.isEmpty()) return;
        if (editorList == EditorList::Keep && e.hasDocument()) {
            // the editor stays on its document, which the search shows when listed
            const DocumentKey k = e.key();
            if (!m_list.locate(kKey, {k.dataDoc, k.tipDoc, k.nrDoc}, true)) m_list.last();
            return;
        }
        m_list.last();
    }
    follow();
}

void DocSearchList::close() {
    m_list.close();
    m_editor().closeList();
}

bool DocSearchList::follow(bool tell) {
    if (!m_list.isActive() || m_list.isEmpty()) return false;
    const DocumentKey k{m_list.asDate(QStringLiteral("data_doc")), m_list.asString(QStringLiteral("tip_doc")),
                        m_list.asString(QStringLiteral("nr_doc"))};
    return m_editor().showInList(k, m_from, tell);
}

void DocSearchList::choose() {
    TDocEditorWindow& e = m_editor();
    e.showForm();
    follow(true);
}

// ----------------------------------------------------------------- the window

QueryWindowSpec TDocSearchWindow::querySpec(const DocSearchSpec& d) {
    // the operator reads "Cautare" (a search sets its own title), never the window's name
    QueryWindowSpec s(d.name, QStringLiteral("Cautare"), QStringLiteral("DocCauta"));
    auto editor = d.editor;
    // the editor's connection: the same rows as the editor's list
    s.connection = [editor] { return &editor().conn(); };
    s.columns = d.columns;
    s.filterFields = d.filterFields;
    s.exportOpen = d.exportOpen;
    s.layoutKey = d.layoutKey;
    s.translate = false;
    s.period.kind = PeriodKind::From;
    s.period.fromParam = QStringLiteral("pDataS");
    s.period.initial = [](const OperatorProfile& p) { return DateRange{today().addDays(-p.gNrZileCautare), {}}; };
    s.load = d.readOnShow ? LoadOn::Show : LoadOn::Search;
    s.reload = [](TQueryWindow& w) {
        auto& search = static_cast<TDocSearchWindow&>(w);
        search.m_list.read(search.period().from);
    };
    // shown again: the list read again from the operator's date, the editor
    // kept on its document (an edit pending in it stays), which the list shows
    s.readAgainWhenShown = true;
    s.rowKey = {};
    s.readAgain = [](TQueryWindow& w) {
        auto& search = static_cast<TDocSearchWindow&>(w);
        search.m_list.read(search.period().from, DocSearchList::EditorList::Keep);
    };
    return s;
}

TDocSearchWindow::TDocSearchWindow(DocSearchSpec spec, QWidget* parent)
    : TQueryWindow(querySpec(spec), parent), m_doc(std::move(spec)), m_list(ds(), m_doc.editor) {
    if (!m_doc.gridName.isEmpty()) gridWidget().setObjectName(m_doc.gridName);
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

void TDocSearchWindow::cauta() {
    search();
    grid().applyFilter();
}

void TDocSearchWindow::chooseCurrent() { m_list.choose(); }

void TDocSearchWindow::FormShow() {
    // the list stays closed until the first search, the editor's too (an
    // edit in progress keeps it: the editor's guard speaks for it); once
    // read, a showing again reads it again
    if (!m_doc.readOnShow && !ds().isActive()) m_list.close();
    TQueryWindow::FormShow();
    // the filter text (the one line edit of the " Filtru " box)
    for (QLineEdit* e : findChildren<QLineEdit*>())
        if (qobject_cast<QGroupBox*>(e->parentWidget())) e->setFocus();
}

void TDocSearchWindow::afterLoad() {
    grid::GridView& g = grid();
    for (const QString& c : m_doc.hiddenColumns)
        if (grid::GridColumn* col = g.column(c)) col->visible = false;
    if (m_doc.exportImportStyles) {
        // a document exported (a date after 1900) in dark red; imported:
        // blue on the tooltip's yellow, which wins when both hold. The two
        // date columns speak for themselves by their own thresholds: an
        // export later than 01.01.1999, an import later than 01.01.1990.
        auto later = [](const grid::GridView& v, int row, const char* field, const QDate& after) {
            const int c = v.columnIndex(QString::fromLatin1(field));
            if (c < 0) return false;
            const Value x = v.cell(row, c);
            return !x.isNull() && x.asDateTime() > QDateTime(after, QTime(0, 0));
        };
        const QColor exportText(Qt::darkRed), importText(Qt::blue), importBack(255, 255, 225);
        for (int i = 0; i < g.columnCount(); ++i) {
            grid::GridColumn& col = g.column(i);
            const QString name = col.fieldName.toLower();
            if (name == QLatin1String("data_export")) {
                col.cellTextColor = [=](const grid::GridView& v, int row) -> std::optional<QColor> {
                    if (later(v, row, "data_export", QDate(1999, 1, 1))) return exportText;
                    return std::nullopt;
                };
                col.cellColor = nullptr;
            } else if (name == QLatin1String("data_import")) {
                col.cellTextColor = [=](const grid::GridView& v, int row) -> std::optional<QColor> {
                    if (later(v, row, "data_import", QDate(1990, 1, 1))) return importText;
                    return std::nullopt;
                };
                col.cellColor = [=](const grid::GridView& v, int row) -> std::optional<QColor> {
                    if (later(v, row, "data_import", QDate(1990, 1, 1))) return importBack;
                    return std::nullopt;
                };
            } else {
                col.cellTextColor = [=](const grid::GridView& v, int row) -> std::optional<QColor> {
                    if (later(v, row, "data_import", QDate(1900, 1, 1))) return importText;
                    if (later(v, row, "data_export", QDate(1900, 1, 1))) return exportText;
                    return std::nullopt;
                };
                col.cellColor = [=](const grid::GridView& v, int row) -> std::optional<QColor> {
                    if (later(v, row, "data_import", QDate(1900, 1, 1))) return importBack;
                    return std::nullopt;
                };
            }
        }
    }
    emit g.columnsChanged();
}

} // namespace qir
