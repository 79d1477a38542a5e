/*
 * Finds the print templates stored for a document kind and lets the operator pick one in a modal
 * dialog. The static functions take the window from form<>(), open its dataset with deschide,
 * decide whether to show the dialog and return copies of rows. A Closer closes the dataset when
 * they return, so rows must be copied while it is still open. Grid and dataset share one current
 * record: what the operator selects is what randCurent reads.
 */
#include "app/windows/FrmAlegeTipizat.h"
#include "core/SqlCatalog.h"
#include "core/Session.h"
#include "app/door/WindowRegistry.h"
#include "core/grid/GridView.h"
#include "core/grid/OperatorHeaders.h"
#include "core/grid/GridWidget.h"
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QScreen>
#include <QHeaderView>
#include <QTreeView>
#include <QToolButton>
#include <QVBoxLayout>

namespace qir {

QString TfrmAlegeTipizat::tipizatSql() {
    // All columns are selected because callers also receive some that the grid does not show, such
    // as r_java_service. A row whose discontinued is null is left out too, since "not null" is not
    // true in SQL. The order by fixes the order in the dialog and in tipizate.
    return QStringLiteral("select * from raport_tipizate where tipizat = :pTipizat "
                          "and da_nu_valuta = :pMoneda and not discontinued order by den_raport");
}

TfrmAlegeTipizat::TfrmAlegeTipizat() : Form(QStringLiteral("frmAlegeTipizat")) {
    setWindowTitle(QStringLiteral("Alegere tipizat"));
    dsTipizat.setObjectName(QStringLiteral("dsTipizat"));
    // The dataset is a member as well as a Qt child. Members are destroyed before the QObject base
    // deletes its children, and the dataset then leaves the parent's list, so it is not deleted
    // twice.
    dsTipizat.setParent(this);
    dsTipizat.setSql(tipizatSql());
    dsTipizat.setConnection(roleConnection(ConnectionRole::PgConn));

    // The grid's columns; the other columns of the table stay hidden.
    static const std::pair<const char*, const char*> shown[] = {
        {"den_raport", "DenumireRaport"}, {"raport", "Raport"},     {"tipizat", "Tipizat"},
        {"da_nu_valuta", "Valuta"},       {"da_nu_email", "Email"}, {"discontinued", "Inactiv"}};
    // The same list defines the dataset fields here and the grid columns below, which keeps them
    // in step. den_raport must stay first, because fitColumns gives column 0 the minimum width.
    for (const auto& [field, title] : shown) {
        dsTipizat.addField(QString::fromLatin1(field), FieldType::Unknown, QString::fromUtf8(title));
        dsTipizat.setReadOnly(QString::fromLatin1(field));
    }

    // The project grid, read-only, one line per template; its navigator
    // moves only (no insert or delete). Its current row is the dataset's.
    auto* lay = new QVBoxLayout(this);
    cxGrid1 = new grid::GridWidget(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    // the navigator keeps edit, post, cancel and refresh (no insert or delete)
    cxGrid1->setNavigatorButtons(grid::NavFirst | grid::NavPrior | grid::NavNext | grid::NavLast | grid::NavEdit |
                                 grid::NavPost | grid::NavCancel | grid::NavRefresh);
    // Read-only cells without making the grid read-only (which would take
    // the navigator's edit away): no cell editor opens, every column is
    // read-only, typing searches incrementally.
    cxGrid1->setIncSearch(true);
    cxGrid1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setAppendAllowed(false);
    cxGrid1->setDataset(&dsTipizat, false);
    for (const auto& [field, title] : shown)
        cxGrid1->grid().addColumn(QString::fromLatin1(field), QString::fromUtf8(title)).readOnly = true;
    cxGrid1->grid().rebuild();
    cxGrid1->view()->setWordWrap(false); // names are not broken over two lines
    lay->addWidget(cxGrid1, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // Enter confirms the current row. The cancel button below has autoDefault off, so it does not
    // take over the default role when it gets the focus.
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(btnOk);
    // the operator may also choose no template: nothing is printed
    auto* cancel = new QPushButton(QStringLiteral("Renunta"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(cancel);
    lay->addLayout(bottom);
    resize(640, 320);
}

TfrmAlegeTipizat::~TfrmAlegeTipizat() = default;

void TfrmAlegeTipizat::FormShow() {
    // centred on the desktop
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        // Subtracting the window's own centre gives its top left corner: in a free area of 1920 by
        // 1040 at the origin, a window of 640 by 320 goes to (959, 519) - (319, 159) = (640, 360).
        move(r.center() - rect().center());
    }
    fitColumns();
}

void TfrmAlegeTipizat::deschide(const QString& tipizat, bool moneda) {
    // The set is closed first so that the new parameters take effect when it opens again.
    if (dsTipizat.isActive()) dsTipizat.close();
    // The constructor may have run before a connection was available, so it is requested again
    // here.
    if (!dsTipizat.connection()) dsTipizat.setConnection(roleConnection(ConnectionRole::PgConn));
    dsTipizat.setParam("pTipizat", tipizat);
    dsTipizat.setParam("pMoneda", moneda);
    dsTipizat.open();
    fitColumns();
}

void TfrmAlegeTipizat::fitColumns() {
    // every title and value in full; the name column never narrower than a
    // usual template name
    grid::GridView& g = cxGrid1->grid();
    const QFontMetrics titleFm(cxGrid1->view()->header()->font());
    const QFontMetrics cellFm(cxGrid1->view()->font());
    for (int c = 0; c < g.columnCount(); ++c) {
        // Measures the caption as operatorCaption gives it, not the raw column title. A title 60
        // pixels wide asks for 80 and a widest value of 100 asks for 112, so the column gets 112,
        // or 180 if it is the name column.
        int w = titleFm.horizontalAdvance(grid::operatorCaption(g.column(c).caption, g.column(c).fieldName)) + 20; // room for the sort mark
        for (int r = 0; r < g.rowCount(); ++r) w = std::max(w, cellFm.horizontalAdvance(g.cellText(r, c)) + 12);
        if (c == 0) w = std::max(w, kMinNameWidth);
        g.setColumnWidth(c, w);
    }
    g.rebuild(); // the widget takes the new widths
}

namespace {
// Reads a row by its number, without moving the current record. It fills the same fields as
// randCurent, so a column added to TipizatAles has to be added in both.
TipizatAles tipizatLa(const Dataset& ds, int r) {
    TipizatAles t;
    t.tipizat = ds.valueAt(r, QStringLiteral("tipizat")).asString();
    t.raport = ds.valueAt(r, QStringLiteral("raport")).asString();
    t.den_raport = ds.valueAt(r, QStringLiteral("den_raport")).asString();
    t.r_java_service = ds.valueAt(r, QStringLiteral("r_java_service")).asString();
    t.da_nu_valuta = ds.valueAt(r, QStringLiteral("da_nu_valuta")).asBool();
    t.da_nu_r_java_service = ds.valueAt(r, QStringLiteral("da_nu_r_java_service")).asBool();
    t.da_nu_email = ds.valueAt(r, QStringLiteral("da_nu_email")).asBool();
    return t;
}

// Closes the chooser's set when the call ends, however it ends.
struct Closer {
    Dataset& ds;
    ~Closer() {
        if (ds.isActive()) ds.close();
    }
};
} // namespace

// Needs an open set with a current row; the callers check for an empty one. The result holds its
// own values and stays usable after the set is closed.
TipizatAles TfrmAlegeTipizat::randCurent() const {
    TipizatAles t;
    t.tipizat = dsTipizat.asString("tipizat");
    t.raport = dsTipizat.asString("raport");
    t.den_raport = dsTipizat.asString("den_raport");
    t.r_java_service = dsTipizat.asString("r_java_service");
    t.da_nu_valuta = dsTipizat.asBool("da_nu_valuta");
    t.da_nu_r_java_service = dsTipizat.asBool("da_nu_r_java_service");
    t.da_nu_email = dsTipizat.asBool("da_nu_email");
    return t;
}

std::optional<TipizatAles> TfrmAlegeTipizat::alegeTipizat(const QString& tipizat, bool moneda) {
    // Passes true, so an empty group still shows the dialog; the number of rows is dropped.
    return alege(tipizat, moneda, true).ales;
}

AlegereTipizat TfrmAlegeTipizat::alege(const QString& tipizat, bool moneda, bool intreabaCandGol) {
    TfrmAlegeTipizat& f = form<TfrmAlegeTipizat>();
    f.deschide(tipizat, moneda);
    Closer closer{f.dsTipizat};
    AlegereTipizat a;
    // Counted before the dialog. The navigator's refresh can change the set while the dialog is
    // open, which is why emptiness is tested again after Ok.
    a.randuri = f.dsTipizat.recordCount();
    // One row is taken without asking. With 3 rows the dialog opens and Ok takes the current one.
    // With 0 rows it opens only if intreabaCandGol is true, and even Ok then leaves `ales` without
    // a value. The conditions run left to right, so showModal is not called when no question is
    // wanted.
    if (a.randuri == 1)
        a.ales = f.randCurent();
    else if ((a.randuri > 1 || intreabaCandGol) && f.showModal() == QDialog::Accepted && !f.dsTipizat.isEmpty())
        a.ales = f.randCurent();
    return a;
}

QList<TipizatAles> TfrmAlegeTipizat::tipizate(const QString& tipizat, bool moneda) {
    TfrmAlegeTipizat& f = form<TfrmAlegeTipizat>();
    f.deschide(tipizat, moneda);
    Closer closer{f.dsTipizat};
    QList<TipizatAles> out;
    // The window serves only as holder of the dataset here and is not shown.
    for (int r = 0; r < f.dsTipizat.recordCount(); ++r) out.append(tipizatLa(f.dsTipizat, r));
    return out;
}

std::optional<TipizatAles> TfrmAlegeTipizat::arata(const QString& tipizat, bool moneda) {
    TfrmAlegeTipizat& f = form<TfrmAlegeTipizat>();
    f.deschide(tipizat, moneda);
    Closer closer{f.dsTipizat};
    // Emptiness is tested after the dialog, so an empty list is still shown, and Ok on it gives no
    // value.
    if (f.showModal() != QDialog::Accepted || f.dsTipizat.isEmpty()) return std::nullopt;
    return f.randCurent();
}

QIR_REGISTER_WINDOW(TfrmAlegeTipizat)

namespace {
// Takes the text from the function the constructor also uses, so the two cannot drift apart.
QIR_SQL_STATEMENT("app", "dsTipizat", TfrmAlegeTipizat::tipizatSql())
}

} // namespace qir
