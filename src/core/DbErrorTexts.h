#pragma once
// Operator texts for database errors.
//
// The operator never reads PostgreSQL's own English text as the message: a
// database error is looked up, in this order, by
//   1. the function's own error code (SQLSTATE class "QR", see
//      db/ERRORS.md): the function's message is already the operator's text;
//   2. the constraint name (a table's own texts, registered by its area;
//      a foreign key may have one text for each side: a missing referenced
//      row, and a change to a row that others still reference) or, for a
//      missing value, the table and column;
//   3. the SQLSTATE (the generic texts, for example a duplicate key of a code
//      list: "Codul exista deja!"); a connection that cannot be opened
//      (08001) is told apart by libpq's text: server not reachable, wrong
//      user or password, no such database.
// An error with no entry keeps the server's message. The default error dialog
// shows the operator's text with the server's whole report under "Detalii".
#include <QHash>
#include <QString>

namespace qir {

class DbError;

class DbErrorTexts {
public:
    // The one table of the program (the generic entries are built in; areas
    // add their constraints' texts with registerConstraint).
    static DbErrorTexts& instance();

    // The side of a foreign key a refusal (23503) comes from.
    enum class Side {
        Any, // every refusal naming the constraint
        Referencing, // a row points at a key that does not exist
        Referenced, // a row others point at is deleted or its key changed
    };
    void registerConstraint(const QString& constraint, const QString& text, Side side = Side::Any);
    // A missing value (23502) of one column.
    void registerNotNull(const QString& table, const QString& column, const QString& text);
    void registerSqlState(const QString& sqlState, const QString& text);
    // Texts may name the column with %column and the table with %table.
    // The operator's name of a column, for the texts that name it (a value
    // too long, too large or not valid of that column); without one the
    // column is named as the writer reported it.
    void registerColumnCaption(const QString& table, const QString& column, const QString& caption);
    QString columnCaption(const QString& table, const QString& column) const;
    // The SQLSTATEs of a value the column's type does not take (too long,
    // too large, not a number or a date): the writer that knows which column
    // it sent reports it with the error (Dataset::post does).
    static bool isBadValueCode(const QString& sqlState);

    // The operator's text, or an empty text when the table has no entry.
    QString operatorText(const DbError& e) const;
    // The operator's text, or the server's message when there is no entry.
    QString textFor(const DbError& e) const;
    // The code a foreign-key refusal (23503) is about, as a sentence to add to
    // its generic text (" Codul KM (um) lipseste din um."); empty when the
    // server's report does not name it.
    static QString foreignKeyCode(const DbError& e);

    // SQLSTATE class of the errors raised by our own functions.
    static bool isOwnFunctionCode(const QString& sqlState) { return sqlState.startsWith(QLatin1String("QR")); }
    // A foreign-key refusal raised by a change to the referenced row.
    static bool isReferencedSide(const DbError& e);

private:
    DbErrorTexts();
    static QString constraintKey(const QString& constraint, Side side);
    QHash<QString, QString> m_byConstraint, m_bySqlState, m_byColumnState, m_captions;
};

// Registers a constraint's text at program start (file scope in an area's .cpp):
//   QIR_DB_ERROR_TEXT(um_pkey, "Unitatea de masura exista deja!")
struct DbErrorTextRegistration {
    DbErrorTextRegistration(const char* constraint, const char* text) {
        DbErrorTexts::instance().registerConstraint(QString::fromUtf8(constraint), QString::fromUtf8(text));
    }
};
#define QIR_DB_ERROR_TEXT_CAT2(a, b) a##b
#define QIR_DB_ERROR_TEXT_CAT(a, b) QIR_DB_ERROR_TEXT_CAT2(a, b)
#define QIR_DB_ERROR_TEXT(constraint, text)                                                                            \
    static const ::qir::DbErrorTextRegistration QIR_DB_ERROR_TEXT_CAT(qirDbErrorText_, __LINE__)(#constraint, text);

} // namespace qir
