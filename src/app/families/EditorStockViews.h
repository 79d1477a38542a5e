#pragma once
// The stock views a document editor opens on its document, shown without
// waiting: what the document asks against its source warehouse's stock (a
// stock-offer window), and the current line's article in the document's
// warehouse - the destination, else the source - (a current-stock window).
#include "app/door/WindowKey.h"

namespace qir {

class CurrentStockWindow;
class StockAvailabilityWindow;
class TDocEditorWindow;

void showDocumentAvailability(TDocEditorWindow& w, KeyOf<StockAvailabilityWindow> window);
// The caller has made sure there is a current line.
void showLineStock(TDocEditorWindow& w, KeyOf<CurrentStockWindow> window);

} // namespace qir
