#pragma once
// The own company's turnover history (`eu_cifra_afaceri`). Every insert, change
// and deletion is written to `actiuni_baza_date` by the database in the same
// statement, so a refused change leaves no audit row. The partner card reads
// the latest row through `dsEuCifraAfaceri`.
#include "app/families/CodeListWindow.h"

namespace qir {

class TfrmEuCifraAfaceri : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmEuCifraAfaceri(QWidget* parent = nullptr);
};

} // namespace qir
