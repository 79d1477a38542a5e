// The article card's price block: every recalculation, "&Calcul" and the
// price date, as one table of vectors. Exact decimal arithmetic: where a
// binary double would sit just below a tie (1.015), the exact value rounds
// to the even neighbour (1.02).
#include "masterdata/articles/ArticolPret.h"
#include <gtest/gtest.h>

using namespace qir;
using E = ArticolPret::Editor;

namespace {

// Amounts are built from text, not from double literals, so that ties such as 1.015 or 9.375 stay
// exact ties. The result is an optional and can be given straight to a price field.
std::optional<Decimal> D(const char* s) { return Decimal::parse(QString::fromLatin1(s)); }
// A fixed day is passed to the calculations, so the expected rows do not depend on the clock.
const QDate kToday(2026, 12, 13);
// A date clearly different from kToday, so that a price date left alone can be told from one set
// again.
const QDate kOld(2020, 1, 1);

// Leave and Browse both go through onLeave and differ in its second argument, true for Leave and
// false for Browse. Calcul runs the other entry point, ArticolPret::calcul.
enum class Action { Leave, Browse, Calcul };

// One vector: a row before, one action, and the row after. Fields not named in an initializer stay
// empty, so a vector lists just the values that are set.
struct PriceCase {
    const char* name;
    Action action;
    // Has no effect for Calcul, where the vectors put E::Other.
    E editor;
    ArticolPreturi in;
    // Holds the untouched values as well as the new ones, so a calculation that writes a field it
    // should leave alone makes the vector fail.
    ArticolPreturi out; // the whole row afterwards
    // True when a PriceError is expected. The out row is compared even then, because a refused
    // calculation may already have filled in default roundings.
    bool fails = false;
};

// Used for the failure message. Empty values are printed as null, which keeps them apart from a
// real 0; the two can lead to different results here.
std::string show(const ArticolPreturi& r) {
    auto d = [](const std::optional<Decimal>& v) { return v ? v->toStdString() : std::string("null"); };
    auto i = [](const std::optional<int>& v) { return v ? std::to_string(*v) : std::string("null"); };
    return "pil=" + d(r.pret_intrare_lei) + " pim=" + d(r.pret_intrare_mon) + " pfal=" + d(r.pret_fara_adaos_lei) +
           " pfam=" + d(r.pret_fara_adaos_mon) + " p=" + d(r.proc_adaos) + " pvl=" + d(r.pret_vanz_lei) +
           " pvm=" + d(r.pret_vanz_mon) + " c=" + d(r.curs_de_schimb) + " rl=" + i(r.rotunjire_lei) +
           " rm=" + i(r.rotunjire_mon) +
           " data=" + (r.data_pret ? r.data_pret->toString(Qt::ISODate).toStdString() : "null");
}

// On leaving an editor, an empty lei rounding counts as 2 places and an empty currency rounding as
// 0, so 7.35 + 10% = 8.085 becomes 8. The way back from a sale price is not the inverse of the
// markup: 12.5 - 12.5*25/100 = 9.375, stored as 9.38 and not as 10. Order matters for %Adaos: 10 +
// 50% gives 15 lei first, then 2 + 50% = 3 in currency times 4.9 replaces it with 14.70. The price
// date moves in those cases where the lei sale price is recalculated.
const PriceCase kCases[] = {
    {"markup 25% on 10 lei, empty rounding counts as 2",
     Action::Leave,
     E::ProcAdaos,
     {.pret_fara_adaos_lei = D("10"), .proc_adaos = D("25"), .data_pret = kOld},
     {.pret_fara_adaos_lei = D("10"), .proc_adaos = D("25"), .pret_vanz_lei = D("12.5"), .data_pret = kToday}},
    {"sale price derived back by x - x*p/100, tie 9.375 to even",
     Action::Leave,
     E::PretVanzLei,
     {.pret_fara_adaos_lei = D("10"), .proc_adaos = D("25"), .pret_vanz_lei = D("12.5"), .data_pret = kOld},
     {.pret_fara_adaos_lei = D("9.38"), .proc_adaos = D("25"), .pret_vanz_lei = D("12.5"), .data_pret = kOld}},
    {"%Adaos runs its three lines in order, the last one from the currency price",
     Action::Leave,
     E::ProcAdaos,
     {.pret_fara_adaos_lei = D("10"), .pret_fara_adaos_mon = D("2"), .proc_adaos = D("50"), .curs_de_schimb = D("4.9")},
     {.pret_fara_adaos_lei = D("10"),
      .pret_fara_adaos_mon = D("2"),
      .proc_adaos = D("50"),
      .pret_vanz_lei = D("14.70"),
      .pret_vanz_mon = D("3"),
      .curs_de_schimb = D("4.9"),
      .data_pret = kToday}},
    {"no markup percent: leaving an editor does nothing",
     Action::Leave,
     E::ProcAdaos,
     {.pret_fara_adaos_lei = D("10"), .pret_vanz_mon = D("3")},
     {.pret_fara_adaos_lei = D("10"), .pret_vanz_mon = D("3")}},
    {"Rotunjire_lei recomputes the lei sale price at the new places",
     Action::Leave,
     E::RotunjireLei,
     {.pret_fara_adaos_lei = D("10.37"), .proc_adaos = D("10"), .rotunjire_lei = 1},
     {.pret_fara_adaos_lei = D("10.37"),
      .proc_adaos = D("10"),
      .pret_vanz_lei = D("11.4"),
      .rotunjire_lei = 1,
      .data_pret = kToday}},
    {"negative rounding goes to tens",
     Action::Leave,
     E::RotunjireLei,
     {.pret_fara_adaos_lei = D("1234"), .proc_adaos = D("0"), .rotunjire_lei = -1},
     {.pret_fara_adaos_lei = D("1234"),
      .proc_adaos = D("0"),
      .pret_vanz_lei = D("1230"),
      .rotunjire_lei = -1,
      .data_pret = kToday}},
    {"Curs: tie 2.5 at 0 places goes down to even, rate 0 counts as 1",
     Action::Leave,
     E::Curs,
     {.proc_adaos = D("0"), .pret_vanz_mon = D("2.5"), .curs_de_schimb = D("0"), .rotunjire_lei = 0},
     {.proc_adaos = D("0"),
      .pret_vanz_lei = D("2"),
      .pret_vanz_mon = D("2.5"),
      .curs_de_schimb = D("0"),
      .rotunjire_lei = 0,
      .data_pret = kToday}},
    {"Curs: tie 3.5 at 0 places goes up to even",
     Action::Leave,
     E::Curs,
     {.proc_adaos = D("0"), .pret_vanz_mon = D("3.5"), .curs_de_schimb = D("0"), .rotunjire_lei = 0},
     {.proc_adaos = D("0"),
      .pret_vanz_lei = D("4"),
      .pret_vanz_mon = D("3.5"),
      .curs_de_schimb = D("0"),
      .rotunjire_lei = 0,
      .data_pret = kToday}},
    {"Curs: 1.015 is an exact tie and rounds to the even 1.02",
     Action::Leave,
     E::Curs,
     {.proc_adaos = D("0"), .pret_vanz_mon = D("1.015"), .curs_de_schimb = D("1"), .rotunjire_lei = 2},
     {.proc_adaos = D("0"),
      .pret_vanz_lei = D("1.02"),
      .pret_vanz_mon = D("1.015"),
      .curs_de_schimb = D("1"),
      .rotunjire_lei = 2,
      .data_pret = kToday}},
    {"Curs: an empty rate counts as 1",
     Action::Leave,
     E::Curs,
     {.proc_adaos = D("5"), .pret_vanz_mon = D("7.125")},
     {.proc_adaos = D("5"), .pret_vanz_lei = D("7.12"), .pret_vanz_mon = D("7.125"), .data_pret = kToday}},
    {"a row only browsed is left alone",
     Action::Browse,
     E::Curs,
     {.proc_adaos = D("0"), .pret_vanz_mon = D("3.5"), .curs_de_schimb = D("2")},
     {.proc_adaos = D("0"), .pret_vanz_mon = D("3.5"), .curs_de_schimb = D("2")}},
    {"Pret_fara_adaos_valuta with empty currency rounding keeps whole units",
     Action::Leave,
     E::PretFaraAdaosMon,
     {.pret_fara_adaos_mon = D("7.35"), .proc_adaos = D("10")},
     {.pret_fara_adaos_mon = D("7.35"), .proc_adaos = D("10"), .pret_vanz_mon = D("8")}},
    {"Pret_fara_adaos_valuta with a currency rounding uses it",
     Action::Leave,
     E::PretFaraAdaosMon,
     {.pret_fara_adaos_mon = D("7.35"), .proc_adaos = D("10"), .rotunjire_mon = 2},
     {.pret_fara_adaos_mon = D("7.35"), .proc_adaos = D("10"), .pret_vanz_mon = D("8.08"), .rotunjire_mon = 2}},
    {"Pret_vanz_valuta derives the base and converts to lei",
     Action::Leave,
     E::PretVanzMon,
     {.proc_adaos = D("10"), .pret_vanz_mon = D("110"), .curs_de_schimb = D("4.5")},
     {.pret_fara_adaos_mon = D("99"),
      .proc_adaos = D("10"),
      .pret_vanz_lei = D("495"),
      .pret_vanz_mon = D("110"),
      .curs_de_schimb = D("4.5"),
      .data_pret = kToday}},
    {"entry price editors start nothing",
     Action::Leave,
     E::Other,
     {.pret_intrare_lei = D("5"), .pret_fara_adaos_lei = D("10"), .proc_adaos = D("25")},
     {.pret_intrare_lei = D("5"), .pret_fara_adaos_lei = D("10"), .proc_adaos = D("25")}},
    {"rounding outside -20..20 is refused and the row keeps its values",
     Action::Leave,
     E::PretVanzMon,
     {.proc_adaos = D("10"), .pret_vanz_mon = D("110"), .rotunjire_lei = 21},
     {.proc_adaos = D("10"), .pret_vanz_mon = D("110"), .rotunjire_lei = 21},
     true},
    {"Calcul in currency: roundings become 2, lei sale price untouched",
     Action::Calcul,
     E::Other,
     {.pret_intrare_mon = D("10"),
      .proc_adaos = D("20"),
      .pret_vanz_lei = D("33"),
      .curs_de_schimb = D("4.97"),
      .data_pret = kOld},
     {.pret_intrare_lei = D("49.70"),
      .pret_intrare_mon = D("10"),
      .proc_adaos = D("20"),
      .pret_vanz_lei = D("33"),
      .pret_vanz_mon = D("12"),
      .curs_de_schimb = D("4.97"),
      .rotunjire_lei = 2,
      .rotunjire_mon = 2,
      .data_pret = kToday}},
    {"Calcul in lei: 100 + 15% is 115 exactly, no rate",
     Action::Calcul,
     E::Other,
     {.pret_intrare_lei = D("100"), .proc_adaos = D("15")},
     {.pret_intrare_lei = D("100"),
      .proc_adaos = D("15"),
      .pret_vanz_lei = D("115.00"),
      .rotunjire_lei = 2,
      .rotunjire_mon = 2,
      .data_pret = kToday}},
    {"Calcul in lei multiplies by a stored rate of 0",
     Action::Calcul,
     E::Other,
     {.pret_vanz_lei = D("9"), .pret_vanz_mon = D("5"), .curs_de_schimb = D("0")},
     {.pret_vanz_lei = D("0"),
      .pret_vanz_mon = D("5"),
      .curs_de_schimb = D("0"),
      .rotunjire_lei = 2,
      .rotunjire_mon = 2,
      .data_pret = kToday}},
    {"Calcul in lei: the markup on the entry price replaces the converted price",
     Action::Calcul,
     E::Other,
     {.pret_intrare_lei = D("10"),
      .proc_adaos = D("33.333"),
      .pret_vanz_mon = D("5"),
      .curs_de_schimb = D("3"),
      .rotunjire_lei = 1},
     {.pret_intrare_lei = D("10"),
      .proc_adaos = D("33.333"),
      .pret_vanz_lei = D("13.3"),
      .pret_vanz_mon = D("5"),
      .curs_de_schimb = D("3"),
      .rotunjire_lei = 1,
      .rotunjire_mon = 2,
      .data_pret = kToday}},
    {"Calcul in lei with a rate but no currency price: defaults stay, nothing else",
     Action::Calcul,
     E::Other,
     {.pret_intrare_lei = D("100"), .proc_adaos = D("15"), .curs_de_schimb = D("4.9"), .data_pret = kOld},
     {.pret_intrare_lei = D("100"),
      .proc_adaos = D("15"),
      .curs_de_schimb = D("4.9"),
      .rotunjire_lei = 2,
      .rotunjire_mon = 2,
      .data_pret = kOld},
     true},
    // Lei and currency roundings differ (0 and 3) so that a price rounded with
    // the other block's places shows.
    {"%Adaos with distinct roundings: lei at 0 places, currency at 3",
     Action::Leave,
     E::ProcAdaos,
     {.pret_fara_adaos_lei = D("10.37"),
      .pret_fara_adaos_mon = D("2.3456"),
      .proc_adaos = D("10"),
      .curs_de_schimb = D("4"),
      .rotunjire_lei = 0,
      .rotunjire_mon = 3},
     {.pret_fara_adaos_lei = D("10.37"),
      .pret_fara_adaos_mon = D("2.3456"),
      .proc_adaos = D("10"),
      .pret_vanz_lei = D("10"),
      .pret_vanz_mon = D("2.580"),
      .curs_de_schimb = D("4"),
      .rotunjire_lei = 0,
      .rotunjire_mon = 3,
      .data_pret = kToday}},
    {"Pret_vanz_valuta with distinct roundings: base at 3 places, lei at 0",
     Action::Leave,
     E::PretVanzMon,
     {.proc_adaos = D("10"),
      .pret_vanz_mon = D("5.4321"),
      .curs_de_schimb = D("2"),
      .rotunjire_lei = 0,
      .rotunjire_mon = 3},
     {.pret_fara_adaos_mon = D("4.889"),
      .proc_adaos = D("10"),
      .pret_vanz_lei = D("11"),
      .pret_vanz_mon = D("5.4321"),
      .curs_de_schimb = D("2"),
      .rotunjire_lei = 0,
      .rotunjire_mon = 3,
      .data_pret = kToday}},
    {"Pret_fara_adaos_valuta with distinct roundings uses the currency one",
     Action::Leave,
     E::PretFaraAdaosMon,
     {.pret_fara_adaos_mon = D("7.35"), .proc_adaos = D("10"), .rotunjire_lei = 0, .rotunjire_mon = 3},
     {.pret_fara_adaos_mon = D("7.35"),
      .proc_adaos = D("10"),
      .pret_vanz_mon = D("8.085"),
      .rotunjire_lei = 0,
      .rotunjire_mon = 3}},
    {"Calcul in currency with distinct roundings: sale price at 3 places, entry lei at 0",
     Action::Calcul,
     E::Other,
     {.pret_intrare_mon = D("10.123"),
      .proc_adaos = D("20"),
      .curs_de_schimb = D("4.97"),
      .rotunjire_lei = 0,
      .rotunjire_mon = 3},
     {.pret_intrare_lei = D("50"),
      .pret_intrare_mon = D("10.123"),
      .proc_adaos = D("20"),
      .pret_vanz_mon = D("12.148"),
      .curs_de_schimb = D("4.97"),
      .rotunjire_lei = 0,
      .rotunjire_mon = 3,
      .data_pret = kToday}},
    {"Calcul with a rounding outside the range changes nothing else",
     Action::Calcul,
     E::Other,
     {.pret_intrare_lei = D("100"), .proc_adaos = D("15"), .rotunjire_lei = -21},
     {.pret_intrare_lei = D("100"), .proc_adaos = D("15"), .rotunjire_lei = -21, .rotunjire_mon = 2},
     true},
};

} // namespace

