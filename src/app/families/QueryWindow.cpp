/*
 * Turns a QueryWindowSpec into a working list window: a read-only grid over one query, with
 * optional period boxes, quick filter, detail grids, command buttons and a picker mode. The
 * constructor builds the widgets and datasets but reads nothing; load() does the reading, in the
 * order period, hooks, main list, columns, filter, details. FormShow decides whether a showing
 * reads afresh, reads again in place or leaves the data alone. The quick filter box and the grid's
 * filter are kept in step through the id of one condition, with 0 meaning none.
 */
#include "app/families/QueryWindow.h"
#include "app/door/RowChosen.h"
#include "app/services/AppService.h"
#include "app/windows/FrmExportGrid.h"
#include "app/windows/FrmGridStyle.h"
#include "app/families/GridButtons.h"
#include "app/services/HelpSite.h"
#include "core/Dialogs.h"
#include "core/Shell.h"
#include "core/Today.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "core/grid/OperatorHeaders.h"
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace qir {

namespace {
// One runner shared by the query windows of the program. Being a local static, it is constructed
// on first use, whenever setPrintRunner is called.
std::function<void(TQueryWindow&)>& printRunner() {
    static std::function<void(TQueryWindow&)> r;
    return r;
}
} // namespace

DateRange periodToday() { return {today(), today()}; }
DateRange periodYesterday() {
    const QDate d = today().addDays(-1);
    return {d, d};
}
DateRange periodMonthToDate() {
    const QDate t = today();
    return {QDate(t.year(), t.month(), 1), t};
}
// An invalid date means the current month. The last day comes from stepping to the next month and
// back one day: from 15.02.2024 the steps are 01.02, 01.03 and 29.02.
DateRange periodWholeMonth(QDate any) {
    if (!any.isValid()) any = today();
    const QDate first(any.year(), any.month(), 1);
    return {first, first.addMonths(1).addDays(-1)};
}
// Both ends belong to the range, so 7 on the 10th gives the 3rd to the 10th, eight dates.
DateRange periodLastDays(int days) {
    const QDate t = today();
    return {t.addDays(-days), t};
}

// The base is initialised before m_spec, so spec.name is still intact when Form receives it; after
// the move use m_spec.
TQueryWindow::TQueryWindow(QueryWindowSpec spec, QWidget* parent) : Form(spec.name, parent), m_spec(std::move(spec)) {
    setWindowTitle(m_spec.caption);
    setTranslated(m_spec.translate);
    Connection* conn = m_spec.connection ? m_spec.connection() : nullptr;
    // The specification's own connection comes first, the one of its role second. Without either
    // the constructor throws, so no window exists without a dataset.
    if (!conn) conn = roleConnection(m_spec.role);
    if (!conn) throw UserError(QStringLiteral("Conexiunea la baza de date nu este deschisa"));
    m_ds = new Dataset(conn, m_spec.sql, this);
    m_ds->setObjectName(QStringLiteral("ds") + m_spec.subject);

    auto* lay = new QVBoxLayout(this);
    if (!m_spec.waitsFor.isEmpty()) {
        m_waitLabel = new QLabel(m_spec.waitsFor, this);
        m_waitLabel->setObjectName(QStringLiteral("lblAsteapta"));
        m_waitLabel->setWordWrap(true);
        lay->addWidget(m_waitLabel);
    }
    if (m_spec.period.kind != PeriodKind::None) {
        const bool range = m_spec.period.kind == PeriodKind::Range;
        auto* bar = new QHBoxLayout;
        m_from = new QDateEdit(this);
        m_from->setObjectName(QStringLiteral("dtpDataIncep"));
        if (range) {
            m_to = new QDateEdit(this);
            m_to->setObjectName(QStringLiteral("dtpDataSf"));
        }
        // With a From period there is no end box, and m_to stays null here and in the later period
        // code.
        for (QDateEdit* d : {m_from, m_to}) {
            if (!d) continue;
            d->setCalendarPopup(true);
            d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        }
        auto* cauta = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogContentsView), QString(), this);
        cauta->setObjectName(QStringLiteral("btnCauta"));
        cauta->setToolTip(QStringLiteral("cauta"));
        connect(cauta, &QPushButton::clicked, this, [this] { runGuarded([this] { search(); }); });
        bar->addWidget(new QLabel(m_spec.period.fromCaption, this));
        bar->addWidget(m_from);
        if (m_to) {
            bar->addWidget(new QLabel(m_spec.period.toCaption, this));
            bar->addWidget(m_to);
        }
        bar->addWidget(cauta);
        if (!m_spec.period.hint.isEmpty()) bar->addWidget(new QLabel(m_spec.period.hint, this));
        bar->addStretch();
        lay->addLayout(bar);
    }
    if (!m_spec.warning.isEmpty()) {
        auto* w = new QLabel(m_spec.warning, this);
        w->setObjectName(QStringLiteral("lblAtentie"));
        w->setStyleSheet(QStringLiteral("QLabel { color: red; font-weight: bold; }"));
        lay->addWidget(w);
    }
    if (!m_spec.filterFields.isEmpty()) {
        auto* box = new QGroupBox(QStringLiteral(" Filtru "), this);
        auto* bl = new QHBoxLayout(box);
        m_searchCombo = new QComboBox(box);
        // the column's header shown, its field kept as the item's data
        for (const QString& field : m_spec.filterFields) {
            QString caption;
            for (const QueryColumn& c : m_spec.columns)
                if (c.field == field) caption = c.caption;
            m_searchCombo->addItem(grid::operatorCaption(caption, field), field);
        }
        m_searchEdit = new QLineEdit(box);
        bl->addWidget(m_searchCombo);
        bl->addWidget(m_searchEdit, 1);
        lay->addWidget(box);
        // Connected after the combo is filled and the edit exists, because adding the first item
        // already changes the current text. Choosing another column empties the box, and that
        // change refilters through setSearchText.
        connect(m_searchCombo, &QComboBox::currentTextChanged, this, [this] { m_searchEdit->clear(); });
        connect(m_searchEdit, &QLineEdit::textChanged, this, [this](const QString& t) { setSearchText(t); });
    }
    m_grid = new grid::GridWidget(this);
    m_grid->setReadOnly(true);
    m_grid->setNavigatorButtons(0);
    m_grid->setFilterRowVisible(m_spec.filterRow);
    m_grid->grid().filter().setCaseInsensitive(true);
    // the box shows its condition while the grid has it: taken out of the
    // filter (the filter panel, "Filtru...", another condition set while
    // the filter was off), the box is emptied
    connect(&m_grid->grid(), &grid::GridView::filterChanged, this, [this] { followGridFilter(); });
    lay->addWidget(m_grid, 1);
    // m_details is filled in the order of m_spec.details; later code pairs the two by index, so
    // both must keep the same length and order.
    for (const QueryDetail& d : m_spec.details) {
        Detail det;
        det.ds = new Dataset(conn, d.sql, this);
        det.ds->setObjectName(QStringLiteral("ds") + d.subject);
        if (!d.masterFields.isEmpty()) det.ds->setMaster(m_ds, d.masterFields);
        det.grid = new grid::GridWidget(this);
        det.grid->setReadOnly(true);
        det.grid->setNavigatorButtons(0);
        det.grid->grid().filter().setCaseInsensitive(true);
        if (!d.caption.isEmpty()) lay->addWidget(new QLabel(d.caption, this));
        lay->addWidget(det.grid, 1);
        m_details << det;
    }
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
    if (!m_spec.layoutKey.isEmpty()) {
        auto* b = new QPushButton(QStringLiteral("Salvare / Restaurare mod prezentare grid"), this);
        connect(b, &QPushButton::clicked, this, [this] { runGuarded([this] { showLayoutStore(); }); });
        m_bottom->addWidget(b);
    }
    for (const QueryCommand& c : m_spec.commands) {
        auto* b = new QPushButton(c.caption, this);
        // The action is copied into the connection and receives this window when pressed.
        auto run = c.run;
        connect(b, &QPushButton::clicked, this, [this, run] { runGuarded([this, run] { run(*this); }); });
        m_bottom->addWidget(b);
    }
    if (m_spec.help) {
        auto* b = new QPushButton(QStringLiteral("help"), this);
        connect(b, &QPushButton::clicked, this,
                [this] { runGuarded([this] { openHelpUrl(helpPageUrl(m_spec.name)); }); });
        m_bottom->addWidget(b);
    }
    m_bottom->addStretch();
    if (m_spec.picker) {
        auto* ok = new QPushButton(m_spec.pickerCaption, this);
        ok->setDefault(true);
        // Goes through done(), which can refuse to close when no row is chosen.
        connect(ok, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
        m_bottom->addWidget(ok);
    }
}

