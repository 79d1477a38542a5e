/*
 * Keeps the operator messages for database refusals on the code lists and offers them in two ways.
 * During static initialisation each row is handed to DbErrorTexts as a not-null or a constraint
 * text; on demand, codeListErrorText() looks an error up in the same rows. Both read
 * codeListErrorTexts(), so a row added there reaches both. A row is matched by SQL state, object
 * name and side of the refusal.
 */
#include "app/families/CodeListErrorTexts.h"
#include "core/DbErrorTexts.h"

namespace qir {

const std::vector<CodeListErrorText>& codeListErrorTexts() {
    // Built on the first call, which the registration below already makes during static
    // initialisation; a function-local static is ready then, whatever order the globals start in.
    // A foreign key can have two rows told apart by the flag: functie_cod_cor_fkey with false
    // means an unknown COR code, with true a code still used by functions.
    static const std::vector<CodeListErrorText> rows = {
        {"23502", "tva.proc_tva", false, "Completati procentul de TVA!"},
        {"23505", "tva_pkey", false, "Procentul de TVA exista deja!"},
        {"23514", "tva_perioada", false, "Data de sfarsit a aplicarii este inaintea datei de aplicare!"},
        {"23502", "um.um", false, "Completati unitatea de masura!"},
        {"23505", "um_pkey", false, "Unitatea de masura exista deja!"},
        {"23503", "um_um_inf_fkey", false, "Unitatea de masura inferioara nu exista!"},
        {"23503", "um_um_inf_fkey", true, "Unitatea de masura este unitatea inferioara a altei unitati de masura!"},
        {"23502", "tip_garantie.tip_garantie", false, "Completati tipul de garantie!"},
        {"23505", "tip_garantie_pkey", false, "Tipul de garantie exista deja!"},
        {"23502", "tip_benef_taxe.tip_benef_taxe", false, "Completati tipul de beneficiar!"},
        {"23505", "tip_benef_taxe_pkey", false, "Tipul de beneficiar exista deja!"},
        {"23502", "cor.cod_cor", false, "Completati codul COR!"},
        {"23505", "cor_pkey", false, "Codul COR exista deja!"},
        {"23503", "functie_cod_cor_fkey", false, "Codul COR nu exista in nomenclator!"},
        {"23503", "functie_cod_cor_fkey", true, "Codul COR este folosit la functii!"},
        {"23502", "functie.functie", false, "Completati functia!"},
        {"23505", "functie_pkey", false, "Functia exista deja!"},
        {"23514", "functie_sup_alta", false, "O functie nu poate fi propria functie superioara!"},
        {"23503", "functie_functie_sup_fkey", false, "Functia superioara nu exista!"},
        {"23503", "functie_functie_sup_fkey", true, "Functia este functia superioara a altor functii!"},
        {"23502", "ticket.ticket", false, "Completati numarul biletului!"},
        {"23502", "ticket.data_emitere", false, "Completati data emiterii!"},
        {"23505", "ticket_pkey", false, "Biletul exista deja!"},
        {"23503", "ticket_emitent_fkey", false, "Emitentul nu exista!"},
    };
    return rows;
}

namespace {

// The object a row names: "table.column" for a missing value, else the constraint.
QString objectOf(const DbError& e) {
    // Must be spelled as in the rows: table tva and column proc_tva give "tva.proc_tva".
    if (e.sqlState() == QLatin1String("23502")) return e.table() + u'.' + e.column();
    return e.constraint();
}

// Every row into the program's table of database texts, at start.
[[maybe_unused]] const bool registered = [] {
    DbErrorTexts& t = DbErrorTexts::instance();
    for (const CodeListErrorText& r : codeListErrorTexts()) {
        const QString object = QString::fromUtf8(r.object), text = QString::fromUtf8(r.text);
        if (qstrcmp(r.sqlState, "23502") == 0) {
            // Split at the first dot, so the table must be written without a schema:
            // "tva.proc_tva" gives "tva" and "proc_tva".
            const qsizetype dot = object.indexOf(u'.');
            t.registerNotNull(object.left(dot), object.mid(dot + 1), text);
        } else if (qstrcmp(r.sqlState, "23503") == 0) {
            t.registerConstraint(object, text,
                                 r.referenced ? DbErrorTexts::Side::Referenced : DbErrorTexts::Side::Referencing);
        } else {
            // Unique and check violations have no referencing or referenced side, so none is
            // passed.
            t.registerConstraint(object, text);
        }
    }
    return true;
}();

} // namespace

QString codeListErrorText(const DbError& e) {
    const QString state = e.sqlState();
    const QString object = objectOf(e);
    const bool referenced = DbErrorTexts::isReferencedSide(e);
    for (const auto& r : codeListErrorTexts())
        if (state == QLatin1String(r.sqlState) && object == QLatin1String(r.object) && r.referenced == referenced)
            return QString::fromUtf8(r.text);
    return {};
}

} // namespace qir
