#pragma once
// The register of debtors and creditors with their settlement accounts
// (deb_cred): a code list; the settlement collections pick a debtor here
// (partener, conts, conta of the chosen row).
#include "app/families/CodeListWindow.h"

namespace qir {

class TfrmDeb_Cred : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmDeb_Cred(QWidget* parent = nullptr);
};

} // namespace qir