TQueryWindow::~TQueryWindow() = default;

grid::GridView& TQueryWindow::grid() { return m_grid->grid(); }

// Without period boxes both dates are invalid; with a From period only the end date is.
DateRange TQueryWindow::period() const {
    if (!m_from) return {};
    return {m_from->date(), m_to ? m_to->date() : QDate()};
}

void TQueryWindow::setPeriod(const DateRange& r) {
    if (!m_from) return;
    m_from->setDate(r.from);
    if (m_to) m_to->setDate(r.to);
    // Remembered so that FormShow does not replace this period with the initial one, unless the
    // period is reset at each show.
    m_periodSet = true;
}

// The period into the statement's parameters, or into the operator's report
// period on the window's own connection (right before the read, so that
// another window's period never leaks into this one's).
void TQueryWindow::applyPeriod() {
    if (m_spec.period.kind == PeriodKind::From && m_spec.period.target == PeriodTarget::Params)
        m_ds->setParam(m_spec.period.fromParam, Value(period().from));
    if (m_spec.period.kind != PeriodKind::Range) return;
    // The order is checked before a range is written anywhere: 05.03 to 04.03 is refused, while
    // equal dates pass as a single day.
    const DateRange r = period();
    if (r.to < r.from)
        throw UserError(
            QStringLiteral("Data de sfarsit (%1) este inaintea datei de inceput (%2)!")
                .arg(r.to.toString(QStringLiteral("dd.MM.yyyy")), r.from.toString(QStringLiteral("dd.MM.yyyy"))));
    if (m_spec.period.target == PeriodTarget::Params) {
        m_ds->setParam(m_spec.period.fromParam, Value(r.from));
        m_ds->setParam(m_spec.period.toParam, Value(r.to));
        // Details without master fields take the period themselves; the others get their
        // parameters from the main row in loadDetails().
        for (int i = 0; i < m_details.size(); ++i)
            if (m_spec.details.at(i).masterFields.isEmpty()) {
                m_details[i].ds->setParam(m_spec.period.fromParam, Value(r.from));
                m_details[i].ds->setParam(m_spec.period.toParam, Value(r.to));
            }
    } else {
        AppService::writeQueryPeriod(*connection(), r.from, r.to);
    }
}

