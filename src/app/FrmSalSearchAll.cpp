/*
 * Shows the rows of a caller's SELECT in a grid and narrows them in two ways. Each show event runs
 * FormShow, which wraps FSql in an outer query, opens dsSearch and fills the key lists from FKeys,
 * so the caller sets these fields before showing. Cauta runs the statement again on the server
 * with a bound LIKE pattern, while Filtreaza filters the rows already fetched. Both work on
 * dsSearch, and a server search discards the client filter. Errors in FormShow and Cauta end in a
 * message instead of reaching the caller.
 */
#include "app/FrmSalSearchAll.h"
#include "app/DataModule.h"
#include "core/DatasetModel.h"
#include "core/Dialogs.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace qir {

TfrmSalSearchAll* frmSalSearchAll = nullptr;

namespace {

// Override cursors stack in Qt, so each set needs its restore; the destructor does it on early
// exits and exceptions too.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// Translates the pattern character by character into a regular expression: 'ab%' becomes 'ab.*',
// and 'a_c' becomes 'a.c', which fits 'abc' but not 'abbc'. Other characters are escaped, so a dot
// matches just a dot.
bool likeMatchNoCase(const QString& text, const QString& pattern) {
    QString rx;
    rx.reserve(pattern.size() * 2 + 4);
    for (QChar c : pattern) {
        if (c == u'%') rx += QStringLiteral(".*");
        else if (c == u'_') rx += QLatin1Char('.');
        else rx += QRegularExpression::escape(QString(c));
    }
    // LIKE has to cover the whole text, hence the anchoring. The dot must match line breaks too,
    // or '%' would stop at the first one.
    const QRegularExpression re(QRegularExpression::anchoredPattern(rx),
                                QRegularExpression::CaseInsensitiveOption |
                                    QRegularExpression::DotMatchesEverythingOption);
    return re.match(text).hasMatch();
}

TfrmSalSearchAll::TfrmSalSearchAll(Connection* conn, QWidget* parent)
    : QDialog(parent), dsSearch(conn ? conn : (dmQIR ? &dmQIR->pgConn : nullptr), this) {
    setObjectName(QStringLiteral("frmSalSearchAll"));
    setWindowTitle(QStringLiteral("Cauta"));

    grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("grid"));
    m_model = new DatasetModel(&dsSearch, this);
    grid->setModel(m_model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->horizontalHeader()->setResizeContentsPrecision(20); // best fit samples 20 rows
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);

    gbCauta = new QGroupBox(QStringLiteral("Cauta"), this);
    cbKey = new QComboBox(gbCauta);
    cbKey->setObjectName(QStringLiteral("cbKey"));
    edCauta = new QLineEdit(gbCauta);
    edCauta->setObjectName(QStringLiteral("edCauta"));
    btnCauta = new QToolButton(gbCauta);
    btnCauta->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    btnCauta->setToolTip(QStringLiteral("Cauta"));
    auto* lc = new QHBoxLayout(gbCauta);
    lc->addWidget(cbKey);
    lc->addWidget(edCauta, 1);
    lc->addWidget(btnCauta);

    gbOptiuni = new QGroupBox(QStringLiteral("Optiuni cautare"), this);
    chkCaseSensitive = new QCheckBox(QStringLiteral("CaseSensitive"), gbOptiuni);
    cbCautaOpt = new QComboBox(gbOptiuni);
    cbCautaOpt->setObjectName(QStringLiteral("cbCautaOpt"));
    // searchPattern switches on these positions, so their order must stay: 0 start, 1 middle, 2
    // end.
    cbCautaOpt->addItems({QStringLiteral("inceput"), QStringLiteral("mijloc"), QStringLiteral("sfarsit")});
    cbCautaOpt->setCurrentIndex(0);
    auto* lo = new QHBoxLayout(gbOptiuni);
    lo->addWidget(chkCaseSensitive);
    lo->addWidget(cbCautaOpt);

    gbFiltru = new QGroupBox(QStringLiteral("Filtru"), this);
    cbKeyF = new QComboBox(gbFiltru);
    cbKeyF->setObjectName(QStringLiteral("cbKeyF"));
    edFiltru = new QLineEdit(gbFiltru);
    edFiltru->setObjectName(QStringLiteral("edFiltru"));
    auto* lf = new QHBoxLayout(gbFiltru);
    lf->addWidget(cbKeyF);
    lf->addWidget(edFiltru, 1);

    btnOk = new QPushButton(QStringLiteral("O&k"), this);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);

    edCauta->setMinimumWidth(120);
    edFiltru->setMinimumWidth(120);
    auto* top = new QGridLayout;
    top->addWidget(gbCauta, 0, 0);
    top->addWidget(gbOptiuni, 0, 1);
    top->addWidget(gbFiltru, 1, 0, 1, 2);
    top->setColumnStretch(0, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnOk);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(grid, 1);
    main->addLayout(bottom);

    connect(edCauta, &QLineEdit::returnPressed, this, [this] { runGuarded([this] { Cauta(); }); });
    connect(btnCauta, &QToolButton::clicked, this, [this] { runGuarded([this] { Cauta(); }); });
    // The filter follows the typing; another column picked in cbKeyF takes effect with the next
    // change of the text.
    connect(edFiltru, &QLineEdit::textChanged, this, [this] { runGuarded([this] { Filtreaza(); }); });
}

