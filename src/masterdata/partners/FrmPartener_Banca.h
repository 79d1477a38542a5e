#pragma once
// A partner's own bank accounts (`partener_banca`): a detail of the partner
// card ("Conturi Bancare") and the bank-account picker of the documents. The
// caller names the partner in `vPartener` and shows the window modally; on
// "Ok" it reads `banca` and `cont_banca` of the current row (nothing when
// the partner has no account). An IBAN typed into `cont_banca` is checked by
// o_verif_iban: a wrong one is reported and can still be saved.
#include "app/CodeListWindow.h"
#include "app/WindowContracts.h"

namespace qir {

// The IBAN check of the account windows: asks o_verif_iban on `conn` and
// warns "IBAN-ul introdus este incorect!" when it is not valid. Null: nothing.
void verificaIban(Connection& conn, const Value& iban);

class TfrmPartener_Banca : public TCodeListWindow {
    Q_OBJECT
    Q_PROPERTY(QString vPartener MEMBER vPartener)
public:
    explicit TfrmPartener_Banca(QWidget* parent = nullptr);
    QString vPartener;

protected:
    void reopen() override;
};

// Which of the own company's accounts are registered with a partner
// (`partener_eu_banca`, card button "Banca mea la Partener"). Both columns
// pick from the own accounts (TfrmEu_Banca) and copy bank and IBAN.
class TfrmPartener_Eu_Banca : public TCodeListWindow, public PartnerWindow {
    Q_OBJECT
public:
    explicit TfrmPartener_Eu_Banca(QWidget* parent = nullptr);
    // a detail window of the partner card
    void openOnPartner(const Value& partener) override { ds().close(); ds().setParam(QStringLiteral("partener"), partener); ds().open(); }
};

} // namespace qir
