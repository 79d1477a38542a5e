// Every refusal raised by our own database functions follows db/ERRORS.md:
// errcode in the class QR and the operator's text as the message, so the
// client shows that text as it is (a refusal under another SQLSTATE would be
// replaced by the generic text of that state).
#include "qir_paths.h"
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Each `raise exception ...;` statement of a SQL text (comments removed).
QStringList raiseStatements(QString sql) {
    sql.remove(QRegularExpression(QStringLiteral("--[^\n]*")));
    QStringList out;
    static const QRegularExpression re(QStringLiteral("raise\\s+exception\\b[^;]*;"),
                                       QRegularExpression::CaseInsensitiveOption);
    for (auto it = re.globalMatch(sql); it.hasNext();) out << it.next().captured(0).simplified();
    return out;
}

bool followsTheRule(const QString& statement) {
    static const QRegularExpression re(
        QStringLiteral("^raise\\s+exception\\s+using\\b.*\\berrcode\\s*=\\s*'QR[0-9A-Z]{3}'"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(statement).hasMatch();
}

} // namespace

TEST(OwnRefusals, TheCheckTellsTheRuleFromItsBreaches) {
    const QStringList found =
        raiseStatements(QStringLiteral("begin -- raise exception 'in a comment';\n"
                                       "  raise exception using errcode = 'QR001', message = 'Completati magazia';\n"
                                       "  RAISE EXCEPTION 'Text % prea lung', p;\n"
                                       "  raise exception 'Ierarhie circulara' using errcode = 'check_violation';\n"
                                       "  raise exception using message = 'fara cod', errcode = 'P0001';\n"
                                       "end"));
    ASSERT_EQ(found.size(), 4);
    EXPECT_TRUE(followsTheRule(found[0]));
    EXPECT_FALSE(followsTheRule(found[1]));
    EXPECT_FALSE(followsTheRule(found[2]));
    EXPECT_FALSE(followsTheRule(found[3]));
}

TEST(OwnRefusals, EveryRaiseOfTheSchemaUsesTheQrClass) {
    QStringList breaches;
    int checked = 0;
    const QDir db(QStringLiteral(QIR_SOURCE_DIR "/db"));
    for (const QString& folder : db.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QDirIterator it(db.filePath(folder), {QStringLiteral("*.sql")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
            for (const QString& st : raiseStatements(QString::fromUtf8(f.readAll()))) {
                ++checked;
                if (!followsTheRule(st)) breaches << path.mid(int(qstrlen(QIR_SOURCE_DIR)) + 1) + ": " + st;
            }
        }
    }
    EXPECT_GT(checked, 15); // the check reads the schema's functions, not an empty tree
    EXPECT_TRUE(breaches.isEmpty()) << breaches.join('\n').toStdString();
}
