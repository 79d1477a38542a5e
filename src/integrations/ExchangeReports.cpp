/*
 * Asks a SOAP service for two reports on the same end date and replaces one database table with
 * the rows of both. StimaGetR38R39 drives it: it checks the table name, looks up the service
 * address, lets the client post each request and has rowsOf turn each answer into rows in memory.
 * The transaction starts after both answers are parsed, so none is opened here while the service
 * is slow. The order of kAmounts ties parsing, table columns and insert parameters together.
 */
#include "integrations/ExchangeReports.h"
#include "core/Connection.h"
#include "core/Decimal.h"
#include "core/Dialogs.h"
#include "core/SqlCatalog.h"
#include <QDateTime>
#include <QRegularExpression>
#include <QXmlStreamWriter>
#include <optional>

namespace qir {

namespace {

// The same text names the channel, is the key looked up in web_service and appears in the
// messages, so changing it also changes which row is needed.
const QString kService = QStringLiteral("StimaSoft R38R39");
const QString kServiceRow = QStringLiteral("select wsdl_address from web_service where web_service = :ws");
QIR_SQL_STATEMENT("integrations", "stima/serviceRow", kServiceRow)

// (column, element of the answer)
const QList<QPair<QString, QString>> kAmounts = {
    {"intrari_lei_pf", "intrari_lei_pf"}, {"intrari_usd_pf", "intrari_usd_pf"}, {"intrari_eur_pf", "intrari_euro_pf"},
    {"intrari_lei_pj", "intrari_lei_pj"}, {"intrari_usd_pj", "intrari_usd_pj"}, {"intrari_eur_pj", "intrari_euro_pj"},
    {"iesiri_lei_pf", "iesiri_lei_pf"},   {"iesiri_usd_pf", "iesiri_usd_pf"},   {"iesiri_eur_pf", "iesiri_euro_pf"},
    {"iesiri_lei_pj", "iesiri_lei_pj"},   {"iesiri_usd_pj", "iesiri_usd_pj"},   {"iesiri_eur_pj", "iesiri_euro_pj"},
};

// An amount as the service writes it: a decimal, or a number in exponent form.
std::optional<Decimal> amountOf(const QString& v) {
    // Plain decimals go from text to Decimal without passing through a double, which would lose
    // digits of long amounts. Other forms take the double path and are rounded to six places, the
    // scale of the table's columns: "1.5E-3" becomes "0.001500".
    static const QRegularExpression plainNumber(QStringLiteral("^[-+]?[0-9]+(\\.[0-9]+)?$"));
    if (plainNumber.match(v).hasMatch()) return Decimal::parse(v);
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || v.isEmpty()) return std::nullopt;
    return Decimal::parse(QString::number(d, 'f', 6));
}

// Amounts are held by position, one per entry of kAmounts and in that order; the insert relies on
// the same index.
struct Row {
    QString cont, nume, sursa;
    QList<Decimal> amounts;
};

// The rows of one answer, read by position.
QList<Row> rowsOf(const QByteArray& answer, const QString& operation) {
    const SoapNode response = soapBodyContent(SoapVersion::V12, answer, kService);
    auto missing = [&](const QString& what) {
        return SoapError(SoapError::Kind::Answer,
                         QStringLiteral("Raspunsul %1 al serviciului %2 nu are %3.").arg(operation, kService, what));
    };
    if (response.children.isEmpty()) throw missing(response.name);
    const SoapNode& result = response.children.first();
    if (result.children.size() < 2) throw missing(result.name);
    const SoapNode& data = result.children.at(1);
    // A data part with no data set inside is an error, whereas a data set without rows gives an
    // empty list.
    if (data.children.isEmpty()) throw missing(QStringLiteral("NewDataSet"));
    const SoapNode& set = data.children.first();
    QList<Row> rows;
    for (const SoapNode& r : set.children) {
        Row row{r.childText(QStringLiteral("cont")).trimmed(),
                r.childText(QStringLiteral("cont_nume")),
                r.childText(QStringLiteral("sursa_nume")).trimmed(),
                {}};
        for (const auto& [column, element] : kAmounts) {
            const QString v = r.childText(element).trimmed();
            // An empty amount is refused, not read as zero, and one bad amount rejects the whole
            // answer.
            const std::optional<Decimal> amount = amountOf(v);
            if (!amount)
                throw SoapError(SoapError::Kind::Answer,
                                QStringLiteral("Valoarea %1 a contului %2 din %3 nu este un numar: \"%4\".")
                                    .arg(element, row.cont, operation, v));
            row.amounts << *amount;
        }
        rows << row;
    }
    return rows;
}

} // namespace

