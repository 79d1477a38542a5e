#pragma once
// The roles under which the session hands out its database connections.
// Kept apart from core/Session.h so that a header naming a role (a window
// family's settings, a service's choice) does not pull the whole session in.
#include <QString>

namespace qir {

enum class ConnectionRole { ConQIR, PgConn, PgConnGrid, ConQirMgm, PgConnMgm, PgConnMgmGrid, PgConQirGen };
QString roleName(ConnectionRole r);

} // namespace qir
