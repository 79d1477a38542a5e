#pragma once
// Own work points (`eu_punct_lucru`) and, in a second grid, the special
// periods of the current work point (`eu_punct_lucru_perioade_covid`).
// Callers read `eu_punct_lucru`.
#include "app/families/CodeListWindow.h"

namespace qir {

class TfrmEu_punct_lucru : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmEu_punct_lucru(QWidget* parent = nullptr);
    // The periods of the current work point (`dsEu_punct_lucru_perioade_covid`).
    Dataset& dsPerioade() { return *m_perioade; }
    grid::GridWidget& gridPerioade() { return *m_gridPerioade; }

protected:
    void reopen() override;

private:
    Dataset* m_perioade = nullptr;
    grid::GridWidget* m_gridPerioade = nullptr;
};

} // namespace qir
