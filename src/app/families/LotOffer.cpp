/*
 * Shows the stock lots offered for one document line and lets the operator type the quantity
 * needed from them. The caller makes the dataset and the panel once, then hands both to
 * openLotOffer to fill them for a line. lotOfferPending is the question to ask before using the
 * quantities, since a row still in edit is not yet posted.
 */
#include "app/families/LotOffer.h"
#include "core/Dialogs.h"
#include "core/Dataset.h"
#include "core/grid/GridWidget.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace qir {

Dataset* lotOfferDataset(Connection* conn, const QString& sql, QWidget* owner) {
    auto* ds = new Dataset(conn, sql, owner);
    ds->setObjectName(QStringLiteral("dsOferta"));
    ds->setUpdateTable(QStringLiteral("aoferta_stoc_pe_lot"), {QStringLiteral("id")});
    return ds;
}

LotOfferPanel addLotOfferPanel(QWidget* owner, QVBoxLayout* root) {
    LotOfferPanel p;
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Articol"), owner));
    p.articol = new QLineEdit(owner);
    p.articol->setReadOnly(true);
    top->addWidget(p.articol, 1);
    top->addWidget(new QLabel(QStringLiteral("Scv"), owner));
    p.scv = new QLineEdit(owner);
    p.scv->setReadOnly(true);
    top->addWidget(p.scv);
    root->addLayout(top);
    p.grid = new grid::GridWidget(owner);
    p.grid->setObjectName(QStringLiteral("cxGridOferta"));
    p.grid->setAppendAllowed(false);
    root->addWidget(p.grid, 1);
    return p;
}

void openLotOffer(const LotOfferPanel& p, Dataset& ds, const QString& articol, int scv,
                  const std::function<void()>& prepare, const QString& sumFormat) {
    p.articol->setText(articol);
    p.scv->setText(QString::number(scv));
    // Closed before prepare() and opened after it, so the grid reads the rows as prepare() left
    // them and not those of an earlier line.
    if (ds.isActive()) ds.close();
    prepare();
    ds.open();
    for (const QString& f : ds.fieldNames())
        if (f != QLatin1String("cant_necesar")) ds.setReadOnly(f);
    p.grid->setDataset(&ds, true);
    if (auto* c = p.grid->grid().column(QStringLiteral("id"))) c->visible = false;
    // The same panel can be opened for another line; without clearing, each call would add one
    // more sum to the footer.
    p.grid->grid().footerSummaries().clear();
    p.grid->grid().addFooterSummary(QStringLiteral("cant_necesar"), grid::SummaryKind::Sum, sumFormat);
}

// True means stop: the message has been shown and the caller should go no further.
bool lotOfferPending(const LotOfferPanel& p, Dataset& ds) {
    if (!ds.isEditing()) return false;
    p.grid->setFocus();
    dialogs().message(QStringLiteral("Tastati Commit pentru cantitatea aleasa"));
    return true;
}

} // namespace qir
