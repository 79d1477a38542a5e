#pragma once
// Lists the order, delivery-note and invoice editors pick from:
// - TfrmTip_doc: the document kinds; only a few columns are editable (how a
//   kind is drawn up, posted, numbered, how far ahead it may be dated,
//   negative quantities, inactive), kinds are never added or deleted here;
// - TfrmCanal_vanzare and TfrmGr_canal_vanzare: sales channels and their groups.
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

} // namespace qir
