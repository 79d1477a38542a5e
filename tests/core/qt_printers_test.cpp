// A failed comparison of texts prints the texts, so the message tells what
// differed (not the bytes of a QString nor an address); likewise an exact
// decimal prints its digits, scale kept. And a test that reads a message the
// dialogs did not record fails, it does not stop its program.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <gtest/gtest-spi.h>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>

#include "core/Decimal.h"
#include "core/Value.h"
#include "support/FakeDialogs.h"

TEST(QtPrinters, TextsPrintAsText) {
    EXPECT_EQ(::testing::PrintToString(QString::fromUtf8("Pozitia 1 (Făină)")), "\"Pozitia 1 (Făină)\"");
    EXPECT_EQ(::testing::PrintToString(QStringList{"a", "b"}), "{\"a\", \"b\"}");
    EXPECT_EQ(::testing::PrintToString(QByteArray("x")), "\"x\"");
}

TEST(QtPrinters, DecimalsPrintTheirDigits) {
    EXPECT_EQ(::testing::PrintToString(qir::Decimal::parse(QStringLiteral("-242.00"))), "-242.00");
    EXPECT_EQ(::testing::PrintToString(qir::Decimal::parse(QStringLiteral("0.0100"))), "0.0100");
    // and inside a failed comparison's message
    EXPECT_NONFATAL_FAILURE(
        EXPECT_EQ(qir::Decimal::parse(QStringLiteral("605.00")), qir::Decimal::parse(QStringLiteral("363.00"))),
        "605.00");
}

// Every Qt text kind a comparison meets prints its text: the views of a
// QString, a QString's own characters (not their address), a character,
// dates and times, a QVariant and our database value.
TEST(QtPrinters, EveryTextKindPrintsItsText) {
    const QString s = QStringLiteral("Factura FactCI nr 7");
    EXPECT_EQ(::testing::PrintToString(QStringView(s)), "\"Factura FactCI nr 7\"");
    EXPECT_EQ(::testing::PrintToString(QLatin1String("Lei")), "\"Lei\"");
    EXPECT_EQ(::testing::PrintToString(s.constData()), "\"Factura FactCI nr 7\"");
    EXPECT_EQ(::testing::PrintToString(QChar('x')), "'x'");
    EXPECT_EQ(::testing::PrintToString(QByteArrayView("QR010")), "\"QR010\"");
    EXPECT_EQ(::testing::PrintToString(QDate(2026, 11, 5)), "2026-11-05");
    EXPECT_EQ(::testing::PrintToString(QDateTime(QDate(2026, 11, 5), QTime(8, 30))), "2026-11-05T08:30:00.000");
    EXPECT_EQ(::testing::PrintToString(QVariant(QStringLiteral("Casa Lei"))), "QVariant(QString, \"Casa Lei\")");
    EXPECT_EQ(::testing::PrintToString(qir::Value(QStringLiteral("Ch_INC"))), "\"Ch_INC\"");
    EXPECT_EQ(::testing::PrintToString(qir::Value()), "null");
    EXPECT_EQ(::testing::PrintToString(std::optional<QString>(s)), "(\"Factura FactCI nr 7\")");
}

namespace {
// The texts of the failures `f` reports, caught.
std::string failuresOf(const std::function<void()>& f) {
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter catcher(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        f();
    }
    std::string all;
    for (int i = 0; i < results.size(); ++i) all += results.GetTestPartResult(i).message();
    return all;
}
} // namespace

// A C string compared with a Qt text (a table's expected state, a literal)
// prints as its text, never as its address.
TEST(QtPrinters, AnExpectedCStringPrintsAsText) {
    const QString state = QStringLiteral("QRH01");
    const char* want = "QR010"; // as a table's row holds it
    const std::string row = failuresOf([&] { EXPECT_EQ(state, want); });
    EXPECT_NE(row.find("Which is: \"QR010\""), std::string::npos) << row;
    const std::string literal = failuresOf([&] { EXPECT_EQ(state, "QR010"); });
    EXPECT_NE(literal.find("\"QRH01\""), std::string::npos) << literal;
    for (const std::string& m :
         {row, literal, failuresOf([&] { EXPECT_EQ(QByteArray("QRH01"), want); }),
          failuresOf([&] { EXPECT_EQ(std::optional<QString>(state), want); }),
          failuresOf([&] { EXPECT_EQ(qir::Value(state), want); }), failuresOf([&] { EXPECT_EQ(state, u"QR010"); })}) {
        EXPECT_FALSE(m.empty()) << "the comparison passed";
        EXPECT_EQ(m.find("0x"), std::string::npos) << m;
    }
}

// A mismatched text prints as text in the failure, whatever kind held it.
TEST(QtPrinters, AMismatchedTextPrintsAsText) {
    const QString got = QStringLiteral("S-a generat chitanta!");
    const QString want = QStringLiteral("S-a emis Card_INC!");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(got, want), "\"S-a emis Card_INC!\"");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(got.constData(), want.constData()), "\"S-a generat chitanta!\"");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(QDate(2026, 11, 5), QDate(2026, 11, 6)), "2026-11-06");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(qir::Value(QStringLiteral("BO_INC")), qir::Value(QStringLiteral("CEC_INC"))),
                            "\"CEC_INC\"");
}

// A test reads the dialogs' recorded texts through their accessors: one
// that is not there fails the test, naming what was recorded, and reads as
// an empty text; the program goes on.
TEST(FakeDialogsTest, AMissingTextFailsTheTestWithoutStoppingIt) {
    qir::test::FakeDialogs d;
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(d.lastMessage(), QString()), "no message at -1: 0 recorded");
    EXPECT_NONFATAL_FAILURE(d.firstMessage(), "no message at 0: 0 recorded");
    EXPECT_NONFATAL_FAILURE(d.takeLastMessage(), "no message at -1");
    EXPECT_NONFATAL_FAILURE(d.lastError(), "no error at -1");
    EXPECT_NONFATAL_FAILURE(d.takeFirstQuestion(), "no question at 0");
    d.message(QStringLiteral("S-a generat chitanta!"), qir::MessageKind::Information, QString());
    EXPECT_NONFATAL_FAILURE(d.messageAt(1), "no message at 1: 1 recorded {S-a generat chitanta!}");
    EXPECT_NONFATAL_FAILURE(d.messageAt(-2), "no message at -2");
    // what is there reads as it was recorded
    d.error(QStringLiteral("Factura nu exista!"));
    EXPECT_EQ(d.firstMessage(), "S-a generat chitanta!");
    EXPECT_EQ(d.messageAt(-1), "Factura nu exista!");
    EXPECT_EQ(d.lastError(), "Factura nu exista!");
    EXPECT_EQ(d.takeLastMessage(), "Factura nu exista!");
    EXPECT_EQ(d.messages, QStringList{QStringLiteral("S-a generat chitanta!")});
}
