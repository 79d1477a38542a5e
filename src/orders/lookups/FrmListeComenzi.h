#pragma once
// Lists the order, delivery-note and invoice editors pick from:
// - TfrmTip_doc: the document kinds; only a few columns are editable (how a
//   kind is drawn up, posted, numbered, how far ahead it may be dated,
//   negative quantities, inactive), kinds are never added or deleted here;
// - TfrmCanal_vanzare and TfrmGr_canal_vanzare: sales channels and their groups;
// - TfrmDiscountAlteTransport and TfrmDiscount_alte_ambalare: the discounts by
//   delivery mode (discount_alte_transport, the header's transport) and by
//   number of packing units (discount_alte_ambalare, a line's nr_um_ambalare).
#include "app/families/CodeListWindow.h"

namespace qir {

class TfrmTip_doc : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmTip_doc(QWidget* parent = nullptr);
};

class TfrmCanal_vanzare : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmCanal_vanzare(QWidget* parent = nullptr);
};

class TfrmGr_canal_vanzare : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmGr_canal_vanzare(QWidget* parent = nullptr);
};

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
