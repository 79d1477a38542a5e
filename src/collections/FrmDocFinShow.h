#pragma once
// The financial documents of a document (usually a client invoice): its
// collections and the storno documents that reduce it, from
// view_doc_fin_dimin_comp, with the print of the cash receipt of the
// selected collection (local report project Rv_ListareCh_INC, the amount in
// words as the parameter SumaInLitere). Opened by the invoice editor as a
// DocumentSideWindow on the invoice's key; the cash receipt window prints
// through printReceipt.
#include "app/services/LocalReport.h"
#include "app/door/WindowContracts.h"
#include "core/Window.h"
#include <functional>

namespace qir {

namespace report {
struct Report;
struct ReportData;
} // namespace report
namespace grid {
class GridWidget;
}

class TfrmDoc_fin_show : public Form, public DocumentSideWindow, public WindowReportRunner<TfrmDoc_fin_show> {
    Q_OBJECT
public:
    TfrmDoc_fin_show();
    void openOn(const DocumentLineRef& ref) override;
    Dataset& dsDoc_fin_show() { return *m_list; }
    // "Print Chitanta": the receipt of the selected row.
    void printSelected();

    // The receipt of the financial document (kinds Ch_INC, Ch_PL and
    // CardINC), listing the financial documents of `document`.
    static void printReceipt(Connection& c, const QDate& dataFin, const QString& tipFin, const QString& nrFin,
                             const DocumentLineRef& document, QWidget* parent);

private:
    Dataset* m_list = nullptr;
    grid::GridWidget* m_grid = nullptr;
    DocumentLineRef m_ref;
};

} // namespace qir
