#pragma once
// Own bank accounts (`eu_banca`, keyed by bank and IBAN). An account listed
// for the operator in `emitent_eu_banca_interzis` is neither shown nor
// offered: the query is reopened for the operator at every showing. An IBAN
// typed into `cont_banca` is checked by `o_verif_iban` (a warning only).
// Callers read `banca` and `cont_banca` (two also `moneda`).
#include "app/families/CodeListWindow.h"

namespace qir {

// The right to move an own bank account or a cash desk to another work
// point (`gDaNuSchimbarePL`); without it the operator is told and false
// is returned.
bool dreptSchimbarePunctLucru(const OperatorProfile& profile);

class TfrmEu_Banca : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmEu_Banca(QWidget* parent = nullptr);

protected:
    void reopen() override;
};

} // namespace qir
