/*
 * Turns class names into live windows and builds the document menu commands that use them. A
 * lookup that yields no window becomes a UserError carrying the requested name. The commands are
 * lambdas that hold only a caption or class name, so the document key is read, and the target
 * window looked up, when the operator runs the command and not when the menu is built. A command
 * does nothing while the editor has no document.
 */
#include "app/WindowContracts.h"
#include "app/CodeListWindow.h"
#include "app/DocEditorWindow.h"
#include "app/WindowRegistry.h"
#include "core/Dataset.h"
#include "core/Session.h"

namespace qir {

Form& registeredWindow(const QString& className) {
    Form* f = WindowRegistry::instance(className);
    if (!f) throw UserError(QStringLiteral("Fereastra %1 nu este disponibila.").arg(className));
    return *f;
}

// ---------------------------------------------------------------- a code list's chosen row

bool listIsOpen(const TCodeListWindow& l) { return l.ds().isActive(); }
// The open test comes first, so a closed list counts as having no chosen row and its dataset is
// not asked whether it is empty.
bool hasChosenRow(const TCodeListWindow& l) { return listIsOpen(l) && !l.ds().isEmpty(); }
bool offersField(const TCodeListWindow& l, const QString& field) { return l.ds().hasField(field); }
// A field the list lacks yields a default Value, so the dataset is never asked for a name it does
// not have.
Value pickedValue(const TCodeListWindow& l, const QString& field) {
    return offersField(l, field) ? l.ds().value(field) : Value();
}

// ---------------------------------------------------------------- work plans

const QStringList& WorkPlanWindow::plannedFields() {
    static const QStringList fields = {
        "activitate",     "operatie",          "scv_operatie",
        "durata_zile_operatie", "cod_locm",     "scv_operatie_precedenta",
        "zile_decalaj_operatie_precedenta", "data_incep_propus", "data_sf_propus"};
    return fields;
}

// ---------------------------------------------------------------- Gantt

void GanttChartWindow::runAnalysis(Session& s, GanttPeriodDialog& perioada, GanttChartWindow& chart) {
    const std::optional<Period> p = perioada.askPeriod();
    if (!p) return;
    // Dropped only after the period is confirmed, so a cancel leaves an earlier tempgantt in
    // place; "if exists" covers a first run with no table yet.
    s.conQIR.execCommand(QStringLiteral("drop table if exists tempgantt"));
    perioada.fillTempGantt(*p);

    chart.readNumbered();
    chart.showModalChart();
}

DocCommand DocumentSideWindow::command(const QString& caption, const QString& className) {
    return {caption, false, [className](TDocEditorWindow& w) {
                if (!w.hasDocument()) return;
                const DocumentKey k = w.key();
                // The key must be set before showModal(), which returns only once the window
                // closes. Both lookups use the same name and must reach the same instance, or the
                // key would go to a window other than the one shown.
                contractOf<DocumentSideWindow>(className).openOn({k.dataDoc, k.tipDoc, k.nrDoc, 0, {}});
                registeredWindow(className).showModal();
            }};
}

// The order of the tests matters: the older-editor cases come before the plain AVZ_C one. AVZ_C
// with olderEditor false skips the first test and gets the six entries with MEMEX, while FactCI
// with it false matches nothing and gets the final list of seven. RepServ ignores the flag.
QStringList ConsignmentNotes::entries(const QString& tipDoc, bool olderEditor) {
    if (tipDoc == QLatin1String("AVZ_C") && olderEditor)
        return {QStringLiteral("AWB Fan Courier-Transmitere AWB"), QStringLiteral("AWB DPD - Trimite"),
                QStringLiteral("AWB URGENT - Trimite"),             QStringLiteral("AWB NEMO - Trimite"),
                QStringLiteral("AWB-Vizualizeaza(DPD,URGENT,NEMO,FanCourier)"),
                QStringLiteral("AWB Fan Courier-Vizualizare AWB transmis "),
                QStringLiteral("AWB Fan Courier-Stergere AWB transmis ")};
    if (tipDoc == QLatin1String("FactCI") && olderEditor)
        return {QStringLiteral("AWB FanCourier - Trimite"), QStringLiteral("AWB DPD - Trimite"),
                QStringLiteral("AWB DPD - Aducere Colet"),  QStringLiteral("AWB URGENT - Trimite"),
                QStringLiteral("AWB NEMO - Trimite"),       QStringLiteral("AWB-Vizualizeaza(DPD,URGENT,NEMO,FanCourier)")};
    if (tipDoc == QLatin1String("AVZ_C"))
        return {QStringLiteral("AWB Fan Courier-Trimite"), QStringLiteral("AWB DPD - Trimite"),
                QStringLiteral("AWB URGENT - Trimite"),    QStringLiteral("AWB NEMO - Trimite"),
                QStringLiteral("AWB MEMEX - Trimite"),
                QStringLiteral("AWB - Vizualizeaza (DPD,URGENT,NEMO,FanCourier,Memex)")};
    if (tipDoc == QLatin1String("RepServ"))
        return {QStringLiteral("AWB FanCourier - Trimite"), QStringLiteral("AWB URGENT - Trimite"),
                QStringLiteral("AWB NEMO - Trimite"),       QStringLiteral("AWB DPD - Trimite"),
                QStringLiteral("AWB DPD - Aducere Colet"),
                QStringLiteral("AWB-Vizualizeaza(DPD,URGENT,NEMO,FanCourier)")};
    return {QStringLiteral("AWB FanCourier - Trimite"), QStringLiteral("AWB DPD - Trimite"),
            QStringLiteral("AWB DPD - Aducere Colet"),  QStringLiteral("AWB URGENT - Trimite"),
            QStringLiteral("AWB NEMO - Trimite"),       QStringLiteral("AWB Memex - Trimite"),
            QStringLiteral("AWB-Vizualizeaza(DPD,URGENT,NEMO,FanCourier,Memex)")};
}

void ConsignmentNotes::addMenuEntries(QList<DocCommand>& menu, const QString& tipDoc, bool olderEditor) {
    // Each lambda copies its caption because the list from entries() is gone after the loop. The
    // same text is handed to runEntry(), so rewording an entry, even its trailing space, changes
    // what that call receives.
    for (const QString& caption : entries(tipDoc, olderEditor))
        menu.append({caption, true, [caption](TDocEditorWindow& w) {
                         if (!w.hasDocument()) return;
                         const DocumentKey k = w.key();
                         window().runEntry(caption, {k.dataDoc, k.tipDoc, k.nrDoc, 0, {}});
                     }});
}

} // namespace qir
