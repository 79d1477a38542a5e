#pragma once
// The sales channels of the invoice lines and their groups: one-table
// editors that are also the pick lists of the line's "canal_vanzare" and of
// the channel's group.
#include "app/families/CodeListWindow.h"

namespace qir {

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
