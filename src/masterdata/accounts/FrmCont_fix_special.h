#pragma once
// Accounts fixed for a function (`cont_fix`), read-only. The caller sets the
// LIKE pattern `pfunc` (the storno windows pass "Diferente de curs %"),
// reopens and shows the list, then reads `conts` and `conta`.
#include "app/families/CodeListWindow.h"
#include "masterdata/accounts/FrmConta.h"
#include <optional>

namespace qir {

class TfrmCont_fix_spec : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmCont_fix_spec(QWidget* parent = nullptr);
    // Sets the query parameter `pfunc` and re-reads the list.
    void setPfunc(const QString& pattern);
    // Calling helper: sets `pfunc`, shows the list modally; the chosen account.
    static std::optional<ContPereche> alege(const QString& pfunc);
};

} // namespace qir