// Runs the whole table through the two entry points. A new rule for the price block is best added
// as a vector, since the comparison covers the full row.
TEST(ArticolPret, Vectors) {
    for (const PriceCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // The calculations change the row they are given, so they work on a copy and the table
        // stays constant.
        ArticolPreturi row = c.in;
        // A flag is used in place of EXPECT_THROW because the row has to be inspected after the
        // exception as well.
        bool failed = false;
        try {
            // Calcul follows the currency entry price when there is one: 10 at 20% and rate 4.97
            // gives a sale price of 12 and a lei entry price of 49.70. Otherwise it works in lei,
            // first converting the currency sale price, 5 * 3 = 15, then replacing that by the
            // marked-up entry price, 10 + 33.333% = 13.3 at one place. A stored rate of 0 is
            // really multiplied here and gives 0, while the Curs editor counts it as 1.
            if (c.action == Action::Calcul)
                ArticolPret::calcul(row, kToday);
            else
                ArticolPret::onLeave(c.editor, c.action == Action::Leave, row, kToday);
        } catch (const PriceError&) {
            // Nothing but PriceError counts as an expected refusal; another exception escapes and
            // fails the test.
            failed = true;
        }
        // Checked in both directions: a refusal that does not come is as wrong as one that was not
        // expected.
        EXPECT_EQ(failed, c.fails);
        // For a refused Calcul this also fixes the order of steps. With a lei rounding of -21 the
        // empty currency rounding has already become 2 when the error comes, while prices and date
        // are unchanged.
        EXPECT_TRUE(row == c.out) << "got      " << show(row) << "\nexpected " << show(c.out);
    }
}

