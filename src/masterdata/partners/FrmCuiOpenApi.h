#pragma once
// The partner card's look-up in the open company-data service ("OpenApi"):
// the values found by the card's code, a tick box each; on "OK" the card
// becomes a legal person, client and supplier, its code gets "RO" when the
// company pays VAT, and the ticked values are copied (the registration date
// only with a first part of the number). The card is left in edit.
#include "integrations/OpenApi.h"
#include "masterdata/partners/FrmCuiPreluare.h"

namespace qir {

OpenApiClient& openApiClient();

class TfrmCuiOpenApi : public TCuiPreluareWindow {
    Q_OBJECT
public:
    explicit TfrmCuiOpenApi(QWidget* parent = nullptr);
    bool cauta(PartnerCardRow& card, OpenApiClient& client);
    bool cautaPentruCard(PartnerCardRow& card) override { return cauta(card, openApiClient()); }
    void aplica(PartnerCardRow& card) override;
};

} // namespace qir
