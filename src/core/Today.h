#pragma once
// The program's clock: the day windows take as "today" when they propose a
// period (a search's end date, an analysis' month). The system date, unless
// a test set the day it runs on: no window reads the system date for that
// itself, so a test can show a window on three days running.
#include <QDate>

namespace qir {

// Today, as the program reads it.
QDate today();

// The day `today()` answers from now on; an invalid date (the default) puts
// the system date back.
void setToday(const QDate& day = {});

} // namespace qir