// Tests the rounding by itself, without the price rules, for places on both sides of the decimal
// point and for both signs.
TEST(ArticolPret, RoundingHalfEvenAcrossTheRange) {
    struct R {
        const char* x;
        // Places after the decimal point; a negative number rounds to the left of it, so -2 means
        // hundreds. 1250 is then a tie between 1200 and 1300 and goes to 1200, because 12 is even,
        // while 1251 is above the tie and goes to 1300.
        int n;
        const char* out;
    } cases[] = {
        {"2.5", 0, "2"},
        {"-2.5", 0, "-2"},
        {"-3.5", 0, "-4"},
        {"0.125", 2, "0.12"},
        {"0.135", 2, "0.14"},
        {"1250", -2, "1200"},
        {"1350", -2, "1400"},
        {"1251", -2, "1300"},
        {"-1250", -2, "-1200"},
        {"12345678901234567890", -20, "0"},
        {"0.123456789012345678905", 20, "0.12345678901234567890"},
        {"7", 5, "7"},
    };
    // The two long values sit at the limits. At -20 places 12345678901234567890 is less than half
    // a unit of 10^20 and gives 0. At 20 places the last 5 of 0.123456789012345678905 is a tie
    // after an even 0, so it is dropped. Both need more digits than a double holds.
    for (const R& r : cases) {
        SCOPED_TRACE(std::string(r.x) + " @ " + std::to_string(r.n));
        // Dereferencing is fine because the table's texts are plain decimal numbers, so D gives a
        // value for them.
        EXPECT_EQ(ArticolPret::round(*D(r.x), r.n), *D(r.out));
    }
    // The limits are inclusive: 20 and -20 are rounded in the table above, one step further on
    // either side throws instead of being cut to the limit.
    EXPECT_THROW(ArticolPret::round(*D("1"), 21), PriceError);
    EXPECT_THROW(ArticolPret::round(*D("1"), -21), PriceError);
}

