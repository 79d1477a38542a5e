/*
 * Builds and runs a read-only list window from a QueryWindowSpec. The constructor creates the
 * controls the spec asks for, and load, called by FormShow and pick, brings the data. load fetches
 * first, builds the columns once from the open dataset, and applies the company columns on each
 * pass. The search box and the initial condition share the grid's filter. The export label keeps
 * the last file name, which openExported reads back.
 */
#include "app/QueryWindow.h"
#include "app/FrmExportGrid.h"
#include "core/Dialogs.h"
#include "core/Shell.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace qir {

namespace {
std::function<void(TQueryWindow&)>& printRunner() {
    static std::function<void(TQueryWindow&)> r;
    return r;
}
} // namespace

// The base class is initialised first, so spec.name is read before spec is moved away.
TQueryWindow::TQueryWindow(QueryWindowSpec spec, QWidget* parent)
    : Form(spec.name, parent), m_spec(std::move(spec)) {
    setWindowTitle(m_spec.caption);
    setTranslated(m_spec.translate);
    // The spec's own connection wins, then that of its role; with neither the constructor throws.
    Connection* conn = m_spec.connection ? m_spec.connection() : nullptr;
    if (!conn) conn = roleConnection(m_spec.role);
    if (!conn) throw UserError(QStringLiteral("Conexiunea la baza de date nu este deschisa"));
    m_ds = new Dataset(conn, m_spec.sql, this);
    m_ds->setObjectName(QStringLiteral("ds") + m_spec.subject);

    auto* lay = new QVBoxLayout(this);
    if (!m_spec.filterFields.isEmpty()) {
        auto* box = new QGroupBox(QStringLiteral(" Filtru "), this);
        auto* bl = new QHBoxLayout(box);
        m_searchCombo = new QComboBox(box);
        m_searchCombo->addItems(m_spec.filterFields);
        m_searchEdit = new QLineEdit(box);
        bl->addWidget(m_searchCombo);
        bl->addWidget(m_searchEdit, 1);
        lay->addWidget(box);
        // If there was text, clearing it fires textChanged, which replaces the search condition
        // with one on the new column.
        connect(m_searchCombo, &QComboBox::currentTextChanged, this, [this] { m_searchEdit->clear(); });
        connect(m_searchEdit, &QLineEdit::textChanged, this, [this](const QString& t) { setSearchText(t); });
    }
    m_grid = new grid::GridWidget(this);
    m_grid->setReadOnly(true);
    m_grid->setNavigatorButtons(0);
    m_grid->setFilterRowVisible(m_spec.filterRow);
    m_grid->grid().filter().setCaseInsensitive(true);
    lay->addWidget(m_grid, 1);
    m_bottom = new QHBoxLayout;
    lay->addLayout(m_bottom);
    if (m_spec.print) {
        auto* b = new QPushButton(QStringLiteral("Print"), this);
        connect(b, &QPushButton::clicked, this, [this] { runGuarded([this] { pressPrint(); }); });
        m_bottom->addWidget(b);
    }
    if (m_spec.exportOpen) {
        auto* bx = new QPushButton(QStringLiteral("E&xportGrid"), this);
        auto* bo = new QPushButton(QStringLiteral("&Deschide"), this);
        m_lblExport = new QLabel(this);
        connect(bx, &QPushButton::clicked, this, [this] { runGuarded([this] { exportGrid(); }); });
        connect(bo, &QPushButton::clicked, this, [this] { runGuarded([this] { openExported(); }); });
        m_bottom->addWidget(bx);
        m_bottom->addWidget(new QLabel(QStringLiteral("Ultimul fisier exportat:"), this));
        m_bottom->addWidget(m_lblExport, 1);
        m_bottom->addWidget(bo);
    }
    m_bottom->addStretch();
    if (m_spec.picker) {
        auto* ok = new QPushButton(QStringLiteral("Ok"), this);
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
        m_bottom->addWidget(ok);
    }
}

TQueryWindow::~TQueryWindow() = default;

grid::GridView& TQueryWindow::grid() { return m_grid->grid(); }

void TQueryWindow::load() {
    // Checked before anything is touched, so a forgotten parameter leaves the rows and the grid as
    // they were.
    for (const QString& p : m_spec.params)
        if (!m_ds->params().contains(p))
            throw UserError(QStringLiteral("Parametrul %1 nu este completat").arg(p));
    BusyCursor busy;
    beforeLoad();
    const QString sql = statement();
    // The statement may differ from one load to the next: a changed text closes the dataset and
    // opens it anew, an unchanged one is just refreshed.
    if (m_ds->sql() != sql) {
        if (m_ds->isActive()) m_ds->close();
        m_ds->setSql(sql);
    }
    if (m_ds->isActive()) m_ds->refresh();
    else m_ds->open();
    // Done once, after the first open, so a reload does not rebuild columns or grouping. A column
    // list in the spec replaces the grid's columns, and an empty caption falls back to the field
    // name.
    if (!m_columnsBuilt) {
        m_grid->setDataset(m_ds, m_spec.columns.isEmpty());
        if (!m_spec.columns.isEmpty()) {
            grid().clearColumns();
            for (const QueryColumn& c : m_spec.columns) {
                grid::GridColumn& col = grid().addColumn(c.field, c.caption.isEmpty() ? c.field : c.caption);
                col.visible = !c.hidden;
            }
        }
        if (!m_spec.groupBy.isEmpty()) grid().groupBy(m_spec.groupBy);
        m_columnsBuilt = true;
    }
    applyCompanyColumns();
    // Applies just while the filter is empty, so a reload does not add to conditions already set,
    // the search box's among them.
    if (m_spec.initialCondition && grid().filter().isEmpty()) {
        m_spec.initialCondition(grid(), *m_ds);
        grid().filter().setActive(true);
        grid().applyFilter();
    }
    afterLoad();
}

