#pragma once
// How a search list is shown again. Its first showing proposes its period
// from today (core/Today.h, the program's clock). Once its list has been
// read, a later showing reads it again: for the period the operator left in
// the boxes (an end date left on the day of the last showing moves to today;
// a date the operator chose stays), with the filter as it was, on the row it
// was on, found again by its key (where the read left it when that one is no
// longer listed). A list still on screen is read again only by its "cauta".
// Every search of the program is shown this one way: the query-window
// searches (QueryWindowSpec::readAgainWhenShown, the document searches
// included) and the searches built by hand.
//
//   void TfrmXCauta::FormShow() {
//       if (m_showing.shown(m_ds->isActive(), deDataSf)) {
//           readOnRow(*m_ds, {"data_doc", "nr_doc"}, [this] { read(); });
//           return;
//       }
//       ... the first showing: the period proposed from today()
//   }
#include "core/Value.h"
#include <QDate>
#include <QList>
#include <QStringList>
#include <functional>

class QDateEdit;

namespace qir {

class Dataset;

class SearchShowing {
public:
    // A showing of the search: true when it shows a list read before
    // (`listRead`: by an earlier showing's "cauta", or by its opener), the
    // end box `end` (when the search has one) moved to today when it still
    // holds the day of the last showing; false when the list is to be
    // proposed anew. The day of this showing is kept for the next one.
    bool shown(bool listRead, QDateEdit* end = nullptr);

private:
    QDate m_shownOn;
};

// The current row's values of the `key` fields the list has (empty without
// a row).
QList<Value> rowKeyOf(const Dataset& list, const QStringList& key);
// `read` run, then the list put back on the row it was on (by `key`).
void readOnRow(Dataset& list, const QStringList& key, const std::function<void()>& read);

} // namespace qir
