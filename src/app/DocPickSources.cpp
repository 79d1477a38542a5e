#include "app/DocPickSources.h"
#include "app/CodeListWindow.h"
#include "app/WindowContracts.h"

namespace qir {

DocPickSource codeListSource(const QString& className) {
    return {[className] { return registeredList(className).pick(); },
            [className](const QString& f) { return pickedValue(registeredList(className), f); }};
}

DocPickSource cardPickSource(const QString& className) {
    return {[className] { return contractOf<CardPickWindow>(className).pickRow(); },
            [className](const QString& f) { return contractOf<CardPickWindow>(className).pickedValue(f); }};
}

DocPickSource listSource(const QString& className) {
    if (dynamic_cast<CardPickWindow*>(&registeredWindow(className))) return cardPickSource(className);
    return codeListSource(className);
}

} // namespace qir
