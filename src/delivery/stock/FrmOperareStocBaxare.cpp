/*
 * Lets the operator adjust the lots and whole boxes proposed for one delivery note, then discharge
 * the note or drop lines from it. Control enters at operareStocBaxare, which refuses unsuitable
 * notes and hands the key, the warehouse and two refresh callbacks to openOnNote. That prepares
 * the proposal in the database before showing the form, and FormShow opens the dataset on it and
 * lays out the grid. The stock work itself runs in the database, so both buttons re-read the
 * dataset afterwards and then call the opener back.
 */
#include "delivery/stock/FrmOperareStocBaxare.h"
#include "app/families/PendingEdits.h"
#include "app/families/WindowDataset.h"
#include "app/door/WindowRegistry.h"
#include "app/families/DocEditorWindow.h"
#include "core/Dataset.h"
#include "core/DatasetShow.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "delivery/generation/AvzGenerationService.h"
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace qir {

TfrmOperareStocBaxare::TfrmOperareStocBaxare() : Form(QStringLiteral("frmOperareStocBaxare")) {
    setWindowTitle(QStringLiteral("Operare stoc baxare"));
    m_ds = windowDataset(*this, QStringLiteral("dsOfertaStocLotTemp"), delivery::boxProposalSql());
    m_ds->setUpdateTable(QStringLiteral("aoferta_stoc_lot_temp"), {QStringLiteral("id")});
    // boxes typed: the quantity follows
    m_ds->onFieldChange += [](Dataset& d, const QString& f) {
        // A quantity typed by hand stays as typed, since a change of cant_propus does not
        // recompute the boxes.
        if (f != QLatin1String("nr_bax_propus")) return;
        const Value bax = d.value(QStringLiteral("baxare_standard"));
        const Value n = d.value(QStringLiteral("nr_bax_propus"));
        // Without a baxare_standard a box counts as 1, and an emptied box count as 0: 3 boxes of
        // 12 give 36, 3 boxes without a standard give 3.
        d.setValueQuiet(QStringLiteral("cant_propus"),
                        (bax.isNull() ? Decimal(1) : bax.asDecimal()) * (n.isNull() ? Decimal(0) : n.asDecimal()));
    };
    auto* root = new QVBoxLayout(this);
    m_grid = new grid::GridWidget(this);
    m_grid->setObjectName(QStringLiteral("cxGridOfertaStocLotTemp"));
    m_grid->setAppendAllowed(false);
    m_grid->setFilterRowVisible(true);
    m_grid->setNavigatorButtons(grid::NavAll & ~(grid::NavInsert | grid::NavDelete));
    root->addWidget(m_grid, 1);
    auto* buttons = new QHBoxLayout;
    auto* scade =
        commandButton(this, QStringLiteral("Scade Stoc"), QStringLiteral("btnScadeStoc"), [this] { scadeStoc(); });
    auto* sterge = commandButton(this, QStringLiteral("Sterge articol"), QStringLiteral("btnStergeArticol"),
                                 [this] { stergeArticol(); });
    buttons->addStretch();
    buttons->addWidget(scade);
    buttons->addWidget(sterge);
    root->addLayout(buttons);
}

void TfrmOperareStocBaxare::openOnNote(const DocumentKey& note, const QString& magazie,
                                       std::function<void()> rereadHeader, std::function<void()> rereadLines) {
    // The window may still hold the previous note's rows: an unfinished edit is dropped and the
    // dataset closed before the new proposal is prepared, so FormShow opens it afresh.
    if (m_ds->isEditing()) m_ds->cancel();
    if (m_ds->isActive()) m_ds->close();
    m_note = note;
    m_rereadHeader = std::move(rereadHeader);
    m_rereadLines = std::move(rereadLines);
    delivery::prepareBoxProposal(*m_ds->connection(), note, magazie);
    // Showing a visible window again would not count as a new show, and FormShow is what reopens
    // the dataset closed above.
    if (isVisible()) hide();
    showForm();
}

void TfrmOperareStocBaxare::FormShow() {
    openOrRefresh(*m_ds);
    for (const QString& f : m_ds->fieldNames())
        if (f != QLatin1String("nr_bax_propus") && f != QLatin1String("cant_propus")) m_ds->setReadOnly(f);
    m_grid->setDataset(m_ds, true);
    for (const char* hidden : {"id", "data_nir", "tip_nir", "nr_nir", "scv_nir"})
        if (auto* c = m_grid->grid().column(QString::fromLatin1(hidden))) c->visible = false;
    // per article: the boxes it needs against the boxes its lots give
    grid::GridView& v = m_grid->grid();
    v.groupBy({QStringLiteral("articol")});
    v.expandAll(true);
    v.setGroupFootersAlwaysVisible(true);
    // FormShow runs at each showing, so the old summaries are cleared or they would pile up.
    v.groupSummaries().clear();
    // Max takes the article's need once, however many lot rows repeat it, while the proposed boxes
    // add up: a need of 5 on three rows stays 5 against 2 + 2 + 1 = 5.
    v.addGroupSummary(QStringLiteral("nr_bax_necesar"), grid::SummaryKind::Max);
    v.addGroupSummary(QStringLiteral("nr_bax_propus"), grid::SummaryKind::Sum);
    v.footerSummaries().clear();
    v.addFooterSummary(QStringLiteral("nr_bax_propus"), grid::SummaryKind::Sum);
}

void TfrmOperareStocBaxare::FormClose() { m_ds->close(); }

bool TfrmOperareStocBaxare::scadeStoc() {
    // The discharge reads the proposal in the database, so boxes still being edited in the grid
    // would not count; the operator must save or undo them first.
    if (!noPendingGridEdit(*m_ds, *m_grid, QStringLiteral("Tastati Commit sau RollBack"))) return false;
    {
        // The inner block ends the busy cursor before the message waits for the operator.
        BusyCursor busy;
        delivery::dischargeByBoxes(*m_ds->connection(), m_note);
    }
    m_ds->refresh();
    if (m_rereadHeader) m_rereadHeader();
    dialogs().message(QStringLiteral("OK!"));
    return true;
}

bool TfrmOperareStocBaxare::stergeArticol() {
    if (!m_ds->isActive() || m_ds->isEmpty()) return false;
    // The edit is cancelled before the key is read, so the line to drop is identified by its
    // stored values.
    if (m_ds->isEditing()) m_ds->cancel();
    const DocumentKey k{m_ds->value(QStringLiteral("data_doc")).asDate(), m_ds->asString(QStringLiteral("tip_doc")),
                        m_ds->asString(QStringLiteral("nr_doc"))};
    delivery::dropBoxLine(*m_ds->connection(), k, m_ds->value(QStringLiteral("scv")).asInt());
    m_ds->refresh();
    if (m_rereadLines) m_rereadLines();
    dialogs().message(QStringLiteral("OK!"));
    return true;
}

namespace avzstock {

void operareStocBaxare(TDocEditorWindow& w) {
    if (!w.hasDocument()) return;
    const Dataset& h = w.header();
    // A note with data_stoc set still passes while da_nu_scazut_total_stoc is false; both are
    // needed for the refusal.
    if (!h.isNull(QStringLiteral("data_stoc")) && h.asBool(QStringLiteral("da_nu_scazut_total_stoc"))) {
        dialogs().message(QStringLiteral("Document operat in stoc!"));
        return;
    }
    if (!h.isNull(QStringLiteral("data_anulare"))) {
        dialogs().message(QStringLiteral("Document anulat, nu se opereaza in stoc!"));
        return;
    }
    const QString mag = h.asString(QStringLiteral("magazie_sursa")).trimmed();
    if (mag.isEmpty()) {
        dialogs().message(QStringLiteral("Magazie necompletata, nu se opereaza in stoc!"));
        return;
    }
    // The window is modeless and can outlive the editor; the guarded pointer turns null then and
    // the callbacks do nothing.
    QPointer<TDocEditorWindow> p(&w);
    form<TfrmOperareStocBaxare>().openOnNote(
        w.key(), mag,
        [p] {
            if (p && p->hasDocument()) p->refreshHeader();
        },
        [p] {
            // Lines under edit are not re-read, which would disturb what the operator is typing.
            if (p && p->hasDocument() && p->lines().isActive() && !p->lines().isEditing()) p->lines().refresh();
        });
}

} // namespace avzstock

} // namespace qir
