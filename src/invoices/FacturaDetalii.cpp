/*
 * Builds the side windows that show or edit what hangs on a document: guarantees, subcontractors
 * with their payments, weights, markup and price-policy values, plus an editable list of
 * reservation operation kinds that also serves as a picker. The editable windows own their
 * datasets and open or re-read them in FormShow, so a document has to be set before the window is
 * shown. The others are query windows described by a spec, with their key bound as query
 * parameters before each load. Totals of the subcontractor window are computed in the database and
 * read again after saved changes.
 */
#include "invoices/FacturaDetalii.h"
#include "app/families/WindowDataset.h"
#include "invoices/DetailGrids.h"
#include "core/Session.h"
#include "app/services/HelpSite.h"
#include "app/door/WindowContracts.h"
#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "core/DocumentKeyParams.h"
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qir {

QIR_REGISTER_WINDOW(TfrmGarantie)
QIR_REGISTER_WINDOW(TfrmDoc_Subcontractor)
QIR_REGISTER_WINDOW(TfrmDetaliiTransport)
QIR_REGISTER_WINDOW(TfrmAdaosFactCI)
QIR_REGISTER_WINDOW(TfrmDiferentePoliticaPret)
QIR_REGISTER_WINDOW(TfrmToDoListTipOpRezervare)

namespace {

void setKey(Dataset& ds, const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc) {
    // Closed before the new key is bound, so that rows of the previous document do not remain
    // under the new parameters. The dataset stays closed; the window's FormShow opens it.
    if (ds.isActive()) ds.close();
    bindDocumentKey(ds, {dataDoc, tipDoc, nrDoc});
}

using invoices::addGrid;

} // namespace

// ---------------------------------------------------------------- guarantees

Decimal guaranteeVat(const Decimal& amount, const Decimal& procTva) {
    // The amount already contains the VAT, so the share is amount * rate / (rate + 100), rounded
    // half to even at two decimals. For 119 at a rate of 19 that is 2261 / 119 = 19.00; for 1000
    // it is 19000 / 119 = 159.66.
    const Decimal hundred = Decimal::parse(QStringLiteral("100"));
    // A rate of -100 would make the divisor zero, so it is answered before the division.
    if ((procTva + hundred).isZero()) return Decimal();
    return Decimal::divide(amount * procTva, procTva + hundred, 2, Decimal::Rounding::HalfEven);
}

TfrmGarantie::TfrmGarantie() : Form(QStringLiteral("frmGarantie")) {
    setWindowTitle(QStringLiteral("Garantii"));
    m_rate =
        windowDataset(*this, QStringLiteral("dsDoc_scadenta_gar"),
                      QStringLiteral("select * from doc_scadenta_gar where data_doc = :data_doc and tip_doc = :tip_doc "
                                     "and nr_doc = :nr_doc order by data_scadenta_gar, doc_scadenta_gar_id"));
    // Rows are updated by their id, so the due date and the amounts can be edited without losing
    // track of the row.
    m_rate->setUpdateTable(QStringLiteral("doc_scadenta_gar"), {"doc_scadenta_gar_id"});
    // A row added in the grid takes its document key from the query's parameters. Without it the
    // row would belong to no document and would vanish at the next read.
    invoices::keyNewRowsFromParams(*m_rate, {"data_doc", "tip_doc", "nr_doc"});
    // the VAT contained follows the rate, and the amount while a rate is set
    connect(m_rate, &Dataset::fieldChanged, this, [this](const QString& f) {
        // Writing the VAT below raises this signal again, and the flag drops that nested call.
        // Changes to fields other than the rate and the amount are of no interest here.
        if (m_computing || (f != QLatin1String("proc_tva") && f != QLatin1String("val_mon_gar"))) return;
        const Value rate = m_rate->value(QStringLiteral("proc_tva"));
        // With no rate, or a negative one, a changed amount leaves the VAT as the operator typed
        // it. With a rate of 19, changing the amount from 119 to 238 moves the VAT from 19.00 to
        // 38.00.
        if (f == QLatin1String("val_mon_gar") && (rate.isNull() || rate.asDecimal().sign() < 0)) return;
        m_computing = true;
        m_rate->setValue(QStringLiteral("val_mon_gar_tva"),
                         guaranteeVat(m_rate->value(QStringLiteral("val_mon_gar")).asDecimal(), rate.asDecimal()));
        m_computing = false;
    });
    m_cont = windowDataset(*this, QStringLiteral("dsGar_in_cont"),
                           QStringLiteral("select * from gar_in_cont where data_doc_com = :data_doc and "
                                          "tip_doc_com = :tip_doc and nr_doc_com = :nr_doc order by data_scadenta_gar, "
                                          "gar_in_cont_id"));
    m_cont->setUpdateTable(QStringLiteral("gar_in_cont"), {"gar_in_cont_id"});
    // This table holds the invoice's key in columns ending in _com, while the parameters have the
    // plain names. The handler therefore maps each one by hand, where the guarantees above can use
    // the common helper.
    m_cont->onNewRecord += [](Dataset& d) {
        d.setValue(QStringLiteral("data_doc_com"), d.param(QStringLiteral("data_doc")));
        d.setValue(QStringLiteral("tip_doc_com"), d.param(QStringLiteral("tip_doc")));
        d.setValue(QStringLiteral("nr_doc_com"), d.param(QStringLiteral("nr_doc")));
    };

    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Total garantie"), this));
    m_total = new QLineEdit(this);
    m_total->setObjectName(QStringLiteral("edValMonGar"));
    // The total is the one passed to setDocument, not a sum of the rows below, so it cannot be
    // typed over and does not follow edits in the grid.
    m_total->setReadOnly(true);
    top->addWidget(m_total);
    top->addStretch();
    v->addLayout(top);
    v->addWidget(new QLabel(QStringLiteral("Garantii"), this));
    auto* g1 = addGrid(this, QStringLiteral("cxGridScadentaGar"), m_rate,
                       {"data_scadenta_gar", "val_mon_gar", "proc_tva", "val_mon_gar_tva"});
    // The column is looked up by name and may be absent, hence the test. Its button opens the rate
    // picker, guarded because the click arrives from the event loop.
    if (grid::GridColumn* c = g1->grid().column(QStringLiteral("proc_tva"))) {
        c->kind = grid::ColumnKind::Button;
        c->onButton = [this](grid::GridView&, int) { runGuarded([this] { pickProcTva(); }); };
    }
    v->addWidget(g1, 1);
    v->addWidget(new QLabel(QStringLiteral("Garantii blocate in cont"), this));
    v->addWidget(
        addGrid(this, QStringLiteral("cxGridGarInCont"), m_cont,
                {"data_doc_fin", "tip_doc_fin", "nr_doc_fin", "val_mon_gar", "data_scadenta_gar", "data_repartizare"}),
        1);
    watchDataset(m_rate, g1);
    watchDataset(m_cont, g1);
}

void TfrmGarantie::setDocument(const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc,
                               const Value& valMonGar) {
    // Both datasets are closed and bound to the new key here, but not read. The total is replaced
    // at once, and a null one gives an empty box instead of a zero.
    setKey(*m_rate, dataDoc, tipDoc, nrDoc);
    setKey(*m_cont, dataDoc, tipDoc, nrDoc);
    m_total->setText(valMonGar.isNull() ? QString() : valMonGar.asDecimal().normalized().toString());
}

QString TfrmGarantie::totalText() const { return m_total->text(); }

void TfrmGarantie::FormShow() {
    // Called at each show, so reopening the window brings the rows up to date.
    openOrRefresh(*m_rate);
    openOrRefresh(*m_cont);
}

// The chosen rate goes into the current row's proc_tva, and that change makes the constructor's
// handler recompute the VAT contained.
bool TfrmGarantie::pickProcTva() { return invoices::pickIntoRow(*m_rate, {win::TfrmTVA}, {{"proc_tva", "proc_tva"}}); }

// ---------------------------------------------------------------- subcontractors

TfrmDoc_Subcontractor::TfrmDoc_Subcontractor() : Form(QStringLiteral("frmDoc_Subcontractor")) {
    setWindowTitle(QStringLiteral("Subcontractare"));
    m_sub = windowDataset(
        *this, QStringLiteral("dsDoc_subcontractor"),
        QStringLiteral("select * from doc_subcontractor where data_doc = :data_doc and tip_doc = :tip_doc "
                       "and nr_doc = :nr_doc order by subcontractor"));
    // A subcontractor row is addressed by the document and the subcontractor, where a payment
    // below has its own id.
    m_sub->setUpdateTable(QStringLiteral("doc_subcontractor"), {"data_doc", "tip_doc", "nr_doc", "subcontractor"});
    invoices::keyNewRowsFromParams(*m_sub, {"data_doc", "tip_doc", "nr_doc"});
    // Runs after the key is filled in. The emitter is read from the member when the row is
    // created, so it is the one given by the latest setDocument and not the one known at
    // construction.
    m_sub->onNewRecord += [this](Dataset& d) {
        d.setValue(QStringLiteral("emitent"), m_emitent);
        d.setValue(QStringLiteral("data_ult_act"), QDateTime::currentDateTime());
    };
    m_plata = windowDataset(*this, QStringLiteral("dsDoc_subcontractor_plata"),
                            QStringLiteral("select * from doc_subcontractor_plata where data_doc = :data_doc and "
                                           "tip_doc = :tip_doc and nr_doc = :nr_doc and subcontractor = :subcontractor "
                                           "order by data_programare_plata, doc_subcontractor_plata_id"));
    m_plata->setUpdateTable(QStringLiteral("doc_subcontractor_plata"), {"doc_subcontractor_plata_id"});
    // The payments follow the current subcontractor row: all four parameters of their query come
    // from it, so moving in the upper grid changes what the lower one shows.
    m_plata->setMaster(
        m_sub,
        {{"data_doc", "data_doc"}, {"tip_doc", "tip_doc"}, {"nr_doc", "nr_doc"}, {"subcontractor", "subcontractor"}});
    // The subcontractor is copied along with the document key, which ties a new payment to the
    // subcontractor selected above.
    invoices::keyNewRowsFromParams(*m_plata, {"data_doc", "tip_doc", "nr_doc", "subcontractor"});
    // The rest to collect is value - collected + paid - settled by black + settled by red, and 0
    // for a cancelled invoice. With 1000 invoiced, 300 collected and 200 settled by black it is
    // 500. Each term is coalesced, because one null would make the whole sum null.
    m_total = windowDataset(
        *this, QStringLiteral("dsTotal"),
        QStringLiteral("select d.val_mon, d.val_mon_inc as incasari, "
                       "(case when d.data_anulare is not null then 0 else coalesce(d.val_mon, 0) "
                       "- coalesce(d.val_mon_inc, 0) + coalesce(d.val_mon_pl, 0) "
                       "- coalesce(d.val_mon_dimin_negru, 0) + coalesce(d.val_mon_dimin_rosu, 0) end)::numeric(18,2) "
                       "as rest_de_incasat, t.* from doc d cross join lateral "
                       "o_doc_subcontractor_totaluri(d.data_doc, d.tip_doc, d.nr_doc) t "
                       "where d.data_doc = :data_doc and d.tip_doc = :tip_doc and d.nr_doc = :nr_doc"));
    // The totals come from the database, so they can change only after a row was saved or deleted
    // there. Both tables feed them, hence four handlers; a value still being edited is not counted
    // yet.
    m_sub->afterPost += [this](Dataset&) { readTotals(); };
    m_sub->afterDelete += [this](Dataset&) { readTotals(); };
    m_plata->afterPost += [this](Dataset&) { readTotals(); };
    m_plata->afterDelete += [this](Dataset&) { readTotals(); };

    auto* v = new QVBoxLayout(this);
    // Created without columns, which are added below one by one because their captions differ from
    // the field names.
    auto* g1 = addGrid(this, QStringLiteral("cxGridSubcontractor"), m_sub, {});
    for (const auto& [f, cap] :
         std::initializer_list<std::pair<const char*, const char*>>{{"subcontractor", "furnizor"},
                                                                    {"val", "valoare"},
                                                                    {"val_gar", "val_garantie"},
                                                                    {"obs", "obs"},
                                                                    {"data_ult_act", "data_ult_act"},
                                                                    {"emitent", "emitent"}}) {
        grid::GridColumn& c = g1->grid().addColumn(QString::fromLatin1(f), QString::fromLatin1(cap));
        // Only this column gets a button, which fills the row from the partner picker.
        if (c.name == QLatin1String("subcontractor")) {
            c.kind = grid::ColumnKind::Button;
            c.onButton = [this](grid::GridView&, int) { runGuarded([this] { pickSubcontractor(); }); };
        }
    }
    v->addWidget(g1, 1);
    auto* g2 = addGrid(this, QStringLiteral("cxGridPlata"), m_plata, {});
    for (const auto& [f, cap] : std::initializer_list<std::pair<const char*, const char*>>{
             {"data_programare_plata", "data_plata"}, {"val", "valoare"}, {"val_gar", "val_garantie"}, {"obs", "obs"}})
        g2->grid().addColumn(QString::fromLatin1(f), QString::fromLatin1(cap));
    v->addWidget(g2, 1);
    auto* panel = new QGridLayout;
    int col = 0;
    // These texts are also the keys of m_labels, blanks included. readTotals looks them up letter
    // for letter, and a text changed only here would give it a null label to write to.
    for (const char* label : {"ValoareDoc", " Incasari ", "Rest ", "Proiectare", "SubContractare"}) {
        panel->addWidget(new QLabel(QString::fromLatin1(label), this), 0, col);
        auto* value = new QLabel(this);
        // The object name uses the trimmed text, unlike the key in the map.
        value->setObjectName(QStringLiteral("lbl") + QString::fromLatin1(label).trimmed());
        panel->addWidget(value, 1, col++);
        m_labels.insert(QString::fromLatin1(label), value);
    }
    v->addLayout(panel);
    watchDataset(m_sub, g1);
    watchDataset(m_plata, g2);
}

void TfrmDoc_Subcontractor::setDocument(const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc,
                                        const Value& emitent) {
    setKey(*m_plata, dataDoc, tipDoc, nrDoc);
    // The payments are dealt with before their master and lose their subcontractor, so that the
    // previous one does not linger. In SQL an equality with null matches no row, so none show
    // until the master supplies a name.
    m_plata->setParam(QStringLiteral("subcontractor"), Value());
    setKey(*m_sub, dataDoc, tipDoc, nrDoc);
    setKey(*m_total, dataDoc, tipDoc, nrDoc);
    // Used only for rows added from now on; existing rows keep their emitter.
    m_emitent = emitent;
}

void TfrmDoc_Subcontractor::FormShow() {
    // The master opens first, because the payments take their subcontractor from its current row.
    // The totals depend on neither grid and come last.
    openOrRefresh(*m_sub);
    openOrRefresh(*m_plata);
    readTotals();
}

void TfrmDoc_Subcontractor::readTotals() {
    openOrRefresh(*m_total);
    auto text = [this](const char* f) {
        // No invoice row and a null value are treated alike: both show as 0.00. Other values
        // always get two decimals, so 12.5 becomes 12.50.
        const Value v = m_total->isEmpty() ? Value() : m_total->value(QString::fromLatin1(f));
        return v.isNull() ? QStringLiteral("0.00") : v.asDecimal().rounded(2).withScale(2).toString();
    };
    m_labels.value(QStringLiteral("ValoareDoc"))->setText(text("val_mon"));
    m_labels.value(QStringLiteral(" Incasari "))->setText(text("incasari"));
    m_labels.value(QStringLiteral("Rest "))->setText(text("rest_de_incasat"));
    // Three figures share one label: the value, the amount collected and the rest, separated by
    // slashes. The subcontracting label does the same with payments in the middle.
    m_labels.value(QStringLiteral("Proiectare"))
        ->setText(text("val_doc_proiectare") + QStringLiteral(" / ") + text("val_doc_inc_proiectare") +
                  QStringLiteral(" / ") + text("val_doc_rest_proiectare"));
    m_labels.value(QStringLiteral("SubContractare"))
        ->setText(text("val_doc_subc") + QStringLiteral(" / ") + text("val_doc_subc_plati") + QStringLiteral(" / ") +
                  text("val_doc_rest_subc"));
}

QString TfrmDoc_Subcontractor::totalText(const QString& label) const {
    // An unknown label yields a null pointer and so an empty text. The caller must pass the label
    // as it is in the map, with its blanks.
    QLabel* l = m_labels.value(label);
    return l ? l->text() : QString();
}

bool TfrmDoc_Subcontractor::pickSubcontractor() {
    // The picker's partener column is written to the row's subcontractor field, since the two
    // tables name it differently.
    return invoices::pickIntoRow(*m_sub, {win::TfrmPartener}, {{"partener", "subcontractor"}},
                                 QStringLiteral("partener"));
}

// ---------------------------------------------------------------- weights and volumes

static QueryWindowSpec transportSpec() {
    QueryWindowSpec s("frmDetaliiTransport", "Detalii factura", "DetaliiTransport");
    // Each total multiplies the quantity by the article's unit figure: 10 pieces of 0.5 net give
    // 5. The left join keeps lines whose article is not found; their weights and totals are null.
    s.sql = QStringLiteral(
        "select p.scv, p.articol, p.cant, a.greutate_neta, a.greutate_bruta, a.volum_colet, "
        "p.cant * a.greutate_neta as total_greutate_neta, p.cant * a.greutate_bruta as total_greutate_bruta, "
        "p.cant * a.volum_colet as total_volum_colet from doc_poz p left join articol a on a.articol = p.articol "
        "where p.data_doc = :data_doc and p.tip_doc = :tip_doc and p.nr_doc = :nr_doc order by p.scv");
    s.closeOnHide = true; // the key comes from the three texts, at every load
    s.afterLoad = [](TQueryWindow& w) {
        grid::GridView& g = w.grid();
        // This runs after every load while the grid remains, so the footers are added only when
        // there are none. Otherwise each reload would add the same three sums again.
        if (!g.footerSummaries().isEmpty()) return;
        for (const char* f : {"total_greutate_bruta", "total_greutate_neta", "total_volum_colet"})
            g.addFooterSummary(QString::fromLatin1(f), grid::SummaryKind::Sum, QStringLiteral("#,###.##"));
    };
    return s;
}

TfrmDetaliiTransport::TfrmDetaliiTransport() : TQueryWindow(transportSpec()) {}

void TfrmDetaliiTransport::beforeLoad() {
    // The text is turned into a date at every load, so a key changed by the caller takes effect at
    // the next one. A text in another format, or a day that does not exist, stops the load before
    // the query runs.
    const QDate d = QDate::fromString(data_doc, QStringLiteral("dd.MM.yyyy"));
    if (!d.isValid()) throw UserError(QStringLiteral("Data documentului nu este valida: ") + data_doc);
    bindDocumentKey(*this, {d, tip_doc, nr_doc});
}

// ---------------------------------------------------------------- markup

static QueryWindowSpec adaosSpec() {
    QueryWindowSpec s("frmAdaosFactCI", "Adaos comercial", "doc_poz_stoc");
    s.role = ConnectionRole::ConQIR;
    // One row per lot taken by a line. Ten pieces sold at 12, six from a lot at 8 and four from
    // one at 9, give sales of 72 and 48, cost of 48 and 36, markup of 24 and 12. The markup rate
    // is relative to the sales value: 24 / 72 = 0.3333 and 12 / 48 = 0.2500. A sales value of zero
    // gives a null rate through nullif instead of a division error.
    s.sql = QStringLiteral(R"(
select x.scv, x.articol, x.pret_vinzare, x.cant, (x.cant * x.pret_vinzare)::numeric(18,2) as valoare_vinzare,
       x.pret_intrare, (coalesce(x.cant_lot, 0) * coalesce(x.pret_intrare, 0))::numeric(18,2) as valoare_intrare,
       (coalesce(x.cant_lot, 0) * x.pret_vinzare - coalesce(x.cant_lot, 0) * coalesce(x.pret_intrare, 0))::numeric(18,2)
         as valoare_adaos,
       ((x.cant * x.pret_vinzare - coalesce(x.cant_lot, 0) * coalesce(x.pret_intrare, 0))
         / nullif(x.cant * x.pret_vinzare, 0))::numeric(18,4) as proc_adaos
  from (select p.scv, p.articol, coalesce(p.pret, 0) as pret_vinzare, coalesce(s.cant, p.cant, 0) as cant,
               s.cant as cant_lot, o_stoc_lot_pret(d.data_doc, d.tip_doc, d.nr_doc, d.scv) as pret_intrare
          from doc_poz p
          left join doc_poz_stoc s on (s.data_doc_e, s.tip_doc_e, s.nr_doc_e, s.scv_e) = (p.data_doc, p.tip_doc, p.nr_doc, p.scv)
          left join doc_poz d on (d.data_doc, d.tip_doc, d.nr_doc, d.scv) = (s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i)
         where p.data_doc = :data_doc and p.tip_doc = 'FactCI' and p.nr_doc = :nr_doc) x
 order by x.scv, x.pret_intrare)");
    // Only two parameters, because the document type is written into the query itself.
    s.params = {"data_doc", "nr_doc"};
    s.columns = {{"scv"},
                 {"articol"},
                 {"pret_vinzare", "pret_vinz"},
                 {"cant"},
                 {"valoare_vinzare", "val_vinzare"},
                 {"pret_intrare"},
                 {"valoare_intrare", "val_stoc"},
                 {"valoare_adaos", "val_adaos"},
                 {"proc_adaos", "%adaos"}};
    s.afterLoad = [](TQueryWindow& w) {
        grid::GridView& g = w.grid();
        if (!g.footerSummaries().isEmpty()) return;
        // The markup rate has no footer: adding up ratios of rows with different values would give
        // a meaningless figure.
        for (const char* f : {"valoare_vinzare", "valoare_intrare", "valoare_adaos"})
            g.addFooterSummary(QString::fromLatin1(f), grid::SummaryKind::Sum, QStringLiteral(",0.00"));
    };
    return s;
}

TfrmAdaosFactCI::TfrmAdaosFactCI() : TQueryWindow(adaosSpec()) {}

void TfrmAdaosFactCI::setDocument(const QDate& dataDoc, const QString& nrDoc) {
    // Set one by one, as this query has no parameter for the document type. The values are used by
    // the load that the caller starts afterwards.
    setParam(QStringLiteral("data_doc"), dataDoc);
    setParam(QStringLiteral("nr_doc"), nrDoc);
}

// ---------------------------------------------------------------- price-policy values

static QueryWindowSpec politicaSpec() {
    QueryWindowSpec s("frmDiferentePoliticaPret", "Verificare diferente politica de pret", "DiferentePoliticaPret");
    // No difference is calculated: the line's present price is listed beside the initial values
    // stored with it. The discount applied comes from the invoice header and so repeats on each
    // line.
    s.sql = QStringLiteral(
        "select p.scv, p.articol, p.pret, p.pret_vanz_lei_initial, p.pret_fara_adaos_lei_init, p.proc_dealer_init, "
        "p.proc_discount_init, d.proc_discount_aplicat from doc_poz p join doc d on (d.data_doc, d.tip_doc, d.nr_doc) "
        "= "
        "(p.data_doc, p.tip_doc, p.nr_doc) where p.data_doc = :data_doc and p.tip_doc = :tip_doc and p.nr_doc = "
        ":nr_doc "
        "order by p.scv");
    s.params = {"data_doc", "tip_doc", "nr_doc"};
    // Several captions differ from their fields, so a column is best traced by its field name:
    // pret_intrare here shows pret_fara_adaos_lei_init.
    s.columns = {{"scv"},
                 {"articol"},
                 {"pret"},
                 {"pret_vanz_lei_initial", "pret_vanz_initial"},
                 {"pret_fara_adaos_lei_init", "pret_intrare"},
                 {"proc_dealer_init", "adaos"},
                 {"proc_discount_init", "discount"},
                 {"proc_discount_aplicat", "Discount Factura"}};
    return s;
}

TfrmDiferentePoliticaPret::TfrmDiferentePoliticaPret() : TQueryWindow(politicaSpec()) {}

void TfrmDiferentePoliticaPret::setDocument(const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc) {
    // All three parts of the key are bound together, matching the three parameters of the spec.
    bindDocumentKey(*this, {dataDoc, tipDoc, nrDoc});
}

// ---------------------------------------------------------------- reservation operation kinds

TfrmToDoListTipOpRezervare::TfrmToDoListTipOpRezervare() : Form(QStringLiteral("frmToDoListTipOpRezervare")) {
    setWindowTitle(QStringLiteral("Tipuri operatii rezervare"));
    m_ds = windowDataset(*this, QStringLiteral("dsto_do_list_tip_op_rezervare"),
                         QStringLiteral("select * from to_do_list_tip_op_rezervare order by scv, operatie"));
    // The operation itself identifies the row for updates; there is no separate id.
    m_ds->setUpdateTable(QStringLiteral("to_do_list_tip_op_rezervare"), {"operatie"});
    // Supplies only the choices of the drop-down column. A null in discontinued counts as still in
    // use through the coalesce; a bare "not" on null would drop such a mode.
    m_mod = windowDataset(*this, QStringLiteral("dsto_do_list_mod_transport"),
                          QStringLiteral("select * from to_do_list_mod_transport where not coalesce(discontinued, "
                                         "false) order by 1"));
    auto* v = new QVBoxLayout(this);
    m_grid = addGrid(this, QStringLiteral("cxGridTipOp"), m_ds,
                     {"scv", "operatie", "da_nu_operatie_principala", "nr_zile_fata_de_referinta",
                      "da_nu_referinta_data_incep", "to_do_list_mod_transport"});
    v->addWidget(m_grid, 1);
    auto* bar = new QHBoxLayout;
    auto* help = new QLabel(QStringLiteral("<a href=\"help\">help</a>"), this);
    help->setObjectName(QStringLiteral("lblHelp"));
    // The link's own target is ignored: the page is worked out from the window's object name.
    connect(help, &QLabel::linkActivated, this,
            [this] { runGuarded([this] { openHelpUrl(helpPageUrl(objectName())); }); });
    bar->addWidget(help);
    bar->addStretch();
    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    // Enter presses this button.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { runGuarded([this] { pressOk(); }); });
    bar->addWidget(ok);
    v->addLayout(bar);
    watchDataset(m_ds, m_grid);
}

void TfrmToDoListTipOpRezervare::FormShow() {
    // The modes are read again at every show and copied into the column's list, so a mode added
    // meanwhile can be chosen the next time the window opens.
    openOrRefresh(*m_mod);
    openOrRefresh(*m_ds);
    QStringList modes;
    for (m_mod->first(); !m_mod->eof(); m_mod->next())
        modes << m_mod->value(QStringLiteral("to_do_list_mod_transport")).asString();
    if (grid::GridColumn* col = m_grid->grid().column(QStringLiteral("to_do_list_mod_transport"))) {
        col->kind = grid::ColumnKind::DropDown;
        col->items = modes;
    }
    // Set at each show from the operator's profile: without this flag the list can be looked at
    // and picked from, but not changed.
    m_grid->setReadOnly(!profile().gDaNuSchimbarePL);
}

std::optional<PickedRow> TfrmToDoListTipOpRezervare::pickRow(const PickParams&) {
    // Cleared first, so that a row chosen in an earlier call cannot come back after a cancel. The
    // result is empty when the window was cancelled or the accepted row has no fields.
    m_chosen.reset();
    if (showModal() != QDialog::Accepted || !m_chosen || m_chosen->fields().isEmpty()) return std::nullopt;
    return m_chosen;
}

void TfrmToDoListTipOpRezervare::done(int r) {
    // Accepting and cancelling a dialog both end here, so the row is taken in one place. It is
    // copied before the base class closes the window, while the dataset still stands on the
    // operator's row.
    if (r == QDialog::Accepted) m_chosen = PickedRow::of(*m_ds);
    Form::done(r);
}

} // namespace qir
