/*
 * Runs a report on the given data: the overload taking a project loads it and passes the named
 * report to the other, which calls the runner or opens the preview.
 */
#include "app/services/LocalReport.h"
#include "core/report/ReportPreview.h"

namespace qir {

void runLocalReport(const QString& project, const QString& name, const report::ReportData& data,
                    const LocalReportRunner& runner, QWidget* parent) {
    const report::ReportProject p = report::loadProject(project);
    runLocalReport(p.report(name), data, runner, parent);
}

void runLocalReport(const report::Report& r, const report::ReportData& data, const LocalReportRunner& runner,
                    QWidget* parent) {
    if (runner)
        runner(r, data);
    else
        report::ReportPreview::show(r, data, parent);
}

} // namespace qir
