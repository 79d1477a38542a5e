#pragma once
// The rates of one currency at one date (`curs`), edited in place: the rates
// window the document editors open after their currency picker when the
// currency has no rate at the document's date.
#include "app/door/WindowContracts.h"
#include "app/families/CodeListWindow.h"
#include <QDate>

namespace qir {

class Connection;

class TfrmMonedaCurs : public TCodeListWindow, public ExchangeRateWindow {
    Q_OBJECT
public:
    explicit TfrmMonedaCurs(QWidget* parent = nullptr);

    // ExchangeRateWindow
    std::optional<Decimal> rateAt(const QString& moneda, const QDate& dataCurs) override;

    // The currency and date the list shows (set by rateAt).
    QString moneda() const { return m_moneda; }
    QDate dataCurs() const { return m_dataCurs; }

protected:
    void reopen() override;
    void FormShow() override;

private:
    QString m_moneda;
    QDate m_dataCurs;
};

namespace invoices {
// The rate of `moneda` at `data`: the stored one, else the one the operator
// types and saves in the rates window; null when there is none.
Value rateOrAsk(Connection& c, const QString& moneda, const Value& data);
} // namespace invoices

} // namespace qir
