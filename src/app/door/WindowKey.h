#pragma once
// The one door between windows: a window that other code reaches is named by
// a typed key (app/door/WindowKeys.h), never by a string. A key carries the
// contracts the window offers; asking a key for a contract it does not carry
// does not compile, and a window's registration does not compile unless its
// class offers every contract of its key.
//
//   contractOf<DocumentSideWindow>(win::TfrmSeriiProduse).openOn(ref);
//   windowOf(win::TfrmUP).showForm();
//   pick({win::TfrmMoneda});                     // app/door/Pick.h
//
// Only the menu's dispatch table (data: the entries the operator sees) names
// windows by string; it resolves them through WindowRegistry.
#include <QString>
#include <type_traits>

namespace qir {

class Form;

// A key known to offer the contract C, whatever else it offers: what a
// function that needs a contract takes (a pick list, a side window...).
template <class C>
struct KeyOf {
    const char* name = nullptr;
    QString className() const { return QString::fromLatin1(name); }
    explicit operator bool() const { return name != nullptr; }
};

template <class... Contracts>
struct WindowKey {
    const char* name;
    template <class C>
    static constexpr bool offers = (std::is_same_v<C, Contracts> || ...);

    QString className() const { return QString::fromLatin1(name); }
    template <class C>
    requires(std::is_same_v<C, Contracts> || ...) constexpr operator KeyOf<C>() const { return {name}; }
};

// Any key, as a plain window (shown, or checked for availability).
struct AnyWindowKey {
    const char* name = nullptr;
    AnyWindowKey() = default;
    template <class... Cs>
    constexpr AnyWindowKey(WindowKey<Cs...> k) : name(k.name) {}
    template <class C>
    constexpr AnyWindowKey(KeyOf<C> k) : name(k.name) {}
    QString className() const { return QString::fromLatin1(name); }
};

namespace door {
// The window's single instance (created on first use); raises with the
// operator's text when this version has no such window.
Form& resolve(const char* name);
// The same, without raising: nullptr when the window is missing.
Form* find(const char* name);
// "Fereastra X nu ofera legatura ceruta." raised.
[[noreturn]] void refuseContract(const char* name);
} // namespace door

// The window of a key (shown by the caller: showForm(), showModal()).
inline Form& windowOf(AnyWindowKey k) { return door::resolve(k.name); }
// The window of a key, or nullptr when this version does not have it.
inline Form* findWindow(AnyWindowKey k) { return door::find(k.name); }
// True when this version has the window.
inline bool isAvailable(AnyWindowKey k) { return door::find(k.name) != nullptr; }

// The window of a key as one of its contracts.
template <class C>
C& contractOf(KeyOf<C> k) {
    Form& f = door::resolve(k.name);
    if (auto* c = dynamic_cast<C*>(&f)) return *c;
    door::refuseContract(k.name);
}
template <class C>
C& contractOf(WindowKey<C> k) {
    return contractOf<C>(KeyOf<C>{k.name});
}

} // namespace qir
