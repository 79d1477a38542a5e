#include "production/service/FrmReteteDezasamblare.h"
#include "production/WindowParts.h"
#include "app/WindowRegistry.h"
#include "core/Connection.h"
#include "core/Dialogs.h"
#include "core/Params.h"
#include "core/Result.h"
#include "core/Session.h"
#include "core/SqlCatalog.h"
#include "core/grid/GridWidget.h"
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace qir {

namespace {
const QString kPiese = QStringLiteral(
    "select piesa_standard, piesa_recuperata from doc_poz_piese_recuperate where data_doc = :data_doc and tip_doc = "
    ":tip_doc and nr_doc = :nr_doc and scv = :scv order by piesa_standard, piesa_recuperata, este_defecta");
const QString kCautare = QStringLiteral("select o_productie_cautare_reteta(:grupa_articol)");
const QString kAsociere = QStringLiteral(
    "select o_productie_asociere_reteta(:pdata_doc, :ptip_doc, :pnr_doc, :pscv, :particol, :pemitent)");
const QString kCantitate = QStringLiteral(
    "update doc_poz_piese_recuperate set cant_recuperata = :pcant where data_doc = :pdata_doc and tip_doc = "
    ":ptip_doc and nr_doc = :pnr_doc and scv = :pscv");
QIR_SQL_STATEMENT("production", "retete/piese", kPiese)
QIR_SQL_STATEMENT("production", "retete/o_productie_cautare_reteta", kCautare, "o_productie_cautare_reteta")
QIR_SQL_STATEMENT("production", "retete/o_productie_asociere_reteta", kAsociere, "o_productie_asociere_reteta")
QIR_SQL_STATEMENT("production", "retete/cantitate", kCantitate)

Params linePrefixed(const DocumentLineRef& l) {
    return Params{{QStringLiteral("pdata_doc"), Value(l.dataDoc)},
                  {QStringLiteral("ptip_doc"), Value(l.tipDoc)},
                  {QStringLiteral("pnr_doc"), Value(l.nrDoc)},
                  {QStringLiteral("pscv"), Value(l.scv)}};
}
} // namespace

TfrmReteteDezasamblare::TfrmReteteDezasamblare(QWidget* parent)
    : Form(QStringLiteral("frmReteteDezasamblare"), parent) {
    setTranslated(false);   // its captions stay as designed in every language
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
    dsReteta.setMaster(&dsRetetaM, {{QStringLiteral("articol"), QStringLiteral("articol")}}, false);

    auto* root = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* asociere = production::button(this, QStringLiteral("Asociere Reteta"), QStringLiteral("btnAsociereReteta"));
    connect(asociere, &QPushButton::clicked, this, [this] { runGuarded([this] { asociereReteta(); }); });
    bar->addWidget(asociere);
    bar->addStretch();
    root->addLayout(bar);
    auto* gM = production::gridOver(this, &dsRetetaM, QStringLiteral("gridRetetaM"), QStringList{QStringLiteral("articol")});
    gM->setReadOnly(true);
    root->addWidget(gM, 1);
    auto* gD = production::gridOver(this, &dsReteta, QStringLiteral("gridReteta"),
                                    {{QStringLiteral("piesa_recuperata"), QStringLiteral("piesa_recuperata")},
                                     {QStringLiteral("cant_recuperata"), QStringLiteral("cant")},
                                     {QStringLiteral("val_unitara_recuperata"), QStringLiteral("val_unitara_recuperata")},
                                     {QStringLiteral("proc_din_val_articol"), QStringLiteral("proc_din_val_articol")}});
    gD->setReadOnly(true);
    root->addWidget(gD, 2);
    resize(640, 480);
}

void TfrmReteteDezasamblare::setLine(const DocumentLineRef& line, const QString& emitent) {
    m_line = line;
    m_emitent = emitent;
}

bool TfrmReteteDezasamblare::reopen() {
    dsReteta.close();
    dsRetetaM.close();
    dsRetetaM.open();
    dsReteta.setParam(QStringLiteral("articol"), dsRetetaM.isEmpty() ? Value() : dsRetetaM.value(QStringLiteral("articol")));
    dsReteta.open();
    return !dsReteta.isEmpty();
}

bool TfrmReteteDezasamblare::asociereReteta() {
    if (!dsRetetaM.isActive() || dsRetetaM.isEmpty()) return false;
    Params p = linePrefixed(m_line);
    p.set(QStringLiteral("particol"), dsRetetaM.value(QStringLiteral("articol")));
    p.set(QStringLiteral("pemitent"), Value(m_emitent));
    {
        BusyCursor busy;
        dsRetetaM.connection()->scalar(kAsociere, p);
    }
    done(QDialog::Accepted);
    return true;
}

RecipeSearch cautareReteta(const DocumentLineRef& line, const QString& grupaArticol, const Value& cantLinie) {
    TfrmReteteDezasamblare& list = form<TfrmReteteDezasamblare>();
    Connection& conn = *list.dsRetetaM.connection();
    const Result parts = conn.exec(kPiese, Params{{QStringLiteral("data_doc"), Value(line.dataDoc)},
                                                  {QStringLiteral("tip_doc"), Value(line.tipDoc)},
                                                  {QStringLiteral("nr_doc"), Value(line.nrDoc)},
                                                  {QStringLiteral("scv"), Value(line.scv)}});
    if (parts.rowCount() > 0 && parts.value(0, 0).asString() != parts.value(0, 1).asString()) {
        dialogs().message(QStringLiteral("Piesa standard diferita de  piesa reala la pozitia ") +
                          parts.value(0, 0).asString());
        return RecipeSearch::Refused;
    }
    {
        BusyCursor busy;
        conn.scalar(kCautare, Params{{QStringLiteral("grupa_articol"), Value(grupaArticol)}});
    }
    if (!list.reopen()) {
        dialogs().message(QStringLiteral("Nu exista retete asociate grupei de produse ") + grupaArticol);
        return RecipeSearch::NoRecipe;
    }
    list.setLine(line, list.profile().gEmitent);
    list.showModal();
    if (!cantLinie.isNull()) {
        Params p = linePrefixed(line);
        p.set(QStringLiteral("pcant"), cantLinie);
        conn.execCommand(kCantitate, p);
    }
    return RecipeSearch::Shown;
}

QIR_REGISTER_WINDOW(TfrmReteteDezasamblare)

} // namespace qir
