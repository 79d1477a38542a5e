// Every fixed SQL statement of the program is planned against the demo
// database, so a renamed table or column fails here, not in front of an
// operator: the statements of every area's services (SqlCatalog) and the
// datasets of every registered code-list window.
#include "app/door/WindowRegistry.h"
#include "core/Connection.h"
#include "core/SqlCatalog.h"
#include "app/families/CodeListWindow.h"
#include "support/FakeDialogs.h"
#include "support/TestDb.h"
#include "support/TestSession.h"
#include <QSet>
#include <optional>
#include <gtest/gtest.h>

using namespace qir;

namespace {

struct Statement {
    QString where, sql, requiresFunction, setup;
};

class PrepareAllSql : public test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        ts.session.configureAll(settings());
    }
    void TearDown() override {
        destroyAllForms();
        ts.session.closeAll();
        DbTest::TearDown();
    }
    // The statements of the catalogue and of the code-list windows, in parts:
    // part `part` of `parts` (statements and windows dealt out in turn, so
    // that each part opens a share of the windows, the slow part).
    QList<Statement> statementsOfPart(int part, int parts) {
        QList<Statement> out;
        int i = 0;
        for (const SqlStatement& s : SqlCatalog::all())
            if (i++ % parts == part) out.append({s.area + "/" + s.name, s.sql, s.requiresFunction, s.setup});
        i = 0;
        for (const QString& name : WindowRegistry::names())
            if (i++ % parts == part)
                if (auto* w = dynamic_cast<TCodeListWindow*>(WindowRegistry::instance(name)))
                    out.append({"code list/" + name, w->ds().sql(), {}, {}});
        return out;
    }
    // One statement by its place: a catalogue entry ("area/name"), or the
    // dataset of one code-list window ("code list/TfrmX"), that window alone
    // opened.
    std::optional<Statement> statementAt(const QString& where) {
        if (where.startsWith("code list/")) {
            const QString name = where.section('/', 1);
            if (auto* w = dynamic_cast<TCodeListWindow*>(WindowRegistry::instance(name)))
                return Statement{where, w->ds().sql(), {}, {}};
            return std::nullopt;
        }
        for (const SqlStatement& s : SqlCatalog::all())
            if (s.area + "/" + s.name == where) return Statement{where, s.sql, s.requiresFunction, s.setup};
        return std::nullopt;
    }
    // Plans the statement (its parameters bound as nulls of unknown type);
    // nothing runs. Empty when it plans, else the server's message.
    QString planError(const QString& sql) {
        try {
            db().exec("explain " + sql);
            return {};
        } catch (const DbError& e) {
            return e.message();
        }
    }
    // A statement over a session's work table: planned after the statement
    // that creates it, which is rolled back.
    QString planError(const Statement& s) {
        if (s.setup.isEmpty()) return planError(s.sql);
        db().begin();
        QString err;
        try {
            db().exec(s.setup);
            err = planError(s.sql);
        } catch (const DbError& e) {
            err = "setup: " + e.message();
        }
        db().rollback();
        return err;
    }
    bool functionExists(const QString& name) {
        return db().scalar("select exists (select 1 from pg_proc where proname = :n)", {{"n", name}}).asBool();
    }
    test::TestSession ts;
    test::FakeDialogs dlg;
};

// Every statement plans; in parts, so that each part finishes well inside a
// test's limit on a slow machine.
constexpr int kParts = 4;

class PrepareAllSqlPart : public PrepareAllSql, public ::testing::WithParamInterface<int> {};

TEST_P(PrepareAllSqlPart, EveryStatementPlansAgainstTheDemoDatabase) {
    const QList<Statement> part = statementsOfPart(GetParam(), kParts);
    EXPECT_FALSE(part.isEmpty());
    QStringList failures, waiting;
    for (const Statement& s : part) {
        if (!s.requiresFunction.isEmpty() && !functionExists(s.requiresFunction)) {
            waiting << s.where;
            continue;
        }
        const QString err = planError(s);
        if (err.isEmpty()) continue;
        // tables that the documents area defines (the code lists that read them wait for it)
        bool later = false;
        for (const char* t : {"doc"}) later = later || err == QStringLiteral("relation \"%1\" does not exist").arg(t);
        if (later)
            waiting << s.where;
        else
            failures << s.where + ": " + err;
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join("\n").toStdString();
    if (!waiting.isEmpty())
        std::cout << "Statements waiting for database objects of later areas: " << waiting.join(", ").toStdString()
                  << "\n";
}

INSTANTIATE_TEST_SUITE_P(Part, PrepareAllSqlPart, ::testing::Range(0, kParts));

// The areas with services and the code-list family all take part.
TEST_F(PrepareAllSql, ThePartsCoverEveryAreaAndTheCodeLists) {
    QSet<QString> kinds;
    for (const SqlStatement& s : SqlCatalog::all()) kinds.insert(s.area);
    for (const char* k : {"app", "stock", "production", "orders", "collections", "integrations"})
        EXPECT_TRUE(kinds.contains(k)) << k;
    ASSERT_TRUE(statementAt("code list/TfrmBilete").has_value()) << "a code-list window takes part";
}

TEST_F(PrepareAllSql, ARenamedColumnOrTableIsCaught) {
    struct Case {
        const char* change;
        const char* statement; // the catalogue or window entry that must now fail
    };
    const QList<Case> cases = {
        {"alter table rol_forma_tabela_col rename column forma_win to forma", "app/dsRolForma"},
        {"alter table eu rename to eu_vechi", "app/dsEu"},
        {"alter table ticket rename column data_emitere to data_bilet", "code list/TfrmBilete"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        const std::optional<Statement> s = statementAt(c.statement);
        ASSERT_TRUE(s.has_value());
        EXPECT_TRUE(planError(s->sql).isEmpty()) << "plans before the change";
        db().begin();
        db().execCommand(c.change);
        EXPECT_FALSE(planError(s->sql).isEmpty());
        db().rollback();
    }
}

} // namespace
