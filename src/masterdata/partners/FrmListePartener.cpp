/*
 * Defines small code-list windows that differ only in the spec each one hands to the base class.
 * Most build it in a lambda inside the constructor, while the two partner group windows share a
 * builder with a switch for the parent column. The route window also ties its work point picker to
 * an operator right. Window registration and the constraint texts run during static
 * initialisation, before any of these windows is built.
 */
#include "masterdata/partners/FrmListePartener.h"
#include "core/Session.h"

#include "masterdata/codelists/ListPickers.h"
#include "app/door/WindowRegistry.h"
#include "app/families/CodeListLinks.h"
#include "core/DbErrorTexts.h"
#include "core/Dialogs.h"

namespace qir {

// An operator with the right passes silently. The refusal message is shown here, so a caller only
// has to stop when it gets false.
bool dreptPunctLucruRuta(const OperatorProfile& profile) {
    if (profile.gDaNuSchimbarePL) return true;
    dialogs().message(QStringLiteral("Nu sunteti un emitent cu drept de schimbare punct de lucru pe document"),
                      MessageKind::Warning);
    return false;
}

// The base class takes the finished spec as a constructor argument, so the lambda is called on the
// spot in the initialiser list. It captures nothing, because this window's own part does not exist
// yet at that point.
TfrmRuta::TfrmRuta(QWidget* parent)
    : TCodeListWindow(
          [] {
              CodeListSpec s(QStringLiteral("frmRuta"), QStringLiteral("Rute"), QStringLiteral("Ruta"),
                             QStringLiteral("ruta"), {QStringLiteral("ruta")});
              s.columns = {{QStringLiteral("ruta"), QStringLiteral("Ruta"), 20},
                           {QStringLiteral("den_ruta"), QStringLiteral("DenumireRuta"), 40},
                           {QStringLiteral("eu_punct_lucru"), QStringLiteral("EuPunctLucru"), 25},
                           {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
              s.newRow = {{QStringLiteral("discontinued"), Value(false)}};
              s.closing = ClosingCheck::ApasatiCommit;
              // The right is attached to this one picker. The other route fields, such as ruta and
              // den_ruta, do not pass through dreptPunctLucruRuta. The function is handed over
              // uncalled, so the right is tested against the profile supplied later and not when
              // the window is built.
              s.pickers = {withRight(listPicker(QStringLiteral("eu_punct_lucru"), win::TfrmEu_punct_lucru,
                                                {{QStringLiteral("eu_punct_lucru"), QStringLiteral("eu_punct_lucru")}}),
                                     dreptPunctLucruRuta)};
              return s;
          }(),
          parent) {}

TfrmModLivrareMarfa::TfrmModLivrareMarfa(QWidget* parent)
    : TCodeListWindow(
          [] {
              CodeListSpec s(QStringLiteral("frmModLivrareMarfa"), QStringLiteral("Moduri de livrare"),
                             QStringLiteral("ModLivrareMarfa"), QStringLiteral("mod_livrare_marfa"),
                             {QStringLiteral("mod_livrare_marfa")});
              s.columns = {{QStringLiteral("mod_livrare_marfa"), QStringLiteral("ModLivrareMarfa"), 25},
                           {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
              // New rows get an explicit false, not null. Unlike the route list, this spec leaves
              // the closing check at the default of CodeListSpec.
              s.newRow = {{QStringLiteral("discontinued"), Value(false)}};
              return s;
          }(),
          parent) {}

TfrmTip_transfer_marfa::TfrmTip_transfer_marfa(QWidget* parent)
    : TCodeListWindow(
          [] {
              CodeListSpec s(QStringLiteral("frmTip_transfer_marfa"), QStringLiteral("Tipuri transfer marfa"),
                             QStringLiteral("Tip_transfer_marfa"), QString(), {QStringLiteral("tip_transfer_marfa")});
              s.sql = QStringLiteral("select * from tip_transfer_marfa order by tip_transfer_marfa");
              s.columns = {{QStringLiteral("tip_transfer_marfa"), QStringLiteral("TipTransferMarfa"), 25},
                           {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
              // Rows cannot be edited here, so the spec has no new-row values or pickers and
              // switches the closing check off.
              s.readOnly = true;
              s.closing = ClosingCheck::None;
              return s;
          }(),
          parent) {}

TfrmStrada::TfrmStrada(QWidget* parent)
    : TCodeListWindow(
          [] {
              // Locality and street are named together as the identifying fields, since the same
              // street name can occur in several localities: Florilor in two towns makes two
              // separate rows.
              CodeListSpec s(QStringLiteral("frmStrada"), QStringLiteral("Strazi"), QStringLiteral("strada"),
                             QStringLiteral("strada"), {QStringLiteral("localit"), QStringLiteral("strada")});
              s.role = ConnectionRole::ConQIR;
              s.columns = {{QStringLiteral("localit"), QStringLiteral("Localitate"), 30},
                           {QStringLiteral("strada"), QStringLiteral("Strada"), 50}};
              // The list has no discontinued column, unlike its neighbours, so the inactive filter
              // is turned off.
              s.inactiv = InactivFilter::None;
              s.closing = ClosingCheck::ApasatiCommit;
              return s;
          }(),
          parent) {}

QIR_REGISTER_WINDOW(TfrmRuta)
QIR_REGISTER_WINDOW(TfrmModLivrareMarfa)
QIR_REGISTER_WINDOW(TfrmTip_transfer_marfa)
QIR_REGISTER_WINDOW(TfrmStrada)

// ---------------------------------------------------------------- partner groups

namespace {

// The flag switches the form name, the title, the parent column and its picker together. Table and
// identifying field stay the same, so both windows work on the same rows.
CodeListSpec grPartenerSpec(bool withParent) {
    CodeListSpec s(withParent ? QStringLiteral("frmGr_Partener") : QStringLiteral("frmGr_partener_sup"),
                   withParent ? QStringLiteral("Grupe parteneri") : QStringLiteral("Grupe parteneri superioare"),
                   QStringLiteral("Gr_Partener"), QStringLiteral("gr_partener"), {QStringLiteral("gr_partener")});
    s.columns = {{QStringLiteral("gr_partener"), QStringLiteral("GrupaPartener"), 20},
                 {QStringLiteral("gr_partener_den"), QStringLiteral("DenumireGrupa"), 40}};
    // The column must be added between the name and the flag, because columns are appended in
    // order: code, name, parent, inactive.
    if (withParent)
        s.columns << CodeListColumn{QStringLiteral("gr_partener_sup"), QStringLiteral("GrupaSuperioara"), 20};
    s.columns << CodeListColumn{QStringLiteral("discontinued"), QStringLiteral("inactiv")};
    s.inactivCaption = QStringLiteral("inactiv");
    s.newRow = {{QStringLiteral("discontinued"), Value(false)}};
    s.closing = ClosingCheck::ApasatiCommit;
    // The pair reads from chosen row to edited row. If group B is being edited and A is picked, A
    // is written to B's gr_partener_sup. The parent window gets no picker of its own, which ends
    // the chain after one step.
    if (withParent)
        s.pickers = {listPicker(QStringLiteral("gr_partener_sup"), win::TfrmGr_partener_sup,
                                {{QStringLiteral("gr_partener"), QStringLiteral("gr_partener_sup")}})};
    return s;
}

} // namespace

TfrmGr_Partener::TfrmGr_Partener(QWidget* parent) : TCodeListWindow(grPartenerSpec(true), parent) {}

TfrmGr_partener_sup::TfrmGr_partener_sup(QWidget* parent) : TCodeListWindow(grPartenerSpec(false), parent) {}

QIR_REGISTER_WINDOW(TfrmGr_Partener)
QIR_REGISTER_WINDOW(TfrmGr_partener_sup)

QIR_DB_ERROR_TEXT(gr_partener_pkey, "Grupa de parteneri exista deja!")
QIR_DB_ERROR_TEXT(gr_partener_sup_alta_grupa, "O grupa nu poate fi propria grupa superioara (Grupa superioara)!")
// an unknown parent, or a group deleted while subgroups name it
[[maybe_unused]] const bool kSupTexts = [] {
    DbErrorTexts& t = DbErrorTexts::instance();
    // Both texts hang on the same constraint name and differ by side. Saving a group under a
    // parent that does not exist gives this one; deleting a parent that still has subgroups gives
    // the other.
    t.registerConstraint(QStringLiteral("gr_partener_sup_fk"), QStringLiteral("Grupa superioara nu exista!"),
                         DbErrorTexts::Side::Referencing);
    t.registerConstraint(QStringLiteral("gr_partener_sup_fk"),
                         QStringLiteral("Grupa are subgrupe, nu se poate sterge!"), DbErrorTexts::Side::Referenced);
    return true;
}();

} // namespace qir
