/*
 * Edits a material needs document raised for an internal order and carries it through calculating
 * the needs, reserving materials and issuing the consumption voucher. The editor is the centre:
 * the products and issued-documents windows take their document from its current key whenever they
 * are shown, and the search opens documents in it. Quantities and documents are worked out in
 * NeedsService; the windows here check the state, ask for a date and number, call the service and
 * then read again what it changed. Products have to be entered before the needs are calculated,
 * because once needs exist new products are refused. The analysis window works by internal order
 * instead, and reads the one last given to it.
 */
#include "production/FrmNecesar.h"
#include "production/WindowParts.h"
#include "production/FrmCautari.h"
#include "production/NeedsService.h"
#include "production/DocumentLookups.h"
#include "app/services/AppService.h"
#include "app/door/WindowRegistry.h"
#include "app/door/DocumentContracts.h"
#include "app/families/DocPickSources.h"
#include "app/door/WindowContracts.h"
#include "core/Connection.h"
#include "core/DbErrorTexts.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/Today.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "core/DocumentKeyParams.h"
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace qir {

namespace {

// The search's SQL repeats this value as a literal, so the two have to change together or the
// editor's documents drop out of the search.
const QString kNecCom = QStringLiteral("NecCom");

// The cast is unchecked. It holds because necesarSpec(), whose menu handlers use it, is handed
// only to the TfrmNecesarComanda constructor.
TfrmNecesarComanda& nec(TDocEditorWindow& w) { return static_cast<TfrmNecesarComanda&>(w); }

using production::button;

// Builds the whole description the generic document editor runs on: statements, fields, look-ups,
// menu and commands. The handlers capture nothing from this function and get the window as an
// argument, since the spec is made before the window exists.
DocEditorSpec necesarSpec() {
    DocEditorSpec s;
    s.name = QStringLiteral("frmNecesarComanda");
    s.caption = QStringLiteral("Necesar de Materiale pe Comanda");
    s.linesCaption = QStringLiteral("Materiale");
    s.tipDoc = kNecCom;
    s.role = ConnectionRole::PgConn;
    s.mode = DocHeaderMode::OneDocument;
    // The three key columns identify one document; the same parameter names are used in linesSql,
    // where they also select the documents issued from this one.
    s.headerSql =
        QStringLiteral("select * from doc where tip_doc = :tip_doc and data_doc = :data_doc and nr_doc = :nr_doc");
    // what the vouchers (BC) and the reservation receipts (NIR) issued from
    // this document hold, per article
    s.linesSql = QStringLiteral(R"(
select doc_poz.*, bc.cant as cant_bc, rez.cant as cant_rez
  from doc_poz
  left join (select p.articol, sum(p.cant) as cant from doc d join doc_poz p using (data_doc, tip_doc, nr_doc)
              where d.tip_doc = 'BC' and d.data_doc_baza = :data_doc and d.tip_doc_baza = :tip_doc
                and d.nr_doc_baza = :nr_doc group by p.articol) bc on bc.articol = doc_poz.articol
  left join (select p.articol, sum(p.cant) as cant from doc d join doc_poz p using (data_doc, tip_doc, nr_doc)
              where d.tip_doc = 'NIR' and d.data_doc_baza = :data_doc and d.tip_doc_baza = :tip_doc
                and d.nr_doc_baza = :nr_doc group by p.articol) rez on rez.articol = doc_poz.articol
 where doc_poz.data_doc = :data_doc and doc_poz.tip_doc = :tip_doc and doc_poz.nr_doc = :nr_doc
 order by doc_poz.scv)");
    s.headerFields = {{"data_doc", "*Data"},
                      {"nr_doc", "*Numar"},
                      {"com_int", "*ComInt"},
                      {"partener", "Partener"},
                      {"magazie_sursa", "*MagSursa"},
                      {"magazie_dest", "*MagRezervare"},
                      {"loc", "Loc"},
                      {"data_stoc", "Data_rez", true},
                      {"da_nu_scazut_total_stoc", "rezervat_total", true},
                      {"emitent", "Emitent", true},
                      {"data_inchidere", "DataInchid"},
                      {"obs_txt", "Obs", false, true}};
    // cant_rez and cant_bc are aliases made by the joins in linesSql, not columns of doc_poz, so
    // renaming them there means renaming them here. Both are null, not zero, for an article on
    // which nothing has been issued.
    s.lineColumns = {{"scv", "scv", 5},
                     {"articol", "articol", 30},
                     {"um", "um", 5},
                     {"detaliu_articol", "detaliu_articol", 15},
                     {"cant", "cant", 10},
                     {"cant_rez", "cant_rez", 10, true},
                     {"cant_bc", "cant_bc", 10, true},
                     {"ultima_modif_data", "ultima_modif_data", 12, true},
                     {"ultima_modif_emitent", "ultima_modif_emitent", 12, true}};
    s.newHeader = {{"da_nu_contare", Value(false)}, {"moneda", Value(QStringLiteral("Lei"))}};
    // Fills the operator's default warehouses and place into a new header. An empty default is
    // skipped, so the field is left as it was instead of receiving an empty string.
    s.hooks.newHeader = [](TDocEditorWindow& w, Dataset& h) {
        const OperatorProfile& p = w.profile();
        auto set = [&h](const char* f, const QString& v) {
            if (!v.isEmpty()) h.setValue(QString::fromLatin1(f), v);
        };
        set("magazie_sursa", p.gMagazieSursaDefault);
        set("magazie_dest", p.gMagazieDestDefault);
        set("loc", p.gLocDefault);
    };
    // the header's and the lines' look-ups; the internal order brings its
    // partner into a header that has none
    using C = CopyWhen;
    // A second way to fill a line, from the current stock, beside the plain article look-up on
    // "articol". It hangs on the scv column.
    DocPicker stoc;
    stoc.part = DocPart::Lines;
    stoc.field = QStringLiteral("scv");
    // The request is built from the header when the look-up is asked for, so it carries the
    // warehouses the document has at that moment, not those it had when the window was made.
    stoc.request = [](TDocEditorWindow& w) {
        return PickRequest{win::TfrmStoc_curent_map,
                           {.magazie = w.header().asString(QStringLiteral("magazie_sursa")),
                            .magazieDest = w.header().asString(QStringLiteral("magazie_dest")),
                            .lang = w.profile().gLangParam}};
    };
    // Only the article and its unit come over from the stock row; the quantity stays for the
    // operator to enter.
    stoc.copy = {{"articol", "articol"}, {"um", "um"}};
    s.pickers = {
        headerPicker("partener", win::TfrmPartener, {{"partener", "partener"}}),
        headerPicker("com_int", win::TfrmCom_int, {{"com_int", "com_int"}, {"partener", "partener", C::TargetEmpty}}),
        headerPicker("loc", win::TfrmLoc, {{"loc", "loc"}}),
        headerPicker("magazie_sursa", win::TfrmMagazie, {{"magazie", "magazie_sursa"}}),
        headerPicker("magazie_dest", win::TfrmMagazie, {{"magazie", "magazie_dest"}}),
        linePicker("articol", win::TfrmArticol, {{"articol", "articol"}, {"um", "um"}}),
        stoc,
    };
    s.menuCaption = QStringLiteral("Menu");
    // The four entries flagged true work on the open document through the editor's own methods,
    // each of which returns quietly when there is no document. The entry flagged false only opens
    // another window.
    s.menu = {
        {QStringLiteral("Generare Necesar"), true, [](TDocEditorWindow& w) { nec(w).generareNecesar(); }},
        {QStringLiteral("Rezervare Materiale"), true, [](TDocEditorWindow& w) { nec(w).rezervareMateriale(); }},
        {QStringLiteral("Emitere Bon de Consum"), true, [](TDocEditorWindow& w) { nec(w).emitereBonConsum(); }},
        {QStringLiteral("Anulare Rezervare"), true, [](TDocEditorWindow& w) { nec(w).anulareRezervare(); }},
        {QStringLiteral("Documente Emise"), false, [](TDocEditorWindow&) { form<TfrmNecDocEmise>().showForm(); }},
    };
    // the internal order last loaded by the search, or an empty grid
    s.menu.append(
        {QStringLiteral("Analiza Necesar"), false, [](TDocEditorWindow&) { form<TfrmAnalizaNecCom>().showModal(); }});
    // Both windows are shown non-modally, so the operator can move to another document while they
    // are open. The products window takes up the editor's key when it is shown, not when the
    // editor moves.
    s.commands = {
        {QStringLiteral("Cautare"), false, [](TDocEditorWindow&) { form<TfrmNecesarCauta>().showForm(); }},
        {QStringLiteral("Produse"), false, [](TDocEditorWindow&) { form<TfrmNecesarProduse>().showForm(); }},
    };
    return s;
}

} // namespace

// ----------------------------------------------------------------- editor

TfrmNecesarComanda::TfrmNecesarComanda(QWidget* parent) : TDocEditorWindow(necesarSpec(), parent) {}

// Gathers what the issue dialog and the service need from the header. The result is empty without
// a document, so callers test it before use; emitent and magazie_dest stay as Values, which lets a
// null pass through as null.
std::optional<NeedsDocument> TfrmNecesarComanda::needsDocument() const {
    if (!hasDocument()) return std::nullopt;
    const Dataset& h = header();
    return NeedsDocument{key(), h.asString(QStringLiteral("com_int")), h.value(QStringLiteral("emitent")),
                         h.value(QStringLiteral("magazie_dest"))};
}

// Calculates the needs once per document: lines already there stop it with a message, so a second
// run cannot add to them. To calculate again, the lines have to be removed first.
void TfrmNecesarComanda::generareNecesar() {
    if (!hasDocument()) return;
    if (lines().isActive() && !lines().isEmpty()) {
        dialogs().message(QStringLiteral("S-a generat deja Necesarul"));
        return;
    }
    BusyCursor busy;
    NeedsService(conn()).computeNeeds(key(), profile().gEmitent);
    // The service wrote the lines through the database, so the grid shows them only after this
    // read.
    lines().refresh();
}

// Reserves the materials and branches on the header. With data_stoc null nothing is reserved yet,
// and the service does it all in one call. With data_stoc set and da_nu_scazut_total_stoc false,
// part is reserved and the rest goes through the lot offer. With both set there is nothing left to
// reserve and the method ends without a message.
void TfrmNecesarComanda::rezervareMateriale() {
    if (!hasDocument()) return;
    // The service works from what is stored, so a pending line edit would be left out of the
    // reservation. The focus goes back to the grid so that the operator can commit or roll back
    // there.
    if (lines().isEditing()) {
        linesGrid().setFocus();
        dialogs().message(QStringLiteral("Tastati Commit sau RollBack"));
        return;
    }
    // A pending header edit stops the reservation too: the header is read again below, and the
    // warehouses are taken from it.
    if (header().isEditing()) {
        dialogs().message(QStringLiteral("Tastati Commit sau RollBack"));
        return;
    }
    const DocumentKey k = key();
    // The check comes first and the header is read again straight after it, because the decision
    // below rests on data_stoc and da_nu_scazut_total_stoc as they stand in the database now.
    NeedsService(conn()).checkReservation(k);
    refreshHeader();
    const bool reserved = !header().isNull(QStringLiteral("data_stoc"));
    if (reserved && header().asBool(QStringLiteral("da_nu_scazut_total_stoc"))) return;
    // Taken after the refresh, so the dialog and the service get the current header values. The
    // dereference relies on the hasDocument() test at the top.
    const NeedsDocument doc = *needsDocument();
    TfrmENIR& dlg = form<TfrmENIR>();
    // Cancelling the dialog leaves before any reservation is made or lot offer opened.
    if (!dlg.ask(QStringLiteral("NIR"), doc)) return;
    BusyCursor busy;
    if (reserved) {
        // reserved in part: the rest through the lot offer, which on its Ok
        // discharges what the operator took and receives it in the
        // reservation warehouse with the dialog's date and number
        contractOf<StockOfferWindow>(win::TfrmOfertaStocFIFO_Pg)
            .offerDocument({k, header().asString(QStringLiteral("magazie_sursa")), doc.magazieDest.asString(),
                            dlg.dataNir(), dlg.nrNir()},
                           false, win::TfrmNecesarComanda.className(), [w = QPointer<TfrmNecesarComanda>(this)] {
                               // The offer reports back through this callback, and the editor may
                               // have been destroyed by then; the QPointer turns null in that case
                               // and the refresh is skipped.
                               if (!w) return;
                               w->refreshHeader();
                               w->lines().refresh();
                           });
        // The refresh for this branch belongs to the callback, and the full reservation below must
        // not run on top of the offer.
        return;
    }
    // discharge (what is left of) the needs, the receipt of what it took,
    // the receipt into stock: all or nothing
    const QString nr = NeedsService(conn()).reserveMaterials(k, dlg.dataNir(), dlg.nrNir(), doc.magazieDest,
                                                             doc.emitent, header().value(QStringLiteral("operator")));
    dialogs().message(QStringLiteral("S-a generat si operat NIR-ul ") + nr);
    // Both reads are needed: the header now carries the reservation state that the next call
    // branches on, and cant_rez in the lines is summed from the receipts just issued.
    refreshHeader();
    lines().refresh();
}

// Issues the consumption voucher (BC) under the date and number confirmed in the dialog. The
// message shows the number returned by the service, not the one typed.
void TfrmNecesarComanda::emitereBonConsum() {
    const auto doc = needsDocument();
    if (!doc) return;
    TfrmENIR& dlg = form<TfrmENIR>();
    if (!dlg.ask(QStringLiteral("BC"), *doc)) return;
    BusyCursor busy;
    const QString nr = NeedsService(conn()).issueVoucher(key(), dlg.dataNir(), dlg.nrNir(), profile().gEmitent);
    dialogs().message(QStringLiteral("S-a generat BC ") + nr);
    // cant_bc is summed from the vouchers based on this document, so the lines have to be read
    // again to count the new one.
    lines().refresh();
}

// Cancels the reservation and reads header and lines again inside the same try, so a database
// error in any of the three steps is shown as an error and the success message is not reached.
void TfrmNecesarComanda::anulareRezervare() {
    if (!hasDocument()) return;
    try {
        // Declared inside the try block so that the busy cursor is gone before either message box
        // opens.
        BusyCursor busy;
        NeedsService(conn()).cancelReservation(key());
        refreshHeader();
        lines().refresh();
    } catch (const DbError& e) {
        dialogs().message(e.message(), MessageKind::Error);
        return;
    }
    dialogs().message(QStringLiteral("Rezervare Anulata!"));
}

// ----------------------------------------------------------------- search

TfrmNecesarCauta::TfrmNecesarCauta() : Form(QStringLiteral("frmNecesarCauta")) {
    setWindowTitle(QStringLiteral("Necesar de Materiale pe Comanda - Cautare"));
    // The period includes both end dates. The three ordering columns are the document key, which
    // also serves to find the row again in FormShow.
    m_ds = new Dataset(roleConnection(ConnectionRole::PgConn), QStringLiteral(R"(
select data_doc, tip_doc, nr_doc, partener, magazie_sursa, com_int, emitent, data_inchidere, data_crono
  from doc
 where tip_doc = 'NecCom' and data_doc between :pDataIncep and :pDataSf
 order by data_doc, tip_doc, nr_doc)"),
                       this);
    m_ds->setObjectName(QStringLiteral("dsDocCauta"));
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("De la data"), this));
    m_from = new QDateEdit(this);
    m_from->setObjectName(QStringLiteral("deDataIncep"));
    m_to = new QDateEdit(this);
    m_to->setObjectName(QStringLiteral("deDataSf"));
    for (QDateEdit* d : {m_from, m_to}) {
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        d->setCalendarPopup(true);
    }
    top->addWidget(m_from);
    top->addWidget(new QLabel(QStringLiteral("Pana la data"), this));
    top->addWidget(m_to);
    auto* bCauta = button(this, QStringLiteral("Cauta"), QStringLiteral("btnCauta"));
    auto* bEdit = button(this, QStringLiteral("Editeaza"), QStringLiteral("btnEditeaza"));
    auto* bNou = button(this, QStringLiteral("Document nou"), QStringLiteral("btnNou"));
    auto* bAnaliza = button(this, QStringLiteral("Analiza Necesar"), QStringLiteral("btnAnaliza"));
    top->addWidget(bCauta);
    top->addWidget(bEdit);
    top->addWidget(bAnaliza);
    top->addWidget(bNou);
    top->addStretch(1);
    root->addLayout(top);
    auto* grid = new grid::GridWidget(this);
    grid->setObjectName(QStringLiteral("gridNecesarCauta"));
    grid->setDataset(m_ds, true);
    grid->setReadOnly(true);
    grid->setNavigatorButtons(grid::NavFirst | grid::NavPrior | grid::NavNext | grid::NavLast);
    root->addWidget(grid, 1);
    connect(bCauta, &QPushButton::clicked, this, [this] { runGuarded([this] { cauta(); }); });
    connect(bEdit, &QPushButton::clicked, this, [this] { runGuarded([this] { editeaza(); }); });
    connect(bAnaliza, &QPushButton::clicked, this, [this] { runGuarded([this] { analiza(); }); });
    // The editor is shown first and only then asked for a new document.
    connect(bNou, &QPushButton::clicked, this, [] {
        runGuarded([] {
            auto& ed = form<TfrmNecesarComanda>();
            ed.showForm();
            ed.newDocument();
        });
    });
    resize(900, 500);
}

