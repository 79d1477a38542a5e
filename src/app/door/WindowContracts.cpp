/*
 * Holds the shared, non-virtual part of the window contracts: the planned field list, the order of
 * the Gantt analysis, and the commands by which a document editor opens side windows and
 * consignment notes on its document. The commands capture only a window key or a caption; the
 * document is read from the editor when the command runs, so one menu serves whichever document is
 * then open.
 */
#include "app/door/WindowContracts.h"
#include "app/families/CodeListWindow.h"
#include "app/families/DocEditorWindow.h"
#include "app/door/WindowRegistry.h"
#include "core/Dataset.h"
#include "core/Session.h"

namespace qir {

// ---------------------------------------------------------------- work plans

const QStringList& WorkPlanWindow::plannedFields() {
    // Built once on first call and shared afterwards, so the returned reference stays valid for
    // callers that keep it.
    static const QStringList fields = {"activitate",
                                       "operatie",
                                       "scv_operatie",
                                       "durata_zile_operatie",
                                       "cod_locm",
                                       "scv_operatie_precedenta",
                                       "zile_decalaj_operatie_precedenta",
                                       "data_incep_propus",
                                       "data_sf_propus"};
    return fields;
}

// ---------------------------------------------------------------- Gantt

void GanttChartWindow::runAnalysis(Session& s, GanttPeriodDialog& perioada, GanttChartWindow& chart) {
    // The period is asked before anything is dropped, so cancelling leaves an earlier tempgantt
    // untouched.
    const std::optional<Period> p = perioada.askPeriod();
    if (!p) return;
    // The table may be left from a previous run on this connection, or not exist yet on the first,
    // hence "if exists". It must go before fillTempGantt fills it for the new period.
    s.conQIR.execCommand(QStringLiteral("drop table if exists tempgantt"));
    perioada.fillTempGantt(*p);

    // Reading has to follow the fill and precede the display, since the chart shows the rows as
    // numbered here.
    chart.readNumbered();
    chart.showModalChart();
}

DocCommand DocumentSideWindow::command(const QString& caption, KeyOf<DocumentSideWindow> window) {
    return {caption, false, [window](TDocEditorWindow& w) {
                if (!w.hasDocument()) return;
                const DocumentKey k = w.key();
                contractOf<DocumentSideWindow>(window).openOn({k.dataDoc, k.tipDoc, k.nrDoc, 0, {}});
                windowOf(window).showModal();
            }};
}

DocCommand DocumentSideWindow::modelessCommand(const QString& caption, KeyOf<DocumentSideWindow> window) {
    return {caption, false, [window](TDocEditorWindow& w) {
                if (!w.hasDocument()) return;
                const DocumentKey k = w.key();
                contractOf<DocumentSideWindow>(window).openOn({k.dataDoc, k.tipDoc, k.nrDoc, 0, {}});
                // Unlike the modal command, this returns at once and the editor stays usable
                // beside the window.
                windowOf(window).showForm();
            }};
}

QStringList ConsignmentNotes::entries(const QString& tipDoc, bool olderEditor) {
    // The older editor's cases are tested before the plain AVZ_C one, which would otherwise catch
    // them too. For example, FactCI with olderEditor true gets the six captions of the second
    // list; with false it matches no test and falls through to the seven at the end, Memex
    // included. RepServ ignores the flag, and an unknown kind also gets the final list.
    if (tipDoc == QLatin1String("AVZ_C") && olderEditor)
        return {QStringLiteral("AWB Fan Courier-Transmitere AWB"),
                QStringLiteral("AWB DPD - Trimite"),
                QStringLiteral("AWB URGENT - Trimite"),
                QStringLiteral("AWB NEMO - Trimite"),
                QStringLiteral("AWB-Vizualizeaza(DPD,URGENT,NEMO,FanCourier)"),
                QStringLiteral("AWB Fan Courier-Vizualizare AWB transmis "),
                QStringLiteral("AWB Fan Courier-Stergere AWB transmis ")};
    if (tipDoc == QLatin1String("FactCI") && olderEditor)
        return {
            QStringLiteral("AWB FanCourier - Trimite"), QStringLiteral("AWB DPD - Trimite"),
            QStringLiteral("AWB DPD - Aducere Colet"),  QStringLiteral("AWB URGENT - Trimite"),
            QStringLiteral("AWB NEMO - Trimite"),       QStringLiteral("AWB-Vizualizeaza(DPD,URGENT,NEMO,FanCourier)")};
    if (tipDoc == QLatin1String("AVZ_C"))
        return {QStringLiteral("AWB Fan Courier-Trimite"),
                QStringLiteral("AWB DPD - Trimite"),
                QStringLiteral("AWB URGENT - Trimite"),
                QStringLiteral("AWB NEMO - Trimite"),
                QStringLiteral("AWB MEMEX - Trimite"),
                QStringLiteral("AWB - Vizualizeaza (DPD,URGENT,NEMO,FanCourier,Memex)")};
    if (tipDoc == QLatin1String("RepServ"))
        return {
            QStringLiteral("AWB FanCourier - Trimite"), QStringLiteral("AWB URGENT - Trimite"),
            QStringLiteral("AWB NEMO - Trimite"),       QStringLiteral("AWB DPD - Trimite"),
            QStringLiteral("AWB DPD - Aducere Colet"),  QStringLiteral("AWB-Vizualizeaza(DPD,URGENT,NEMO,FanCourier)")};
    return {QStringLiteral("AWB FanCourier - Trimite"),
            QStringLiteral("AWB DPD - Trimite"),
            QStringLiteral("AWB DPD - Aducere Colet"),
            QStringLiteral("AWB URGENT - Trimite"),
            QStringLiteral("AWB NEMO - Trimite"),
            QStringLiteral("AWB Memex - Trimite"),
            QStringLiteral("AWB-Vizualizeaza(DPD,URGENT,NEMO,FanCourier,Memex)")};
}

void ConsignmentNotes::addMenuEntries(QList<DocCommand>& menu, const QString& tipDoc, bool olderEditor) {
    // The caption is both the menu text and what runEntry receives to tell the entries apart, so
    // it is passed on unchanged, trailing spaces included. It is captured by value because the
    // list returned by entries is gone by the time the operator picks an entry.
    for (const QString& caption : entries(tipDoc, olderEditor))
        menu.append({caption, true, [caption](TDocEditorWindow& w) {
                         if (!w.hasDocument()) return;
                         const DocumentKey k = w.key();
                         window().runEntry(caption, {k.dataDoc, k.tipDoc, k.nrDoc, 0, {}});
                     }});
}

} // namespace qir
