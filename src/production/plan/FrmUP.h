#pragma once
// Work plans of the lines of client contracts and orders.
//
// TfrmUP edits the plan of one line at a time: the lines (dsUP, over the
// updatable view view_doc_poz_up), the plan of the current line (dsup_plan,
// table up_plan) and the employees of the current operation
// (dsup_plan_angajat, over view_up_plan_angajat), all on conQIR. The menu
// sets the follow-up mode (design: the plan is typed and its proposed dates
// recomputed by the database after each save; execution: only the realised
// dates change) and shows it with its line search TfrmUP_Cauta. TfrmGantt is
// the chart of one line; TfrmPerioada and TfrmGanttPer the chart of the plans
// of a period. The rules of the plans live in db/production/60_planuri_munca.sql.
#include "app/services/LocalReport.h"
#include "app/door/WindowContracts.h"
#include "app/families/SearchShowing.h"
#include "core/Window.h"
#include "core/report/ReportLayout.h"
#include "production/plan/PlanService.h"
#include <QDate>
#include <functional>
#include <optional>

class QDateEdit;
class QPrinter;
class QRadioButton;
class QScrollArea;

namespace qir {
class GanttView;
class GanttChart;
namespace grid {
class GridWidget;
}

class TfrmUP : public Form, public WorkPlanWindow, public WindowReportRunner<TfrmUP> {
    Q_OBJECT
public:
    explicit TfrmUP(QWidget* parent = nullptr);
    void setFollowUpMode(FollowUpMode mode) override;

    // On show: the lines, plans and employees requeried (or opened).
    void requeryAll();
    // Moves to the line `line` (the search's choice), re-reading the lines
    // when it is new to them; refused with "Apasati Commit sau RollBack.."
    // while a line, an operation or an employee is being edited. True when
    // the line is shown.
    bool showLine(const PlanLine& line);
    // The line shown; none when there are none.
    std::optional<PlanLine> currentLine() const;
    // "Generare Activitati": the plan of the current line from its article's
    // group, refused when the line has one; then its dates.
    void generareActivitati();
    // "Grafic Gantt": the chart of the current line, modal.
    void graficGantt();
    // "Cautare": the line search.
    void cautare();
    // "Listare Planul Calitatii": report "Plan_Calitate" of the current line.
    void listarePlanCalitate();
    // The look-ups of the grids ("..." of activitate, operatie, cod_locm, marca).
    bool pickActivitate();
    bool pickOperatie();
    bool pickLocm();
    bool pickAngajat();

    Dataset* dsUP = nullptr;
    Dataset* dsup_plan = nullptr;
    Dataset* dsup_plan_angajat = nullptr;

protected:
    void FormShow() override;
    // Raised again after the menu changed the mode: the closed plans reopen.
    void FormActivate() override;

private:
    void recomputeDates();
    bool executionMode() const;

    grid::GridWidget* m_gridUP = nullptr;
    grid::GridWidget* m_gridPlan = nullptr;
    grid::GridWidget* m_gridAngajat = nullptr;
};

// The line search: its own list of the contract lines (the editor's
// statement); all lines or only the lines without end date (the default).
// The editor follows the line chosen here. Shown again, it reads its list
// again, on the line it was on.
class TfrmUP_Cauta : public Form {
    Q_OBJECT
public:
    TfrmUP_Cauta();
    // "Toate pozitiile de contract" (false) / "Pozitiile de contract neinchise" (true)
    void setOnlyOpen(bool on);
    bool onlyOpen() const;
    // "Cauta": the list read again.
    void cauta();
    // The list the grid shows; the editor follows its row.
    const Dataset& lines() const { return *m_ds; }

protected:
    void FormShow() override;

private:
    void applyFilter();
    Dataset* m_ds = nullptr;
    SearchShowing m_showing;
    bool m_quiet = false;
    QRadioButton* m_all = nullptr;
    QRadioButton* m_open = nullptr;
};

// The Gantt chart of one line: dsGantt with the line's key as parameters.
class TfrmGantt : public Form {
    Q_OBJECT
public:
    TfrmGantt();
    void openOnLine(const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc, int scv, const QString& title);
    GanttChart& chart();
    void print(QPrinter& printer);
    Dataset* dsGantt = nullptr;

protected:
    void FormShow() override;
    void FormActivate() override;
    void FormClose() override;

private:
    void reload();
    GanttView* m_view = nullptr;
};

// "Analiza activitati - Grafice Gantt": the period (now to 30 days on).
class TfrmPerioada : public Form, public GanttPeriodDialog {
    Q_OBJECT
public:
    TfrmPerioada();
    std::optional<Period> askPeriod() override;
    void fillTempGantt(const Period& p) override;
    QDateEdit* DataIncep = nullptr;
    QDateEdit* DataSfarsit = nullptr;

protected:
    void FormActivate() override;
};

// The Gantt chart of a period's plans, over tempgantt.
class TfrmGanttPer : public Form, public GanttChartWindow {
    Q_OBJECT
public:
    TfrmGanttPer();
    void readNumbered() override;
    int showModalChart() override;
    GanttChart& chart();
    void print(QPrinter& printer);
    Dataset* dsGantt = nullptr;

private:
    GanttView* m_view = nullptr;
};

} // namespace qir
