/*
 * Shows the guarantee rows of one export invoice in an editable list, with a position label and a
 * re-read button. The editor's menu entry passes the invoice key, which is kept and bound to the
 * query at each re-read. A row being edited blocks both a change of invoice and a re-read, so
 * pending input is not dropped.
 */
#include "invoices/FrmGarInCont.h"
#include "app/families/DocEditorWindow.h"
#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"
#include "core/SqlCatalog.h"
#include "core/grid/GridWidget.h"
#include "core/DocumentKeyParams.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace qir {

namespace {

// The id settles the order of guarantees due on the same day, so rows keep their places between
// reads.
const QString kGarInCont = QStringLiteral(
    "select * from gar_in_cont where data_doc_com = :data_doc and tip_doc_com = :tip_doc and nr_doc_com = :nr_doc "
    "order by data_scadenta_gar, gar_in_cont_id");
QIR_SQL_STATEMENT("invoices", "dsGar_in_cont", kGarInCont)

CodeListSpec garInContSpec() {
    CodeListSpec s("frmGar_in_cont", "Garantii in Cont", "Gar_in_cont", "gar_in_cont", {"gar_in_cont_id"});
    s.sql = kGarInCont;
    s.columns = {{"data_doc_fin", "DataDocFin", 10},
                 {"tip_doc_fin", "TipDocFin", 7},
                 {"nr_doc_fin", "NrDocFin", 12},
                 {"val_mon_gar", "ValMonGar", 10},
                 {"data_scadenta_gar", "DataScadentaGar", 10},
                 {"data_repartizare", "DataRepartizare", 10}};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::ApasatiCommit;
    return s;
}

} // namespace

TfrmGar_in_cont::TfrmGar_in_cont() : TCodeListWindow(garInContSpec()) {
    // Masks the insert button out of the full navigator set; the other buttons stay.
    gridWidget().setNavigatorButtons(grid::NavAll & ~grid::NavInsert);
    m_position = new QLabel(this);
    m_position->setObjectName(QStringLiteral("lblInreg"));
    topBar()->addWidget(m_position);
    auto* q = new QPushButton(QStringLiteral("Query"), this);
    q->setObjectName(QStringLiteral("btnQuery"));
    connect(q, &QPushButton::clicked, this, [this] { runGuarded([this] { query(); }); });
    topBar()->addWidget(q);
    // Both events refresh the label: scrolling covers moves between rows, opening covers a fresh
    // result, including one without rows.
    ds().afterScroll += [this](Dataset&) { m_position->setText(positionText()); };
    ds().afterOpen += [this](Dataset&) { m_position->setText(positionText()); };
}

// recNo() counts from zero, hence the + 1: record 4 of 12 reads "Inreg. 5 din 12". A closed or
// empty dataset reads "Inreg. 0 din 0".
QString TfrmGar_in_cont::positionText() const {
    const Dataset& d = ds();
    if (!d.isActive() || d.isEmpty()) return QStringLiteral("Inreg. 0 din 0");
    return QStringLiteral("Inreg. %1 din %2").arg(d.recNo() + 1).arg(d.recordCount());
}

// The pending-row check comes before the key is replaced; otherwise the row in edit would stand
// under the key of another invoice. On refusal the window is brought up again with its old
// invoice.
void TfrmGar_in_cont::openOn(const DocumentKey& k) {
    if (isVisible() && ds().isEditing()) {
        dialogs().message(closeText());
        showForm();
        return;
    }
    m_key = k;
    if (isVisible()) reopen();
    showForm();
}

void TfrmGar_in_cont::query() { reopen(); }

void TfrmGar_in_cont::reopen() {
    // "Query" also comes through here, so pressing it during an edit leaves the row as it is.
    if (ds().isEditing()) return;
    bindDocumentKey(ds(), m_key);
    ds().close();
    ds().open();
}

namespace invoices {
void addGuaranteeInAccountEntry(DocEditorSpec& s) {
    s.menu.append({QStringLiteral("Garantii in Cont"), false, [](TDocEditorWindow& w) {
                       if (!w.hasDocument()) return;
                       form<TfrmGar_in_cont>().openOn(w.key());
                   }});
}
} // namespace invoices

QIR_REGISTER_WINDOW(TfrmGar_in_cont)

} // namespace qir
