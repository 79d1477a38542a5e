#pragma once
// The price block of the article card: entry price, price before markup,
// markup percent and sale price in lei and in the article's currency, kept
// consistent while the operator edits them. Pure arithmetic on one row's
// values, in exact decimals with half-even rounding; the card copies its
// dataset row in, runs a recalculation and copies the row back.
#include "core/Decimal.h"
#include <QDate>
#include <QString>
#include <optional>
#include <stdexcept>

namespace qir {

struct ArticolPreturi {
    std::optional<Decimal> pret_intrare_lei, pret_intrare_mon;
    std::optional<Decimal> pret_fara_adaos_lei, pret_fara_adaos_mon;
    std::optional<Decimal> proc_adaos;
    std::optional<Decimal> pret_vanz_lei, pret_vanz_mon;
    std::optional<Decimal> curs_de_schimb;
    std::optional<int> rotunjire_lei, rotunjire_mon;
    std::optional<QDate> data_pret;
    bool operator==(const ArticolPreturi&) const = default;
};

// A calculation that cannot run: a rounding outside -20..20, or a value the
// step needs is empty. The message is meant for the operator.
class PriceError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

class ArticolPret {
public:
    // The editors whose leaving starts a recalculation.
    enum class Editor {
        ProcAdaos, // "%Adaos" (and the price group picker)
        RotunjireLei, // "Rotunjire_lei"
        PretVanzLei, // "Pret_vanz_lei"
        PretFaraAdaosMon, // "Pret_fara_adaos_valuta"
        PretVanzMon, // "Pret_vanz_valuta"
        Curs, // "Curs"
        Other // entry prices, currency, currency rounding: nothing
    };

    // x rounded to n places, ties to the even neighbour; n in -20..20
    // (negative n rounds to tens, hundreds...). Throws PriceError outside.
    static Decimal round(const Decimal& x, int n);

    // Recalculation on leaving `editor`. Runs only while the row is being
    // edited or inserted. All-or-nothing: on PriceError `row` is unchanged.
    // Every assignment of pret_vanz_lei dates the price (data_pret = today).
    static void onLeave(Editor editor, bool editing, ArticolPreturi& row, const QDate& today);

    // "&Calcul". The rounding defaults (2) are written first and stay written
    // even when a later step fails with PriceError; the other steps are
    // all-or-nothing.
    static void calcul(ArticolPreturi& row, const QDate& today);

    // Parses what the operator typed into a price, markup or rate editor
    // ("12,5" or "12.5"); empty text is null. Throws PriceError naming `what`.
    static std::optional<Decimal> parseAmount(const QString& text, const QString& what);
    // Parses a rounding (number of decimals, -20..20); empty is null.
    static std::optional<int> parseRounding(const QString& text, const QString& what);
};

} // namespace qir
