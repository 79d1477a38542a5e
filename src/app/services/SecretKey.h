#pragma once
// The deployment's key for secrets stored in tables (mail passwords): the
// setting QIR_SECRET_KEY, or else the first line of the file named by
// QIR_SECRET_KEY_FILE (default: rivizuvoz/secret.key in the user's
// configuration folder, ~/.config on Linux). The key is never in the code or
// in the database; without one, storing or reading a secret is refused with
// a clear message.
#include <QString>

namespace qir {

QString secretKeyFile();
// Throws UserError when no key is configured.
QString deploymentSecretKey();

} // namespace qir
