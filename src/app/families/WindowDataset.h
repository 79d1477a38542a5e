#pragma once
// The dataset a plain window (a Form with grids of its own) keeps: on one of
// its session's connections, owned by the window and named as the window's
// grids, layouts and tests know it.
#include "core/ConnectionRole.h"
#include "core/Dataset.h"
#include "core/Window.h"

namespace qir {

Dataset* windowDataset(Form& w, const QString& name, const QString& sql, ConnectionRole role = ConnectionRole::PgConn);

} // namespace qir
