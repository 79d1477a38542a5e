// A failed comparison of texts prints the texts, so the message tells what
// differed (not the bytes of a QString); likewise an exact decimal prints its
// digits, scale kept.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "core/Decimal.h"

TEST(QtPrinters, TextsPrintAsText) {
    EXPECT_EQ(::testing::PrintToString(QString::fromUtf8("Pozitia 1 (Făină)")), "\"Pozitia 1 (Făină)\"");
    EXPECT_EQ(::testing::PrintToString(QStringList{"a", "b"}), "{\"a\", \"b\"}");
    EXPECT_EQ(::testing::PrintToString(QByteArray("x")), "\"x\"");
}

TEST(QtPrinters, DecimalsPrintTheirDigits) {
    EXPECT_EQ(::testing::PrintToString(qir::Decimal::parse(QStringLiteral("-242.00"))), "-242.00");
    EXPECT_EQ(::testing::PrintToString(qir::Decimal::parse(QStringLiteral("0.0100"))), "0.0100");
    // and inside a failed comparison's message
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(qir::Decimal::parse(QStringLiteral("605.00")), qir::Decimal::parse(QStringLiteral("363.00"))),
                            "605.00");
}
