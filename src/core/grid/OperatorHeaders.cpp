/*
 * Chooses the text shown as a column's header from the caption and field name it is given.
 * operatorCaption makes the decision: a caption that bareName accepts is replaced by a header
 * built from the field, one that reads like a lower case identifier by a header built from the
 * caption itself, and other captions pass through unchanged. Both replacements go through
 * operatorHeader, which tries a fixed table before turning the name into words.
 */
#include "core/grid/OperatorHeaders.h"
#include <QHash>
#include <QRegularExpression>

namespace qir::grid {

// The operator's header of a column given no header of its own (or its bare
// name): the usual columns by their Romanian names, any other name written
// as words ("data_emitere_bon" -> "Data emitere bon").
QString operatorHeader(const QString& field) {
    // Keys must be in lower case: the look-up uses the lowered field name, so a key with a capital
    // would never be found.
    static const QHash<QString, QString> known = {
        {QStringLiteral("scv"), QStringLiteral("Nr. crt.")},
        {QStringLiteral("articol"), QStringLiteral("Articol")},
        {QStringLiteral("um"), QStringLiteral("UM")},
        {QStringLiteral("cant"), QStringLiteral("Cantitate")},
        {QStringLiteral("pret"), QStringLiteral("Pret")},
        {QStringLiteral("conts"), QStringLiteral("Cont sintetic")},
        {QStringLiteral("conta"), QStringLiteral("Cont analitic")},
        {QStringLiteral("proc_tva"), QStringLiteral("% TVA")},
        {QStringLiteral("com_int"), QStringLiteral("Comanda interna")},
        {QStringLiteral("loc"), QStringLiteral("Loc")},
        {QStringLiteral("obiect"), QStringLiteral("Obiect")},
        {QStringLiteral("nr_obiect"), QStringLiteral("Nr. obiect")},
        {QStringLiteral("partener"), QStringLiteral("Partener")},
        {QStringLiteral("cod_art_la_client"), QStringLiteral("Cod articol la client")},
        {QStringLiteral("echipament"), QStringLiteral("Echipament")},
        {QStringLiteral("simptom"), QStringLiteral("Simptom")},
        {QStringLiteral("min"), QStringLiteral("Minute")},
        {QStringLiteral("cant_lans"), QStringLiteral("Cantitate lansata")},
        {QStringLiteral("obs_txt"), QStringLiteral("Observatii")},
        {QStringLiteral("obs"), QStringLiteral("Observatii")},
        {QStringLiteral("val_mon"), QStringLiteral("Valoare")},
        {QStringLiteral("da_nu_tva_la_incasare"), QStringLiteral("TVA la incasare")},
        {QStringLiteral("data_doc"), QStringLiteral("Data")},
        {QStringLiteral("tip_doc"), QStringLiteral("Tip document")},
        {QStringLiteral("nr_doc"), QStringLiteral("Numar")},
        {QStringLiteral("magazie"), QStringLiteral("Magazie")},
        {QStringLiteral("emitent"), QStringLiteral("Emitent")},
        {QStringLiteral("produs"), QStringLiteral("Produs")},
        {QStringLiteral("moneda"), QStringLiteral("Moneda")},
        {QStringLiteral("curs"), QStringLiteral("Curs")},
        {QStringLiteral("lot"), QStringLiteral("Lot")},
        {QStringLiteral("discontinued"), QStringLiteral("Inactiv")},
        {QStringLiteral("detaliu_articol"), QStringLiteral("Detaliu articol")},
    };
    const QString key = field.toLower();
    // The table is asked before the prefix is cut, so "da_nu_tva_la_incasare" gives "TVA la
    // incasare" and not "Tva la incasare".
    if (const auto it = known.constFind(key); it != known.constEnd()) return *it;
    QString words = key;
    // Drops the six characters of the prefix: "da_nu_activ" becomes "activ", then "Activ".
    if (words.startsWith(QLatin1String("da_nu_"))) words = words.mid(6);
    words.replace(QLatin1Char('_'), QLatin1Char(' '));
    words = words.simplified();
    // A name of underscores only, or just "da_nu_", leaves no words; it is returned as given,
    // because words[0] needs a character.
    if (words.isEmpty()) return field;
    words[0] = words[0].toUpper();
    return words;
}

// A header that is only its column's name (as the column reads, or in lower case).
bool bareName(const QString& caption, const QString& field) {
    // For the field "LOC", both "LOC" and "loc" are bare names, but "Loc" is a caption of its own.
    return caption.isEmpty() || caption == field || caption == field.toLower();
}

QString operatorCaption(const QString& caption, const QString& field) {
    // an identifier: lower case letters, digits and underscores ("simptom", "data_achizitie")
    static const QRegularExpression identifier(QStringLiteral(R"(^[a-z][a-z0-9]*(_[a-z0-9]+)*$)"));
    // Must come first: an empty caption fails the identifier pattern and would be returned empty.
    if (bareName(caption, field)) return operatorHeader(field);
    if (identifier.match(caption.trimmed()).hasMatch()) return operatorHeader(caption.trimmed());
    return caption;
}

} // namespace qir::grid
