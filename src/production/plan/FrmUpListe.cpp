/*
 * Describes four list windows as data: each spec function fills a CodeListSpec with the statement,
 * columns, new-row values and pickers, and each window's constructor passes its spec to
 * TCodeListWindow, which supplies the behaviour. The standard-plan list ties them together,
 * because its pickers open the activity and operation lists and copy the chosen code into its own
 * row. A change to a field name therefore has to be made in the statement, the columns, the
 * new-row values and the pickers that mention it.
 */
#include "production/plan/FrmUpListe.h"
#include "app/families/CodeListLinks.h"
#include "app/door/WindowRegistry.h"

namespace qir {

namespace {

// The "..." button of a column filled from one field of another list.
CodeListPicker pickerOf(const QString& column, KeyOf<PickList> list, const QString& field) {
    // The pair runs from source to target: first the field read in the opened list, then the
    // column filled here. For the work centre that is cod_locm into cod_locm_default; for the
    // other pickers both names are the same.
    return listPicker(column, list, {{field, column}});
}

CodeListSpec activitatiSpec() {
    CodeListSpec s(QStringLiteral("frmUp_Activitati"), QStringLiteral("Activitati"), QStringLiteral("up_activitate"),
                   QStringLiteral("up_activitate"), {QStringLiteral("activitate")});
    s.role = ConnectionRole::ConQIR;
    // Ticking discontinued does not delete the activity, it only drops out of this list at the
    // next read. A row with a null flag would be left out too, since "not null" is not true in
    // SQL.
    s.sql = QStringLiteral("select * from up_activitate where not discontinued order by activitate");
    s.columns = {{QStringLiteral("activitate"), QStringLiteral("activitate"), 100},
                 {QStringLiteral("da_nu_dependenta_de_cantitate"), QStringLiteral("da_nu_dependenta_de_cantitate")},
                 {QStringLiteral("discontinued"), QStringLiteral("discontinued")}};
    // Both flags start as false rather than null, so that a newly added activity passes the
    // statement's "not discontinued" condition and is still listed after a requery.
    s.newRow = {{QStringLiteral("discontinued"), Value(false)},
                {QStringLiteral("da_nu_dependenta_de_cantitate"), Value(false)}};
    // The statement already leaves out the discontinued rows, so the window adds no filter of its
    // own.
    s.inactiv = InactivFilter::None;
    s.okCaption = QStringLiteral("OK");
    return s;
}

CodeListSpec operatiiSpec() {
    CodeListSpec s(QStringLiteral("frmUp_operatii"), QStringLiteral("Operatii"), QStringLiteral("up_operatie"),
                   QStringLiteral("up_operatie"), {QStringLiteral("operatie")});
    s.role = ConnectionRole::ConQIR;
    s.sql = QStringLiteral("select * from up_operatie where not discontinued order by operatie");
    s.columns = {{QStringLiteral("operatie"), QStringLiteral("operatie"), 100},
                 {QStringLiteral("discontinued"), QStringLiteral("discontinued")}};
    // As with the activities, an explicit false keeps the new operation visible when the list is
    // read again.
    s.newRow = {{QStringLiteral("discontinued"), Value(false)}};
    s.inactiv = InactivFilter::None;
    s.okCaption = QStringLiteral("OK");
    return s;
}

// One row is one operation of a group's standard plan, identified by group, activity and operation
// together. The sequence number scv_operatie is not part of that key.
CodeListSpec planModelSpec() {
    CodeListSpec s(QStringLiteral("frmUp_plan_model"), QStringLiteral("Activitati standard pe grupe de produse"),
                   QStringLiteral("up_plan_model"), QStringLiteral("up_plan_model"),
                   {QStringLiteral("grupa_articol"), QStringLiteral("activitate"), QStringLiteral("operatie")});
    s.role = ConnectionRole::ConQIR;
    // Sorting by scv_operatie straight after the group shows each group's operations in their
    // sequence; activity and operation only settle equal numbers.
    s.sql = QStringLiteral("select * from up_plan_model order by grupa_articol,scv_operatie,activitate,operatie");
    s.columns = {
        {QStringLiteral("grupa_articol"), QStringLiteral("grupa_articol"), 30},
        {QStringLiteral("activitate"), QStringLiteral("activitate"), 40},
        {QStringLiteral("operatie"), QStringLiteral("operatie"), 40},
        {QStringLiteral("scv_operatie"), QStringLiteral("scv_operatie")},
        {QStringLiteral("durata_zile_operatie"), QStringLiteral("durata_zile_operatie")},
        {QStringLiteral("cod_locm_default"), QStringLiteral("locm"), 10},
        {QStringLiteral("scv_operatie_precedenta"), QStringLiteral("scv_operatie_precedenta")},
        {QStringLiteral("zile_decalaj_operatie_precedenta"), QStringLiteral("zile_decalaj_operatie_precedenta")},
        {QStringLiteral("operatie_critica"), QStringLiteral("operatie_critica"), 40}};
    // A new operation lasts one day and has no offset from its predecessor until the user types
    // something else. The sequence number gets no default here.
    s.newRow = {{QStringLiteral("durata_zile_operatie"), Value(1)},
                {QStringLiteral("zile_decalaj_operatie_precedenta"), Value(0)}};
    s.pickers = {pickerOf(QStringLiteral("grupa_articol"), win::TfrmGrupa_articol, QStringLiteral("grupa_articol")),
                 pickerOf(QStringLiteral("activitate"), win::TfrmUp_Activitati, QStringLiteral("activitate")),
                 pickerOf(QStringLiteral("operatie"), win::TfrmUp_operatii, QStringLiteral("operatie")),
                 pickerOf(QStringLiteral("cod_locm_default"), win::TfrmLocm, QStringLiteral("cod_locm"))};
    s.inactiv = InactivFilter::None;
    s.helpLabel = false;
    return s;
}

CodeListSpec angajatSpec() {
    CodeListSpec s(QStringLiteral("frmAngajat"), QStringLiteral("Angajati"), QStringLiteral("angajat"), QString(),
                   {QStringLiteral("marca")});
    s.role = ConnectionRole::ConQIR;
    s.sql = QStringLiteral("select marca, nume, prenume from angajat order by nume");
    s.columns = {{QStringLiteral("marca"), QStringLiteral("marca"), 7},
                 {QStringLiteral("nume"), QStringLiteral("nume"), 30},
                 {QStringLiteral("prenume"), QStringLiteral("prenume"), 30}};
    // The list serves only for choosing, so it has no new-row values and no pickers, and its
    // statement reads just the three columns shown.
    s.readOnly = true;
    s.inactiv = InactivFilter::None;
    s.okCaption = QStringLiteral("OK");
    return s;
}

} // namespace

TfrmUp_Activitati::TfrmUp_Activitati(QWidget* parent) : TCodeListWindow(activitatiSpec(), parent) {}
TfrmUp_operatii::TfrmUp_operatii(QWidget* parent) : TCodeListWindow(operatiiSpec(), parent) {}
TfrmUp_plan_model::TfrmUp_plan_model(QWidget* parent) : TCodeListWindow(planModelSpec(), parent) {}
TfrmAngajat::TfrmAngajat(QWidget* parent) : TCodeListWindow(angajatSpec(), parent) {}

QIR_REGISTER_WINDOW(TfrmUp_Activitati)
QIR_REGISTER_WINDOW(TfrmUp_operatii)
QIR_REGISTER_WINDOW(TfrmUp_plan_model)
QIR_REGISTER_WINDOW(TfrmAngajat)

} // namespace qir
