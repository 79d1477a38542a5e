/*
 * Stores grid layouts as rows of the grid_style table and puts them back on a grid. Saving takes
 * the bytes of saveLayout() through a temporary file into grid_style_bytea; restoring goes the
 * other way and converts a style that has only the older text form. restoreUserLayout() applies
 * the current user's latest layout through a query of its own, without the window's list.
 * v_grid_name has to be set before FormShow(), which queries by it, and v_grid before the two
 * button handlers, which throw without it. The transfers share one file path, so each reads the
 * file back before another writes it.
 */
#include "app/windows/FrmGridStyle.h"
#include "core/Session.h"
#include "core/Dialogs.h"
#include "core/grid/GridWidget.h"
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace qir {

// The path is worked out at the first call. It is returned by reference, so assigning to the
// result redirects the later reads and writes.
QString& gFisierStilGrid() {
    static QString f =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/temp.ini");
    return f;
}

namespace {
// Restoring in the destructor keeps the wait cursor from staying on when a file or database call
// throws.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};
const char* kStyleSql =
    "select grid_name, style_name, data_creare, emitent, grid_style_string, discontinued, grid_style_bytea, "
    "grid_Style_lo, grid_style_id from grid_style where grid_name = :pGrid order by style_name";
// data_creare is filled with a date without a time, so several styles can share the latest day;
// the highest grid_style_id then decides, 9 over 4 for instance. The subquery has its own
// parameters, pGrid1 and pUser1, which must receive the same values as pGrid and pUser.
const char* kStyleUserSql = "select * from grid_style where grid_name = :pGrid and emitent = :pUser and data_creare in "
                            "(select max(data_creare) from grid_style where grid_name = :pGrid1 and emitent = :pUser1) "
                            "order by grid_style_id desc limit 1";
} // namespace

TfrmGridStyle::TfrmGridStyle(Connection* conn, QWidget* parent)
    : Form(QStringLiteral("frmGridStyle"), parent), m_conn(conn ? conn : roleConnection(ConnectionRole::PgConn)) {
    setWindowTitle(QStringLiteral("Stil grila"));
    setSizeGripEnabled(false); // fixed dialog border
    ds_style.setConnection(m_conn);
    ds_style.setSql(QString::fromLatin1(kStyleSql));
    ds_style.setUpdateTable(QStringLiteral("grid_style"), {QStringLiteral("grid_style_id")});
    dsStyleUser.setConnection(m_conn);
    dsStyleUser.setSql(QString::fromLatin1(kStyleUserSql));

    // Fills what the user does not type; emitent in particular must be set here, since beforePost
    // compares it with the current user and would refuse the new row otherwise.
    ds_style.onNewRecord += [this](Dataset& ds) {
        ds.setValue(QStringLiteral("grid_name"), v_grid_name);
        ds.setValue(QStringLiteral("data_creare"), QDate::currentDate());
        ds.setValue(QStringLiteral("emitent"), profile().gEmitent);
        ds.setValue(QStringLiteral("discontinued"), false);
    };
    // Throwing here stops the post, so a style can be changed only by the user who created it.
    // btnSalveazaClick() and the conversion in btnRestaureazaClick() both come through this check.
    ds_style.beforePost += [this](Dataset& ds) {
        if (ds.asString(QStringLiteral("emitent")) != profile().gEmitent)
            throw UserError(QStringLiteral("Nu puteti modifica o inregistare creata de alt emitent!"));
    };
    ds_style.beforeDelete += [this](Dataset& ds) {
        if (ds.asString(QStringLiteral("emitent")) != profile().gEmitent)
            throw UserError(QStringLiteral("Nu puteti sterge o inregistare creata de alt emitent!"));
    };

    auto* lay = new QVBoxLayout(this);
    m_label = new QLabel(this);
    lay->addWidget(m_label);
    m_grid = new grid::GridWidget(this);
    m_grid->setNavigatorButtons(grid::NavAll & ~grid::NavPost);
    m_grid->setAppendAllowed(false);
    lay->addWidget(m_grid, 1);
    auto* fbox = new QGroupBox(QStringLiteral(" Filtru "), this);
    auto* fl = new QHBoxLayout(fbox);
    m_filtru = new QButtonGroup(this);
    const char* names[] = {"active", "inactive", "toate"};
    for (int i = 0; i < 3; ++i) {
        auto* rb = new QRadioButton(QString::fromLatin1(names[i]), fbox);
        m_filtru->addButton(rb, i);
        fl->addWidget(rb);
    }
    // idClicked answers to the user's clicks, not to setChecked(), so no filter is applied yet;
    // FormShow() does that once the dataset is open.
    m_filtru->button(2)->setChecked(true);
    connect(m_filtru, &QButtonGroup::idClicked, this, [this](int id) { runGuarded([&] { setFiltru(id); }); });
    lay->addWidget(fbox);
    auto* bl = new QHBoxLayout;
    auto* save = new QPushButton(QStringLiteral("Salveaza"), this);
    auto* restore = new QPushButton(QStringLiteral("Restaureaza"), this);
    bl->addWidget(save);
    bl->addWidget(restore);
    lay->addLayout(bl);
    connect(save, &QPushButton::clicked, this, [this] { runGuarded([this] { btnSalveazaClick(); }); });
    connect(restore, &QPushButton::clicked, this, [this] { runGuarded([this] { btnRestaureazaClick(); }); });
    // fixed dialog border, wide enough for the four columns
    const QSize least = minimumSizeHint();
    // The size hint is taken after the layout is filled and can only enlarge the window: a hint of
    // 500 by 300 gives 500 by 380.
    setFixedSize(std::max(420, least.width()), std::max(380, least.height()));
}

TfrmGridStyle::~TfrmGridStyle() = default;

void TfrmGridStyle::FormShow() {
    // Closed first, so that open() runs the query again with the present grid name.
    ds_style.close();
    ds_style.setParam(QStringLiteral("pGrid"), v_grid_name);
    ds_style.open();
    // The columns are built when the dataset is first attached; later showings keep them and only
    // reload the rows.
    if (m_grid->grid().dataset() != &ds_style) {
        m_grid->setDataset(&ds_style, false);
        auto& g = m_grid->grid();
        g.clearColumns();
        g.addColumn(QStringLiteral("style_name"), QStringLiteral("Stil")).width = 140;
        g.addColumn(QStringLiteral("data_creare"), QStringLiteral("Data creare")).readOnly = true;
        g.addColumn(QStringLiteral("emitent"), QStringLiteral("Emitent")).readOnly = true;
        g.addColumn(QStringLiteral("discontinued"), QStringLiteral("inactiv")).width = 50;
        g.rebuild();
    }
    m_label->setText(v_grid_name);
    setFiltru(filtru());
}

void TfrmGridStyle::FormClose() { ds_style.close(); }

int TfrmGridStyle::filtru() const { return m_filtru->checkedId(); }

void TfrmGridStyle::setFiltru(int index) {
    if (auto* b = m_filtru->button(index)) b->setChecked(true);
    auto& g = m_grid->grid();
    // The previous condition goes before a new one is added: "active" and "inactive" together
    // would match no row. Zero in m_filterCond means that none is set, as for "toate".
    if (m_filterCond) g.filter().remove(m_filterCond);
    m_filterCond = 0;
    if (index == 0)
        m_filterCond = g.filter().add(QStringLiteral("discontinued"), grid::FilterOp::Equal, Value(false),
                                      QStringLiteral("False"));
    else if (index == 1)
        m_filterCond =
            g.filter().add(QStringLiteral("discontinued"), grid::FilterOp::Equal, Value(true), QStringLiteral("True"));
    g.applyFilter();
}

bool TfrmGridStyle::selectStyle(const QString& styleName) {
    auto& g = m_grid->grid();
    int r = g.findText(QStringLiteral("style_name"), styleName, grid::GridView::MatchPos::Start, true);
    // The search matches the beginning of the text, so longer names are passed over: looking for
    // "Stil" skips "Stil 2" and continues from the next row until the cell is equal or nothing is
    // found.
    while (r >= 0 && g.cellText(r, g.columnIndex(QStringLiteral("style_name"))) != styleName)
        r = g.findText(QStringLiteral("style_name"), styleName, grid::GridView::MatchPos::Start, true, r + 1);
    if (r < 0) return false;
    g.setFocusedRow(r);
    return true;
}

void TfrmGridStyle::writeTempFile(const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(gFisierStilGrid()).absolutePath()); // e.g. no Documents folder yet
    // QSaveFile replaces the target only at commit(), so a failed open or a short write leaves the
    // earlier file as it was.
    QSaveFile f(gFisierStilGrid());
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw UserError(QStringLiteral("Fisierul %1 nu poate fi scris").arg(gFisierStilGrid()));
}

