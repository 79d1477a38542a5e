/*
 * Describes four pick lists as CodeListSpec values and leaves loading, editing and picking to
 * TCodeListWindow. Three of them show one text column of one table; the fourth shows the note
 * types of a single courier through a query parameter. The remarks list answers with several
 * texts, which it gathers while the dialog closes. The note-type list has to receive its courier
 * through applyPickParams before its rows are read, because that value feeds both the query and
 * the new rows.
 */
#include "integrations/courier/AwbLists.h"
#include "app/door/WindowRegistry.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"

namespace qir {

namespace {

using S = QString;

CodeListSpec oneColumn(const char* name, const char* caption, const char* table, const char* column,
                       const char* columnCaption) {
    CodeListSpec s(S::fromLatin1(name), S::fromLatin1(caption), S::fromLatin1(table), S::fromLatin1(table),
                   {S::fromLatin1(column)});
    // Table and column names are pasted into the statement, so pass only fixed literals here, as
    // the constructors below do.
    s.sql = S("select * from %1 order by %2").arg(S::fromLatin1(table), S::fromLatin1(column));
    s.columns = {{S::fromLatin1(column), S::fromLatin1(columnCaption), 30}};
    s.inactiv = InactivFilter::None;
    return s;
}

CodeListSpec tipAwbSpec() {
    CodeListSpec s(S("frmTip_AWB"), S("Tip AWB"), S("tip_awb"), S("tip_awb"), {S("firma_curier"), S("tip_awb")});
    s.sql = S("select * from tip_awb where firma_curier = :paramFirmaCurier order by tip_awb");
    s.columns = {{S("tip_awb"), S("TipAWB"), 10}, {S("den_tip_awb"), S("DenumireTipAWB"), 40}};
    s.inactiv = InactivFilter::None;
    return s;
}

} // namespace

Tfrmfc_tip_serviciu::Tfrmfc_tip_serviciu(QWidget* parent)
    : TCodeListWindow(oneColumn("frmfc_tip_serviciu", "Tip serviciu", "fc_tip_serviciu", "tip_serviciu", "TipServiciu"),
                      parent) {}

Tfrmfc_tip_plata::Tfrmfc_tip_plata(QWidget* parent)
    : TCodeListWindow(oneColumn("frmfc_tip_plata", "Tip plata", "fc_tip_plata", "tip_plata", "TipPlata"), parent) {}

Tfrmfc_observatii::Tfrmfc_observatii(QWidget* parent)
    : TCodeListWindow(oneColumn("frmfc_observatii", "Observatii", "fc_observatii", "observatie", "Observatie"),
                      parent) {
    gridWidget().setMultiSelect(true);
}

QStringList Tfrmfc_observatii::chooseRemarks() {
    // pickRow runs the dialog and done() fills m_chosen; clearing it first keeps the remarks of an
    // earlier call from being returned.
    m_chosen.clear();
    if (!pickRow({})) return {};
    return m_chosen;
}

void Tfrmfc_observatii::done(int r) {
    // the selected rows as the operator left them on "Ok", before anything closes
    if (r == QDialog::Accepted) {
        m_chosen.clear();
        for (int row : grid().selectedRows()) m_chosen << ds().valueAt(row, S("observatie")).asString();
    }
    TCodeListWindow::done(r);
}

TfrmTip_AWB::TfrmTip_AWB(QWidget* parent) : TCodeListWindow(tipAwbSpec(), parent) {
    // The query filters on firma_curier, so a new row without it would not show up in this list
    // again.
    ds().onNewRecord += [this](Dataset& d) { d.setValue(S("firma_curier"), paramFirmaCurier); };
}

void TfrmTip_AWB::reopen() {
    // Closing the dataset would drop a row still being edited.
    if (ds().isEditing()) return;
    ds().close();
    ds().setParam(S("paramFirmaCurier"), Value(paramFirmaCurier));
    ds().open();
}

void TfrmTip_AWB::applyPickParams(const PickParams& params) {
    // Asking again for the same courier keeps the open rows; a closed list is read again even
    // then.
    if (params.curier == paramFirmaCurier && ds().isActive()) return;
    paramFirmaCurier = params.curier;
    reopen();
}

QIR_REGISTER_WINDOW(Tfrmfc_tip_serviciu)
QIR_REGISTER_WINDOW(Tfrmfc_tip_plata)
QIR_REGISTER_WINDOW(Tfrmfc_observatii)
QIR_REGISTER_WINDOW(TfrmTip_AWB)

} // namespace qir
