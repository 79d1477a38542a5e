/*
 * Turns component lists into a flat, depth-first list of tree nodes linked by parent index.
 * loadStructure reads the lists from the database, and walkStructure runs a Walker over them
 * without touching the connection. Loops and exceeded limits do not throw; they are recorded as
 * issues beside the nodes, and WalkResult and WalkIssue answer questions and build texts from them
 * afterwards.
 */
#include "production/StructureWalk.h"
#include "core/Connection.h"
#include "core/Params.h"
#include "core/Result.h"
#include "core/SqlCatalog.h"
#include <vector>

namespace qir::production {

// The issue does not store the limits, so pass the ones the walk used; otherwise the text quotes
// the defaults.
QString WalkIssue::message(const WalkLimits& limits) const {
    switch (kind) {
        case WalkIssueKind::Loop:
            return QStringLiteral("Bucla la articolul ") + article;
        case WalkIssueKind::TooDeep:
            return QStringLiteral("Structura are mai mult de %1 de niveluri: componentele articolului %2 "
                                  "nu au fost parcurse.")
                .arg(limits.maxDepth)
                .arg(article);
        case WalkIssueKind::TooManyComponents:
            return QStringLiteral("Articolul %1 are %2 componente directe, mai mult de %3: componentele lui "
                                  "nu au fost parcurse.")
                .arg(article)
                .arg(count)
                .arg(limits.maxChildren);
        case WalkIssueKind::TooManyNodes:
            return QStringLiteral("Arborele depaseste %1 de noduri: parcurgerea s-a oprit la articolul %2.")
                .arg(limits.maxNodes)
                .arg(article);
    }
    return {};
}

bool WalkResult::hasLoop() const {
    for (const WalkIssue& i : issues)
        if (i.kind == WalkIssueKind::Loop) return true;
    return false;
}

// One entry per loop found, so an article that closes loops in several branches appears several
// times.
QStringList WalkResult::loopArticles() const {
    QStringList out;
    for (const WalkIssue& i : issues)
        if (i.kind == WalkIssueKind::Loop) out << i.article;
    return out;
}

QString WalkResult::outline() const {
    QString s;
    for (const TreeNode& n : nodes) s += QString(n.depth * 2, QLatin1Char(' ')) + n.article + QLatin1Char('\n');
    return s;
}

namespace {

class Walker {
public:
    // The lists, limits and result are held by reference and must outlive the walker. The max
    // keeps a negative maxDepth from becoming a huge unsigned size in reserve.
    Walker(const ComponentLists& c, const WalkLimits& l, WalkResult& r) : m_comp(c), m_lim(l), m_res(r) {
        m_path.reserve(std::max(l.maxDepth, 1));
    }

    void run(const QString& root) {
        if (m_lim.maxDepth < 1) return;
        m_res.nodes.append(TreeNode{root, 0, -1});
        m_path.push_back(root);
        visit(0, 0);
    }

private:
    // The node `node` of article path[depth]; the path holds root .. article.
    void visit(int node, int depth) {
        const QString a = m_path[depth];
        // Only ancestors are compared, so a repeat in another branch is no loop. For A -> B -> A,
        // the second A is at depth 2 and matches path[0]; its node was already added, so it stays
        // as a leaf.
        for (int i = 0; i < depth; ++i) {
            if (m_path[i] == a) { // exact, case-sensitive
                m_res.issues.append(WalkIssue{WalkIssueKind::Loop, a, node, 0});
                return;
            }
        }
        const auto it = m_comp.constFind(a);
        if (it == m_comp.constEnd() || it->isEmpty()) return;
        // Copied: the list must not change under the recursion.
        const QStringList children = *it;
        // The whole list is skipped, not cut: with the default limit 300 components are walked,
        // while 301 give an issue and no child nodes.
        if (children.size() > m_lim.maxChildren) {
            m_res.issues.append(WalkIssue{WalkIssueKind::TooManyComponents, a, node, int(children.size())});
            return;
        }
        // Depth counts from 0, so with maxDepth 100 the last level is 99, where 99 + 1 >= 100
        // holds. Articles without components have returned above, so a leaf on the last level
        // raises no issue.
        if (depth + 1 >= m_lim.maxDepth) {
            m_res.issues.append(WalkIssue{WalkIssueKind::TooDeep, a, node, int(children.size())});
            return;
        }
        for (const QString& c : children) {
            // Once the node limit is hit deep in the recursion, this test ends each caller's loop
            // as it unwinds, so that issue is recorded once.
            if (m_stopped) return;
            if (m_res.nodes.size() >= m_lim.maxNodes) {
                m_res.issues.append(WalkIssue{WalkIssueKind::TooManyNodes, a, node, 0});
                m_stopped = true;
                return;
            }
            // The size before the append is the index the new node gets; the recursion passes it
            // on as the parent of the next level.
            const int child = int(m_res.nodes.size());
            m_res.nodes.append(TreeNode{c, depth + 1, node});
            // Siblings reuse the slot at depth + 1. The path never shrinks, but entries left over
            // from a deeper branch do no harm because the loop test reads only below the current
            // depth.
            if (int(m_path.size()) <= depth + 1)
                m_path.push_back(c);
            else
                m_path[depth + 1] = c;
            visit(child, depth + 1);
        }
    }

    const ComponentLists& m_comp;
    const WalkLimits& m_lim;
    WalkResult& m_res;
    std::vector<QString> m_path;
    bool m_stopped = false;
};

} // namespace

WalkResult walkStructure(const QString& root, const ComponentLists& components, const WalkLimits& limits) {
    WalkResult r;
    Walker(components, limits, r).run(root);
    return r;
}

namespace {
// UNION (not UNION ALL) reads each reachable article once, so a loop ends
// the recursion.
const QString kStructure =
    QStringLiteral("with recursive r(art) as ("
                   "  select cast(:produs as varchar) "
                   "  union "
                   "  select s.articol_component from structura s join r on s.produs = r.art) "
                   "select s.produs, s.articol_component from structura s join r on s.produs = r.art "
                   "order by s.produs, s.scv, s.articol_component");
QIR_SQL_STATEMENT("production", "structuri/structure", kStructure)
} // namespace

ComponentLists loadStructure(Connection& conn, const QString& root) {
    Params p;
    p.set(QStringLiteral("produs"), Value(root));
    const Result res = conn.exec(kStructure, p);
    ComponentLists out;
    const int n = res.rowCount();
    QString current;
    QStringList* list = nullptr;
    for (int i = 0; i < n; ++i) {
        const QString produs = res.value(i, 0).asString();
        // Relies on the query ordering by produs, which keeps an article's rows together. Rows
        // (A,B), (A,C), (B,D) give A: [B, C] and B: [D]. The pointer into the hash stays valid
        // because nothing is inserted until the next article replaces it.
        if (!list || produs != current) {
            current = produs;
            list = &out[produs];
        }
        list->append(res.value(i, 1).asString());
    }
    return out;
}

} // namespace qir::production
