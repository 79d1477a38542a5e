#pragma once
// The rates of one currency (`curs`), read-only. Callers open it with
// `arataCurs` and never touch its list.
#include "app/families/CodeListWindow.h"

namespace qir {

class TfrmCurs : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmCurs(QWidget* parent = nullptr);

    // Shows the rates of a currency; already on screen, it reads them anew.
    static void arataCurs(const Value& moneda);
    // An open rates window reads the rates anew (not while a row is edited).
    static void reciteste();
};

} // namespace qir
