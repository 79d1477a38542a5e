#pragma once
// Issuers and operators (`emitent` rows with `este_emitent`), editable in
// place. "Comisionari" switches the list to every commission agent for the
// rest of the run; "Adauga" opens the person card modally.
#include "app/families/CodeListWindow.h"

class QPushButton;

namespace qir {

class TfrmEmitent : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmEmitent(QWidget* parent = nullptr);
    void comisionari(); // "Comisionari"
    void adauga(); // "Adauga"
};

} // namespace qir
