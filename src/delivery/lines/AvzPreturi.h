#pragma once
// The price menu and the line copy of the older delivery-note editor.
//
// " ModificarePret" opens the menu over saved rows of a note that may still
// change (not listed after being issued on the computer, not discharged, not
// cancelled). Of its entries the two that generate separate rebate or
// discount lines from the lines' own percentages and the return to the
// policy prices act, each through the database (delivery/DeliveryService.h),
// the note re-read afterwards; the others are shown and do nothing.
// "&DuplicarePozitie" copies the current line into a new one.
#include <QString>
#include <QStringList>

class QMenu;

namespace qir {

class TDocEditorWindow;

namespace avzpret {

extern const QString kSubmenu; // "Discount in %"
// The entries of the older editor's menu, in order; the first five stand in
// the sub-menu kSubmenu.
QStringList olderEntries();
// The menu as the label pops it up; each entry runs runEntry on `w`.
void fillMenu(TDocEditorWindow& w, QMenu& m);
// The guard (lines, then header) and the note's stage; false when refused
// (the text shown).
bool allowed(TDocEditorWindow& w);
// " ModificarePret": allowed, then the menu at the label.
void modificarePret(TDocEditorWindow& w);
// One entry as chosen in the menu: allowed again, then its action; false
// when refused or when the entry has no action.
bool runEntry(TDocEditorWindow& w, const QString& entry);
// "&DuplicarePozitie": a pending line saved, then a new line holding every
// writable column of the current one, numbered after the largest, left in
// insert for the operator to save.
void duplicarePozitie(TDocEditorWindow& w);

} // namespace avzpret
} // namespace qir
