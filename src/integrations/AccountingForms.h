#pragma once
// The accounting-forms service (contract QirContabFormulareWebService,
// namespace "http://formulare.contab.qir/", document/literal over SOAP 1.2,
// UTF-8, no action; parameters unqualified, results in "return") and the
// loader of tab-delimited text files into a one-column table.
//
// The service's address and account are the web_service row
// "QirContabFormulare" (the password kept encrypted, read with the
// deployment's key); its time-out is the setting QIR_CONTAB_FORMULARE_TIMEOUT
// in seconds (default 60).
#include "integrations/SoapCall.h"
#include <QByteArray>
#include <QString>

namespace qir {

class Connection;

inline constexpr const char* kContabFormulareNamespace = "http://formulare.contab.qir/";

class QirContabFormulareClient {
public:
    QirContabFormulareClient();
    SoapHttpChannel& channel() { return m_channel; }

    QString hello(const QString& name);
    // The short balance sheet's file, as the service renders it.
    QByteArray bilantScurt(const QString& user, const QString& pass, const QString& dataBase, int an,
                           const QString& perioada);

    static QByteArray envelope(const QString& operation, const QList<QPair<QString, QString>>& params);

private:
    QString call(const QString& operation, const QList<QPair<QString, QString>>& params);
    SoapHttpChannel m_channel;
};

// The short balance sheet of year `an` and period `perioada` of this
// database, asked from the service and written to `pNumeFisier` whole: on
// any failure the operator reads the service's text, the file is left as it
// was and the answer is false.
bool fisierBilantScurt(Connection& c, int pAn, const QString& pPerioada, const QString& pNumeFisier,
                       QirContabFormulareClient* client = nullptr);

// Loads a text file into the table `pNumeTabelaTmp` (dropped and created
// anew, one text column `rand`): every line after the first (the header),
// unchanged, tabs included. A byte-order mark selects UTF-8 or UTF-16;
// without one the file is read as UTF-8, or as Windows-1250 when it is not
// valid UTF-8. With `pDaNuDialog` the operator chooses the file (cancelled:
// false). All or nothing: the table is replaced in one transaction, so a
// failure leaves the earlier table as it was. A file without data lines:
// "Fisierul nu contine date sau este intr-un format eronat.", the table
// empty, false. A name that is not a plain table name ([a-z_][a-z0-9_]*) or
// a file that cannot be read is refused before anything changes.
bool fncPreluareFisierTabDelimited(Connection& c, QString pNumeFisier, bool pDaNuDialog, const QString& pNumeTabelaTmp);

} // namespace qir
