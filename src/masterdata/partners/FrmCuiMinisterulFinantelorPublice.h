#pragma once
// The partner card's look-up on the Ministry of Finance's company page
// ("M. FinanteVechi"). A code without digits, a page that cannot be reached
// or read, a code the ministry does not know: the message, the card
// unchanged. On "OK" the VAT payer box is always taken; "NrAutorizatie" and
// "Judet" have no effect on this path.
#include "integrations/MfinPage.h"
#include "masterdata/partners/FrmCuiPreluare.h"

namespace qir {

MfinClient& mfinClient();

class TfrmCuiMinisterulFinantelorPublice : public TCuiPreluareWindow {
    Q_OBJECT
public:
    explicit TfrmCuiMinisterulFinantelorPublice(QWidget* parent = nullptr);
    bool cauta(PartnerCardRow& card, MfinClient& client);
    bool cautaPentruCard(PartnerCardRow& card) override { return cauta(card, mfinClient()); }
    void aplica(PartnerCardRow& card) override;
};

} // namespace qir
