#pragma once
// The small windows of the postings used by the invoice editors, their
// posting dialogs and the collection windows:
//
// TfrmConta_part: the chart of accounts narrowed to a synthetic-account
// pattern and a currency (the accounts in that currency and in "Lei"),
// read-only, a filter row; "Ok" hands the chosen pair back
// (AccountPickWindow).
// TfrmCol_Jurn_V: the sales-journal columns (discontinued ones hidden),
// edited in place; "Ok" hands the chosen column back.
// TfrmDoc_cl_incert: the uncertain-client accounts of one invoice, modeless;
// the account picked from the chart is saved at once.
// TfrmDoc_poz_det_postc: the split of one invoice line over cost objects,
// with the line's value beside it and the import of pasted
// "object<TAB>value" lines, all or nothing.
#include "app/families/CodeListWindow.h"
#include "app/families/QueryWindow.h"
#include "app/door/WindowContracts.h"
#include "core/Decimal.h"
#include "core/DocumentKey.h"
#include <memory>

class QLabel;
class QPlainTextEdit;

namespace qir {

class TfrmConta_part : public TQueryWindow {
    Q_OBJECT
public:
    TfrmConta_part();

protected:
    // A pick lists the accounts like `conts` (empty: all) in `moneda` or
    // "Lei" (empty currency: every currency).
    void applyPickParams(const PickParams& p) override;
};

class TfrmCol_Jurn_V : public TCodeListWindow {
    Q_OBJECT
public:
    TfrmCol_Jurn_V();
};

class TfrmDoc_cl_incert : public TCodeListWindow {
    Q_OBJECT
public:
    TfrmDoc_cl_incert();
    // The invoice whose accounts the window shows.
    void setDocument(const DocumentKey& k);
    // Shown modeless on the invoice (re-read when already showing; a pending
    // row of another invoice refuses).
    void openOn(const DocumentKey& k);

protected:
    void reopen() override;

private:
    explicit TfrmDoc_cl_incert(std::shared_ptr<bool> picking);
    DocumentKey m_key;
    std::shared_ptr<bool> m_picking; // an account being copied from the chart
};

class TfrmDoc_poz_det_postc : public TCodeListWindow {
    Q_OBJECT
public:
    TfrmDoc_poz_det_postc();
    // Shown modeless on the invoice line (re-read when already showing; a
    // pending row refuses).
    void openOn(const DocumentKey& k, int scv);
    // The line's value (quantity times price), as shown beside the split.
    Decimal lineTotal() const { return m_total; }
    // "PreluareDateInQIR": the pasted lines ("object<TAB>value", the value
    // in the workstation's number format) appended to the line's split in
    // one go; any wrong line adds nothing and shows its text.
    void importLines(const QString& text);
    QPlainTextEdit* memo() const { return m_memo; }

protected:
    void reopen() override;

private:
    DocumentKey m_key;
    int m_scv = 0;
    Decimal m_total;
    QLabel* m_totalLabel = nullptr;
    QPlainTextEdit* m_memo = nullptr;
};

struct DocEditorSpec;
enum class FciGeneration;
namespace invoices {
// The invoice editor's entries of these windows: "Client Incert" and
// "PostcalculNivel3" (the current line).
void addPostingListCommands(DocEditorSpec& s, FciGeneration g);
} // namespace invoices

} // namespace qir