// Runs on each load because hidden is a callback whose answer may change. Columns the grid lacks
// are passed over, and a group without a callback is shown. For a column also listed in the spec's
// columns this overrides its hidden flag.
void TQueryWindow::applyCompanyColumns() {
    for (const CompanyColumns& cc : m_spec.companyColumns) {
        const bool hide = cc.hidden && cc.hidden();
        for (const QString& c : cc.columns)
            if (grid::GridColumn* col = grid().column(c)) col->visible = !hide;
    }
    emit grid().columnsChanged();
}

void TQueryWindow::FormShow() {
    load();
    if (!m_sizedToContent) {
        m_sizedToContent = true;
        sizeToContent();
    }
}

// Columns of 900 pixels, a left margin of 9 and a scroll bar of 16 ask for 900 + 18 + 16 + 60 =
// 994. The window does not shrink below its present size or hint unless nine tenths of the screen
// is less: 1152 by 720 for the 1280 by 800 fallback.
void TQueryWindow::sizeToContent() {
    const int columns = m_grid->fitColumnsToContents({}, 420);
    // the frame, the scroll bar and the group indentation beside the columns
    const int chrome = 2 * (layout() ? layout()->contentsMargins().left() : 9) +
                       style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 60;
    const QRect avail = screen() ? screen()->availableGeometry() : QRect(0, 0, 1280, 800);
    const int w = std::max({width(), sizeHint().width(), columns + chrome});
    const int h = std::max({height(), sizeHint().height(), 540});
    resize(qMin(w, avail.width() * 9 / 10), qMin(h, avail.height() * 9 / 10));
}

// The next load finds the dataset inactive and opens it; the built columns remain.
void TQueryWindow::FormClose() { m_ds->close(); }

bool TQueryWindow::pick() {
    // Loading before the dialog lets a failure reach the caller with no window shown.
    if (!isVisible()) load();
    return showModal() == QDialog::Accepted;
}

void TQueryWindow::setSearchColumn(const QString& field) {
    if (m_searchCombo) m_searchCombo->setCurrentText(field);
}

void TQueryWindow::setSearchText(const QString& text) {
    if (!m_searchCombo) return;
    // Setting the box fires textChanged, which calls this method again with equal texts; that
    // inner call applies the filter, so it runs once.
    if (m_searchEdit->text() != text) { m_searchEdit->setText(text); return; }
    // Removing the former condition keeps at most one search condition in the filter. The text '
    // ab ' is searched as 'ab%'.
    if (m_searchCond) grid().filter().remove(m_searchCond);
    m_searchCond = grid().filter().add(m_searchCombo->currentText(), grid::FilterOp::Like,
                                       Value(text.trimmed() + QLatin1Char('%')));
    grid().filter().setActive(true);
    grid().applyFilter();
}

void TQueryWindow::exportGrid() {
    Tfrm_Export_Grid* dlg = frm_Export_Grid();
    dlg->ExpGrid = &grid();
    dlg->setResult(QDialog::Rejected);
    if (dlg->showModal() == QDialog::Accepted && m_lblExport) m_lblExport->setText(dlg->sFileName);
}

void TQueryWindow::openExported() {
    const QString file = m_lblExport ? m_lblExport->text().trimmed() : QString();
    if (file.isEmpty()) return;
    const int answer = shell().execute(QStringLiteral("Open"), file);
    const QString msg = shellOpenAnswerText(answer);
    // Just a non-empty answer text counts as a failure and is raised to the caller.
    if (!msg.isEmpty()) throw UserError(msg);
}

void TQueryWindow::printGrid(QPrinter& printer) { m_grid->print(printer, m_spec.name); }

void TQueryWindow::setPrintRunner(std::function<void(TQueryWindow&)> r) { printRunner() = std::move(r); }

void TQueryWindow::pressPrint() {
    // A runner set through setPrintRunner serves all query windows and takes the place of the
    // print dialog.
    if (printRunner()) { printRunner()(*this); return; }
    QPrinter printer;
    QPrintDialog dlg(&printer, this);
    if (dlg.exec() == QDialog::Accepted) printGrid(printer);
}

} // namespace qir
