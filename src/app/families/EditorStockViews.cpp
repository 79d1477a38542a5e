/*
 * Takes values from the editor's current header and line and hands them to a stock window reached
 * by its key, through the contract for that kind of window.
 */
#include "app/families/EditorStockViews.h"
#include "app/door/WindowContracts.h"
#include "app/families/DocEditorWindow.h"

namespace qir {

void showDocumentAvailability(TDocEditorWindow& w, KeyOf<StockAvailabilityWindow> window) {
    const DocumentKey k = w.key();
    contractOf<StockAvailabilityWindow>(window).showAvailability({k.dataDoc, k.tipDoc, k.nrDoc, 0, {}},
                                                                 w.header().asString(QStringLiteral("magazie_sursa")));
}

void showLineStock(TDocEditorWindow& w, KeyOf<CurrentStockWindow> window) {
    const Dataset& h = w.header();
    // Trimmed so that a destination of spaces counts as none: with "  " as destination and "M1" as
    // source, M1 is shown.
    const QString dest = h.asString(QStringLiteral("magazie_dest")).trimmed();
    contractOf<CurrentStockWindow>(window).showCurrentStock(w.lines().value(QStringLiteral("articol")),
                                                            dest.isEmpty() ? h.asString(QStringLiteral("magazie_sursa"))
                                                                           : dest);
}

} // namespace qir
