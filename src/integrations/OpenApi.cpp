/*
 * Fetches a company's XML document by its fiscal code and turns it into an OpenApiFirma. cauta
 * makes the HTTP request and hands the body to parseOpenApi, which first gathers element texts
 * into a table by name and then fills the fields from it, so the order of differently named
 * elements does not matter. Failures found here are thrown as WebServiceError.
 */
#include "integrations/OpenApi.h"

#include <QHash>
#include <QUrl>
#include <QXmlStreamReader>

namespace qir {

QString faraDiacriticeOpenApi(QString v) {
    static const QList<QPair<QChar, QChar>> table = {
        {QChar(0x0102), u'A'}, {QChar(0x00C2), u'A'}, {QChar(0x0103), u'a'}, {QChar(0x00E2), u'a'},
        {QChar(0x00CE), u'I'}, {QChar(0x00EE), u'i'}, {QChar(0x0218), u'S'}, {QChar(0x0219), u's'},
        {QChar(0x021A), u'T'}, {QChar(0x021B), u't'}};
    for (const auto& [from, to] : table) v.replace(from, to);
    return v;
}

OpenApiFirma parseOpenApi(const QByteArray& xml) {
    // the first element of each name, anywhere in the document, with its own text
    QHash<QString, QString> first;
    // One element still open; the last on the stack is the innermost, so text goes to it and not
    // to its parents.
    struct Open {
        QString name, text;
        bool wanted;
    };
    QList<Open> stack;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const QString name = r.name().toString();
            bool wanted = !first.contains(name);
            // A name is stored only when its element closes, so the open ancestors are checked
            // too: a name element inside another name element closes first and would otherwise
            // take the outer one's place.
            for (const Open& o : stack) wanted = wanted && o.name != name;
            stack.append({name, QString(), wanted});
        } else if ((r.isCharacters() || r.isCDATA()) && !stack.isEmpty()) {
            stack.last().text += r.text();
        } else if (r.isEndElement() && !stack.isEmpty()) {
            const Open o = stack.takeLast();
            if (o.wanted && !first.contains(o.name)) first.insert(o.name, o.text.trimmed());
        }
    }
    // Checked before any field is filled: a document cut off halfway has already put texts in the
    // table, and none of them may be returned.
    if (r.hasError())
        throw WebServiceError(
            WebServiceError::Kind::Answer,
            QStringLiteral("Raspunsul serviciului OpenApi nu este un document XML valid (%1).").arg(r.errorString()));
    OpenApiFirma f;
    f.cui = first.value(QStringLiteral("cif"));
    f.adresa = faraDiacriticeOpenApi(first.value(QStringLiteral("address")));
    f.localitate = faraDiacriticeOpenApi(first.value(QStringLiteral("city")));
    f.nume = faraDiacriticeOpenApi(first.value(QStringLiteral("name")));
    f.telefon = first.value(QStringLiteral("phone"));
    f.nrInmatriculare = first.value(QStringLiteral("registration-id"));
    // J08/1234/2010 gives j J08, nr 1234 and data 2010-01-01. value() returns an empty string for
    // a missing part, so J08 alone leaves nr and data empty.
    const QStringList parts = f.nrInmatriculare.split(QLatin1Char('/'));
    f.j = parts.value(0);
    f.nr = parts.value(1);
    if (!parts.value(2).isEmpty())
        f.data = QDate::fromString(parts.value(2) + QStringLiteral("-01-01"), QStringLiteral("yyyy-MM-dd"));
    f.nrAutorizatie = first.value(QStringLiteral("authorization-number"));
    f.judet = faraDiacriticeOpenApi(first.value(QStringLiteral("state")));
    f.codPostal = first.value(QStringLiteral("zip"));
    // contains() separates an absent vat, which leaves the optional unset, from an empty one,
    // which matches no accepted spelling and throws.
    if (first.contains(QStringLiteral("vat"))) {
        const QString v = first.value(QStringLiteral("vat")).toLower();
        if (v == QLatin1String("true") || v == QLatin1String("1"))
            f.platitoareTva = true;
        else if (v == QLatin1String("false") || v == QLatin1String("0"))
            f.platitoareTva = false;
        else
            throw WebServiceError(
                WebServiceError::Kind::Answer,
                QStringLiteral("'%1' is not a valid boolean value").arg(first.value(QStringLiteral("vat"))));
    }
    return f;
}

OpenApiClient::OpenApiClient()
    : m_http(QStringLiteral("OpenApi"), defaultAddress(), "QIR_OPENAPI_URL", "QIR_OPENAPI_TIMEOUT") {}

OpenApiFirma OpenApiClient::cauta(const QString& cui) {
    try {
        // Encoded so that the code stays one path segment: 12/3 becomes 12%2F3.
        const WebServiceReply r =
            m_http.get(QStringLiteral("/api/companies/") + QString::fromLatin1(QUrl::toPercentEncoding(cui)) +
                       QStringLiteral(".xml"));
        return parseOpenApi(r.body);
    } catch (const WebServiceError& e) {
        // the document cannot be had: the code is not known to the service
        if (e.kind() == WebServiceError::Kind::Http && e.status() == 404)
            throw WebServiceError(WebServiceError::Kind::Answer,
                                  QStringLiteral("CUI ") + cui + QStringLiteral(" negasit!"));
        throw;
    }
}

} // namespace qir
