/*
 * Checks that parseNamedParams rewrites :name parameters to $n placeholders and lists their names,
 * leaving alone the colons of casts, strings, quoted identifiers, comments, dollar-quoted bodies,
 * array slices and :=. Each table row runs through one parameterized test comparing both results.
 * A separate test covers lookup and replacement in Params.
 */
#include "core/Params.h"
#include <gtest/gtest.h>

using namespace qir;

struct ParseCase {
    const char* sql;
    const char* expected;
    // Lower-cased and without repeats, in order of first appearance: names[0] belongs to $1, so
    // :x, :y, :x gives {x, y} and the last :x reuses $1.
    QStringList names;
};

class ParseNamedParams : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseNamedParams, RewritesOnlyRealParameters) {
    const ParseCase& c = GetParam();
    const ParsedSql p = parseNamedParams(QString::fromUtf8(c.sql));
    EXPECT_EQ(p.sql.toStdString(), std::string(c.expected));
    EXPECT_EQ(p.names, c.names);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseNamedParams,
    ::testing::Values(
        ParseCase{"select * from t where a = :a and b = :b", "select * from t where a = $1 and b = $2", {"a", "b"}},
        ParseCase{"select :x, :y, :x", "select $1, $2, $1", {"x", "y"}},
        ParseCase{"select :X, :x", "select $1, $1", {"x"}},
        ParseCase{"select a::int, :p::date", "select a::int, $1::date", {"p"}},
        ParseCase{"select ':notparam', :p", "select ':notparam', $1", {"p"}},
        ParseCase{"select 'it''s :no', :p", "select 'it''s :no', $1", {"p"}},
        ParseCase{"select E'a\\' :no', :p", "select E'a\\' :no', $1", {"p"}},
        ParseCase{"select \":col\" from t where x=:p", "select \":col\" from t where x=$1", {"p"}},
        ParseCase{"select 1 -- :comment\n, :p", "select 1 -- :comment\n, $1", {"p"}},
        ParseCase{"select /* :c /* nested :d */ */ :p", "select /* :c /* nested :d */ */ $1", {"p"}},
        ParseCase{"select /* a /* b */ :x */ :p", "select /* a /* b */ :x */ $1", {"p"}},
        ParseCase{"select /* a /* b /* c */ :x */ :y */ :p", "select /* a /* b /* c */ :x */ :y */ $1", {"p"}},
        ParseCase{"select e'a\\' :no', :p", "select e'a\\' :no', $1", {"p"}},
        ParseCase{"select e'\\\\' , :p, e'x\\'\\' :q'", "select e'\\\\' , $1, e'x\\'\\' :q'", {"p"}},
        ParseCase{"select $$ :body $$, :p", "select $$ :body $$, $1", {"p"}},
        ParseCase{"select $tag$ :b $ :c $tag$, :p", "select $tag$ :b $ :c $tag$, $1", {"p"}},
        ParseCase{"select arr[1:2], arr[i:j] from t", "select arr[1:2], arr[i:j] from t", {}},
        ParseCase{"SELECT o_stoc_scad(:1, :2, :3)", "SELECT o_stoc_scad($1, $2, $3)", {"1", "2", "3"}},
        ParseCase{"x := :val", "x := $1", {"val"}},
        ParseCase{"where d=:pDataDoc and e=:pEmitent", "where d=$1 and e=$2", {"pdatadoc", "pemitent"}}));

TEST(Params, NamesAreCaseInsensitiveAndLastValueWins) {
    Params p{{"Emitent", "QIR"}};
    // Differs only in case from the stored name, so it replaces QIR and the size stays 1.
    p.set("emitent", "ANA");
    EXPECT_EQ(p.size(), 1);
    EXPECT_EQ(p.value("EMITENT").asString(), "ANA");
    EXPECT_TRUE(p.value("absent").isNull());
}
