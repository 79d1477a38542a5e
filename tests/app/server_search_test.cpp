// The one server search of the lists: the bound pattern of each position and
// the statement pieces the article, partner and internal-order lists share.
#include "app/families/ServerSearch.h"
#include <gtest/gtest.h>

using namespace qir;
using P = ServerSearch::Potrivire;

TEST(ServerSearch, PatternsEscapeTheBackslashOnceAndKeepTheWildcards) {
    struct Case {
        QString text;
        P p;
        QString pattern;
    };
    const QList<Case> cases = {
        {"ab", P::Inceput, "ab%"},
        {"ab", P::Mijloc, "%ab%"},
        {"ab", P::Sfarsit, "%ab"},
        {"C:\\", P::Sfarsit, "%C:\\\\"}, // a trailing backslash stays a character
        {"a\\_b", P::Inceput, "a\\\\_b%"}, // a backslash never escapes the operator's wildcard
        {"10%_x", P::Mijloc, "%10%_x%"}, // wildcards as typed
        {"o'b", P::Inceput, "o'b%"}, // quotes are plain (the text is bound)
        {"ab", P::Niciuna, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ServerSearch::pattern(c.text, c.p), c.pattern) << c.text.toStdString();
}

TEST(ServerSearch, MatchBoxItemsAndStatementPieces) {
    EXPECT_EQ(ServerSearch::potriviri(), (QStringList{"Inceput", "Mijloc", "Sfarsit"}));
    EXPECT_EQ(ServerSearch::potrivireAt(0), P::Inceput);
    EXPECT_EQ(ServerSearch::potrivireAt(2), P::Sfarsit);
    EXPECT_EQ(ServerSearch::potrivireAt(-1), P::Niciuna);
    EXPECT_EQ(ServerSearch::potrivireAt(3), P::Niciuna);
    EXPECT_EQ(ServerSearch::condition("articol.\"cod_art\"", ServerSearch::Index::Trigram),
              "(articol.\"cod_art\") ilike :pattern");
    EXPECT_EQ(ServerSearch::condition("\"partener\"", ServerSearch::Index::LowerPrefix, "p"),
              "lower(\"partener\") like lower(:p)");
    EXPECT_EQ(ServerSearch::stareCondition("discontinued", ServerSearch::Stare::Active), " and not discontinued");
    EXPECT_EQ(ServerSearch::stareCondition("discontinued", ServerSearch::Stare::Inactive), " and discontinued");
    EXPECT_EQ(ServerSearch::stareCondition("discontinued", ServerSearch::Stare::Toate), "");
}