// Runs after the main list is read, since the parameters come from its current row. With an empty
// main list they are set to null values, so those of an earlier row do not stay behind.
void TQueryWindow::loadDetails() {
    for (int i = 0; i < m_details.size(); ++i) {
        const QueryDetail& spec = m_spec.details.at(i);
        Dataset& d = *m_details[i].ds;
        for (auto it = spec.masterFields.cbegin(); it != spec.masterFields.cend(); ++it)
            d.setParam(it.key(), m_ds->isEmpty() ? Value() : m_ds->value(it.value()));
        if (d.isActive())
            d.refresh();
        else
            d.open();
        // Columns are set up on the first load only, after the dataset is open; later loads
        // refresh the rows and leave the columns as they are.
        if (!m_details[i].built) {
            m_details[i].built = true;
            m_details[i].grid->setDataset(&d, spec.columns.isEmpty());
            if (!spec.columns.isEmpty()) {
                grid::GridView& g = m_details[i].grid->grid();
                g.clearColumns();
                for (const QueryColumn& c : spec.columns) {
                    grid::GridColumn& col = g.addColumn(c.field, c.caption.isEmpty() ? c.field : c.caption);
                    col.visible = !c.hidden;
                    if (!c.displayFormat.isEmpty()) col.displayFormat = c.displayFormat;
                }
            }
        }
    }
}

