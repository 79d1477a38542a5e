#pragma once
// Where an editor's "..." pickers find their lists: a code list or a card
// list of another area, reached by its registered class name (never by its
// header), as a DocPickSource.
#include "app/DocEditorWindow.h"
#include <QString>

namespace qir {

// A code list (TCodeListWindow): pick() modally, the chosen row's fields
// read from its dataset (a field it lacks as null).
DocPickSource codeListSource(const QString& className);
// A list that hands its choice over through its card (articles, partners):
// the CardPickWindow contract.
DocPickSource cardPickSource(const QString& className);
// Either of the two, as the registered window offers.
DocPickSource listSource(const QString& className);

// A "..." picker of `field` on `part`: picks from the list registered as
// `list` through `source` and copies the fields `copy` names.
DocPicker listPicker(DocPart part, const char* field, const char* list, QList<DocCopy> copy,
                     DocPickSource (*source)(const QString&) = listSource);

// The lines' article picker by the partner's price policy: a negotiated
// policy picks among the partner's own articles (TfrmArticolPartener_articol,
// handed the document's partner each time), refused with `noPrices` while
// the partner has none; any other policy picks
// from the whole list (TfrmArticol).
DocPicker partnerArticlePicker(const QString& noPrices);

// The header picker of a document's delegate (`field`, its name) from the
// delegates of the document's `partener` (DelegatePickWindow of TfrmDelegat);
// `copy` maps the list's fields to the document's.
DocPicker delegatePicker(const char* field, QList<DocCopy> copy);

// The header picker of the document's commission agent (`field`) from the
// persons marked as commission agents (CommissionAgentPickWindow of
// TfrmEmitenti); `copy` maps the list's fields to the document's.
DocPicker commissionAgentPicker(const char* field, QList<DocCopy> copy);

// The header picker of a document's work point (`partener_punct_lucru`)
// from the work points of the document's `partener` (WorkPointPickWindow of
// `list`); `copy` maps the list's fields to the document's.
DocPicker workPointPicker(const char* list, QList<DocCopy> copy);

// The header picker of the document's sub-kind (tip_doc_fel) from the
// sub-kinds of the editor's document kind (SubKindPickWindow of `list`).
DocPicker subKindPicker(const char* list = "TfrmTipDocFel");

// An editor's header and line pickers, all from one kind of list.
//   const ListPickers lists{codeListSource};
//   s.pickers = {lists.header("moneda", "TfrmMoneda", {{"moneda", "moneda"}}), ...};
struct ListPickers {
    DocPickSource (*source)(const QString&) = listSource;
    DocPicker header(const char* field, const char* list, QList<DocCopy> copy) const {
        return listPicker(DocPart::Header, field, list, std::move(copy), source);
    }
    DocPicker line(const char* field, const char* list, QList<DocCopy> copy) const {
        return listPicker(DocPart::Lines, field, list, std::move(copy), source);
    }
};

} // namespace qir
