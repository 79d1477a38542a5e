#pragma once
// The password of an outside-service account (a row of firma_servicii_web),
// in clear, for the one exchange that needs it. Every such password is stored
// encrypted with the deployment's key and read only through the database's
// o_firma_servicii_web_parola: the couriers, TecNet's sending and order
// intake, ExpertSupp's upload and intake and DSV share one account row each,
// and so one way of reading it.
#include <QString>

namespace qir {

class Connection;

// Empty when the account has no password; refused with the operator's text
// when no key is configured or the stored text cannot be read with it.
QString serviceAccountPassword(Connection& c, qint64 accountId);

// The password of the web_service row `webService` in clear, read the same
// way through o_web_service_parola; empty when the row keeps none
// (`stored`: its passw is not null, as the caller read the row).
QString webServicePassword(Connection& c, const QString& webService, bool stored);

} // namespace qir
