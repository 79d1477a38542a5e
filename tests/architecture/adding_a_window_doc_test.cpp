// The worked example of docs/adding-a-window.md is taken from real files:
// each block marked "<!-- from: <path> -->" must be found in that file, its
// lines in the same order ("..." stands for lines left out), so the page
// keeps showing code that compiles.
#include "qir_paths.h"
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

struct Block {
    QString path;
    QStringList lines;
};

QList<Block> markedBlocks(const QString& page) {
    QList<Block> out;
    static const QRegularExpression from(QStringLiteral("^<!-- from: (\\S+) -->$"));
    const QStringList lines = page.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch m = from.match(lines[i].trimmed());
        if (!m.hasMatch()) continue;
        Block b{m.captured(1), {}};
        int j = i + 1;
        if (j >= lines.size() || !lines[j].startsWith(QLatin1String("```"))) continue;
        for (++j; j < lines.size() && !lines[j].startsWith(QLatin1String("```")); ++j) b.lines << lines[j];
        out << b;
        i = j;
    }
    return out;
}

// The first line of `block` not found, in order, in `file`; empty when all are.
QString firstMissing(const QStringList& block, const QStringList& file) {
    int at = 0;
    for (const QString& l : block) {
        const QString want = l.trimmed();
        if (want.isEmpty() || want == QLatin1String("...")) continue;
        while (at < file.size() && file[at].trimmed() != want) ++at;
        if (at == file.size()) return want;
        ++at;
    }
    return {};
}

TEST(AddingAWindowDoc, EveryBlockIsCopiedFromItsFile) {
    QFile page(QStringLiteral(QIR_SOURCE_DIR "/docs/adding-a-window.md"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QList<Block> blocks = markedBlocks(QString::fromUtf8(page.readAll()));
    ASSERT_GE(blocks.size(), 8);
    for (const Block& b : blocks) {
        SCOPED_TRACE(b.path.toStdString());
        QFile f(QStringLiteral(QIR_SOURCE_DIR "/") + b.path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QStringList file = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        EXPECT_EQ(firstMissing(b.lines, file), QString());
    }
}

// The checker itself: a line changed in the file, or lines out of order, fail.
TEST(AddingAWindowDoc, AChangedOrReorderedLineIsFound) {
    const QStringList file = {"int a;", "  int b;", "int c;"};
    EXPECT_EQ(firstMissing({"int a;", "...", "int c;"}, file), QString());
    EXPECT_EQ(firstMissing({"int c;", "int a;"}, file), QString("int a;"));
    EXPECT_EQ(firstMissing({"int b2;"}, file), QString("int b2;"));
}

} // namespace
