// The operator's texts for the database's refusals on the code lists: each
// row of the table is reached by a real statement against the schema, so a
// renamed constraint or column shows here.
#include "app/families/CodeListErrorTexts.h"
#include "support/TestDb.h"
#include <QSet>
#include <gtest/gtest.h>

using namespace qir;

namespace {
// The fixture adds nothing to DbTest: the statements go straight to db(), so no window, session or
// dialog stands between the database's refusal and codeListErrorText.
class CodeListErrors : public test::DbTest {};
} // namespace

TEST_F(CodeListErrors, EveryRefusalOfTheCodeListsHasItsText) {
    // These rows are what the cases collide with or refer to, and their order follows the
    // references: ZZ before ZZK, which names it as smaller unit, the COR code before F1, and F1
    // before F2. They also make the deletes fail: ZZ is held by ZZK, code 999991 by F1, and F1 by
    // F2.
    db().execScript("insert into tva (proc_tva) values (77);"
                    "insert into um (um) values ('ZZ');"
                    "insert into um (um, um_inf, putere) values ('ZZK', 'ZZ', 3);"
                    "insert into tip_garantie values ('TG1');"
                    "insert into tip_benef_taxe values ('TB1');"
                    "insert into cor (cod_cor) values ('999991');"
                    "insert into functie (functie, cod_cor) values ('F1', '999991');"
                    "insert into functie (functie, functie_sup) values ('F2', 'F1');"
                    "insert into ticket (ticket) values ('T1');");
    // The text is compared as a whole, so a changed word or a missing exclamation mark in the
    // table fails the case.
    struct Case {
        const char* sql;
        const char* text;
    };
    // Ticket T1 above was accepted without data_emitere, so the case for T9 has to write an
    // explicit null to get the column refused. The update of functie makes F1 its own superior, a
    // row that exists and is refused only for pointing at itself.
    const Case cases[] = {
        {"insert into tva (proc_tva) values (null)", "Completati procentul de TVA!"},
        {"insert into tva (proc_tva) values (77)", "Procentul de TVA exista deja!"},
        {"update tva set data_aplicare = '2024-02-01', data_sf_aplicare = '2024-01-01' where proc_tva = 77",
         "Data de sfarsit a aplicarii este inaintea datei de aplicare!"},
        {"insert into um (um) values (null)", "Completati unitatea de masura!"},
        {"insert into um (um) values ('ZZ')", "Unitatea de masura exista deja!"},
        {"insert into um (um, um_inf) values ('ZY', 'NUEX')", "Unitatea de masura inferioara nu exista!"},
        {"delete from um where um = 'ZZ'", "Unitatea de masura este unitatea inferioara a altei unitati de masura!"},
        {"insert into tip_garantie values (null)", "Completati tipul de garantie!"},
        {"insert into tip_garantie values ('TG1')", "Tipul de garantie exista deja!"},
        {"insert into tip_benef_taxe values (null)", "Completati tipul de beneficiar!"},
        {"insert into tip_benef_taxe values ('TB1')", "Tipul de beneficiar exista deja!"},
        {"insert into cor (cod_cor) values (null)", "Completati codul COR!"},
        {"insert into cor (cod_cor) values ('999991')", "Codul COR exista deja!"},
        {"insert into functie (functie, cod_cor) values ('F3', '000000')", "Codul COR nu exista in nomenclator!"},
        {"delete from cor where cod_cor = '999991'", "Codul COR este folosit la functii!"},
        {"insert into functie (functie) values (null)", "Completati functia!"},
        {"insert into functie (functie) values ('F1')", "Functia exista deja!"},
        {"update functie set functie_sup = 'F1' where functie = 'F1'",
         "O functie nu poate fi propria functie superioara!"},
        {"insert into functie (functie, functie_sup) values ('F4', 'NUEX')", "Functia superioara nu exista!"},
        {"delete from functie where functie = 'F1'", "Functia este functia superioara a altor functii!"},
        {"insert into ticket (ticket) values (null)", "Completati numarul biletului!"},
        {"insert into ticket (ticket, data_emitere) values ('T9', null)", "Completati data emiterii!"},
        {"insert into ticket (ticket) values ('T1')", "Biletul exista deja!"},
        {"insert into ticket (ticket, emitent) values ('T8', 'NUEXISTA')", "Emitentul nu exista!"},
    };
    // Collects the texts the cases stand for, so that the loop after them can look from the other
    // side: a row added to the table without a case here is reported with its object.
    QSet<QString> reached;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            db().execCommand(c.sql);
            // Reached only when execCommand did not throw. The failure is not fatal, so the
            // remaining cases still run.
            ADD_FAILURE() << "the statement was accepted";
        } catch (const DbError& e) {
            // The expected text is recorded below even if this comparison fails, so the later
            // check depends on which cases ran into a refusal and not on what was returned.
            EXPECT_EQ(codeListErrorText(e), QString::fromUtf8(c.text)) << e.message().toStdString();
            reached << QString::fromUtf8(c.text);
        }
    }
    // every row of the table is reached by one case
    for (const auto& r : codeListErrorTexts()) EXPECT_TRUE(reached.contains(QString::fromUtf8(r.text))) << r.object;
    // other errors have no text here
    try {
        // The table emitent belongs to no case above. An empty string is how codeListErrorText
        // says that it has no words for a refusal.
        db().execCommand("insert into emitent (emitent) values (null)");
    } catch (const DbError& e) {
        EXPECT_EQ(codeListErrorText(e), "");
    }
}
