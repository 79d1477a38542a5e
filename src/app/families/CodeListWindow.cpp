/*
 * Builds and runs a code-list window from its CodeListSpec: a dataset, a grid bound to it and,
 * where the spec asks for them, a search box, export buttons, a help link and picker buttons.
 * Showing the window reads the dataset again; typing in the search box replaces one condition of
 * the grid's filter. Accepting snapshots the current row, which pickRow() returns to the caller,
 * while rowWhere() finds a row by value without showing the window. Picker buttons run another
 * list and copy its answer into the current row. The dataset must exist before the widgets, and
 * the grid before its filter is touched.
 */
#include "app/families/CodeListWindow.h"
#include "app/families/CodeListLinks.h"
#include "app/families/FormGrid.h"
#include "app/families/PickerRefusal.h"

#include "core/Session.h"
#include "app/windows/FrmExportGrid.h"
#include "app/services/HelpSite.h"
#include "app/door/WindowRegistry.h"
#include "core/DbErrorTexts.h"
#include "core/Dialogs.h"
#include "core/Shell.h"
#include "core/grid/GridWidget.h"
#include "core/grid/OperatorHeaders.h"
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QTreeView>
#include <QVBoxLayout>

namespace qir {

namespace {

// One runner for all the windows, empty until setExportRunner() fills it; exportGrid() falls back
// to the dialog's own exec() while it is empty.
TCodeListWindow::ExportRunner& exportRunner() {
    static TCodeListWindow::ExportRunner r;
    return r;
}

class LinkLabel : public QLabel {
public:
    LinkLabel(const QString& text, std::function<void()> onClick, QWidget* parent)
        : QLabel(text, parent), m_onClick(std::move(onClick)) {
        setCursor(Qt::PointingHandCursor);
        setStyleSheet(QStringLiteral("color: #0000cc; text-decoration: underline;"));
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Runs on release rather than press, and through runGuarded() so that an exception from
        // the callback does not escape into Qt's event loop.
        if (e->button() == Qt::LeftButton) runGuarded(m_onClick);
        QLabel::mouseReleaseEvent(e);
    }

private:
    std::function<void()> m_onClick;
};

} // namespace

// The label belongs to `parent` through Qt's ownership; without a parent the caller has to delete
// it.
QLabel* codeListLinkLabel(const QString& text, std::function<void()> onClick, QWidget* parent) {
    return new LinkLabel(text, std::move(onClick), parent);
}

// Turns a width in characters into pixels, 7 per character plus 16 of margin, kept between 40 and
// 240. So 10 characters give 86, 3 give 37 raised to 40, and from 32 characters on the result
// stays at 240. Zero or less means no declared width and gives 80.
int codeListColumnPixels(int chars) {
    if (chars <= 0) return 80;
    // long texts (names, remarks) get a readable column, not their full size
    return qBound(40, chars * 7 + 16, 240);
}

// The width a title needs in the grid's own font made bold, plus 16 pixels of margin; measuring
// the plain font would come out too narrow for most titles.
int codeListHeaderPixels(const QWidget* grid, const QString& caption) {
    // column titles are drawn bold
    QFont f = grid->font();
    f.setBold(true);
    return QFontMetrics(f).horizontalAdvance(caption) + 16;
}

// The base class is initialised first, so spec.name is read before the spec is moved into m_spec;
// the body must use m_spec, since `spec` has been moved from. buildDataset() goes before
// buildWidgets(), which binds the grid to m_ds, and the filter is set up last because grid() needs
// m_grid.
TCodeListWindow::TCodeListWindow(CodeListSpec spec, QWidget* parent)
    : Form(spec.name, parent), m_spec(std::move(spec)) {
    setTranslated(m_spec.translate);
    setWindowTitle(m_spec.caption);
    if (m_spec.closing != CloseText::None) setCloseText(m_spec.closing);
    buildDataset();
    buildWidgets();
    if (m_spec.closing != ClosingCheck::None) watchDataset(m_ds, m_grid->view());

    // Creation: the grid's filter combines its conditions with AND, compares
    // texts case-insensitively and offers active rows only.
    grid::GridFilter& f = grid().filter();
    f.clear();
    f.setCaseInsensitive(true);
    if (m_spec.inactiv == InactivFilter::AtCreation) addInactivCondition();
    f.setActive(true);
    grid().applyFilter();
}

TCodeListWindow::~TCodeListWindow() = default;

grid::GridView& TCodeListWindow::grid() { return m_grid->grid(); }

void TCodeListWindow::buildDataset() {
    // The spec's own connection function wins; the role's connection is used only when there is
    // none.
    Connection* conn = m_spec.connection ? m_spec.connection() : roleConnection(m_spec.role);
    QString sql = m_spec.sql;
    // Without a statement of its own the list reads the whole table in key order: table t with
    // keys a and b gives select * from t order by a, b, each name quoted. This form needs a table
    // and at least one key column, or the statement would be incomplete.
    if (sql.isEmpty()) {
        QStringList order;
        for (const QString& k : m_spec.key) order << quoteIdent(k);
        sql = QStringLiteral("select * from %1 order by %2").arg(quoteQualified(m_spec.table), order.join(", "));
    }
    m_ds = new Dataset(conn, sql, this);
    m_ds->setObjectName(QStringLiteral("ds") + m_spec.subject);
    // Posting needs a table and its key to address the row, so a list given only as a statement,
    // or a read-only one, gets no update table.
    if (!m_spec.table.isEmpty() && !m_spec.readOnly) m_ds->setUpdateTable(m_spec.table, m_spec.key);
    m_ds->setRefreshAfterPost(m_spec.refreshAfterPost);
    // Default values for a new row; a default whose field the query does not return is skipped
    // rather than treated as an error.
    if (!m_spec.newRow.isEmpty()) {
        m_ds->onNewRecord += [this](Dataset& d) {
            for (const auto& [field, v] : m_spec.newRow)
                if (d.hasField(field)) d.setValue(field, v);
        };
    }
    // Persistent fields: captions and widths as the window declares them.
    m_ds->afterOpen += [this](Dataset& d) {
        // Applied again after each opening. An empty caption or a zero width leaves what the field
        // already has, and readOnly is only ever switched on here, so a field that is read-only
        // for another reason stays so.
        for (const CodeListColumn& c : m_spec.columns) {
            if (!d.hasField(c.field)) continue;
            FieldDef& f = d.fieldDef(c.field);
            if (!c.caption.isEmpty()) f.label = c.caption;
            if (c.width > 0) f.displayWidth = c.width;
            if (c.readOnly) f.readOnly = true;
        }
    };
}

void TCodeListWindow::buildWidgets() {
    auto* root = new QVBoxLayout(this);
    m_topBar = new QHBoxLayout;
    root->addLayout(m_topBar);

    if (m_spec.search != SearchBoxKind::None) {
        m_searchBox = new QGroupBox(QStringLiteral(" Filtru "), this);
        auto* l = new QHBoxLayout(m_searchBox);
        if (m_spec.search == SearchBoxKind::DropDown) {
            m_searchCombo = new QComboBox(m_searchBox);
            m_searchCombo->setObjectName(QStringLiteral("cbCautare"));
            // the column's header shown, its field kept as the item's data
            for (const QString& field : m_spec.searchItems) {
                // Stays empty when the searched field is not among the declared columns;
                // operatorCaption() then has only the field name to work from.
                QString caption;
                for (const CodeListColumn& c : m_spec.columns)
                    if (c.field == field) caption = c.caption;
                m_searchCombo->addItem(grid::operatorCaption(caption, field), field);
            }
            // Chosen before the change signal is connected below: its handler reaches the grid,
            // which does not exist yet at this point.
            if (!m_spec.searchItems.isEmpty()) m_searchCombo->setCurrentIndex(0);
            l->addWidget(m_searchCombo);
        }
        m_searchEdit = new QLineEdit(m_searchBox);
        m_searchEdit->setObjectName(QStringLiteral("edCautare"));
        m_searchEdit->setMinimumWidth(m_searchEdit->fontMetrics().horizontalAdvance(QString(12, QLatin1Char('M'))));
        l->addWidget(m_searchEdit, 1);
        m_topBar->addWidget(m_searchBox, 1);
        connect(m_searchEdit, &QLineEdit::textChanged, this,
                [this](const QString& t) { replaceSearchCondition(searchColumn(), t); });
        if (m_searchCombo)
            connect(m_searchCombo, &QComboBox::currentIndexChanged, this, [this] {
                // The box already holds the new field when this signal arrives, so searchColumn()
                // answers the new one too. Changing the column always ends with an empty search
                // text: clear() fires textChanged, and the condition is then rebuilt on the new
                // field with the pattern "%".
                const QString field = m_searchCombo->currentData().toString();
                // Emptying the box runs the search on the old column; then the
                // condition moves to the new one.
                if (m_searchEdit->text().isEmpty())
                    replaceSearchCondition(field, QString());
                else
                    m_searchEdit->clear();
                replaceSearchCondition(field, m_searchEdit->text());
            });
    }
    m_topBar->addStretch();

    if (m_spec.exportOpen) {
        auto* bExport = new QPushButton(QStringLiteral("E&xportGrid"), this);
        bExport->setObjectName(QStringLiteral("btnExportGrid"));
        // Push buttons in a dialog are auto-default in Qt and would take over Enter when focused;
        // switching that off here and on the next button leaves Enter to Ok.
        bExport->setAutoDefault(false);
        auto* bOpen = new QPushButton(QStringLiteral("&Deschide"), this);
        bOpen->setObjectName(QStringLiteral("btnDeschide"));
        bOpen->setAutoDefault(false);
        auto* cap = new QLabel(QStringLiteral("Ultimul fisier exportat:"), this);
        m_lblExport = new QLabel(this);
        m_lblExport->setObjectName(QStringLiteral("lblExportString"));
        // a long file name never pushes the search box aside: the label takes
        // what room is left and shows the whole name as its tip
        m_lblExport->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_lblExport->setMinimumWidth(m_lblExport->fontMetrics().horizontalAdvance(QStringLiteral("ExportGrid.xlsx")));
        connect(bExport, &QPushButton::clicked, this, [this] { runGuarded([this] { exportGrid(); }); });
        connect(bOpen, &QPushButton::clicked, this, [this] { runGuarded([this] { openExported(); }); });
        m_topBar->addWidget(bExport);
        m_topBar->addWidget(bOpen);
        m_topBar->addWidget(cap);
        m_topBar->addWidget(m_lblExport);
    }
    if (m_spec.helpLabel) {
        m_help = codeListLinkLabel(
            QStringLiteral(" help "), [this] { openHelp(); }, this);
        m_help->setObjectName(QStringLiteral("lblHelp"));
        m_topBar->addWidget(m_help);
    }

    m_grid = new grid::GridWidget(this);
    m_grid->setObjectName(QStringLiteral("grid") + m_spec.subject);
    root->addWidget(m_grid, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    m_ok = new QPushButton(m_spec.okCaption, this);
    m_ok->setObjectName(QStringLiteral("btnOk"));
    m_ok->setDefault(true);
    bottom->addWidget(m_ok);
    root->addLayout(bottom);
    connect(m_ok, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    if (m_spec.f2PressesOk) {
        m_f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
        m_f2->setObjectName(QStringLiteral("scF2"));
        m_f2->setContext(Qt::WindowShortcut);
        // Goes through the button's click, so F2 takes the same path as the mouse and does nothing
        // while Ok is disabled.
        connect(m_f2, &QShortcut::activated, m_ok, &QPushButton::click);
    }

    // Columns of the grid, bound to the dataset's fields by name.
    m_grid->setDataset(m_ds, m_spec.columns.isEmpty());
    grid::GridView& g = m_grid->grid();
    for (const CodeListColumn& c : m_spec.columns) {
        grid::GridColumn& col = g.addColumn(c.field, c.caption.isEmpty() ? c.field : c.caption);
        if (c.width > 0) col.width = codeListColumnPixels(c.width);
        // A read-only list locks its columns as well, whatever each column declares.
        col.readOnly = c.readOnly || m_spec.readOnly;
    }
    // Renamed before the widths are measured below, so the column is made wide enough for the
    // caption really shown.
    if (grid::GridColumn* inact = g.column(QStringLiteral("discontinued"))) inact->caption = m_spec.inactivCaption;
    QStringList pickerFields;
    for (const CodeListPicker& p : m_spec.pickers) pickerFields << p.field;
    setPickerButtons(g, pickerFields, [this](const QString& field) { runPicker(field); });
    // no column title is cut
    for (int i = 0; i < g.columnCount(); ++i) {
        grid::GridColumn& col = g.column(i);
        // Only ever widens: a column of 5 characters starts at 51 pixels, and a title needing 90
        // plus the margin raises it to 106.
        col.width = std::max(col.width, codeListHeaderPixels(m_grid, grid::operatorCaption(col.caption, col.fieldName)));
    }
    // the database's refusals ("Completati ...!", a text too long) name a
    // column of this list by its header, never by its name in the table
    if (!m_spec.table.isEmpty())
        for (int i = 0; i < g.columnCount(); ++i) {
            const grid::GridColumn& col = g.column(i);
            DbErrorTexts::instance().registerColumnCaption(m_spec.table, col.fieldName,
                                                           grid::operatorCaption(col.caption, col.fieldName));
        }
    // The captions and widths above were changed directly on the column objects, so the change is
    // announced once, when they are final.
    emit g.columnsChanged();
    m_grid->setFilterRowVisible(m_spec.filterRow);
    m_grid->setFooterVisible(m_spec.footer);
    if (m_spec.readOnly) {
        m_grid->setReadOnly(true);
        // Only moving and refreshing are offered; the navigator gets no button that would change
        // data.
        m_grid->setNavigatorButtons(grid::NavFirst | grid::NavPrior | grid::NavNext | grid::NavLast | grid::NavRefresh);
    }
    // Has to come after the columns have their final widths, because preferredWidth() adds them
    // up.
    resize(preferredWidth(), 480);
}

// Visible columns plus 60 pixels, at least 640 and at most nine tenths of the screen. Columns
// totalling 500 give 640; columns totalling 1900 on a 1920-pixel screen want 1960 and get 1728.
// The layout's minimum size is applied last and wins even over the screen limit.
int TCodeListWindow::preferredWidth() const {
    // wide enough to show every column (the last one, often "Inactiv", too),
    // within the screen
    int columns = 0;
    grid::GridView& g = m_grid->grid();
    for (int c : g.visibleColumns()) columns += g.column(c).width;
    int want = std::max(640, columns + 60);
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        want = std::min(want, s->availableGeometry().width() * 9 / 10);
    return std::max(want, minimumSizeHint().width());
}

// Replaces the condition this window added earlier instead of stacking a second one, which matters
// for lists that call it on each show. An id of 0 means none was added. The caller applies the
// filter.
void TCodeListWindow::addInactivCondition() {
    grid::GridFilter& f = grid().filter();
    if (m_inactivId) f.remove(m_inactivId);
    m_inactivId = f.add(QStringLiteral("discontinued"), grid::FilterOp::Equal, Value(false), QStringLiteral("False"));
}

// ---------------------------------------------------------------- showing

void TCodeListWindow::reopen() {
    if (m_ds->isEditing()) return; // a pending row survives a refused close
    if (m_ds->isActive())
        m_ds->refresh();
    else
        m_ds->open();
}

// The data is read first, then the active-only condition is put back for lists that want it on
// each show, so whatever the operator did to it last time does not carry over.
void TCodeListWindow::FormShow() {
    reopen();
    if (m_spec.inactiv == InactivFilter::OnEachShow) {
        addInactivCondition();
        grid().applyFilter();
    }
    focusOnShow();
}

// The grid is the fallback: a spec asking for the search box or the filter row still gets a valid
// target when that widget does not exist. The choice is also kept in m_focusTarget.
void TCodeListWindow::focusOnShow() {
    QWidget* target = m_grid->view();
    if (m_spec.focus == ShowFocus::SearchBox && m_searchEdit) {
        target = m_searchEdit;
    } else if (m_spec.focus == ShowFocus::FilterRow) {
        // The filter row's editor of the first column.
        if (QLineEdit* e = m_grid->filterRowEditor(0)) target = e;
    }
    m_focusTarget = target;
    target->setFocus();
}

// ---------------------------------------------------------------- pick list

std::optional<PickedRow> TCodeListWindow::pickRow(const PickParams& params) {
    // Forgets the previous choice, so a cancelled pick cannot answer with an older row.
    m_picked.reset();
    applyPickParams(params);
    struct End {
        TCodeListWindow* w;
        // Runs on every way out after applyPickParams(), an exception included, so the narrowing
        // never outlasts the pick. The returned row is built before this destructor runs.
        ~End() { w->endPick(); }
    } end{this};
    if (showModal() != QDialog::Accepted || !m_picked || m_picked->fields().isEmpty()) return std::nullopt;
    return m_picked;
}

// Answers without showing the window, but it does read the list again and moves the dataset's
// current row to the match. A null value is refused before the parameters are applied, so no
// endPick() is due for it.
std::optional<PickedRow> TCodeListWindow::rowWhere(const PickParams& params, const QString& column,
                                                   const Value& value) {
    if (value.isNull()) return std::nullopt;
    applyPickParams(params);
    struct End {
        TCodeListWindow* w;
        ~End() { w->endPick(); }
    } end{this};
    reopen();
    // reopen() leaves a pending row alone, so a dataset still being edited is refused here;
    // locating another row would move away from the unsaved one.
    if (!m_ds->isActive() || m_ds->isEditing() || !m_ds->hasField(column)) return std::nullopt;
    if (!m_ds->locate(column, value) && !m_ds->locate(column, value, true)) return std::nullopt;
    const QString discontinued = QStringLiteral("discontinued");
    // Holds a typed value to the same rule as the visible list: while the active-only condition is
    // in use, a discontinued row counts as not found. A list that never added the condition
    // answers such rows too.
    if (m_inactivId && m_ds->hasField(discontinued) && m_ds->value(discontinued).asBool()) return std::nullopt;
    return PickedRow::of(*m_ds);
}

void TCodeListWindow::done(int r) {
    // the row as the operator chose it, before anything closes or re-reads
    if (r == QDialog::Accepted) m_picked = PickedRow::of(*m_ds);
    Form::done(r);
}

void TCodeListWindow::pressOk() { m_ok->click(); }

// ---------------------------------------------------------------- search box

QString TCodeListWindow::searchText() const { return m_searchEdit ? m_searchEdit->text() : QString(); }

// With KeyOnly there is no column box and the first key column is searched; value(0) gives an
// empty name, not a failure, if the key list is empty.
QString TCodeListWindow::searchColumn() const {
    if (m_spec.search == SearchBoxKind::KeyOnly) return m_spec.key.value(0);
    return m_searchCombo ? m_searchCombo->currentData().toString() : QString();
}

void TCodeListWindow::setSearchText(const QString& text) {
    if (m_searchEdit) m_searchEdit->setText(text);
}

// An exact match of the field name is preferred, then the first one that differs only in case. An
// unknown field leaves the chosen column as it is.
void TCodeListWindow::setSearchColumn(const QString& field) {
    if (!m_searchCombo) return;
    int i = m_searchCombo->findData(field);
    for (int k = 0; i < 0 && k < m_searchCombo->count(); ++k)
        if (m_searchCombo->itemData(k).toString().compare(field, Qt::CaseInsensitive) == 0) i = k;
    if (i >= 0) m_searchCombo->setCurrentIndex(i);
}

// Keeps at most one search condition in the filter, remembered by its id in fci1, where 0 means
// none. The text is matched from the start of the value: "ab" becomes the pattern "ab%". The other
// conditions, such as active-only, are not touched.
void TCodeListWindow::replaceSearchCondition(const QString& field, const QString& text) {
    grid::GridView& g = grid();
    // A column that the grid does not show (or a field the query lacks) makes
    // no condition: the grid keeps its rows.
    const grid::GridColumn* col = g.column(field);
    if (!col || !m_ds->hasField(col->fieldName)) return;
    try {
        grid::GridFilter& f = g.filter();
        if (fci1) {
            f.remove(fci1);
            fci1 = 0;
        }
        const QString pattern = text + QLatin1Char('%');
        fci1 = f.add(col->fieldName, grid::FilterOp::Like, Value(pattern), pattern);
        g.applyFilter();
    } catch (...) {
        // a condition that cannot be built leaves the grid as it was
    }
}

// ---------------------------------------------------------------- pickers

bool TCodeListWindow::runPicker(const QString& column) {
    const CodeListPicker* p = nullptr;
    for (const CodeListPicker& c : m_spec.pickers)
        if (c.field.compare(column, Qt::CaseInsensitive) == 0) p = &c;
    if (!p || !p->request) return false;
    if (pickerRefused(p->refuse, *this)) return false;
    const std::optional<PickedRow> row = pick(p->request(*this));
    if (!row) {
        if (p->afterCancel) p->afterCancel(*this);
        return false;
    }
    if (p->allowed && !p->allowed(profile())) return false;
    copyPicked(*row, p->copy, *m_ds);
    if (p->after) p->after(*this, *row);
    return true;
}

// ---------------------------------------------------------------- export and open

void TCodeListWindow::setExportRunner(ExportRunner r) { exportRunner() = std::move(r); }

void TCodeListWindow::exportGrid() {
    Tfrm_Export_Grid* dlg = frm_Export_Grid();
    dlg->ExpGrid = &grid();
    // Cleared before each run, so a runner that reads the dialog's result does not find an
    // Accepted left from an earlier export.
    dlg->setResult(QDialog::Rejected);
    const int r = exportRunner() ? exportRunner()(*dlg) : dlg->exec();
    // The label doubles as the memory of the last export: openExported() reads the file name back
    // from its text. A cancelled export keeps the earlier name.
    if (r == QDialog::Accepted && m_lblExport) {
        m_lblExport->setText(dlg->sFileName);
        m_lblExport->setToolTip(dlg->sFileName);
    }
}

void TCodeListWindow::openExported() {
    const QString file = m_lblExport ? m_lblExport->text() : QString();
    // Nothing has been exported from this window yet, so there is nothing to open and no message
    // is shown.
    if (file.isEmpty()) return;
    const QString msg = shellOpenAnswerText(shell().execute(QStringLiteral("Open"), file));
    // An empty answer means the shell reported no problem; any other text is thrown as a
    // UserError, which the button's runGuarded() handles.
    if (!msg.isEmpty()) throw UserError(msg);
}

// ---------------------------------------------------------------- help

QUrl TCodeListWindow::helpUrl() const { return helpPageUrl(m_spec.name); }

// Goes through helpUrl(), so the address is decided in one place, from the list's spec name.
void TCodeListWindow::openHelp() { openHelpUrl(helpUrl()); }

} // namespace qir
