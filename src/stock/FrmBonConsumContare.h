#pragma once
// Two windows on one consumption voucher, each over its own header and lines
// of the voucher (opened on the key the editor hands over, on the editor's
// connection role): they show the voucher and its lines and change them
// through pickers; what is pending is posted when the window closes, and the
// editor (which saved its own pending edits before) re-reads the voucher.
//
// TfrmPropunere_ContareBC: the expense account of each line, chosen among
// the expense accounts (synthetic account 60...).
// TfrmPostcalcul_BC: the post-calculation fields: the voucher's internal
// order and location, each line's internal order, location and cost group.
#include "core/Dataset.h"
#include "core/DocumentKey.h"
#include "core/Window.h"
#include <QString>

namespace qir {
namespace grid {
class GridWidget;
}

class TBonConsumSatellite : public Form {
    Q_OBJECT
public:
    // Opens the voucher `key` on its line `scv` (the first when 0), shows the
    // window modally and posts what is still pending; the datasets are
    // closed afterwards.
    void showOn(const DocumentKey& key, int scv = 0);
    const DocumentKey& voucherKey() const { return m_key; }
    // The window's own rows of the voucher: "dsDoc" (its header) and
    // "dsDoc_Poz" (its lines).
    Dataset& dsDoc() { return *m_header; }
    Dataset& dsDoc_Poz() { return *m_lines; }
    // Posts a pending line, then a pending header (the grid's open cell first).
    void postPending();

public slots:
    // The closing posts what is pending; a refused post keeps the window open.
    void done(int r) override;

protected:
    explicit TBonConsumSatellite(const QString& name);

    Dataset* m_header = nullptr;
    Dataset* m_lines = nullptr;

private:
    DocumentKey m_key;
};

class TfrmPropunere_ContareBC : public TBonConsumSatellite {
    Q_OBJECT
public:
    TfrmPropunere_ContareBC();
    // The "..." of `conts` on the current line: the account list filtered on
    // "60%"; on "Ok" the line's `conts` and `conta` take the chosen account's
    // (the line stays in edit). False when not answered with "Ok".
    bool pickAccount();
    grid::GridWidget& gridWidget() { return *m_grid; }

private:
    grid::GridWidget* m_grid = nullptr;
};

class TfrmPostcalcul_BC : public TBonConsumSatellite {
    Q_OBJECT
public:
    TfrmPostcalcul_BC();
    // The "..." of a header field ("com_int", "loc") or of a line column
    // ("com_int", "loc", "gr_chelt_ven_postc"): the list the editor's picker
    // of that field uses, copied the same way. False when not answered with
    // "Ok".
    bool pickHeader(const QString& field);
    bool pickLine(const QString& field);
    grid::GridWidget& gridWidget() { return *m_grid; }

private:
    grid::GridWidget* m_grid = nullptr;
};

} // namespace qir
