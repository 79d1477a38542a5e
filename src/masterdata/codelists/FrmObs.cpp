/*
 * Shows the standard remarks in an editable list whose rows are identified by the remark code
 * together with the document kind, so one code may appear under several kinds. The spec function
 * describes the grid and the constructor hands it to the code-list base, then turns the
 * document-kind cell into a button that opens another list and copies its answer back.
 */
#include "masterdata/codelists/FrmObs.h"
#include "app/door/NotAvailable.h"

#include "app/door/WindowRegistry.h"
#include "core/grid/GridView.h"
#include "masterdata/partners/FrmPartener.h"

namespace qir {

static CodeListSpec obsSpec() {
    CodeListSpec s(QStringLiteral("frmObs"), QStringLiteral("Observatii standard"), QStringLiteral("Obs"),
                   QStringLiteral("obs"), {QStringLiteral("cod_obs"), QStringLiteral("tip_doc")});
    s.columns = {{QStringLiteral("cod_obs"), QStringLiteral("CodObs"), 7},
                 {QStringLiteral("obs"), QStringLiteral("Observatie"), 80},
                 {QStringLiteral("tip_doc"), QStringLiteral("TipDoc"), 7},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    s.newRow = {{QStringLiteral("discontinued"), Value(false)}};
    s.closing = ClosingCheck::TastatiCommit3;
    s.okCaption = QStringLiteral("Ok");
    return s;
}

TfrmObs::TfrmObs(QWidget* parent) : TCodeListWindow(obsSpec(), parent) {
    // the document kind is picked from the document-kind list
    grid::GridView& g = grid();
    if (grid::GridColumn* col = g.column(QStringLiteral("tip_doc"))) {
        col->kind = grid::ColumnKind::Button;
        col->onButton = [this](grid::GridView& gv, int row) {
            // copyPicked gets the dataset and no row number, so the clicked row must be focused
            // before anything is picked.
            gv.setFocusedRow(row);
            if (!windowOrNotAvailable(win::TfrmTip_doc, QStringLiteral("TipDoc"))) return;
            const std::optional<PickedRow> chosen = qir::pick({win::TfrmTip_doc});
            if (!chosen) return;
            copyPicked(*chosen, {{"tip_doc", "tip_doc"}}, ds());
        };
        emit g.columnsChanged();
    }
}

QIR_REGISTER_WINDOW(TfrmObs)

} // namespace qir
