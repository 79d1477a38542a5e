// Operator texts for database errors: the server's report is kept whole, the
// operator reads the mapped Romanian text, the server's text stays under "Detalii".
#include "core/Connection.h"
#include "core/DbErrorTexts.h"
#include "core/Dataset.h"
#include "core/Decimal.h"
#include "core/Dialogs.h"
#include "support/FakeDialogs.h"
#include "support/TestDb.h"
#include <QHostAddress>
#include <QTcpServer>
#include <functional>
#include <gtest/gtest.h>

using namespace qir;
using qir::test::DbTest;
using qir::test::FakeDialogs;

class DbErrorTextsTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        db().execScript(
            "create temp table t_cod (cod text constraint t_cod_pkey primary key, den text not null, "
            "  pret numeric(10,2) constraint t_cod_pret_pozitiv check (pret >= 0));"
            "create temp table t_fiu (cod text references t_cod(cod));"
            "insert into t_cod values ('A', 'unu', 1), ('U', 'folosit', 1);"
            "insert into t_fiu values ('U');"
            "create function pg_temp.o_refuz(p text) returns void language plpgsql as $$ begin "
            "  raise exception using errcode = 'QR001', message = 'Magazie necompletata, nu se opereaza in stoc', "
            "    hint = 'Completati magazia', detail = 'nr_doc ' || p; end $$;");
    }
    DbError failure(const QString& sql) {
        try {
            db().execCommand(sql);
        } catch (const DbError& e) {
            return e;
        }
        ADD_FAILURE() << "no error: " << sql.toStdString();
        return DbError("");
    }
};

TEST_F(DbErrorTextsTest, ServerReportIsKeptAndMappedToOperatorText) {
    struct Case {
        QString sql, state, constraint, table, column, text;
    };
    const QList<Case> cases = {
        {"insert into t_cod values ('A', 'doi', 2)", "23505", "t_cod_pkey", "t_cod", "", "Codul exista deja!"},
        // a column no window named: in words, never as the table names it
        {"insert into t_cod (cod) values ('B')", "23502", "", "t_cod", "den", "Completati Den!"},
        {"insert into t_cod values ('C', 'trei', -1)", "23514", "t_cod_pret_pozitiv", "t_cod", "",
         "Valoare nepermisa in t_cod!"},
        // the code the refusal is about, as the server names it
        {"insert into t_fiu values ('Z')", "23503", "t_fiu_cod_fkey", "t_fiu", "",
         "Codul nu exista in tabela de referinta sau este folosit in alta tabela! Codul Z (cod) lipseste din t_cod."},
        {"delete from t_cod where cod = 'U'", "23503", "t_fiu_cod_fkey", "t_fiu", "",
         "Codul nu exista in tabela de referinta sau este folosit in alta tabela! Codul U (cod) este folosit in t_fiu."},
    };
    for (const Case& c : cases) {
        const DbError e = failure(c.sql);
        SCOPED_TRACE(c.sql.toStdString());
        EXPECT_EQ(e.sqlState(), c.state);
        EXPECT_EQ(e.constraint(), c.constraint);
        EXPECT_EQ(e.table(), c.table);
        EXPECT_EQ(e.column(), c.column);
        EXPECT_EQ(DbErrorTexts::instance().textFor(e), c.text);
    }
}

TEST_F(DbErrorTextsTest, ServerConditionsWithoutAConstraintGetTheirGenericText) {
    // raised by the server with its own state and English message, as a
    // deadlock or a lock wait refused by NOWAIT would be
    const struct {
        const char* state;
        const char* text;
    } cases[] = {
        {"40P01", "Inregistrarea este folosita de alt operator, reincercati!"},
        {"55P03", "Inregistrarea este folosita de alt operator, reincercati!"},
        {"42501", "Nu aveti drept pentru aceasta operatie!"},
        {"22003", "Valoare prea mare!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        const DbError e = failure(QStringLiteral("do $$ begin raise exception using errcode = '%1', "
                                                 "message = 'server condition %1'; end $$")
                                      .arg(QLatin1String(c.state)));
        EXPECT_EQ(e.sqlState(), QLatin1String(c.state));
        EXPECT_EQ(DbErrorTexts::instance().textFor(e), QString::fromUtf8(c.text));
    }
}

