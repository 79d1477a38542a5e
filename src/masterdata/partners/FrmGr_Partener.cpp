/*
 * Opens the gr_partener table through two windows that share one spec builder. The full window
 * carries the parent column and picks its value from the second window, which shows the same table
 * without that column. Database constraint names are tied to Romanian messages during static
 * initialisation.
 */
#include "masterdata/partners/FrmGr_Partener.h"

#include "app/door/WindowRegistry.h"
#include "app/families/CodeListLinks.h"
#include "core/DbErrorTexts.h"

namespace qir {

namespace {

// With true the spec has four columns and a picker; with false it has three columns and no picker,
// so picking a parent never leads on to another pick.
CodeListSpec grPartenerSpec(bool withParent) {
    CodeListSpec s(withParent ? QStringLiteral("frmGr_Partener") : QStringLiteral("frmGr_partener_sup"),
                   withParent ? QStringLiteral("Grupe parteneri") : QStringLiteral("Grupe parteneri superioare"),
                   QStringLiteral("Gr_Partener"), QStringLiteral("gr_partener"), {QStringLiteral("gr_partener")});
    s.columns = {{QStringLiteral("gr_partener"), QStringLiteral("GrupaPartener"), 20},
                 {QStringLiteral("gr_partener_den"), QStringLiteral("DenumireGrupa"), 40}};
    if (withParent)
        s.columns << CodeListColumn{QStringLiteral("gr_partener_sup"), QStringLiteral("GrupaSuperioara"), 20};
    // Appended after the optional parent column, so the flag stays last in both variants.
    s.columns << CodeListColumn{QStringLiteral("discontinued"), QStringLiteral("inactiv")};
    s.inactivCaption = QStringLiteral("inactiv");
    s.newRow = {{QStringLiteral("discontinued"), Value(false)}};
    s.closing = ClosingCheck::ApasatiCommit;
    // The chosen row's gr_partener goes into this row's gr_partener_sup: picking group A as the
    // parent stores A there and leaves the row's own code alone.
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
    // One constraint name covers both failures, so the side decides: Referencing answers a save
    // with an unknown parent, Referenced answers the deletion of a group that others still point
    // to.
    t.registerConstraint(QStringLiteral("gr_partener_sup_fk"), QStringLiteral("Grupa superioara nu exista!"),
                         DbErrorTexts::Side::Referencing);
    t.registerConstraint(QStringLiteral("gr_partener_sup_fk"),
                         QStringLiteral("Grupa are subgrupe, nu se poate sterge!"), DbErrorTexts::Side::Referenced);
    return true;
}();

} // namespace qir
