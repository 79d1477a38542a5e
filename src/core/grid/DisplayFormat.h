#pragma once
// Display formats of grid columns and summaries.
//
// Number formats follow the classic picture syntax used throughout the
// system: up to three sections "positive;negative;zero", "0" a required
// digit, "#" an optional digit, "," anywhere in the integer part turns on
// thousands separators, "." the decimal point, text in single or double
// quotes copied as it is (so ",0.00;-,0.00;''" shows zero as an empty cell).
// A negative value formatted with a section of its own gets no automatic
// minus sign (the section writes it). Values are rounded half away from zero.
//
// Date formats use d, dd, m, mm, yy, yyyy, h, hh, n/nn (minutes), s, ss;
// "mm" right after an hour is minutes. Qt-style "MM" is accepted too.
#include "core/Value.h"
#include <QString>

namespace qir::grid {

struct NumberSeparators {
    QChar thousands = u',';
    QChar decimal = u'.';
};

// Formats an exact decimal / a double with a picture format.
QString formatDecimal(const Decimal& v, const QString& format, NumberSeparators sep = {});
QString formatDouble(double v, const QString& format, NumberSeparators sep = {});
// Formats a date / timestamp with a date picture.
QString formatDateTime(const QDateTime& v, const QString& format);
QString formatDate(const QDate& v, const QString& format);
// Text of a cell: null is empty; numbers and dates use `format` when given,
// else their plain form (decimals without trailing fraction zeros, dates
// "dd.MM.yyyy"); booleans "True" / "False".
QString formatValue(const Value& v, const QString& format, NumberSeparators sep = {});
// True when `format` is a date picture rather than a number picture.
bool isDateFormat(const QString& format);

} // namespace qir::grid
