#pragma once
// The discount percentage to apply to a client order ("  Discount  ",
// "Proc_aplicat"), asked by the order's price menu; the database applies it
// (o_cmdc_discount_preturi, o_gen_discount_poz_separate).
#include "core/Decimal.h"
#include "core/Window.h"
#include <optional>

class QLineEdit;

namespace qir {

class TfrmDiscountCmd_C : public Form {
    Q_OBJECT
public:
    TfrmDiscountCmd_C();
    QLineEdit* procAplicat() const { return m_proc; }
    // Shown modally with an empty box; the percentage typed when "OK" was
    // pressed, nothing on "Renunta". A text that is not a number is refused
    // with a message and the dialog stays.
    std::optional<Decimal> ask();

protected:
    void done(int r) override;

private:
    QLineEdit* m_proc = nullptr;
    std::optional<Decimal> m_value;
};

} // namespace qir
