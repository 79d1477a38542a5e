/*
 * Three small windows that have LaunchService issue stock vouchers in one step. The two launch
 * windows share one base: it fills a list of target dates when shown and, on OK, hands the chosen
 * date, the kind of voucher and the operator's gEmitent to the service, then closes. The
 * handover-note window takes its day from a date box instead and stays open after telling the
 * number of the voucher. All the calls run on the ConQIR connection, and the OK buttons reach ok()
 * through runGuarded.
 */
#include "production/FrmEmitereColectiva.h"
#include "production/WindowParts.h"
#include "production/LaunchService.h"
#include "app/door/WindowRegistry.h"
#include "core/Connection.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace qir {

namespace {

QLabel* bold(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    // font() can only be read, so a copy is made bold and set back on the label.
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}
// "OK" beside "Renunta", which closes the window and issues nothing.
QHBoxLayout* okCancelRow(Form* f, QPushButton* ok) {
    // The row has no parent yet: the caller must add it to its root layout, which then owns it.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    auto* cancel = production::button(f, QStringLiteral("Renunta"), QStringLiteral("btnRenunta"));
    QObject::connect(cancel, &QPushButton::clicked, f, [f] { f->close(); });
    row->addWidget(cancel);
    return row;
}
} // namespace

// ----------------------------------------------------------------- launches

TfrmEmitLans::TfrmEmitLans(const QString& name, const QString& title, const QString& kind, const QString& listLabel)
    : Form(name), m_kind(kind) {
    setWindowTitle(title);
    auto* root = new QVBoxLayout(this);
    // Only this line of the heading depends on the kind. Any value other than "BC" is taken as a
    // transfer, here and in ok().
    root->addWidget(bold(kind == QLatin1String("BC") ? QStringLiteral("SE VA EMITE UN BON DE CONSUM PE")
                                                     : QStringLiteral("SE VA EMITE UN BON DE TRANSFER PE"),
                         this));
    root->addWidget(bold(QStringLiteral("MAGAZIA IMPLICITA A EMITENTULUI"), this));
    root->addWidget(bold(QStringLiteral("CUMULAT PE LOCATII DIN TABELA PRODUS"), this));
    root->addWidget(new QLabel(listLabel, this));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstlans"));
    // Several rows can be marked at once, so ok() has to check that exactly one is.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    root->addWidget(m_list, 1);
    auto* b = production::button(this, QStringLiteral("OK"), QStringLiteral("BitBtn2"));
    root->addLayout(okCancelRow(this, b));
    connect(b, &QPushButton::clicked, this, [this] { runGuarded([this] { ok(); }); });
    resize(380, 420);
}

void TfrmEmitLans::FormShow() {
    BusyCursor busy;
    // Emptied first, so that showing the window again does not list the dates twice.
    m_list->clear();
    for (const QDate& d : LaunchService(*roleConnection(ConnectionRole::ConQIR)).targetDatesWithoutVoucher()) {
        auto* it = new QListWidgetItem(d.toString(QStringLiteral("dd.MM.yyyy")), m_list);
        // The text is for the operator; selectDates() and ok() work with this QDate, so neither
        // has to parse the text back.
        it->setData(Qt::UserRole, d);
    }
}

QStringList TfrmEmitLans::dates() const {
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i) out << m_list->item(i)->text();
    return out;
}

// Sets every row, not just the matching ones: a row whose date is not in the list loses its
// selection, a date without a row is passed over, and an empty list clears the selection.
void TfrmEmitLans::selectDates(const QList<QDate>& dates) {
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setSelected(dates.contains(m_list->item(i)->data(Qt::UserRole).toDate()));
}

void TfrmEmitLans::ok() {
    // Declared first, so its destructor runs last on each way out of ok(): after the two refusals,
    // after the final message and when issueCollective() throws. A wrong selection therefore also
    // closes the window.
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
        // The inner block ends the busy cursor before the message waits for the operator.
        BusyCursor busy;
        LaunchService(*roleConnection(ConnectionRole::ConQIR))
            .issueCollective(m_kind == QLatin1String("BC") ? LaunchService::CollectiveKind::Consumption
                                                           : LaunchService::CollectiveKind::Transfer,
                             sel[0]->data(Qt::UserRole).toDate(), profile().gEmitent);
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
    m_date = production::dateEdit(this, QStringLiteral("DateTimePicker1"));
    row->addWidget(m_date);
    row->addStretch(1);
    root->addLayout(row);
    auto* b = production::button(this, QStringLiteral("OK"), QStringLiteral("BitBtn2"));
    root->addLayout(okCancelRow(this, b));
    // The number returned by ok() is dropped here; it serves a direct caller.
    connect(b, &QPushButton::clicked, this, [this] { runGuarded([this] { ok(); }); });
    resize(380, 200);
}

// Each showing puts the box back on today, so setDate() has to come after the showing to count.
void TfrmEmitBCdinNP::FormShow() { m_date->setDate(QDate::currentDate()); }

void TfrmEmitBCdinNP::setDate(const QDate& d) { m_date->setDate(d); }

QString TfrmEmitBCdinNP::ok() {
    QString nr;
    {
        BusyCursor busy;
        // the function links the notes it used to the voucher itself
        nr = LaunchService(*roleConnection(ConnectionRole::ConQIR))
                 .issueVoucherFromHandoverNotes(m_date->date(), profile().gEmitent);
    }
    dialogs().message(QStringLiteral("S-a emis BC ") + nr);
    return nr;
}

QIR_REGISTER_WINDOW(TfrmEmitBCLans)
QIR_REGISTER_WINDOW(TfrmEmitBTLans)
QIR_REGISTER_WINDOW(TfrmEmitBCdinNP)

} // namespace qir
