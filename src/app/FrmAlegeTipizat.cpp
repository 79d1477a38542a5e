/*
 * Lets the operator choose one print template for a document kind and currency flag, without a
 * dialog when just one row fits. alegeTipizat drives the run: deschide binds the two parameters
 * and opens dsTipizat, the dialog is shown if needed, randCurent copies the current row, and the
 * dataset is closed on the way out. The grid, the navigator buttons and randCurent all work on the
 * current row of dsTipizat. deschide has to run before the dialog is shown, as FormShow does not
 * open the dataset.
 */
#include "app/FrmAlegeTipizat.h"
#include "core/SqlCatalog.h"
#include "core/Session.h"
#include "app/WindowRegistry.h"
#include "core/DatasetModel.h"
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace qir {

// The constructor and the statement registration at the end both take the text from here, so the
// two stay equal. With select * randCurent can read fields such as r_java_service that the grid
// does not show.
QString TfrmAlegeTipizat::tipizatSql() {
    return QStringLiteral("select * from raport_tipizate where tipizat = :pTipizat "
                          "and da_nu_valuta = :pMoneda and not discontinued order by den_raport");
}

TfrmAlegeTipizat::TfrmAlegeTipizat() : Form(QStringLiteral("frmAlegeTipizat")) {
    setWindowTitle(QStringLiteral("Alegere tipizat"));
    dsTipizat.setObjectName(QStringLiteral("dsTipizat"));
    dsTipizat.setParent(this);
    dsTipizat.setSql(tipizatSql());
    dsTipizat.setConnection(roleConnection(ConnectionRole::PgConn));

    // The grid's columns; the other columns of the table stay hidden.
    static const std::pair<const char*, const char*> shown[] = {
        {"den_raport", "DenumireRaport"}, {"raport", "Raport"}, {"tipizat", "Tipizat"},
        {"da_nu_valuta", "Valuta"},       {"da_nu_email", "Email"}, {"discontinued", "Inactiv"}};
    QStringList columns;
    for (const auto& [field, title] : shown) {
        dsTipizat.addField(QString::fromLatin1(field), FieldType::Unknown, QString::fromUtf8(title));
        dsTipizat.setReadOnly(QString::fromLatin1(field));
        columns << QString::fromLatin1(field);
    }

    auto* lay = new QVBoxLayout(this);
    cxGrid1 = new QTableView(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    m_model = new DatasetModel(&dsTipizat, this);
    // The order counts: den_raport comes first and so is grid column 0, the one fitColumns widens.
    m_model->setColumns(columns);
    cxGrid1->setModel(m_model);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    cxGrid1->verticalHeader()->setVisible(false);
    // one line per template; names are not broken over two lines
    cxGrid1->setWordWrap(false);
    cxGrid1->verticalHeader()->setDefaultSectionSize(cxGrid1->fontMetrics().height() + 6);
    lay->addWidget(cxGrid1, 1);

    // Navigator: moving only (no insert or delete).
    auto* bottom = new QHBoxLayout;
    auto nav = [&](const char* name, const char* text, auto move) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromUtf8(text));
        connect(b, &QToolButton::clicked, this, [this, move] {
            // On a closed or empty dataset the click does nothing, so move runs just when there is
            // a row to stand on.
            if (!dsTipizat.isActive() || dsTipizat.isEmpty()) return;
            move(dsTipizat);
        });
        bottom->addWidget(b);
    };
    nav("navFirst", "|<", [](Dataset& d) { d.first(); });
    nav("navPrior", "<", [](Dataset& d) { d.prior(); });
    nav("navNext", ">", [](Dataset& d) { d.next(); });
    nav("navLast", ">|", [](Dataset& d) { d.last(); });
    bottom->addStretch(1);
    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(btnOk);
    lay->addLayout(bottom);

    // The grid's selection and the dataset's current row follow each other.
    connect(cxGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur) {
                if (cur.isValid() && dsTipizat.isActive() && dsTipizat.recNo() != cur.row())
                    dsTipizat.moveTo(cur.row());
            });
    // Both handlers act only on a difference, which ends the round trip: a click on row 3 moves
    // the dataset to 3, and the answering signal finds the grid already there.
    connect(&dsTipizat, &Dataset::currentChanged, this, [this](int row) {
        if (row >= 0 && cxGrid1->currentIndex().row() != row)
            cxGrid1->setCurrentIndex(m_model->index(row, 0));
    });
    resize(640, 320);
}

TfrmAlegeTipizat::~TfrmAlegeTipizat() = default;

void TfrmAlegeTipizat::FormShow() {
    // centred on the desktop
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        move(r.center() - rect().center());
    }
    fitColumns();
    // recNo may be below zero; the selection then starts at row 0.
    if (dsTipizat.isActive() && !dsTipizat.isEmpty())
        cxGrid1->setCurrentIndex(m_model->index(std::max(0, dsTipizat.recNo()), 0));
}

void TfrmAlegeTipizat::deschide(const QString& tipizat, bool moneda) {
    // Closing first makes the open below run the statement with the new parameters instead of
    // keeping the rows of an earlier call.
    if (dsTipizat.isActive()) dsTipizat.close();
    if (!dsTipizat.connection()) dsTipizat.setConnection(roleConnection(ConnectionRole::PgConn));
    dsTipizat.setParam("pTipizat", tipizat);
    dsTipizat.setParam("pMoneda", moneda);
    dsTipizat.open();
    fitColumns();
}

void TfrmAlegeTipizat::fitColumns() {
    // every title and value in full; the name column never narrower than a
    // usual template name
    cxGrid1->resizeColumnsToContents();
    // A name column fitted to 150 pixels is widened to 180, while one of 240 keeps its width.
    if (cxGrid1->columnWidth(0) < kMinNameWidth) cxGrid1->setColumnWidth(0, kMinNameWidth);
}

// Copies the values out, so the result outlives the closing of dsTipizat.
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
    TfrmAlegeTipizat& f = form<TfrmAlegeTipizat>();
    f.deschide(tipizat, moneda);
    // The destructor closes the dataset on each way out, exceptions included. It runs after the
    // return value is built, so randCurent still reads an open dataset.
    struct Closer {
        Dataset& ds;
        ~Closer() {
            if (ds.isActive()) ds.close();
        }
    } closer{f.dsTipizat};
    // One match needs no choice; no rows or several lead to the dialog.
    if (f.dsTipizat.recordCount() == 1) return f.randCurent();
    if (f.showModal() != QDialog::Accepted) return std::nullopt;
    // Ok on an empty list has no row to copy, so it counts as no choice.
    if (f.dsTipizat.isEmpty()) return std::nullopt;
    return f.randCurent();
}

QIR_REGISTER_WINDOW(TfrmAlegeTipizat)

namespace {
QIR_SQL_STATEMENT("app", "dsTipizat", TfrmAlegeTipizat::tipizatSql())
}

} // namespace qir
