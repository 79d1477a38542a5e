#pragma once
// The structure walk ("Verificare Arbore"): a product's bill of materials
// walked depth first into a tree, each article's components in line order
// (scv, then code). A return to an article already on the path from the root
// is a loop: it is reported, the article stays a leaf and the walk goes on
// with its next sibling. A sub-assembly used in several branches is walked in
// each of them and is no loop.
//
// The walk itself is a pure function over the component lists, so that the
// structures window and the launch checks share it whatever query feeds it;
// loadStructure() reads the lists of everything reachable from a product in
// one recursive query.
//
// Limits: the tree keeps 100 levels (the root and 99 levels below it) and
// reads at most 300 components directly under one article. An article whose
// components would go past either is reported and its components are not
// walked; the rest of the walk goes on. A tree that grows past maxNodes (a
// shared sub-assembly repeated at many levels multiplies the nodes) stops
// with a report instead of filling the memory.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace qir {
class Connection;
}

namespace qir::production {

struct WalkLimits {
    int maxDepth = 100; // levels of the tree, root included
    int maxChildren = 300; // components read directly under one article
    int maxNodes = 200000; // nodes of the whole tree
};

struct TreeNode {
    QString article;
    int depth = 0;
    int parent = -1; // index in WalkResult::nodes; -1 for the root
};

enum class WalkIssueKind { Loop, TooDeep, TooManyComponents, TooManyNodes };

struct WalkIssue {
    WalkIssueKind kind = WalkIssueKind::Loop;
    QString article; // where the walk stopped
    int node = -1; // its node
    int count = 0; // components of the article (TooManyComponents)
    // The text shown to the operator.
    QString message(const WalkLimits& limits = {}) const;
};

struct WalkResult {
    QList<TreeNode> nodes; // depth first, each article's components in order
    QList<WalkIssue> issues;
    bool hasLoop() const;
    // No loop and no limit reached: the whole structure was walked.
    bool isClean() const { return issues.isEmpty(); }
    QStringList loopArticles() const;
    // Indentation by depth, one node a line (tests, logs).
    QString outline() const;
};

// Components of each article, in walk order. Articles without components
// may be absent.
using ComponentLists = QHash<QString, QStringList>;

WalkResult walkStructure(const QString& root, const ComponentLists& components, const WalkLimits& limits = {});

// Reads the component lists of every article reachable from `root`, each
// article once, in one recursive query over `structura` (ordered by scv,
// then component code).
ComponentLists loadStructure(Connection& conn, const QString& root);

} // namespace qir::production
