/*
 * Lists the currencies and imports the central bank's exchange rates for a date typed in the top
 * bar. Both import commands hand their own step to a common runner, which checks the date,
 * supplies the connection, shows failures and, after success, announces the result and refreshes
 * an open rates window. The steps differ in which file they ask the client for and in how they
 * report a date that is too late. Limits on the date follow the database server's day, while the
 * box starts at the workstation's.
 */
#include "masterdata/accounts/FrmMoneda.h"
#include "masterdata/accounts/AccountService.h"

#include "app/services/DataModule.h"
#include "app/door/WindowRegistry.h"
#include "core/Connection.h"
#include "core/Dialogs.h"
#include "integrations/CursBnr.h"
#include "masterdata/accounts/AccountCodeLists.h"
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace qir {

namespace {

// Stands for "no date", since a `QDateEdit` cannot hold an invalid one. `dataCurs` and
// `setDataCurs` translate it in both directions, so 1 January 1900 itself cannot be chosen as a
// rate date.
const QDate kEmptyDate(1900, 1, 1);

CodeListSpec monedaSpec() {
    CodeListSpec s(QStringLiteral("frmMoneda"), QStringLiteral("Moneda"), QStringLiteral("Moneda"),
                   QStringLiteral("moneda"), {QStringLiteral("moneda")});
    s.columns = {{QStringLiteral("moneda"), QStringLiteral("Moneda"), 3},
                 {QStringLiteral("den_moneda"), QStringLiteral("Denumire Moneda"), 30},
                 {QStringLiteral("lim_sup_reg_inc_pl"), QStringLiteral("Limita Reglare")},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    return s;
}

// Uses the connection of the currency list itself, so rates are written where the list is read. A
// dataset without one ends the command with a message instead of a null dereference.
Connection& rateConnection(Dataset& ds) {
    if (Connection* c = ds.connection()) return *c;
    throw UserError(QStringLiteral("Nu exista conexiune la baza de date."));
}

} // namespace

TfrmMoneda::TfrmMoneda(QWidget* parent)
    : TCodeListWindow(monedaSpec(), parent), m_client(std::make_unique<BnrClient>()) {
    auto* lbl = new QLabel(QStringLiteral("Data Curs"), this);
    m_dataCurs = new QDateEdit(this);
    m_dataCurs->setObjectName(QStringLiteral("dtpDataCurs"));
    m_dataCurs->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_dataCurs->setCalendarPopup(true);
    // the earliest date stands for an empty box
    m_dataCurs->setMinimumDate(kEmptyDate);
    // Qt shows this text in place of the minimum date, which is why the minimum has to equal
    // `kEmptyDate`. It is a space because Qt takes an empty text to mean that there is no special
    // value.
    m_dataCurs->setSpecialValueText(QStringLiteral(" "));
    m_btnPreluare = new QPushButton(QStringLiteral("PreluareCursBNR"), this);
    m_btnPreluare->setObjectName(QStringLiteral("btnPreluareCursBNR"));
    m_btnPreluareOld = new QPushButton(QStringLiteral("PreluareCursBNR(old)"), this);
    m_btnPreluareOld->setObjectName(QStringLiteral("btnPreluareCursBNROld"));
    m_btnPreluareOld->setVisible(false);
    m_btnCurs = new QPushButton(QStringLiteral("Curs"), this);
    m_btnCurs->setObjectName(QStringLiteral("btnCurs"));
    // In a dialog, Qt makes push buttons auto-default, and Enter could then start an import by
    // accident.
    for (QPushButton* b : {m_btnPreluare, m_btnPreluareOld, m_btnCurs}) b->setAutoDefault(false);
    topBar()->insertWidget(0, lbl);
    topBar()->insertWidget(1, m_dataCurs);
    topBar()->insertWidget(2, m_btnPreluare);
    topBar()->insertWidget(3, m_btnPreluareOld);
    topBar()->insertWidget(4, m_btnCurs);
    // The commands can throw, for instance on an empty date, so each click runs inside
    // `runGuarded`.
    connect(m_btnPreluare, &QPushButton::clicked, this, [this] { runGuarded([this] { preluareCursBNR(); }); });
    connect(m_btnPreluareOld, &QPushButton::clicked, this, [this] { runGuarded([this] { preluareCursBNROld(); }); });
    connect(m_btnCurs, &QPushButton::clicked, this, [this] { runGuarded([this] { showCurs(); }); });
}

// Defined here and not in the header, where `BnrClient` is only declared: `unique_ptr` needs the
// complete type to delete it.
TfrmMoneda::~TfrmMoneda() = default;

QDate TfrmMoneda::dataCurs() const {
    const QDate d = m_dataCurs->date();
    return d == kEmptyDate ? QDate() : d;
}

void TfrmMoneda::setDataCurs(const QDate& d) { m_dataCurs->setDate(d.isValid() ? d : kEmptyDate); }

// Each show puts today's date back in the box, replacing whatever was left there before.
void TfrmMoneda::FormShow() {
    setDataCurs(QDate::currentDate());
    TCodeListWindow::FormShow();
}

// Asks the database anew on each call, so a wrong workstation clock does not shift the limits on
// the import date.
QDate TfrmMoneda::serverDate() { return AccountService(rateConnection(ds())).serverDate(); }

// Every refusal in this step is thrown as `CursBnrError`, which `importRates` shows before it ends
// the command without announcing success. The date limit is tested before the client is asked, so
// a date too far ahead causes no download.
void TfrmMoneda::preluareCursBNR() {
    importRates([this](Connection& conn, const QDate& d, const QString& shown) {
        // The bank publishes a day's rates that day; nothing exists beyond tomorrow.
        if (d > serverDate().addDays(1))
            throw CursBnrError(CursBnrError::Kind::NoRates,
                               QStringLiteral("Pentru %1 nu exista curs valutar BNR.").arg(shown));
        // Rates are stored only under the day the bank published them for:
        // before today's publication (or on a day without one) the latest
        // file is another day's, and that day's rates are not this one's.
        const CursBnrZi zi = m_client->ratesValidOn(d);
        // The client may answer with an earlier day's rates. Asked for Sunday the 8th and given
        // Friday the 6th, the step stores nothing and names the 6th in its message.
        if (zi.data != d) {
            // Separates "not yet" from "never": if the server's day is the 12th, a missing 12th or
            // 13th may still be published, while a missing 8th is reported as a day without rates.
            if (d >= serverDate())
                throw CursBnrError(CursBnrError::Kind::NoRates,
                                   QStringLiteral("BNR nu a publicat inca cursul valutar pentru %1 (ultimul curs "
                                                  "publicat este cel din %2).")
                                       .arg(shown, cursDateText(zi.data)));
            throw CursBnrError(CursBnrError::Kind::NoRates,
                               QStringLiteral("Pentru %1 nu exista curs valutar BNR (ultimul curs publicat inainte "
                                              "este cel din %2).")
                                   .arg(shown, cursDateText(zi.data)));
        }
        // `zi.data` equals the chosen date from here on, so the rates are stored under the day
        // they were published for.
        storeCursBnr(conn, zi.data, zi);
        return true;
    });
}

void TfrmMoneda::preluareCursBNROld() {
    importRates([this](Connection& conn, const QDate& d, const QString& shown) {
        // The same limit as in `preluareCursBNR`, written the other way round: on the 10th, the
        // 11th passes and the 12th is refused. Here the step shows the message itself and returns
        // false, so the runner adds nothing.
        if (d.addDays(-1) > serverDate()) {
            dialogs().message(QStringLiteral("Pentru ") + shown + QStringLiteral(" nu exista curs valutar BNR."));
            return false;
        }
        const QByteArray text = m_client->previousDayFile(d);
        storeCursBnrFile(conn, d, text);
        return true;
    });
}

// The empty date is refused before the `try`, so that `UserError` leaves this method and is
// handled by the caller. Errors of the client and of the database are shown here and do not reach
// the caller.
void TfrmMoneda::importRates(const std::function<bool(Connection&, const QDate&, const QString&)>& step) {
    const QDate d = dataCurs();
    if (!d.isValid()) throw UserError(QStringLiteral("Data curs trebuie completata."));
    BusyCursor busy;
    const QString shown = cursDateText(d);
    try {
        // False means that the step has already told the operator why nothing was stored, so
        // neither the success message nor the refresh may follow.
        if (!step(rateConnection(ds()), d, shown)) return;
    } catch (const CursBnrError& e) {
        dialogs().error(e.text());
        return;
    } catch (const DbError& e) {
        dialogs().error(e.message());
        return;
    }
    // Reached only when the step returned true; a caught error returns above.
    dialogs().message(QStringLiteral("S-au actualizat cursurile valutare pentru data ") + shown);
    refreshCurs();
}

void TfrmMoneda::refreshCurs() {
    // an open rates window shows the new rates at once
    TfrmCurs::reciteste();
}

void TfrmMoneda::showCurs() { TfrmCurs::arataCurs(value(QStringLiteral("moneda")), this); }

QIR_REGISTER_WINDOW(TfrmMoneda)

} // namespace qir
