/*
 * Puts up the windows that open around an invoice: lists run from a query description, pick lists,
 * small editing forms over one document's rows, and two invoice searches. Callers first bind a
 * document by its key (data_doc, tip_doc, nr_doc), sometimes with a warehouse, a partner or a line
 * number, and the window then reads with those parameters, so binding has to come before loading
 * or showing. The lists are driven by a QueryWindowSpec, while the editing forms own datasets and
 * hang their checks on the datasets' events. Figures that several windows must agree on, such as a
 * document's rest, come from InvoiceService, and lot offers go through InvoiceStockService.
 */
#include "invoices/FacturaWindows.h"
#include "app/door/RowChosen.h"
#include "app/families/WindowDataset.h"
#include "invoices/DetailGrids.h"
#include "core/Session.h"
#include "app/families/DocPickSources.h"
#include "app/door/WindowRegistry.h"
#include "app/door/keys/InvoicesKeys.h"
#include "core/DbErrorTexts.h"
#include "core/Dialogs.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "invoices/FrmClientFacturiInterne.h"
#include "invoices/InvoiceRules.h"
#include "invoices/InvoiceService.h"
#include "invoices/InvoiceStockService.h"
#include "core/DocumentKeyParams.h"
#include "core/Today.h"
#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qir {

QIR_REGISTER_WINDOW(TfrmOfertaStocCumulatPeLotDataExpirare)
QIR_REGISTER_WINDOW(TfrmVerificariReturFacturi)
QIR_REGISTER_WINDOW(TfrmReoperareInStocPozitieAvzC)
QIR_REGISTER_WINDOW(TfrmClientFactCop)
QIR_REGISTER_WINDOW(TfrmDoc_LookUp_pg)
QIR_REGISTER_WINDOW(TfrmDoc_LookUp)
QIR_REGISTER_WINDOW(TfrmDoc_Dimin_pg)
QIR_REGISTER_WINDOW(TfrmDocDiminuate)
QIR_REGISTER_WINDOW(TfrmScadenta)
QIR_REGISTER_WINDOW(TfrmDoc_email)
QIR_REGISTER_WINDOW(TfrmClientFacturiInterne_Cauta)
QIR_REGISTER_WINDOW(TfrmDoc_poz_din_initial)
QIR_REGISTER_WINDOW(TfrmDoc_poz_din_avans)
QIR_REGISTER_WINDOW(TfrmClientFacturiInterne_CautaMulti)

namespace {

// The document key of a query window's parameters data_doc, tip_doc, nr_doc.
void setDocumentKey(TQueryWindow& w, const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc) {
    bindDocumentKey(w, {dataDoc, tipDoc, nrDoc});
}

// The text given for doc_dimin_pk below has the same wording, so the operator reads one sentence
// whether the check before the post or the database key turns the duplicate down. Change both
// together.
const QString kDejaDiminuata = QStringLiteral("Factura este deja diminuata de aceasta factura in rosu!");

} // namespace

QIR_DB_ERROR_TEXT(doc_dimin_pk, "Factura este deja diminuata de aceasta factura in rosu!")

// ---------------------------------------------------------------- lots per expiry date

static QueryWindowSpec cumulatPeLotSpec() {
    QueryWindowSpec s("frmOfertaStocCumulatPeLotDataExpirare", "Oferta stoc cumulat pe lot si data expirare",
                      "OfertaStocCumulatPeLot");
    // The need is summed per article before the lots are joined, otherwise an article on two
    // invoice lines would count its stock twice. The rest compares each lot with the whole need,
    // not with what earlier lots left: a need of 10 against lots of 6 and 8 gives -4 and -2,
    // although together they cover it. The left join keeps an article without stock in the
    // warehouse, with no lot and a rest of -10. The day count is negative for a lot that expired
    // before the invoice date.
    s.sql = QStringLiteral(R"(
select c.articol, c.cant, v.lot, v.data_expirare, v.data_expirare - :data_doc::date as nr_zile_calculate,
       sum(v.cant_sold) as cant_sold, coalesce(sum(v.cant_sold), 0) - c.cant as rest, v.magazie_sursa
  from (select p.articol, sum(p.cant) as cant from doc_poz p
         where p.data_doc = :data_doc and p.tip_doc = :tip_doc and p.nr_doc = :nr_doc
         group by p.articol) c
  join articol a on a.articol = c.articol and a.da_nu_stocabil
  left join view_stoc_curent_map v on v.articol = c.articol and v.magazie_sursa = :magazie_sursa
 group by c.articol, c.cant, v.lot, v.data_expirare, v.magazie_sursa
 order by c.articol, v.magazie_sursa, v.data_expirare)");
    // The first three are bound by setDocumentKey; magazie_sursa is set apart from them in
    // setDocument, so a caller that binds the key alone leaves the warehouse of an earlier call in
    // place.
    s.params = {"data_doc", "tip_doc", "nr_doc", "magazie_sursa"};
    s.columns = {{"articol", "Articol"},
                 {"cant", "CantNecesara"},
                 {"lot", "Lot"},
                 {"data_expirare", "DataExpirare"},
                 {"nr_zile_calculate", "NrZileCalc"},
                 {"cant_sold", "CantStoc"},
                 {"rest", "Rest"},
                 {"magazie_sursa", "MagazieSursa"}};
    s.filterRow = true;
    s.exportOpen = true;
    return s;
}

TfrmOfertaStocCumulatPeLotDataExpirare::TfrmOfertaStocCumulatPeLotDataExpirare() : TQueryWindow(cumulatPeLotSpec()) {}

void TfrmOfertaStocCumulatPeLotDataExpirare::setDocument(const QDate& dataDoc, const QString& tipDoc,
                                                         const QString& nrDoc, const QString& magazieSursa) {
    setDocumentKey(*this, dataDoc, tipDoc, nrDoc);
    setParam("magazie_sursa", magazieSursa);
}

// The parameters are bound before the window is looked at, so both branches read the new document.
// A window already on screen is loaded again where it stands; a hidden one is brought up through
// showForm.
void TfrmOfertaStocCumulatPeLotDataExpirare::showAvailability(const DocumentLineRef& doc, const QString& magazieSursa) {
    setDocument(doc.dataDoc, doc.tipDoc, doc.nrDoc, magazieSursa);
    if (isVisible())
        load();
    else
        showForm();
}

// ---------------------------------------------------------------- earlier invoices of returned articles

static QueryWindowSpec returFacturiSpec() {
    QueryWindowSpec s("frmVerificariReturFacturi", "Verificari retur facturi", "VerificariReturFacturi");
    // The inner select takes the stock articles that the bound document carries with a negative
    // quantity, that is the returned ones. The outer one lists the partner's FactCI lines with
    // those articles, limited to invoices whose data_stoc is filled in. A document without
    // negative lines therefore gives an empty list.
    s.sql = QStringLiteral(R"(
select p.articol, p.pret, p.cant, p.data_doc, p.tip_doc, p.nr_doc, d.partener
  from doc_poz p
  join doc d on (d.data_doc, d.tip_doc, d.nr_doc) = (p.data_doc, p.tip_doc, p.nr_doc)
 where p.tip_doc = 'FactCI' and d.data_stoc is not null and d.partener = :partener
   and p.articol in (select c.articol from doc_poz c join articol a on a.articol = c.articol and a.da_nu_stocabil
                      where c.data_doc = :data_doc and c.tip_doc = :tip_doc and c.nr_doc = :nr_doc and c.cant < 0)
 order by p.articol, p.pret, p.data_doc)");
    s.params = {"data_doc", "tip_doc", "nr_doc", "partener"};
    // The query orders by the same two fields first, so rows of one group arrive together. Keep
    // the grouping and the order by in step.
    s.groupBy = {"articol", "pret"};
    return s;
}

