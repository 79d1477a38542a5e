#pragma once
// Two windows over the consumption voucher editor's own datasets (no data of
// their own): they show the current voucher and its lines and change them
// through pickers; the operator saves in the editor (or with the lines'
// navigator here).
//
// TfrmPropunere_ContareBC: the expense account of each line, chosen among
// the expense accounts (synthetic account 60...).
// TfrmPostcalcul_BC: the post-calculation fields: the voucher's internal
// order and location, each line's internal order, location and cost group.
#include "core/Window.h"
#include <QString>

namespace qir {
class FieldBinder;
namespace grid {
class GridWidget;
}

class TfrmPropunere_ContareBC : public Form {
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

class TfrmPostcalcul_BC : public Form {
    Q_OBJECT
public:
    TfrmPostcalcul_BC();
    // The "..." of a header field ("com_int", "loc") or of a line column
    // ("com_int", "loc", "gr_chelt_ven_postc"): the editor's own picker of
    // that field. False when not answered with "Ok".
    bool pickHeader(const QString& field);
    bool pickLine(const QString& field);
    grid::GridWidget& gridWidget() { return *m_grid; }

private:
    grid::GridWidget* m_grid = nullptr;
};

} // namespace qir
