#pragma once
// Accounts fixed for a function (`cont_fix`), read-only. A pick names the
// function as a LIKE pattern (the storno windows ask for "Diferente de curs %")
// and reads `conts` and `conta`; shown for itself, the list has every function.
#include "app/families/CodeListWindow.h"
#include "masterdata/accounts/FrmConta.h"
#include <optional>

namespace qir {

class TfrmCont_fix_spec : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmCont_fix_spec(QWidget* parent = nullptr);
    // Calling helper: the accounts of the function `pfunc`, shown modally; the chosen account.
    static std::optional<ContPereche> alege(const QString& pfunc);

protected:
    void applyPickParams(const PickParams& params) override;
    void endPick() override;

private:
    void readFunction(const QString& pattern);
};

} // namespace qir
