/*
 * Runs a caller's SELECT as a derived table and shows its rows in a grid whose columns are built
 * from the result's fields. Showing the window loads that grid and splits the key list into the
 * two key combos. From then on a search closes the dataset and runs a new statement on the server,
 * while the filter box only narrows the rows already loaded. Both paths share dsSearch and the
 * grid's columns, so the caller's statement and keys must be set before the window is shown.
 */
#include "app/windows/FrmSalSearchAll.h"
#include "ui_FrmSalSearchAll.h"
#include "core/Session.h"
#include "app/windows/FrmExportGrid.h"
#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"
#include "core/grid/GridWidget.h"
#include "core/grid/OperatorHeaders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace qir {

TfrmSalSearchAll* frmSalSearchAll() { return &form<TfrmSalSearchAll>(); }

// Translates the pattern character by character: "ab%_" becomes "ab.*.", which matches "ABx" but
// not "ab". A backslash counts as an ordinary character, so % and _ cannot be escaped here.
bool likeMatchNoCase(const QString& text, const QString& pattern) {
    QString rx;
    rx.reserve(pattern.size() * 2 + 4);
    for (QChar c : pattern) {
        if (c == u'%')
            rx += QStringLiteral(".*");
        else if (c == u'_')
            rx += QLatin1Char('.');
        else
            rx += QRegularExpression::escape(QString(c));
    }
    // Anchoring makes the pattern cover the whole text, as LIKE does; without it "b" would match
    // "abc". The dot option lets % and _ match line breaks too.
    const QRegularExpression re(QRegularExpression::anchoredPattern(rx),
                                QRegularExpression::CaseInsensitiveOption |
                                    QRegularExpression::DotMatchesEverythingOption);
    return re.match(text).hasMatch();
}

TfrmSalSearchAll::TfrmSalSearchAll(Connection* conn, QWidget* parent)
    : Form(QStringLiteral("frmSalSearchAll"), parent),
      dsSearch(conn ? conn : roleConnection(ConnectionRole::PgConn), this) {
    dsSearch.setObjectName(QStringLiteral("dsSearch"));

    // The layout is the Designer file FrmSalSearchAll.ui (the object names are
    // the ones the window's callers and tests use).
    m_ui = std::make_unique<Ui::TfrmSalSearchAll>();
    // Creates the child widgets; the pointers copied below are null until this has run and stay
    // owned by the window.
    m_ui->setupUi(this);
    gridSearch = m_ui->gridSearch;
    gbCauta = m_ui->gbCauta;
    cbKey = m_ui->cbKey;
    edCauta = m_ui->edCauta;
    btnCauta = m_ui->btnCauta;
    gbOptiuni = m_ui->gbOptiuni;
    chkCaseSensitive = m_ui->chkCaseSensitive;
    cbCautaOpt = m_ui->cbCautaOpt;
    gbFiltru = m_ui->gbFiltru;
    cbKeyF = m_ui->cbKeyF;
    edFiltru = m_ui->edFiltru;
    btnOk = m_ui->btnOk;
    btnCauta->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    cbCautaOpt->setCurrentIndex(0);

    // The result grid: read-only rows; the navigator shows its edit buttons,
    // which stay disabled over the read-only query.
    gridSearch->setNavigatorButtons(grid::NavInsert | grid::NavDelete | grid::NavEdit | grid::NavPost |
                                    grid::NavCancel);
    gridSearch->setReadOnly(true);
    gridSearch->setAppendAllowed(false);
    gridSearch->setDataset(&dsSearch, false);
    gridSearch->grid().setGroupFootersAlwaysVisible(true);
    grid = gridSearch->view();
    grid->setObjectName(QStringLiteral("grid"));
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position comes in viewport coordinates, hence the mapping through the viewport. exec()
    // blocks until the menu closes, so the unique_ptr frees it only after the choice.
    connect(grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        runGuarded([&] {
            std::unique_ptr<QMenu> menu(gridMenu(this));
            menu->exec(grid->viewport()->mapToGlobal(pos));
        });
    });
    // typing in the grid searches the focused column (the grid's incremental
    // search, on in read-only grids)
    gridSearch->setIncSearch(true);
    grid->setMinimumHeight(40);

    connect(btnOk, &QPushButton::clicked, this, [this] { runGuarded([this] { accept(); }); });
    connect(edCauta, &QLineEdit::returnPressed, this, [this] { runGuarded([this] { Cauta(); }); });
    connect(btnCauta, &QToolButton::clicked, this, [this] { runGuarded([this] { Cauta(); }); });
    // The filter runs at each change of the text, whereas the server search waits for Enter or its
    // button.
    connect(edFiltru, &QLineEdit::textChanged, this, [this] { runGuarded([this] { Filtreaza(); }); });
}

// Members are destroyed before the base class deletes child widgets, so without the explicit
// delete dsSearch would go while the grid still pointed at it.
TfrmSalSearchAll::~TfrmSalSearchAll() {
    // the grid goes before the dataset it shows
    delete gridSearch;
    gridSearch = nullptr;
}

