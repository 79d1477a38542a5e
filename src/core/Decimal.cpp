/*
 * Does exact decimal arithmetic on a signed 128-bit count of units and a scale, where 12.50 is
 * 1250 units at scale 2. Addition and multiplication give up fraction digits when a result does
 * not fit, and throw std::overflow_error once the integer part itself is too large. Parsing
 * reports bad or too large text as std::invalid_argument, and division by zero is a
 * std::domain_error. Rounding is not uniform: parsing and addition round halves away from zero,
 * multiplication rounds them to even, and rounded and divide take the mode from the caller.
 */
#include "core/Decimal.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace qir {
namespace {

// Caps the fraction digits kept by parsing and multiplication. withScale and divide use the
// caller's scale without this cap.
constexpr int kMaxScale = 30;
using u128 = unsigned __int128;
// All 128 bits set, shifted right by one: 2^127 - 1, about 1.7 * 10^38.
constexpr __int128 kMaxUnits = static_cast<__int128>(~u128(0) >> 1);

// 10^38 is the largest power that fits, so n must not exceed 38. Zero or a negative n gives 1.
__int128 pow10i(int n) {
    __int128 r = 1;
    for (int i = 0; i < n; ++i) r *= 10;
    return r;
}

[[noreturn]] void overflow() { throw std::overflow_error("numar prea mare"); }

// v * 10^n, or false when it does not fit.
bool scaleUp(__int128 v, int n, __int128& out) {
    // v is a local copy, and out is written only on success.
    for (int i = 0; i < n; ++i)
        if (__builtin_mul_overflow(v, 10, &v)) return false;
    out = v;
    return true;
}

// Negates in unsigned arithmetic, because the lowest __int128 has no positive counterpart; its
// magnitude 2^127 fits in u128.
u128 magnitude(__int128 v) { return v < 0 ? u128(0) - u128(v) : u128(v); }

// Divides v by 10^n with the given rounding.
__int128 scaleDown(__int128 v, int n, Decimal::Rounding mode) {
    if (n <= 0) return v;
    // 10^39 does not fit in 128 bits, and the largest |v|, about 1.7 * 10^38, is less than half of
    // it, so the result rounds to 0.
    if (n > 38) return 0;
    const __int128 p = pow10i(n);
    __int128 q = v / p;
    __int128 r = v % p;
    if (r == 0 || mode == Decimal::Rounding::Down) return q;
    const __int128 ar = r < 0 ? -r : r;
    const __int128 twice = ar * 2;
    // Division truncates toward zero, so rounding up means one step away from zero. For v = -125
    // and n = 1, q is -12 and the remainder is exactly half: HalfUp gives -13, HalfEven keeps -12.
    // The parity test is "!= 0" because q % 2 is -1 for a negative odd q.
    bool up;
    if (twice > p)
        up = true;
    else if (twice < p)
        up = false;
    else
        up = (mode == Decimal::Rounding::HalfUp) || (q % 2 != 0);
    if (up) q += (v < 0 ? -1 : 1);
    return q;
}

// The value of `units` at `scale` expressed at scale `to` (rounded half up
// when `to` is smaller); false when it does not fit.
bool rescale(__int128 units, int scale, int to, __int128& out) {
    // Only raising the scale can fail; lowering it makes the number smaller.
    if (to >= scale) return scaleUp(units, to - scale, out);
    out = scaleDown(units, scale - to, Decimal::Rounding::HalfUp);
    return true;
}

// A 256-bit unsigned number as four 64-bit limbs, least significant first.
struct U256 {
    uint64_t w[4] = {0, 0, 0, 0};
    // Bit 127 must be clear too, so that low() can be cast to a non-negative __int128.
    bool fits127() const { return w[3] == 0 && w[2] == 0 && (w[1] >> 63) == 0; }
    u128 low() const { return (u128(w[1]) << 64) | w[0]; }
    // Long division from the top limb down. The remainder stays below 10, so each partial quotient
    // fits in 64 bits. The number is divided in place and the digit removed is returned.
    unsigned divmod10() {
        u128 rem = 0;
        for (int i = 3; i >= 0; --i) {
            const u128 cur = (rem << 64) | w[i];
            w[i] = uint64_t(cur / 10);
            rem = cur % 10;
        }
        return unsigned(rem);
    }
    bool isOdd() const { return w[0] & 1; }
    // The carry moves to the next limb only when this one wraps to 0.
    void increment() {
        for (int i = 0; i < 4; ++i)
            if (++w[i] != 0) break;
    }
};

// Schoolbook multiplication on 64-bit halves: p01 and p10 count from bit 64, p11 from bit 128. mid
// and high add only a few values below 2^64 each, so neither overflows and their upper halves are
// the carries.
U256 mul(u128 a, u128 b) {
    const uint64_t a0 = uint64_t(a), a1 = uint64_t(a >> 64), b0 = uint64_t(b), b1 = uint64_t(b >> 64);
    U256 r;
    const u128 p00 = u128(a0) * b0, p01 = u128(a0) * b1, p10 = u128(a1) * b0, p11 = u128(a1) * b1;
    r.w[0] = uint64_t(p00);
    u128 mid = (p00 >> 64) + uint64_t(p01) + uint64_t(p10);
    r.w[1] = uint64_t(mid);
    u128 high = (mid >> 64) + (p01 >> 64) + (p10 >> 64) + uint64_t(p11);
    r.w[2] = uint64_t(high);
    r.w[3] = uint64_t((high >> 64) + (p11 >> 64));
    return r;
}

} // namespace

