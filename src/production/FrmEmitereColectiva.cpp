#include "production/FrmEmitereColectiva.h"
#include "production/WindowParts.h"
#include "app/WindowRegistry.h"
#include "core/Connection.h"
#include "core/Dialogs.h"
#include "core/Params.h"
#include "core/Result.h"
#include "core/Session.h"
#include "core/SqlCatalog.h"
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace qir {

namespace {
const QString kDates = QStringLiteral(
    "select distinct data_pentru_care_se_lanseaza from lans where data_lansare in "
    "(select data_lansare from lans_prod where data_emitere_bon is null) order by 1");
const QString kIssueBC = QStringLiteral("select * from o_productie_lansare_BC_cumulat_loc(:data_lans, :emitent)");
const QString kIssueBT = QStringLiteral("select * from o_productie_lansare_BT_cumulat_loc(:data_lans, :emitent)");
const QString kIssueFromNP =
    QStringLiteral("select vnr_bc from o_productie_lansare_bc_din_np(:pdata_lansare, :pemitent)");
QIR_SQL_STATEMENT("production", "emitere/datesWithoutVoucher", kDates)
QIR_SQL_STATEMENT("production", "emitere/o_productie_lansare_bc_cumulat_loc", kIssueBC,
                  "o_productie_lansare_bc_cumulat_loc")
QIR_SQL_STATEMENT("production", "emitere/o_productie_lansare_bt_cumulat_loc", kIssueBT,
                  "o_productie_lansare_bt_cumulat_loc")
QIR_SQL_STATEMENT("production", "emitere/o_productie_lansare_bc_din_np", kIssueFromNP,
                  "o_productie_lansare_bc_din_np")


QLabel* bold(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}
} // namespace

// ----------------------------------------------------------------- launches

TfrmEmitLans::TfrmEmitLans(const QString& name, const QString& title, const QString& kind, const QString& listLabel)
    : Form(name), m_kind(kind) {
    setWindowTitle(title);
    auto* root = new QVBoxLayout(this);
    root->addWidget(bold(kind == QLatin1String("BC") ? QStringLiteral("SE VA EMITE UN BON DE CONSUM PE")
                                                     : QStringLiteral("SE VA EMITE UN BON DE TRANSFER PE"),
                         this));
    root->addWidget(bold(QStringLiteral("MAGAZIA IMPLICITA A EMITENTULUI"), this));
    root->addWidget(bold(QStringLiteral("CUMULAT PE LOCATII DIN TABELA PRODUS"), this));
    root->addWidget(new QLabel(listLabel, this));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstlans"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    root->addWidget(m_list, 1);
    auto* b = production::button(this, QStringLiteral("OK"), QStringLiteral("BitBtn2"));
    root->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this] { runGuarded([this] { ok(); }); });
    resize(380, 420);
}

void TfrmEmitLans::FormShow() {
    BusyCursor busy;
    m_list->clear();
    const Result r = roleConnection(ConnectionRole::ConQIR)->exec(kDates);
    for (int i = 0; i < r.rowCount(); ++i) {
        auto* it = new QListWidgetItem(r.value(i, 0).asDate().toString(QStringLiteral("dd.MM.yyyy")), m_list);
        it->setData(Qt::UserRole, r.value(i, 0).asDate());
    }
}

QStringList TfrmEmitLans::dates() const {
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i) out << m_list->item(i)->text();
    return out;
}

void TfrmEmitLans::selectDates(const QList<QDate>& dates) {
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setSelected(dates.contains(m_list->item(i)->data(Qt::UserRole).toDate()));
}

void TfrmEmitLans::ok() {
    struct CloseAtEnd {
        Form* f;
        ~CloseAtEnd() { f->close(); }
    } closeAtEnd{this};
    const QList<QListWidgetItem*> sel = m_list->selectedItems();
    if (sel.size() > 1) {
        dialogs().message(QStringLiteral("Selectati o data pentru care se lanseaza! "));
        return;
    }
    if (sel.isEmpty()) {
        dialogs().message(QStringLiteral("Nu ati selectat nici o data pentru care se lanseaza!"));
        return;
    }
    {
        BusyCursor busy;
        Params p;
        p.set(QStringLiteral("data_lans"), Value(QDateTime(sel[0]->data(Qt::UserRole).toDate(), QTime(0, 0))));
        p.set(QStringLiteral("emitent"), Value(profile().gEmitent));
        roleConnection(ConnectionRole::ConQIR)->exec(m_kind == QLatin1String("BC") ? kIssueBC : kIssueBT, p);
    }
    dialogs().message(QStringLiteral("OK!"));
}

TfrmEmitBCLans::TfrmEmitBCLans()
    : TfrmEmitLans(QStringLiteral("frmEmitBCLans"), QStringLiteral("Emitere BC colectiv"), QStringLiteral("BC"),
                   QStringLiteral("Date de lansare fara BC emise!")) {}

TfrmEmitBTLans::TfrmEmitBTLans()
    : TfrmEmitLans(QStringLiteral("frmEmitBTLans"), QStringLiteral("Emitere Bon de Transfer din Plan"),
                   QStringLiteral("BT"), QStringLiteral("Date de lansare fara BT emise!")) {}

// ----------------------------------------------------------------- handover notes

TfrmEmitBCdinNP::TfrmEmitBCdinNP() : Form(QStringLiteral("frmEmitBCdinNP")) {
    setWindowTitle(QStringLiteral("Emitere Bon Consum din Note de Predare"));
    auto* root = new QVBoxLayout(this);
    root->addWidget(bold(QStringLiteral("SE VA EMITE UN BON DE CONSUM CUMULAT"), this));
    root->addWidget(bold(QStringLiteral("PE MAGAZIA IMPLICITA A EMITENTULUI"), this));
    root->addWidget(bold(QStringLiteral(" DIN NOTELE DE PREDARE ALE ZILEI SELECTATE"), this));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("La data:"), this));
    m_date = new QDateEdit(QDate::currentDate(), this);
    m_date->setObjectName(QStringLiteral("DateTimePicker1"));
    m_date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_date->setCalendarPopup(true);
    row->addWidget(m_date);
    row->addStretch(1);
    root->addLayout(row);
    auto* b = production::button(this, QStringLiteral("OK"), QStringLiteral("BitBtn2"));
    root->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this] { runGuarded([this] { ok(); }); });
    resize(380, 200);
}

void TfrmEmitBCdinNP::FormShow() { m_date->setDate(QDate::currentDate()); }

void TfrmEmitBCdinNP::setDate(const QDate& d) { m_date->setDate(d); }

QString TfrmEmitBCdinNP::ok() {
    QString nr;
    {
        BusyCursor busy;
        Params p;
        p.set(QStringLiteral("pdata_lansare"), Value(QDateTime(m_date->date(), QTime(0, 0))));
        p.set(QStringLiteral("pemitent"), Value(profile().gEmitent));
        // the function links the notes it used to the voucher itself
        nr = roleConnection(ConnectionRole::ConQIR)->scalar(kIssueFromNP, p).asString();
    }
    dialogs().message(QStringLiteral("S-a emis BC ") + nr);
    return nr;
}

QIR_REGISTER_WINDOW(TfrmEmitBCLans)
QIR_REGISTER_WINDOW(TfrmEmitBTLans)
QIR_REGISTER_WINDOW(TfrmEmitBCdinNP)

} // namespace qir
