#pragma once
// Central banks (`banca_centrala`); the table has no "Inactiv" column. Callers read `banca_centrala`.
#include "app/families/CodeListWindow.h"

namespace qir {

class TfrmBanca_centrala : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmBanca_centrala(QWidget* parent = nullptr);
};

} // namespace qir
