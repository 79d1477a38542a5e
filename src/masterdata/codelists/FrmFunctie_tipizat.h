#pragma once
// Who holds each function named on printed forms (`functie_tipizat`): the
// rows come with the database, the operator fills in the names. Shown
// without waiting; no "Ok", no insert or delete.
#include "app/families/CodeListWindow.h"

namespace qir {

class TfrmFunctie_tipizat : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmFunctie_tipizat(QWidget* parent = nullptr);
};

} // namespace qir