void TQueryWindow::showLayoutStore() { showGridLayoutStore(m_spec.layoutKey, grid()); }

void TQueryWindow::load() {
    if (!m_spec.waitsFor.isEmpty()) return; // nothing to read yet
    // Checked before the period is written or a hook runs, so a missing parameter leaves the
    // window as it was. The caller must set these parameters before load().
    for (const QString& p : m_spec.params)
        if (!m_ds->params().contains(p)) throw UserError(QStringLiteral("Parametrul %1 nu este completat").arg(p));
    BusyCursor busy;
    applyPeriod();
    if (m_spec.beforeLoad) m_spec.beforeLoad(*this);
    beforeLoad();
    if (m_spec.reload) {
        m_spec.reload(*this);
    } else {
        // The statement is asked for after both hooks, so it can depend on what they set. A
        // changed text closes the dataset first and is read by open(); an unchanged one takes the
        // refresh path.
        const QString sql = statement();
        if (m_ds->sql() != sql) {
            if (m_ds->isActive()) m_ds->close();
            m_ds->setSql(sql);
        }
        if (m_ds->isActive())
            m_ds->refresh();
        else
            m_ds->open();
    }
    // Done once, so a later load does not undo column changes or grouping made in the meantime. An
    // empty column list leaves the columns to setDataset.
    if (!m_columnsBuilt) {
        m_grid->setDataset(m_ds, m_spec.columns.isEmpty());
        if (!m_spec.columns.isEmpty()) {
            grid().clearColumns();
            for (const QueryColumn& c : m_spec.columns) {
                grid::GridColumn& col = grid().addColumn(c.field, c.caption.isEmpty() ? c.field : c.caption);
                col.visible = !c.hidden;
                if (!c.displayFormat.isEmpty()) col.displayFormat = c.displayFormat;
            }
        }
        if (!m_spec.groupBy.isEmpty()) grid().groupBy(m_spec.groupBy);
        m_columnsBuilt = true;
    }
    applyCompanyColumns();
    // Applied only to an empty filter, so a reload keeps the conditions already there. If they
    // have all been removed, the next load puts the initial condition back.
    if (m_spec.initialCondition && grid().filter().isEmpty()) {
        m_spec.initialCondition(grid(), *m_ds);
        grid().filter().setActive(true);
        grid().applyFilter();
    }
    loadDetails();
    if (m_spec.afterLoad) m_spec.afterLoad(*this);
    afterLoad();
}

// Runs at each load, so a changed company setting takes effect on the next read. It has the last
// word over a column's own hidden flag: a listed column is shown unless cc.hidden exists and
// returns true.
void TQueryWindow::applyCompanyColumns() {
    for (const CompanyColumns& cc : m_spec.companyColumns) {
        const bool hide = cc.hidden && cc.hidden();
        for (const QString& c : cc.columns)
            if (grid::GridColumn* col = grid().column(c)) col->visible = !hide;
    }
    emit grid().columnsChanged();
}

