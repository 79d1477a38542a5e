#pragma once
// The launch checks: the structures of the launched products walked as the
// structures window walks them (StructureWalk.h), with the launch's rules:
// - a semi-finished component (articol.da_nu_semifabricat) that is not the
//   root of the walk stays a leaf: it is taken from stock, not made here, so
//   a product that reaches itself through one is no loop;
// - every loop is an error line "n. Bucla la articolul <a>";
// - the per-period check also refuses every article reached that is not
//   stockable, or not in `articol` at all: "n. Articol Nestocabil: <a>!".
// Errors are numbered across all the roots of one check, in walk order.
#include "production/StructureWalk.h"
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace qir {
class Connection;
}

namespace qir::production {

struct ArticleFlags {
    bool stockable = false;
    bool semiFinished = false;
};
// Articles missing from the map are unknown: not stockable, not semi-finished.
using ArticleFlagMap = QHash<QString, ArticleFlags>;

struct LaunchCheckResult {
    QList<WalkResult> trees; // one per root, in the roots' order
    QStringList errors; // numbered memo lines
    bool ok() const { return errors.isEmpty(); }
};

LaunchCheckResult checkLaunch(const QStringList& roots, const ComponentLists& components, const ArticleFlagMap& flags,
                              bool reportNonStockable);

// The component lists and flags of everything reachable from the roots.
ComponentLists loadStructures(Connection& conn, const QStringList& roots);
ArticleFlagMap loadArticleFlags(Connection& conn, const ComponentLists& components, const QStringList& roots);

} // namespace qir::production
