// The amounts of a posting row compared as numbers (empty only equals
// empty) and the rate of an amount in lei rounded to cents by the caller's
// rule; a value that is not a number is refused with a text naming it.
#include "core/AmountRate.h"
#include <gtest/gtest.h>
#include <functional>
#include <stdexcept>
#include <vector>

using namespace qir;

namespace {

// A null pointer gives an empty Value, which lets the case tables tell a missing amount from "0";
// other text is parsed, so the operand is a Decimal and not text.
Value amount(const char* s) { return s ? Value(Decimal::parse(QString::fromLatin1(s))) : Value(); }

TEST(AmountRate, SameAmountComparesNumbersAndEmptiness) {
    struct Case {
        Value a, b;
        bool same;
    };
    const Case cases[] = {
        {Value(), Value(), true},
        {Value(), amount("0"), false},
        {amount("0"), Value(), false},
        {amount("1.50"), amount("1.5"), true},
        {amount("-0.005"), amount("-0.0050"), true},
        {amount("-0.005"), amount("0.005"), false},
        {amount("100"), amount("99.99"), false},
        {Value(QStringLiteral("1.5")), amount("1.5"), true}, // as text, read as a number
        {Value(QStringLiteral(" ")), amount("0"), true}, // blank text reads as 0: not empty
        {Value(QStringLiteral("")), Value(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.a.asString() + " / " + c.b.asString()).toStdString());
        EXPECT_EQ(sameAmount(c.a, c.b), c.same);
        // The swapped call puts the empty or text operand on the other side too, so the answer
        // must not depend on operand order.
        EXPECT_EQ(sameAmount(c.b, c.a), c.same);
    }
}

TEST(AmountRate, TextThatIsNotANumberIsRefusedByName) {
    for (const char* text : {"1,5", "abc", "1.2.3", "-"}) {
        SCOPED_TRACE(text);
        // Each call puts the bad text in a different place: an operand of sameAmount, the lei of
        // rateOf, then the amount it divides by.
        for (const auto& run : std::vector<std::function<void(const Value&)>>{
                 [](const Value& v) { sameAmount(v, amount("1")); },
                 [](const Value& v) { rateOf(v, amount("1"), Decimal::Rounding::HalfUp); },
                 [](const Value& v) { rateOf(amount("1"), v, Decimal::Rounding::HalfEven); }}) {
            try {
                run(Value(QString::fromLatin1(text)));
                // Reached when the call returns without throwing; the failure is not fatal, so the
                // remaining calls and texts still run.
                ADD_FAILURE() << "accepted";
            } catch (const std::invalid_argument& e) {
                // The whole message is compared, so any change to its wording must be made here
                // too.
                EXPECT_EQ(QString::fromStdString(e.what()),
                          QStringLiteral("Valoarea '%1' nu poate fi convertita in numar").arg(text));
            }
        }
    }
}

TEST(AmountRate, RateIsLeiPerAmountInCentsByTheCallersRule) {
    using R = Decimal::Rounding;
    struct Case {
        const char *lei, *amount;
        R mode;
        const char* rate;
    };
    // 1.25 / 10 = 0.125 is a tie: HalfUp gives 0.13, HalfEven the even cent 0.12, while 0.135 goes
    // to 0.14. Negative ties mirror this, so HalfUp moves away from zero. 4.9753 is no tie and
    // both modes give 4.98. A zero or empty amount, or empty lei, gives 0.
    const Case cases[] = {
        {"497.53", "100", R::HalfEven, "4.98"},
        {"497.53", "100", R::HalfUp, "4.98"},
        {"100", "100", R::HalfEven, "1.00"},
        {"1.25", "10", R::HalfUp, "0.13"},
        {"1.25", "10", R::HalfEven, "0.12"},
        {"1.35", "10", R::HalfEven, "0.14"},
        {"-1.25", "10", R::HalfUp, "-0.13"},
        {"-1.25", "10", R::HalfEven, "-0.12"},
        {"1", "3", R::HalfUp, "0.33"},
        {"2", "3", R::HalfEven, "0.67"},
        {"50", "0", R::HalfUp, "0"},
        {"50", "0.000", R::HalfEven, "0"},
        {"50", nullptr, R::HalfUp, "0"},
        {nullptr, "10", R::HalfEven, "0"},
    };
    for (const Case& c : cases) {
        // A null pointer must be replaced before it reaches std::string, which cannot be built
        // from one.
        SCOPED_TRACE(std::string(c.lei ? c.lei : "(empty)") + " / " + (c.amount ? c.amount : "(empty)"));
        EXPECT_EQ(rateOf(amount(c.lei), amount(c.amount), c.mode), Decimal::parse(QString::fromLatin1(c.rate)));
    }
}

} // namespace
