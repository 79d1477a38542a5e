/*
 * Builds the address of a window's help page and opens it, through the opener when one is set,
 * else in the default browser.
 */
#include "app/services/HelpSite.h"
#include <QDesktopServices>

namespace qir {

namespace {
QString& helpSiteSlot() {
    static QString s;
    return s;
}

std::function<bool(const QUrl&)>& urlOpener() {
    static std::function<bool(const QUrl&)> f;
    return f;
}
} // namespace

QString helpSite() {
    QString s = helpSiteSlot();
    if (s.isEmpty()) s = qEnvironmentVariable("QIR_HELP_URL");
    if (s.isEmpty()) s = QStringLiteral("https://help.rivizuvoz.example/");
    // Without the final slash, resolving would replace the last path segment: "docs" plus
    // "help_qir/frmTVA.htm" would lose "docs", while "docs/" keeps it.
    if (!s.endsWith(QLatin1Char('/'))) s += QLatin1Char('/');
    return s;
}

void setHelpSite(const QString& address) { helpSiteSlot() = address; }

QUrl helpPageUrl(const QString& windowName) {
    return QUrl(helpSite()).resolved(QUrl(QStringLiteral("help_qir/") + windowName + QStringLiteral(".htm")));
}

void openHelpUrl(const QUrl& url) {
    if (urlOpener())
        urlOpener()(url);
    else
        QDesktopServices::openUrl(url);
}

void setHelpUrlOpener(std::function<bool(const QUrl&)> opener) { urlOpener() = std::move(opener); }

} // namespace qir
