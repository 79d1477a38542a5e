#pragma once
// Stock views of the order editor:
// - TfrmStocPrevizionat ("StocPrevizionat"): what the order can count on at
//   its delivery date, article by article (o_stoc_previzionat), with the
//   grid's export, layout store and print;
// - TfrmStoc_curent_ma: the current stock of a warehouse and of the
//   warehouses under it, article by article, at the average price of the
//   lots; a pick list (PickParams::magazie, ::lang): the row current at "Ok".
#include "app/door/Pick.h"
#include "core/DocumentKey.h"
#include "orders/OrderKeyGrid.h"

namespace qir {

class TfrmStocPrevizionat : public TOrderKeyGrid {
    Q_OBJECT
public:
    TfrmStocPrevizionat();
    void setOrder(const DocumentKey& k);
};

class TfrmStoc_curent_ma : public TOrderKeyGrid, public PickList {
    Q_OBJECT
public:
    TfrmStoc_curent_ma();
    std::optional<PickedRow> pickRow(const PickParams& params) override;

protected:
    void done(int r) override;

private:
    std::optional<PickedRow> m_chosen;
};

} // namespace qir
