#pragma once
// Financing sources (`sursa_finantare`). Callers read `sursa_finantare`.
#include "app/families/CodeListWindow.h"

namespace qir {

class TfrmSursaFinantare : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmSursaFinantare(QWidget* parent = nullptr);
};

} // namespace qir
