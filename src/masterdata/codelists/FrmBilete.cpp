/*
 * Lists the air tickets issued on or after a date the user picks, as a browse-only pick list. The
 * spec holds a query with one parameter, data_emitere; the constructor adds the date box that
 * feeds it and a button that repeats the search. Showing the window first fills the box, then
 * hands over to the base class, while reopen() copies the box into the parameter and reads the
 * rows again.
 */
#include "masterdata/codelists/FrmBilete.h"
#include "core/Session.h"
#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"
#include "core/grid/GridWidget.h"
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace qir {

static CodeListSpec bileteSpec() {
    CodeListSpec s(QStringLiteral("frmBilete"), QStringLiteral("Bilete"), QStringLiteral("Bilete"), QString(),
                   {QStringLiteral("ticket")});
    // The bound is inclusive: with 01.03.2024 in the box a ticket issued that day is listed and
    // one issued on 29.02.2024 is not. A null data_emitere fails the comparison, so such a ticket
    // is not listed.
    s.sql = QStringLiteral("select * from ticket where data_emitere>=:data_emitere");
    s.role = ConnectionRole::PgConnGrid;
    s.columns = {{QStringLiteral("ticket"), QStringLiteral("Bilet"), 20},
                 {QStringLiteral("nume_pasager"), QStringLiteral("Nume pasager"), 30},
                 {QStringLiteral("tara_destinatie"), QStringLiteral("Tara destinatie"), 15},
                 {QStringLiteral("oras_destinatie"), QStringLiteral("Oras destinatie"), 15},
                 {QStringLiteral("aeroport_destinatie"), QStringLiteral("Aeroport destinatie"), 10},
                 {QStringLiteral("companie_emitenta"), QStringLiteral("Companie emitenta"), 20},
                 {QStringLiteral("oras_plecare"), QStringLiteral("Oras plecare"), 15},
                 {QStringLiteral("aeroport_plecare"), QStringLiteral("Aeroport plecare"), 10},
                 {QStringLiteral("data_plecare"), QStringLiteral("Data plecare")},
                 {QStringLiteral("data_retur"), QStringLiteral("Data retur")},
                 {QStringLiteral("data_emitere"), QStringLiteral("Data emitere")},
                 {QStringLiteral("emitent"), QStringLiteral("Emitent"), 15},
                 {QStringLiteral("gr_ticket"), QStringLiteral("Grupa"), 10}};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    s.readOnly = true;
    s.filterRow = true;
    s.footer = true;
    return s;
}

TfrmBilete::TfrmBilete(QWidget* parent) : TCodeListWindow(bileteSpec(), parent) {
    auto* lbl = new QLabel(QStringLiteral("De la data"), this);
    m_deLaData = new QDateEdit(this);
    m_deLaData->setObjectName(QStringLiteral("deLaData"));
    m_deLaData->setCalendarPopup(true);
    m_deLaData->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // without a closing date the list starts at the earliest date the box shows
    m_deLaData->setMinimumDate(QDate(1900, 1, 1));
    auto* btn = new QPushButton(QStringLiteral("Cauta"), this);
    btn->setObjectName(QStringLiteral("btnCauta"));
    // Inside a dialog an auto-default button can be pressed by Enter; this keeps Enter from
    // starting a search.
    btn->setAutoDefault(false);
    connect(btn, &QPushButton::clicked, this, [this] { runGuarded([this] { cauta(); }); });
    topBar()->insertWidget(0, lbl);
    topBar()->insertWidget(1, m_deLaData);
    topBar()->insertWidget(2, btn);
    grid().addFooterSummary(QStringLiteral("ticket"), grid::SummaryKind::Count);
}

void TfrmBilete::reopen() {
    // Reopened with the date of the box; the current ticket stays current
    // when it is still listed.
    const Value current = ds().isActive() && ds().recNo() >= 0 ? ds().value(QStringLiteral("ticket")) : Value();
    // The parameter has to be in place before open(), which runs the query with it.
    ds().setParam(QStringLiteral("data_emitere"), Value(m_deLaData->date()));
    ds().close();
    ds().open();
    // The value is null when the list was closed or had no current row, so there is nothing to
    // find again.
    if (!current.isNull()) ds().locate(QStringLiteral("ticket"), current);
}

void TfrmBilete::cauta() { reopen(); }

void TfrmBilete::FormShow() {
    // The list starts at the accounting closing date.
    const QDate d = profile().gDataCOContabilitate;
    // The date goes in before the base class shows the window, so a read made there already uses
    // it.
    m_deLaData->setDate(d.isValid() ? d : m_deLaData->minimumDate());
    TCodeListWindow::FormShow();
}

QIR_REGISTER_WINDOW(TfrmBilete)

} // namespace qir
