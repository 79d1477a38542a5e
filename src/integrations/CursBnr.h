#pragma once
// The National Bank of Romania's reference exchange rates.
//
// The bank publishes XML files of one schema,
//   DataSet/Body/Cube[@date]/Rate[@currency][@multiplier]
// the daily file (the last banking day), the yearly file (every banking day
// of a year, one Cube per day) and one file per banking day. A rate is the
// value in lei of `multiplier` units of the currency (1 when absent), so the
// rate of one unit is value / multiplier, kept exact.
//
// BnrClient downloads them over HTTPS (certificate verified, a time-out on
// every request); the address comes from QIR_BNR_URL, by default the bank's
// public site. The database never reaches the network: the client hands the
// parsed rows to the database (storeCursBnr) in one transaction.
#include "core/Decimal.h"
#include "integrations/WebService.h"
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>

class QNetworkAccessManager;

namespace qir {

class Connection;

// A failure of the rate import, with the text for the operator.
class CursBnrError : public std::runtime_error {
public:
    enum class Kind { Network, Timeout, Http, NotFound, BadFile, NoRates, TooLarge };
    CursBnrError(Kind kind, const QString& text) : std::runtime_error(text.toStdString()), m_kind(kind), m_text(text) {}
    Kind kind() const { return m_kind; }
    const QString& text() const { return m_text; }

private:
    Kind m_kind;
    QString m_text;
};

struct CursBnrRate {
    QString moneda; // ISO code as published ("EUR")
    Decimal valoare; // the published value for `multiplicator` units
    int multiplicator = 1;
    Decimal curs; // lei for one unit: valoare / multiplicator, exact
};

struct CursBnrZi {
    QDate data; // the bank's date of the rates (a banking day)
    QList<CursBnrRate> rates;
};

// Parses one rate file. Throws CursBnrError(BadFile) when the text is not
// well-formed XML, or not of the schema (missing date, currency or value,
// a value or multiplier that is not a positive number, a day given twice).
// A file without any Cube gives an empty list.
QList<CursBnrZi> parseCursBnr(const QByteArray& xml);

// The rates in force on `valid`: the latest day of `days` not after `valid`
// and not more than `maxBack` days before it (weekends, holidays). Empty when
// none.
std::optional<CursBnrZi> cursValabil(const QList<CursBnrZi>& days, const QDate& valid, int maxBack = 7);

// The date as the currency window shows it (dd.MM.yyyy).
QString cursDateText(const QDate& d);

class BnrClient : public ExchangeSettings {
public:
    BnrClient();
    ~BnrClient();

    // The bank's address: QIR_BNR_URL, else the public default.
    static QString defaultAddress() { return QStringLiteral("https://www.bnr.ro"); }
    static QString configuredAddress();
    // Time-out of one request in milliseconds: QIR_BNR_TIMEOUT (seconds), else 30 s.
    static int configuredTimeoutMs();

    // Paths of the bank's files.
    static QString dailyPath() { return QStringLiteral("/nbrfxrates.xml"); }
    static QString yearlyPath(int year);
    // One banking day's file, with plain numbers ("/files/xml/curs_2024_3_5.xml").
    static QString dayPath(const QDate& d);

    // GET of one path of the bank's site. Throws CursBnrError: Network,
    // Timeout, NotFound (404), Http (any other error status), TooLarge.
    QByteArray get(const QString& path);

    // The rates in force on `valid`, stepping back over weekends and holidays
    // (up to 7 days): from the daily file when it covers the date, else from
    // the yearly file(s). Throws CursBnrError (NoRates when no day fits).
    CursBnrZi ratesValidOn(const QDate& valid);

    // The file of the banking day before `valid` (valid - 1, stepping back
    // over days without a file, at most 7 files). Returns the file's text
    // (already checked against the schema) and sets `fileDate`. Throws
    // CursBnrError (NoRates when none of the seven files exists).
    QByteArray previousDayFile(const QDate& valid, QDate* fileDate = nullptr);

private:
    std::unique_ptr<QNetworkAccessManager> m_nam;
};

// Stores the rates of `day` as valid on `valid` in one transaction: what the
// bank published (curs_bnr_publicat) and the rates of the listed currencies
// (curs; a rate of that date already there is updated, never duplicated).
// Returns the number of currencies of the list that got a rate; when none
// did, nothing is written and CursBnrError(NoRates) is raised.
int storeCursBnr(Connection& conn, const QDate& valid, const CursBnrZi& day);

// Hands one file's text to o_preluare_curs_bnr_valabil_in_data (the database
// parses it) in one transaction; same result and failure as storeCursBnr.
int storeCursBnrFile(Connection& conn, const QDate& valid, const QByteArray& xml);

} // namespace qir
