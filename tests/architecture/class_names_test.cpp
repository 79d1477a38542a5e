// Every library is a shared object loaded into one program: two classes of
// one name in one namespace, defined in two libraries, share their type
// information and their member symbols at run time (the first library loaded
// wins), so a window of one area can stop being what its own header says.
// No class or struct of the headers of src/ is defined twice.
#include "qir_paths.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

// "namespace::Class" -> the headers defining it, read line by line: a
// namespace opens with `namespace a::b {` and closes with its
// `} // namespace` comment (the house style); a definition is a class or
// struct line that is not a declaration (`class X;`).
QMap<QString, QStringList> definitions(const QString& root) {
    static const QRegularExpression open(QStringLiteral(R"(^namespace\s+([A-Za-z_][\w:]*)?\s*\{)"));
    static const QRegularExpression close(QStringLiteral(R"(^\}\s*//\s*namespace)"));
    static const QRegularExpression type(QStringLiteral(R"(^(?:class|struct)\s+(?:\[\[[^\]]*\]\]\s*)?([A-Za-z_]\w*)\b)"));
    static const QRegularExpression declaration(QStringLiteral(R"(^(?:class|struct)\s+[A-Za-z_]\w*\s*;)"));
    QMap<QString, QStringList> out;
    QDirIterator it(root, {QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) continue;
        QStringList ns;
        QTextStream in(&f);
        while (!in.atEnd()) {
            const QString line = in.readLine();
            if (const auto m = open.match(line); m.hasMatch()) {
                ns << (m.captured(1).isEmpty() ? QStringLiteral("(anonymous)") : m.captured(1));
                continue;
            }
            if (close.match(line).hasMatch()) {
                if (!ns.isEmpty()) ns.removeLast();
                continue;
            }
            const auto m = type.match(line);
            if (!m.hasMatch() || declaration.match(line).hasMatch() || ns.contains(QStringLiteral("(anonymous)")))
                continue;
            out[ns.join(QStringLiteral("::")) + QStringLiteral("::") + m.captured(1)]
                << QDir(QStringLiteral(QIR_SOURCE_DIR)).relativeFilePath(path);
        }
    }
    return out;
}

QStringList twice(const QMap<QString, QStringList>& defs) {
    QStringList out;
    for (auto it = defs.cbegin(); it != defs.cend(); ++it)
        if (it.value().size() > 1) out << it.key() + ": " + it.value().join(QStringLiteral(", "));
    return out;
}

} // namespace

TEST(ClassNames, NoClassIsDefinedTwiceInOneNamespace) {
    // the reading finds what it must: a class, a struct, nested namespaces,
    // and not a declaration
    const QString dir = QDir::tempPath() + QStringLiteral("/qir_class_names_test");
    QDir(dir).removeRecursively();
    QDir().mkpath(dir + QStringLiteral("/a"));
    QDir().mkpath(dir + QStringLiteral("/b"));
    auto write = [](const QString& p, const char* text) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write(dir + QStringLiteral("/a/X.h"),
          "namespace qir {\nclass Sheet : public Form {\n};\nclass Later;\n} // namespace qir\n");
    write(dir + QStringLiteral("/b/Y.h"), "namespace qir {\nclass Later;\nclass Sheet {\n};\nnamespace remote {\n"
                                          "struct Session {};\n} // namespace remote\n} // namespace qir\n");
    write(dir + QStringLiteral("/b/Z.h"), "namespace qir {\nstruct Session {\n};\n} // namespace qir\n");
    const QStringList found = twice(definitions(dir));
    ASSERT_EQ(found.size(), 1) << found.join('\n').toStdString();
    EXPECT_TRUE(found.value(0).startsWith(QStringLiteral("qir::Sheet: "))) << found.value(0).toStdString();
    QDir(dir).removeRecursively();

    const QStringList dup = twice(definitions(QStringLiteral(QIR_SOURCE_DIR "/src")));
    EXPECT_TRUE(dup.isEmpty()) << dup.join('\n').toStdString();
}
