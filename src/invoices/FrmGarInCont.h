#pragma once
// TfrmGar_in_cont: the guarantees of an export invoice kept in account
// (gar_in_cont: the financial document, the amount, its due and allocation
// dates), edited or deleted in place, none added here; modeless, opened by
// the export invoice editor's "Garantii in Cont".
#include "app/families/CodeListWindow.h"
#include "core/DocumentKey.h"

class QLabel;

namespace qir {

struct DocEditorSpec;

class TfrmGar_in_cont : public TCodeListWindow {
    Q_OBJECT
public:
    TfrmGar_in_cont();
    // Shown on the invoice (re-read when already showing, unless a row is pending).
    void openOn(const DocumentKey& k);
    // "Query": the rows read again.
    void query();
    // "Inreg. <row> din <count>".
    QString positionText() const;

protected:
    void reopen() override;

private:
    DocumentKey m_key;
    QLabel* m_position = nullptr;
};

namespace invoices {
// The export invoice editor's entry "Garantii in Cont".
void addGuaranteeInAccountEntry(DocEditorSpec& s);
} // namespace invoices

} // namespace qir