TfrmVerificariReturFacturi::TfrmVerificariReturFacturi() : TQueryWindow(returFacturiSpec()) {
    // Quantities are added with their sign, so a group shows what is still with the partner at
    // that price: 10 sold and 3 returned on an earlier invoice give 7.
    grid().addGroupSummary(QStringLiteral("cant"), grid::SummaryKind::Sum);
}

void TfrmVerificariReturFacturi::setDocument(const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc,
                                             const QString& partener) {
    setDocumentKey(*this, dataDoc, tipDoc, nrDoc);
    setParam("partener", partener);
}

// ---------------------------------------------------------------- re-operation of one line

TfrmReoperareInStocPozitieAvzC::TfrmReoperareInStocPozitieAvzC()
    : Form(QStringLiteral("frmReoperareInStocPozitieAvzC")) {
    setWindowTitle(QStringLiteral("Reoperare in stoc pozitie aviz"));
    // The offer table holds rows of several sessions, and the filter on qir_session_key() picks
    // out this connection's own. For that reason the service calls below are made on the dataset's
    // connection: an offer prepared on another one would not be seen here. Lots that expire
    // soonest come first, and those without an expiry date come last.
    m_ds = lotOfferDataset(
        roleConnection(ConnectionRole::PgConn),
        QStringLiteral("select id, articol, cant_sold, cant_necesar, lot, data_expirare, data_doc, tip_doc, "
                       "nr_doc, scv from aoferta_stoc_pe_lot where session_key = qir_session_key() "
                       "order by data_expirare nulls last, data_doc, nr_doc, scv"),
        this);
    auto* v = new QVBoxLayout(this);
    m_panel = addLotOfferPanel(this, v);
    auto* ok = commandButton(this, QStringLiteral("Operare Corectii"), QStringLiteral("btnOperareCorectii"),
                             [this] { operareCorectii(); });
    v->addWidget(ok);
}

// Remembers the line for FormShow, which prepares the offer from these fields; they have to be set
// before showForm.
void TfrmReoperareInStocPozitieAvzC::openOnLine(const QString& magazie, const DocumentKey& doc, int scv,
                                                const QString& articol) {
    m_mag = magazie;
    m_doc = doc;
    m_scvLine = scv;
    m_articolLine = articol;
    // Showing a window that is already visible would not bring FormShow round again, so it is
    // hidden first and the offer is prepared for the new line.
    if (isVisible()) hide();
    showForm();
}

void TfrmReoperareInStocPozitieAvzC::FormShow() {
    // The callback fills the session's offer for the remembered warehouse, document, line and
    // article. It is handed over rather than called here, so openLotOffer decides when it runs in
    // relation to opening the dataset.
    openLotOffer(m_panel, *m_ds, m_articolLine, m_scvLine, [this] {
        invoices::InvoiceStockService(*m_ds->connection()).prepareLotOffer(m_mag, m_doc, m_scvLine, m_articolLine);
    });
}

void TfrmReoperareInStocPozitieAvzC::FormClose() { m_ds->close(); }

// Operates the offered lots on the remembered line and returns true only when the service came
// through without an error. The button ignores the result; it serves callers that need to know
// whether the correction was made.
bool TfrmReoperareInStocPozitieAvzC::operareCorectii() {
    // While the helper reports the offer as pending, nothing is sent to the stock service and the
    // window stays as it is.
    if (lotOfferPending(m_panel, *m_ds)) return false;
    try {
        invoices::InvoiceStockService(*m_ds->connection()).operateLotOffer(m_doc, m_scvLine);
    } catch (const DbError& e) {
        dialogs().message(QStringLiteral("Err = ") + e.message(), MessageKind::Error);
        return false;
    }
    dialogs().message(QStringLiteral("Succes!"));
    return true;
}

// ---------------------------------------------------------------- the copy's date and number

TfrmClientFactCop::TfrmClientFactCop() : TfrmClientFactCop(QStringLiteral("frmClientFactCop")) {}

// Takes the form name from the caller, so that the variant for the other editor shares the
// captions and field names and differs in its name and in the values proposed.
TfrmClientFactCop::TfrmClientFactCop(const QString& name)
    : TfrmCopiereDocument({name, QStringLiteral("Copiere Factura"), QStringLiteral("*Data noii Facturi"),
                           QStringLiteral("*NrDoc al noii Facturi"), QStringLiteral("edDataDoc"),
                           QStringLiteral("edNrDoc")}) {}

// Each showing starts again from today's date and number 0, so values typed for an earlier copy do
// not linger.
void TfrmClientFactCop::FormShow() { TfrmCopiereDocument::propose(QDate::currentDate(), QStringLiteral("0")); }

TfrmClientFactCopE::TfrmClientFactCopE() : TfrmClientFactCop(QStringLiteral("frmClientFactCopE")) {}

// Only stores the values; they reach the edit fields in FormShow. It must be called before the
// form is shown, and a call made while it is visible has no effect until the next showing.
void TfrmClientFactCopE::propose(const QDate& dataDoc, const QString& nrDoc) {
    m_data = dataDoc;
    m_nr = nrDoc;
}

// The base class is named explicitly because this class has its own propose, which would merely
// store the two members into themselves and leave the fields untouched.
void TfrmClientFactCopE::FormShow() { TfrmCopiereDocument::propose(m_data, m_nr); }

// ---------------------------------------------------------------- documents a red one may reduce

static QueryWindowSpec lookUpSpec() {
    QueryWindowSpec s("frmDoc_LookUp_pg", "Facturi in negru disponibile", "Doc_LookUp");
    // Here r is the red document and d a candidate of the same partner, kind and currency. The
    // currency test uses "is not distinct from", so two documents without a currency still match.
    // A red document's rest is negative, so asking for a rest above 0 leaves the black ones that
    // still have something to reduce. One arg() call fills both %1 places. The queries in which
    // documentRestSql is placed all name the doc row d; keep that alias.
    s.sql = QStringLiteral(R"(
select d.data_doc, d.tip_doc, d.nr_doc, d.partener, d.moneda, d.val_mon, %1 as rest
  from doc d
  join doc r on (r.data_doc, r.tip_doc, r.nr_doc) = (:data_doc, :tip_doc, :nr_doc)
 where d.partener = r.partener and d.tip_doc = r.tip_doc and d.moneda is not distinct from r.moneda
   and (d.data_doc, d.tip_doc, d.nr_doc) <> (r.data_doc, r.tip_doc, r.nr_doc)
   and d.data_anulare is null and %1 > 0
 order by d.data_doc, d.nr_doc)")
                .arg(invoices::InvoiceService::documentRestSql());
    s.params = {"data_doc", "tip_doc", "nr_doc"};
    s.picker = true;
    s.filterFields = {"nr_doc", "data_doc"};
    return s;
}

TfrmDoc_LookUp_pg::TfrmDoc_LookUp_pg() : TQueryWindow(lookUpSpec()) {}
// Lets a derived window bring its own query and still take its document through applyPickParams.
TfrmDoc_LookUp_pg::TfrmDoc_LookUp_pg(QueryWindowSpec spec) : TQueryWindow(std::move(spec)) {}

