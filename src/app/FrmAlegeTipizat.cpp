#include "app/FrmAlegeTipizat.h"
#include "app/DataModule.h"
#include "app/WindowRegistry.h"
#include <QAbstractTableModel>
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

// The grid's view of dsTipizat: the shown columns, read-only, the current
// row following the selection.
class TfrmAlegeTipizat::Model : public QAbstractTableModel {
public:
    Model(Dataset* ds, QObject* parent) : QAbstractTableModel(parent), m_ds(ds) {
        connect(ds, &Dataset::rowsReset, this, [this] {
            beginResetModel();
            endResetModel();
        });
    }
    struct Col {
        QString field, title;
    };
    QList<Col> cols{{"den_raport", "DenumireRaport"}, {"raport", "Raport"},
                    {"tipizat", "Tipizat"},       {"da_nu_valuta", "Valuta"},
                    {"da_nu_email", "Email"},     {"discontinued", "Inactiv"}};

    int rowCount(const QModelIndex& p) const override {
        return p.isValid() || !m_ds->isActive() ? 0 : m_ds->recordCount();
    }
    int columnCount(const QModelIndex& p) const override { return p.isValid() ? 0 : cols.size(); }
    QVariant data(const QModelIndex& i, int role) const override {
        if (!i.isValid() || !m_ds->isActive()) return {};
        const Value v = m_ds->valueAt(i.row(), cols[i.column()].field);
        const bool isBool = cols[i.column()].field.startsWith("da_nu_") ||
                            cols[i.column()].field == QLatin1String("discontinued");
        if (isBool) {
            if (role == Qt::CheckStateRole) return v.asBool() ? Qt::Checked : Qt::Unchecked;
            return {};
        }
        if (role == Qt::DisplayRole) return v.asString();
        return {};
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && s >= 0 && s < cols.size())
            return cols[s].title;
        return QAbstractTableModel::headerData(s, o, role);
    }
    bool setHeaderData(int s, Qt::Orientation o, const QVariant& v, int role) override {
        if (o != Qt::Horizontal || role != Qt::DisplayRole || s < 0 || s >= cols.size())
            return false;
        cols[s].title = v.toString();
        emit headerDataChanged(o, s, s);
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex& i) const override {
        return i.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

private:
    Dataset* m_ds;
};

QString TfrmAlegeTipizat::tipizatSql() {
    return QStringLiteral("select * from raport_tipizate where tipizat = :pTipizat "
                          "and da_nu_valuta = :pMoneda and not discontinued order by den_raport");
}

TfrmAlegeTipizat::TfrmAlegeTipizat() : Form(QStringLiteral("frmAlegeTipizat")) {
    setWindowTitle(QStringLiteral("Alegere tipizat"));
    dsTipizat.setObjectName(QStringLiteral("dsTipizat"));
    dsTipizat.setParent(this);
    dsTipizat.setSql(tipizatSql());
    if (dmQIR) dsTipizat.setConnection(&dmQIR->pgConn);

    auto* lay = new QVBoxLayout(this);
    cxGrid1 = new QTableView(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    m_model = new Model(&dsTipizat, this);
    cxGrid1->setModel(m_model);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    cxGrid1->verticalHeader()->setVisible(false);
    lay->addWidget(cxGrid1, 1);

    // Navigator: moving only (no insert or delete).
    auto* bottom = new QHBoxLayout;
    auto nav = [&](const char* name, const char* text, auto move) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromUtf8(text));
        connect(b, &QToolButton::clicked, this, [this, move] {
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
    if (dsTipizat.isActive() && !dsTipizat.isEmpty())
        cxGrid1->setCurrentIndex(m_model->index(std::max(0, dsTipizat.recNo()), 0));
}

void TfrmAlegeTipizat::deschide(const QString& tipizat, bool moneda) {
    if (dsTipizat.isActive()) dsTipizat.close();
    if (!dsTipizat.connection() && dmQIR) dsTipizat.setConnection(&dmQIR->pgConn);
    dsTipizat.setParam("pTipizat", tipizat);
    dsTipizat.setParam("pMoneda", moneda);
    dsTipizat.open();
}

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
    struct Closer {
        Dataset& ds;
        ~Closer() {
            if (ds.isActive()) ds.close();
        }
    } closer{f.dsTipizat};
    if (f.dsTipizat.recordCount() == 1) return f.randCurent();
    if (f.showModal() != QDialog::Accepted) return std::nullopt;
    if (f.dsTipizat.isEmpty()) return std::nullopt;
    return f.randCurent();
}

QIR_REGISTER_WINDOW(TfrmAlegeTipizat)

} // namespace qir
