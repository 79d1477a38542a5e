#pragma once
// Work points (delivery points) of one partner (`partener_punct_lucru`), a
// detail of the partner card. The card (or any caller) names the partner
// with openOnPartner() and shows the window modally. New rows belong to that
// partner; inactive work points are hidden by the grid's filter.
#include "masterdata/partners/PartnerListWindows.h"

namespace qir {

class TfrmPartener_Punct_Lucru_Partener : public TPartnerDetailWindow {
    Q_OBJECT
public:
    explicit TfrmPartener_Punct_Lucru_Partener(QWidget* parent = nullptr);
    // The partner whose work points are shown (read when the list opens).
    void openOnPartner(const Value& partener) override;
    Value partener() const { return ds().param(QStringLiteral("partener")); }

protected:
    // A pick shows the work points of the request's partener.
    void applyPickParams(const PickParams& params) override;
};

// The work points of all partners, with their goods-reception hours
// (`orar_receptie_marfa`): the pick list of the contacts' work point. The
// partner of a row is chosen from the partner list.
class TfrmPartener_punct_lucru : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmPartener_punct_lucru(QWidget* parent = nullptr);
};

// The work points of a document's partner (the pick's `partener`), the delivery-address
// picker of the invoice and the delivery note: re-read on every show for the
// partner then set; new rows belong to that partner; "AgentVanzari" offers
// only the commission agents.
class TfrmPartenerPunctLucru : public TPartnerPickWindow {
    Q_OBJECT
public:
    explicit TfrmPartenerPunctLucru(QWidget* parent = nullptr);
};

} // namespace qir