TfrmSalSearchAll::~TfrmSalSearchAll() {
    // Clears the global pointer when it refers to this window, so it is not left dangling.
    if (frmSalSearchAll == this) frmSalSearchAll = nullptr;
}

// With FShowOpen false the condition fails for every row: the query returns its columns but no
// rows, so the grid has its headings before the first search. The two-argument arg fills both
// places in one pass, so a '%2' inside FSql stays as it is.
QString TfrmSalSearchAll::showStatement() const {
    return QStringLiteral("select * from (%1) as original  where %2")
        .arg(FSql, FShowOpen ? QStringLiteral(" true") : QStringLiteral(" false"));
}

// For the text 'ab' the result is 'ab%' at index 0, '%ab%' at 1 and '%ab' at 2.
QString TfrmSalSearchAll::searchPattern() const {
    const QString text = edCauta->text();
    switch (cbCautaOpt->currentIndex()) {
    case 1: return QLatin1Char('%') + text + QLatin1Char('%');
    case 2: return QLatin1Char('%') + text;
    default: return text + QLatin1Char('%');
    }
}

QString TfrmSalSearchAll::searchStatement() const {
    // The key names a column of the statement's result: quoted as an
    // identifier, compared as text; the search text is the parameter.
    const QString key = quoteIdent(cbKey->currentText());
    // The cast lets like work on number and date columns as well; a null value fits no pattern and
    // drops out.
    const QString cond = key + QStringLiteral("::text") +
                         (chkCaseSensitive->isChecked() ? QStringLiteral(" like ") : QStringLiteral(" ilike ")) +
                         QStringLiteral(":pCauta");
    return QStringLiteral("select * from (%1) as original  where %2  order by %3").arg(FSql, cond, key);
}

// Height is 20 pixels a row plus 150, held between 250 and 550: 3 rows give 210, raised to 250,
// and 25 rows give 650, cut to 550. Width is the sum of the columns plus 30, held between 450 and
// 750.
void TfrmSalSearchAll::sizeToContents() {
    grid->resizeColumnsToContents();
    int total = 0;
    for (int c = 0; c < m_model->columnCount(); ++c) total += grid->columnWidth(c);
    total = std::max(total, 200);
    int w = std::min(total + 30, 750);
    int h = std::min(dsSearch.recordCount() * 20 + 150, 550);
    h = std::max(h, 250);
    w = std::max(w, 450);
    resize(w, h);
}

void TfrmSalSearchAll::FormShow() {
    WaitCursor wait;
    try {
        dsSearch.close();
        dsSearch.clearFilter();
        dsSearch.setSql(showStatement());
        dsSearch.open();
        for (int c = 0; c < dsSearch.fieldCount(); ++c) dsSearch.setReadOnly(dsSearch.fieldDef(c).name);
        sizeToContents();
        if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());

        const QStringList keys = FKeys.split(QLatin1Char(','));
        cbKey->clear();
        cbKeyF->clear();
        // Keys are trimmed and empty parts skipped, so 'cod, den,' yields two entries.
        for (const QString& k : keys) {
            if (k.trimmed().isEmpty()) continue;
            cbKey->addItem(k.trimmed());
            cbKeyF->addItem(k.trimmed());
        }
        cbKey->setCurrentIndex(0);
        cbKeyF->setCurrentIndex(0);
        edCauta->clear();
    } catch (...) {
        dialogs().error(currentExceptionText(std::current_exception()));
    }
}

void TfrmSalSearchAll::FormActivate() {
    if (FShowOpen) edFiltru->setFocus();
    else edCauta->setFocus();
}

void TfrmSalSearchAll::Cauta() {
    WaitCursor wait;
    dsSearch.close();
    try {
        dsSearch.clearFilter();
        dsSearch.setSql(searchStatement());
        dsSearch.setParam(QStringLiteral("pCauta"), searchPattern());
        dsSearch.open();
        grid->resizeColumnsToContents();
        grid->setFocus();
    } catch (...) {
        // A failed search leaves the dataset closed, so Filtreaza returns at once until a later
        // open succeeds.
        dsSearch.close();
        dialogs().error(currentExceptionText(std::current_exception()));
    }
}

void TfrmSalSearchAll::Filtreaza() {
    if (!dsSearch.isActive()) return;
    const QString key = cbKeyF->currentText();
    const int col = dsSearch.fieldIndex(key);
    if (col < 0) return;
    const QString text = edFiltru->text().trimmed();
    // 'ab' becomes 'ab%'; an empty box becomes '%', which fits any text and so brings the rows
    // back.
    const QString pattern = text.isEmpty() ? QStringLiteral("%") : text + QLatin1Char('%');
    // col and pattern are captured by value, so the filter stays usable after this method returns.
    dsSearch.setFilter([col, pattern](const Dataset& ds, int sourceRow) {
        return likeMatchNoCase(ds.sourceValue(sourceRow, col).asString(), pattern);
    });
}

void TfrmSalSearchAll::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
    FormActivate();
}

} // namespace qir