grid::GridView& TfrmSalSearchAll::gridView() { return gridSearch->grid(); }

// With "where false" the query returns no rows but still describes its fields, which is enough to
// build the columns. The two-argument arg() fills both places in one pass, so a "%1" or "%2"
// inside FSql is left untouched.
QString TfrmSalSearchAll::showStatement() const {
    return QStringLiteral("select * from (%1) as original  where %2")
        .arg(FSql, FShowOpen ? QStringLiteral(" true") : QStringLiteral(" false"));
}

// For "abc" index 1 gives "%abc%", index 2 gives "%abc", and any other index, including no
// selection, gives "abc%".
QString TfrmSalSearchAll::searchPattern() const {
    const QString text = edCauta->text();
    switch (cbCautaOpt->currentIndex()) {
        case 1:
            return QLatin1Char('%') + text + QLatin1Char('%');
        case 2:
            return QLatin1Char('%') + text;
        default:
            return text + QLatin1Char('%');
    }
}

// The cast to text lets LIKE work on numeric and date keys as well; rows whose key is null never
// match. The order by uses the key without the cast, so numbers sort as numbers.
QString TfrmSalSearchAll::searchStatement() const {
    // The key names a column of the statement's result: quoted as an
    // identifier, compared as text; the search text is the parameter.
    const QString key = quoteIdent(cbKey->currentText());
    const QString cond = key + QStringLiteral("::text") +
                         (chkCaseSensitive->isChecked() ? QStringLiteral(" like ") : QStringLiteral(" ilike ")) +
                         QStringLiteral(":pCauta");
    return QStringLiteral("select * from (%1) as original  where %2  order by %3").arg(FSql, cond, key);
}

// Each width is the larger of the title plus 20 and the widest measured cell plus 12: a title of
// 60 and a cell of 90 give 102. Measuring only the first kBestFitRows rows bounds the cost on
// large results, so a longer value further down may be cut off.
void TfrmSalSearchAll::bestFitColumns() {
    auto& g = gridView();
    const QFontMetrics titleFm(grid->header()->font());
    const QFontMetrics cellFm(grid->font());
    const int rows = std::min(g.rowCount(), kBestFitRows);
    for (int c = 0; c < g.columnCount(); ++c) {
        int w = titleFm.horizontalAdvance(grid::operatorCaption(g.column(c).caption, g.column(c).fieldName)) + 20; // room for the sort mark
        for (int r = 0; r < rows; ++r) w = std::max(w, cellFm.horizontalAdvance(g.cellText(r, c)) + 12);
        g.setColumnWidth(c, w);
    }
    g.rebuild(); // the widget takes the new widths
}

// Reads the column widths, so bestFitColumns() must run first. The window stays within 450 to 750
// wide and 250 to 550 high: 10 rows ask for 350, 40 rows ask for 950 and get 550, and an empty
// result gets 250.
void TfrmSalSearchAll::sizeToContents() {
    auto& g = gridView();
    int total = 0;
    for (int c : g.visibleColumns()) total += g.column(c).width;
    total = std::max(total, 200);
    int w = std::min(total + 30, 750);
    int h = std::min(dsSearch.recordCount() * 20 + 150, 550);
    h = std::max(h, 250);
    w = std::max(w, 450);
    resize(w, h);
    // Centres the frame, title bar included, in the part of the screen left free by panels; move()
    // also takes the frame's corner. With no screen the position is left alone.
    if (QScreen* s = screen()) {
        QRect fr = frameGeometry();
        fr.setSize(fr.size() - geometry().size() + size());
        fr.moveCenter(s->availableGeometry().center());
        move(fr.topLeft());
    }
}

// Rebuilds the grid from scratch at each showing, because the single instance may be reused with
// another statement. A failure is shown here and does not stop the key lists from being filled.
void TfrmSalSearchAll::FormShow() {
    BusyCursor busy;
    keepInterfaceAlive();
    try {
        auto& g = gridView();
        dsSearch.close();
        if (!dsSearch.connection()) dsSearch.setConnection(roleConnection(ConnectionRole::PgConn));
        dsSearch.clearFilter();
        // the columns are remade from the statement's fields: conditions on
        // the old ones go with them
        g.filter().clear();
        g.groupBy({});
        g.clearSort();
        g.clearColumns();
        dsSearch.setSql(showStatement());
        dsSearch.open();
        // The field list comes from the result, so the fields can be marked only after the open.
        for (int c = 0; c < dsSearch.fieldCount(); ++c) dsSearch.setReadOnly(dsSearch.fieldDef(c).name);
        g.createColumnsFromFields();
        g.resolveFields();
        g.applyFilter();
        keepInterfaceAlive();
        bestFitColumns();
        sizeToContents();
    } catch (...) {
        showException(std::current_exception());
    }
    // the key lists are filled even when the statement failed
    const QStringList keys = FKeys.split(QLatin1Char(','));
    cbKey->clear();
    cbKeyF->clear();
    for (const QString& k : keys) {
        // Empty entries are dropped: "a, ,b," yields the keys a and b.
        if (k.trimmed().isEmpty()) continue;
        cbKey->addItem(k.trimmed());
        cbKeyF->addItem(k.trimmed());
    }
    cbKey->setCurrentIndex(0);
    cbKeyF->setCurrentIndex(0);
    edCauta->clear();
}