static QueryWindowSpec olderLookUpSpec() {
    QueryWindowSpec s("frmDoc_LookUp", "Documente", "Doc_LookUp");
    s.role = ConnectionRole::ConQIR;
    // Unlike the list above, this one has no condition on the rest, so settled documents appear
    // too, with a rest of 0. Picking one of them ends in an amount that the storno window's check
    // before posting refuses.
    s.sql = QStringLiteral(R"(
select d.data_doc, d.tip_doc, d.nr_doc, cast(%1 as numeric(18, 2)) as rest, d.conts_doc, d.conta_doc, d.eu_punct_lucru
  from doc d
  join doc r on (r.data_doc, r.tip_doc, r.nr_doc) = (:data_doc, :tip_doc, :nr_doc)
 where d.tip_doc = r.tip_doc and d.partener = r.partener and d.moneda is not distinct from r.moneda
   and (d.data_doc, d.tip_doc, d.nr_doc) <> (r.data_doc, r.tip_doc, r.nr_doc)
   and d.data_anulare is null
 order by d.data_doc, d.nr_doc)")
                .arg(invoices::InvoiceService::documentRestSql());
    s.columns = {{"data_doc", "DataDoc"}, {"tip_doc", "TipDoc"},     {"nr_doc", "NrDoc"},
                 {"rest", "Rest"},        {"conts_doc", "ContsDoc"}, {"conta_doc", "ContaDoc"},
                 {"eu_punct_lucru", "EuPunctLucru"}};
    s.params = {"data_doc", "tip_doc", "nr_doc"};
    s.picker = true;
    s.filterFields = {"nr_doc", "data_doc"};
    return s;
}

TfrmDoc_LookUp::TfrmDoc_LookUp() : TfrmDoc_LookUp_pg(olderLookUpSpec()) {}

// Binding alone does not refresh anything, so a list already on screen is loaded again for the new
// document; a hidden one just keeps the key for its next reading.
void TfrmDoc_LookUp_pg::applyPickParams(const PickParams& params) {
    bindDocumentKey(*this, params.document);
    if (isVisible()) load();
}

// ---------------------------------------------------------------- storno links of a red document

TfrmDoc_Dimin_pg::TfrmDoc_Dimin_pg() : Form(QStringLiteral("frmDoc_Dimin_pg")) {
    setWindowTitle(QStringLiteral("Diminuari"));
    // The left join brings com_int from the black document and keeps a link whose document is not
    // found in doc. The red key is selected although it is the same on each row, because it
    // belongs to the key by which a row is written back.
    m_links = windowDataset(*this, QStringLiteral("dsDoc_Dimin"), QStringLiteral(R"(
select l.data_doc_negru, l.tip_doc_negru, l.nr_doc_negru, l.val_dimin, l.data_repartizare, l.val_dif_curs,
       l.conts_dif_curs, l.conta_dif_curs, n.com_int, l.emitent, l.data_crono, l.da_nu_validat_contabil,
       l.data_doc_rosu, l.tip_doc_rosu, l.nr_doc_rosu
  from doc_dimin l
  left join doc n on (n.data_doc, n.tip_doc, n.nr_doc) = (l.data_doc_negru, l.tip_doc_negru, l.nr_doc_negru)
 where (l.data_doc_rosu, l.tip_doc_rosu, l.nr_doc_rosu) = (:data_doc, :tip_doc, :nr_doc)
 order by l.data_doc_negru, l.tip_doc_negru, l.nr_doc_negru)"));
    // Since the select joins two tables, the one to write to is named here. A link is identified
    // by red and black document together, so one red invoice can reduce several black ones, but
    // each of them through a single row.
    m_links->setUpdateTable(QStringLiteral("doc_dimin"), {"data_doc_rosu", "tip_doc_rosu", "nr_doc_rosu",
                                                          "data_doc_negru", "tip_doc_negru", "nr_doc_negru"});
    // The red document is a dataset of its own, so its rest can be read again while a link is
    // still being edited in the other one.
    m_red = windowDataset(
        *this, QStringLiteral("dsDocRosu"),
        QStringLiteral("select d.data_doc, d.tip_doc, d.nr_doc, d.partener, d.moneda, %1 as rest "
                       "from doc d where (d.data_doc, d.tip_doc, d.nr_doc) = (:data_doc, :tip_doc, :nr_doc)")
            .arg(invoices::InvoiceService::documentRestSql()));
    // a link takes no more than either rest allows
    m_links->beforePost += [this](Dataset& l) {
        // Checks run in a fixed order: duplicate, positive amount, existence of the black
        // document, then both limits. A UserError thrown from any of them stops the post, and the
        // row stays in editing with what was typed.
        invoices::InvoiceService svc(*l.connection());
        // Builds a document key from the row's fields by side: link("negru") reads data_doc_negru,
        // tip_doc_negru and nr_doc_negru.
        auto link = [&l](const char* side) {
            auto v = [&l, side](const char* f) { return l.value(QString::fromLatin1(f) + QString::fromLatin1(side)); };
            return invoices::InvoiceService::DocValues{v("data_doc_"), v("tip_doc_"), v("nr_doc_")};
        };
        // The question is asked for new rows alone, because an edited link that stays on its
        // invoice would find itself. An edit moved onto an invoice already linked is left to the
        // table's key.
        if (l.state() == DsState::Insert && svc.stornoLinkExists(link("rosu"), link("negru")))
            throw UserError(kDejaDiminuata);
        const Decimal val = l.value(QStringLiteral("val_dimin")).asDecimal();
        if (val.sign() <= 0) throw UserError(QStringLiteral("Valoarea diminuata trebuie sa fie pozitiva!"));
        // The stored amount has already been taken off both rests, so an edit must get it back
        // before the new amount is compared. A new row has nothing stored and counts 0.
        const Decimal old =
            l.state() == DsState::Edit ? l.oldValue(QStringLiteral("val_dimin")).asDecimal() : Decimal(0);
        const auto n = svc.documentRest(link("negru"));
        // No result means there is no document to measure against, for example when the black
        // invoice was not chosen yet.
        if (!n) throw UserError(QStringLiteral("Alegeti documentul diminuat!"));
        // The link is in editing at this point, so reread leaves it alone and renews just the red
        // document, whose rest is needed fresh below.
        reread();
        // the link's old amount comes back to its old black invoice only: a
        // link put on another one takes from that one's rest alone
        const Decimal blackRest = *n + (sameBlack(l) ? old : Decimal(0));
        // A red rest is negative, hence the sign change. With a red invoice of -100 and one stored
        // link of 30, the rest reads -70; editing that link gives -(-70 - 30) = 100, so the amount
        // may be raised to the full 100.
        const Decimal redRest = -(m_red->value(QStringLiteral("rest")).asDecimal() - old);
        if (val > blackRest)
            throw UserError(QStringLiteral("Valoarea diminuata depaseste restul facturii diminuate (%1)!")
                                .arg(blackRest.toString()));
        if (val > redRest)
            throw UserError(
                QStringLiteral("Valoarea diminuata depaseste restul facturii in rosu (%1)!").arg(redRest.toString()));
    };
    // A post or a delete changes what remains of the red invoice, so the rest and the document
    // line above the grid are renewed at once.
    m_links->afterPost += [this](Dataset&) { reread(); };
    m_links->afterDelete += [this](Dataset&) { reread(); };

    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("Facturi in negru asociate "), this));
    m_info = new QLineEdit(this);
    m_info->setReadOnly(true);
    v->addWidget(m_info);
    auto* restRow = new QHBoxLayout;
    restRow->addWidget(new QLabel(QStringLiteral("Rest :"), this));
    m_rest = new QLabel(this);
    m_rest->setObjectName(QStringLiteral("lblRest"));
    restRow->addWidget(m_rest, 1);
    v->addLayout(restRow);
    auto* grid = invoices::addGrid(this, QStringLiteral("cxGridDimin"), m_links);
    grid::GridView& g = grid->grid();
    // The black document's fields are captioned as the reduced ones. The red key and
    // da_nu_validat_contabil are read without a column: pickBlackDocument fills them in, and the
    // operator does not see them here.
    for (const auto& [f, cap] : QList<QPair<const char*, const char*>>{{"data_doc_negru", "data_doc_diminuat"},
                                                                       {"tip_doc_negru", "tip_doc_diminuat"},
                                                                       {"nr_doc_negru", "nr_doc_diminuat"},
                                                                       {"val_dimin", "val_diminuata"},
                                                                       {"data_repartizare", "data_repartizare"},
                                                                       {"val_dif_curs", "val_dif_curs"},
                                                                       {"conts_dif_curs", "conts_dif_curs"},
                                                                       {"conta_dif_curs", "conta_dif_curs"},
                                                                       {"com_int", "com_int"},
                                                                       {"emitent", "emitent"},
                                                                       {"data_crono", "data_crono"}})
        g.addColumn(QString::fromLatin1(f), QString::fromLatin1(cap));
    v->addWidget(grid, 1);
    auto* pick =
        commandButton(this, QStringLiteral("Alege factura diminuata ..."), {}, [this] { pickBlackDocument(); });
    v->addWidget(pick);
}

