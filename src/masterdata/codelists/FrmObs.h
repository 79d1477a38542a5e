#pragma once
// Standard remarks (`obs`) printed on documents, per document kind; edited
// in place and used as a pick list (callers read `cod_obs` of `dsObs`).
#include "app/families/CodeListWindow.h"

namespace qir {

class TfrmObs : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmObs(QWidget* parent = nullptr);
};

} // namespace qir