void TQueryWindow::FormShow() {
    // A period window whose period was never set does not count as read, even if pickRow has
    // already loaded it; it then takes the normal path and receives its initial period.
    const bool listRead = m_ds->isActive() && (m_spec.period.kind == PeriodKind::None || m_periodSet);
    // The order of the operands matters: m_showing.shown() is not called for windows that do not
    // read again when shown.
    if (m_spec.readAgainWhenShown && m_showing.shown(listRead, m_to)) {
        // a search shown again: its list read again for the operator's
        // period, the filter kept, on the row it was on
        const QScopedValueRollback<bool> reading(m_readingAgain, true);
        readOnRow(*m_ds, m_spec.rowKey, [this] {
            if (m_spec.readAgain)
                m_spec.readAgain(*this);
            else
                load();
        });
        grid().applyFilter();
        return;
    }
    // Must come before load(), which reads the dates from the boxes.
    if (m_spec.period.kind != PeriodKind::None && (m_spec.period.reset == PeriodReset::EachShow || !m_periodSet))
        setPeriod(m_spec.period.initial ? m_spec.period.initial(profile()) : periodToday());
    if (m_spec.load == LoadOn::Show) load();
    if (m_spec.clearFilterOnShow && m_searchEdit) {
        {
            // Signals are held back because clearing the box would otherwise call setSearchText,
            // which adds a new condition for the empty text. The old condition is removed by hand
            // below.
            const QSignalBlocker quiet(m_searchEdit);
            m_searchEdit->clear();
        }
        if (m_searchCond) grid().filter().remove(m_searchCond);
        m_searchCond = 0;
        // Switches off the whole filter, not just the quick search; other conditions stay in it,
        // inactive.
        grid().filter().setActive(false);
        grid().applyFilter();
        m_searchEdit->setFocus();
    }
    // Sized on the first normal showing only, so a size the operator gives the window later is
    // kept.
    if (!m_sizedToContent) {
        m_sizedToContent = true;
        sizeToContent();
    }
}

void TQueryWindow::sizeToContent() {
    const int columns = m_grid->fitColumnsToContents({}, 420);
    // the frame, the scroll bar and the group indentation beside the columns
    const int chrome =
        2 * (layout() ? layout()->contentsMargins().left() : 9) + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 60;
    const QRect avail = screen() ? screen()->availableGeometry() : QRect(0, 0, 1280, 800);
    // The window only grows here, from its present size, its hint and the columns' width, with 540
    // as the least height. The cap of nine tenths of the screen wins over these: on the fallback
    // 1280 x 800 it is 1152 x 720.
    const int w = std::max({width(), sizeHint().width(), columns + chrome});
    const int h = std::max({height(), sizeHint().height(), 540});
    resize(qMin(w, avail.width() * 9 / 10), qMin(h, avail.height() * 9 / 10));
}

void TQueryWindow::FormClose() {
    if (m_spec.readAgainWhenShown) return; // a search keeps its list for its next showing
    m_ds->close();
    for (Detail& d : m_details) d.ds->close();
}

// Runs the window as a modal picker and returns the chosen row, or nothing when the operator
// cancels or the row has no fields.
std::optional<PickedRow> TQueryWindow::pickRow(const PickParams& params) {
    if (!m_spec.picker) throw UserError(QStringLiteral("Fereastra %1 nu ofera legatura ceruta.").arg(m_spec.name));
    // Cleared first, so a cancelled pick cannot return the row of an earlier one.
    m_chosen.reset();
    applyPickParams(params);
    // Loaded after the pick parameters are applied and before showing; FormShow may read once
    // more, depending on the specification.
    if (!isVisible()) load();
    const bool ok = showModal() == QDialog::Accepted;
    endPick();
    if (!ok || !m_chosen || m_chosen->fields().isEmpty()) return std::nullopt;
    return m_chosen;
}

void TQueryWindow::done(int r) {
    // the row as the operator chose it (the row drawn as current), before
    // the list closes its data; without one the list stays open
    if (r == QDialog::Accepted) {
        // The row test applies to pickers; another window accepted without a current row goes on
        // to close.
        if (m_spec.picker && !rowChosen(*m_ds)) return;
        m_chosen = PickedRow::of(*m_ds);
    }
    Form::done(r);
}

