#include "masterdata/accounts/FrmCont_fix_special.h"
#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"
#include "core/grid/GridWidget.h"

namespace qir {

static CodeListSpec windowSpec() {
    CodeListSpec s(QStringLiteral("frmCont_fix_spec"), QStringLiteral("Conturi fixe"), QStringLiteral("Cont_fix"),
                   QStringLiteral("cont_fix"), {QStringLiteral("functionalitate_conts")});
    s.sql =
        QStringLiteral("select * from cont_fix where functionalitate_conts like :pfunc order by functionalitate_conts");
    s.columns = {{QStringLiteral("functionalitate_conts"), QStringLiteral("functionalitate_conts"), 40},
                 {QStringLiteral("conts"), QStringLiteral("conts"), 7},
                 {QStringLiteral("conta"), QStringLiteral("conta"), 25}};
    s.readOnly = true;
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    return s;
}

TfrmCont_fix_spec::TfrmCont_fix_spec(QWidget* parent) : TCodeListWindow(windowSpec(), parent) {
    // browse only: no refresh either (the caller reopens it)
    gridWidget().setNavigatorButtons(grid::NavFirst | grid::NavPrior | grid::NavNext | grid::NavLast);
    ds().setParam(QStringLiteral("pfunc"), Value(QStringLiteral("%"))); // every function until a caller narrows it
    ds().beforeEdit += [](Dataset&) { throw UserError(QStringLiteral("Lista este doar pentru consultare!")); };
}

// Re-read only when the function changes: the list keeps its row otherwise.
void TfrmCont_fix_spec::readFunction(const QString& pattern) {
    const Value pfunc(pattern.isEmpty() ? QStringLiteral("%") : pattern);
    if (ds().isActive() && ds().param(QStringLiteral("pfunc")).asString() == pfunc.asString()) return;
    ds().setParam(QStringLiteral("pfunc"), pfunc);
    ds().close();
    ds().open();
}

void TfrmCont_fix_spec::applyPickParams(const PickParams& params) { readFunction(params.functie); }

// The list stays on the chosen row; shown for itself, it has every function.
void TfrmCont_fix_spec::endPick() { readFunction({}); }

std::optional<ContPereche> TfrmCont_fix_spec::alege(const QString& pfunc) {
    const std::optional<PickedRow> row = pick({win::TfrmCont_fix_spec, {.functie = pfunc}});
    if (!row) return std::nullopt;
    return ContPereche{
        row->value(QStringLiteral("conts")).asString(), row->value(QStringLiteral("conta")).asString(), {}, {}};
}

QIR_REGISTER_WINDOW(TfrmCont_fix_spec)

} // namespace qir