// A server that is down, a wrong password, a database that is not there:
// the operator reads why in Romanian, libpq's own text stays under "Detalii".
TEST_F(DbErrorTextsTest, ConnectionFailuresReadInRomanianWithTheServerTextUnderDetalii) {
    quint16 closedPort = 0;
    {
        QTcpServer probe; // a port nothing listens on once the probe is gone
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    struct Case {
        const char* name;
        std::function<void(ConnectionSettings&)> change;
        const char* text;
    };
    const Case cases[] = {
        {"server down",
         [&](ConnectionSettings& s) {
             s.port = closedPort;
             s.host = "127.0.0.1";
         },
         "Serverul de baze de date nu poate fi contactat. Verificati ca serverul este pornit si ca adresa si portul "
         "lui sunt corecte, apoi reincercati."},
        {"wrong password", [](ConnectionSettings& s) { s.password = "gresita"; },
         "Utilizatorul sau parola de acces la baza de date nu sunt corecte."},
        {"no such database", [](ConnectionSettings& s) { s.database = "nu_exista_baza"; },
         "Baza de date ceruta nu exista pe server. Verificati numele bazei de date."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectionSettings s = settings();
        s.connectTimeoutSeconds = 10;
        c.change(s);
        Connection conn("proba");
        conn.configure(s);
        test::FakeDialogs dlg;
        EXPECT_FALSE(runGuarded([&] { conn.open(); }));
        ASSERT_EQ(dlg.errors.size(), 1);
        const QString shown = dlg.errorAt(0);
        EXPECT_TRUE(shown.startsWith(QString::fromUtf8(c.text))) << shown.toStdString();
        const int details = shown.indexOf("Detalii:");
        ASSERT_GT(details, 0) << shown.toStdString();
        EXPECT_FALSE(shown.left(details).contains("connection")) << shown.toStdString(); // no libpq English above
        EXPECT_TRUE(shown.mid(details).contains("08001")) << shown.toStdString();
    }
}

TEST_F(DbErrorTextsTest, OwnFunctionRefusalShowsItsMessageWithHintAndDetail) {
    const DbError e = failure("select pg_temp.o_refuz('17')");
    EXPECT_EQ(e.sqlState(), "QR001");
    EXPECT_EQ(e.hint(), "Completati magazia");
    EXPECT_EQ(e.detail(), "nr_doc 17");
    EXPECT_TRUE(e.context().contains("o_refuz")) << e.context().toStdString();
    EXPECT_EQ(DbErrorTexts::instance().textFor(e), "Magazie necompletata, nu se opereaza in stoc");
}

TEST_F(DbErrorTextsTest, ConstraintTextWinsOverTheGenericOneAndUnknownErrorsKeepTheServerText) {
    DbErrorTexts::instance().registerConstraint("t_cod_pkey", "Unitatea exista deja!");
    EXPECT_EQ(DbErrorTexts::instance().textFor(failure("insert into t_cod values ('A', 'x', 1)")),
              "Unitatea exista deja!");
    DbErrorTexts::instance().registerConstraint("t_cod_pkey", "");
    const DbError other = failure("select 1 / 0");
    EXPECT_TRUE(DbErrorTexts::instance().operatorText(other).isEmpty());
    EXPECT_EQ(DbErrorTexts::instance().textFor(other), other.message());
    // a table the connected database lacks is told in Romanian (the server's text goes under "Detalii")
    const DbError missing = failure("select * from tabela_care_nu_exista");
    EXPECT_TRUE(DbErrorTexts::instance().textFor(missing).startsWith("Baza de date la care sunteti conectat nu are"))
        << DbErrorTexts::instance().textFor(missing).toStdString();
}

TEST_F(DbErrorTextsTest, DefaultErrorDialogShowsOperatorTextAndServerTextUnderDetalii) {
    FakeDialogs dlg;
    EXPECT_FALSE(runGuarded([&] { db().execCommand("insert into t_cod values ('A', 'doi', 2)"); }));
    ASSERT_EQ(dlg.errors.size(), 1);
    const QString shown = dlg.errorAt(0);
    EXPECT_TRUE(shown.startsWith("Codul exista deja!")) << shown.toStdString();
    const int details = shown.indexOf("Detalii:");
    ASSERT_GT(details, 0);
    EXPECT_TRUE(shown.mid(details).contains("t_cod_pkey")) << shown.toStdString();
    EXPECT_TRUE(shown.mid(details).contains("23505"));
}

TEST_F(DbErrorTextsTest, RefusalsOfTheSchemasFunctionsReachTheDialogAsWritten) {
    // Real functions and triggers of the schema, each refused once: the
    // operator reads the function's own text, whatever the refusal is about
    // (a hierarchy cycle is a "check" in nature, a missing key a "not null").
    db().execScript(
        "insert into magazie (magazie, den_magazie, magazie_sup) values ('TA', 'A', null), ('TB', 'B', 'TA')");
    struct Case {
        QString sql, shown;
    };
    const QList<Case> cases = {
        {"update magazie set magazie_sup = 'TB' where magazie = 'TA'",
         "Ierarhie circulara: \"TA\" nu poate avea ca superior pe \"TB\" (magazie)"},
        {"select o_emitent_seteaza_parola_email('QIR', 'x', '')", "Cheia de criptare a parolelor nu este configurata!"},
        {"select o_productie_copiaza_produs('', 'B', 'QIR')", "Alegeti produsul sursa si produsul destinatie!"},
        {"select o_curs_bnr_scrie('2026-06-10', null, '{}', '{}')", "Pentru 10.06.2026 nu exista curs valutar BNR."},
    };
    for (const Case& c : cases) {
        FakeDialogs dlg;
        EXPECT_FALSE(runGuarded([&] { db().execCommand(c.sql); })) << c.sql.toStdString();
        EXPECT_EQ(dlg.errors, QStringList{c.shown}) << c.sql.toStdString();
    }
}

// A value its column's type does not take, written by a dataset: the server
// names no column, the dataset finds it among what it wrote, and the operator
// reads a Romanian text naming it (by its registered caption when there is
// one, else by its name in words); the edit is kept and nothing is written. Without a writer that knows
// the column, the generic Romanian text.
TEST_F(DbErrorTextsTest, ABadValueOfADatasetsRowIsNamedByItsColumnInRomanian) {
    db().execScript("create table t_valori (cod varchar(5) primary key, obs varchar(10), cant numeric(8,2), "
                    "zi date, nr integer);"
                    "insert into t_valori values ('A', 'x', 1, '2026-12-01', 1);");
    DbErrorTexts::instance().registerColumnCaption("t_valori", "cant", "Cantitate");
    Dataset ds;
    ds.setConnection(&db());
    ds.setSql("select * from t_valori order by cod");
    ds.setUpdateTable("t_valori", {"cod"});
    ds.open();
    const struct {
        const char* field;
        Value value;
        const char* text;
    } cases[] = {
        // no caption registered: the column's name in words
        {"obs", Value(QStringLiteral("unsprezece!")),
         "Textul din campul \"Observatii\" este prea lung (cel mult 10 caractere)!"},
        {"cant", Value(Decimal::parse("1234567.5")), "Valoarea din campul \"Cantitate\" este prea mare!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        ds.edit();
        ds.setValue(c.field, c.value);
        try {
            ds.post();
            ADD_FAILURE() << "saved";
        } catch (const DbError& e) {
            EXPECT_EQ(DbErrorTexts::instance().textFor(e), QString::fromUtf8(c.text));
            EXPECT_FALSE(DbErrorTexts::instance().textFor(e).contains(QLatin1String("value")));
        }
        EXPECT_TRUE(ds.isEditing());
        ds.cancel();
    }
    EXPECT_EQ(db().scalar("select obs || '/' || cant || '/' || nr from t_valori").asString(), "x/1.00/1");
    // written by a statement, not a dataset: the generic texts, in Romanian
    const struct {
        const char* sql;
        const char* text;
    } plain[] = {
        {"update t_valori set obs = repeat('x', 11)", "Text prea lung!"},
        {"update t_valori set nr = 'doi'::text::integer", "Valoare nepermisa: nu este un numar, o data sau un cod valid!"},
        {"update t_valori set zi = 'nicio zi'::text::date", "Data sau ora nu este valida!"},
    };
    for (const auto& c : plain) EXPECT_EQ(DbErrorTexts::instance().textFor(failure(c.sql)), QString::fromUtf8(c.text)) << c.sql;
}