// Brings both datasets to the red document in m_redKey and then refills the labels. It runs on
// showing, before the limits are checked, after a post or delete and after a pick, so it must cope
// with a link that is half edited.
void TfrmDoc_Dimin_pg::reread() {
    for (Dataset* d : {m_red, m_links}) {
        // Closing a dataset in editing would lose what the operator has typed, so it is passed
        // over and keeps its row.
        if (d->isEditing()) continue;
        if (d->isActive()) d->close();
        bindDocumentKey(*d, m_redKey);
        d->open();
    }
    if (m_red->isEmpty()) return;
    m_rest->setText(restText());
    m_info->setText(m_red->value(QStringLiteral("data_doc")).asDate().toString(QStringLiteral("dd.MM.yyyy")) +
                    QLatin1Char(' ') + m_red->asString(QStringLiteral("tip_doc")) + QLatin1Char(' ') +
                    m_red->asString(QStringLiteral("nr_doc")) + QLatin1Char(' ') +
                    m_red->asString(QStringLiteral("partener")) + QLatin1Char(' ') +
                    m_red->asString(QStringLiteral("moneda")));
}

// The rest is shown with its own sign, so a red invoice with something left reads as a negative
// number. Without an open row the text is empty.
QString TfrmDoc_Dimin_pg::restText() const {
    return m_red->isActive() && !m_red->isEmpty() ? m_red->value(QStringLiteral("rest")).asDecimal().toString()
                                                  : QString();
}

// The key and the pick list must be in place before showModal, because FormShow reads by the key
// and the button opens the given list. The caller chooses the list, so the same window can serve
// with either of the look-ups.
void TfrmDoc_Dimin_pg::showOn(const DocumentKey& red, KeyOf<PickList> lookUp) {
    m_redKey = red;
    m_lookUp = lookUp;
    showModal();
}

void TfrmDoc_Dimin_pg::FormShow() { reread(); }

// The links alone are closed here; the red document stays open until the next reread closes and
// binds it again.
void TfrmDoc_Dimin_pg::FormClose() { m_links->close(); }

// Tells whether an edited link still points at the invoice it was stored with, by comparing
// current and old values of the three key fields. A new row gives false, as it has no stored
// amount to return.
bool TfrmDoc_Dimin_pg::sameBlack(const Dataset& l) {
    if (l.state() != DsState::Edit) return false;
    for (const char* f : {"data_doc_negru", "tip_doc_negru", "nr_doc_negru"})
        if (l.value(QString::fromLatin1(f)) != l.oldValue(QString::fromLatin1(f))) return false;
    return true;
}

// Lets the operator choose a black document and fills the current link with it, an amount and a
// date. The row is left in editing: true means it was filled, not saved, and the checks before
// posting still apply. A cancelled pick returns false and changes nothing.
bool TfrmDoc_Dimin_pg::pickBlackDocument() {
    const std::optional<PickedRow> row = pick({m_lookUp, {.document = m_redKey}});
    if (!row) return false;
    const Value dataNegru = row->value(QStringLiteral("data_doc")), tipNegru = row->value(QStringLiteral("tip_doc")),
                nrNegru = row->value(QStringLiteral("nr_doc"));
    reread();
    // an existing link put on another invoice: its old amount comes back to
    // the red invoice's rest, never to the chosen invoice's
    const Dataset& cur = *m_links;
    // A row being inserted has no stored amount, so it counts as not stored and gives 0 back to
    // both rests.
    const bool stored = !cur.isEmpty() && cur.state() != DsState::Insert;
    const Decimal old = stored ? cur.oldValue(QStringLiteral("val_dimin")).asDecimal() : Decimal(0);
    const bool sameInvoice = stored && cur.oldValue(QStringLiteral("data_doc_negru")) == dataNegru &&
                             cur.oldValue(QStringLiteral("tip_doc_negru")) == tipNegru &&
                             cur.oldValue(QStringLiteral("nr_doc_negru")) == nrNegru;
    // Suppose the chosen invoice has 50 left, the red one -80, and the current link stores 20. On
    // the same invoice the limits are 50 + 20 = 70 and 80 + 20 = 100; on a different one they are
    // 50 and 100.
    const Decimal blackRest = row->value(QStringLiteral("rest")).asDecimal() + (sameInvoice ? old : Decimal(0));
    const Decimal redRest = -m_red->value(QStringLiteral("rest")).asDecimal() + old;
    // The link is dated by the latest of the two documents and, when it is set, the profile's
    // gDataCOContabilitate. With a black invoice of 5 March, a red one of 10 March and a profile
    // date of 1 April, the link gets 1 April.
    QDate when = std::max(dataNegru.asDate(), m_redKey.dataDoc);
    const QDate co = profile().gDataCOContabilitate;
    if (co.isValid()) when = std::max(when, co);
    Dataset& l = *m_links;
    // A link already being edited is filled as it stands. Otherwise the current row is turned
    // towards the chosen invoice, and a new row is appended only when the red document has no link
    // yet; picking again does not add a second one.
    if (!l.isEditing()) {
        if (l.isEmpty())
            l.append();
        else
            l.edit();
    }
    // On a stored link these overwrite fields of the table's key. The dataset keeps the old values
    // beside them, and sameBlack relies on that difference when the row is posted.
    l.setValue(QStringLiteral("data_doc_negru"), dataNegru);
    l.setValue(QStringLiteral("tip_doc_negru"), tipNegru);
    l.setValue(QStringLiteral("nr_doc_negru"), nrNegru);
    l.setValue(QStringLiteral("data_doc_rosu"), m_redKey.dataDoc);
    l.setValue(QStringLiteral("tip_doc_rosu"), m_redKey.tipDoc);
    l.setValue(QStringLiteral("nr_doc_rosu"), m_redKey.nrDoc);
    l.setValue(QStringLiteral("emitent"), profile().gEmitent);
    // never more than the red invoice's lines credit of the chosen invoice's lines (the one count), when they
    // credit some
    Decimal proposal = blackRest < redRest ? blackRest : redRest;
    const std::optional<Decimal> credited = invoices::InvoiceService(*l.connection())
                                                .creditedOf({Value(m_redKey.dataDoc), Value(m_redKey.tipDoc),
                                                             Value(m_redKey.nrDoc)},
                                                            {dataNegru, tipNegru, nrNegru});
    // The credited amount can lower the proposal but not raise it: limits of 70 and 100 with 35
    // credited give 35, and with 90 credited the proposal stays 70.
    if (credited && *credited < proposal) proposal = *credited;
    // The proposal may come out as 0 or less when one side has nothing left. It is still put in
    // the row, and the check before posting refuses it unless the operator changes it.
    l.setValue(QStringLiteral("val_dimin"), proposal);
    l.setValue(QStringLiteral("data_repartizare"), when);
    l.setValue(QStringLiteral("data_crono"), QDateTime::currentDateTime());
    l.setValue(QStringLiteral("da_nu_validat_contabil"), false);
    return true;
}

