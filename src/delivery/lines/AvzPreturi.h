#pragma once
// The price menus and the line copy of the delivery-note editors.
//
// The price menu opens over saved rows of a note that may still change (not
// listed after being issued on the computer, not discharged, not
// cancelled): the newer editor's button "Modificare Pret" opens Menu3, the
// older editor's label " ModificarePret" its PopupMenu3. Every entry tests
// the note's stage again and each price change runs through the database
// (delivery/DeliveryService.h) in one transaction with the note locked and
// its stage checked there, the note re-read afterwards.
// - Newer editor: the percentage on every price (the panel Panel1), the
//   separate discount line of a percentage of the note (the client discount
//   dialog), rebate or discount lines from the lines' own percentages, the
//   prices from those percentages and the return to the policy prices;
//   "Mai multe pozitii separate de discount (gr_art)" does nothing.
// - Older editor: of its entries only the two generations of separate lines
//   and the return to the policy prices act; the others do nothing.
// "&DuplicarePozitie" copies the current line into a new one.
#include "core/Decimal.h"
#include <QString>
#include <QStringList>

class QMenu;
class QVBoxLayout;

namespace qir {

class TDocEditorWindow;

namespace avzpret {

extern const QString kSubmenu; // "Discount in %"
// The entries of the older editor's menu, in order; the first five stand in
// the sub-menu kSubmenu.
QStringList olderEntries();
// The entries of the newer editor's Menu3, in order; the first six stand in
// the sub-menu kSubmenu.
QStringList newerEntries();
// The menu of the editor's generation as it pops up; each entry runs runEntry on `w`.
void fillMenu(TDocEditorWindow& w, QMenu& m);
// The guard (lines, then header) and the note's stage; false when refused
// (the text shown).
bool allowed(TDocEditorWindow& w);
// " ModificarePret" / "Modificare Pret": allowed, then the menu at the button.
void modificarePret(TDocEditorWindow& w);
// One entry as chosen in the menu: allowed again, then its action; false
// when refused or when the entry has no action.
bool runEntry(TDocEditorWindow& w, const QString& entry);

// --- the percentage panel of the newer editor ---------------------------------------
// Builds Panel1 (hidden) at the end of `column`: the note's initial
// percentage (read only) and the applied one, typed into the header, with
// OK and Cancel; names the editor's "Modificare Pret" button cxButton_ModificarePret.
// The panel belongs to the note it was opened on: the editor moved to
// another note or starting a new one closes it.
void buildDiscountPanel(TDocEditorWindow& w, QVBoxLayout* column);
bool panelShown(const TDocEditorWindow& w);
// OK: the typed percentage (none: the text, the panel stays) applied to
// every price, pret := (1 - percent / 100) x pret rounded to 2 decimals half
// to even, with the header saved, in one transaction; the panel hidden and
// the note re-read. False when refused (the panel stays).
bool panelOk(TDocEditorWindow& w);
// Cancel: the panel hidden; a percentage already typed stays in the header's edit.
void panelCancel(TDocEditorWindow& w);
// A price lowered by a percentage as the panel does it.
Decimal lowered(const Decimal& pret, const Decimal& percent);

// "&DuplicarePozitie": a pending line saved, then a new line holding every
// writable column of the current one, numbered after the largest, left in
// insert for the operator to save.
void duplicarePozitie(TDocEditorWindow& w);

} // namespace avzpret
} // namespace qir
