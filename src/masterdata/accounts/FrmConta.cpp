#include "masterdata/accounts/FrmConta.h"
#include "app/WindowRegistry.h"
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

void TfrmConta::FormShow() {
    TCodeListWindow::FormShow();
    if (vConts.isEmpty()) return;
    grid::GridFilter& f = grid().filter();
    if (m_vContsId) f.remove(m_vContsId);
    m_vContsId = f.add(QStringLiteral("conts"), grid::FilterOp::Like, Value(vConts), vConts);
    f.setActive(true);
    grid().applyFilter();
}

void TfrmConta::FormClose() { vConts.clear(); }

std::optional<ContPereche> TfrmConta::alege(const QString& conts, const QString& moneda) {
    TfrmConta& w = form<TfrmConta>();
    w.vConts = conts;
    if (!moneda.isEmpty()) {
        const QString lei = QStringLiteral("Lei");
        w.ds().setFilter([moneda, lei](const Dataset& d, int row) {
            const QString m = d.sourceValue(row, d.fieldIndex(QStringLiteral("moneda"))).asString();
            return m.compare(moneda, Qt::CaseInsensitive) == 0 || m.compare(lei, Qt::CaseInsensitive) == 0;
        });
    }
    const bool ok = w.pick();
    std::optional<ContPereche> out;
    if (ok && !w.ds().isEmpty())
        out = ContPereche{w.value(QStringLiteral("conts")).asString(), w.value(QStringLiteral("conta")).asString(),
                          w.value(QStringLiteral("moneda")).asString(),
                          w.value(QStringLiteral("gr_chelt_ven_postc")).asString()};
    if (!moneda.isEmpty()) w.ds().clearFilter();
    if (!conts.isEmpty() && w.m_vContsId) {
        w.grid().filter().remove(w.m_vContsId);
        w.m_vContsId = 0;
        w.grid().applyFilter();
    }
    w.vConts.clear();
    return out;
}

bool TfrmConta::alegeIn(Dataset& ds, const QString& contsField, const QString& contaField, const QString& conts,
                        const QString& moneda) {
    const std::optional<ContPereche> c = alege(conts, moneda);
    if (!c) return false;
    if (!ds.isEditing()) ds.edit();
    ds.setValue(contsField, Value(c->conts));
    ds.setValue(contaField, Value(c->conta));
    return true;
}

std::optional<AccountPair> TfrmConta::pickAccountPair(const QString& conts, const QString& moneda) {
    const std::optional<ContPereche> c = alege(conts, moneda);
    if (!c) return std::nullopt;
    return AccountPair{c->conts, c->conta};
}

QIR_REGISTER_WINDOW(TfrmConta)

} // namespace qir
