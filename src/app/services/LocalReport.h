#pragma once
// A window's local report (a project under rpt_qir/): handed to the window's
// runner when one is set (tests write it to a file), else shown in the
// preview over the window.
#include "core/report/ReportLayout.h"
#include <QString>
#include <functional>
#include <utility>

class QWidget;

namespace qir {

using LocalReportRunner = std::function<void(const report::Report&, const report::ReportData&)>;

// The report `name` of the project `project` on `data`.
void runLocalReport(const QString& project, const QString& name, const report::ReportData& data,
                    const LocalReportRunner& runner, QWidget* parent);

// The loaded report `r` on `data`.
void runLocalReport(const report::Report& r, const report::ReportData& data, const LocalReportRunner& runner,
                    QWidget* parent);

// The runner of one window class (`Window`), shared by all its instances:
// the class derives from it and gets its setReportRunner.
template <class Window, class Runner = LocalReportRunner>
class WindowReportRunner {
public:
    using ReportRunner = Runner;
    static void setReportRunner(ReportRunner r) { reportRunner() = std::move(r); }
    static ReportRunner& reportRunner() {
        static ReportRunner r;
        return r;
    }
};

} // namespace qir
