#pragma once
// The cash-collection and delivery orders of a client invoice (the older
// editor's print menu, "Print Disp. Incasare" and "Disp.Livrare"): the
// carrier of their report project, never shown. Its reports read the
// invoice's header (RDSCDoc: the amount to pay and the rest still to
// collect, with the rest in words), its lines (RDSCDoc_poz, each valued as
// the totals value it) and the own company (RDSCEu).
#include "app/services/LocalReport.h"
#include "core/DocumentKey.h"
#include "core/Window.h"
#include <functional>

namespace qir {

class Connection;
namespace report {
struct Report;
struct ReportData;
} // namespace report

class TfrmDispozitieIncasare : public Form, public WindowReportRunner<TfrmDispozitieIncasare> {
    Q_OBJECT
public:
    enum class Fel { Incasare, Livrare };

    TfrmDispozitieIncasare();
    // The order of the invoice `k` printed: the template of its kind ("DI_F",
    // "DispLiv"; none: the project's own report, several: the operator's
    // choice); a report-service template is rendered by the service and
    // marks the invoice printed. Empty on success, else what went wrong.
    QString tipareste(Connection& c, const DocumentKey& k, Fel fel, QWidget* parent = nullptr);
};

} // namespace qir
