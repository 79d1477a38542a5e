/*
 * Pins down a decimal type that holds exact values, and a variant-like value type that converts to
 * and from it. Each check parses text, runs one operation and mostly compares the printed text, so
 * both the number and the count of fraction digits are verified. The cases go from plain
 * arithmetic and rounding modes to results near the limit of the mantissa. There, excess fraction
 * digits are rounded away, but an integer part that does not fit raises an exception. No state is
 * shared between the tests.
 */
#include "core/Decimal.h"
#include "core/Value.h"
#include <gtest/gtest.h>

using namespace qir;

// The scale is part of what is kept: "10.50" prints with its trailing zero, while a leading plus
// sign is dropped.
TEST(Decimal, ParsesAndPrintsExactly) {
    for (const char* s : {"0", "-0.01", "123456789012345678.123456", "0.000001", "10.50"})
        EXPECT_EQ(Decimal::parse(QString(s)).toString().toStdString(), std::string(s));
    EXPECT_EQ(Decimal::parse(QString("+7")).toString(), "7");
    // tryParse() answers an empty optional instead of throwing. A decimal comma is refused here,
    // although Value::fromText() reads "3,25" for a decimal field.
    EXPECT_FALSE(Decimal::tryParse("1,5").has_value());
    EXPECT_FALSE(Decimal::tryParse("").has_value());
    EXPECT_FALSE(Decimal::tryParse("1e5").has_value());
}

TEST(Decimal, ArithmeticHasNoBinaryRoundingError) {
    // 0.1 + 0.2 is exactly 0.3, unlike doubles
    EXPECT_EQ(Decimal::parse("0.1") + Decimal::parse("0.2"), Decimal::parse("0.3"));
    EXPECT_EQ((Decimal::parse("19.99") * Decimal(3)).toString(), "59.97");
    // Equality goes by number and ignores the scale, so values that print differently can still be
    // equal.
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
    // Comparing text rather than numbers also checks that the result has exactly the asked scale:
    // "5" at scale 2 must print "5.00".
    EXPECT_EQ(Decimal::parse(QString(c.in)).rounded(c.scale, c.mode).toString().toStdString(), std::string(c.out));
}

INSTANTIATE_TEST_SUITE_P(Cases, DecimalRounding,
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
    // The quotient is 0.12500001. Judging by the first dropped digit alone would see a tie and
    // give 0.12, so whatever remains after that digit has to count as well.
    EXPECT_EQ(Decimal::divide(Decimal::parse("1.2500001"), Decimal(10), 2, Decimal::Rounding::HalfEven).toString(),
              "0.13");
    EXPECT_THROW(Decimal::divide(Decimal(1), Decimal(0), 2), std::domain_error);
}

// A null converts to the empty or zero value of each type without throwing, while text that cannot
// be read throws std::invalid_argument instead of passing as zero or as an invalid date.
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
    // Numbers compare by amount across kinds, a decimal 2.0 equal to an integer 2. Null stays
    // distinct from the empty text, even though asString() gives "" for it.
    EXPECT_EQ(Value(Decimal::parse("2.0")), Value(2));
    EXPECT_NE(Value(), Value(""));
}

// Results that do not fit the 128-bit mantissa are never wrapped around: they
// lose excess fraction digits (rounded) or raise std::overflow_error.
TEST(Decimal, LargeProductsKeepTheirValue) {
    // two quotients of scale 20 (as the server gives 1/3): the exact product
    // has 40 digits and must come back rounded to the widest scale, not wrapped
    const Decimal third = Decimal::parse("0.33333333333333333333");
    // The exact mantissa would be about 1.1e39, above the signed 128-bit limit of about 1.7e38, so
    // the product has to give up fraction digits.
    const Decimal p = third * third;
    EXPECT_EQ(p.rounded(10).toString(), "0.1111111111");
    EXPECT_GT(p, Decimal(0));
    const Decimal big = Decimal::parse("123456789012345678.12345678901234567890");
    EXPECT_EQ((big * Decimal::parse("2.00000000000000000000")).rounded(2).toString(), "246913578024691356.25");
    EXPECT_EQ((-big * Decimal::parse("2.00000000000000000000")).rounded(2).toString(), "-246913578024691356.25");
    // The product 1e40 has no fraction digits to give up, so raising is the only way not to return
    // a wrong number.
    EXPECT_THROW(Decimal::parse("100000000000000000000") * Decimal::parse("100000000000000000000"),
                 std::overflow_error);
}

TEST(Decimal, SumsAndComparisonsAcrossScalesDoNotWrap) {
    const Decimal tiny = Decimal::parse("0.000000000000000000000000000001"); // scale 30
    const Decimal large = Decimal::parse("100000000000000000000"); // 1e20
    // Bringing both sides to scale 30 would turn 1e20 into a mantissa of 1e50, which does not fit.
    // The order must come out right in both directions and for a negative left side.
    EXPECT_LT(tiny, large);
    EXPECT_GT(large, tiny);
    EXPECT_LT(-large, tiny);
    EXPECT_EQ(compare(Decimal::parse("12345678901234567890.5"),
                      Decimal::parse("12345678901234567890.500000000000000000000000000000")),
              0);
    // the sum keeps the integer part exactly; excess fraction digits are rounded
    EXPECT_EQ((large + tiny).rounded(2).toString(), "100000000000000000000.00");
    // The .13 shows that rounded() without a mode takes a tie up; HalfEven would give .12.
    EXPECT_EQ((large + Decimal::parse("0.125000000000000000000000000000")).rounded(2).toString(),
              "100000000000000000000.13");
    // 38 nines still fit in the mantissa, but twice that, about 2e38, does not, and there is no
    // fraction to shorten.
    const Decimal nines = Decimal::parse("99999999999999999999999999999999999999");
    EXPECT_THROW(nines + nines, std::overflow_error);
    EXPECT_THROW(-nines - nines, std::overflow_error);
    EXPECT_THROW(Decimal::parse("100000000000000000000").withScale(30), std::overflow_error);
}

