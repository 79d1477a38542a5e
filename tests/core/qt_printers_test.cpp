// A failed comparison of texts prints the texts, so the message tells what
// differed (not the bytes of a QString).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

TEST(QtPrinters, TextsPrintAsText) {
    EXPECT_EQ(::testing::PrintToString(QString::fromUtf8("Pozitia 1 (Făină)")), "\"Pozitia 1 (Făină)\"");
    EXPECT_EQ(::testing::PrintToString(QStringList{"a", "b"}), "{\"a\", \"b\"}");
    EXPECT_EQ(::testing::PrintToString(QByteArray("x")), "\"x\"");
}
