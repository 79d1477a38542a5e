#include "integrations/MfinPage.h"

#include <QUrl>
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>
#include <memory>

namespace qir {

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

[[noreturn]] void malformed(const QString& why) {
    throw WebServiceError(WebServiceError::Kind::Answer,
                          QStringLiteral("Pagina Ministerului de Finante nu are forma asteptata (%1).").arg(why));
}

bool isElement(xmlNode* n, const char* name) {
    return n && n->type == XML_ELEMENT_NODE && xmlStrcasecmp(n->name, BAD_CAST name) == 0;
}

void collect(xmlNode* n, const char* name, QList<xmlNode*>& out, bool descendIntoMatches) {
    for (xmlNode* c = n; c; c = c->next) {
        const bool match = isElement(c, name);
        if (match) out << c;
        if (!match || descendIntoMatches) collect(c->children, name, out, descendIntoMatches);
    }
}

QString textOf(xmlNode* n) {
    std::unique_ptr<xmlChar, void (*)(void*)> t(xmlNodeGetContent(n), xmlFree);
    return t ? QString::fromUtf8(reinterpret_cast<const char*>(t.get())).simplified() : QString();
}

// Rows of a table, its own only (not those of tables nested in its cells).
QList<xmlNode*> rowsOf(xmlNode* table) {
    QList<xmlNode*> rows;
    for (xmlNode* c = table->children; c; c = c->next) {
        if (isElement(c, "tr")) rows << c;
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
    if (tables.size() < 5) malformed(QStringLiteral("lipseste tabelul raspunsului"));
    QStringList out;
    for (xmlNode* row : rowsOf(tables[4])) {
        QList<xmlNode*> cells;
        for (xmlNode* c = row->children; c; c = c->next)
            if (isElement(c, "td") || isElement(c, "th")) cells << c;
        out << (cells.size() > 1 ? textOf(cells[1]) : QString());
    }
    return out;
}

MfinFirma parseMfinPage(const QByteArray& html, const QString& cui) {
    const QStringList rows = mfinAnswerRows(html);
    if (rows.size() == 1)
        throw WebServiceError(WebServiceError::Kind::Answer, QStringLiteral("CUI ") + cui + QStringLiteral(" negasit!"));
    if (rows.size() < 28) malformed(QStringLiteral("%1 randuri in loc de 28").arg(rows.size()));
    MfinFirma f;
    QString* texts[] = {&f.partener, &f.adresa,   &f.judetul, &f.nrRegCom,       &f.actAutorizatie,
                        &f.codPostal, &f.telefon, &f.fax,     &f.stareSocietate, &f.observatiiPrivindSocietateaComerciala};
    for (int i = 0; i < 10; ++i) *texts[i] = rows[i];
    for (int i = 12; i < 28; ++i) {
        const QString v = rows[i];
        if (v.compare(QLatin1String("NU"), Qt::CaseInsensitive) == 0) continue;
        const QDate d = QDate::fromString(v, QStringLiteral("dd.MM.yyyy"));
        if (!d.isValid()) malformed(QStringLiteral("data \"%1\" pe randul %2").arg(v).arg(i));
        f.date.insert(mfinDateOutputs()[i - 12], d);
    }
    return f;
}

MfinClient::MfinClient()
    : m_http(QStringLiteral("Ministerului de Finante"), defaultAddress(), "QIR_MFIN_URL", "QIR_MFIN_TIMEOUT") {}

MfinFirma MfinClient::cauta(const QString& cui) {
    const WebServiceReply r = m_http.get(QStringLiteral("/infocodfiscal.html?captcha=null&cod=") +
                                         QString::fromLatin1(QUrl::toPercentEncoding(cui)));
    return parseMfinPage(r.body, cui);
}

} // namespace qir
