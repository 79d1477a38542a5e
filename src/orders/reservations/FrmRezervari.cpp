/*
 * Shows what an order has reserved and what it still has to reserve, in two grids filled by SQL
 * for one order key. setOrder() supplies that key. In the first window a pop-up action cancels the
 * reservation of the current line through ClientOrderService, then re-reads the grid and notifies
 * the opener through afterChange.
 */
#include "orders/reservations/FrmRezervari.h"
#include "app/door/WindowRegistry.h"
#include "core/Dataset.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/SqlCatalog.h"
#include "core/grid/GridWidget.h"
#include "orders/ClientOrderService.h"
#include <QAction>
#include <QTreeView>

namespace qir {

QIR_REGISTER_WINDOW(TfrmClientRezervareStoc)
QIR_REGISTER_WINDOW(TfrmRestDeRezervat)

namespace {
// Sorted by order line first and by receipt second, so the rows of a line held by several receipt
// lines stand together.
const QString kReservations =
    QStringLiteral("select * from doc_poz_rez where data_doc = :pdata_doc and tip_doc = :ptip_doc and "
                   "nr_doc = :pnr_doc order by scv, data_doc_i, nr_doc_i, scv_i");
// The order's key is in data_cmd, tip_cmd and nr_cmd here, but the parameters keep the names used
// in kReservations. The view also has its own data_doc, tip_doc and nr_doc, which the grid shows,
// so the two sets must not be swapped.
const QString kRest = QStringLiteral("select distinct * from view_rest_de_rezervat_cmd where data_cmd = :pdata_doc "
                                     "and tip_cmd = :ptip_doc and nr_cmd = :pnr_doc order by scv");
QIR_SQL_STATEMENT("orders", "frmClientRezervareStoc/dsdoc_poz_rez", kReservations)
QIR_SQL_STATEMENT("orders", "frmRestDeRezervat/dsrest_de_rezervat_cmd", kRest)

} // namespace

TfrmClientRezervareStoc::TfrmClientRezervareStoc()
    : TOrderKeyGrid(QStringLiteral("frmClientRezervareStoc"), QStringLiteral("Rezervari curente"), kReservations,
                    {{"articol", "Articol"},
                     {"cant_rez_initial", "CantRezervata"},
                     {"cant_rez_sold", "CantRezervataSold"},
                     {"data_doc_i", "DataDocI"},
                     {"tip_doc_i", "TipDocI"},
                     {"nr_doc_i", "NrDocI"},
                     {"scv_i", "ScvI"}}) {
    m_cancelLine = new QAction(QStringLiteral("Anuleaza Rezervarea pozitiei"), this);
    m_cancelLine->setObjectName(QStringLiteral("AnuleazaRezervareaPozitiei"));
    connect(m_cancelLine, &QAction::triggered, this, [this] { runGuarded([this] { anuleazaRezervareaPozitiei(); }); });
    if (auto* view = gridWidget().findChild<QTreeView*>()) {
        view->addAction(m_cancelLine);
        // With this policy Qt builds the pop-up from the actions added to the view, so adding the
        // action and setting the policy belong together.
        view->setContextMenuPolicy(Qt::ActionsContextMenu);
    }
}

void TfrmClientRezervareStoc::setOrder(const DocumentKey& k) {
    // Kept as well as passed on, because cancelling needs the whole order key while the current
    // row is asked only for scv.
    m_key = k;
    setOrderKey(k);
}

void TfrmClientRezervareStoc::anuleazaRezervareaPozitiei() {
    Dataset& d = dataset();
    if (!d.isActive() || d.isEmpty()) return;
    const int scv = d.value(QStringLiteral("scv")).asInt();
    try {
        BusyCursor busy;
        ClientOrderService(*d.connection()).cancelLineReservation(m_key, scv, profile().gEmitent);
    } catch (const DbError& e) {
        // The busy cursor went out of scope with the try block, before this message opens. The
        // error ends here, so the refresh and afterChange below run after a refusal too.
        dialogs().message(e.message(), MessageKind::Error);
    }
    d.refresh();
    if (afterChange) afterChange();
}

TfrmRestDeRezervat::TfrmRestDeRezervat()
    : TOrderKeyGrid(QStringLiteral("frmRestDeRezervat"), QStringLiteral("Produse din Comanda Nerezervate"), kRest,
                    {{"articol", "articol"},
                     {"cant_nerezervata", "nerez"},
                     {"cant_sold", "alte_rez"},
                     {"partener", "client"},
                     {"data_livrare", "data_livrare"},
                     {"data_doc", "data_doc"},
                     {"nr_doc", "nr_doc"},
                     {"scv", "scv"},
                     {"tip_doc", "tip_doc"}}) {
    setTranslated(false);
}

void TfrmRestDeRezervat::setOrder(const DocumentKey& k) { setOrderKey(k); }

} // namespace qir
