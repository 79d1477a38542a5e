/*
 * Downloads rate files, checks and parses them, picks the day in force on a date and passes the
 * rates to a database function. There are two routes: ratesValidOn returns a parsed day of the
 * type storeCursBnr takes, while previousDayFile returns raw text of the type storeCursBnrFile
 * takes. Downloads go through get, whose address and time-out are fixed when the client is built.
 * Failures raised here are CursBnrError, and the NotFound kind also steers control: the callers
 * that step back through files go on after it and let other kinds out.
 */
#include "integrations/CursBnr.h"
#include "core/NetworkTexts.h"
#include "integrations/WebService.h"

#include "core/Connection.h"
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QUrl>
#include <QXmlStreamReader>
#include <algorithm>

namespace qir {

namespace {

// A rate file is small (the yearly one is a few hundred kilobytes).
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

// Never returns, so the parser uses it as a guard and reads values such as *v right after the
// check.
[[noreturn]] void badFile(const QString& why) {
    throw CursBnrError(
        CursBnrError::Kind::BadFile,
        QStringLiteral("Fisierul primit de la BNR nu este un fisier de curs valutar valid (%1).").arg(why));
}

} // namespace

QString cursDateText(const QDate& d) { return d.toString(QStringLiteral("dd.MM.yyyy")); }

// ---------------------------------------------------------------- parser

QList<CursBnrZi> parseCursBnr(const QByteArray& xml) {
    // storeCursBnr joins the codes into an array literal without quoting, so this pattern also
    // keeps commas and braces out of that text.
    static const QRegularExpression currencyRx(QStringLiteral("^[A-Z]{3}$"));
    QXmlStreamReader r(xml);
    QList<CursBnrZi> days;
    // Covers the whole file, so a repeated date is refused even when the two Cubes are not next to
    // each other.
    QSet<QDate> seen;
    bool sawRoot = false, inBody = false;
    // Points into days, whose append may move the elements; it is cleared when the Cube ends and
    // set again after the next append, so it is not used stale.
    CursBnrZi* cube = nullptr;
    // Level of the current element: DataSet is 1, Body 2, Cube 3, Rate 4. Elements with other
    // names or at other levels below the root are passed over without an error.
    int depth = 0;
    while (!r.atEnd()) {
        const auto token = r.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const QStringView name = r.name();
            if (depth == 1) {
                if (name != QLatin1String("DataSet")) badFile(QStringLiteral("lipseste elementul DataSet"));
                sawRoot = true;
            } else if (depth == 2 && name == QLatin1String("Body")) {
                inBody = true;
            } else if (depth == 3 && inBody && name == QLatin1String("Cube")) {
                const QString dateText = r.attributes().value(QStringLiteral("date")).toString();
                const QDate d = QDate::fromString(dateText, Qt::ISODate);
                if (!d.isValid()) badFile(QStringLiteral("un Cube fara data valida"));
                if (seen.contains(d)) badFile(QStringLiteral("ziua %1 apare de doua ori").arg(cursDateText(d)));
                seen.insert(d);
                days.append(CursBnrZi{d, {}});
                cube = &days.last();
            } else if (depth == 4 && cube && name == QLatin1String("Rate")) {
                const auto attrs = r.attributes();
                CursBnrRate rate;
                rate.moneda = attrs.value(QStringLiteral("currency")).toString().trimmed().toUpper();
                if (!currencyRx.match(rate.moneda).hasMatch())
                    badFile(QStringLiteral("o moneda fara cod valid in ziua %1").arg(cursDateText(cube->data)));
                const QString mult = attrs.value(QStringLiteral("multiplier")).toString().trimmed();
                // An absent or blank multiplier leaves the default of 1; anything else must be a
                // whole number above zero, which also rules out a division by zero below.
                if (!mult.isEmpty()) {
                    bool ok = false;
                    rate.multiplicator = mult.toInt(&ok);
                    if (!ok || rate.multiplicator <= 0)
                        badFile(QStringLiteral("multiplicator invalid pentru %1").arg(rate.moneda));
                }
                // A child element inside Rate is an error here, not skipped text.
                const QString text = r.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement).trimmed();
                --depth; // readElementText consumed the end element
                // Leaves for the check after the loop, which reports broken XML; going on would
                // blame the currency's value for a truncated file.
                if (r.hasError()) break;
                const auto v = Decimal::tryParse(text);
                if (!v || v->sign() <= 0) badFile(QStringLiteral("valoare invalida pentru %1").arg(rate.moneda));
                // With value 1.2345 and multiplier 100, the quotient is asked for with 4 + 10 = 14
                // decimals and normalized to 0.012345.
                rate.valoare = *v;
                // exact: value / multiplier needs at most as many digits as the multiplier has
                rate.curs = rate.multiplicator == 1
                                ? *v
                                : Decimal::divide(*v, Decimal(rate.multiplicator), v->scale() + 10).normalized();
                // Only the rates of this day are compared; the same currency on other days is
                // normal in a yearly file.
                for (const CursBnrRate& other : cube->rates)
                    if (other.moneda == rate.moneda)
                        badFile(QStringLiteral("moneda %1 apare de doua ori in ziua %2")
                                    .arg(rate.moneda, cursDateText(cube->data)));
                cube->rates.append(rate);
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // depth still counts the element being closed, because it is lowered only after these
            // two tests.
            if (depth == 3) cube = nullptr;
            if (depth == 2) inBody = false;
            --depth;
        }
    }
    // A reader error also ends the loop, so days collected before a break in the file are
    // discarded and never returned as a partial result.
    if (r.hasError()) badFile(QStringLiteral("XML incomplet sau eronat"));
    if (!sawRoot) badFile(QStringLiteral("document gol"));
    std::sort(days.begin(), days.end(), [](const CursBnrZi& a, const CursBnrZi& b) { return a.data < b.data; });
    return days;
}

