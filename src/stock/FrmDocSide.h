#pragma once
// Side windows a document editor opens on its document (DocumentSideWindow):
//  - TfrmDoc_Diminuate: the storno links in which the document is the
//    reduced (black) one: the reducing documents and their amounts, edited
//    in place, new links appended for the document;
//  - TfrmDoc_contare: the document's own extra postings (doc_contare, the
//    rows not hidden from these windows), with the account, journal,
//    currency, internal-order, cost-group and location pickers, the typed
//    accounts checked against the chart and the amounts and rates checked
//    before a row is saved.
#include "app/door/WindowContracts.h"
#include "app/families/CodeListWindow.h"
#include "core/DocumentKey.h"

namespace qir {

// The rows of the document a side list is opened on: its key is the list's
// data_doc, tip_doc and nr_doc, read again on every reopening.
class TDocSideList : public TCodeListWindow, public DocumentSideWindow {
    Q_OBJECT
public:
    void openOn(const DocumentLineRef& ref) override;

protected:
    explicit TDocSideList(CodeListSpec spec);
    void reopen() override;

    DocumentKey m_key;
};

class TfrmDoc_Diminuate : public TDocSideList {
    Q_OBJECT
public:
    TfrmDoc_Diminuate();
};

class TfrmDoc_contare : public TDocSideList {
    Q_OBJECT
public:
    TfrmDoc_contare();

private:
    void accountChanged(Dataset& d, const QString& side);
    void beforeRowPost(Dataset& d);
};

} // namespace qir
