#include "app/DocPickSources.h"
#include "app/CodeListWindow.h"
#include "app/WindowContracts.h"

namespace qir {

namespace {
Value fieldOf(const Dataset& ds, const QString& f) { return ds.hasField(f) ? ds.value(f) : Value(); }
} // namespace

DocPickSource codeListSource(const QString& className) {
    return {[className] { return registeredList(className).pick(); },
            [className](const QString& f) { return fieldOf(registeredList(className).ds(), f); }};
}

DocPickSource cardPickSource(const QString& className) {
    return {[className] { return contractOf<CardPickWindow>(className).pickRow(); },
            [className](const QString& f) { return contractOf<CardPickWindow>(className).pickedValue(f); }};
}

} // namespace qir
