#include "core/Decimal.h"
#include "core/Value.h"
#include <gtest/gtest.h>

using namespace qir;

TEST(Decimal, ParsesAndPrintsExactly) {
    for (const char* s : {"0", "-0.01", "123456789012345678.123456", "0.000001", "10.50"})
        EXPECT_EQ(Decimal::parse(QString(s)).toString().toStdString(), std::string(s));
    EXPECT_EQ(Decimal::parse(QString("+7")).toString(), "7");
    EXPECT_FALSE(Decimal::tryParse("1,5").has_value());
    EXPECT_FALSE(Decimal::tryParse("").has_value());
    EXPECT_FALSE(Decimal::tryParse("1e5").has_value());
}

TEST(Decimal, ArithmeticHasNoBinaryRoundingError) {
    // 0.1 + 0.2 is exactly 0.3, unlike doubles
    EXPECT_EQ(Decimal::parse("0.1") + Decimal::parse("0.2"), Decimal::parse("0.3"));
    EXPECT_EQ((Decimal::parse("19.99") * Decimal(3)).toString(), "59.97");
    EXPECT_EQ(Decimal::parse("1.10"), Decimal::parse("1.1"));
    EXPECT_LT(Decimal::parse("-2"), Decimal::parse("1.5"));
}

struct RoundCase {
    const char* in;
    int scale;
    Decimal::Rounding mode;
    const char* out;
};

class DecimalRounding : public ::testing::TestWithParam<RoundCase> {};

TEST_P(DecimalRounding, Rounds) {
    const RoundCase& c = GetParam();
    EXPECT_EQ(Decimal::parse(QString(c.in)).rounded(c.scale, c.mode).toString().toStdString(), std::string(c.out));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecimalRounding,
    ::testing::Values(RoundCase{"2.345", 2, Decimal::Rounding::HalfUp, "2.35"},
                      RoundCase{"2.345", 2, Decimal::Rounding::HalfEven, "2.34"},
                      RoundCase{"2.355", 2, Decimal::Rounding::HalfEven, "2.36"},
                      RoundCase{"-2.345", 2, Decimal::Rounding::HalfUp, "-2.35"},
                      RoundCase{"-2.345", 2, Decimal::Rounding::HalfEven, "-2.34"},
                      RoundCase{"2.3451", 2, Decimal::Rounding::HalfEven, "2.35"},
                      RoundCase{"2.349", 2, Decimal::Rounding::Down, "2.34"},
                      RoundCase{"49.699999999999996", 2, Decimal::Rounding::HalfEven, "49.70"},
                      RoundCase{"5", 2, Decimal::Rounding::HalfUp, "5.00"}));

TEST(Decimal, DivisionRoundsAtTheAskedScale) {
    EXPECT_EQ(Decimal::divide(Decimal(10), Decimal(3), 4).toString(), "3.3333");
    EXPECT_EQ(Decimal::divide(Decimal(2), Decimal(3), 2).toString(), "0.67");
    EXPECT_EQ(Decimal::divide(Decimal(-2), Decimal(3), 2).toString(), "-0.67");
    // an exact tie rounds half to even, a value just above a tie rounds up
    EXPECT_EQ(Decimal::divide(Decimal::parse("0.125"), Decimal(1), 2, Decimal::Rounding::HalfEven).toString(), "0.12");
    EXPECT_EQ(Decimal::divide(Decimal::parse("1.2500001"), Decimal(10), 2, Decimal::Rounding::HalfEven).toString(), "0.13");
    EXPECT_THROW(Decimal::divide(Decimal(1), Decimal(0), 2), std::domain_error);
}

TEST(Value, ConversionsAndNulls) {
    EXPECT_EQ(Value().asString(), "");
    EXPECT_EQ(Value().asInt(), 0);
    EXPECT_FALSE(Value().asBool());
    EXPECT_FALSE(Value().asDate().isValid());
    EXPECT_EQ(Value("12.50").asDecimal(), Decimal::parse("12.5"));
    EXPECT_EQ(Value("2026-01-31").asDate(), QDate(2026, 1, 31));
    EXPECT_EQ(Value("31.01.2026").asDate(), QDate(2026, 1, 31));
    EXPECT_THROW(Value("abc").asInt(), std::invalid_argument);
    EXPECT_THROW(Value("32.13.2026").asDate(), std::invalid_argument);
    EXPECT_TRUE(Value::fromText("", FieldType::Decimal).isNull());
    EXPECT_EQ(Value::fromText("3,25", FieldType::Decimal).asDecimal(), Decimal::parse("3.25"));
    EXPECT_EQ(Value(Decimal::parse("2.0")), Value(2));
    EXPECT_NE(Value(), Value(""));
}
