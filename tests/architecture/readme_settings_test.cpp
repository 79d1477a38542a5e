// Every setting the program reads from the environment (a QIR_ name written
// in the source as a string) is in the README's settings table, so an
// administrator finds each one in one place.
#include "qir_paths.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// The QIR_ names the source writes as strings ("QIR_LINK_" is the start of a
// family of names: QIR_LINK_<NAME>), with one file that reads each.
QMap<QString, QString> settingsRead() {
    QMap<QString, QString> out;
    static const QRegularExpression name(QStringLiteral("\"(QIR_[A-Z0-9_]+)\""));
    QDirIterator it(QStringLiteral(QIR_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = name.globalMatch(text); m.hasNext();)
            out.insert(m.next().captured(1), QDir(QStringLiteral(QIR_SOURCE_DIR)).relativeFilePath(path));
    }
    return out;
}

// The README's settings table: the names in backticks of its rows.
QSet<QString> settingsDocumented() {
    QFile f(QStringLiteral(QIR_SOURCE_DIR "/README.md"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QSet<QString> out;
    static const QRegularExpression name(QStringLiteral("`(QIR_[A-Z0-9_]+)(<[A-Z]+>)?`"));
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1String("| `QIR_"))) continue;
        const QString first = line.section(QLatin1Char('|'), 1, 1);
        for (auto m = name.globalMatch(first); m.hasNext();) out.insert(m.next().captured(1));
    }
    return out;
}

TEST(ReadmeSettings, EverySettingTheProgramReadsIsInTheReadmesTable) {
    const QMap<QString, QString> read = settingsRead();
    ASSERT_GT(read.size(), 40) << "the source was not found";
    const QSet<QString> documented = settingsDocumented();
    QStringList missing;
    for (auto it = read.constBegin(); it != read.constEnd(); ++it)
        if (!documented.contains(it.key())) missing << it.key() + " (" + it.value() + ")";
    EXPECT_TRUE(missing.isEmpty()) << "not in the README's settings table:\n" << missing.join('\n').toStdString();
}

} // namespace