QByteArray TfrmGridStyle::readTempFile() {
    QFile f(gFisierStilGrid());
    if (!f.open(QIODevice::ReadOnly))
        throw UserError(QStringLiteral("Fisierul %1 nu poate fi citit").arg(gFisierStilGrid()));
    return f.readAll();
}

// Posts the row, and on failure leaves edit mode before passing the error on; otherwise the
// refused values would stay pending in the dataset. The state is checked because the row may no
// longer be in edit when the exception arrives.
void TfrmGridStyle::postOrCancel(Dataset& ds) {
    try {
        ds.post();
    } catch (...) {
        if (ds.isEditing()) ds.cancel(); // the row stays as it is in the database
        throw;
    }
}

void TfrmGridStyle::btnSalveazaClick() {
    if (!v_grid) throw UserError(QStringLiteral("Nu exista grila"));
    WaitCursor wc;
    writeTempFile(v_grid->saveLayout());
    const QByteArray bytes = readTempFile();
    auto& g = m_grid->grid();
    if (g.rowCount() == 0) {
        ds_style.append();
    } else {
        // edit() works on the dataset's current row, not on the grid's, hence the focus set anew
        // just before it.
        if (g.focusedRow() >= 0) g.setFocusedRow(g.focusedRow());
        ds_style.edit();
    }
    // The layout goes into the bytes field, which btnRestaureazaClick() looks at first; the text
    // field gets a mere blank. Saving also makes an inactive style active again.
    ds_style.setValue(QStringLiteral("grid_style_string"), QStringLiteral(" "));
    ds_style.setValue(QStringLiteral("discontinued"), false);
    ds_style.setValue(QStringLiteral("grid_style_bytea"), bytes);
    postOrCancel(ds_style);
}

