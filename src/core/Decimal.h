#pragma once
// Exact decimal numbers for money, quantities, prices and rates.
// A value is an unscaled 128-bit integer and a scale (digits after the
// point). Values coming from PostgreSQL `numeric` never pass through a
// double.
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

namespace qir {

class Decimal {
public:
    enum class Rounding { HalfUp, HalfEven, Down };

    Decimal() = default;
    Decimal(int v) : m_units(v) {}
    Decimal(long v) : m_units(v) {}
    Decimal(long long v) : m_units(v) {}

    // Parses "123", "-0.0100", "1e3" is refused. Throws std::invalid_argument.
    static Decimal parse(const QString& text);
    static std::optional<Decimal> tryParse(const QString& text);
    static Decimal parse(const char* text, int len);
    // Nearest decimal with at most `scale` digits (for values that only exist as doubles).
    static Decimal fromDouble(double v, int scale = 6);

    QString toString() const; // canonical, keeps the scale: "12.50"
    std::string toStdString() const;
    double toDouble() const;
    long long toLongLong() const; // truncates toward zero
    int scale() const { return m_scale; }
    __int128 units() const { return m_units; } // the value is units / 10^scale
    bool isZero() const { return m_units == 0; }
    int sign() const { return m_units < 0 ? -1 : (m_units > 0 ? 1 : 0); }

    Decimal rounded(int scale, Rounding mode = Rounding::HalfUp) const;
    Decimal withScale(int scale) const; // raises the scale only (exact)
    Decimal normalized() const; // drops trailing zeros of the fraction

    Decimal operator-() const;
    friend Decimal operator+(const Decimal& a, const Decimal& b);
    friend Decimal operator-(const Decimal& a, const Decimal& b);
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    // Quotient with `scale` digits, rounded as asked. Throws on division by zero.
    static Decimal divide(const Decimal& a, const Decimal& b, int scale, Rounding mode = Rounding::HalfUp);
    Decimal& operator+=(const Decimal& o) { return *this = *this + o; }
    Decimal& operator-=(const Decimal& o) { return *this = *this - o; }

    friend int compare(const Decimal& a, const Decimal& b);
    friend bool operator==(const Decimal& a, const Decimal& b) { return compare(a, b) == 0; }
    friend bool operator!=(const Decimal& a, const Decimal& b) { return compare(a, b) != 0; }
    friend bool operator<(const Decimal& a, const Decimal& b) { return compare(a, b) < 0; }
    friend bool operator<=(const Decimal& a, const Decimal& b) { return compare(a, b) <= 0; }
    friend bool operator>(const Decimal& a, const Decimal& b) { return compare(a, b) > 0; }
    friend bool operator>=(const Decimal& a, const Decimal& b) { return compare(a, b) >= 0; }

private:
    __int128 m_units = 0;
    int m_scale = 0;
};

} // namespace qir
