#pragma once
// The sub-kinds of one document kind (tip_doc_fel) as a pick list of the
// document editors of every area: TfrmTipDocFel and its older twin
// TfrmTip_doc_fel (client invoices) offer it; an editor reaches it by class
// name (subKindPicker() of app/DocPickSources.h).
#include "core/Value.h"
#include <QString>

namespace qir {

class SubKindPickWindow {
public:
    virtual ~SubKindPickWindow() = default;
    // The active sub-kinds of `tipDoc` shown modally; true on "Ok".
    virtual bool pickSubKind(const QString& tipDoc) = 0;
    virtual Value pickedValue(const QString& field) = 0;
};

} // namespace qir
