#include "stock/nir/FrmNIRScaderiUlterioare.h"
#include "stock/StockGrid.h"
#include "app/door/WindowRegistry.h"
#include "app/families/GridButtons.h"
#include "core/Dataset.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/ConnectionRole.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "stock/nir/FrmNIR.h"
#include "stock/nir/ReceiptService.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace qir {

namespace {
bool sameKey(const DocumentKey& a, const DocumentKey& b) {
    return a.dataDoc == b.dataDoc && a.tipDoc == b.tipDoc && a.nrDoc == b.nrDoc;
}
} // namespace

TfrmNIR_ScaderiUlterioare::TfrmNIR_ScaderiUlterioare() : Form(QStringLiteral("frmNIR_ScaderiUlterioare")) {
    setWindowTitle(QStringLiteral("NIR - scaderi ulterioare"));
    Connection* c = roleConnection(ConnectionRole::ConQIR);
    m_ds = new Dataset(c, QStringLiteral(R"(
select data_doc, tip_doc, nr_doc, data_crono, data_stoc, rol
  from o_nir_scaderi_ulterioare(:pdata_doc_initial, :ptip_doc_initial, :pnr_doc_initial)
 order by data_crono, data_doc, tip_doc, nr_doc)"),
                       this);
    m_ds->setObjectName(QStringLiteral("dsschema_documente"));

    auto* root = new QVBoxLayout(this);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("lblNir"));
    root->addWidget(m_title);
    m_grid = fieldGrid(this, m_ds, "gridSchemaDocumente", {"data_doc", "tip_doc", "nr_doc", "data_crono", "data_stoc"});
    m_grid->setReadOnly(true);
    m_grid->setFilterRowVisible(true);
    root->addWidget(m_grid, 1);

    auto* bar = new QHBoxLayout;
    auto* undo = new QPushButton(QStringLiteral("Anulari Operari Stoc"), this);
    undo->setObjectName(QStringLiteral("btnAnulariOperariStoc"));
    undo->setAutoDefault(false);
    connect(undo, &QPushButton::clicked, this, [this] { runGuarded([this] { anulariOperariStoc(); }); });
    bar->addWidget(undo);
    addExportButtons(this, bar, m_grid, QStringLiteral("lblExportString"),
                     {.exportGrid = QStringLiteral("E&xportGrid"),
                      .open = QStringLiteral("&Deschide"),
                      .lastFile = QStringLiteral("Ultimul Fisier Exportat:")});
    addLayoutButton(this, bar, m_grid, QStringLiteral("scaderi_pe_nir"));
    root->addLayout(bar);
}

void TfrmNIR_ScaderiUlterioare::showOn(const DocumentKey& nir) {
    m_nir = nir;
    if (isVisible())
        reopen();
    else
        showForm();
}

void TfrmNIR_ScaderiUlterioare::reopen() {
    m_title->setText(
        QStringLiteral("NIR %1 din %2").arg(m_nir.nrDoc, m_nir.dataDoc.toString(QStringLiteral("dd.MM.yyyy"))));
    m_ds->close();
    m_ds->setParam(QStringLiteral("pdata_doc_initial"), m_nir.dataDoc);
    m_ds->setParam(QStringLiteral("ptip_doc_initial"), m_nir.tipDoc);
    m_ds->setParam(QStringLiteral("pnr_doc_initial"), m_nir.nrDoc);
    m_ds->open();
}

void TfrmNIR_ScaderiUlterioare::FormShow() { reopen(); }

void TfrmNIR_ScaderiUlterioare::FormClose() { m_ds->close(); }

// The whole undo is one statement: the database locks the note, reads the
// documents involved at that moment and refuses everything when they are no
// longer the ones listed (the list is then read again for the operator to
// look at) or when one of them cannot be undone (a closed period, goods
// given back and taken since).
void TfrmNIR_ScaderiUlterioare::anulariOperariStoc() {
    if (m_nir.nrDoc.isEmpty()) return;
    if (!dialogs().question(
            QStringLiteral("Se anuleaza operarea in stoc a documentelor din lista si se sterg "
                           "pozitiile NIR-urilor din lista (inclusiv ale NIR-ului curent). Continuati?")))
        return;
    QList<DocumentKey> shown;
    for (int r = 0; r < m_ds->recordCount(); ++r)
        shown << DocumentKey{m_ds->valueAt(r, QStringLiteral("data_doc")).asDate(),
                             m_ds->valueAt(r, QStringLiteral("tip_doc")).asString(),
                             m_ds->valueAt(r, QStringLiteral("nr_doc")).asString()};
    ReceiptService::LaterDecreasesUndone n;
    try {
        BusyCursor busy;
        n = ReceiptService(*m_ds->connection()).undoLaterDecreases(m_nir, profile().gEmitent, shown);
    } catch (const DbError&) {
        reopen();
        throw;
    }
    dialogs().message(QStringLiteral("Numar documente indirecte dezoperate stoc = ") + QString::number(n.indirect));
    dialogs().message(QStringLiteral("Numar documente directe dezoperate stoc = ") + QString::number(n.direct));
    reopen();
    // the receipt editor, on the note or on another receipt of the list, reads
    // it again: its operation and its lines are gone (an edit pending there is
    // the operator's to save or drop first: the editor's guard tells him)
    if (auto* ed = existingForm<TfrmNIR>(); ed && ed->hasDocument()) {
        const DocumentKey here = ed->key();
        if (sameKey(here, m_nir) ||
            std::any_of(shown.cbegin(), shown.cend(), [&](const DocumentKey& k) { return sameKey(here, k); }))
            ed->rereadDocument();
    }
}

QIR_REGISTER_WINDOW(TfrmNIR_ScaderiUlterioare)

} // namespace qir
