#pragma once
// A partner's own bank accounts (`partener_banca`): a detail of the partner
// card ("Conturi Bancare", opened on the partner) and the bank-account
// picker of the documents (the pick names the partner; the caller copies
// `banca` and `cont_banca` of the chosen row, nothing when the partner has
// no account). An IBAN typed into `cont_banca` is checked by
// o_verif_iban: a wrong one is reported and can still be saved.
#include "masterdata/partners/PartnerListWindows.h"

namespace qir {

// The IBAN check of the account windows: asks o_verif_iban on `conn` and
// warns "IBAN-ul introdus este incorect!" when it is not valid. Null: nothing.
void verificaIban(Connection& conn, const Value& iban);

class TfrmPartener_Banca : public TPartnerPickWindow, public PartnerWindow {
    Q_OBJECT
public:
    explicit TfrmPartener_Banca(QWidget* parent = nullptr);
    // a detail window of the partner card: read for it when shown
    void openOnPartner(const Value& partener) override;

protected:
    void applyPickParams(const PickParams& params) override { openOnPartner(params.partener); }
};

// Which of the own company's accounts are registered with a partner
// (`partener_eu_banca`, card button "Banca mea la Partener"). Both columns
// pick from the own accounts (TfrmEu_Banca) and copy bank and IBAN.
class TfrmPartener_Eu_Banca : public TPartnerDetailWindow {
    Q_OBJECT
public:
    explicit TfrmPartener_Eu_Banca(QWidget* parent = nullptr);
};

} // namespace qir
