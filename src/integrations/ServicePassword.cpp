/*
 * Reads the clear password of an outside-service account through database functions that receive
 * the deployment key as a parameter. Both functions first settle whether a password is stored at
 * all, one by a query and the other by the caller's flag, so that without one they return an empty
 * string and do not ask for the key.
 */
#include "integrations/ServicePassword.h"
#include "app/services/SecretKey.h"
#include "core/Connection.h"
#include "core/SqlCatalog.h"

namespace qir {

namespace {
// A null and an empty user_pass both count as no password.
const QString kSqlHasPassword =
    QStringLiteral("select coalesce(user_pass, '') <> '' from firma_servicii_web where id = :id");
const QString kSqlPassword = QStringLiteral("select o_firma_servicii_web_parola(:id, :k)");
QIR_SQL_STATEMENT("integrations", "firma_servicii_web.are_parola", kSqlHasPassword)
QIR_SQL_STATEMENT("integrations", "o_firma_servicii_web_parola", kSqlPassword, "o_firma_servicii_web_parola")
const QString kSqlWebServicePassword = QStringLiteral("select o_web_service_parola(:ws, :cheie)");
QIR_SQL_STATEMENT("integrations", "o_web_service_parola", kSqlWebServicePassword)
} // namespace

QString serviceAccountPassword(Connection& c, qint64 accountId) {
    const Params id{{QStringLiteral("id"), Value(accountId)}};
    if (!c.scalar(kSqlHasPassword, id).asBool()) return QString();
    return c
        .scalar(kSqlPassword, {{QStringLiteral("id"), Value(accountId)}, {QStringLiteral("k"), Value(deploymentSecretKey())}})
        .asString();
}

// stored is not checked against the database: false returns an empty string without a query.
QString webServicePassword(Connection& c, const QString& webService, bool stored) {
    if (!stored) return QString();
    return c
        .scalar(kSqlWebServicePassword,
                {{QStringLiteral("ws"), Value(webService)}, {QStringLiteral("cheie"), Value(deploymentSecretKey())}})
        .asString();
}

} // namespace qir
