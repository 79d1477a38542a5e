#pragma once
#include "app/door/WindowContracts.h"
// The chart of analytic accounts as a read-only pick list. An account is the
// pair (`conts`, `conta`): callers always copy both, some also
// `gr_chelt_ven_postc` and `moneda`.
//
// A pick narrows it to the accounts like `conts` (a LIKE pattern on the
// synthetic account, the caller supplies "%") and, with a currency, to the
// accounts in that currency or in "Lei":
//
//   pick({win::TfrmConta, {.conts = "5121%", .moneda = moneda}});
//   if (auto c = TfrmConta::alege("5121%", moneda)) ...;
//   TfrmConta::alegeIn(ds, "conts_gest", "conta_gest", "371%");
#include "app/families/CodeListWindow.h"
#include <optional>

namespace qir {

struct ContPereche {
    QString conts;
    QString conta;
    QString moneda;
    QString gr_chelt_ven_postc;
};

class TfrmConta : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmConta(QWidget* parent = nullptr);

    // Id of the account-pattern condition of the current pick in the grid's
    // filter (0: none); taken off when the pick ends.
    int vContsCondition() const { return m_vContsId; }

    // Shows the list modally, pre-filtered on the synthetic account (a LIKE
    // pattern; empty: the filter as it is) and, when a currency is given, on
    // accounts in that currency or in "Lei". The chosen account, or nothing
    // when the operator did not answer "Ok". The currency filter is dropped
    // afterwards; the account pattern is removed too so that the next caller
    // starts from the whole chart.
    static std::optional<ContPereche> alege(const QString& conts = {}, const QString& moneda = {});
    // The same, copying the pair into the current row of `ds` (put into edit
    // state, not posted). True when an account was chosen.
    static bool alegeIn(Dataset& ds, const QString& contsField, const QString& contaField, const QString& conts = {},
                        const QString& moneda = {});

protected:
    void FormShow() override;
    void applyPickParams(const PickParams& params) override;
    void endPick() override;

private:
    QString m_conts, m_moneda; // the current pick's account pattern and currency
    int m_vContsId = 0;
};

} // namespace qir
