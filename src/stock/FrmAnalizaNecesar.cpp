/*
 * Shows a window that proposes supply quantities for one document and writes them into it as
 * lines. analyseFor must come first: it sets the document key and the callback that the two
 * actions use. cauta runs the analysis for the chosen dates and reloads the grid, where the
 * proposal can be edited; generarePozitii saves pending edits, writes the lines, closes the window
 * and calls the callback. The service runs on the dataset's own connection, so grid and service
 * work in the same database session.
 */
#include "stock/FrmAnalizaNecesar.h"
#include "app/door/WindowRegistry.h"
#include "app/door/keys/StockKeys.h"
#include "app/families/GridButtons.h"
#include "core/Connection.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "stock/SupplyNeedsService.h"
#include "core/DocumentKeyParams.h"
#include <QDateEdit>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace qir {

namespace {
// The grid's columns in order: field, caption, read-only.
struct Col {
    const char* field;
    const char* caption;
    bool readOnly;
};
// The order here is the order on screen, and the field names must be columns of the proposal
// query.
const Col kCols[] = {{"articol", "Articol", true},
                     {"cod_art", "CodArt", false},
                     {"cant_total", "Vanzari", false},
                     {"stoc_crt_pl", "StocPL", false},
                     {"stoc_crt_sediu", "StocSediu", false},
                     {"cant_statistica", "Statistica", false},
                     {"cant_de_livrat", "DeLivrat", false},
                     {"cant_propus", "Propus", false},
                     {"autori", "Autori", true},
                     {"producator", "Producator", true},
                     {"pret_amanunt", "PretAmanunt", true},
                     {"isbn_carte", "ISBN Carte", false},
                     {"an_aparitie_carte", "AnAparitieCarte", true},
                     {"magazie_sursa", "MagazieSursa", true},
                     {"data_incep_crt", "DataIncepCrt", true},
                     {"data_sf_crt", "DataSfCrt", true}};
} // namespace

TfrmAnalizaNecesar::TfrmAnalizaNecesar() : Form(QStringLiteral("frmAnalizaNecesar")) {
    setWindowTitle(QStringLiteral("Analiza necesar"));
    m_ds = new Dataset(roleConnection(ConnectionRole::PgConn), SupplyNeedsService::proposalSql(), this);
    m_ds->setObjectName(QStringLiteral("dstempnecesar"));
    // Edits go back to tempnecesar, with cheie telling which row to update.
    m_ds->setUpdateTable(QStringLiteral("tempnecesar"), {QStringLiteral("cheie")});
    auto* root = new QVBoxLayout(this);
    m_period = new NeedsPeriodBox(QStringLiteral(" Perioada"), this);
    root->addWidget(m_period);

    m_grid = new grid::GridWidget(this);
    m_grid->setObjectName(QStringLiteral("cxGridNecesar"));
    m_grid->setAppendAllowed(false);
    m_grid->setDataset(m_ds, false);
    grid::GridView& v = m_grid->grid();
    for (const Col& c : kCols)
        v.addColumn(QString::fromLatin1(c.field), QString::fromLatin1(c.caption)).readOnly = c.readOnly;
    // Sent once after the loop, because readOnly is set only after addColumn has returned the
    // column.
    emit v.columnsChanged();
    root->addWidget(m_grid, 1);

    auto* buttons = new QHBoxLayout;
    // The buttons only call the two methods, which read the document and the dates at the moment
    // of the click.
    addNeedsAnalysisButtons(
        this, buttons, [this] { cauta(); }, [this] { generarePozitii(); });
    addExportButtons(this, buttons, m_grid, QStringLiteral("lblUltimulFisier"));
    addPrintButton(this, buttons, m_grid, windowTitle());
    addLayoutButton(this, buttons, m_grid, QStringLiteral("nec"),
                    {QStringLiteral("E&xportGrid"), QStringLiteral("&Deschide"),
                     QStringLiteral("Salvare/Restaurare Mod Prezentare Grid")});
    buttons->addStretch();
    root->addLayout(buttons);
    // an edited proposal is written back at once and read again
    m_ds->afterPost += [](Dataset& d) { d.refresh(); };
}

void TfrmAnalizaNecesar::analyseFor(const DocumentKey& doc, std::function<void()> reread) {
    m_doc = doc;
    m_reread = std::move(reread);
    proposeDates(QDate::currentDate());
    // A window used before may still show another document's proposal, so the dataset is closed
    // before the new key is bound.
    if (m_ds->isActive()) m_ds->close();
    bindDocumentKey(*m_ds, doc);
    showForm();
}

void TfrmAnalizaNecesar::cauta() {
    BusyCursor busy;
    // Closed while the analysis replaces the rows it shows; both ways out of this method open it
    // again.
    if (m_ds->isActive()) m_ds->close();
    // running it again replaces the previous proposal; a refused period
    // changes nothing, and the grid shows again the proposal that
    // "Generare Pozitii Document" would write
    try {
        SupplyNeedsService(*m_ds->connection())
            .analyse(m_doc, dataIncepCrt()->date(), dataSfCrt()->date(), dataIncepAnaliza()->date(),
                     dataSfAnaliza()->date(), dataStoc()->date());
    } catch (...) {
        m_ds->open();
        // Rethrown after the grid is back, so the caller still learns why the analysis was
        // refused.
        throw;
    }
    m_ds->open();
}

// If saving or writing throws, the window stays open and the callback does not run, so the
// operator can correct the proposal and try again.
void TfrmAnalizaNecesar::generarePozitii() {
    {
        // The inner block ends the busy cursor before the window closes and the caller rereads its
        // document.
        BusyCursor busy;
        // a proposal still being typed is saved before the database reads it
        m_grid->commitEditor();
        // Checked after commitEditor, since the text of an open cell may itself put the dataset
        // into editing.
        if (m_ds->isEditing()) m_ds->post();
        SupplyNeedsService(*m_ds->connection()).writeLines(m_doc);
    }
    close();
    // The callback is optional; it runs last, when the new lines are already written.
    if (m_reread) m_reread();
}

QIR_REGISTER_WINDOW(TfrmAnalizaNecesar)

} // namespace qir
