/*
 * Shows the answers of two database functions about one document, in one window for stock and one
 * for prices. The caller fills pDataDoc, pTipDoc and pNrDoc before showing either window, and
 * FormShow turns them into the title and the query parameters. The stock window keeps two linked
 * datasets, the equivalents following the current stock row. The price window works on rows held
 * in memory, where the ticks are gathered and sent to the database in a single call, after which
 * the rows are read again.
 */
#include "orders/checks/FrmVerificariDoc.h"
#include "app/families/WindowDataset.h"
#include "app/door/WindowRegistry.h"
#include "core/ConnectionRole.h"
#include "core/Connection.h"
#include "core/Dataset.h"
#include "core/Dialogs.h"
#include "core/SqlCatalog.h"
#include "core/grid/GridWidget.h"
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qir {

QIR_REGISTER_WINDOW(TfrmVerifStocDoc)
QIR_REGISTER_WINDOW(TfrmDocVerificaPret)

namespace {
const QString kStock = QStringLiteral("select * from o_doc_verif_stoc(:pDataDoc, :pTipDoc, :pNrDoc)");
const QString kEquivalents =
    QStringLiteral("select * from o_art_echivalente(:articol, :gr_echivalent_ps, :pMagazieSursa)");
// selectabil is selected twice: the copy named selectat becomes the editable tick, so the ticks
// start from the database's proposal while the original column stays unchanged beside it.
const QString kPrices = QStringLiteral("select *, selectabil as selectat from o_doc_verifica_pret(:d, :t, :n)");
const QString kAdopt = QStringLiteral("select o_doc_adopta_pret_politica(:d, :t, :n, :scv::integer[])");
QIR_SQL_STATEMENT("orders", "frmVerifStocDoc/dsVerifStocDoc", kStock)
QIR_SQL_STATEMENT("orders", "frmVerifStocDoc/dsArtEchivalente", kEquivalents)
QIR_SQL_STATEMENT("orders", "frmDocVerificaPret/dsVerificaPret", kPrices)
QIR_SQL_STATEMENT("orders", "frmDocVerificaPret/o_doc_adopta_pret_politica", kAdopt, "o_doc_adopta_pret_politica")

QString keyText(const QString& tip, const QString& nr, const QDateTime& d) {
    return tip + QStringLiteral(", nr.Doc ") + nr + QStringLiteral(" din ") + d.toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

TfrmVerifStocDoc::TfrmVerifStocDoc() : Form(QStringLiteral("frmVerifStocDoc")) {
    setWindowTitle(QStringLiteral("Verificare stoc document"));
    m_stock = windowDataset(*this, QStringLiteral("dsVerifStocDoc"), kStock);
    m_echiv = windowDataset(*this, QStringLiteral("dsArtEchivalente"), kEquivalents);
    // Each pair names a parameter of the equivalents query and the stock column that feeds it;
    // only the warehouse differs in name, pMagazieSursa taking magazie_sursa.
    m_echiv->setMaster(m_stock,
                       {{QStringLiteral("articol"), QStringLiteral("articol")},
                        {QStringLiteral("gr_echivalent_ps"), QStringLiteral("gr_echivalent_ps")},
                        {QStringLiteral("pMagazieSursa"), QStringLiteral("magazie_sursa")}},
                       true);
    auto* root = new QVBoxLayout(this);
    m_title = new QLabel(this);
    root->addWidget(m_title);
    root->addWidget(readOnlyGrid(this, m_stock, QStringLiteral("gridVerifStocDoc"),
                                 {{"articol", "Articol"},
                                  {"cant_doc", "CantDoc"},
                                  {"cant_disponibil", "CantDisponibil"},
                                  {"cant_lipsa", "CantLipsa"},
                                  {"are_echiv", "AreEchivalent"}}),
                    2);
    root->addWidget(new QLabel(QStringLiteral("Articole echivalente"), this));
    root->addWidget(
        readOnlyGrid(this, m_echiv, QStringLiteral("gridArtEchivalente"),
                     {{"articol", "Articol"}, {"cod_bare", "CodBare"}, {"cant_disponibil", "CantDisponibil"}}),
        1);
    resize(700, 500);
}

QString TfrmVerifStocDoc::title() const { return m_title->text(); }

// Both datasets are closed before the parameters change, so nothing from an earlier document
// stays. The stock has to open first because the equivalents' parameters are read from its current
// row.
void TfrmVerifStocDoc::FormShow() {
    m_title->setText(keyText(pTipDoc, pNrDoc, pDataDoc));
    m_stock->close();
    m_echiv->close();
    m_stock->setParam(QStringLiteral("pDataDoc"), Value(pDataDoc.date()));
    m_stock->setParam(QStringLiteral("pTipDoc"), Value(pTipDoc));
    m_stock->setParam(QStringLiteral("pNrDoc"), Value(pNrDoc));
    m_stock->open();
    m_echiv->setParam(QStringLiteral("articol"), m_stock->value(QStringLiteral("articol")));
    m_echiv->setParam(QStringLiteral("gr_echivalent_ps"), m_stock->value(QStringLiteral("gr_echivalent_ps")));
    m_echiv->setParam(QStringLiteral("pMagazieSursa"), m_stock->value(QStringLiteral("magazie_sursa")));
    m_echiv->open();
}

// Closes in the reverse order of opening, so the equivalents do not stay open on a closed stock
// dataset.
void TfrmVerifStocDoc::FormClose() {
    m_echiv->close();
    m_stock->close();
}

TfrmDocVerificaPret::TfrmDocVerificaPret() : Form(QStringLiteral("frmDocVerificaPret")) {
    setWindowTitle(QStringLiteral("Verificare preturi"));
    // Created without a connection: reload runs the query itself and loads the result, so ticking
    // a row changes memory only and writes nothing to the database.
    m_ds = new Dataset(nullptr, this);
    m_ds->setObjectName(QStringLiteral("dsVerificaPret"));
    auto* root = new QVBoxLayout(this);
    m_title = new QLabel(this);
    root->addWidget(m_title);
    m_grid = new grid::GridWidget(this);
    m_grid->setObjectName(QStringLiteral("gridVerificaPret"));
    m_grid->setDataset(m_ds, false);
    for (const auto& [f, cap] :
         QList<QPair<const char*, const char*>>{{"scv", "Scv"},
                                                {"articol", "Articol"},
                                                {"um", "UM"},
                                                {"pret", "Pret"},
                                                {"selectat", "Selectat"},
                                                {"ppolitica_pret", "PoliticaPret"},
                                                {"ppret_vanz_fara_tva_lei", "PretPolitica"},
                                                {"ppret_vanz_fara_tva_moneda", "PretPoliticaMoneda"},
                                                {"perr", "Eroare"},
                                                {"selectabil", "Selectabil"}})
        m_grid->grid().addColumn(QString::fromLatin1(f), QString::fromLatin1(cap));
    emit m_grid->grid().columnsChanged();
    root->addWidget(m_grid, 1);
    auto* b = commandButton(this, QStringLiteral("Modifica preturi la pozitiile selectate"),
                            QStringLiteral("btnModificaPreturi"), [this] { modificaPreturi(); });
    root->addWidget(b, 0, Qt::AlignLeft);
    resize(800, 450);
}

QString TfrmDocVerificaPret::title() const { return m_title->text(); }

void TfrmDocVerificaPret::reload() {
    Connection* c = roleConnection(ConnectionRole::PgConn);
    const Result r = c->exec(kPrices, {{QStringLiteral("d"), Value(pDataDoc.date())},
                                       {QStringLiteral("t"), Value(pTipDoc)},
                                       {QStringLiteral("n"), Value(pNrDoc)}});
    m_ds->close();
    m_ds->loadFromResult(r);
    // Runs after the load because it goes through the fields the result brought; it leaves
    // selectat as the one column the operator can change.
    for (const QString& f : m_ds->fieldNames())
        if (f != QLatin1String("selectat")) m_ds->setReadOnly(f);
}

void TfrmDocVerificaPret::FormShow() {
    m_title->setText(keyText(pTipDoc, pNrDoc, pDataDoc));
    reload();
}

bool TfrmDocVerificaPret::modificaPreturi() {
    // Posts a row still being edited, so that a tick just set on it is counted in the loop.
    if (m_ds->isEditing()) m_ds->post();
    QStringList scv;
    for (m_ds->first(); !m_ds->eof(); m_ds->next()) {
        if (m_ds->asBool(QStringLiteral("selectat"))) scv << m_ds->asString(QStringLiteral("scv"));
    }
    // With nothing ticked the database is not called, the rows are not reloaded and afterChange
    // does not run.
    if (scv.isEmpty()) return false;
    {
        // The block ends the busy cursor before afterChange and reload run. An exception from the
        // call leaves the method here, so neither of them runs after a failed change.
        BusyCursor busy;
        roleConnection(ConnectionRole::PgConn)
            ->exec(kAdopt,
                   {{QStringLiteral("d"), Value(pDataDoc.date())},
                    {QStringLiteral("t"), Value(pTipDoc)},
                    {QStringLiteral("n"), Value(pNrDoc)},
                    {QStringLiteral("scv"), Value(QLatin1Char('{') + scv.join(QLatin1Char(',')) + QLatin1Char('}'))}});
    }
    if (afterChange) afterChange();
    reload();
    return true;
}

} // namespace qir
