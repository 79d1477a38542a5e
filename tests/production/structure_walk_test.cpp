// The structure walk on a table of structures: the tree (depth first, each
// article's components in their order), the loops it reports and where it
// stops, and the limits of 100 levels / 300 components.
#include "production/StructureWalk.h"
#include <gtest/gtest.h>

using namespace qir::production;

namespace {

// "P: A B; A: C" -> component lists
ComponentLists parse(const QString& text) {
    ComponentLists out;
    for (const QString& part : text.split(';', Qt::SkipEmptyParts)) {
        const QStringList kv = part.split(':');
        out[kv[0].trimmed()] = kv[1].split(' ', Qt::SkipEmptyParts);
    }
    return out;
}

QString outlineOf(const QString& root, const QString& structure, QStringList* issues = nullptr,
                  const WalkLimits& limits = {}) {
    const WalkResult r = walkStructure(root, parse(structure), limits);
    if (issues)
        for (const WalkIssue& i : r.issues) *issues << i.message(limits);
    // every node's parent is an earlier node one level up
    for (int i = 0; i < r.nodes.size(); ++i) {
        const TreeNode& n = r.nodes[i];
        if (n.parent < 0)
            EXPECT_EQ(i, 0);
        else {
            EXPECT_LT(n.parent, i);
            EXPECT_EQ(r.nodes[n.parent].depth + 1, n.depth);
        }
    }
    return r.outline().trimmed().replace("\n", "|");
}

struct Case {
    const char* name;
    const char* structure;
    const char* tree; // outline, nodes joined by "|", two spaces a level
    QStringList issues;
};

class WalkTable : public ::testing::TestWithParam<Case> {};

TEST_P(WalkTable, TreeAndReports) {
    const Case& c = GetParam();
    QStringList issues;
    EXPECT_EQ(outlineOf("P", QString::fromUtf8(c.structure), &issues), QString::fromUtf8(c.tree));
    EXPECT_EQ(issues, c.issues);
}

INSTANTIATE_TEST_SUITE_P(
    Structures, WalkTable,
    ::testing::Values(Case{"NoComponents", "", "P", {}}, Case{"Flat", "P: A B C", "P|  A|  B|  C", {}},
                      Case{"ThreeLevels", "P: A B; A: C D; C: E", "P|  A|    C|      E|    D|  B", {}},
                      Case{"ProductAmongItsComponents", "P: A P B", "P|  A|  P|  B", {"Bucla la articolul P"}},
                      Case{"LoopAtTheTop", "P: A; A: P", "P|  A|    P", {"Bucla la articolul P"}},
                      Case{"CycleTwoLevelsDown", "P: A; A: B; B: A", "P|  A|    B|      A", {"Bucla la articolul A"}},
                      // the loop is found three levels down and the rest of the walk goes on
                      Case{"LoopThreeLevelsDownThenSiblings",
                           "P: A X; A: B; B: C Y; C: A Z",
                           "P|  A|    B|      C|        A|        Z|      Y|  X",
                           {"Bucla la articolul A"}},
                      // loops of four articles, through the product and below it: found
                      // where the walk returns, never mistaken for a structure too deep
                      Case{"LoopOfFourThroughTheProduct",
                           "P: A; A: B; B: C; C: P",
                           "P|  A|    B|      C|        P",
                           {"Bucla la articolul P"}},
                      Case{"LoopOfFourBelowTheProduct",
                           "P: X A; A: B; B: C; C: D; D: A Y",
                           "P|  X|  A|    B|      C|        D|          A|          Y",
                           {"Bucla la articolul A"}},
                      Case{"SharedSubAssemblyTwiceNoLoop",
                           "P: A B; A: S; B: S; S: X Y",
                           "P|  A|    S|      X|      Y|  B|    S|      X|      Y",
                           {}},
                      Case{"EachReturnItsOwnMessage",
                           "P: A B; A: P; B: P",
                           "P|  A|    P|  B|    P",
                           {"Bucla la articolul P", "Bucla la articolul P"}},
                      Case{"LetterCaseIsAnotherArticle", "P: p; p: x", "P|  p|    x", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A chain P -> C1 -> C2 ... of `levels` levels, root included.
ComponentLists chain(int levels) {
    ComponentLists out;
    QString prev = "P";
    for (int i = 1; i < levels; ++i) {
        const QString c = QString("C%1").arg(i);
        out[prev] = {c};
        prev = c;
    }
    return out;
}

TEST(WalkLimits, HundredLevelsAreWalkedTheHundredFirstIsReported) {
    WalkResult ok = walkStructure("P", chain(100));
    EXPECT_TRUE(ok.isClean());
    EXPECT_EQ(ok.nodes.size(), 100);
    EXPECT_EQ(ok.nodes.last().depth, 99);

    WalkResult deep = walkStructure("P", chain(150));
    EXPECT_EQ(deep.nodes.size(), 100);
    ASSERT_EQ(deep.issues.size(), 1);
    EXPECT_EQ(deep.issues[0].kind, WalkIssueKind::TooDeep);
    EXPECT_EQ(deep.issues[0].article, "C99");
    EXPECT_EQ(deep.issues[0].node, 99);
    EXPECT_EQ(deep.issues[0].message(),
              "Structura are mai mult de 100 de niveluri: componentele articolului C99 nu au fost parcurse.");
    EXPECT_FALSE(deep.hasLoop());
}

TEST(WalkLimits, ALoopReturningOnTheLastLevelIsALoopNotTooDeep) {
    // P -> C1 .. C98 -> C1: the return sits on the hundredth level
    ComponentLists s = chain(99);
    s["C98"] = {"C1"};
    const WalkResult r = walkStructure("P", s);
    EXPECT_EQ(r.nodes.size(), 100);
    ASSERT_EQ(r.issues.size(), 1);
    EXPECT_EQ(r.issues[0].kind, WalkIssueKind::Loop);
    EXPECT_EQ(r.issues[0].article, "C1");
    EXPECT_EQ(r.issues[0].node, 99);
}

TEST(WalkLimits, ThreeHundredComponentsAreWalkedMoreAreReportedAndTheRestGoesOn) {
    auto wide = [](int n) {
        QStringList l;
        for (int i = 0; i < n; ++i) l << QString("K%1").arg(i, 3, 10, QChar('0'));
        return l;
    };
    ComponentLists s;
    s["P"] = {"A", "B"};
    s["A"] = wide(300);
    s["B"] = wide(301);
    s["K000"] = {"Z"};
    const WalkResult r = walkStructure("P", s);
    // P, A, 300 under A (K000 with its Z), B without components
    EXPECT_EQ(r.nodes.size(), 1 + 1 + 300 + 1 + 1);
    EXPECT_EQ(r.nodes.last().article, "B");
    ASSERT_EQ(r.issues.size(), 1);
    EXPECT_EQ(r.issues[0].kind, WalkIssueKind::TooManyComponents);
    EXPECT_EQ(r.issues[0].article, "B");
    EXPECT_EQ(r.issues[0].count, 301);
    EXPECT_EQ(r.issues[0].message(),
              "Articolul B are 301 componente directe, mai mult de 300: componentele lui nu au fost parcurse.");
}

TEST(WalkLimits, ATreeThatMultipliesStopsAtTheNodeLimit) {
    // every level uses the next one twice: 2^40 nodes without a stop
    ComponentLists s;
    for (int i = 0; i < 40; ++i) s[QString("L%1").arg(i)] = {QString("L%1").arg(i + 1), QString("L%1").arg(i + 1)};
    WalkLimits lim;
    lim.maxNodes = 5000;
    const WalkResult r = walkStructure("L0", s, lim);
    EXPECT_EQ(r.nodes.size(), 5000);
    ASSERT_EQ(r.issues.size(), 1);
    EXPECT_EQ(r.issues[0].kind, WalkIssueKind::TooManyNodes);
    EXPECT_TRUE(r.issues[0].message(lim).startsWith("Arborele depaseste 5000 de noduri"));
}

TEST(WalkLimits, SmallerLimitsAreHonoured) {
    WalkLimits lim;
    lim.maxDepth = 3;
    lim.maxChildren = 2;
    QStringList issues;
    EXPECT_EQ(outlineOf("P", "P: A B; A: C; C: D; B: X Y Z", &issues, lim), "P|  A|    C|  B");
    EXPECT_EQ(issues.size(), 2);
}

} // namespace