// An unknown field leaves the choice as it is. Changing the column empties the search box, so set
// the column before the text.
void TQueryWindow::setSearchColumn(const QString& field) {
    if (!m_searchCombo) return;
    const int i = m_searchCombo->findData(field);
    if (i >= 0) m_searchCombo->setCurrentIndex(i);
}

QString TQueryWindow::searchText() const { return m_searchEdit ? m_searchEdit->text() : QString(); }

void TQueryWindow::setSearchText(const QString& text) {
    if (!m_searchCombo) return;
    // setText comes back here through textChanged with the box already holding `text`, and that
    // second call does the filtering. Filtering directly as well would do the work twice.
    if (m_searchEdit->text() != text) {
        m_searchEdit->setText(text);
        return;
    }
    // the grid's filter item becomes the like-condition on the chosen field;
    // an empty item of the column list names no column: no condition
    const auto refilter = [&](grid::GridView& g, int& cond) {
        // The previous condition goes first, so typing replaces it instead of piling up. The text
        // is matched as a prefix: "abc " is trimmed and becomes abc%, and an empty box gives a
        // bare %.
        if (cond) g.filter().remove(cond);
        cond = 0;
        const QString field = m_searchCombo->currentData().toString();
        if (!field.isEmpty())
            cond = g.filter().add(field, grid::FilterOp::Like, Value(text.trimmed() + QLatin1Char('%')));
        g.filter().setActive(true);
        g.applyFilter();
    };
    refilter(grid(), m_searchCond);
    // The same field and text are used for the details that follow the filter, each remembering
    // its own condition id.
    for (int i = 0; i < m_details.size(); ++i)
        if (m_spec.details.at(i).followsFilter) refilter(m_details[i].grid->grid(), m_details[i].searchCond);
}

// Acts only when the box had a condition and the grid's filter no longer holds it; other filter
// changes pass without effect.
void TQueryWindow::followGridFilter() {
    if (!m_searchEdit || !m_searchCond || grid().filter().find(m_searchCond)) return;
    m_searchCond = 0;
    {
        // Unblocked, clearing would run setSearchText and put a condition back right after it was
        // taken out.
        const QSignalBlocker quiet(m_searchEdit);
        m_searchEdit->clear();
    }
    for (Detail& d : m_details)
        if (d.searchCond) {
            d.grid->grid().filter().remove(d.searchCond);
            d.searchCond = 0;
            d.grid->grid().applyFilter();
        }
}

void TQueryWindow::exportGrid() { exportGridInto(grid(), m_lblExport); }

// The label doubles as the store of the last exported file's name, so its text must stay the plain
// name. It is null when the export buttons were not asked for.
void TQueryWindow::openExported() {
    if (m_lblExport) openExportedFile(m_lblExport->text());
}

// printScale is a percentage: 80 is passed on as 0.8.
void TQueryWindow::printGrid(QPrinter& printer) { m_grid->print(printer, m_spec.name, m_spec.printScale / 100.0); }

void TQueryWindow::configurePrinter(QPrinter& printer) const {
    if (!m_spec.printLandscape) return;
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
}

void TQueryWindow::setPrintRunner(std::function<void(TQueryWindow&)> r) { printRunner() = std::move(r); }

void TQueryWindow::pressPrint() {
    // A runner replaces everything below, the dialog as well as the printing.
    if (printRunner()) {
        printRunner()(*this);
        return;
    }
    QPrinter printer;
    // Set before the dialog is built, so it starts from landscape A4 where the specification asks
    // for that and the operator can still change it.
    configurePrinter(printer);
    QPrintDialog dlg(&printer, this);
    if (dlg.exec() == QDialog::Accepted) printGrid(printer);
}

} // namespace qir