// When all rows are loaded the operator can filter at once; otherwise the grid starts empty and a
// search has to come first.
void TfrmSalSearchAll::FormActivate() {
    if (FShowOpen)
        edFiltru->setFocus();
    else
        edCauta->setFocus();
}

// Keeps the columns made by FormShow(), since the statement wraps the same FSql and returns the
// same fields; they only need to be tied to the reopened dataset.
void TfrmSalSearchAll::Cauta() {
    BusyCursor busy;
    dsSearch.close();
    try {
        dsSearch.clearFilter();
        dsSearch.setSql(searchStatement());
        // The parameter is set after the statement that declares it and before the open that uses
        // it.
        dsSearch.setParam(QStringLiteral("pCauta"), grid::sqlLikePattern(searchPattern()));
        dsSearch.open();
        for (int c = 0; c < dsSearch.fieldCount(); ++c) dsSearch.setReadOnly(dsSearch.fieldDef(c).name);
        gridView().resolveFields();
        gridView().rebuild();
        bestFitColumns();
        grid->setFocus();
    } catch (...) {
        // A failed search leaves the dataset closed, which also makes Filtreaza() do nothing until
        // a later query succeeds.
        dsSearch.close();
        showException(std::current_exception());
    }
}

// Replaces the previous condition instead of adding to it, so one key is filtered at a time. The
// trimmed text becomes a prefix pattern: " ab " gives "ab%", and an empty box gives "%".
void TfrmSalSearchAll::Filtreaza() {
    if (!dsSearch.isActive()) return;
    auto& g = gridView();
    const int col = g.columnIndex(cbKeyF->currentText());
    if (col < 0) return; // a key the grid lacks leaves the rows as they are
    const QString text = edFiltru->text().trimmed();
    const QString pattern = text.isEmpty() ? QStringLiteral("%") : text + QLatin1Char('%');
    g.filter().clear();
    g.filter().setCaseInsensitive(true);
    g.filter().add(g.column(col).fieldName, grid::FilterOp::Like, Value(pattern), pattern);
    g.filter().setActive(true);
    g.applyFilter();
}

// Without a current cell the search starts from view column 0, and if that maps to no grid column,
// from the first visible one. Cancelling first makes `typed` a new search instead of a
// continuation of the last one. An empty text or a grid without visible columns gives -1.
int TfrmSalSearchAll::incrementalSearch(const QString& typed) {
    auto& g = gridView();
    if (typed.isEmpty() || g.columnCount() == 0) return -1;
    int gc = gridSearch->model().gridColumn(grid->currentIndex().isValid() ? grid->currentIndex().column() : 0);
    if (gc < 0) gc = g.visibleColumns().value(0, -1);
    if (gc < 0) return -1;
    g.incSearchCancel();
    return g.incSearchType(gc, typed);
}

QMenu* TfrmSalSearchAll::gridMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    auto& g = gridView();
    QMenu* cols = menu->addMenu(QStringLiteral("Coloane"));
    cols->setObjectName(QStringLiteral("mnuColoane"));
    for (int i = 0; i < g.columnCount(); ++i) {
        const grid::GridColumn& c = g.column(i);
        if (!c.hideable) continue;
        QAction* a = cols->addAction(c.caption);
        a->setCheckable(true);
        // The mark is set before the signal is connected, so building the menu does not itself
        // change a column's visibility.
        a->setChecked(c.visible);
        // The handler keeps a copy of the name rather than the reference `c`, which would dangle
        // if the columns were remade while the menu exists.
        const QString name = c.name;
        connect(a, &QAction::toggled, this,
                [this, name](bool on) { runGuarded([&] { gridView().setColumnVisible(name, on); }); });
    }
    menu->addAction(QStringLiteral("Latime optima coloane"), this,
                    [this] { runGuarded([this] { bestFitColumns(); }); });
    menu->addAction(QStringLiteral("Extinde tot"), this,
                    [this] { runGuarded([this] { gridView().expandAll(true); }); });
    menu->addAction(QStringLiteral("Restrange tot"), this,
                    [this] { runGuarded([this] { gridView().expandAll(false); }); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("E&xportGrid"), this, [this] {
        runGuarded([this] {
            Tfrm_Export_Grid* dlg = frm_Export_Grid();
            // The export dialog must know its grid before the modal call, which returns only once
            // it is closed.
            dlg->ExpGrid = &gridView();
            dlg->showModal();
        });
    });
    return menu;
}

QIR_REGISTER_WINDOW(TfrmSalSearchAll)

} // namespace qir
