/*
 * Finds the exchange rate of a currency at a date, and asks the operator when none is stored.
 * rateOrAsk looks in the database first and opens the window only if that gives nothing. The
 * window's rateAt puts the currency and date in members before the pick, since reopen and FormShow
 * take the query parameters and the prefilled row from them.
 */
#include "invoices/dialogs/FrmMonedaCurs.h"
#include "app/door/WindowRegistry.h"
#include "app/families/CodeListLinks.h"
#include "app/families/DocRules.h"
#include "core/Dialogs.h"

namespace qir {

namespace {

const QString kCompletati = QStringLiteral("Completati cursul valutar al monedei la data documentului!");

CodeListSpec cursSpec() {
    CodeListSpec s(QStringLiteral("frmMonedaCurs"), QStringLiteral("Curs valutar"), QStringLiteral("Curs"),
                   QStringLiteral("curs"), {QStringLiteral("data_curs"), QStringLiteral("moneda")});
    s.sql = QStringLiteral("select * from curs where moneda = :moneda and data_curs = :data_curs "
                           "order by data_curs desc");
    s.columns = {{QStringLiteral("moneda"), QStringLiteral("Moneda"), 5},
                 {QStringLiteral("data_curs"), QStringLiteral("Data Curs"), 10},
                 {QStringLiteral("curs_bnr"), QStringLiteral("Curs BNR"), 12},
                 {QStringLiteral("curs_vinzare"), QStringLiteral("Curs Vanzare"), 12}};
    s.pickers = {listPicker(QStringLiteral("moneda"), win::TfrmMoneda, {{"moneda", "moneda"}})};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::ApasatiCommit;
    return s;
}

} // namespace

TfrmMonedaCurs::TfrmMonedaCurs(QWidget* parent) : TCodeListWindow(cursSpec(), parent) {
    setObjectName(QStringLiteral("frmMonedaCurs"));
}

void TfrmMonedaCurs::reopen() {
    if (ds().isEditing()) return; // a pending row survives a refused close
    ds().close();
    // An empty currency or an invalid date is bound as null. In SQL an equality with null matches
    // no row, so the list opens empty, and FormShow adds no row either.
    ds().setParam(QStringLiteral("moneda"), m_moneda.isEmpty() ? Value() : Value(m_moneda));
    ds().setParam(QStringLiteral("data_curs"), m_dataCurs.isValid() ? Value(m_dataCurs) : Value());
    ds().open();
}

void TfrmMonedaCurs::FormShow() {
    // The base class goes first, because the test below needs the list already loaded.
    TCodeListWindow::FormShow();
    // no rate of that currency at that date: one row for exactly them, to be typed
    if (ds().isEmpty() && !ds().isEditing() && !m_moneda.isEmpty() && m_dataCurs.isValid()) {
        // The row is only appended, not saved: for EUR at 5 March 2024 those two values are filled
        // in and the rates are left to the operator.
        ds().append();
        ds().setValue(QStringLiteral("data_curs"), m_dataCurs);
        ds().setValue(QStringLiteral("moneda"), m_moneda);
        dialogs().message(kCompletati);
    }
}

std::optional<Decimal> TfrmMonedaCurs::rateAt(const QString& moneda, const QDate& dataCurs) {
    // A window still open from an earlier use is closed, so that the pick shows it anew for this
    // currency and date.
    if (isVisible()) close();
    m_moneda = moneda;
    m_dataCurs = dataCurs;
    const std::optional<PickedRow> row = pickRow({.moneda = moneda});
    // a row typed but not saved goes with the window
    if (ds().isEditing()) ds().cancel();
    if (!row) return std::nullopt;
    // The picked row may be one that was typed and never saved. If no rate was stored, the cancel
    // above has left the dataset empty by now, and the isEmpty test turns that pick into no rate.
    const Value curs = row->value(QStringLiteral("curs_bnr"));
    // the row chosen must be one that is stored (a typed rate is saved first)
    if (curs.isNull() || ds().isEmpty()) return std::nullopt;
    return curs.asDecimal();
}

Value invoices::rateOrAsk(Connection& c, const QString& moneda, const Value& data) {
    const Value curs = docrules::rateAt(c, moneda, data);
    // Without a date there is nothing to ask for, so the null goes straight back.
    if (!curs.isNull() || data.isNull()) return curs;
    const std::optional<Decimal> typed =
        contractOf<ExchangeRateWindow>(win::TfrmMonedaCurs).rateAt(moneda, data.asDate());
    // A cancelled window gives a null Value, the same answer as for a missing date, so callers
    // need only one test.
    return typed ? Value(*typed) : Value();
}

QIR_REGISTER_WINDOW(TfrmMonedaCurs)

} // namespace qir
