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

class TfrmDoc_Diminuate : public TCodeListWindow, public DocumentSideWindow {
    Q_OBJECT
public:
    TfrmDoc_Diminuate();
    void openOn(const DocumentLineRef& ref) override;

protected:
    void reopen() override;

private:
    DocumentKey m_key;
};

class TfrmDoc_contare : public TCodeListWindow, public DocumentSideWindow {
    Q_OBJECT
public:
    TfrmDoc_contare();
    void openOn(const DocumentLineRef& ref) override;

protected:
    void reopen() override;

private:
    void accountChanged(Dataset& d, const QString& side);
    void beforeRowPost(Dataset& d);
    DocumentKey m_key;
};

} // namespace qir