// Both ends of the window count: for 10 March and maxBack 7, days from 3 to 10 March qualify. A
// day without rates is skipped, so an older day with rates wins over it. The input need not be
// sorted, which matters for ratesValidOn, where the newer year comes first.
std::optional<CursBnrZi> cursValabil(const QList<CursBnrZi>& days, const QDate& valid, int maxBack) {
    const CursBnrZi* best = nullptr;
    for (const CursBnrZi& d : days) {
        if (d.data > valid || d.data < valid.addDays(-maxBack) || d.rates.isEmpty()) continue;
        if (!best || d.data > best->data) best = &d;
    }
    if (!best) return std::nullopt;
    return *best;
}

// ---------------------------------------------------------------- client

BnrClient::BnrClient() : m_nam(std::make_unique<QNetworkAccessManager>()) {
    // The environment is read once here; changing the variables later does not affect an existing
    // client.
    m_address = configuredAddress();
    m_timeoutMs = configuredTimeoutMs();
}

// Defined here because the header only forward-declares QNetworkAccessManager, and unique_ptr
// needs the complete type to delete it.
BnrClient::~BnrClient() = default;

QString BnrClient::configuredAddress() {
    const QString a = qEnvironmentVariable("QIR_BNR_URL").trimmed();
    return a.isEmpty() ? defaultAddress() : a;
}

// A missing, non-numeric, zero or negative setting gives 30000; a setting of 45 gives 45000.
int BnrClient::configuredTimeoutMs() {
    bool ok = false;
    const int s = qEnvironmentVariableIntValue("QIR_BNR_TIMEOUT", &ok);
    return ok && s > 0 ? s * 1000 : 30000;
}

QString BnrClient::yearlyPath(int year) { return QStringLiteral("/files/xml/years/nbrfxrates%1.xml").arg(year); }

