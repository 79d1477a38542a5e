#pragma once
// The discount lists the document editors pick from: by delivery mode
// (discount_alte_transport, the header's transport) and by number of packing
// units (discount_alte_ambalare, a line's nr_um_ambalare). Code lists edited
// in their grids.
#include "app/families/CodeListWindow.h"

namespace qir {

class TfrmDiscountAlteTransport : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmDiscountAlteTransport(QWidget* parent = nullptr);
};

class TfrmDiscount_alte_ambalare : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmDiscount_alte_ambalare(QWidget* parent = nullptr);
};

} // namespace qir
