// The launch checks over small structures: semi-finished components stay
// leaves except at the root, loops and non-stockable articles numbered across
// the roots of one check.
#include "production/LaunchCheck.h"
#include <gtest/gtest.h>

namespace qir::production {
namespace {

TEST(LaunchCheck, RulesOfTheLaunchWalk) {
    // P = SF + M + OP;  SF (semi-finished) = P + M;  L <-> L2 a loop;  X is not an article
    const ComponentLists comp{
        {"P", {"SF", "M", "OP"}}, {"SF", {"P", "M"}}, {"L", {"L2"}}, {"L2", {"L"}}, {"Q", {"M", "X"}}};
    const ArticleFlagMap flags{{"P", {true, false}},   {"SF", {true, true}}, {"M", {true, false}},
                               {"OP", {false, false}}, {"L", {true, false}}, {"L2", {true, false}},
                               {"Q", {true, false}}};
    struct Case {
        QStringList roots;
        bool perPeriod;
        QString errors;
        QString firstTree;
    };
    const QList<Case> cases = {
        // SF is taken from stock: P reaching itself through it is no loop
        {{"P"}, false, "", "P\n  SF\n  M\n  OP\n"},
        // walked from SF, SF is made here and P comes back to it
        {{"SF"}, false, "1. Bucla la articolul SF", "SF\n  P\n    SF\n    M\n    OP\n  M\n"},
        // a product launched twice is walked twice; the numbering runs on
        {{"L", "L"}, false, "1. Bucla la articolul L|2. Bucla la articolul L", "L\n  L2\n    L\n"},
        // the per-period check also refuses what is not stockable or unknown
        {{"P", "Q"}, true, "1. Articol Nestocabil: OP!|2. Articol Nestocabil: X!", "P\n  SF\n  M\n  OP\n"},
        {{"P", "Q"}, false, "", "P\n  SF\n  M\n  OP\n"},
    };
    for (const Case& c : cases) {
        const LaunchCheckResult r = checkLaunch(c.roots, comp, flags, c.perPeriod);
        EXPECT_EQ(r.errors.join('|'), c.errors) << c.roots.join(',').toStdString();
        ASSERT_EQ(r.trees.size(), c.roots.size());
        EXPECT_EQ(r.trees.first().outline(), c.firstTree) << c.roots.join(',').toStdString();
        EXPECT_EQ(r.ok(), c.errors.isEmpty());
    }
}

} // namespace
} // namespace qir::production
