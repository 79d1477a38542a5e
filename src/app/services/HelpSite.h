#pragma once
// The help address: every window's help page is "help_qir/<window name>.htm"
// under the help site, opened in the default browser.
#include <QString>
#include <QUrl>
#include <functional>

namespace qir {

// The help site (set here, else QIR_HELP_URL, else the built-in address); ends in "/".
QString helpSite();
void setHelpSite(const QString& address);
// The help page of the window named `windowName` ("frmTVA").
QUrl helpPageUrl(const QString& windowName);
// Opens a page in the default browser (or the tests' opener).
void openHelpUrl(const QUrl& url);
// Replaces the browser (tests); nullptr restores it.
void setHelpUrlOpener(std::function<bool(const QUrl&)> opener);

} // namespace qir