// ---------------------------------------------------------------- reductions of a black document

static QueryWindowSpec diminuateSpec() {
    QueryWindowSpec s("frmDocDiminuate", "Documente care diminueaza", "DocDiminuate");
    // The opposite view of the storno window: there the red document is bound and its black ones
    // are listed, here the bound key is the black one and the rows are the red documents that
    // reduce it.
    s.sql = QStringLiteral(R"(
select data_doc_rosu, tip_doc_rosu, nr_doc_rosu, data_doc_negru, tip_doc_negru, nr_doc_negru, val_dimin
  from doc_dimin
 where (data_doc_negru, tip_doc_negru, nr_doc_negru) = (:data_doc, :tip_doc, :nr_doc)
 order by data_doc_rosu, nr_doc_rosu)");
    s.params = {"data_doc", "tip_doc", "nr_doc"};
    s.columns = {{"data_doc_rosu", "DataDocRosu"},   {"tip_doc_rosu", "TipDocRosu"},
                 {"nr_doc_rosu", "NrDocRosu"},       {"data_doc_negru", "data_doc_negru"},
                 {"tip_doc_negru", "tip_doc_negru"}, {"nr_doc_negru", "nr_doc_negru"},
                 {"val_dimin", "ValDimin"}};
    return s;
}

TfrmDocDiminuate::TfrmDocDiminuate() : TQueryWindow(diminuateSpec()) {}

void TfrmDocDiminuate::setDocument(const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc) {
    setDocumentKey(*this, dataDoc, tipDoc, nrDoc);
}

// ---------------------------------------------------------------- due dates

TfrmDoc_poz_component::TfrmDoc_poz_component() : Form(QStringLiteral("frmDoc_poz_component")) {
    setWindowTitle(QStringLiteral("Componente"));
    m_ds = windowDataset(*this, QStringLiteral("dsDoc_poz_component"),
                         QStringLiteral("select * from doc_poz_component where data_doc=:data_doc and "
                                        "tip_doc=:tip_doc and nr_doc=:nr_doc and scv=:scv "
                                        "order by scv_component,articol"));
    // Rows are written back by their own id, so scv_component and articol can be edited freely
    // without losing track of the stored row.
    m_ds->setUpdateTable(QStringLiteral("doc_poz_component"), {"doc_poz_component_id"});
    // New rows take the invoice line's key from the dataset's parameters, so the operator does not
    // type it; setLine must have bound them before a row is added.
    invoices::keyNewRowsFromParams(*m_ds, {"data_doc", "tip_doc", "nr_doc", "scv"});
    auto* v = new QVBoxLayout(this);
    auto* grid = invoices::addGrid(this, QStringLiteral("cxGridComponente"), m_ds);
    grid->grid().addColumn(QStringLiteral("scv_component"), QStringLiteral("scv_component"));
    grid::GridColumn& art = grid->grid().addColumn(QStringLiteral("articol"), QStringLiteral("articol_component"));
    art.kind = grid::ColumnKind::Button;
    art.onButton = [this](grid::GridView&, int) { runGuarded([this] { pickArticol(); }); };
    grid->grid().addColumn(QStringLiteral("detaliu_articol"), QStringLiteral("detaliu_articol"));
    grid::GridColumn& um = grid->grid().addColumn(QStringLiteral("um"), QStringLiteral("um"));
    um.kind = grid::ColumnKind::Button;
    um.onButton = [this](grid::GridView&, int) { runGuarded([this] { pickUm(); }); };
    grid->grid().addColumn(QStringLiteral("cant"), QStringLiteral("cant"));
    grid->grid().addColumn(QStringLiteral("nr_luni_garantie"), QStringLiteral("nr_luni_garantie"));
    // The column kinds and button handlers are set on the columns after they were added, so the
    // view is told once more when they are complete.
    emit grid->grid().columnsChanged();
    v->addWidget(grid, 1);
    resize(800, 350);
}

// The dataset is closed before the parameters change, so rows of the previous line are not left
// under the new key. Nothing is read here; FormShow opens it.
void TfrmDoc_poz_component::setLine(const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc, int scv) {
    if (m_ds->isActive()) m_ds->close();
    bindDocumentKey(*m_ds, {dataDoc, tipDoc, nrDoc});
    m_ds->setParam(QStringLiteral("scv"), scv);
}

void TfrmDoc_poz_component::FormShow() { openOrRefresh(*m_ds); }

// The unit is copied together with the article, so a component does not keep the unit of the
// article it had before. The unit can afterwards be changed by itself with pickUm.
bool TfrmDoc_poz_component::pickArticol() {
    return invoices::pickIntoRow(*m_ds, {win::TfrmArticol}, {{"articol", "articol"}, {"um", "um"}});
}

bool TfrmDoc_poz_component::pickUm() { return invoices::pickIntoRow(*m_ds, {win::TfrmUm}, {{"um", "um"}}); }

QIR_REGISTER_WINDOW(TfrmDoc_poz_component)

TfrmScadenta::TfrmScadenta() : Form(QStringLiteral("frmScadenta")) {
    setWindowTitle(QStringLiteral("Scadente multiple"));
    m_ds = windowDataset(*this, QStringLiteral("dsScadenta"),
                         QStringLiteral("select * from doc_scadenta where data_doc = :data_doc and "
                                        "tip_doc = :tip_doc and nr_doc = :nr_doc order by data_scadenta"));
    // The due date is part of the key, so a document has at most one instalment per day.
    m_ds->setUpdateTable(QStringLiteral("doc_scadenta"), {"data_doc", "tip_doc", "nr_doc", "data_scadenta"});
    invoices::keyNewRowsFromParams(*m_ds, {"data_doc", "tip_doc", "nr_doc"});
    // The label is created further down in this constructor. That is in order because the handlers
    // run on later posts and deletes, by which time m_check is set.
    m_ds->afterPost += [this](Dataset&) { m_check->setText(verificare()); };
    m_ds->afterDelete += [this](Dataset&) { m_check->setText(verificare()); };
    auto* v = new QVBoxLayout(this);
    auto* grid = invoices::addGrid(this, QStringLiteral("cxGridScadenta"), m_ds);
    grid->grid().addColumn(QStringLiteral("data_scadenta"), QStringLiteral("data_scadenta"));
    grid->grid().addColumn(QStringLiteral("val_mon_scadenta"), QStringLiteral("val_mon_scadenta"));
    grid->grid().addColumn(QStringLiteral("observatii"), QStringLiteral("observatii"));
    grid->grid().addFooterSummary(QStringLiteral("val_mon_scadenta"), grid::SummaryKind::Sum, QStringLiteral(",0.00"));
    v->addWidget(grid, 1);
    m_check = new QLabel(this);
    m_check->setObjectName(QStringLiteral("lblVerificare"));
    v->addWidget(m_check);
}

// Closing first drops the previous document's instalments; the new ones are read when the form is
// shown.
void TfrmScadenta::setDocument(const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc) {
    if (m_ds->isActive()) m_ds->close();
    bindDocumentKey(*m_ds, {dataDoc, tipDoc, nrDoc});
}

void TfrmScadenta::FormShow() {
    openOrRefresh(*m_ds);
    m_check->setText(verificare());
}

// Compares the instalments with the document's value and returns a warning, or an empty text when
// the document is not found, has no instalments or the two agree. For a document of 1000 with 400
// and 500 entered it reports 900 against 1000, and an added 100 clears it. It is a notice only:
// nothing is blocked by it. The sums come from the service, so they reflect stored rows, not one
// still being typed.
QString TfrmScadenta::verificare() {
    const auto r = invoices::InvoiceService(*m_ds->connection())
                       .dueDates({m_ds->param(QStringLiteral("data_doc")), m_ds->param(QStringLiteral("tip_doc")),
                                  m_ds->param(QStringLiteral("nr_doc"))});
    if (!r || r->count == 0) return {};
    const Decimal total = r->value, sum = r->sum;
    if (total == sum) return {};
    return QStringLiteral("Suma scadentelor (%1) difera de valoarea documentului (%2)!")
        .arg(sum.toString(), total.toString());
}