StimaExchangeClient::StimaExchangeClient() : m_channel(kService) {
    bool ok = false;
    // Seconds become milliseconds: 90 gives 90000. Zero, a negative value or text that is not a
    // number falls back to 600000.
    const int s = qEnvironmentVariableIntValue("QIR_STIMA_TIMEOUT", &ok);
    m_channel.setTimeoutMs(ok && s > 0 ? s * 1000 : 600000);
}

QByteArray StimaExchangeClient::getReport(const QString& operation, const QDate& dataEnd) {
    const QString ns = QString::fromLatin1(kStimaNamespace);
    const QByteArray env = soapEnvelope(SoapVersion::V12, "UTF-8", [&](QXmlStreamWriter& w) {
        w.writeDefaultNamespace(ns);
        w.writeStartElement(ns, operation);
        w.writeTextElement(ns, QStringLiteral("dataEnd"),
                           QDateTime(dataEnd, QTime(0, 0)).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
        w.writeEndElement();
    });
    // The namespace ends with a slash, so the operation name is appended directly to form the
    // action.
    return m_channel.post(SoapVersion::V12, env, "UTF-8", ns + operation);
}

bool StimaGetR38R39(Connection& c, const QDate& pDataEnd, const QString& pNumeTabelaTemp, StimaExchangeClient* given) {
    // The name becomes part of the SQL text because a table name cannot be a bound parameter. A
    // dot or a capital is refused, so "rap.r38" does not pass.
    static const QRegularExpression plain(QStringLiteral("^[a-z_][a-z0-9_]*$"));
    if (!plain.match(pNumeTabelaTemp).hasMatch())
        throw UserError(
            QStringLiteral("Numele tabelei \"%1\" nu este valid (litere mici, cifre si _).").arg(pNumeTabelaTemp));
    const Result row = c.exec(kServiceRow, {{QStringLiteral("ws"), kService}});
    if (row.rowCount() == 0)
        throw UserError(QStringLiteral("In tabela web_service nu este configurat serviciul \"%1\".").arg(kService));
    StimaExchangeClient own;
    StimaExchangeClient& client = given ? *given : own;
    // A client passed in also gets its address overwritten by the configured one.
    client.channel().setAddress(row.value(0, 0).asString());
    QList<Row> rows;
    try {
        // A failure in the second report discards the rows of the first too.
        rows = rowsOf(client.getReport(QStringLiteral("Get_R38"), pDataEnd), QStringLiteral("Get_R38"));
        rows += rowsOf(client.getReport(QStringLiteral("Get_R39"), pDataEnd), QStringLiteral("Get_R39"));
    } catch (const SoapError& e) {
        dialogs().message(e.text(), MessageKind::Error);
        return false;
    }
    const QString table = quoteIdent(pNumeTabelaTemp);
    QStringList columns{QStringLiteral("stima_cont character varying(20)"),
                        QStringLiteral("stima_cont_nume character varying(500)"),
                        QStringLiteral("stima_sursa character varying(100)")};
    QStringList params{QStringLiteral(":cont"), QStringLiteral(":nume"), QStringLiteral(":sursa")};
    // The insert names no columns, so both lists must grow in step.
    for (const auto& [column, element] : kAmounts) {
        columns << column + QStringLiteral(" numeric(20,6)");
        params << QLatin1Char(':') + column + QStringLiteral("::numeric");
    }
    columns << QStringLiteral("data_end date");
    params << QStringLiteral(":data_end");
    Transaction t(c);
    c.execCommand(QStringLiteral("drop table if exists %1").arg(table));
    c.execCommand(QStringLiteral("create table %1 (%2)").arg(table, columns.join(QStringLiteral(", "))));
    const QString insert = QStringLiteral("insert into %1 values (%2)").arg(table, params.join(QStringLiteral(", ")));
    for (const Row& r : rows) {
        Params p{{QStringLiteral("cont"), r.cont},
                 {QStringLiteral("nume"), r.nume},
                 {QStringLiteral("sursa"), r.sursa},
                 {QStringLiteral("data_end"), pDataEnd}};
        // Parameters are keyed by column, not by element: intrari_eur_pf receives what was read
        // from intrari_euro_pf.
        for (int i = 0; i < kAmounts.size(); ++i) p.set(kAmounts[i].first, r.amounts[i].toString());
        c.execCommand(insert, p);
    }
    t.commit();
    return true;
}

} // namespace qir
