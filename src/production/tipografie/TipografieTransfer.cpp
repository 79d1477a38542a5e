/*
 * Stamps an order with the validation of the chief editor or the supervisor and passes the stamped
 * order to a function in the printing house's database. The table of inputs drives both ends:
 * sqlInsert builds the call's placeholders from it, and trimite fills them from the row read by
 * kSqlComanda. trimite first checks the second database, then stamps and reads the order in a main
 * transaction, calls the function in a second one, and commits the second before the main.
 * Refusals and database errors come back as text in the result instead of being thrown.
 */
#include "production/tipografie/TipografieTransfer.h"
#include "core/Dialogs.h"
#include "core/Params.h"
#include "core/Result.h"
#include "core/SqlCatalog.h"

namespace qir {

namespace {

// the 41 inputs in the function's order, each with the column of the order
// (header, print data or title) it takes
struct Intrare {
    // The parameter name, which also becomes the placeholder in the call.
    const char* param;
    // The name of a column or alias in kSqlComanda's result; the two must be spelled alike.
    const char* column;
};
// The call passes its arguments by position, so the order of these rows must follow the function's
// signature. The columns of kSqlComanda may stand in another order, since they are looked up by
// name. A new input needs a row here and, unless already selected, a column in that query.
const Intrare kIntrari[] = {{"pcomint", "com_int"},
                            {"pdataemitere", "data_emitere"},
                            {"particol", "articol"},
                            {"pcodean", "cod_ean"},
                            {"pproctva", "proc_tva"},
                            {"ppretvanzlei", "pret_vanz_lei"},
                            {"ppretamanunt", "pret_amanunt"},
                            {"pproducator", "producator"},
                            {"pum", "um"},
                            {"pemitent", "articol_emitent"},
                            {"pdataaparitie", "data_aparitie"},
                            {"panaparitiecarte", "an_aparitie_carte"},
                            {"pnrpaginicarte", "nr_pagini_carte"},
                            {"pisbncarte", "isbn_carte"},
                            {"pgrupaarticol", "grupa_articol"},
                            {"predactor", "redactor"},
                            {"pdatavalidareredactor", "data_validare_redactor"},
                            {"predactorsef", "redactor_sef"},
                            {"pdatavalidareredactorsef", "data_validare_redactor_sef"},
                            {"psupervisor", "supervisor"},
                            {"pdatavalidaresupervisor", "data_validare_supervisor"},
                            {"pdanulucrarenoua", "da_nu_lucrare_noua"},
                            {"pdanuurgenta", "da_nu_urgenta"},
                            {"pdanucip", "da_nu_cip"},
                            {"pdanubn", "da_nu_bn"},
                            {"pnrpagini", "nr_pagini"},
                            {"ptiraj", "tiraj"},
                            {"ptermenaparitie", "termen_aparitie"},
                            {"pnrexgratuiteautor", "nr_ex_gratuite_autor"},
                            {"pnrexcumpautor", "nr_ex_cump_autor"},
                            {"pprocredexcumpautor", "proc_red_ex_cump_autor"},
                            {"pnrexcumpinstitutie", "nr_ex_cump_institutie"},
                            {"pprocredexcumpinstitutie", "proc_red_ex_cump_institutie"},
                            {"ppretcoperta", "pret_coperta"},
                            {"psemnarecoperta", "semnare_coperta"},
                            {"pdistributie", "distributie"},
                            {"pobs", "obs"},
                            {"pformatcarte", "format_carte"},
                            {"ptiphartie", "tip_hartie"},
                            {"pformapredare", "forma_predare"},
                            {"ptipcoperta", "tip_coperta"}};

// the order as the printing house receives it (the own company is the producer)
const QString kSqlComanda = QStringLiteral(R"(
select c.com_int, c.data_emitere, t.articol, a.cod_ean, a.proc_tva, a.pret_vanz_lei, a.pret_amanunt,
       (select eu from eu limit 1) as producator, a.um, a.emitent as articol_emitent, a.data_aparitie,
       a.an_aparitie_carte, a.nr_pagini_carte, a.isbn_carte, a.grupa_articol, t.redactor,
       t.data_validare_redactor, t.redactor_sef, t.data_validare_redactor_sef, t.supervisor,
       t.data_validare_supervisor, t.da_nu_lucrare_noua, t.da_nu_urgenta, t.da_nu_cip, t.da_nu_bn, t.nr_pagini,
       t.tiraj, t.termen_aparitie, t.nr_ex_gratuite_autor, t.nr_ex_cump_autor, t.proc_red_ex_cump_autor,
       t.nr_ex_cump_institutie, t.proc_red_ex_cump_institutie, t.pret_coperta, t.semnare_coperta, t.distributie,
       t.obs, t.format_carte, t.tip_hartie, t.forma_predare, t.tip_coperta
  from com_int_tipografie t
  join com_int c on c.com_int = t.com_int
  left join articol a on a.articol = t.articol
 where t.com_int = :com_int)");
const QString kSqlOperatorExists = QStringLiteral("select exists (select from emitent where emitent = :emitent)");
QIR_SQL_STATEMENT("production", "tipografie/comanda", kSqlComanda)
QIR_SQL_STATEMENT("production", "tipografie/operatorExists", kSqlOperatorExists)

} // namespace

const QString& TransferComandaTipografie::sqlInsert() {
    // Built once, on the first call, and shared afterwards. The first two rows of the table give
    // "select o_comanda_tipografie_ins(:pcomint, :pdataemitere, ...)".
    static const QString sql = [] {
        QStringList p;
        for (const Intrare& i : kIntrari) p << QStringLiteral(":") + QLatin1String(i.param);
        return QStringLiteral("select o_comanda_tipografie_ins(") + p.join(QStringLiteral(", ")) + QStringLiteral(")");
    }();
    return sql;
}

namespace {
// Stands after sqlInsert because the registered text is the one it builds, so the catalogue and
// the real call cannot drift apart.
QIR_SQL_STATEMENT("production", "tipografie/o_comanda_tipografie_ins", TransferComandaTipografie::sqlInsert(),
                  "o_comanda_tipografie_ins")
} // namespace

TransferComandaTipografie::TransferComandaTipografie(Connection& main, ConnectionSettings tipografie)
    : m_main(main), m_tipografie(std::move(tipografie)) {}

RezultatTransferTipografie TransferComandaTipografie::trimite(const QString& comInt, RolTipografie rol,
                                                              const QString& emitent, const QDateTime& acum) {
    RezultatTransferTipografie rez;
    // The role picks one of two fixed column lists; the operator and the moment are bound as
    // parameters, so no outside text enters the SQL. Another role returns before any connection is
    // used.
    QString stamp;
    if (rol == RolTipografie::RedactorSef)
        stamp = QStringLiteral("redactor_sef = :emitent, data_validare_redactor_sef = :acum");
    else if (rol == RolTipografie::Supervisor)
        stamp = QStringLiteral("supervisor = :emitent, data_validare_supervisor = :acum");
    else {
        rez.eroare = QStringLiteral("Doar redactorul sef si supervizorul trimit comanda la tipografie");
        return rez;
    }

    // the printing house first: unreachable or not knowing the operator, nothing changes here
    ConnectionSettings s = m_tipografie;
    // Keeps the operator's wait short when the printing house is unreachable: 0 or 30 becomes 10,
    // while 5 stays 5.
    if (s.connectTimeoutSeconds <= 0 || s.connectTimeoutSeconds > 10) s.connectTimeoutSeconds = 10;
    Connection tip(QStringLiteral("tipografie"));
    tip.configure(s);
    try {
        tip.open();
        // The operator who validates must also exist in emitent over there; otherwise the order is
        // refused before the main transaction begins, so there is nothing to undo.
        if (!tip.scalar(kSqlOperatorExists, Params().set(QStringLiteral("emitent"), emitent)).asBool()) {
            rez.eroare =
                QStringLiteral("Operatorul %1 nu exista in baza de date a tipografiei (%2)").arg(emitent, s.database);
            return rez;
        }
    } catch (const DbError& e) {
        rez.eroare =
            QStringLiteral("Baza de date a tipografiei (%1) nu este accesibila: %2").arg(s.database, e.message());
        return rez;
    }

    // Each flag is true only between begin and a successful commit, so the handler below knows
    // which transactions still need a rollback.
    bool mainOpen = false, tipOpen = false;
    try {
        m_main.begin();
        mainOpen = true;
        Params p;
        p.set(QStringLiteral("com_int"), comInt);
        p.set(QStringLiteral("emitent"), emitent);
        p.set(QStringLiteral("acum"), acum);
        // built at run time (the validating role's columns): not catalogued
        const Result upd = m_main.exec(QStringLiteral("update com_int_tipografie set ") + stamp +
                                           QStringLiteral(" where com_int = :com_int returning com_int"),
                                       p);
        // The returning clause yields one row for each updated one; none means the order has no
        // print data. Throwing leads to the handler, which undoes the update.
        if (upd.rowCount() != 1) throw UserError(QStringLiteral("Comanda %1 nu are date de tipar").arg(comInt));
        // Read after the update and in the same transaction, so the row already carries the new
        // stamp that the printing house has to receive.
        const Result c = m_main.exec(kSqlComanda, Params().set(QStringLiteral("com_int"), comInt));
        Params in;
        // Columns are found by name in row 0, and a null is passed on as the value it was read as.
        for (const Intrare& i : kIntrari)
            in.set(QLatin1String(i.param), c.value(0, c.columnIndex(QLatin1String(i.column))));
        tip.begin();
        tipOpen = true;
        // A false answer from the function counts as a refusal and takes the same way out as an
        // error: both transactions are rolled back.
        if (!tip.scalar(sqlInsert(), in).asBool())
            throw UserError(QStringLiteral("Tipografia nu a primit comanda %1").arg(comInt));
        // The second database commits first. If that commit throws, both flags are still true, so
        // the stamp on the main side is rolled back too.
        tip.commit();
        tipOpen = false;
        m_main.commit();
        mainOpen = false;
        rez.ok = true;
    } catch (const std::exception& e) {
        // An error inside a rollback is swallowed, so that the other rollback still gets its turn
        // and the operator reads the first cause, not a later one.
        if (tipOpen) {
            try {
                tip.rollback();
            } catch (const std::exception&) {
            }
        }
        if (mainOpen) {
            try {
                m_main.rollback();
            } catch (const std::exception&) {
            }
        }
        // DbError and UserError carry their text as a QString; for any other exception what() is
        // read as UTF-8.
        const auto* db = dynamic_cast<const DbError*>(&e);
        const auto* ue = dynamic_cast<const UserError*>(&e);
        rez.eroare = db ? db->message() : ue ? ue->text() : QString::fromUtf8(e.what());
    }
    tip.close();
    return rez;
}

} // namespace qir
