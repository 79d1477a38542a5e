/*
 * Builds a small pick list of work points and extends it with a "Cancel" button and its own hints
 * on the navigator. The constructor works on widgets the base class has already made, so it finds
 * them by their place in the layout and by a property instead of creating them. "Cancel" closes
 * the window as rejected, which sets it apart from a choice made with "OK".
 */
#include "masterdata/company/FrmEu_punct_lucru_lookup.h"
#include "app/door/WindowRegistry.h"
#include "core/grid/GridWidget.h"
#include <QBoxLayout>
#include <QPushButton>
#include <QToolButton>

namespace qir {

static CodeListSpec windowSpec() {
    CodeListSpec s(QStringLiteral("frmEu_punct_lucru_lookup"), QStringLiteral("Puncte de lucru"),
                   QStringLiteral("Eu_punct_lucru_lookup"), QStringLiteral("eu_punct_lucru"),
                   {QStringLiteral("eu_punct_lucru")});
    // The query has no condition on `discontinued`, so inactive work points are listed as well.
    s.sql = QStringLiteral("select * from eu_punct_lucru order by eu_punct_lucru");
    s.role = ConnectionRole::ConQIR;
    s.columns = {{QStringLiteral("eu_punct_lucru"), QStringLiteral("eu_punct_lucru"), 50}};
    s.inactiv = InactivFilter::None;
    s.translate = false;
    s.closing = ClosingCheck::None;
    s.helpLabel = false;
    s.okCaption = QStringLiteral("OK");
    return s;
}

TfrmEu_punct_lucru_lookup::TfrmEu_punct_lucru_lookup(QWidget* parent) : TCodeListWindow(windowSpec(), parent) {
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // Qt makes push buttons in a dialog auto-default, and Enter could then press "Cancel"; this
    // turns that off.
    cancel->setAutoDefault(false);
    // beside "OK", in the row of buttons under the grid
    auto* root = qobject_cast<QBoxLayout*>(layout());
    // Either cast gives null when the layout is not a box, and layout() gives null when the last
    // item is a widget. In those cases the button goes to the top bar, so the window has a
    // "Cancel" either way.
    auto* buttons = root ? qobject_cast<QBoxLayout*>(root->itemAt(root->count() - 1)->layout()) : nullptr;
    if (buttons)
        buttons->addWidget(cancel);
    else
        topBar()->addWidget(cancel);
    connect(cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    static const QHash<unsigned, QString> hints = {{grid::NavFirst, QStringLiteral("Prima inregistrare")},
                                                   {grid::NavPrior, QStringLiteral("Inregistrarea anterioara")},
                                                   {grid::NavNext, QStringLiteral("Inregistrarea urmatoare")},
                                                   {grid::NavLast, QStringLiteral("Ultima inregistrare")},
                                                   {grid::NavInsert, QStringLiteral("Adaugare")},
                                                   {grid::NavDelete, QStringLiteral("Stergere")},
                                                   {grid::NavEdit, QStringLiteral("Modificare")},
                                                   {grid::NavPost, QStringLiteral("Salvare")},
                                                   {grid::NavCancel, QStringLiteral("Anulare")},
                                                   {grid::NavRefresh, QStringLiteral("Refresh")}};
    // The search finds tool buttons at any depth inside the grid widget. A button without the
    // `navButton` property reads as 0, and one whose number is not in the table keeps the hint it
    // had.
    for (QToolButton* b : gridWidget().findChildren<QToolButton*>()) {
        const unsigned nav = b->property("navButton").toUInt();
        if (hints.contains(nav)) b->setToolTip(hints.value(nav));
    }
}

QIR_REGISTER_WINDOW(TfrmEu_punct_lucru_lookup)

} // namespace qir
