/*
 * Runs the recipe search for a line and lets the operator choose one of the products found.
 * cautareReteta checks the line, has DisassemblyService fill temp_reteta, then reopens the list
 * and shows it modally. The list is a master and detail pair over that table: products above,
 * parts of the current product below. All steps use the PgConn connection, because a temporary
 * table is visible only to the connection that created it. setLine has to come before the list is
 * shown, since the association writes to that line.
 */
#include "production/service/FrmReteteDezasamblare.h"
#include "production/WindowParts.h"
#include "production/service/DisassemblyService.h"
#include "app/door/WindowRegistry.h"
#include "core/Connection.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/grid/GridWidget.h"
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace qir {

TfrmReteteDezasamblare::TfrmReteteDezasamblare(QWidget* parent)
    : Form(QStringLiteral("frmReteteDezasamblare"), parent) {
    setTranslated(false); // its captions stay as designed in every language
    setWindowTitle(QStringLiteral("Retete dezasamblare"));
    // the search's table is a temporary one of the parts' connection
    Connection* c = roleConnection(ConnectionRole::PgConn);
    dsRetetaM.setParent(this);
    dsRetetaM.setObjectName(QStringLiteral("dsRetetaM"));
    dsRetetaM.setConnection(c);
    dsRetetaM.setSql(QStringLiteral("select distinct articol from temp_reteta order by articol;"));
    dsReteta.setParent(this);
    dsReteta.setObjectName(QStringLiteral("dsReteta"));
    dsReteta.setConnection(c);
    dsReteta.setSql(QStringLiteral("select * from temp_reteta where articol = :articol order by piesa_recuperata"));
    // Links the parts to the current product: articol of the product row fills :articol of the
    // parts query.
    dsReteta.setMaster(&dsRetetaM, {{QStringLiteral("articol"), QStringLiteral("articol")}}, false);

    auto* root = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* asociere = production::button(this, QStringLiteral("Asociere Reteta"), QStringLiteral("btnAsociereReteta"));
    connect(asociere, &QPushButton::clicked, this, [this] { runGuarded([this] { asociereReteta(); }); });
    bar->addWidget(asociere);
    bar->addStretch();
    root->addLayout(bar);
    auto* gM =
        production::gridOver(this, &dsRetetaM, QStringLiteral("gridRetetaM"), QStringList{QStringLiteral("articol")});
    gM->setReadOnly(true);
    root->addWidget(gM, 1);
    auto* gD =
        production::gridOver(this, &dsReteta, QStringLiteral("gridReteta"),
                             {{QStringLiteral("piesa_recuperata"), QStringLiteral("piesa_recuperata")},
                              {QStringLiteral("cant_recuperata"), QStringLiteral("cant")},
                              {QStringLiteral("val_unitara_recuperata"), QStringLiteral("val_unitara_recuperata")},
                              {QStringLiteral("proc_din_val_articol"), QStringLiteral("proc_din_val_articol")}});
    gD->setReadOnly(true);
    root->addWidget(gD, 2);
    resize(640, 480);
}

// Only stores the target; nothing is read or written until asociereReteta.
void TfrmReteteDezasamblare::setLine(const DocumentLineRef& line, const QString& emitent) {
    m_line = line;
    m_emitent = emitent;
}

// The parts are closed before the products and opened after them, because their parameter comes
// from the first product. With no product the parameter is null, "articol = null" matches no row,
// and the result is false.
bool TfrmReteteDezasamblare::reopen() {
    dsReteta.close();
    dsRetetaM.close();
    dsRetetaM.open();
    dsReteta.setParam(QStringLiteral("articol"),
                      dsRetetaM.isEmpty() ? Value() : dsRetetaM.value(QStringLiteral("articol")));
    dsReteta.open();
    return !dsReteta.isEmpty();
}

bool TfrmReteteDezasamblare::asociereReteta() {
    if (!dsRetetaM.isActive() || dsRetetaM.isEmpty()) return false;
    {
        BusyCursor busy;
        // Uses the list's own connection, the one that holds the recipe rows. If the call throws,
        // done() is not reached and the list stays open.
        DisassemblyService(*dsRetetaM.connection())
            .associateRecipe(m_line, dsRetetaM.value(QStringLiteral("articol")), m_emitent);
    }
    done(QDialog::Accepted);
    return true;
}

RecipeSearch cautareReteta(const DocumentLineRef& line, const QString& grupaArticol, const Value& cantLinie) {
    TfrmReteteDezasamblare& list = form<TfrmReteteDezasamblare>();
    DisassemblyService svc(*list.roleConnection(ConnectionRole::PgConn));
    const auto part = svc.firstPart(line);
    // The pair is the standard part and the real part of the line's first row. P1 with P1 means
    // nothing has been chosen yet and the search goes on; P1 with R7 refuses it. A line without
    // parts is searched too.
    if (part && part->first != part->second) {
        dialogs().message(QStringLiteral("Piesa standard diferita de  piesa reala la pozitia ") + part->first);
        return RecipeSearch::Refused;
    }
    {
        BusyCursor busy;
        svc.searchRecipes(grupaArticol);
    }
    if (!list.reopen()) {
        dialogs().message(QStringLiteral("Nu exista retete asociate grupei de produse ") + grupaArticol);
        return RecipeSearch::NoRecipe;
    }
    list.setLine(line, list.profile().gEmitent);
    list.showModal();
    // Runs after the list is closed and ignores how it was closed. A null quantity leaves the
    // parts' quantities alone.
    if (!cantLinie.isNull()) svc.setRecoveredQuantity(line, cantLinie);
    return RecipeSearch::Shown;
}

QIR_REGISTER_WINDOW(TfrmReteteDezasamblare)

} // namespace qir
