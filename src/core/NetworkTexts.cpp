/*
 * Maps a Qt network error to a Romanian phrase. Failures of the connection itself are named first;
 * the HTTP status is consulted only for errors the switch does not name, and a general phrase
 * closes the list.
 */
#include "core/NetworkTexts.h"

namespace qir {

QString networkFailureReason(QNetworkReply::NetworkError error, int httpStatus) {
    using E = QNetworkReply::NetworkError;
    switch (error) {
        case E::HostNotFoundError:
            return QStringLiteral("serverul nu a fost gasit (verificati adresa din setari si conexiunea la retea)");
        case E::ConnectionRefusedError:
            return QStringLiteral("conexiunea a fost refuzata (serviciul nu ruleaza sau portul este gresit)");
        case E::RemoteHostClosedError:
            return QStringLiteral("serverul a inchis conexiunea inainte de a raspunde");
        case E::TimeoutError:
        // Qt reports an aborted reply as cancelled, also when its own transfer timeout aborted it,
        // so both read as a server that was too slow.
        case E::OperationCanceledError:
            return QStringLiteral("serverul nu a raspuns in timp util");
        case E::SslHandshakeFailedError:
            return QStringLiteral(
                "conexiunea securizata a fost refuzata (certificatul serverului nu este de incredere)");
        case E::ProxyConnectionRefusedError:
        case E::ProxyConnectionClosedError:
        case E::ProxyNotFoundError:
        case E::ProxyTimeoutError:
        case E::ProxyAuthenticationRequiredError:
            return QStringLiteral("proxy-ul configurat nu permite conexiunea");
        case E::TemporaryNetworkFailureError:
        case E::NetworkSessionFailedError:
        case E::BackgroundRequestNotAllowedError:
        case E::UnknownNetworkError:
            return QStringLiteral("reteaua nu este disponibila");
        default:
            break;
    }
    // A missing page arrives as a content error, falls through the switch and gives "HTTP 404";
    // with status 0 the general phrase is returned.
    if (httpStatus >= 400) return QStringLiteral("serverul a raspuns cu eroarea HTTP %1").arg(httpStatus);
    return QStringLiteral("comunicarea cu serverul a esuat");
}

} // namespace qir