QString BnrClient::dayPath(const QDate& d) {
    return QStringLiteral("/files/xml/curs_%1_%2_%3.xml").arg(d.year()).arg(d.month()).arg(d.day());
}

QByteArray BnrClient::get(const QString& path) {
    // The paths begin with a slash, so trailing ones are dropped from the address to avoid a
    // double slash.
    QString base = m_address;
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    const QUrl url(base + path);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        throw CursBnrError(CursBnrError::Kind::Network,
                           QStringLiteral("Adresa serverului BNR nu este valida: %1").arg(m_address));
    // Counted after the address check, so a refused address does not count as a request.
    ++m_requests;

    QNetworkRequest req = verifiedRequest(url, m_extraCa);
    QPointer<QNetworkReply> reply = m_nam->get(req);
    const ReplyRelease release{reply};

    const ReplyWait waited = waitForReply(reply, m_timeoutMs, kMaxFileBytes);
    const bool timedOut = waited == ReplyWait::TimedOut, tooLarge = waited == ReplyWait::TooLarge;

    // Tested before the status, since a reply cut short may already carry status 200 with only
    // part of its body. The text rounds seconds up: 1500 ms is shown as 2.
    if (timedOut)
        throw CursBnrError(CursBnrError::Kind::Timeout,
                           QStringLiteral("Serverul BNR nu a raspuns in %1 secunde.").arg((m_timeoutMs + 999) / 1000));
    if (tooLarge)
        throw CursBnrError(CursBnrError::Kind::TooLarge, QStringLiteral("Fisierul primit de la BNR este prea mare."));
    // Qt reports a 404 as a reply error too, so the status must be tested before error();
    // otherwise a missing file would become Network and stop the stepping back. Without an HTTP
    // answer the status is 0 and the failure reaches the error() test.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 404)
        throw CursBnrError(CursBnrError::Kind::NotFound,
                           QStringLiteral("Fisierul %1 nu exista pe serverul BNR.").arg(path));
    if (status >= 400)
        throw CursBnrError(CursBnrError::Kind::Http,
                           QStringLiteral("Serverul BNR a raspuns cu eroarea HTTP %1.").arg(status));
    if (reply->error() != QNetworkReply::NoError)
        throw CursBnrError(CursBnrError::Kind::Network, QStringLiteral("Nu se poate prelua cursul de la BNR (%1): %2.")
                                                            .arg(url.host(), networkFailureReason(reply->error())));
    // Catches answers Qt does not count as errors, such as 204, which bring no file to parse.
    if (status != 200)
        throw CursBnrError(CursBnrError::Kind::Http,
                           QStringLiteral("Serverul BNR a raspuns cu codul HTTP %1.").arg(status));
    return reply->readAll();
}

CursBnrZi BnrClient::ratesValidOn(const QDate& valid) {
    if (!valid.isValid())
        throw CursBnrError(CursBnrError::Kind::NoRates, QStringLiteral("Data curs trebuie completata."));
    // A failure here, even NotFound, goes straight to the caller; the yearly files are tried only
    // when the daily one was read and does not cover the date.
    const QList<CursBnrZi> daily = parseCursBnr(get(dailyPath()));
    if (auto z = cursValabil(daily, valid)) return *z;
    // Older dates: the yearly file of the date (and of the year before, when
    // stepping back crosses the new year).
    QList<CursBnrZi> all;
    // For 3 January 2024 this is 27 December 2023, so the loop reads 2024 and then 2023; for 5
    // March only 2024 is read.
    const QDate earliest = valid.addDays(-7);
    bool any = false;
    for (int year = valid.year(); year >= earliest.year(); --year) {
        try {
            all += parseCursBnr(get(yearlyPath(year)));
            any = true;
        } catch (const CursBnrError& e) {
            // One missing yearly file is tolerated, because the other year may still hold a
            // fitting day.
            if (e.kind() != CursBnrError::Kind::NotFound) throw;
        }
    }
    if (any)
        if (auto z = cursValabil(all, valid)) return *z;
    throw CursBnrError(CursBnrError::Kind::NoRates,
                       QStringLiteral("Pentru %1 nu exista curs valutar BNR.").arg(cursDateText(valid)));
}

