/*
 * Turns the database's lot proposal for one document into a stock discharge. offerDocument picks
 * the preparing statement; prepareAndShow then fills the session's temporary tables, learns
 * whether the document's kind must be discharged in full and shows the window, where FormShow
 * loads the proposal into the grid. Ok checks single rows, then whole lines, and runs the
 * discharge with its follow-up in one transaction before calling the opener's re-read step. The
 * button handlers work on the key and tables left by prepareAndShow, and FormClose drops those
 * tables.
 */
#include "stock/FrmOfertaStocFIFO.h"
#include "app/door/WindowRegistry.h"
#include "core/Session.h"
#include "core/Dialogs.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "core/Result.h"
#include "stock/StockWindows.h"
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace qir {

namespace {
const QStringList kColumnsOlder = {"scv",
                                   "articol",
                                   "cant_necesar",
                                   "cant_sold",
                                   "pret",
                                   "cant_propusa",
                                   "cant_de_restituit",
                                   "data_doc_i",
                                   "tip_doc_i",
                                   "nr_doc_i",
                                   "lot",
                                   "data_expirare",
                                   "detaliu_articol",
                                   "magazie_sursa",
                                   "scv_i",
                                   "data_doc_initial",
                                   "cant_sold_dest",
                                   "partener"};
const QStringList kColumnsNewer = {"scv",           "articol", "pret_e",           "cant_necesar",
                                   "cant_sold",     "pret",    "cant_propusa",     "cant_de_restituit",
                                   "conts",         "conta",   "data_doc_i",       "tip_doc_i",
                                   "nr_doc_i",      "lot",     "data_expirare",    "detaliu_articol",
                                   "magazie_sursa", "scv_i",   "data_doc_initial", "cant_sold_dest",
                                   "partener"};
const QStringList kReadOnlyOlder = {"scv",           "articol",    "cant_necesar",    "cant_sold",
                                    "pret",          "data_doc_i", "tip_doc_i",       "nr_doc_i",
                                    "magazie_sursa", "scv_i",      "data_doc_initial"};
const Decimal kTolerance = Decimal::parse(QStringLiteral("0.0001"));
} // namespace

TOfertaStocFIFO::TOfertaStocFIFO(const QString& name, Variant v)
    : Form(name), m_v(v), m_svc(hasSession() ? &session() : nullptr, v.session) {
    setWindowTitle(QStringLiteral("Oferta stoc FIFO/LIFO"));
    // A document line can be split over several rows, so scv alone does not identify one;
    // scv_sortare completes the key, both for the order and for writing the operator's edits back.
    m_oferta =
        new Dataset(&m_svc.conn(), QStringLiteral("select * from tmp_ofertafifo order by scv,scv_sortare"), this);
    m_oferta->setObjectName(QStringLiteral("dsOferta_FIFO"));
    m_oferta->setUpdateTable(QStringLiteral("tmp_ofertafifo"), {"scv", "scv_sortare"});
    m_cerere = new Dataset(&m_svc.conn(), QStringLiteral("select * from tmp_cerereoperare"), this);
    m_cerere->setObjectName(QStringLiteral("dsCerereOperare"));
    // per line: its request (once) against the sum of the proposals, both numeric(18,5)
    m_sum = new Dataset(
        &m_svc.conn(),
        QStringLiteral(
            "select scv, articol, min(cant_necesar)::numeric(18,5) as cant_necesar, "
            "sum(cant_propusa)::numeric(18,5) as cant_propusa from tmp_ofertafifo group by scv, articol "
            "having min(cant_necesar)::numeric(18,5) <> coalesce(sum(cant_propusa), 0)::numeric(18,5) order by scv"),
        this);
    m_sum->setObjectName(QStringLiteral("dsOferta_FIFOsum"));

    auto* lay = new QVBoxLayout(this);
    m_grid = new grid::GridWidget(this);
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    m_grid->setNavigatorButtons(0);
    m_grid->setAppendAllowed(false);
    m_grid->setEnterMovesToNextCell(m_v.lockReadOnlyColumns);
    lay->addWidget(m_grid, 1);
    auto* bar = new QHBoxLayout;
    m_ok = new QPushButton(QStringLiteral("Ok"), this);
    m_ok->setObjectName(QStringLiteral("cxButton1"));
    m_ok->setDefault(true);
    auto* nirRN = new QPushButton(QStringLiteral("NIR Rosu Negru"), this);
    nirRN->setObjectName(QStringLiteral("cxButton2"));
    bar->addWidget(nirRN);
    bar->addStretch();
    bar->addWidget(m_ok);
    lay->addLayout(bar);
    connect(m_ok, &QPushButton::clicked, this, [this] { runGuarded([this] { cxButton1Click(); }); });
    connect(nirRN, &QPushButton::clicked, this, [this] { runGuarded([this] { cxButton2Click(); }); });
    watchDataset(m_oferta, m_grid);
}

// Only the two known texts are accepted, compared whole. A mismatch throws before the assignment,
// so the previous statement stays in force.
void TOfertaStocFIFO::setPrepareStatement(const QString& s) {
    if (s != defaultStatement() && s != sameDayStatement())
        throw UserError(QStringLiteral("Instructiune de pregatire necunoscuta"));
    m_prepare = s;
}

// All three key parts are required because both preparing statements bind them. prepareAndShow
// calls this first, so an unselected document throws before any member or temporary table is
// touched.
DocumentKey TOfertaStocFIFO::checkedKey(const OfferDocument& doc) {
    if (!doc.key.dataDoc.isValid() || doc.key.tipDoc.isEmpty() || doc.key.nrDoc.isEmpty())
        throw UserError(QStringLiteral("Documentul de operat nu este selectat"));
    return doc.key;
}

// Stores what the later handlers need, then prepares and shows the offer.
// swda_nu_scadere_completa_stoc is set here once per document and decides in lotCheck and
// lineCheck whether a shortage is an error.
void TOfertaStocFIFO::prepareAndShow(const OfferDocument& doc, std::function<void()> reread) {
    m_key = checkedKey(doc);
    m_magazieDest = doc.magazieDest;
    m_receiptDate = doc.receiptDate.isValid() ? doc.receiptDate : doc.key.dataDoc;
    m_receiptNr = doc.receiptNr;
    {
        BusyCursor busy;
        if (!existingForm<TfrmOfertaStoc>()) form<TfrmOfertaStoc>();
        m_svc.prepareOffer(m_prepare, m_key);
        if (m_cerere->isActive()) m_cerere->close();
        m_cerere->open();
        m_hasReturn = false;
        // One negative request marks the whole document as having a return: lines of 5 and -2 are
        // enough to skip the availability pre-check below. The checks at Ok still run.
        for (m_cerere->first(); !m_cerere->eof(); m_cerere->next())
            if (compare(m_cerere->value("cant").asDecimal(), Decimal()) < 0) m_hasReturn = true;
        swda_nu_scadere_completa_stoc = m_svc.completeDischargeRequired(m_key.tipDoc);
    }
    // Only a shortage on a kind that must be discharged in full stops here; a partial kind goes on
    // to the offer. The temporary tables are dropped by hand because the offer window is never
    // shown on this path, and AbortSilently then propagates to the opener.
    if (m_v.preCheck && !m_hasReturn) {
        TfrmOfertaStoc& avail = form<TfrmOfertaStoc>();
        avail.setDocument(m_key, doc.magazieSursa);
        if (avail.isShort() && swda_nu_scadere_completa_stoc) {
            avail.showModal();
            dialogs().message(QStringLiteral("Oferta din stoc insuficienta"));
            m_svc.dropOfferTables();
            throw AbortSilently();
        }
    }
    m_reread = std::move(reread);
    showForm();
}

// Also called by cxButton2Click while the window is open, so it must bear repeating: the dataset
// is reopened to read the new rows, and the old columns are cleared, or a second run would add
// them twice.
void TOfertaStocFIFO::FormShow() {
    if (m_oferta->isActive()) m_oferta->close();
    m_oferta->open();
    m_grid->setDataset(m_oferta);
    grid::GridView& g = m_grid->grid();
    g.clearColumns();
    for (const QString& c : m_v.lockReadOnlyColumns ? kColumnsOlder : kColumnsNewer) {
        grid::GridColumn& col = g.addColumn(c, c);
        col.readOnly = m_v.lockReadOnlyColumns && kReadOnlyOlder.contains(c);
        if (c == QLatin1String("pret") && m_v.hidePret && !profile().gDaNuVizualizarePret) col.visible = false;
    }
    emit g.columnsChanged();
    m_oferta->first();
    if (!m_sized) {
        // the first showing opens as wide as its columns and a page of rows high, within the screen
        m_sized = true;
        // Columns 1500 wide ask for 1560; on a screen with 1600 available they get nine tenths of
        // it, 1440. The height is at least 480 under the same limit. m_sized keeps later runs from
        // undoing the operator's own size.
        const int columns = m_grid->fitColumnsToContents({}, 300);
        const QRect avail = screen() ? screen()->availableGeometry() : QRect(0, 0, 1280, 800);
        resize(std::min(std::max(width(), columns + 60), avail.width() * 9 / 10),
               std::min(std::max(height(), 480), avail.height() * 9 / 10));
    }
}

// Tests each row against its own lot and returns the number of failed rows, with a message for
// each. It posts the pending edit first; lineCheck depends on that, since its sums come from a
// query on the table, so this check has to run before it.
int TOfertaStocFIFO::lotCheck() {
    if (m_oferta->isEditing()) m_oferta->post();
    int errors = 0;
    for (m_oferta->first(); !m_oferta->eof(); m_oferta->next()) {
        const Decimal propusa = m_oferta->value("cant_propusa").asDecimal();
        const Decimal sold = m_oferta->value("cant_sold").asDecimal();
        // A null magazie_sursa means a row without a lot. The older window refuses it for every
        // kind, the newer one only when a full discharge is required. The balance test below
        // applies to positive proposals, so returns pass it.
        const bool fara = m_oferta->value("magazie_sursa").isNull();
        const bool over = compare(propusa, Decimal()) > 0 && compare(propusa - sold, kTolerance) > 0;
        if (over || (fara && (m_v.lotlessAlwaysError || swda_nu_scadere_completa_stoc))) {
            dialogs().message(QStringLiteral("Stoc insuficient la pozitia ") + m_oferta->value("scv").asString());
            ++errors;
        }
    }
    m_oferta->first();
    return errors;
}

int TOfertaStocFIFO::lineCheck() {
    // A refused Ok can be followed by corrections and another Ok, so an already open result has to
    // be read again.
    if (m_sum->isActive())
        m_sum->refresh();
    else
        m_sum->open();
    swexistastoc = true;
    int errors = 0;
    const Decimal zero;
    for (m_sum->first(); !m_sum->eof(); m_sum->next()) {
        const Decimal n = m_sum->value("cant_necesar").asDecimal();
        const Decimal p = m_sum->value("cant_propusa").asDecimal();
        // Short means the proposal stops before the request, on the request's side of zero: 10
        // against 7 leaves 3, and -5 against -3 leaves -2. Proposing 12 for 10, or -7 for -5, goes
        // too far and is refused below for every kind, as is any quantity proposed for a zero
        // request.
        const bool shortLine =
            (compare(n, zero) > 0 && compare(n - p, zero) > 0) || (compare(n, zero) < 0 && compare(n - p, zero) < 0);
        const QString art = m_sum->value("articol").asString();
        if (shortLine) {
            if (swda_nu_scadere_completa_stoc) {
                dialogs().message(QStringLiteral("Cantitate propusa  diferita de  cantitate ceruta la ") + art);
                ++errors;
            } else {
                swexistastoc = false;
            }
        } else {
            dialogs().message(QStringLiteral("Cantitate propusa  > cantitate ceruta la ") + art);
            ++errors;
        }
    }
    return errors;
}

void TOfertaStocFIFO::cxButton2Click() {
    // a pending edit of the grid goes into the offer first
    if (m_oferta->isEditing()) m_oferta->post();
    QString mesaj;
    try {
        mesaj = m_svc.redBlackReceipts();
    } catch (const DbError& e) {
        dialogs().message(e.message(), MessageKind::Error);
        return;
    }
    dialogs().message(mesaj);
    // the lots of the offer changed: it is read again, so that Ok proposes
    // from the lots of now (the database refuses the old offer's Ok)
    if (mesaj.startsWith(QStringLiteral("S-a generat"))) {
        BusyCursor busy;
        // Reuses the key and statement kept from prepareAndShow. This re-read hangs on the wording
        // of the database's message: a text that does not begin with "S-a generat" leaves the grid
        // as it was.
        m_svc.prepareOffer(m_prepare, m_key);
        if (m_cerere->isActive()) m_cerere->close();
        m_cerere->open();
        FormShow();
    }
}

bool TOfertaStocFIFO::reservation(const DocumentKey& k) const {
    return m_v.reservations && k.tipDoc == QLatin1String("NecCom");
}

bool TOfertaStocFIFO::receiptWanted() {
    return !m_magazieDest.trimmed().isEmpty() &&
           m_svc.offerReceiptWanted(m_v.reservations ? StockSession::Newer : StockSession::Older);
}

void TOfertaStocFIFO::cxButton1Click() {
    int errors = lotCheck();
    // Added up rather than stopped at the first failure, so one press of Ok reports row and line
    // problems together.
    errors += lineCheck();
    if (errors) {
        dialogs().message(QStringLiteral("Oferta nu acopera cererea"));
        return;
    }
    const DocumentKey k = m_key;
    // the discharge and the receipt of its goods in the destination warehouse
    // (the configured companies) together, so that a refused receipt leaves
    // the offer as it was for another Ok
    QString nir;
    bool took = false;
    {
        Transaction t(m_svc.conn());
        // stamps data_stoc and da_nu_scazut_total_stoc from the links; an
        // offer that takes nothing writes nothing (rolled back here)
        took = m_svc.dischargeOffer();
        // At most one follow-up runs. In the newer window NecCom and Cmd_C have their own, so a
        // destination warehouse does not bring them to destinationReceipt; the remaining kinds get
        // there only if receiptWanted agrees. nir stays empty when no receipt is made, which the
        // message after the commit relies on.
        if (took) {
            // a reservation receives what the offer took in its reservation
            // warehouse, dated and numbered as its caller asked
            if (reservation(k))
                nir = m_svc.reservationReceipt(k, m_receiptDate, m_receiptNr, m_magazieDest.trimmed(),
                                               profile().gEmitent);
            else if (m_v.reservations && k.tipDoc == QLatin1String("Cmd_C"))
                m_svc.updateOrderReservation(); // the order's reservation receives what the offer took
            else if (receiptWanted())
                nir = m_svc.destinationReceipt(k, m_magazieDest.trimmed(), profile().gEmitent);
            t.commit();
        }
    }
    if (!took) {
        // nothing taken: said so, the window stays open as it was
        dialogs().message(QStringLiteral("Oferta nu scade nicio cantitate din stoc, nu se opereaza in stoc"));
        return;
    }
    // Runs after the commit, so the caller reads the stored discharge, and before done(), because
    // FormClose clears the step.
    if (m_reread) m_reread(); // the caller's header shows the discharge
    dialogs().message(QStringLiteral("S-a operat scaderea stocului "));
    if (m_v.priceCheck && (k.tipDoc == QLatin1String("FactCI") || k.tipDoc == QLatin1String("AVZ_C")))
        form<TfrmVerifScadStoc>().showWhenBelowStockPrice(k);
    if (!nir.isEmpty() && m_v.reservations) dialogs().message(QStringLiteral("S-a generat si operat NIR-ul ") + nir);
    // a voucher's lines from production notes: the notes' prices follow what it took
    if (!m_v.reservations && vFrmValue == QLatin1String("frmBonConsum") && m_svc.hasLinesFromHandoverNote(k))
        dialogs().message(m_svc.updateNpPrices(k));
    done(QDialog::Accepted);
}

// Clearing the step releases whatever the caller captured in it. The two datasets are closed
// before the tables they read are dropped.
void TOfertaStocFIFO::FormClose() {
    m_reread = nullptr;
    m_oferta->close();
    m_cerere->close();
    m_svc.dropOfferTables();
}

// ---------------------------------------------------------------- the two windows

TfrmOfertaStocFIFO::TfrmOfertaStocFIFO()
    : TOfertaStocFIFO(QStringLiteral("frmOfertaStocFIFO"),
                      {StockSession::Older, false, true, true, false, false, true}) {}

// The braces fill Variant by position, so a field inserted in its middle shifts the values of both
// windows. After the session, this one switches on preCheck, hidePret and reservations; the older
// one switches on lotlessAlwaysError, lockReadOnlyColumns and priceCheck.
TfrmOfertaStocFIFO_Pg::TfrmOfertaStocFIFO_Pg()
    : TOfertaStocFIFO(QStringLiteral("frmOfertaStocFIFO_Pg"),
                      {StockSession::Newer, true, false, false, true, true, false}) {}

// The opener's name is kept for cxButton1Click, which updates production note prices only for
// "frmBonConsum". The statement must be set before prepareAndShow, which runs it.
void TfrmOfertaStocFIFO::offerDocument(const OfferDocument& doc, bool sameDay, const QString& opener,
                                       std::function<void()> reread) {
    vFrm = opener;
    vFrmValue = opener;
    setPrepareStatement(sameDay ? sameDayStatement() : defaultStatement());
    prepareAndShow(doc, std::move(reread));
}

void TfrmOfertaStocFIFO_Pg::offerDocument(const OfferDocument& doc, bool sameDay, const QString&,
                                          std::function<void()> reread) {
    setPrepareStatement(sameDay ? sameDayStatement() : defaultStatement());
    prepareAndShow(doc, std::move(reread));
}

QIR_REGISTER_WINDOW(TfrmOfertaStocFIFO)
QIR_REGISTER_WINDOW(TfrmOfertaStocFIFO_Pg)

} // namespace qir
