/*
 * Describes three lists: document kinds, sales channels and channel groups. Each has a spec
 * function for its table, key, columns and pickers, which the constructor passes to
 * TCodeListWindow. Document kinds alone add behaviour, through two dataset handlers that refuse
 * new and deleted rows. The channel list picks its group from the group list, so these two are
 * tied together by gr_canal_vanzare.
 */
#include "orders/lookups/FrmListeComenzi.h"
#include "app/door/WindowRegistry.h"
#include "app/families/CodeListLinks.h"
#include "core/Dataset.h"
#include "core/DbErrorTexts.h"
#include "core/Dialogs.h"

namespace qir {

QIR_REGISTER_WINDOW(TfrmTip_doc)
QIR_REGISTER_WINDOW(TfrmCanal_vanzare)
QIR_REGISTER_WINDOW(TfrmGr_canal_vanzare)
QIR_DB_ERROR_TEXT(canal_vanzare_pkey, "Canalul de vanzare exista deja!")
QIR_DB_ERROR_TEXT(gr_canal_vanzare_pkey, "Grupa canalului de vanzare exista deja!")
QIR_DB_ERROR_TEXT(canal_vanzare_gr_fkey, "Grupa canalului de vanzare nu exista!")

namespace {
CodeListSpec tipDocSpec() {
    CodeListSpec s(QStringLiteral("frmTip_doc"), QStringLiteral("Tipuri documente"), QStringLiteral("Tip_doc"),
                   QStringLiteral("tip_doc"), {QStringLiteral("tip_doc")});
    // ro and rw differ only in the last flag, which marks the column read-only. The 0 before it
    // stands where the channel lists below give a width such as 30, so these columns set none.
    const auto ro = [](const char* f, const char* cap) {
        return CodeListColumn{QString::fromLatin1(f), QString::fromLatin1(cap), 0, true};
    };
    const auto rw = [](const char* f, const char* cap) {
        return CodeListColumn{QString::fromLatin1(f), QString::fromLatin1(cap), 0, false};
    };
    // A column becomes editable by changing its ro to rw and nothing else. The key, tip_doc, is
    // ro, so a kind cannot be renamed in the grid.
    s.columns = {ro("tip_doc", "TipDoc"),
                 ro("clasa", "Clasa"),
                 ro("grupa", "Grupa"),
                 ro("da_nu_incasare_b", "Incasare B"),
                 ro("da_nu_plata_b", "Plata B"),
                 ro("da_nu_incasare_c", "Incasare C"),
                 ro("da_nu_plata_c", "Plata C"),
                 ro("da_nu_repartizabil", "Repartizabil"),
                 ro("urm_incasare", "UrmIncasare"),
                 ro("urm_plata", "UrmPlata"),
                 ro("stoc_intrare", "StocIntrare"),
                 ro("stoc_iesire", "StocIesire"),
                 ro("da_nu_comanda", "Comanda"),
                 ro("da_nu_special", "Special"),
                 rw("intocmire", "Intocmire"),
                 ro("da_nu_structura", "Structura"),
                 ro("rol_referent", "RolReferent"),
                 ro("denumire_doc", "DenumireDoc"),
                 rw("da_nu_contare", "Contare"),
                 ro("aplicatie", "Aplicatie"),
                 ro("jurnal", "Jurnal"),
                 rw("nr_zile_data_doc_in_viitor", "NrZileDataDocInViitor"),
                 rw("da_nu_cant_negativa", "CantNegativa"),
                 rw("serie_doc", "SerieDoc"),
                 rw("nr_doc", "NrDoc"),
                 rw("discontinued", "Inactiv")};
    s.pickers = {listPicker(QStringLiteral("jurnal"), win::TfrmJurnal, {{"jurnal", "jurnal"}})};
    s.inactiv = InactivFilter::AtCreation;
    s.closing = CloseText::ApasatiCommit;
    return s;
}
CodeListSpec canalSpec() {
    CodeListSpec s(QStringLiteral("frmCanal_vanzare"), QStringLiteral("Canale vanzare"),
                   QStringLiteral("Canal_vanzare"), QStringLiteral("canal_vanzare"), {QStringLiteral("canal_vanzare")});
    s.columns = {{QStringLiteral("canal_vanzare"), QStringLiteral("CanalVanzare"), 30},
                 {QStringLiteral("gr_canal_vanzare"), QStringLiteral("GrupaCanalVanzare"), 30}};
    // The group comes from the other channel window of this unit, so a new group has to be added
    // there before a channel can use it. A group that does not exist breaks canal_vanzare_gr_fkey
    // and gives its registered message.
    s.pickers = {listPicker(QStringLiteral("gr_canal_vanzare"), win::TfrmGr_canal_vanzare,
                            {{"gr_canal_vanzare", "gr_canal_vanzare"}})};
    // The columns above include no discontinued flag, unlike those of the document kinds, which
    // filter with AtCreation.
    s.inactiv = InactivFilter::None;
    s.closing = CloseText::ApasatiCommit;
    s.translate = false;
    return s;
}
CodeListSpec grCanalSpec() {
    CodeListSpec s(QStringLiteral("frmGr_canal_vanzare"), QStringLiteral("Grupe canale vanzare"),
                   QStringLiteral("Gr_canal_vanzare"), QStringLiteral("gr_canal_vanzare"),
                   {QStringLiteral("gr_canal_vanzare")});
    s.columns = {{QStringLiteral("gr_canal_vanzare"), QStringLiteral("GrupaCanalVanzare"), 30}};
    s.inactiv = InactivFilter::None;
    s.closing = CloseText::ApasatiCommit;
    s.translate = false;
    return s;
}
} // namespace

// The spec alone would allow adding and deleting, so the ban is placed on the dataset itself and
// holds whichever control starts the action. Changes to existing rows pass neither handler and
// stay possible in the rw columns.
TfrmTip_doc::TfrmTip_doc(QWidget* parent) : TCodeListWindow(tipDocSpec(), parent) {
    // kinds come with the database: never added or deleted here
    ds().onNewRecord += [](Dataset&) { throw UserError(QStringLiteral("Nu este permisa adaugarea...!")); };
    // The exception leaves beforeDelete before the delete is carried out, so the row is kept; a
    // handler that merely showed a message would let the delete go on.
    ds().beforeDelete += [](Dataset&) { throw UserError(QStringLiteral("Nu este permisa stergerea...!")); };
}

TfrmCanal_vanzare::TfrmCanal_vanzare(QWidget* parent) : TCodeListWindow(canalSpec(), parent) {}
TfrmGr_canal_vanzare::TfrmGr_canal_vanzare(QWidget* parent) : TCodeListWindow(grCanalSpec(), parent) {}

} // namespace qir
