#pragma once
// Master rows that a test's documents name: articles and partners made when
// missing, so the documents' foreign keys accept the test's own codes.
#include "core/Connection.h"
#include <QStringList>

namespace qir::test {

inline void ensureArticles(Connection& c, const QStringList& articles, const QString& um = QStringLiteral("BUC")) {
    for (const QString& a : articles)
        c.execCommand("insert into articol (articol, um) values (:articol, :um) on conflict do nothing",
                      {{"articol", Value(a)}, {"um", Value(um)}});
}

inline void ensurePartners(Connection& c, const QStringList& partners) {
    for (const QString& p : partners)
        c.execCommand("insert into partener (partener) values (:partener) on conflict do nothing",
                      {{"partener", Value(p)}});
}

} // namespace qir::test
