#pragma once
// Pick list of client contracts (documents `Contr_C`). Callers copy `data_doc`, `tip_doc`, `nr_doc` into a line's initial-document columns.
#include "app/families/CodeListWindow.h"

namespace qir {

class TfrmContract : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmContract(QWidget* parent = nullptr);
};

} // namespace qir