// parse reports a number that is too large with the same exception as malformed text, so both give
// nullopt here.
std::optional<Decimal> Decimal::tryParse(const QString& text) {
    const QByteArray b = text.trimmed().toLatin1();
    try {
        return parse(b.constData(), b.size());
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

Decimal Decimal::parse(const QString& text) {
    const QByteArray b = text.trimmed().toLatin1();
    return parse(b.constData(), b.size());
}

Decimal Decimal::parse(const char* s, int len) {
    int i = 0;
    bool neg = false;
    if (i < len && (s[i] == '-' || s[i] == '+')) {
        neg = s[i] == '-';
        ++i;
    }
    __int128 units = 0;
    // digits counts the dropped ones too and serves only to refuse text without a digit, such as
    // "-" or "."; ".5" and "5." are accepted.
    int scale = 0, digits = 0;
    bool dot = false, full = false;
    int dropped = -1; // first fraction digit that did not fit (decides the rounding)
    for (; i < len; ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            ++digits;
            // Once full, further digits are still checked as characters but not stored, and only
            // the first of them affects the rounding.
            if (full) {
                if (dropped < 0) dropped = c - '0';
                continue;
            }
            __int128 next;
            if (__builtin_mul_overflow(units, 10, &next) || __builtin_add_overflow(next, c - '0', &next)) {
                // beyond the precision: only fraction digits may be dropped
                if (!dot) throw std::invalid_argument("numar prea mare: " + std::string(s, len));
                full = true;
                dropped = c - '0';
                continue;
            }
            units = next;
            // scale grows only after the point. The 30th fraction digit is still kept; the next
            // one becomes dropped.
            if (dot && ++scale >= kMaxScale) full = true;
        } else if (c == '.' && !dot) {
            dot = true;
        } else {
            throw std::invalid_argument("numar invalid: " + std::string(s, len));
        }
    }
    if (digits == 0) throw std::invalid_argument("numar invalid: " + std::string(s, len));
    // units is still unsigned in meaning here, since the sign is applied below, so adding one
    // moves away from zero for negative numbers too.
    if (dropped >= 5) { // half away from zero, as the server rounds
        if (units == kMaxUnits) throw std::invalid_argument("numar prea mare: " + std::string(s, len));
        ++units;
    }
    Decimal d;
    d.m_units = neg ? -units : units;
    d.m_scale = scale;
    return d;
}

// Goes through printed text: 0.1 at scale 6 prints as "0.100000" and is parsed into 100000 units
// at scale 6.
Decimal Decimal::fromDouble(double v, int scale) {
    if (!std::isfinite(v)) throw std::invalid_argument("numar invalid");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", scale, v);
    return parse(buf, int(std::strlen(buf)));
}

std::string Decimal::toStdString() const {
    __int128 u = m_units < 0 ? -m_units : m_units;
    std::string digits;
    // A do-while, so that zero still yields one digit.
    do {
        digits.insert(digits.begin(), char('0' + int(u % 10)));
        u /= 10;
    } while (u != 0);
    if (m_scale > 0) {
        // Pads until one digit stands before the point: 5 units at scale 3 become "0005", then
        // "0.005".
        if (int(digits.size()) <= m_scale) digits.insert(0, std::string(m_scale - digits.size() + 1, '0'));
        digits.insert(digits.size() - m_scale, ".");
    }
    if (m_units < 0) digits.insert(0, "-");
    return digits;
}

QString Decimal::toString() const { return QString::fromStdString(toStdString()); }

double Decimal::toDouble() const { return std::strtod(toStdString().c_str(), nullptr); }

long long Decimal::toLongLong() const { return static_cast<long long>(m_units / pow10i(m_scale)); }

Decimal Decimal::rounded(int scale, Rounding mode) const {
    // Raising the scale loses nothing but may overflow, in which case withScale throws.
    if (scale >= m_scale) return withScale(scale);
    Decimal d;
    d.m_units = scaleDown(m_units, m_scale - scale, mode);
    d.m_scale = scale;
    return d;
}

Decimal Decimal::withScale(int scale) const {
    // A smaller scale is ignored, not rounded to; use rounded for that.
    if (scale <= m_scale) return *this;
    Decimal d;
    if (!scaleUp(m_units, scale - m_scale, d.m_units)) overflow();
    d.m_scale = scale;
    return d;
}

Decimal Decimal::normalized() const {
    Decimal d = *this;
    // Stops at scale 0, so 100 stays 100 while 12.500 becomes 12.5. Zero at any positive scale
    // ends at scale 0.
    while (d.m_scale > 0 && d.m_units % 10 == 0) {
        d.m_units /= 10;
        --d.m_scale;
    }
    return d;
}

Decimal Decimal::operator-() const {
    Decimal d = *this;
    d.m_units = -d.m_units;
    return d;
}

Decimal operator+(const Decimal& a, const Decimal& b) {
    // At the wider scale when the sum fits; otherwise fraction digits are
    // given up (rounded) until the integer part fits.
    for (int s = std::max(a.m_scale, b.m_scale); s >= 0; --s) {
        __int128 ua, ub, sum;
        // Both operands are brought to the same scale s, and a failure tries one digit less. With
        // 10^37 + 0.25, scale 2 would need 10^39 units; scale 1 fits, 0.25 rounds to 0.3, and the
        // sum has one fraction digit.
        if (!rescale(a.m_units, a.m_scale, s, ua) || !rescale(b.m_units, b.m_scale, s, ub)) continue;
        if (__builtin_add_overflow(ua, ub, &sum)) continue;
        Decimal r;
        r.m_units = sum;
        r.m_scale = s;
        return r;
    }
    overflow();
}

Decimal operator-(const Decimal& a, const Decimal& b) { return a + (-b); }

Decimal operator*(const Decimal& a, const Decimal& b) {
    // The exact product has up to 256 bits; digits of the fraction are dropped
    // (rounded half to even) beyond the widest scale or until it fits.
    U256 p = mul(magnitude(a.m_units), magnitude(b.m_units));
    // Scales add up: 1.50 * 2.25 is 150 * 225 = 33750 units at scale 4, or 3.3750.
    int scale = a.m_scale + b.m_scale;
    int last = 0;
    bool sticky = false, droppedAny = false;
    while (scale > kMaxScale || (!p.fits127() && scale > 0)) {
        // Digits leave from the lowest up, so last ends as the highest dropped digit and sticky
        // records whether anything below it was nonzero.
        if (droppedAny && last != 0) sticky = true;
        last = int(p.divmod10());
        droppedAny = true;
        --scale;
    }
    // A dropped "50" is an exact half and goes to the even neighbour; a dropped "51" sets sticky
    // and rounds up.
    if (droppedAny && (last > 5 || (last == 5 && (sticky || p.isOdd())))) p.increment();
    // Checked after the increment, which can itself carry into bit 127. It also catches a product
    // that is too large with no fraction left to drop.
    if (!p.fits127()) overflow();
    Decimal r;
    const __int128 m = __int128(p.low());
    r.m_units = (a.m_units < 0) != (b.m_units < 0) ? -m : m;
    r.m_scale = scale;
    return r;
}

Decimal Decimal::divide(const Decimal& a, const Decimal& b, int scale, Rounding mode) {
    if (b.m_units == 0) throw std::domain_error("impartire la zero");
    const Decimal na = a.normalized(), nb = b.normalized();
    // a/b * 10^scale = ua * 10^(scale + sb - sa) / ub, by long division
    u128 num = magnitude(na.m_units), den = magnitude(nb.m_units);
    // k is how many decimal digits the long division must bring in. For 1 / 8 at scale 2, k is 2:
    // the digits 1 and 2 give q = 12 with remainder 4, exactly half of 8, so HalfUp gives 0.13 and
    // HalfEven 0.12.
    int k = scale + nb.m_scale - na.m_scale;
    const u128 maxQ = u128(kMaxUnits);
    // For a negative k the divisor grows instead of the dividend losing digits, which keeps the
    // remainder exact for the rounding. 12.345 / 1 at scale 1 becomes 12345 / 100: q = 123, r =
    // 45, result 12.3.
    if (k < 0) {
        for (; k < 0; ++k) {
            if (den > maxQ / 10) {
                den = 0;
                break;
            } // the divisor outgrows any dividend: quotient 0
            den *= 10;
        }
    }
    u128 q, r;
    if (den == 0) { // |a| < divisor: nothing but the rounding of a zero quotient
        q = 0;
        r = num;
        den = ~u128(0); // larger than twice any remainder that fits
    } else {
        q = num / den;
        r = num % den;
        for (; k > 0; --k) {
            unsigned digit = 0;
            u128 acc = 0; // 10 * r, less the multiples of den, without overflow (r < den <= 2^127)
            for (int i = 0; i < 10; ++i) {
                acc += r;
                if (acc >= den) {
                    acc -= den;
                    ++digit;
                }
            }
            // Tested before the multiplication, so that q * 10 + digit cannot pass maxQ.
            if (q > (maxQ - digit) / 10) overflow();
            q = q * 10 + digit;
            r = acc;
        }
        if (q > maxQ) overflow();
    }
    if (r != 0 && mode != Rounding::Down) {
        const u128 twice = r + r; // r < den <= 2^127: fits
        const bool up = twice > den || (twice == den && (mode == Rounding::HalfUp || (q & 1)));
        if (up) {
            if (q == maxQ) overflow();
            ++q;
        }
    }
    Decimal d;
    const bool negative = (a.m_units < 0) != (b.m_units < 0);
    d.m_units = negative ? -__int128(q) : __int128(q);
    d.m_scale = scale;
    return d;
}

// Comparing integer parts first avoids scaling a whole value up, which could overflow for a large
// number beside one with many fraction digits.
int compare(const Decimal& a, const Decimal& b) {
    // integer parts first, then the fractions (which always align within 128 bits)
    const __int128 ia = a.m_units / pow10i(a.m_scale), ib = b.m_units / pow10i(b.m_scale);
    if (ia != ib) return ia < ib ? -1 : 1;
    const int s = std::max(a.m_scale, b.m_scale);
    // Remainders keep the sign of the value, so -0.5 against 0.25 compares -50 with 25. 1.5 and
    // 1.50 both give 50 and are equal, although their scales differ.
    const __int128 fa = (a.m_units % pow10i(a.m_scale)) * pow10i(s - a.m_scale);
    const __int128 fb = (b.m_units % pow10i(b.m_scale)) * pow10i(s - b.m_scale);
    return fa < fb ? -1 : (fa > fb ? 1 : 0);
}

} // namespace qir
