#pragma once
// The stock windows' own keys (app/door/keys/stock.inc): included by the window's
// registration and by the callers that reach it.
#include "app/door/WindowKeys.h"

namespace qir {
class LinkedReceiptPrint;
class NeedsAnalysisWindow;
}

namespace qir::win {
#define QIR_WINDOW(Name, ...) inline constexpr WindowKey<__VA_ARGS__> Name{#Name};
#include "app/door/keys/stock.inc"
#undef QIR_WINDOW
} // namespace qir::win
