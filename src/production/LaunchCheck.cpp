/*
 * Turns the structures of launched products into trees and numbered error lines. The data is
 * gathered in two reads: loadStructures fetches the component lists, and loadArticleFlags needs
 * those lists to know which articles to ask about. checkLaunch then works on the two maps alone,
 * without the database.
 */
#include "production/LaunchCheck.h"
#include "core/Connection.h"
#include "core/Params.h"
#include "core/Result.h"
#include "core/SqlCatalog.h"
#include <QSet>

namespace qir::production {

LaunchCheckResult checkLaunch(const QStringList& roots, const ComponentLists& components, const ArticleFlagMap& flags,
                              bool reportNonStockable) {
    LaunchCheckResult out;
    int n = 0;
    for (const QString& root : roots) {
        // semi-finished articles other than this root keep no components
        ComponentLists lists = components;
        // The lists are copied afresh for each root because an article can be a leaf in one walk
        // and the root of another. With roots A and B, where B is semi-finished and a component of
        // A, B stays a leaf under A but is expanded in its own walk.
        for (auto it = lists.begin(); it != lists.end(); ++it) {
            const auto f = flags.constFind(it.key());
            if (it.key() != root && f != flags.constEnd() && f->semiFinished) it->clear();
        }
        WalkResult tree = walkStructure(root, lists);
        QSet<int> loopNodes;
        for (const WalkIssue& i : tree.issues)
            if (i.kind == WalkIssueKind::Loop) loopNodes.insert(i.node);
        for (int i = 0; i < tree.nodes.size(); ++i) {
            const QString& a = tree.nodes[i].article;
            // A node that closes a loop gets the loop line only; the continue keeps it from being
            // reported as non-stockable too.
            if (loopNodes.contains(i)) {
                out.errors << QStringLiteral("%1. Bucla la articolul %2").arg(++n).arg(a);
                continue;
            }
            // value() yields a default ArticleFlags for an article missing from the map, so an
            // unknown article is reported here as well.
            if (reportNonStockable && !flags.value(a).stockable)
                out.errors << QStringLiteral("%1. Articol Nestocabil: %2!").arg(++n).arg(a);
        }
        // the walk's own limits are errors too
        for (const WalkIssue& i : tree.issues)
            if (i.kind != WalkIssueKind::Loop) out.errors << QStringLiteral("%1. %2").arg(++n).arg(i.message());
        out.trees << tree;
    }
    return out;
}

ComponentLists loadStructures(Connection& conn, const QStringList& roots) {
    ComponentLists all;
    QSet<QString> done;
    for (const QString& r : roots) {
        if (done.contains(r)) continue;
        done.insert(r);
        const ComponentLists one = loadStructure(conn, r);
        // Structures that share a sub-assembly bring the same key again; insert replaces the
        // entry, so each article keeps one list.
        for (auto it = one.constBegin(); it != one.constEnd(); ++it) all.insert(it.key(), it.value());
    }
    return all;
}

namespace {
const QString kArticleFlags = QStringLiteral("select articol, da_nu_stocabil, da_nu_semifabricat from articol "
                                             "where articol = any (string_to_array(:a, chr(31)))");
QIR_SQL_STATEMENT("production", "launch/articleFlags", kArticleFlags)
} // namespace

ArticleFlagMap loadArticleFlags(Connection& conn, const ComponentLists& components, const QStringList& roots) {
    QSet<QString> names(roots.begin(), roots.end());
    for (auto it = components.constBegin(); it != components.constEnd(); ++it) {
        names.insert(it.key());
        for (const QString& c : it.value()) names.insert(c);
    }
    Params p;
    // The names travel as one parameter joined by character 0x1f, which is the chr(31) the
    // statement splits on; the two must stay the same.
    p.set(QStringLiteral("a"), Value(QStringList(names.begin(), names.end()).join(QChar(0x1f))));
    const Result r = conn.exec(kArticleFlags, p);
    ArticleFlagMap out;
    for (int i = 0; i < r.rowCount(); ++i)
        out.insert(r.value(i, 0).asString(), {r.value(i, 1).asBool(), r.value(i, 2).asBool()});
    return out;
}

} // namespace qir::production
