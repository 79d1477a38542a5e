#pragma once
// A document key bound as the three parameters of a statement. Most
// statements name them :data_doc, :tip_doc, :nr_doc; the short service
// statements write :d, :t, :n, the stored-procedure wrappers :pdata_doc,
// :ptip_doc, :pnr_doc, and the export procedures :pdatadoc, :ptipdoc, :pnrdoc.
// The key is a DocumentKey or anything else that carries dataDoc, tipDoc and
// nrDoc (a line reference, an invoice).
#include "core/DocumentKey.h"
#include "core/Params.h"

namespace qir {

struct DocumentKeyNames {
    const char* date;
    const char* type;
    const char* number;
};
inline constexpr DocumentKeyNames kDocKeyNames{"data_doc", "tip_doc", "nr_doc"};
inline constexpr DocumentKeyNames kShortDocKeyNames{"d", "t", "n"};
inline constexpr DocumentKeyNames kProcDocKeyNames{"pdata_doc", "ptip_doc", "pnr_doc"};
inline constexpr DocumentKeyNames kExportDocKeyNames{"pdatadoc", "ptipdoc", "pnrdoc"};

// The key as a parameter list, to which a statement adds its own values.
// (Built by `set`, not from a braced list of temporaries: GCC at -O2 takes
// the copies of such a list for reads of an uninitialised QString.)
template <class Key = DocumentKey>
Params keyParams(const Key& k, const DocumentKeyNames& names = kDocKeyNames) {
    Params p;
    p.set(QString::fromLatin1(names.date), Value(k.dataDoc));
    p.set(QString::fromLatin1(names.type), Value(k.tipDoc));
    p.set(QString::fromLatin1(names.number), Value(k.nrDoc));
    return p;
}

// Sets the key's three parameters on anything that takes `setParam(name,
// value)`: a dataset, a query window.
template <class Target, class Key = DocumentKey>
void bindDocumentKey(Target& target, const Key& k, const DocumentKeyNames& names = kDocKeyNames) {
    target.setParam(QString::fromLatin1(names.date), Value(k.dataDoc));
    target.setParam(QString::fromLatin1(names.type), Value(k.tipDoc));
    target.setParam(QString::fromLatin1(names.number), Value(k.nrDoc));
}

} // namespace qir
