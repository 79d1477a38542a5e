// The amount in words of receipts and invoices.
#include "core/Dialogs.h"
#include "core/report/AmountInWords.h"
#include <gtest/gtest.h>

using namespace qir;

namespace {

// Checks the Romanian wording of money amounts at two levels: whole amounts through NumarInLitere,
// given as Decimal or double, and single three-digit groups through TripletInLitere. A table of
// amounts with their exact expected texts is run in one loop, followed by checks on doubles, on
// the limits of the range and on each group position. Input that can't be written must raise
// UserError, and for amounts the message is checked as well.
struct Case {
    // Kept as text and parsed to a Decimal, so a tie is an exact tie. The double nearest to 0.995
    // lies slightly below it, while the row needs the true half to carry up to 1.00 and read
    // "unu".
    const char* amount;
    // The full result, blanks included. A whole part of zero has no words, so 0.07 gives a text
    // that starts with the blank before the currency.
    const char* text;
};

// The worked results of the amount-in-words table, and the edge cases of
// its groups (feminine "doua", singular group names, teens, hundreds).
const Case kCases[] = {
    {"123.45", "osutadouazecisitrei Lei 45 %"},
    {"1234567.89", "unmiliondouasutetreizecisipatrumiicincisutesaizecisisapte Lei 89 %"},
    {"1000", "omie Lei 00 %"},
    {"2000", "douamii Lei 00 %"},
    {"22000", "douazecisidouamii Lei 00 %"},
    {"2022", "douamiidouazecisidoi Lei 00 %"},
    {"101000", "osutaunumii Lei 00 %"},
    {"1100", "omieosuta Lei 00 %"},
    {"0", " Lei 00 %"},
    {"2000000", "douamilioane Lei 00 %"},
    {"102000", "osutadouamii Lei 00 %"},
    {"21000", "douazecisiunumii Lei 00 %"},
    {"100", "osuta Lei 00 %"},
    {"105", "osutacinci Lei 00 %"},
    {"1234.56", "omiedouasutetreizecisipatru Lei 56 %"},
    {"1", "unu Lei 00 %"},
    {"21", "douazecisiunu Lei 00 %"},
    {"115", "osutacinsprezece Lei 00 %"},
    {"12002", "douasprezecemiidoi Lei 00 %"},
    {"22222", "douazecisidouamiidouasutedouazecisidoi Lei 00 %"},
    {"1000000", "unmilion Lei 00 %"},
    {"200000", "douasutemii Lei 00 %"},
    {"10000", "zecemii Lei 00 %"},
    {"20000", "douazecimii Lei 00 %"},
    {"1000000000", "unmiliard Lei 00 %"},
    {"2147483647.99",
     "douamiliardeosutapatruzecisisaptemilioanepatrusuteoptzecisitreimiisasesutepatruzecisisapte Lei 99 %"},
    {"0.07", " Lei 07 %"},
    {"0.5", " Lei 50 %"},
    // the amount is rounded to two decimals before it is split: the carry
    // reaches the whole part
    {"5.999", "sase Lei 00 %"},
    {"0.995", "unu Lei 00 %"},
    {"1999.995", "douamii Lei 00 %"},
    {"0.125", " Lei 12 %"}, // halves to even
    {"0.135", " Lei 14 %"},
    {"-0.004", " Lei 00 %"}, // rounds to zero
    // two, twelve and sixty in every group, in correct Romanian: the
    // thousands, millions and thousands of millions are feminine plurals,
    // the units count the currency
    {"2", "doi Lei 00 %"},
    {"12", "doisprezece Lei 00 %"},
    {"102", "osutadoi Lei 00 %"},
    {"112", "osutadoisprezece Lei 00 %"},
    {"60", "saizeci Lei 00 %"},
    {"66", "saizecisisase Lei 00 %"},
    {"12000", "douasprezecemii Lei 00 %"},
    {"112000", "osutadouasprezecemii Lei 00 %"},
    {"60000", "saizecimii Lei 00 %"},
    {"62000", "saizecisidouamii Lei 00 %"},
    {"202000", "douasutedouamii Lei 00 %"},
    {"12000000", "douasprezecemilioane Lei 00 %"},
    {"102000000", "osutadouamilioane Lei 00 %"},
    {"2000000000", "douamiliarde Lei 00 %"},
    {"2002002002", "douamiliardedouamilioanedouamiidoi Lei 00 %"},
    {"17777777.77", "saptisprezecemilioanesaptesutesaptezecisisaptemiisaptesutesaptezecisisapte Lei 77 %"},
    // a storno is written with "minus"
    {"-102.5", "minusosutadoi Lei 50 %"},
    {"-2000", "minusdouamii Lei 00 %"},
    {"-0.5", "minus Lei 50 %"},
    {"-2147483647.99",
     "minusdouamiliardeosutapatruzecisisaptemilioanepatrusuteoptzecisitreimiisasesutepatruzecisisapte Lei 99 %"},
};

// EXPECT_EQ doesn't stop the loop, so one run reports every wrong row, each named by its amount.
TEST(AmountInWords, WritesTheTableOfWorkedResults) {
    for (const Case& c : kCases)
        EXPECT_EQ(NumarInLitere(Decimal::parse(QString::fromLatin1(c.amount)), QStringLiteral("Lei")),
                  QString::fromLatin1(c.text))
            << c.amount;
}

TEST(AmountInWords, DoublesAreTakenAtTheirDecimalValue) {
    // In binary, 0.29 * 100 comes out just under 29, so cutting it to an integer would write 28.
    EXPECT_EQ(NumarInLitere(0.29, "Lei"), " Lei 29 %"); // 0.28999...
    EXPECT_EQ(NumarInLitere(5.999, "Lei"), "sase Lei 00 %");
    EXPECT_EQ(NumarInLitere(123.45, "EUR"), "osutadouazecisitrei EUR 45 %");
    EXPECT_EQ(NumarInLitere(1234.56, ""), "omiedouasutetreizecisipatru  56 %"); // empty currency: two blanks
}

// The limits are the same on both sides: 2147483647.99 is written with either sign, yet
// -2147483648 is refused although it fits a 32-bit int. 2147483647.995 is refused because it
// rounds to 2147483648.00, so the range has to be judged on the rounded amount.
TEST(AmountInWords, RefusesAmountsBeyondTheRangeWithAMessage) {
    for (const char* a : {"-2147483648", "2147483648", "2147483647.995", "99999999999999"}) {
        try {
            NumarInLitere(Decimal::parse(QString::fromLatin1(a)), "Lei");
            // Reached only when nothing was thrown. It records the failure and lets the loop go on
            // to the next amount.
            ADD_FAILURE() << a << " was written";
        } catch (const UserError& e) {
            EXPECT_TRUE(e.text().contains(QStringLiteral("nu poate fi scrisa in litere"))) << e.text().toStdString();
            // The message must quote the amount as it was given: for 2147483647.995 the unrounded
            // digits, not 2147483648.00.
            EXPECT_TRUE(e.text().contains(QString::fromLatin1(a))) << e.text().toStdString();
        }
    }
    // A negative double within the range is written, so the refusals below come from size and not
    // from sign.
    EXPECT_EQ(NumarInLitere(-1.0, "Lei"), "minusunu Lei 00 %");
    EXPECT_THROW(NumarInLitere(-3e9, "Lei"), UserError);
    // Converting a double this large to an integer is undefined in C++, so it has to be refused
    // before any such conversion.
    EXPECT_THROW(NumarInLitere(1e300, "Lei"), UserError);
    // NaN compares false with every limit, so a plain "greater than the maximum" check would let
    // it through.
    EXPECT_THROW(NumarInLitere(std::nan(""), "Lei"), UserError);
}

// Groups count from the right: 1 units, 2 thousands, 3 millions, 4 thousands of millions. 1234567
// is 001 in group 3, 234 in group 2 and 567 in group 1. The singular name belongs to 001 alone:
// 101 in group 2 is "osutaunumii", with the plural. 000 gives no words, not even the group name,
// which is why 1000000000 reads just "unmiliard".
TEST(AmountInWords, TripletsByGroup) {
    const struct {
        const char* digits;
        int group;
        const char* words;
    } cases[] = {
        {"000", 1, ""},
        {"000", 3, ""},
        {"001", 1, "unu"},
        {"001", 2, "omie"},
        {"001", 3, "unmilion"},
        {"001", 4, "unmiliard"},
        {"002", 1, "doi"},
        {"002", 2, "douamii"},
        {"019", 3, "nouasprezecemilioane"},
        {"020", 2, "douazecimii"},
        {"032", 1, "treizecisidoi"},
        {"032", 2, "treizecisidouamii"},
        {"112", 1, "osutadoisprezece"},
        {"112", 2, "osutadouasprezecemii"},
        {"200", 4, "douasutemiliarde"},
        {"960", 1, "nouasutesaizeci"},
        {"101", 2, "osutaunumii"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TripletInLitere(QString::fromLatin1(c.digits), c.group), QString::fromLatin1(c.words))
            << c.digits << " group " << c.group;
    // "1a2" and "-12" have the right length, so checking the length alone isn't enough: all three
    // characters must be digits, and a sign isn't accepted here.
    for (const char* bad : {"12", "1234", "1a2", "", "-12"})
        EXPECT_THROW(TripletInLitere(QString::fromLatin1(bad), 1), UserError) << bad;
    // 0 and 5 lie just outside the valid groups 1 to 4, which are enough for the ten digits of
    // 2147483647.
    EXPECT_THROW(TripletInLitere("123", 0), UserError);
    EXPECT_THROW(TripletInLitere("123", 5), UserError);
}

} // namespace
