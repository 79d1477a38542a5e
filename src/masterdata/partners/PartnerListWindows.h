#pragma once
// The two shapes of a code list over one partner's rows.
//
// TPartnerDetailWindow: a detail window of the partner card; the card names
// the partner with openOnPartner(), which re-reads the list for it (its
// statement's parameter `partener`).
//
// TPartnerPickWindow: a pick list of one partner's rows, the pick naming the
// partner (`partener` of the request; null or empty: none). Naming it drops a
// row being edited; the list is read for it (parameter `ppartener`) when
// shown, and new rows belong to it.
#include "app/door/WindowContracts.h"
#include "app/families/CodeListWindow.h"

namespace qir {

class TPartnerDetailWindow : public TCodeListWindow, public PartnerWindow {
    Q_OBJECT
public:
    TPartnerDetailWindow(CodeListSpec spec, QWidget* parent);
    void openOnPartner(const Value& partener) override;
};

class TPartnerPickWindow : public TCodeListWindow {
    Q_OBJECT
public:
    // keepPendingRow: a row still being edited when the list is shown again
    // stays (the list is not re-read).
    TPartnerPickWindow(CodeListSpec spec, QWidget* parent, bool keepPendingRow);
    // The partner whose rows are shown (null: none).
    Value partener() const { return m_partener; }

protected:
    void setPartner(const Value& partener);
    void reopen() override;
    void applyPickParams(const PickParams& params) override { setPartner(params.partener); }

private:
    Value m_partener;
    bool m_keepPendingRow;
};

} // namespace qir