struct DivCase {
    const char* a;
    const char* b;
    int scale;
    Decimal::Rounding mode;
    const char* out;
};

class DecimalDivision : public ::testing::TestWithParam<DivCase> {};

TEST_P(DecimalDivision, Divides) {
    const DivCase& c = GetParam();
    EXPECT_EQ(Decimal::divide(Decimal::parse(c.a), Decimal::parse(c.b), c.scale, c.mode).toString().toStdString(),
              std::string(c.out));
}

// Ties at scale 0 show the sign handling: -7/2 is -3.5 and HalfUp gives -4, while -5/-2 is 2.5 and
// HalfEven gives 2. With the divisor of scale 30, simply scaling the dividend would need 1e9 *
// 10^32 = 1e41, too wide for the mantissa, although the quotient itself is small.
INSTANTIATE_TEST_SUITE_P(Cases, DecimalDivision,
                         ::testing::Values(DivCase{"1", "3", 2, Decimal::Rounding::HalfUp, "0.33"},
                                           DivCase{"-7", "2", 0, Decimal::Rounding::HalfUp, "-4"},
                                           DivCase{"7", "-2", 0, Decimal::Rounding::HalfEven, "-4"},
                                           DivCase{"-5", "-2", 0, Decimal::Rounding::HalfEven, "2"},
                                           DivCase{"-1", "3", 2, Decimal::Rounding::Down, "-0.33"},
                                           // a divisor with a long fraction of trailing zeros
                                           DivCase{"1000000000", "2.000000000000000000000000000000", 2,
                                                   Decimal::Rounding::HalfUp, "500000000.00"},
                                           // a large amount at a wide scale
                                           DivCase{"100000000000000000000", "3", 17, Decimal::Rounding::HalfUp,
                                                   "33333333333333333333.33333333333333333"}));

TEST(Decimal, DivisionThatCannotFitRaises) {
    // The quotient is about 1e41, so even with no fraction digits it would not fit.
    EXPECT_THROW(Decimal::divide(Decimal::parse("100000000000000000000"), Decimal::parse("0.000000000000000000001"), 2),
                 std::overflow_error);
}

TEST(Decimal, LongTextsParseToTheNearestRepresentableValue) {
    // what the server prints for avg() or a quotient of large amounts
    EXPECT_EQ(Decimal::parse("123456789012345678.33333333333333333333").rounded(2).toString(), "123456789012345678.33");
    EXPECT_EQ(Decimal::parse("1.66666666666666666666666666666666666666666").rounded(4).toString(), "1.6667");
    EXPECT_EQ(Decimal::parse("-1.66666666666666666666666666666666666666666").rounded(4).toString(), "-1.6667");
    // 0.<30 nines><5> rounds up past the widest scale
    EXPECT_EQ(Decimal::parse("0.9999999999999999999999999999995").toString(), "1.000000000000000000000000000000");
    // leading zeros are not digits of the value
    EXPECT_EQ(Decimal::parse("0000000000000000000000000000000000000000042.5").toString(), "42.5");
    // 40 integer digits cannot be shortened without changing the value. Parsing reports this as
    // std::invalid_argument, where arithmetic raises std::overflow_error.
    EXPECT_THROW(Decimal::parse("1234567890123456789012345678901234567890"), std::invalid_argument);
}

// Products beyond the widest scale drop digits by rounding: a dropped tail
// just above a half rounds up, and so does one well above it.
TEST(Decimal, ProductsRoundTheDroppedDigits) {
    struct Case {
        const char* a;
        const char* b;
        const char* product;
    };
    // Counted in units of 1e-30, the exact products are 2.5000000001, 2.4999999999, 1.53, -1.53,
    // 0.5 and 1.5. The last two are true ties and go to the even neighbour, 0 and 2, so products
    // round half to even.
    const Case cases[] = {
        {"0.00000000000000000001", "0.00000000025000000001", "0.000000000000000000000000000003"},
        {"0.00000000000000000001", "0.00000000024999999999", "0.000000000000000000000000000002"},
        {"0.000000000000000000000000000009", "0.17", "0.000000000000000000000000000002"},
        {"-0.000000000000000000000000000009", "0.17", "-0.000000000000000000000000000002"},
        {"0.000000000000000000000000000001", "0.5", "0.000000000000000000000000000000"},
        {"0.000000000000000000000000000003", "0.5", "0.000000000000000000000000000002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " * " + c.b);
        EXPECT_EQ((Decimal::parse(c.a) * Decimal::parse(c.b)).toString(), c.product);
    }
}

// A sum that must give up fraction digits to fit rounds them.
TEST(Decimal, SumsThatGiveUpFractionDigitsRound) {
    // At scale 30 the sum would need 51 digits. At scale 18 the mantissa is 1e38 + 1, which fits,
    // and the tail of 0.999999999999 units in the last place rounds up to 1.
    EXPECT_EQ((Decimal::parse("100000000000000000000") + Decimal::parse("0.000000000000000000999999999999")).toString(),
              "100000000000000000000.000000000000000001");
    EXPECT_EQ(
        (Decimal::parse("-100000000000000000000") - Decimal::parse("0.000000000000000000999999999999")).toString(),
        "-100000000000000000000.000000000000000001");
    // Here the tail is just under half a unit, so it is dropped, yet the 18 fraction digits are
    // still printed.
    EXPECT_EQ((Decimal::parse("100000000000000000000") + Decimal::parse("0.000000000000000000499999999999")).toString(),
              "100000000000000000000.000000000000000000");
}
