// The stock area's service over the whole-document stock functions.
#include "core/Dataset.h"
#include "core/Session.h"
#include "core/DbErrorTexts.h"
#include "stock/StockService.h"
#include "support/TestDb.h"
#include <gtest/gtest.h>

using namespace qir;
using qir::test::DbTest;

// The service under test works through this session, while db() prepares functions and tables and
// reads the rows back. Both have to reach the same database, or the stubs made by a test would not
// be found by the service.
class StockServiceTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        session.configureAll(settings());
    }
    // The session's connections are closed before the base teardown, so none is still open when
    // that runs.
    void TearDown() override {
        session.closeAll();
        DbTest::TearDown();
    }
    Session session;
};

TEST_F(StockServiceTest, StockWrappersReportDatabaseErrors) {
    // the callers pass the key by position: the function's own parameter names do not matter
    // a stand-in for the stock area's function of the same signature
    db().execScript(
        "drop function if exists o_stoc_scad(date, text, text);"
        "create function o_stoc_scad(d date, t text, n text) returns boolean language plpgsql as "
        "$$ begin if n = 'X' then raise exception 'Stoc insuficient pentru %', n; end if; return true; end $$");
    StockService stock(session);
    // The stub raises for number 'X' alone, so '1' takes the same road to the end and shows that
    // the wrapper is quiet on success.
    EXPECT_NO_THROW(stock.scadStoc({QDate(2026, 1, 5), "BC", "1"}));
    try {
        stock.scadStoc({QDate(2026, 1, 5), "BC", "X"});
        FAIL();
    } catch (const DbError& e) {
        // The percent sign in the stub's raise is filled with the number. The bare sentence is
        // expected, with no prefix or context around it.
        EXPECT_EQ(e.message(), "Stoc insuficient pentru X");
    }
}

TEST_F(StockServiceTest, CancellationRunsOnTheOperatorsBehalfAndRefusalsKeepTheirText) {
    db().execScript(
        "create table anulari (cine text, data_doc date, tip_doc text, nr_doc text);"
        "drop function if exists o_stoc_scad_anul(date, text, text);"
        "drop function if exists o_stoc_scad_anul(text, date, text, text);"
        "create function o_stoc_scad_anul(d date, t text, n text) returns boolean language sql as "
        "$$ insert into anulari values (qir_emitent(), d, t, n) returning true $$;"
        "create function o_stoc_scad_anul(e text, d date, t text, n text) returns boolean language plpgsql as "
        "$$ begin if n = 'B' then raise exception using errcode = 'QR001', message = 'Document blocat', "
        "   hint = 'Deblocati documentul'; end if; insert into anulari values (e, d, t, n); return true; end $$;");
    StockService stock(session);
    // Without a name the three-argument stub answers and records qir_emitent(), expected to be
    // QIR; the call below passes MARIA to the four-argument one.
    stock.scadStocAnul({QDate(2026, 2, 1), "BC", "7"});
    stock.scadStocAnul("MARIA", {QDate(2026, 2, 2), "NIR", "8"});
    EXPECT_EQ(db().scalar("select string_agg(cine || ':' || tip_doc || ':' || nr_doc, ',' order by nr_doc) "
                          "from anulari")
                  .asString(),
              "QIR:BC:7,MARIA:NIR:8");
    try {
        // For 'B' the stub raises before its insert. Function name, hint and message are checked
        // apart, since each travels separately.
        stock.scadStocAnul("QIR", {QDate(2026, 2, 3), "BC", "B"});
        FAIL();
    } catch (const FunctionError& e) {
        EXPECT_EQ(e.function(), "o_stoc_scad_anul");
        EXPECT_EQ(e.hint(), "Deblocati documentul");
        EXPECT_EQ(DbErrorTexts::instance().textFor(e), "Document blocat");
    }
}