// Empty when the list was never opened or holds no row. tip_doc is left out because the statement
// returns a single type.
std::optional<QPair<QDate, QString>> TfrmNecesarCauta::currentDocument() const {
    if (!m_ds->isActive() || m_ds->isEmpty()) return std::nullopt;
    return qMakePair(m_ds->asDate(QStringLiteral("data_doc")), m_ds->asString(QStringLiteral("nr_doc")));
}

// When m_showing.shown() returns true the list is read again by its document key, using the period
// already in the boxes. Otherwise only the default period is set and the list stays unread until
// cauta() is called.
void TfrmNecesarCauta::FormShow() {
    if (m_showing.shown(m_ds->isActive(), m_to)) {
        readOnRow(*m_ds, {QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc")},
                  [this] { cauta(); });
        return;
    }
    const QDate t = today();
    // The period ends today and starts gNrZileCautare days earlier: with 30, on 31 March it runs
    // from 1 March to 31 March.
    setPeriod(t.addDays(-profile().gNrZileCautare), t);
}

void TfrmNecesarCauta::setPeriod(const QDate& from, const QDate& to) {
    m_from->setDate(from);
    m_to->setDate(to);
}

// The parameters are set before the read in both cases; an open list is refreshed, a closed one
// opened.
void TfrmNecesarCauta::cauta() {
    m_ds->setParam(QStringLiteral("pDataIncep"), Value(m_from->date()));
    m_ds->setParam(QStringLiteral("pDataSf"), Value(m_to->date()));
    if (m_ds->isActive())
        m_ds->refresh();
    else
        m_ds->open();
}

// Opens the row's document in the editor, building the key from the row's date and number plus the
// fixed type.
void TfrmNecesarCauta::editeaza() {
    const auto doc = currentDocument();
    if (!doc) return;
    auto& ed = form<TfrmNecesarComanda>();
    ed.openDocument({doc->first, kNecCom, doc->second});
    ed.showForm();
}

// Hands over the row's internal order before showing the window, since FormShow there is what
// loads the data.
void TfrmNecesarCauta::analiza() {
    if (!m_ds->isActive() || m_ds->isEmpty()) return;
    TfrmAnalizaNecCom& a = form<TfrmAnalizaNecCom>();
    a.setComInt(m_ds->asString(QStringLiteral("com_int")));
    a.showModal();
}

// ----------------------------------------------------------------- analysis

namespace {

// Describes the analysis of one internal order against stock, reservations and orders placed. Take
// stock 30, need 100, reserved 40, consumed 15, ordered 10. Left to consume is 40 - 15 = 25.
// Unreserved need is 60 and stock covers only 30, so left to reserve is 30. To order is -(30 - 60
// + 10) = 20. With stock 80 the whole 60 can be reserved, and to order is null because 80 - 60 +
// 10 is above zero.
QueryWindowSpec analizaNecComSpec() {
    QueryWindowSpec s(QStringLiteral("frmAnalizaNecCom"), QStringLiteral("Analiza Necesar"),
                      QStringLiteral("analiza_necesar_comandat_det"));
    s.role = ConnectionRole::PgConnGrid;
    // every x stands for coalesce(x, 0) but the need itself
    s.sql = QStringLiteral(R"(
select d.com_int, d.articol, d.cod_art, d.um, d.producator, d.cod_la_producator, d.grupa_articol,
       d.cant_sold, d.cant as cant_nec, d.cant_rez, alt.cant_rez_altele, d.cant_consumata,
       coalesce(d.cant_rez, 0) - coalesce(d.cant_consumata, 0) as rest_de_consumat,
       case when coalesce(d.cant_sold, 0) - (d.cant - coalesce(d.cant_rez, 0)) > 0
            then d.cant - coalesce(d.cant_rez, 0) else coalesce(d.cant_sold, 0) end as rest,
       d.cant_comandata,
       case when coalesce(d.cant_sold, 0) - (d.cant - coalesce(d.cant_rez, 0)) + coalesce(d.cant_comandata, 0) > 0
            then null
            else -(coalesce(d.cant_sold, 0) - (d.cant - coalesce(d.cant_rez, 0)) + coalesce(d.cant_comandata, 0))
       end as cantdecomandat,
       alt.cant_consumata_altele
  from view_productie_necesar_de_comandat_det d
  left join (select o.articol, sum(coalesce(o.cant_rez, 0)) as cant_rez_altele,
                    sum(coalesce(o.cant_consumata, 0)) as cant_consumata_altele
               from view_productie_necesar_de_comandat_det o
              where o.com_int is distinct from :com_int1 and o.cant - coalesce(o.cant_rez, 0) > 0
              group by o.articol) alt on alt.articol = d.articol
 where d.com_int = :com_int
 order by d.articol)");
    // Both names carry the same internal order: com_int selects its rows, com_int1 excludes it
    // from the totals of the other orders. Those totals count only rows whose need is not yet
    // fully reserved.
    s.params = {QStringLiteral("com_int"), QStringLiteral("com_int1")};
    s.load = LoadOn::Search;
    s.columns = {{QStringLiteral("articol")}, {QStringLiteral("um")}};
    // The numbers in the captions are the column numbers that the formulas in other captions refer
    // to, so moving or adding a quantity means renumbering them. The formulas themselves are
    // worked out in the SQL above.
    const QList<QPair<const char*, const char*>> quantities = {
        {"cant_sold", "        Stoc                 1 "},
        {"cant_nec", "      Necesar                2"},
        {"cant_rez", "      Rezervat              3"},
        {"cant_rez_altele", "    Alte Rez               4"},
        {"cant_consumata", "   Consumat              5"},
        {"rest_de_consumat", "  RestDeCons        6 = 3-5"},
        {"rest", "  RestDeRez        7 = 1-(2 -3)"},
        {"cant_comandata", "       Comandat           8"},
        {"cantdecomandat", "  DeComandat           9 =     1-(2-3)-8 <0"}};
    for (const auto& [f, c] : quantities)
        s.columns << QueryColumn{QString::fromLatin1(f), QString::fromLatin1(c), false,
                                 QStringLiteral(",0.00;-,0.00;''")};
    for (const char* f : {"cod_art", "producator", "cod_la_producator", "grupa_articol"})
        s.columns << QueryColumn{QString::fromLatin1(f)};
    s.columns << QueryColumn{QStringLiteral("cant_consumata_altele"), {}, true};
    s.exportOpen = true;
    s.layoutKey = QStringLiteral("necesar Brimstow1");
    return s;
}

} // namespace

TfrmAnalizaNecCom::TfrmAnalizaNecCom() : TQueryWindow(analizaNecComSpec()) {}

// Closing the dataset is what makes the next showing load the new order, because FormShow loads
// only when it is not active. Both parameters have to be set together.
void TfrmAnalizaNecCom::setComInt(const QString& comInt) {
    ds().close();
    setParam(QStringLiteral("com_int"), Value(comInt));
    setParam(QStringLiteral("com_int1"), Value(comInt));
}

// The report period the needs views read (from the accounting close to
// today) is written at every showing; supplier invoices without a goods
// receipt are warned of, and the internal order last set is read (nothing
// when none was set: an empty grid).
void TfrmAnalizaNecCom::FormShow() {
    // Comes before the load, since the view reads the period written here.
    AppService::writeQueryPeriod(*connection(), profile().gDataCOContabilitate, QDate::currentDate());
    production::warnInvoicesWithoutReceipt(*connection());
    // A dataset still open from an earlier showing is kept as it is; setComInt() closes it when
    // the order is set again.
    if (!ds().isActive() && ds().params().contains(QStringLiteral("com_int"))) load();
    TQueryWindow::FormShow();
}

// ----------------------------------------------------------------- products

TfrmNecesarProduse::TfrmNecesarProduse() : Form(QStringLiteral("frmNecesarProduse")) {
    setWindowTitle(QStringLiteral("Produse"));
    m_ds = new Dataset(roleConnection(ConnectionRole::PgConn), QStringLiteral(R"(
select p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.produs, p.cant, p.obs, p.data_ult_act, p.emitent, a.um
  from doc_necesar_produse p left join articol a on a.articol = p.produs
 where p.data_doc = :data_doc and p.tip_doc = :tip_doc and p.nr_doc = :nr_doc
 order by p.scv)"),
                       this);
    m_ds->setObjectName(QStringLiteral("dsdoc_necesar_produse"));
    // The statement joins articol for the unit, so the table to write to and its four key columns
    // are named explicitly.
    m_ds->setUpdateTable(QStringLiteral("doc_necesar_produse"), {QStringLiteral("data_doc"), QStringLiteral("tip_doc"),
                                                                 QStringLiteral("nr_doc"), QStringLiteral("scv")});
    // Prepares a new product line on the editor's current document: the document key, the next
    // line number and the operator. With the highest scv at 3 the new line gets 4.
    m_ds->onNewRecord += [this](Dataset& d) {
        const DocumentKey k = form<TfrmNecesarComanda>().key();
        // Checked in the database for each new line, because the needs may have been calculated
        // from the editor while this window was open.
        if (hasNeeds(k)) {
            dialogs().message(QStringLiteral("S-a calculat deja necesarul, nu mai puteti adauga produse! "));
            // The operator has already been told why, so the insert is abandoned without a second
            // message.
            throw AbortSilently();
        }
        const int scv = NeedsService(*m_ds->connection()).lastProductScv(k);
        d.setValue(QStringLiteral("data_doc"), k.dataDoc);
        d.setValue(QStringLiteral("tip_doc"), k.tipDoc);
        d.setValue(QStringLiteral("nr_doc"), k.nrDoc);
        d.setValue(QStringLiteral("scv"), scv + 1);
        d.setValue(QStringLiteral("emitent"), profile().gEmitent);
    };
    // um comes from the joined article, so a saved line shows the unit of its product only after a
    // new read.
    m_ds->afterPost += [this](Dataset&) { m_ds->refresh(); };
    auto* root = new QVBoxLayout(this);
    auto* bLoad = button(this, QStringLiteral("Incarcare Produse din Comanda Client"), QStringLiteral("btnIncarcare"));
    root->addWidget(bLoad, 0, Qt::AlignLeft);
    auto* grid = new grid::GridWidget(this);
    grid->setObjectName(QStringLiteral("gridNecesarProduse"));
    grid->setDataset(m_ds, false);
    grid::GridView& g = grid->grid();
    for (const char* f : {"scv", "produs", "um", "cant", "obs", "emitent"})
        g.addColumn(QString::fromLatin1(f), QString::fromLatin1(f));
    emit g.columnsChanged();
    root->addWidget(grid, 1);
    new FormGridButtons({this, grid, m_ds}, {listPicker<FormGrid>(DocPart::None, QStringLiteral("produs"),
                                                                  win::TfrmProdusCauta, {{"produs", "produs"}})});
    connect(bLoad, &QPushButton::clicked, this, [this] { runGuarded([this] { incarcaDinComenzi(); }); });
    resize(700, 400);
}

bool TfrmNecesarProduse::hasNeeds(const DocumentKey& k) const { return NeedsService(*m_ds->connection()).hasNeeds(k); }

// Binds the list to the document the editor is on now, then reads it. incarcaDinComenzi() calls it
// too, to show the lines it has just loaded.
void TfrmNecesarProduse::FormShow() {
    const DocumentKey k = form<TfrmNecesarComanda>().key();
    bindDocumentKey(*m_ds, k);
    if (m_ds->isActive())
        m_ds->refresh();
    else
        m_ds->open();
}

// Fills an empty product list from the customer orders tied to the internal order. It refuses when
// products are already listed, which would otherwise be doubled, and when the needs are already
// calculated, since they would not include the new products.
void TfrmNecesarProduse::incarcaDinComenzi() {
    const auto doc = form<TfrmNecesarComanda>().needsDocument();
    if (!doc) return;
    if (m_ds->isActive() && !m_ds->isEmpty()) {
        dialogs().message(QStringLiteral("Exista deja produse pentru calcul necesar "));
        throw AbortSilently();
    }
    if (hasNeeds(doc->key)) {
        dialogs().message(QStringLiteral("S-a calculat deja necesarul, nu mai puteti adauga produse! "));
        throw AbortSilently();
    }
    const QString comInt = doc->comInt;
    NeedsService(*m_ds->connection()).loadProductsFromOrders(doc->key, comInt, profile().gEmitent);
    FormShow();
    // An empty list after the load means no customer order supplied a product, which is reported
    // with the internal order's number.
    if (m_ds->isEmpty())
        dialogs().message(QStringLiteral("Nu exista comenzi clienti asociate comenzii interne ") + comInt);
}

// ----------------------------------------------------------------- issue dialog

TfrmENIR::TfrmENIR() : Form(QStringLiteral("frmEmitDoc")) {
    setWindowTitle(QStringLiteral("Emitere document"));
    auto* root = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("DataDoc"), this));
    m_date = production::dateEdit(this, QStringLiteral("edDataDoc"));
    row->addWidget(m_date);
    row->addWidget(new QLabel(QStringLiteral("NumarDoc"), this));
    m_nr = new QLineEdit(this);
    m_nr->setObjectName(QStringLiteral("edNumarDoc"));
    row->addWidget(m_nr);
    root->addLayout(row);
    auto* ok = button(this, QStringLiteral("OK"), QStringLiteral("btnOk"));
    ok->setDefault(true);
    root->addWidget(ok, 0, Qt::AlignRight);
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
}

