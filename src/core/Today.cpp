/*
 * Both functions share one static day, which starts invalid, so the system date answers at first.
 */
#include "core/Today.h"

namespace qir {

namespace {
QDate& setDay() {
    static QDate day;
    return day;
}
} // namespace

QDate today() {
    const QDate& d = setDay();
    return d.isValid() ? d : QDate::currentDate();
}

void setToday(const QDate& day) { setDay() = day; }

} // namespace qir