QByteArray BnrClient::previousDayFile(const QDate& valid, QDate* fileDate) {
    for (int back = 1; back <= 7; ++back) {
        const QDate d = valid.addDays(-back);
        QByteArray text;
        try {
            text = get(dayPath(d));
        } catch (const CursBnrError& e) {
            if (e.kind() == CursBnrError::Kind::NotFound) continue; // no file that day
            throw;
        }
        const QList<CursBnrZi> days = parseCursBnr(text);
        // The window ends on the day before valid: for 10 March the files tried are those of 9
        // down to 3 March, and the rates inside must be dated 2 to 9 March.
        if (!cursValabil(days, valid.addDays(-1), 7)) continue; // a file without rates: step back
        // This is the date in the file's path, not the one in its Cube; it stays untouched when
        // the method throws.
        if (fileDate) *fileDate = d;
        return text;
    }
    throw CursBnrError(CursBnrError::Kind::NoRates,
                       QStringLiteral("Pentru %1 nu exista curs valutar BNR.").arg(cursDateText(valid)));
}

// ---------------------------------------------------------------- database

namespace {

// Must be called before the commit: its exception then leaves the function with the transaction
// uncommitted.
int checkedCount(const Result& r, const QDate& valid) {
    const int n = r.value(0, 0).asInt();
    if (n <= 0)
        throw CursBnrError(CursBnrError::Kind::NoRates,
                           QStringLiteral("Fisierul BNR nu contine cursuri pentru monedele din lista pentru data %1.")
                               .arg(cursDateText(valid)));
    return n;
}

} // namespace

int storeCursBnr(Connection& conn, const QDate& valid, const CursBnrZi& day) {
    if (day.rates.isEmpty())
        throw CursBnrError(CursBnrError::Kind::NoRates,
                           QStringLiteral("Pentru %1 nu exista curs valutar BNR.").arg(cursDateText(valid)));
    // Parallel lists: position i of both belongs to one currency, as in {EUR,HUF} with
    // {4.9712,0.012345}. The values sent are for one unit, not as published.
    QStringList codes, values;
    for (const CursBnrRate& r : day.rates) {
        codes << r.moneda; // checked by the parser: three capital letters
        values << r.curs.toString();
    }
    Params p;
    p.set(QStringLiteral("valid"), Value(valid));
    // The bank's own date, which may be earlier than valid: for Sunday 10 March 2024 it can be
    // Friday 8 March.
    p.set(QStringLiteral("publicare"), Value(day.data));
    p.set(QStringLiteral("monede"), Value(QLatin1Char('{') + codes.join(QLatin1Char(',')) + QLatin1Char('}')));
    p.set(QStringLiteral("cursuri"), Value(QLatin1Char('{') + values.join(QLatin1Char(',')) + QLatin1Char('}')));
    Transaction t(conn);
    const int n = checkedCount(
        conn.exec(QStringLiteral("select o_curs_bnr_scrie(:valid, :publicare, :monede::text[], :cursuri::numeric[])"),
                  p),
        valid);
    t.commit();
    return n;
}

int storeCursBnrFile(Connection& conn, const QDate& valid, const QByteArray& xml) {
    Params p;
    // The bytes are decoded as UTF-8 whatever encoding the XML declaration names.
    p.set(QStringLiteral("fisier"), Value(QString::fromUtf8(xml)));
    p.set(QStringLiteral("valid"), Value(valid));
    Transaction t(conn);
    const int n = checkedCount(
        conn.exec(
            QStringLiteral("select o_preluare_curs_bnr_valabil_in_data(pfisierxml => :fisier, pdatacurs => :valid)"),
            p),
        valid);
    t.commit();
    return n;
}

} // namespace qir