void TfrmGridStyle::btnRestaureazaClick() {
    if (!v_grid) throw UserError(QStringLiteral("Nu exista grila"));
    auto& g = m_grid->grid();
    if (g.focusedRow() >= 0) g.setFocusedRow(g.focusedRow());
    const bool hasRow = g.rowCount() > 0 && ds_style.recNo() >= 0;
    const Value bytea = hasRow ? ds_style.value(QStringLiteral("grid_style_bytea")) : Value();
    // The bytes come first, the older text second. With neither, or with no row, the message is
    // shown and the grid and the file stay untouched.
    if (bytea.isNull()) {
        const Value text = hasRow ? ds_style.value(QStringLiteral("grid_style_string")) : Value();
        if (text.isNull()) {
            dialogs().message(QStringLiteral("Style invalid!"));
            return;
        }
        QByteArray converted;
        {
            WaitCursor wc;
            writeTempFile(text.asString().toUtf8());
            converted = grid::GridView::convertOlderLayout(QString::fromUtf8(readTempFile()));
            // The grid gets its layout before the converted form is stored, so it keeps the
            // restored look even if the post below is refused because another user created the
            // row.
            v_grid->restoreLayout(converted);
            v_grid->setGroupFootersAlwaysVisible(true);
        }
        writeTempFile(converted);
        {
            // The view's signals stay blocked until the row is posted, so its listeners do not
            // react to this internal rewrite.
            QSignalBlocker block(m_grid->view());
            ds_style.edit();
            ds_style.setValue(QStringLiteral("grid_style_string"), QStringLiteral(" "));
            ds_style.setValue(QStringLiteral("discontinued"), false);
            ds_style.setValue(QStringLiteral("grid_style_bytea"), readTempFile());
            postOrCancel(ds_style);
        }
    } else {
        WaitCursor wc;
        writeTempFile(bytea.asBytes());
        v_grid->restoreLayout(readTempFile());
        // Set after the restore, so that the layout just loaded does not have the last word on it.
        v_grid->setGroupFootersAlwaysVisible(true);
    }
    // An exception above skips this; the file then stays until the next write replaces it.
    QFile::remove(gFisierStilGrid());
}

// Returns false, with the grid's layout unchanged, when the user has no style for this grid or the
// latest one has no bytes; the older text form is not converted here. v_grid and v_grid_name keep
// pointing to this grid afterwards, whatever the result.
bool TfrmGridStyle::restoreUserLayout(grid::GridView& gridView, const QString& gridName) {
    v_grid_name = gridName;
    v_grid = &gridView;
    dsStyleUser.close();
    dsStyleUser.setParam(QStringLiteral("pGrid"), gridName);
    dsStyleUser.setParam(QStringLiteral("pGrid1"), gridName);
    dsStyleUser.setParam(QStringLiteral("pUser"), profile().gEmitent);
    dsStyleUser.setParam(QStringLiteral("pUser1"), profile().gEmitent);
    dsStyleUser.open();
    if (dsStyleUser.isEmpty() || dsStyleUser.isNull(QStringLiteral("grid_style_bytea"))) return false;
    WaitCursor wc;
    writeTempFile(dsStyleUser.value(QStringLiteral("grid_style_bytea")).asBytes());
    gridView.restoreLayout(readTempFile());
    gridView.setGroupFootersAlwaysVisible(true);
    return true;
}

// One shared instance: the grid, its name and the chosen filter carry over from one opener to the
// next until they are set again.
TfrmGridStyle* frmGridStyle() { return &form<TfrmGridStyle>(); }

} // namespace qir
