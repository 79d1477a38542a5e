#pragma once
// What a window hands back to the window that opened it, without the caller
// touching the opened window's datasets.
//
// - PickListWindow: any list shown modally for a choice (a window offers it
//   by deriving from it next to `Form`);
// - PartnerWindow / ArticleWindow: windows opened on one partner or one
//   article (the partner card's detail windows, the further functions of the
//   partner and article lists): the caller hands the key over, the window
//   reopens its rows for it (a null key: none chosen), then the caller shows it;
// - the chosen row of a code list (TCodeListWindow) after pick().
#include "app/CodeListWindow.h"
#include "core/Value.h"
#include <QString>

namespace qir {

class PickListWindow {
public:
    virtual ~PickListWindow() = default;
    // true when the operator chose a row with "Ok"
    virtual bool pickRow() = 0;
    // a field of the chosen row; null when the list lacks it
    virtual Value pickedValue(const QString& field) = 0;
};

class PartnerWindow {
public:
    virtual ~PartnerWindow() = default;
    virtual void openOnPartner(const Value& partener) = 0;
};

class ArticleWindow {
public:
    virtual ~ArticleWindow() = default;
    virtual void openOnArticle(const Value& articol) = 0;
};

// The chosen row of a code list, as the caller copies it: whether the list is
// open, whether it has a row, whether it has a field, a field's value (null
// when the list lacks it).
inline bool listIsOpen(const TCodeListWindow& l) { return l.ds().isActive(); }
inline bool hasChosenRow(const TCodeListWindow& l) { return listIsOpen(l) && !l.ds().isEmpty(); }
inline bool offersField(const TCodeListWindow& l, const QString& field) { return l.ds().hasField(field); }
inline Value pickedValue(const TCodeListWindow& l, const QString& field) {
    return offersField(l, field) ? l.ds().value(field) : Value();
}

} // namespace qir
