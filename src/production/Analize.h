#pragma once
// The production and service analyses: each window is a TQueryWindow made
// from its spec, registered under its class name for the menu.
#include "app/door/WindowKeys.h"
#include "app/families/QueryWindow.h"
#include <QList>
#include <QString>
#include <functional>

namespace qir {

struct AnalysisWindow {
    WindowKey<> key;
    std::function<QueryWindowSpec()> spec;
    bool waiting = false; // waits for another part; gives way to its window
};

// Every analysis window, in the menu's order.
const QList<AnalysisWindow>& analysisWindows();

} // namespace qir
