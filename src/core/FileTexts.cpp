/*
 * Turns the state of a failed QFileDevice into a Romanian phrase. The path is examined before the
 * error code, since an empty name, a directory or a missing parent directory tells the operator
 * more than a general open error. The disk is looked at when the function is called, not when the
 * failure happened.
 */
#include "core/FileTexts.h"
#include <QDir>
#include <QFileInfo>

namespace qir {

QString fileFailureReason(const QFileDevice& f) {
    const QFileInfo info(f.fileName());
    if (f.fileName().isEmpty()) return QStringLiteral("numele fisierului lipseste");
    if (info.isDir()) return QStringLiteral("este un director, nu un fisier");
    if (!info.exists()) {
        if (!info.absoluteDir().exists()) return QStringLiteral("directorul lui nu exista");
        // a file opened for writing in an existing directory is created: only a
        // read finds it missing
        if (!(f.openMode() & QIODevice::WriteOnly) || f.error() == QFileDevice::OpenError)
            return QStringLiteral("fisierul nu exista");
    }
    // From here the path itself explains nothing, so the device's error code decides.
    switch (f.error()) {
        case QFileDevice::PermissionsError:
            return QStringLiteral("nu aveti drept de acces la el");
        case QFileDevice::ReadError:
            return QStringLiteral("eroare la citirea lui");
        case QFileDevice::WriteError:
        case QFileDevice::ResizeError:
            return QStringLiteral("eroare la scrierea lui (disc plin sau fisier protejat)");
        case QFileDevice::OpenError:
            // OpenError covers several causes: a file that exists but cannot be read is reported
            // as a matter of access rights.
            return info.exists() && !info.isReadable() ? QStringLiteral("nu aveti drept de acces la el")
                                                       : QStringLiteral("nu poate fi deschis");
        default:
            return QStringLiteral("nu poate fi folosit");
    }
}

} // namespace qir
