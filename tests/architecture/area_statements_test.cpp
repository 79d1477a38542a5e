// The windows of an area that keeps its statements in services run no
// statement themselves: outside its service files (*Service.cpp) no source
// of the area calls the connection or a stored function directly. The
// windows' own datasets (grids, forms, reports) are not statements here.
#include "qir_paths.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// The direct calls: Connection::exec / scalar / execCommand / execScript /
// copyIn, and StoredProc.
const QRegularExpression kDirectCall(
    QStringLiteral(R"((\.|->)(exec|scalar|execCommand|execScript|execReusingPlan|copyIn)\(|\bStoredProc\b)"));

QStringList directCalls(const QString& area) {
    QStringList out;
    const QString root = QStringLiteral(QIR_SOURCE_DIR "/src/") + area;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QLatin1String("Service.cpp")) || path.endsWith(QLatin1String("Service.h"))) continue;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            out << path + QStringLiteral(": unreadable");
            continue;
        }
        int line = 0;
        while (!f.atEnd()) {
            ++line;
            const QString text = QString::fromUtf8(f.readLine());
            if (kDirectCall.match(text).hasMatch())
                out << QDir(QStringLiteral(QIR_SOURCE_DIR)).relativeFilePath(path) + ":" + QString::number(line) +
                           ": " + text.trimmed();
        }
    }
    return out;
}

TEST(AreaStatements, StockWindowsCallOnlyTheirServices) {
    for (const char* area : {"stock"}) {
        const QStringList calls = directCalls(QString::fromLatin1(area));
        EXPECT_TRUE(calls.isEmpty()) << area << ":\n" << calls.join('\n').toStdString();
    }
}

TEST(AreaStatements, TheScanSeesADirectCall) {
    for (const char* line : {"    conn().scalar(QStringLiteral(\"select 1\"));", "c->execCommand(sql);",
                             "StoredProc(&conn(), name).execute();", "m_c.copyIn(t, cols, rows);"})
        EXPECT_TRUE(kDirectCall.match(QString::fromLatin1(line)).hasMatch()) << line;
    for (const char* line : {"m_ds->open();", "ReceiptService(conn()).deleteLines(key());", "// exec later"})
        EXPECT_FALSE(kDirectCall.match(QString::fromLatin1(line)).hasMatch()) << line;
}

} // namespace
