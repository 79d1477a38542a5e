/*
 * Recalculates the price fields of one article row from the field the operator has just changed,
 * or all at once on request. onLeave and calcul both work on a copy of the row and write it back
 * at the end, so a PriceError thrown midway leaves no half-computed prices. Their results pass
 * through round, and the lei sale price is set only through setVanzLei, which dates it. The two
 * parse functions turn typed text into the optional values the row holds, with empty text as null.
 */
#include "masterdata/articles/ArticolPret.h"

namespace qir {
namespace {

// Shared by round and parseRounding, so a rounding accepted from the editor cannot be refused
// later in a calculation.
constexpr int kMinRounding = -20;
constexpr int kMaxRounding = 20;

Decimal pow10(int n) {
    Decimal r(1);
    for (int i = 0; i < n; ++i) r = r * Decimal(10);
    return r;
}

// x + x * p / 100 (the markup on a base price)
Decimal markup(const Decimal& x, const Decimal& p) {
    // Two places more than the product hold a hundredth of it exactly, so the half-even mode never
    // has to decide here. For 12.50 at 19 the product is 237.50, its hundredth 2.3750 and the
    // result 14.8750; rounding is left to the caller.
    const Decimal xp = x * p;
    return x + Decimal::divide(xp, Decimal(100), xp.scale() + 2, Decimal::Rounding::HalfEven);
}

// x - x * p / 100 (the base price derived back from a sale price)
Decimal markdown(const Decimal& x, const Decimal& p) {
    // The percentage is taken of x, the sale price, and exactly, as in markup.
    const Decimal xp = x * p;
    return x - Decimal::divide(xp, Decimal(100), xp.scale() + 2, Decimal::Rounding::HalfEven);
}

// x * (1 + p / 100)
Decimal timesMarkup(const Decimal& x, const Decimal& p) {
    const Decimal f = Decimal(1) + Decimal::divide(p, Decimal(100), p.scale() + 2, Decimal::Rounding::HalfEven);
    return x * f;
}

// The rate used on leaving an editor: empty or 0 counts as 1.
Decimal rateOrOne(const ArticolPreturi& r) {
    if (!r.curs_de_schimb || r.curs_de_schimb->isZero()) return Decimal(1);
    return *r.curs_de_schimb;
}

// An empty rounding counts as two decimals without being written to the row, unlike in calcul.
int rl(const ArticolPreturi& r) { return r.rotunjire_lei.value_or(2); }
int rm(const ArticolPreturi& r) { return r.rotunjire_mon.value_or(2); }

void setVanzLei(ArticolPreturi& r, const Decimal& v, const QDate& today) {
    r.pret_vanz_lei = v;
    r.data_pret = today;
}

} // namespace

Decimal ArticolPret::round(const Decimal& x, int n) {
    if (n < kMinRounding || n > kMaxRounding)
        throw PriceError(QStringLiteral("Rotunjirea trebuie sa fie intre %1 si %2 zecimale (este %3).")
                             .arg(kMinRounding)
                             .arg(kMaxRounding)
                             .arg(n)
                             .toStdString());
    if (n >= 0) {
        // A value with no more than n places is returned untouched, without added zeros: 12.5 at 2
        // stays 12.5. Otherwise ties go to the even digit: 2.345 becomes 2.34 and 2.355 becomes
        // 2.36.
        if (n >= x.scale()) return x;
        return x.rounded(n, Decimal::Rounding::HalfEven);
    }
    // Negative places: round x / 10^-n to units, then scale back.
    const Decimal f = pow10(-n);
    // The -n extra places keep the quotient exact, so the value is rounded only once, on the next
    // line. For 1250 at -2, q is 12.50, which goes to the even 12 and gives 1200; 1350 gives 1400.
    const Decimal q = Decimal::divide(x, f, x.scale() - n, Decimal::Rounding::HalfEven); // exact
    return q.rounded(0, Decimal::Rounding::HalfEven) * f;
}

void ArticolPret::onLeave(Editor editor, bool editing, ArticolPreturi& row, const QDate& today) {
    // Without a markup nothing is recalculated, not even the lei price after a change of rate.
    if (!editing || !row.proc_adaos) return;
    ArticolPreturi r = row;
    const Decimal p = *r.proc_adaos;
    switch (editor) {
        // The order of the steps decides the lei price: when there is a currency sale price, the
        // last step replaces the one computed from the lei base. With bases of 100 lei and 20 in
        // currency, markup 20 and rate 5.1, the lei price is first 120, then 24 * 5.1 = 122.40.
        case Editor::ProcAdaos:
            if (r.pret_fara_adaos_lei) setVanzLei(r, round(markup(*r.pret_fara_adaos_lei, p), rl(r)), today);
            if (r.pret_fara_adaos_mon) r.pret_vanz_mon = round(markup(*r.pret_fara_adaos_mon, p), rm(r));
            if (r.pret_vanz_mon) setVanzLei(r, round(*r.pret_vanz_mon * rateOrOne(r), rl(r)), today);
            break;
        case Editor::RotunjireLei:
            if (r.pret_fara_adaos_lei) setVanzLei(r, round(markup(*r.pret_fara_adaos_lei, p), rl(r)), today);
            break;
        // Works backwards and leaves the typed sale price alone: 120 at a markup of 20 gives a
        // base of 96.
        case Editor::PretVanzLei:
            if (r.pret_vanz_lei) r.pret_fara_adaos_lei = round(markdown(*r.pret_vanz_lei, p), rl(r));
            break;
        case Editor::PretFaraAdaosMon:
            // An empty currency rounding keeps whole units here (and only here).
            if (r.pret_fara_adaos_mon)
                r.pret_vanz_mon = round(markup(*r.pret_fara_adaos_mon, p), r.rotunjire_mon.value_or(0));
            break;
        // The currency sale price leads both ways: the currency base is derived back from it and
        // the lei price follows through the rate.
        case Editor::PretVanzMon:
            if (r.pret_vanz_mon) {
                r.pret_fara_adaos_mon = round(markdown(*r.pret_vanz_mon, p), rm(r));
                setVanzLei(r, round(*r.pret_vanz_mon * rateOrOne(r), rl(r)), today);
            }
            break;
        case Editor::Curs:
            if (r.pret_vanz_mon) setVanzLei(r, round(*r.pret_vanz_mon * rateOrOne(r), rl(r)), today);
            break;
        case Editor::Other:
            break;
    }
    row = r;
}

void ArticolPret::calcul(ArticolPreturi& row, const QDate& today) {
    // The defaults go into row itself, before the copy is taken, which is why they outlast a
    // PriceError thrown below.
    if (!row.rotunjire_lei) row.rotunjire_lei = 2;
    if (!row.rotunjire_mon) row.rotunjire_mon = 2;
    ArticolPreturi r = row;
    const int nl = *r.rotunjire_lei, nm = *r.rotunjire_mon;
    if (!r.pret_intrare_mon) {
        // priced in lei
        if (r.curs_de_schimb) {
            if (!r.pret_vanz_mon)
                throw PriceError("Pretul de vanzare in valuta lipseste: nu se poate calcula pretul de vanzare in lei.");
            setVanzLei(r, round(*r.pret_vanz_mon * *r.curs_de_schimb, nl), today);
        }
        // When entry price and markup are both present, this result replaces the one from the
        // rate: with 3 * 5 = 15 above, an entry price of 10 at 19 still ends as 11.90.
        if (r.pret_intrare_lei && r.proc_adaos)
            setVanzLei(r, round(timesMarkup(*r.pret_intrare_lei, *r.proc_adaos), nl), today);
    } else {
        // priced in currency: the lei sale price stays as it is
        if (r.proc_adaos) r.pret_vanz_mon = round(timesMarkup(*r.pret_intrare_mon, *r.proc_adaos), nm);
        if (r.curs_de_schimb) r.pret_intrare_lei = round(*r.pret_intrare_mon * *r.curs_de_schimb, nl);
    }
    r.data_pret = today;
    row = r;
}

std::optional<Decimal> ArticolPret::parseAmount(const QString& text, const QString& what) {
    QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    const auto d = Decimal::tryParse(t);
    // The message quotes the text as typed, not the form with the comma replaced.
    if (!d) throw PriceError(QStringLiteral("%1: \"%2\" nu este un numar.").arg(what, text.trimmed()).toStdString());
    return d;
}

std::optional<int> ArticolPret::parseRounding(const QString& text, const QString& what) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    // Only whole numbers pass, so "2,5" is refused rather than cut to 2.
    const int n = t.toInt(&ok);
    if (!ok) throw PriceError(QStringLiteral("%1: \"%2\" nu este un numar intreg.").arg(what, t).toStdString());
    if (n < kMinRounding || n > kMaxRounding)
        throw PriceError(QStringLiteral("%1: rotunjirea trebuie sa fie intre %2 si %3 zecimale.")
                             .arg(what)
                             .arg(kMinRounding)
                             .arg(kMaxRounding)
                             .toStdString());
    return n;
}

} // namespace qir
