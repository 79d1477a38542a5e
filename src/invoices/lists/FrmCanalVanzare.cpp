/*
 * Describes two editable one-table lists, the channels and their groups, as specs from which the
 * base list window is built. Each constructor hands its spec to TCodeListWindow and adds nothing,
 * so whatever differs between the two windows is set in the spec functions. The channel list leads
 * to the group list through its picker.
 */
#include "invoices/lists/FrmCanalVanzare.h"
#include "app/door/WindowRegistry.h"
#include "app/families/CodeListLinks.h"

namespace qir {

namespace {

CodeListSpec canalSpec() {
    CodeListSpec s(QStringLiteral("frmCanal_vanzare"), QStringLiteral("Canale de vanzare"),
                   QStringLiteral("Canal_vanzare"), QStringLiteral("canal_vanzare"), {QStringLiteral("canal_vanzare")});
    s.columns = {{QStringLiteral("canal_vanzare"), QStringLiteral("CanalVanzare"), 30},
                 {QStringLiteral("gr_canal_vanzare"), QStringLiteral("GrupaCanalVanzare"), 30}};
    // The pair reads source column, then target column: the picked group's name lands in the
    // channel's own gr_canal_vanzare.
    s.pickers = {listPicker(QStringLiteral("gr_canal_vanzare"), win::TfrmGr_canal_vanzare,
                            {{"gr_canal_vanzare", "gr_canal_vanzare"}})};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::ApasatiCommit;
    return s;
}

CodeListSpec grupaSpec() {
    CodeListSpec s(QStringLiteral("frmGr_canal_vanzare"), QStringLiteral("Grupe canale de vanzare"),
                   QStringLiteral("Gr_canal_vanzare"), QStringLiteral("gr_canal_vanzare"),
                   {QStringLiteral("gr_canal_vanzare")});
    s.columns = {{QStringLiteral("gr_canal_vanzare"), QStringLiteral("GrupaCanalVanzare"), 30}};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::ApasatiCommit;
    return s;
}

} // namespace

TfrmCanal_vanzare::TfrmCanal_vanzare(QWidget* parent) : TCodeListWindow(canalSpec(), parent) {}
TfrmGr_canal_vanzare::TfrmGr_canal_vanzare(QWidget* parent) : TCodeListWindow(grupaSpec(), parent) {}

QIR_REGISTER_WINDOW(TfrmCanal_vanzare)
QIR_REGISTER_WINDOW(TfrmGr_canal_vanzare)

} // namespace qir
