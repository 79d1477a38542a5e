#pragma once
// The generation links of one document: the documents it was generated
// from (doc_creare rows whose generated document is the given one), read
// only. A document editor opens it on its document (DocumentSideWindow),
// modally; the list is re-read at every showing.
#include "app/families/QueryWindow.h"
#include "app/door/WindowContracts.h"

namespace qir {

class TfrmDoc_creare : public TQueryWindow, public DocumentSideWindow {
    Q_OBJECT
public:
    TfrmDoc_creare();
    static QString docCreareSql();
    void openOn(const DocumentLineRef& ref) override;
};

} // namespace qir