// ---------------------------------------------------------------- e-mail log

static QueryWindowSpec emailSpec() {
    QueryWindowSpec s("frmDoc_email", "Email-uri trimise", "Doc_email");
    s.role = ConnectionRole::ConQIR;
    s.sql =
        QStringLiteral("select data_timp_crt, data_doc, tip_doc, nr_doc, emitent, email_adr from doc_email "
                       "where data_doc = :data_doc and tip_doc = :tip_doc and nr_doc = :nr_doc order by data_timp_crt");
    s.params = {"data_doc", "tip_doc", "nr_doc"};
    return s;
}

TfrmDoc_email::TfrmDoc_email() : TQueryWindow(emailSpec()) {}

void TfrmDoc_email::setDocument(const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc) {
    setDocumentKey(*this, dataDoc, tipDoc, nrDoc);
}

// ---------------------------------------------------------------- the invoice search

// The rest to collect is o_fact_rest_de_incasat's (0 for a cancelled invoice), its unrounded value
// computed once per row in the lateral (offset 0 keeps it a row of its own:
// the rounding half to even, inlined, reads its argument five times).
static QueryWindowSpec cautaSpec() {
    QueryWindowSpec s("frmClientFacturiInterne_Cauta", "Cautare Facturi Client", "DocCauta");
    // The rest is the amount owed, less net receipts including the foreseen ones, less net
    // reductions. An invoice owing 1190 with 500 received, 100 foreseen and 90 reduced leaves 1190
    // - 600 - 90 = 500. The %1 at the end of the where clause is still open in this text;
    // statement() fills it, so the text cannot be run as it stands.
    s.sql = QStringLiteral(R"(
select doc.data_doc, doc.tip_doc, doc.nr_doc, doc.gr_doc, doc.partener, partener.cod_cci, partener.cod_partener,
       doc.eu_punct_lucru, doc.data_anulare, doc.val_mon, doc.val_mon_marfa, doc.val_mon_inc, doc.val_mon_pl,
       doc.val_mon_inc_previz, doc.val_mon_pl_previz, doc.val_mon_dimin_negru, doc.val_mon_dimin_rosu, doc.moneda,
       doc.conts_doc, doc.conta_doc, doc.data_scadenta, doc.magazie_sursa, doc.data_listare, doc.partener_punct_lucru,
       partener.gr_partener, doc.data_stoc, doc.delegat_nume, doc.comisionar, doc.data_export, doc.data_import,
       doc.data_doc_baza, doc.tip_doc_baza, doc.nr_doc_baza, doc.nr_aprobare_scutire, doc.tip_doc_fel,
       doc.titular_contract, doc.emitent, doc.operator, doc.nr_doc_scanat, doc.da_nu_validat_contabil, doc.data_emitere,
       o_round_half_even(r.rest, 2) as rest_de_incasat
  from doc left join partener on doc.partener = partener.partener
 cross join lateral (
   select case when doc.data_anulare is not null then 0
               else o_fact_valoare_datorata(doc.tip_doc_fel, coalesce(doc.val_mon, 0), coalesce(doc.val_mon_tva, 0))
                    - coalesce(doc.val_mon_inc - doc.val_mon_pl + doc.val_mon_inc_previz - doc.val_mon_pl_previz, 0)
                    - coalesce(doc.val_mon_dimin_negru - doc.val_mon_dimin_rosu, 0) end as rest
   offset 0) r
 where doc.tip_doc = 'FactCI' and doc.data_doc between :pDataIncep and :pDataSf %1
 order by doc.data_doc, doc.nr_doc)");
    // The parameter pEuPunctLucru is not listed because it occurs in the statement for some
    // operators only; read() sets it in just those cases.
    s.params = {"pDataIncep", "pDataSf"};
    // the columns under their field names, as in the other document searches,
    // but for the contract and pro-forma references
    for (const char* f : {"data_doc",
                          "tip_doc",
                          "nr_doc",
                          "gr_doc",
                          "partener",
                          "cod_cci",
                          "cod_partener",
                          "eu_punct_lucru",
                          "data_anulare",
                          "val_mon",
                          "val_mon_marfa",
                          "val_mon_inc",
                          "val_mon_pl",
                          "val_mon_inc_previz",
                          "val_mon_pl_previz",
                          "val_mon_dimin_negru",
                          "val_mon_dimin_rosu",
                          "moneda",
                          "conts_doc",
                          "conta_doc",
                          "data_scadenta",
                          "magazie_sursa",
                          "data_listare",
                          "partener_punct_lucru",
                          "gr_partener",
                          "data_stoc",
                          "delegat_nume",
                          "comisionar",
                          "data_export",
                          "data_import",
                          "data_doc_baza",
                          "tip_doc_baza",
                          "nr_doc_baza",
                          "nr_aprobare_scutire",
                          "tip_doc_fel",
                          "titular_contract",
                          "emitent",
                          "operator",
                          "nr_doc_scanat",
                          "da_nu_validat_contabil",
                          "data_emitere",
                          "rest_de_incasat"})
        s.columns << QueryColumn{QString::fromLatin1(f)};
    // Only captions change. The field names stay as the query gives them, since the filter fields
    // and the row lookups go by name.
    for (QueryColumn& c : s.columns) {
        if (c.field == QLatin1String("data_doc_baza"))
            c.caption = QStringLiteral("data_contract");
        else if (c.field == QLatin1String("nr_doc_baza"))
            c.caption = QStringLiteral("nr_contract");
        else if (c.field == QLatin1String("nr_aprobare_scutire"))
            c.caption = QStringLiteral("nr_proforma");
    }
    s.filterFields = {
        "nr_doc",      "data_doc", "partener", "delegat_nume", "magazie_sursa", "moneda", "partener_punct_lucru",
        "cod_partener"};
    s.filterRow = true;
    s.exportOpen = true;
    // The cast holds because this description is used by the constructor of
    // TfrmClientFacturiInterne_Cauta and by no other window. Giving it to another class would
    // break it.
    s.commands = {{QStringLiteral("ListareGlobala facturi emise pe calculator si  nelistate"),
                   [](TQueryWindow& w) { static_cast<TfrmClientFacturiInterne_Cauta&>(w).listareGlobala(); }}};
    return s;
}

TfrmClientFacturiInterne_Cauta::TfrmClientFacturiInterne_Cauta() : TQueryWindow(cautaSpec()) {
    auto* bar = new QHBoxLayout;
    // a labelled date of the searched period
    const auto date = [this, bar](const QString& label, const QString& name) {
        bar->addWidget(new QLabel(label, this));
        auto* d = new QDateEdit(this);
        d->setObjectName(name);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        d->setCalendarPopup(true);
        bar->addWidget(d);
        return d;
    };
    m_from = date(QStringLiteral("De la:"), QStringLiteral("cxDateEdit1"));
    m_to = date(QStringLiteral("la:"), QStringLiteral("cxDateEdit2"));
    // The call is written with this-> because the button variable has the same name as the method
    // and would be found first.
    auto* cauta = commandButton(this, QStringLiteral("Cauta"), {}, [this] { this->cauta(); });
    bar->addWidget(cauta);
    auto* edit = commandButton(this, QStringLiteral("Editeaza"), QStringLiteral("cxButton1"), [this] { editeaza(); });
    bar->addWidget(edit);
    auto* mail = commandButton(this, QStringLiteral("Email-uri"), {}, [this] { emailuri(); });
    bar->addWidget(mail);
    bar->addStretch();
    // The dates and buttons go above the list when the window's layout is vertical; with any other
    // layout they are placed at the start of the bottom bar, so they are shown in either case.
    if (auto* v = qobject_cast<QVBoxLayout*>(layout()))
        v->insertLayout(0, bar);
    else
        bottomBar()->insertLayout(0, bar);
    const QDate t = today();
    // From the first of the month to today: on 17 May the range is 1 May to 17 May.
    setRange(QDate(t.year(), t.month(), 1), t);
}

