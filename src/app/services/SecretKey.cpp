/*
 * Finds the key for stored secrets, taking the environment setting first and the key file second,
 * and raises an error when neither yields one.
 */
#include "app/services/SecretKey.h"
#include "core/Dialogs.h"
#include <QFile>
#include <QStandardPaths>

namespace qir {

QString secretKeyFile() {
    const QString f = qEnvironmentVariable("QIR_SECRET_KEY_FILE");
    if (!f.isEmpty()) return f;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/rivizuvoz/secret.key");
}

QString deploymentSecretKey() {
    // Trimmed first, so a setting of blanks counts as missing and the file is tried.
    QString key = qEnvironmentVariable("QIR_SECRET_KEY").trimmed();
    if (key.isEmpty()) {
        QFile f(secretKeyFile());
        // A file that cannot be opened leaves the key empty, which ends in the error below.
        if (f.open(QIODevice::ReadOnly)) key = QString::fromUtf8(f.readLine()).trimmed();
    }
    if (key.isEmpty())
        throw UserError(QStringLiteral("Cheia de criptare a parolelor nu este configurata "
                                       "(QIR_SECRET_KEY sau fisierul %1)!")
                            .arg(secretKeyFile()));
    return key;
}

} // namespace qir
