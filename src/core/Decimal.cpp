#include "core/Decimal.h"
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace qir {
namespace {

constexpr int kMaxScale = 30;

__int128 pow10i(int n) {
    __int128 r = 1;
    for (int i = 0; i < n; ++i) r *= 10;
    return r;
}

// Divides v by 10^n with the given rounding.
__int128 scaleDown(__int128 v, int n, Decimal::Rounding mode) {
    if (n <= 0) return v;
    const __int128 p = pow10i(n);
    __int128 q = v / p;
    __int128 r = v % p;
    if (r == 0 || mode == Decimal::Rounding::Down) return q;
    const __int128 ar = r < 0 ? -r : r;
    const __int128 twice = ar * 2;
    bool up;
    if (twice > p) up = true;
    else if (twice < p) up = false;
    else up = (mode == Decimal::Rounding::HalfUp) || (q % 2 != 0);
    if (up) q += (v < 0 ? -1 : 1);
    return q;
}

void align(const Decimal& a, const Decimal& b, __int128& ua, __int128& ub, int& scale,
           __int128 au, int as, __int128 bu, int bs) {
    (void)a; (void)b;
    scale = std::max(as, bs);
    ua = au * pow10i(scale - as);
    ub = bu * pow10i(scale - bs);
}

} // namespace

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
    if (i < len && (s[i] == '-' || s[i] == '+')) { neg = s[i] == '-'; ++i; }
    __int128 units = 0;
    int scale = 0, digits = 0;
    bool dot = false;
    for (; i < len; ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            if (dot) {
                if (scale >= kMaxScale) continue; // beyond precision: truncated
                ++scale;
            }
            units = units * 10 + (c - '0');
            if (++digits > 36) throw std::invalid_argument("numar prea mare");
        } else if (c == '.' && !dot) {
            dot = true;
        } else {
            throw std::invalid_argument("numar invalid: " + std::string(s, len));
        }
    }
    if (digits == 0) throw std::invalid_argument("numar invalid: " + std::string(s, len));
    Decimal d;
    d.m_units = neg ? -units : units;
    d.m_scale = scale;
    return d;
}

Decimal Decimal::fromDouble(double v, int scale) {
    if (!std::isfinite(v)) throw std::invalid_argument("numar invalid");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", scale, v);
    return parse(buf, int(std::strlen(buf)));
}

std::string Decimal::toStdString() const {
    __int128 u = m_units < 0 ? -m_units : m_units;
    std::string digits;
    do {
        digits.insert(digits.begin(), char('0' + int(u % 10)));
        u /= 10;
    } while (u != 0);
    if (m_scale > 0) {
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
    if (scale >= m_scale) return withScale(scale);
    Decimal d;
    d.m_units = scaleDown(m_units, m_scale - scale, mode);
    d.m_scale = scale;
    return d;
}

Decimal Decimal::withScale(int scale) const {
    if (scale <= m_scale) return *this;
    Decimal d;
    d.m_units = m_units * pow10i(scale - m_scale);
    d.m_scale = scale;
    return d;
}

Decimal Decimal::normalized() const {
    Decimal d = *this;
    while (d.m_scale > 0 && d.m_units % 10 == 0) { d.m_units /= 10; --d.m_scale; }
    return d;
}

Decimal Decimal::operator-() const {
    Decimal d = *this;
    d.m_units = -d.m_units;
    return d;
}

Decimal operator+(const Decimal& a, const Decimal& b) {
    Decimal r;
    __int128 ua, ub;
    align(a, b, ua, ub, r.m_scale, a.m_units, a.m_scale, b.m_units, b.m_scale);
    r.m_units = ua + ub;
    return r;
}

Decimal operator-(const Decimal& a, const Decimal& b) { return a + (-b); }

Decimal operator*(const Decimal& a, const Decimal& b) {
    Decimal r;
    r.m_units = a.m_units * b.m_units;
    r.m_scale = a.m_scale + b.m_scale;
    if (r.m_scale > kMaxScale) {
        r.m_units = scaleDown(r.m_units, r.m_scale - kMaxScale, Decimal::Rounding::HalfEven);
        r.m_scale = kMaxScale;
    }
    return r;
}

Decimal Decimal::divide(const Decimal& a, const Decimal& b, int scale, Rounding mode) {
    if (b.m_units == 0) throw std::domain_error("impartire la zero");
    // a/b = (ua/10^sa) / (ub/10^sb); compute with two extra digits then round.
    const int extra = 2;
    int shift = scale + extra + b.m_scale - a.m_scale;
    __int128 num = a.m_units, den = b.m_units;
    if (shift >= 0) num *= pow10i(shift);
    else den *= pow10i(-shift);
    __int128 q = num / den;
    __int128 rem = num % den;
    // keep a sticky digit so that ties are only exact ties
    const bool negative = (num < 0) != (den < 0);
    q = q * 10 + (rem != 0 ? (negative ? -1 : 1) : 0);
    Decimal d;
    d.m_units = scaleDown(q, extra + 1, mode);
    d.m_scale = scale;
    return d;
}

int compare(const Decimal& a, const Decimal& b) {
    __int128 ua, ub;
    int s;
    align(a, b, ua, ub, s, a.m_units, a.m_scale, b.m_units, b.m_scale);
    return ua < ub ? -1 : (ua > ub ? 1 : 0);
}

} // namespace qir
