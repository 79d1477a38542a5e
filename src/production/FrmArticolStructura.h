#pragma once
// The structure window's article pick list (`articol`), read-only. Callers read `articol`, `um`
// and `cod_art` of the current row after pick(). A caller may restrict one
// pick to the finished products (da_nu_produs_finit = true); the restriction
// ends when that pick closes, whatever the answer.
#include "masterdata/CodeListWindow.h"
#include <optional>

namespace qir {

class TfrmArticolStructura : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmArticolStructura(QWidget* parent = nullptr);

    struct Chosen {
        QString articol, um, codArt;
    };
    // Shows the list modally; with `finishedProductsOnly` only the articles
    // with da_nu_produs_finit = true are listed during this pick. The chosen
    // row when the operator answered "Ok" on a row.
    std::optional<Chosen> pickArticle(bool finishedProductsOnly);
    bool isFinishedProductsFilterOn() const;
};

} // namespace qir
