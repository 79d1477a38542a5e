#pragma once
// The document editors' "..." pickers over lists of other areas, reached by
// their keys (app/door/WindowKeys.h), never by their headers: the lists that take
// a parameter from the document (its partner, its kind) and the editors'
// plain header and line pickers.
#include "app/families/DocEditorWindow.h"
#include "app/door/WindowKeys.h"
#include <QString>

namespace qir {

// The lines' article picker by the partner's price policy: a negotiated
// policy picks among the partner's own articles (TfrmArticolPartener_articol,
// asked for the document's partner), refused with `noPrices` while the
// partner has none; any other policy picks from the whole list (TfrmArticol).
DocPicker partnerArticlePicker(const QString& noPrices);

// The header picker of a document's delegate (`field`, its name) from the
// delegates of the document's `partener` (TfrmDelegat); `copy` maps the
// list's fields to the document's.
DocPicker delegatePicker(const char* field, QList<DocCopy> copy);

// The header picker of the document's commission agent (`field`) from the
// persons marked as commission agents (TfrmEmitenti); `copy` maps the list's
// fields to the document's.
DocPicker commissionAgentPicker(const char* field, QList<DocCopy> copy);

// A header picker (`field`) from the rows of the document's `partener` in
// `list` (its bank accounts, its contracts and orders...): the list is asked
// for that partner and shows nothing of another; `copy` maps the list's
// fields to the document's.
DocPicker partnerRowsPicker(const char* field, KeyOf<PickList> list, QList<DocCopy> copy);

// The header picker of the document's work point (`partener_punct_lucru`)
// from the work points of the document's `partener` in `list`; `copy` maps
// the list's fields to the document's.
DocPicker workPointPicker(KeyOf<PickList> list, QList<DocCopy> copy);

// The header picker of the document's sub-kind (tip_doc_fel) from the
// sub-kinds of the editor's document kind in `list`.
DocPicker subKindPicker(KeyOf<PickList> list = win::TfrmTipDocFel);

// An editor's plain header and line pickers.
//   s.pickers = {headerPicker("moneda", win::TfrmMoneda, {{"moneda", "moneda"}}), ...};
inline DocPicker headerPicker(const char* field, KeyOf<PickList> list, QList<DocCopy> copy) {
    return listPicker<TDocEditorWindow>(DocPart::Header, QString::fromLatin1(field), list, std::move(copy));
}
inline DocPicker linePicker(const char* field, KeyOf<PickList> list, QList<DocCopy> copy) {
    return listPicker<TDocEditorWindow>(DocPart::Lines, QString::fromLatin1(field), list, std::move(copy));
}

} // namespace qir
