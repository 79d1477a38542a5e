/*
 * Turns a DbError into one Romanian sentence by table lookup. The constructor fills the tables
 * keyed by SQLSTATE, and the register functions add or replace entries, so an entry counts only
 * for errors looked up after it was registered. operatorText does the work: it takes the first
 * non-empty template, from the most specific table to the most general, and then fills in %max,
 * %column and %table. An empty result means that no entry was found, and textFor then falls back
 * to the server's message.
 */
#include "core/DbErrorTexts.h"
#include "core/Connection.h"
#include "core/grid/OperatorHeaders.h"
#include <QRegularExpression>

namespace qir {

// The table is built on the first call, so file-scope registrations in other .cpp files can use it
// during program start, whatever order those files are initialised in.
DbErrorTexts& DbErrorTexts::instance() {
    static DbErrorTexts table;
    return table;
}

// Texts are stored with their placeholders still in them; operatorText fills them in for each
// error. A second insert under the same key replaces the first, so a built-in text can be
// overridden with registerSqlState.
DbErrorTexts::DbErrorTexts() {
    // the generic texts, by SQLSTATE
    m_bySqlState = {
        {QStringLiteral("23505"), QStringLiteral("Codul exista deja!")},
        {QStringLiteral("23503"),
         QStringLiteral("Codul nu exista in tabela de referinta sau este folosit in alta tabela!")},
        {QStringLiteral("23502"), QStringLiteral("Completati %column!")},
        {QStringLiteral("23514"), QStringLiteral("Valoare nepermisa in %table!")},
        {QStringLiteral("22001"), QStringLiteral("Text prea lung!")},
        {QStringLiteral("22003"), QStringLiteral("Valoare prea mare!")},
        {QStringLiteral("22P02"), QStringLiteral("Valoare nepermisa: nu este un numar, o data sau un cod valid!")},
        {QStringLiteral("22007"), QStringLiteral("Data sau ora nu este valida!")},
        {QStringLiteral("22008"), QStringLiteral("Data sau ora este in afara domeniului permis!")},
        {QStringLiteral("22023"), QStringLiteral("Valoare nepermisa!")},
        {QStringLiteral("40P01"), QStringLiteral("Inregistrarea este folosita de alt operator, reincercati!")},
        {QStringLiteral("55P03"), QStringLiteral("Inregistrarea este folosita de alt operator, reincercati!")},
        {QStringLiteral("42501"), QStringLiteral("Nu aveti drept pentru aceasta operatie!")},
        // a database without the table or function the window reads (a
        // central or management database not loaded): the server's text
        // goes under the details
        {QStringLiteral("42P01"), QStringLiteral("Baza de date la care sunteti conectat nu are tabela ceruta de "
                                                 "aceasta fereastra. Anuntati administratorul.")},
        {QStringLiteral("42883"), QStringLiteral("Baza de date la care sunteti conectat nu are functia ceruta de "
                                                 "aceasta fereastra. Anuntati administratorul.")},
        // the session went during the work (server stopped, network cut)
        {QStringLiteral("08006"), QStringLiteral("Legatura cu serverul de baze de date s-a intrerupt. "
                                                 "Operatia nu s-a efectuat; reincercati.")},
        {QStringLiteral("57P01"), QStringLiteral("Serverul de baze de date a fost oprit. "
                                                 "Operatia nu s-a efectuat; reincercati.")},
    };
    // the same, when the writer reported the column (%max: a text column's length)
    m_byColumnState = {
        {QStringLiteral("22001"), QStringLiteral("Textul din campul \"%column\" este prea lung (cel mult %max caractere)!")},
        {QStringLiteral("22003"), QStringLiteral("Valoarea din campul \"%column\" este prea mare!")},
        {QStringLiteral("22P02"), QStringLiteral("Valoarea din campul \"%column\" nu este valida!")},
        {QStringLiteral("22007"), QStringLiteral("Data din campul \"%column\" nu este valida!")},
        {QStringLiteral("22008"), QStringLiteral("Data din campul \"%column\" este in afara domeniului permis!")},
    };
}

// These are the same five codes that m_byColumnState has texts for. A code added to one list
// belongs in the other too, or a reported column gets only the generic text.
bool DbErrorTexts::isBadValueCode(const QString& sqlState) {
    static const QStringList codes = {QStringLiteral("22001"), QStringLiteral("22003"), QStringLiteral("22P02"),
                                      QStringLiteral("22007"), QStringLiteral("22008")};
    return codes.contains(sqlState);
}

// Both names are lower-cased here and in columnCaption, so "Doc.UM" and "doc.um" are one entry.
// The constraint and not-null keys are case-sensitive.
void DbErrorTexts::registerColumnCaption(const QString& table, const QString& column, const QString& caption) {
    m_captions.insert(table.toLower() + QLatin1Char('.') + column.toLower(), caption);
}

// Without a caption the column comes back exactly as passed in, not lower-cased; operatorText
// relies on this fallback.
QString DbErrorTexts::columnCaption(const QString& table, const QString& column) const {
    return m_captions.value(table.toLower() + QLatin1Char('.') + column.toLower(), column);
}

// The side becomes a suffix of the key, so one constraint can hold three texts: "x",
// "x#referencing" and "x#referenced". The plain key of Side::Any is also what operatorText tries
// when the side has no text of its own.
QString DbErrorTexts::constraintKey(const QString& constraint, Side side) {
    switch (side) {
        case Side::Any:
            break;
        case Side::Referencing:
            return constraint + QStringLiteral("#referencing");
        case Side::Referenced:
            return constraint + QStringLiteral("#referenced");
    }
    return constraint;
}

void DbErrorTexts::registerConstraint(const QString& constraint, const QString& text, Side side) {
    m_byConstraint.insert(constraintKey(constraint, side), text);
}

// Table and column must be spelled as the error reports them, because operatorText builds the same
// key from e.table() and e.column() without changing case.
void DbErrorTexts::registerNotNull(const QString& table, const QString& column, const QString& text) {
    // a missing value names no constraint: the key is the column
    m_byConstraint.insert(QStringLiteral("%1.%2#notnull").arg(table, column), text);
}

// Depends on the server's messages being in English. Any other 23503 counts as the referencing
// side in operatorText.
bool DbErrorTexts::isReferencedSide(const DbError& e) {
    // the server reports both sides under the referencing table; only its
    // text tells a delete or key change of the referenced row
    return e.sqlState() == QLatin1String("23503") && e.message().startsWith(QLatin1String("update or delete"));
}

// A text for 08001 or for a "QR" code is not used, since operatorText answers those before it
// reaches this table.
void DbErrorTexts::registerSqlState(const QString& sqlState, const QString& text) {
    m_bySqlState.insert(sqlState, text);
}

namespace {
// A connection that could not be opened: libpq's text tells why.
QString connectFailureText(const QString& server) {
    if (server.contains(QLatin1String("password authentication failed")) ||
        server.contains(QLatin1String("no password supplied")) ||
        server.contains(QLatin1String("authentication failed")))
        return QStringLiteral("Utilizatorul sau parola de acces la baza de date nu sunt corecte.");
    // The two pieces are tested apart because the database's name stands between them.
    if (server.contains(QLatin1String("database \"")) && server.contains(QLatin1String("does not exist")))
        return QStringLiteral("Baza de date ceruta nu exista pe server. Verificati numele bazei de date.");
    return QStringLiteral("Serverul de baze de date nu poate fi contactat. Verificati ca serverul este pornit "
                          "si ca adresa si portul lui sunt corecte, apoi reincercati.");
}
} // namespace

// Captures 1 and 2 are the column and value lists, 3 the wording and 4 the table. A key of several
// columns stays as the server lists it, for example "a, b" with "1, 2".
QString DbErrorTexts::foreignKeyCode(const DbError& e) {
    // "Key (um)=(KM) is not present in table "um"." / "... is still referenced from table "doc_poz"."
    static const QRegularExpression key(QStringLiteral("^Key \\((.+)\\)=\\((.*)\\) is (not present in|still referenced "
                                                       "from) table \"?([^\"]+)\"?\\.?$"));
    // The pattern is anchored at both ends, so surrounding white space has to go first.
    const QRegularExpressionMatch m = key.match(e.detail().trimmed());
    if (!m.hasMatch()) return {};
    const bool missing = m.captured(3).startsWith(QLatin1String("not"));
    // The arg() call with several arguments replaces them in one pass, so a code that itself
    // contains "%3" is not expanded again.
    return missing ? QStringLiteral(" Codul %1 (%2) lipseste din %3.").arg(m.captured(2), m.captured(1), m.captured(4))
                   : QStringLiteral(" Codul %1 (%2) este folosit in %3.").arg(m.captured(2), m.captured(1), m.captured(4));
}

// Each step runs only while text is still empty, so the order of the steps is the order of
// precedence. For example, a 23502 on a column without a registered text passes the constraint and
// column tables and ends at "Completati %column!".
QString DbErrorTexts::operatorText(const DbError& e) const {
    if (isOwnFunctionCode(e.sqlState())) return e.message();
    if (e.sqlState() == QLatin1String("08001")) return connectFailureText(e.message());
    QString text;
    if (e.sqlState() == QLatin1String("23502") && !e.column().isEmpty())
        text = m_byConstraint.value(QStringLiteral("%1.%2#notnull").arg(e.table(), e.column()));
    // For a foreign key the text of the side comes first, then the one registered for the whole
    // constraint. Other errors go straight to the plain name.
    if (text.isEmpty() && !e.constraint().isEmpty()) {
        if (e.sqlState() == QLatin1String("23503"))
            text = m_byConstraint.value(
                constraintKey(e.constraint(), isReferencedSide(e) ? Side::Referenced : Side::Referencing));
        if (text.isEmpty()) text = m_byConstraint.value(e.constraint());
    }
    // Comes after the constraint lookup, so a constraint's own text wins over the column text.
    if (text.isEmpty() && !e.column().isEmpty()) text = m_byColumnState.value(e.sqlState());
    if (text.isEmpty()) {
        text = m_bySqlState.value(e.sqlState());
        // the generic text of a missing or still used code names the code, as the server's report gives it
        if (!text.isEmpty() && e.sqlState() == QLatin1String("23503")) text += foreignKeyCode(e);
    }
    if (text.isEmpty()) return {};
    if (text.contains(QLatin1String("%max"))) {
        // "character varying(200)"
        static const QRegularExpression len(QStringLiteral("\\((\\d+)\\)"));
        // "character varying(200)" gives 200. A type without a single number in parentheses, such
        // as "text" or "numeric(12,2)", does not match, and the whole remark about the length is
        // cut out. That cut works only while the phrase equals the one in the constructor, leading
        // space included.
        const QRegularExpressionMatch m = len.match(e.fields().dataType);
        if (m.hasMatch())
            text.replace(QLatin1String("%max"), m.captured(1));
        else
            text.replace(QLatin1String(" (cel mult %max caractere)"), QString());
    }
    // a column no window registered is named in words, never as the table names it
    const auto shown = [&] {
        const QString c = columnCaption(e.table(), e.column());
        return grid::bareName(c, e.column()) ? grid::operatorHeader(e.column()) : c;
    };
    // An error that reports no column still reads as a sentence: "Completati %column!" becomes
    // "Completati campul!".
    text.replace(QLatin1String("%column"), e.column().isEmpty() ? QStringLiteral("campul") : shown());
    text.replace(QLatin1String("%table"), e.table());
    return text;
}

QString DbErrorTexts::textFor(const DbError& e) const {
    const QString t = operatorText(e);
    return t.isEmpty() ? e.message() : t;
}

} // namespace qir
