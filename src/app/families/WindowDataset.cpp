#include "app/families/WindowDataset.h"

namespace qir {

Dataset* windowDataset(Form& w, const QString& name, const QString& sql, ConnectionRole role) {
    auto* ds = new Dataset(w.roleConnection(role), sql, &w);
    ds->setObjectName(name);
    return ds;
}

} // namespace qir
