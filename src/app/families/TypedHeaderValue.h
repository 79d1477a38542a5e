#pragma once
// A value typed into a header box that has a "..." fills the document as the
// "..." does: the picker's list is asked for its row that holds the value
// (PickList::rowWhere, under the picker's own request: the document's
// partner, kind...), and the picker's copy and `after` run on that row as on
// a chosen one (the partner's currency, term, accounts, delegate, bank...).
// A value the list does not offer is refused naming the box and the value,
// and the box keeps what it had. A list that does not answer typed values
// leaves the box the text as typed. Every family's header box goes this one
// way (the lines' article: TypedArticle.h):
//
//   fillTypedHeaderValue(picker, window, header, field, caption, typed, profile);
#include "app/door/Pick.h"
#include "app/families/PickerRefusal.h"
#include "core/Dataset.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include <QString>

namespace qir {

// The refusal of a value its box's list does not offer.
inline QString unknownHeaderValueText(const QString& box, const QString& text) {
    return QStringLiteral("Valoarea \"%1\" din campul \"%2\" nu exista in lista din care se alege.").arg(text, box);
}

// The column of the picker's list a value typed into the box of `field`
// names: the list's column the picker copies into that field, else the
// field's own name.
template <class Site>
QString typedValueColumn(const Picker<Site>& p, const QString& field) {
    for (const PickCopy& c : p.copy)
        if (c.to.compare(field, Qt::CaseInsensitive) == 0) return c.from;
    return field;
}

// The header filled from the value typed into the box of `field` (named
// `box` for the operator) as the box's picker fills it; false, the refusal
// said and nothing written, when the picker refuses to open, the list offers
// no row with the value or the operator may not take it. An emptied box
// only empties its field.
template <class Site>
bool fillTypedHeaderValue(const Picker<Site>& p, Site& site, Dataset& header, const QString& field,
                          const QString& box, const Value& typed, const OperatorProfile& profile) {
    if (!header.isEditing()) header.edit();
    const QString text = typed.isNull() ? QString() : typed.asString().trimmed();
    if (text.isEmpty()) {
        header.setValue(field, Value());
        return true;
    }
    const Value value = typed.type() == FieldType::Text ? Value(text) : typed;
    if (!p.request) {
        header.setValue(field, value);
        return true;
    }
    if (pickerRefused(p.refuse, site)) return false;
    const PickRequest request = p.request(site);
    if (!answersTypedValues(request)) {
        header.setValue(field, value);
        return true;
    }
    const std::optional<PickedRow> row = pickWhere(request, typedValueColumn(p, field), value);
    if (!row) {
        dialogs().message(unknownHeaderValueText(box, text));
        return false;
    }
    if (p.allowed && !p.allowed(profile)) return false;
    copyPicked(*row, p.copy, header);
    if (p.after) p.after(site, *row);
    return true;
}

} // namespace qir
