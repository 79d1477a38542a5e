/*
 * Looks up a company by fiscal code on the ministry's web page and turns the HTML answer into an
 * MfinFirma. MfinClient::cauta fetches the look-up page, mfinFormOf works out what its form would
 * send, and the request made from that goes back to the same site. parseMfinPage then reads the
 * reply by row position, using the rows that mfinAnswerRows extracts. Both readings go through
 * libxml2 trees whose nodes live only as long as their document, so just copied strings leave
 * these functions.
 */
#include "integrations/MfinPage.h"

#include <QUrl>
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>
#include <memory>

namespace qir {

// The order is the contract: the name at index i belongs to answer row i + 12, so the 16 names
// cover rows 12 to 27. Moving one would file a date under another tax; index 3, read from row 15,
// is the one platitorTva tests.
const QStringList& mfinDateOutputs() {
    static const QStringList names = {
        QStringLiteral("impozitPeProfit"),
        QStringLiteral("impozitPeVeniturileMicrointreprinderilor"),
        QStringLiteral("accize"),
        QStringLiteral("taxaPeValoareaAdaugata"),
        QStringLiteral("contributiaDeAsigurariSociale"),
        QStringLiteral("contributiaDeAsigurarePentruAccidenteDeMuncaSiBoliProfesionale"),
        QStringLiteral("contributiaDeAsigurariPentruSomaj"),
        QStringLiteral("contributiaAngajatorilorPentruFondulDeGarantarePentruPlataCreantelorSociale"),
        QStringLiteral("contributiaPentruAsigurariDeSanatate"),
        QStringLiteral("contributiiPentruConcediiSiIndemnizatiiDeLaPersoaneJuridiceSauFizice"),
        QStringLiteral("taxaJocuriDeNoroc"),
        QStringLiteral("impozitPeVeniturileDinSalariiSiAsimilateSalariilor"),
        QStringLiteral("impozitPeConstructii"),
        QStringLiteral("impozitLaTiteiulSiLaGazeleNaturaleDinProductiaInterna"),
        QStringLiteral("redeventeMiniereVenituriDinConcesiuniSiInchirieri"),
        QStringLiteral("redeventePetroliere")};
    return names;
}

namespace {

// Being noreturn, it lets the callers go on without a return after a failed check.
[[noreturn]] void malformed(const QString& why) {
    throw WebServiceError(WebServiceError::Kind::Answer,
                          QStringLiteral("Pagina Ministerului de Finante nu are forma asteptata (%1).").arg(why));
}

bool isElement(xmlNode* n, const char* name) {
    return n && n->type == XML_ELEMENT_NODE && xmlStrcasecmp(n->name, BAD_CAST name) == 0;
}

// Walks the siblings and goes into children before the next sibling, which gives document order.
// With descendIntoMatches, a table nested in another is counted right after the outer one; the
// fixed table index relies on that.
void collect(xmlNode* n, const char* name, QList<xmlNode*>& out, bool descendIntoMatches) {
    for (xmlNode* c = n; c; c = c->next) {
        const bool match = isElement(c, name);
        if (match) out << c;
        if (!match || descendIntoMatches) collect(c->children, name, out, descendIntoMatches);
    }
}

// libxml2 returns a buffer the caller must free, hence the deleter. simplified also folds inner
// line breaks and runs of spaces into one space, so the markup's layout does not reach the texts
// and dates.
QString textOf(xmlNode* n) {
    std::unique_ptr<xmlChar, void (*)(void*)> t(xmlNodeGetContent(n), xmlFree);
    return t ? QString::fromUtf8(reinterpret_cast<const char*>(t.get())).simplified() : QString();
}

// Rows of a table, its own only (not those of tables nested in its cells).
QList<xmlNode*> rowsOf(xmlNode* table) {
    QList<xmlNode*> rows;
    for (xmlNode* c = table->children; c; c = c->next) {
        // Rows may sit directly under the table or inside a section element; both are taken, in
        // order of appearance.
        if (isElement(c, "tr"))
            rows << c;
        else if (isElement(c, "tbody") || isElement(c, "thead") || isElement(c, "tfoot"))
            for (xmlNode* r = c->children; r; r = r->next)
                if (isElement(r, "tr")) rows << r;
    }
    return rows;
}

} // namespace

QStringList mfinAnswerRows(const QByteArray& html) {
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(
        htmlReadMemory(html.constData(), int(html.size()), nullptr, "UTF-8",
                       HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET),
        xmlFreeDoc);
    if (!doc) malformed(QStringLiteral("pagina nu poate fi citita"));
    QList<xmlNode*> tables;
    collect(xmlDocGetRootElement(doc.get()), "table", tables, true);
    // An empty tree yields no tables and ends here as well, so index 4 below is valid.
    if (tables.size() < 5) malformed(QStringLiteral("lipseste tabelul raspunsului"));
    QStringList out;
    for (xmlNode* row : rowsOf(tables[4])) {
        QList<xmlNode*> cells;
        for (xmlNode* c = row->children; c; c = c->next)
            if (isElement(c, "td") || isElement(c, "th")) cells << c;
        // A row with fewer than two cells still adds an empty string, so that list positions
        // remain row numbers.
        out << (cells.size() > 1 ? textOf(cells[1]) : QString());
    }
    return out;
}

MfinFirma parseMfinPage(const QByteArray& html, const QString& cui) {
    const QStringList rows = mfinAnswerRows(html);
    // Must come before the size check below, which would otherwise report an unknown code as a
    // malformed page. A table with no rows at all does count as malformed.
    if (rows.size() == 1)
        throw WebServiceError(WebServiceError::Kind::Answer,
                              QStringLiteral("CUI ") + cui + QStringLiteral(" negasit!"));
    if (rows.size() < 28) malformed(QStringLiteral("%1 randuri in loc de 28").arg(rows.size()));
    MfinFirma f;
    QString* texts[] = {
        &f.partener,  &f.adresa,  &f.judetul, &f.nrRegCom,       &f.actAutorizatie,
        &f.codPostal, &f.telefon, &f.fax,     &f.stareSocietate, &f.observatiiPrivindSocietateaComerciala};
    // The pointers above follow the row order 0 to 9. Rows 10 and 11 are not read, and rows past
    // 27 are ignored.
    for (int i = 0; i < 10; ++i) *texts[i] = rows[i];
    for (int i = 12; i < 28; ++i) {
        const QString v = rows[i];
        // "NU" in any letter case leaves the tax out of the hash. An empty cell is not treated as
        // "NU": it fails the date check and rejects the page.
        if (v.compare(QLatin1String("NU"), Qt::CaseInsensitive) == 0) continue;
        const QDate d = QDate::fromString(v, QStringLiteral("dd.MM.yyyy"));
        if (!d.isValid()) malformed(QStringLiteral("data \"%1\" pe randul %2").arg(v).arg(i));
        f.date.insert(mfinDateOutputs()[i - 12], d);
    }
    return f;
}

namespace {

QString attr(xmlNode* n, const char* name) {
    std::unique_ptr<xmlChar, void (*)(void*)> v(xmlGetProp(n, BAD_CAST name), xmlFree);
    return v ? QString::fromUtf8(reinterpret_cast<const char*>(v.get())) : QString();
}

// Gives the nearest enclosing form, or null for an input outside any form.
xmlNode* formOf(xmlNode* n) {
    for (xmlNode* p = n ? n->parent : nullptr; p; p = p->parent)
        if (isElement(p, "form")) return p;
    return nullptr;
}

} // namespace

// Imitates a browser's submission from the page as received, so hidden fields are carried along
// with their current values. It takes the first COD box and the first submit button in document
// order.
std::optional<MfinForm> mfinFormOf(const QByteArray& html, const QString& cui) {
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(
        htmlReadMemory(html.constData(), int(html.size()), nullptr, "UTF-8",
                       HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET),
        xmlFreeDoc);
    if (!doc) return std::nullopt;
    QList<xmlNode*> inputs;
    collect(xmlDocGetRootElement(doc.get()), "input", inputs, true);
    xmlNode* cod = nullptr;
    xmlNode* submit = nullptr;
    for (xmlNode* i : inputs) {
        if (!cod && attr(i, "name").toUpper() == QLatin1String("COD")) cod = i;
        if (!submit && attr(i, "type").toUpper() == QLatin1String("SUBMIT")) submit = i;
    }
    if (!cod || !submit) return std::nullopt;
    xmlNode* form = formOf(cod);
    MfinForm f;
    // When the box is outside any form, action stays empty and post false, so the page's own
    // address is asked with GET.
    if (form) {
        f.action = attr(form, "action").trimmed();
        f.post = attr(form, "method").trimmed().toUpper() == QLatin1String("POST");
    }
    // the form's own fields as the page fills them, the code typed in, and
    // the submit button that was pressed
    QByteArrayList q;
    const auto add = [&q](const QString& name, const QString& value) {
        // Names and values are encoded separately, so an "&" or "=" inside a value becomes %26 or
        // %3D and cannot split the pair.
        q << QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    };
    for (xmlNode* i : inputs) {
        // Pointer comparison keeps the inputs of the chosen form; with no form, it keeps those
        // that have none either.
        if (formOf(i) != form) continue;
        const QString name = attr(i, "name");
        if (name.isEmpty()) continue;
        const QString type = attr(i, "type").toUpper();
        if (i == cod)
            add(name, cui);
        else if (i == submit)
            add(name, attr(i, "value"));
        else if (type == QLatin1String("SUBMIT") || type == QLatin1String("BUTTON") || type == QLatin1String("IMAGE") ||
                 type == QLatin1String("RESET") || type == QLatin1String("FILE"))
            continue;
        else if ((type == QLatin1String("CHECKBOX") || type == QLatin1String("RADIO")) &&
                 !xmlHasProp(i, BAD_CAST "checked"))
            continue;
        else
            add(name, attr(i, "value"));
    }
    f.fields = q.join('&');
    return f;
}

MfinClient::MfinClient()
    : m_http(QStringLiteral("Ministerului de Finante"), defaultAddress(), "QIR_MFIN_URL", "QIR_MFIN_TIMEOUT") {}

// Makes two requests: one for the form, one with the code filled in. Failures of the second
// request and of its parsing keep their own messages.
MfinFirma MfinClient::cauta(const QString& cui) {
    static const QString page = QStringLiteral("/infocodfiscal.html");
    const QString failed = QStringLiteral("Conectarea la site-ul Ministerului de Finante a esuat!");
    // the page with its form: not reached, or without the code box and its
    // submit button, is a failed connection
    std::optional<MfinForm> form;
    try {
        form = mfinFormOf(m_http.get(page).body, cui);
    } catch (const WebServiceError& e) {
        // Only the text is replaced; kind and status are kept for the caller.
        throw WebServiceError(e.kind(), failed, e.status());
    }
    if (!form) throw WebServiceError(WebServiceError::Kind::Answer, failed);
    // the form's target, on this site only (an address elsewhere is refused)
    const QUrl base = m_http.url(page);
    // Relative actions are resolved against the page: "cauta.html" becomes /cauta.html beside
    // /infocodfiscal.html.
    const QUrl target = form->action.isEmpty() ? base : base.resolved(QUrl(form->action));
    if (target.scheme() != base.scheme() || target.host() != base.host() || target.port() != base.port())
        throw WebServiceError(WebServiceError::Kind::Answer, failed);
    QString path = target.path(QUrl::FullyEncoded);
    // Removes the configured address's own path from the target, as the client is given paths
    // relative to that address. With base "/p" or "/p/", the target "/p/x.html" becomes "/x.html"
    // either way, the leading slash being kept.
    const QString basePath = m_http.url().path(QUrl::FullyEncoded);
    if (basePath.size() > 1 && path.startsWith(basePath))
        path = path.mid(basePath.size() - (basePath.endsWith(QLatin1Char('/')) ? 1 : 0));
    if (form->post) {
        // A POST keeps the action's query in the address. For GET the fields take its place, as in
        // HTML form submission.
        if (target.hasQuery()) path += QLatin1Char('?') + target.query(QUrl::FullyEncoded);
        return parseMfinPage(m_http.post(form->fields, "application/x-www-form-urlencoded", path).body, cui);
    }
    return parseMfinPage(m_http.get(path + QLatin1Char('?') + QString::fromLatin1(form->fields)).body, cui);
}

} // namespace qir