// Covers the way from typed text to a value. Refused input throws a PriceError, so there is no
// half-read number to store.
TEST(ArticolPret, TypedValuesAreCheckedBeforeTheyReachTheRow) {
    // Blanks around the number are dropped and a decimal comma is read like a point, so " 12,50 "
    // becomes 12.5.
    EXPECT_EQ(*ArticolPret::parseAmount(" 12,50 ", "Pret"), *D("12.5"));
    // A field with nothing but blanks means no value: it is neither 0 nor an error. This lets the
    // user clear a price.
    EXPECT_FALSE(ArticolPret::parseAmount("  ", "Pret").has_value());
    // The text must be a plain number to its end. "12 lei" is not read as 12, and the exponent
    // form "1e3" is refused although it could be read as 1000.
    for (const char* bad : {"abc", "1.2.3", "12 lei", "1e3"})
        EXPECT_THROW(ArticolPret::parseAmount(bad, "%Adaos"), PriceError) << bad;
    // Negative places are valid input, as they round to tens, hundreds and so on.
    EXPECT_EQ(*ArticolPret::parseRounding("-3", "Rotunjire"), -3);
    // The range -20 to 20 is already enforced on typing, with the same limits as in round. "2.5"
    // is refused and not shortened to 2, because places must be a whole number.
    for (const char* bad : {"21", "-21", "2.5", "x"})
        EXPECT_THROW(ArticolPret::parseRounding(bad, "Rotunjire"), PriceError) << bad;
}
