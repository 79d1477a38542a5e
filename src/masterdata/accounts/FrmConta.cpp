/*
 * Offers the chart of accounts as a read-only pick list that can be narrowed for one pick at a
 * time. The pick parameters are kept in members: the currency becomes a dataset filter at once,
 * while the account pattern waits until the window is shown and becomes a condition in the grid's
 * filter. Ending the pick takes both off again and clears the members, so nothing carries over to
 * the next caller. The static helpers wrap this cycle and return the chosen account or copy it
 * into a caller's dataset.
 */
#include "masterdata/accounts/FrmConta.h"
#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"
#include "core/grid/GridWidget.h"

namespace qir {

static CodeListSpec windowSpec() {
    CodeListSpec s(QStringLiteral("frmConta"), QStringLiteral("Conturi Analitice"), QStringLiteral("Conta"),
                   QStringLiteral("conta"), {QStringLiteral("conts"), QStringLiteral("conta")});
    s.columns = {{QStringLiteral("conts"), QStringLiteral("Conts"), 7},
                 {QStringLiteral("conta"), QStringLiteral("Conta"), 25},
                 {QStringLiteral("moneda"), QStringLiteral("Moneda"), 3},
                 {QStringLiteral("den_conta"), QStringLiteral("DenumireConta"), 50},
                 {QStringLiteral("gr_chelt_ven_postc"), QStringLiteral("GrCheltVenPostc"), 25},
                 {QStringLiteral("proc_deductibilitate"), QStringLiteral("%Ded")},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    s.readOnly = true;
    s.closing = ClosingCheck::None; // never in edit state
    s.filterRow = true;
    s.focus = ShowFocus::FilterRow;
    s.f2PressesOk = true;
    return s;
}

TfrmConta::TfrmConta(QWidget* parent) : TCodeListWindow(windowSpec(), parent) {
    // a pick list only: no row enters edit state
    ds().beforeEdit += [](Dataset&) { throw UserError(QStringLiteral("Lista este doar pentru consultare!")); };
}

// Relies on `applyPickParams` having stored the pattern before the window is shown. With no
// pattern it leaves the grid filter as it stands.
void TfrmConta::FormShow() {
    TCodeListWindow::FormShow();
    if (m_conts.isEmpty()) return;
    grid::GridFilter& f = grid().filter();
    // Showing the window twice within one pick would otherwise stack a second condition on the
    // first. With the pattern "5121%", just one Like condition on `conts` is present after each
    // show.
    if (m_vContsId) f.remove(m_vContsId);
    m_vContsId = f.add(QStringLiteral("conts"), grid::FilterOp::Like, Value(m_conts), m_conts);
    f.setActive(true);
    grid().applyFilter();
}

void TfrmConta::applyPickParams(const PickParams& params) {
    m_conts = params.conts;
    m_moneda = params.moneda;
    if (!m_moneda.isEmpty()) {
        const QString moneda = m_moneda;
        const QString lei = QStringLiteral("Lei");
        // The lambda holds its own copies of both texts, so it does not depend on `m_moneda`,
        // which `endPick` clears. For "EUR" it keeps rows in "EUR", "eur" or "Lei" and hides those
        // in "USD".
        ds().setFilter([moneda, lei](const Dataset& d, int row) {
            const QString m = d.sourceValue(row, d.fieldIndex(QStringLiteral("moneda"))).asString();
            return m.compare(moneda, Qt::CaseInsensitive) == 0 || m.compare(lei, Qt::CaseInsensitive) == 0;
        });
    }
}

// The next pick starts from the whole chart.
void TfrmConta::endPick() {
    // `m_moneda` tells whether this pick set a currency filter, so it has to be tested before it
    // is cleared below.
    if (!m_moneda.isEmpty()) ds().clearFilter();
    if (m_vContsId) {
        grid().filter().remove(m_vContsId);
        // Back to 0, meaning no condition, so that the next `FormShow` does not try to remove an
        // id that is already gone.
        m_vContsId = 0;
        grid().applyFilter();
    }
    m_conts.clear();
    m_moneda.clear();
}

std::optional<ContPereche> TfrmConta::alege(const QString& conts, const QString& moneda) {
    const std::optional<PickedRow> row = qir::pick({win::TfrmConta, {.conts = conts, .moneda = moneda}});
    if (!row) return std::nullopt;
    return ContPereche{row->value(QStringLiteral("conts")).asString(), row->value(QStringLiteral("conta")).asString(),
                       row->value(QStringLiteral("moneda")).asString(),
                       row->value(QStringLiteral("gr_chelt_ven_postc")).asString()};
}

// The dataset is touched only after an account was chosen: a cancelled pick neither puts the row
// into edit state nor changes a field. Currency and expense group are not copied; a caller that
// needs them uses `alege`.
bool TfrmConta::alegeIn(Dataset& ds, const QString& contsField, const QString& contaField, const QString& conts,
                        const QString& moneda) {
    const std::optional<ContPereche> c = alege(conts, moneda);
    if (!c) return false;
    if (!ds.isEditing()) ds.edit();
    ds.setValue(contsField, Value(c->conts));
    ds.setValue(contaField, Value(c->conta));
    return true;
}

QIR_REGISTER_WINDOW(TfrmConta)

} // namespace qir