// Asks for the date and number of the document to issue, and returns true only when OK was
// pressed. Both boxes are filled afresh on each call, so the answers of an earlier issue do not
// carry over. The proposed number is looked up by type, issuer, destination warehouse and the date
// of the needs document; the operator may overwrite it.
bool TfrmENIR::ask(const QString& tipDoc, const NeedsDocument& doc) {
    m_date->setDate(QDate::currentDate());
    m_nr->setText(production::proposedNumber(*roleConnection(ConnectionRole::ConQIR), Value(tipDoc), doc.emitent,
                                             doc.magazieDest, Value(doc.key.dataDoc))
                      .asString());
    return showModal() == QDialog::Accepted;
}

QDate TfrmENIR::dataNir() const { return m_date->date(); }
// Surrounding spaces are dropped, so a number of blanks only comes back as an empty string.
QString TfrmENIR::nrNir() const { return m_nr->text().trimmed(); }
// Fills in the answer without showing the dialog. ask() overwrites both boxes when it starts, so
// values set before it are lost.
void TfrmENIR::setAnswer(const QDate& d, const QString& nr) {
    m_date->setDate(d);
    m_nr->setText(nr);
}

// ----------------------------------------------------------------- documents issued

TfrmNecDocEmise::TfrmNecDocEmise() : Form(QStringLiteral("frmNecDocEmise")) {
    setWindowTitle(QStringLiteral("Documente Emise"));
    // Finds documents by their base-document columns, whatever their type, so the reservation
    // receipts and the consumption vouchers appear in one list.
    m_ds = new Dataset(roleConnection(ConnectionRole::PgConn), QStringLiteral(R"(
select data_doc_baza, tip_doc_baza, nr_doc_baza, data_doc, tip_doc, nr_doc, data_stoc
  from doc
 where data_doc_baza = :data_doc and tip_doc_baza = :tip_doc and nr_doc_baza = :nr_doc
 order by loc, data_doc, tip_doc, nr_doc)"),
                       this);
    m_ds->setObjectName(QStringLiteral("dsDocEmise"));
    auto* root = new QVBoxLayout(this);
    auto* grid = new grid::GridWidget(this);
    grid->setObjectName(QStringLiteral("gridDocEmise"));
    grid->setDataset(m_ds, false);
    grid::GridView& g = grid->grid();
    for (const char* f : {"data_doc", "tip_doc", "nr_doc", "data_stoc"})
        g.addColumn(QString::fromLatin1(f), QString::fromLatin1(f));
    emit g.columnsChanged();
    grid->setReadOnly(true);
    root->addWidget(grid, 1);
    resize(500, 300);
}

// Closes and reopens the list on the editor's current key, so each showing reads the documents
// issued up to then.
void TfrmNecDocEmise::FormShow() {
    const DocumentKey k = form<TfrmNecesarComanda>().key();
    m_ds->close();
    bindDocumentKey(*m_ds, k);
    m_ds->open();
}

// a line without its product is refused by the database
QIR_DB_ERROR_TEXT(doc_necesar_produse_produs_ck, "Completati Produsul!")

QIR_REGISTER_WINDOW(TfrmNecesarCauta)
QIR_REGISTER_WINDOW(TfrmNecesarComanda)
QIR_REGISTER_WINDOW(TfrmNecesarProduse)
QIR_REGISTER_WINDOW(TfrmNecDocEmise)
QIR_REGISTER_WINDOW(TfrmAnalizaNecCom)

} // namespace qir