void TfrmClientFacturiInterne_Cauta::setRange(const QDate& from, const QDate& to) {
    m_from->setDate(from);
    m_to->setDate(to);
}
QDate TfrmClientFacturiInterne_Cauta::from() const { return m_from->date(); }
QDate TfrmClientFacturiInterne_Cauta::to() const { return m_to->date(); }

// An operator without a work point is restricted as well: "is not distinct from" matches null with
// null, so such an operator sees the invoices that have none. The multi-search below treats that
// case differently and shows the whole period.
QString TfrmClientFacturiInterne_Cauta::statement() const {
    // the operator's own work point, unless the operator may change it
    const OperatorProfile& p = profile();
    QString restriction;
    if (!p.gDaNuSchimbarePL) restriction = QStringLiteral("and doc.eu_punct_lucru is not distinct from :pEuPunctLucru");
    return querySpec().sql.arg(restriction);
}

void TfrmClientFacturiInterne_Cauta::cauta() { read(false); }

// Runs the search for the dates on screen, either from scratch or, with keepRow, returning to the
// invoice the operator was on. A database error is shown as a message and not passed on, so the
// window stays usable.
void TfrmClientFacturiInterne_Cauta::read(bool keepRow) {
    setParam("pDataIncep", m_from->date());
    setParam("pDataSf", m_to->date());
    const OperatorProfile& p = profile();
    // The condition must stay the same as in statement(): the parameter exists in the query only
    // when the restriction was put in.
    if (!p.gDaNuSchimbarePL) setParam("pEuPunctLucru", p.gEuPunctLucru);
    try {
        if (keepRow) {
            // Date and number are enough to find the row again, because the query reads a single
            // kind, FactCI.
            readOnRow(ds(), {QStringLiteral("data_doc"), QStringLiteral("nr_doc")}, [this] { load(); });
        } else {
            if (ds().isActive()) ds().close();
            load();
        }
    } catch (const DbError& e) {
        dialogs().message(e.message(), MessageKind::Error);
    }
}

void TfrmClientFacturiInterne_Cauta::FormShow() {
    if (m_showing.shown(ds().isActive(), m_to)) {
        // shown again: the list is read again for the operator's range (an
        // end left on the day of the last showing follows today); the
        // " Filtru " box and the invoice the operator was on stay
        read(true);
        return;
    }
    // The constructor has set the same range already, but the window may be created on one day and
    // first shown on another, so the dates are worked out anew.
    const QDate t = today();
    setRange(QDate(t.year(), t.month(), 1), t);
    cauta();
}

// The list is deliberately not closed here: FormShow looks at whether the dataset is active to
// recognise a repeated showing and to return to the same row.
void TfrmClientFacturiInterne_Cauta::FormClose() {}

void TfrmClientFacturiInterne_Cauta::editeaza() {
    if (!rowChosen(ds())) return; // the row drawn as current, or a word that none is
    const DocumentKey current{ds().value(QStringLiteral("data_doc")).asDate(), QStringLiteral("FactCI"),
                              ds().asString(QStringLiteral("nr_doc"))};
    // One of two editors is used according to m_older. For the older one the search window is also
    // lowered, so that the editor comes to the front instead of staying beneath it. The kind can
    // be given as a constant above because the search reads FactCI alone.
    if (m_older) {
        // the older editor, open already, moves to the invoice
        auto& ed = form<TfrmClientFacturiInterne>();
        ed.show(current, OpenMode::Modeless);
        lower();
        ed.raise();
        ed.activateWindow();
        return;
    }
    auto& ed = form<TfrmClientFacturiInterne_pg>();
    ed.show(current, OpenMode::Modeless);
    ed.raise();
    ed.activateWindow();
}

void TfrmClientFacturiInterne_Cauta::emailuri() {
    if (!rowChosen(ds())) return; // the row drawn as current, or a word that none is
    auto& m = form<TfrmDoc_email>();
    // The log is bound and loaded before it is shown, since showModal does not return until the
    // operator closes it.
    m.setDocument(ds().value(QStringLiteral("data_doc")).asDate(), ds().asString(QStringLiteral("tip_doc")),
                  ds().asString(QStringLiteral("nr_doc")));
    m.load();
    m.showModal();
}

// ----------------------------------------------------------------- source lines of an invoice line

namespace {
// %1: the condition of the line's article
const char* kSourceLinesSql = R"(
select doc_poz.data_doc, doc_poz.tip_doc, doc_poz.nr_doc, doc_poz.scv, doc_poz.articol,
       coalesce(doc_poz.cant, 0) * coalesce(doc_poz.pret, 0) as valoare, r.val_ramasa, doc_poz.com_int, doc.moneda,
       doc_poz.proc_tva, doc_poz.tip_tratare_tva
  from doc_poz
  join doc on doc.data_doc = doc_poz.data_doc and doc.tip_doc = doc_poz.tip_doc and doc.nr_doc = doc_poz.nr_doc
  join articol on articol.articol = doc_poz.articol
  join view_oferta_doc_initial r on r.data_doc = doc_poz.data_doc and r.tip_doc = doc_poz.tip_doc
                                and r.nr_doc = doc_poz.nr_doc and r.scv = doc_poz.scv
 where doc.partener = :partener and doc.moneda = :moneda
   and not (doc_poz.data_doc = :data_doc and doc_poz.nr_doc = :nr_doc and doc_poz.tip_doc = :tip_doc)
   and (%1)
   and abs(r.val_ramasa) > 0.01
 order by doc_poz.data_doc desc, doc_poz.tip_doc, doc_poz.nr_doc, doc_poz.scv)";

// The partner's lines of other documents of the invoice's kind (neither its
// date nor its number) that carry an advance or a guarantee.
const char* kAdvanceLinesSql = R"(
select doc_poz.data_doc, doc_poz.tip_doc, doc_poz.nr_doc, doc_poz.scv, doc_poz.articol,
       coalesce(doc_poz.cant, 0) * coalesce(doc_poz.pret, 0) as valoare, doc.moneda, doc_poz.proc_tva,
       doc_poz.tip_tratare_tva
  from doc_poz
  join doc on doc.data_doc = doc_poz.data_doc and doc.tip_doc = doc_poz.tip_doc and doc.nr_doc = doc_poz.nr_doc
  join articol on articol.articol = doc_poz.articol
 where doc.partener = :partener and doc.moneda = :moneda and doc_poz.tip_doc = :tip_doc
   and doc_poz.data_doc <> :data_doc and doc_poz.nr_doc <> :nr_doc
   and (%1)
 order by doc_poz.data_doc desc, doc_poz.tip_doc, doc_poz.nr_doc, doc_poz.scv)";
} // namespace

// The query for this variant offers lines of the same partner and currency, except those of the
// document itself, as long as more than 0.01 of their value remains. The absolute value keeps
// negative remainders in, while a remainder of exactly 0.01 is dropped as a rounding leftover.
// Newest documents come first.
TfrmDoc_poz_din_initial::TfrmDoc_poz_din_initial()
    : TfrmDoc_poz_din_initial(
          Variant{QStringLiteral("frmDoc_poz_din_initial"), QStringLiteral("Pozitii din documente initiale"),
                  QStringLiteral("dsDoc_poz_din_initial"), QStringLiteral("gridDoc_poz_din_initial"), kSourceLinesSql,
                  invoices::sourceLinesCondition(invoices::SourceLines::Ordinary)}) {}

// Uses the query without the remaining value, so lines stay on offer however often they were
// taken. The condition given here is a starting one: setSource replaces it when it receives a
// condition that is not empty.
TfrmDoc_poz_din_avans::TfrmDoc_poz_din_avans()
    : TfrmDoc_poz_din_initial(Variant{
          QStringLiteral("frmDoc_poz_din_avans"), QStringLiteral("Pozitii avans si garantie"),
          QStringLiteral("dsDoc_poz_din_avans"), QStringLiteral("gridDoc_poz_din_avans"), kAdvanceLinesSql,
          QStringLiteral("articol.da_nu_avans or articol.da_nu_garantie or doc_poz.tip_doc in ('Contr_F', 'Cmd_C')")}) {
}

// Shared by both variants. The query is kept as a pointer and not copied, so var.sql must outlive
// the form, as the string constants above do.
TfrmDoc_poz_din_initial::TfrmDoc_poz_din_initial(const Variant& var)
    : Form(var.name), m_condition(var.condition), m_sql(var.sql) {
    setWindowTitle(var.title);
    // The condition lands inside brackets in both queries, so one made of several parts joined
    // with "or" does not loosen the partner and currency conditions around it.
    m_ds = windowDataset(*this, var.dataset, QString::fromLatin1(m_sql).arg(m_condition));
    auto* v = new QVBoxLayout(this);
    auto* grid = invoices::addGrid(this, var.grid, m_ds, {}, true);
    // (the VAT columns travel with the row picked, unseen)
    connect(&grid->grid(), &grid::GridView::columnsChanged, grid, [grid] {
        // No column is added in this constructor, so there is nothing to hide yet. The two are
        // hidden whenever the view reports that its columns have changed, which also covers
        // columns built again by a later opening.
        for (const char* f : {"proc_tva", "tip_tratare_tva"})
            grid->grid().setColumnVisible(QString::fromLatin1(f), false);
    });
    v->addWidget(grid, 1);
    auto* buttons = new QHBoxLayout;
    auto* q = commandButton(this, QStringLiteral("Query"), {}, [this] { query(); });
    buttons->addWidget(q);
    buttons->addStretch();
    addOkCancel(*this, buttons);
    v->addLayout(buttons);
}

// Prepares the query for one invoice without reading. An empty condition keeps the one last used,
// which may come from an earlier call and not from the constructor.
void TfrmDoc_poz_din_initial::setSource(const QString& condition, const PickParams& params) {
    if (m_ds->isActive()) m_ds->close();
    if (!condition.isEmpty()) m_condition = condition;
    m_ds->setSql(QString::fromLatin1(m_sql).arg(m_condition));
    m_ds->setParam(QStringLiteral("partener"), params.partener);
    m_ds->setParam(QStringLiteral("moneda"), params.moneda);
    bindDocumentKey(*m_ds, params.document);
}

void TfrmDoc_poz_din_initial::query() { openOrRefresh(*m_ds); }

// Runs the window as a modal pick and returns the chosen line. Nothing comes back when the
// operator cancels or when the accepted row has no fields, as callers copy from it by field name.
std::optional<PickedRow> TfrmDoc_poz_din_initial::pickRow(const PickParams& params) {
    // The form is used again between picks; without the reset, an earlier choice could be taken
    // for the result of this one.
    m_chosen.reset();
    setSource(invoices::sourceLinesCondition(params.lineKinds), params);
    m_ds->open();
    if (showModal() != QDialog::Accepted || !m_chosen || m_chosen->fields().isEmpty()) return std::nullopt;
    return m_chosen;
}

// The picked line's key goes into the _initial fields, so the new invoice line remembers where it
// came from. The VAT rate and treatment are taken over under their own names, which is why the
// query reads them although the grid hides them.
QList<PickCopy> TfrmDoc_poz_din_initial::lineCopy() {
    return {{"data_doc", "data_doc_initial"},
            {"tip_doc", "tip_doc_initial"},
            {"nr_doc", "nr_doc_initial"},
            {"scv", "scv_initial"},
            {"proc_tva", "proc_tva"},
            {"tip_tratare_tva", "tip_tratare_tva"}};
}

// The row is copied before the base class closes the form, while the dataset still stands on it. A
// cancelled dialog leaves m_chosen empty, and pickRow reports that as no pick.
void TfrmDoc_poz_din_initial::done(int r) {
    if (r == QDialog::Accepted) m_chosen = PickedRow::of(*m_ds);
    Form::done(r);
}

// ----------------------------------------------------------------- the older editor's multi-search

namespace {
QueryWindowSpec cautaMultiSpec() {
    QueryWindowSpec s(QStringLiteral("frmClientFacturiInterne_CautaMulti"), QStringLiteral("Cautare facturi"),
                      QStringLiteral("DocCautaMulti"));
    // %1: the operator's work point, unless the operator may change it
    s.sql =
        QStringLiteral("select doc.* from doc where tip_doc = 'FactCI' and data_doc between :pdata_incep and :pdata_sf "
                       "%1 order by data_doc, nr_doc");
    for (const char* f : {"data_doc", "nr_doc", "partener", "moneda", "val_mon", "val_mon_tva", "val_mon_marfa",
                          "magazie_sursa", "eu_punct_lucru", "data_listare", "data_stoc", "data_anulare"})
        s.columns << QueryColumn{QString::fromLatin1(f)};
    s.filterFields = {"nr_doc", "data_doc", "partener", "moneda"};
    s.filterRow = true;
    s.period.kind = PeriodKind::Range;
    // The first showing sets the period; later ones keep the range the operator has chosen.
    s.period.reset = PeriodReset::KeepAfterFirstShow;
    // shown again: read again for the operator's range, on its invoice
    s.readAgainWhenShown = true;
    // an operator bound to a work point searches its invoices only, at every search
    s.beforeLoad = [](TQueryWindow& w) {
        // This test is the reverse of the one in statement() below, and the two must change
        // together: the parameter may be set only when the query mentions it. An operator who may
        // change the work point, or has none, is not restricted.
        const OperatorProfile& p = w.profile();
        if (!p.gDaNuSchimbarePL && !p.gEuPunctLucru.isNull())
            w.setParam(QStringLiteral("pEuPunctLucru"), p.gEuPunctLucru);
    };
    return s;
}
} // namespace

TfrmClientFacturiInterne_CautaMulti::TfrmClientFacturiInterne_CautaMulti() : TQueryWindow(cautaMultiSpec()) {
    // the older editor shows the invoice of the current row
    ds().afterScroll += [this](Dataset& d) {
        // read again by a showing: the editor stays on its invoice
        if (readingAgain() || !d.isActive() || d.isEmpty()) return;
        TfrmClientFacturiInterne* ed = existingForm<TfrmClientFacturiInterne>();
        // Moving through the list follows an editor that is already on screen; it does not open
        // one.
        if (!ed || !ed->isVisible()) return;
        const DocumentKey k{d.value(QStringLiteral("data_doc")).asDate(), QStringLiteral("FactCI"),
                            d.asString(QStringLiteral("nr_doc"))};
        runGuarded([&] { ed->openDocument(k); });
    };
}

// Fills the open %1 with either nothing or the work point condition. The empty text has to be put
// in too, or the marker itself would reach the database.
QString TfrmClientFacturiInterne_CautaMulti::statement() const {
    const OperatorProfile& p = profile();
    if (p.gDaNuSchimbarePL || p.gEuPunctLucru.isNull()) return querySpec().sql.arg(QString());
    return querySpec().sql.arg(QStringLiteral("and doc.eu_punct_lucru = :pEuPunctLucru"));
}

} // namespace qir
