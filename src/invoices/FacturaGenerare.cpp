// The invoice's lines from its source documents and from a spreadsheet:
// the items of "&Generare Factura  ", the undo of a generation, the work
// point from the delivery notes and the spreadsheet import. Each generation
// is one call of a database function (db/invoices/40_factura_generare.sql),
// one transaction: the lines, the links and the header's fields together.
#include "invoices/FacturaGenerare.h"
#include "app/families/WindowDataset.h"
#include "core/Session.h"
#include "app/door/NeedsAnalysis.h"
#include "app/door/WindowContracts.h"
#include "app/door/WindowRegistry.h"
#include "app/door/keys/InvoicesKeys.h"
#include "app/door/keys/StockKeys.h"
#include "core/Connection.h"
#include "core/Dialogs.h"
#include "invoices/FrmClientFacturiInterne.h"
#include "invoices/InvoiceGenerationService.h"
#include "app/services/HelpSite.h"
#include <QHash>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPlainTextEdit>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qir {

namespace {

// Sends the caption of a generation command to a path that finds the source, calls a function
// through InvoiceGenerationService and re-reads the editor. The source windows share
// TfrmDoc_sursa, which keeps one DocumentKey per grid row and returns the chosen keys; two of its
// subclasses run queries of their own. The spreadsheet imports stage rows into a table and then
// call a database function over the invoice, while the clipboard window parses the paste to JSON
// and sends it itself. The captions double as identifiers, so changing one here changes what
// generareFactura matches.
const QString kAvzCumulat = QStringLiteral("din Avize Cumulat pe Articol,Pret,Loc,Com,Ob");
const QString kAvzNecumulat = QStringLiteral("din Avize Necumulat pe Articol,Pret");
const QString kAviz = QStringLiteral("din Aviz (se genereaza numai dintr-un aviz)");
const QString kFactInt = QStringLiteral("din Facturi de Intocmit");
const QString kContracte = QStringLiteral("din Contracte Clienti");
const QString kContrServicii = QStringLiteral("din Contracte Clienti Servicii Periodice");
const QString kContrProiectare = QStringLiteral("din Contracte Clienti Proiectare");
const QString kComenzi = QStringLiteral("din Comenzi Client");
const QString kComenziNou = QStringLiteral("din Comenzi Client (nou)");
const QString kFactFurn = QStringLiteral("din Facturi Furnizori");
const QString kRepServ = QStringLiteral("din Reparatii Service");
const QString kComenziTransport = QStringLiteral("din ComenziTransport");
const QString kIstoric = QStringLiteral("din Istoric Vanzari");
const QString kAutomat = QStringLiteral("din Avize selectate automat");
const QString kCodLaProducator = QStringLiteral("din Excel CodLaProducator");

const QString kArePozitii = QStringLiteral("Factura are deja pozitii!");
const QString kAnulatiGenerarea = QStringLiteral("Lansati meniul de Anulare Generare si apoi reluati Generarea ! ");
const QString kStergetiPozitiile = QStringLiteral("Stergeti pozitiile facturii si reluati generarea!");

// the columns of the source list and their captions
const QList<QPair<QString, QString>> kColumns{
    {QStringLiteral("data_doc"), QStringLiteral("data_doc")},
    {QStringLiteral("tip_doc"), QStringLiteral("tip_doc")},
    {QStringLiteral("nr_doc"), QStringLiteral("nr_doc")},
    {QStringLiteral("partener"), QStringLiteral("partener")},
    {QStringLiteral("articol"), QStringLiteral("articol")},
    {QStringLiteral("com_int"), QStringLiteral("com_int")},
    {QStringLiteral("loc"), QStringLiteral("loc")},
    {QStringLiteral("partener_punct_lucru"), QStringLiteral("partener_punct_lucru")},
    {QStringLiteral("obiectiv_santier"), QStringLiteral("santier")},
    {QStringLiteral("comisionar"), QStringLiteral("agent_vinzari")},
    {QStringLiteral("cant_din_aviz"), QStringLiteral("cant")},
    {QStringLiteral("beneficiar"), QStringLiteral("beneficiar")},
    {QStringLiteral("tip_doc_fel"), QStringLiteral("tip_doc_fel")},
    {QStringLiteral("moneda"), QStringLiteral("moneda")},
};

} // namespace

// ----------------------------------------------------------------- the source windows

TfrmDoc_sursa::TfrmDoc_sursa() : TfrmDoc_sursa(QStringLiteral("frmDoc_sursa"), false) {}

// The single flag fixes how the choice is made for the life of the window: the current row when
// true, a column of ticks when false. The okCaption text is used in the single form alone; the
// ticking form shows "Ok". A name missing from the titles gets the general one.
TfrmDoc_sursa::TfrmDoc_sursa(const QString& name, bool single, const QString& okCaption)
    : Form(name), m_single(single) {
    // the operator's title of each way of choosing source documents
    static const QHash<QString, QString> titles = {
        {QStringLiteral("frmDoc_sursa"), QStringLiteral("Alegere documente sursa")},
        {QStringLiteral("frmAnalizaAVZ_C"), QStringLiteral("Alegere avize client")},
        {QStringLiteral("frmComanda_Contract"), QStringLiteral("Alegere comenzi si contracte")},
        {QStringLiteral("frmAlegeRepServ"), QStringLiteral("Alegere fise de reparatii")}};
    setWindowTitle(titles.value(name, QStringLiteral("Alegere documente")));
    auto* root = new QVBoxLayout(this);
    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    root->addWidget(m_grid, 1);
    auto* ok = new QPushButton(single ? okCaption : QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setAutoDefault(false);
    // The button ends in done(), so TfrmComanda_Contract's own done() sees the acceptance and can
    // record the row before the window closes.
    connect(ok, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    root->addWidget(ok);
    resize(900, 500);
}

void TfrmDoc_sursa::FormShow() {}

// The cast holds because the constructor installs a QVBoxLayout as the window's layout.
// TfrmAlegeRepServ uses it to put its date row above the grid.
QVBoxLayout* TfrmDoc_sursa::layoutRoot() const { return static_cast<QVBoxLayout*>(layout()); }

// Replaces the whole content and keeps m_keys parallel to the grid: entry i is the document of row
// i, whatever columns are shown. selected() and keyAt() rely on that, so sorting the grid or
// removing a row from one side alone would return the wrong document. The result has to carry
// data_doc, tip_doc and nr_doc.
void TfrmDoc_sursa::setRows(const Result& r) {
    m_keys.clear();
    m_grid->clear();
    QStringList captions;
    QList<int> cols;
    if (!m_single) captions << QStringLiteral("Selectat");
    // Columns the result lacks are skipped, so one list serves queries of different width. The
    // repair sheet search returns four columns, all known to kColumns, and shows just those four.
    // A window with its own m_columns uses that list instead.
    for (const auto& [col, caption] : (m_columns.isEmpty() ? kColumns : m_columns)) {
        const int c = r.columnIndex(col);
        if (c < 0) continue;
        cols << c;
        captions << caption;
    }
    m_grid->setColumnCount(int(captions.size()));
    m_grid->setHorizontalHeaderLabels(captions);
    m_grid->setRowCount(r.rowCount());
    // With ticks, column 0 belongs to the checkbox and data column j lands in j + 1; without them
    // it lands in j.
    const int off = m_single ? 0 : 1;
    for (int i = 0; i < r.rowCount(); ++i) {
        m_keys << DocumentKey{r.value(i, QStringLiteral("data_doc")).asDate(),
                              r.value(i, QStringLiteral("tip_doc")).asString(),
                              r.value(i, QStringLiteral("nr_doc")).asString()};
        if (!m_single) {
            auto* tick = new QTableWidgetItem;
            tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
            tick->setCheckState(Qt::Unchecked);
            m_grid->setItem(i, 0, tick);
        }
        for (int j = 0; j < cols.size(); ++j) {
            const Value v = r.value(i, cols.at(j));
            // A null gives an empty cell. The data_doc column is written as a date even when the
            // result gives it another type.
            const QString text =
                v.isNull() ? QString()
                : (r.columnName(cols.at(j)) == QLatin1String("data_doc") || v.type() == FieldType::Date)
                    ? v.asDate().toString(QStringLiteral("dd.MM.yyyy"))
                    : v.asString();
            m_grid->setItem(i, j + off, new QTableWidgetItem(text));
        }
    }
    // Makes the first row current, so Ok without a click in a single-choice window returns that
    // row. The ticks are not touched by this.
    if (r.rowCount() > 0) m_grid->selectRow(0);
    m_grid->resizeColumnsToContents();
}

int TfrmDoc_sursa::rowCount() const { return int(m_keys.size()); }

QStringList TfrmDoc_sursa::columnCaptions() const {
    QStringList out;
    for (int c = 0; c < m_grid->columnCount(); ++c)
        if (const QTableWidgetItem* h = m_grid->horizontalHeaderItem(c)) out << h->text();
    return out;
}

// Finds the column by its visible heading, so the text passed has to be the caption and not the
// database name: "santier", not "obiectiv_santier". An unknown caption or a row outside the grid
// gives an empty string.
QString TfrmDoc_sursa::cellText(int row, const QString& caption) const {
    const int c = int(columnCaptions().indexOf(caption));
    const QTableWidgetItem* it = c < 0 ? nullptr : m_grid->item(row, c);
    return it ? it->text() : QString();
}

// A row outside the list yields a default-built key, because QList::value checks the range.
DocumentKey TfrmDoc_sursa::keyAt(int row) const { return m_keys.value(row); }

// In the single form the choice is the current row, so the call moves there and the on argument
// plays no part.
void TfrmDoc_sursa::setSelected(int row, bool on) {
    if (m_single) {
        m_grid->setCurrentCell(row, 0);
        return;
    }
    if (QTableWidgetItem* it = m_grid->item(row, 0)) it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Keys come out in grid order. The single form returns at most one, and its range check covers an
// empty grid, where currentRow() is -1. An accepted window can therefore still return an empty
// list, which is why the pick() methods test for it.
QList<DocumentKey> TfrmDoc_sursa::selected() const {
    QList<DocumentKey> out;
    if (m_single) {
        const int row = m_grid->currentRow();
        if (row >= 0 && row < m_keys.size()) out << m_keys.at(row);
        return out;
    }
    for (int i = 0; i < m_keys.size(); ++i)
        if (m_grid->item(i, 0) && m_grid->item(i, 0)->checkState() == Qt::Checked) out << m_keys.at(i);
    return out;
}

TfrmAnalizaAVZ_C::TfrmAnalizaAVZ_C() : TfrmDoc_sursa(QStringLiteral("frmAnalizaAVZ_C"), true) {}

// The column list set here replaces kColumns, so the query in list() has to select a name for it
// to appear. The title set here also replaces the one chosen by the base constructor.
TfrmComanda_Contract::TfrmComanda_Contract()
    : TfrmDoc_sursa(QStringLiteral("frmComanda_Contract"), true, QStringLiteral("Ok")) {
    setWindowTitle(QStringLiteral("Comenzi si contracte ale partenerului"));
    setColumns({{QStringLiteral("data_doc"), QStringLiteral("DataDoc")},
                {QStringLiteral("tip_doc"), QStringLiteral("TipDoc")},
                {QStringLiteral("nr_doc"), QStringLiteral("NrDoc")},
                {QStringLiteral("data_inchidere"), QStringLiteral("DataInchidere")},
                {QStringLiteral("tip_doc_fel"), QStringLiteral("TipDocFel")},
                {QStringLiteral("moneda"), QStringLiteral("Moneda")},
                {QStringLiteral("curs"), QStringLiteral("Curs")},
                {QStringLiteral("data_incep"), QStringLiteral("DataInceput")},
                {QStringLiteral("data_sf"), QStringLiteral("DataSfarsit")},
                {QStringLiteral("obs_txt"), QStringLiteral("Observatii")},
                {QStringLiteral("partener"), QStringLiteral("Partener")},
                {QStringLiteral("partener_punct_lucru"), QStringLiteral("PartenerPunctLucru")}});
}

// An empty type, kind or currency drops out as a filter: with "Contr_C" and no currency, the
// partner's open contracts in any currency are listed, newest first. The partner filter has no
// such way out, so a null partner lists nothing.
void TfrmComanda_Contract::list(const Value& partener, const QString& tipDoc, const QString& tipDocFel,
                                const QString& moneda, const DocumentKey& factura) {
    // a client invoice's base: also the partner's other invoices of its kind
    // (black, not cancelled), the invoice a red one corrects
    const bool facturi = factura.tipDoc == QLatin1String("FactCI") || factura.tipDoc == QLatin1String("FactCE");
    // The fact parameter is null unless the document is a client invoice. Comparing tip_doc with
    // null is not true, so the invoice branch then returns nothing. "is distinct from" treats null
    // as a value: with an invoice key passed, that invoice stays out of its own list, and without
    // one no keyed row is excluded.
    setRows(roleConnection(ConnectionRole::PgConn)
                ->exec(QStringLiteral(R"(
select d.data_doc, d.tip_doc, d.nr_doc, d.data_inchidere, d.tip_doc_fel, d.moneda, d.curs, d.data_incep, d.data_sf,
       d.obs_txt, d.partener, d.partener_punct_lucru
  from doc d
 where d.partener = :pPartener and (coalesce(:tip, '') = '' or d.tip_doc = :tip)
   and ((d.tip_doc in ('Contr_C', 'Cmd_C') and d.data_inchidere is null)
        or (d.tip_doc = :fact and d.val_mon > 0
            and (d.data_doc, d.nr_doc) is distinct from (cast(:fd as date), cast(:fn as varchar))))
   and d.data_anulare is null
   and (coalesce(:fel, '') = '' or d.tip_doc_fel = :fel) and (coalesce(:moneda, '') = '' or d.moneda = :moneda)
 order by d.data_doc desc, d.tip_doc desc, d.nr_doc desc)"),
                       {{QStringLiteral("pPartener"), partener},
                        {QStringLiteral("tip"), tipDoc},
                        {QStringLiteral("fact"), facturi ? Value(factura.tipDoc) : Value()},
                        {QStringLiteral("fd"), factura.dataDoc.isValid() ? Value(factura.dataDoc) : Value()},
                        {QStringLiteral("fn"), factura.nrDoc.isEmpty() ? Value() : Value(factura.nrDoc)},
                        {QStringLiteral("fel"), tipDocFel},
                        {QStringLiteral("moneda"), moneda}}));
}

// Passes no invoice to list(). After true, selected() holds a key and the callers take first()
// without testing it again; after false they have to stop.
bool TfrmComanda_Contract::pick(const Value& partener, const QString& tipDoc, const QString& tipDocFel,
                                const QString& moneda) {
    list(partener, tipDoc, tipDocFel, moneda);
    return showModal() == QDialog::Accepted && !selected().isEmpty();
}

// Returns the row recorded by done(), not the state of the grid afterwards. m_chosen is cleared
// first so that a choice from an earlier showing cannot come back. The kind of document is not
// filtered here.
std::optional<PickedRow> TfrmComanda_Contract::pickRow(const PickParams& params) {
    m_chosen.reset();
    list(params.partener, params.tipDoc, {}, params.moneda, params.document);
    if (showModal() != QDialog::Accepted || !m_chosen) return std::nullopt;
    return m_chosen;
}

// Runs on both outcomes: a cancel leaves m_chosen empty, an accept stores the key of the chosen
// row, or nothing on an empty grid. It has to be filled before the base done() ends the window,
// since pickRow() reads it right after.
void TfrmComanda_Contract::done(int r) {
    m_chosen.reset();
    if (r == QDialog::Accepted) {
        const QList<DocumentKey> keys = selected();
        if (!keys.isEmpty()) {
            const DocumentKey& k = keys.first();
            m_chosen = PickedRow({{QStringLiteral("data_doc"), Value(k.dataDoc)},
                                  {QStringLiteral("tip_doc"), Value(k.tipDoc)},
                                  {QStringLiteral("nr_doc"), Value(k.nrDoc)}});
        }
    }
    TfrmDoc_sursa::done(r);
}

TfrmAlegeRepServ::TfrmAlegeRepServ() : TfrmDoc_sursa(QStringLiteral("frmAlegeRepServ"), true, QStringLiteral("Ok")) {
    auto* row = new QHBoxLayout;
    m_dela = new QDateEdit(QDate::currentDate(), this);
    m_panala = new QDateEdit(QDate::currentDate(), this);
    for (QDateEdit* d : {m_dela, m_panala}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        row->addWidget(d);
    }
    auto* cauta = commandButton(this, QStringLiteral("cauta"), {}, [this] { this->cauta(); });
    row->addWidget(cauta);
    row->addStretch(1);
    layoutRoot()->insertLayout(0, row);
}

// "between" includes both days, so equal dates search one day and a start after the end finds
// nothing. titular_contract is renamed beneficiar to match a name in kColumns; without the alias
// setRows() would leave the column out.
void TfrmAlegeRepServ::cauta() {
    setRows(roleConnection(ConnectionRole::PgConn)
                ->exec(QStringLiteral("select data_doc, tip_doc, nr_doc, titular_contract as beneficiar from doc "
                                      "where tip_doc = 'RepServ' and data_doc between :dela and :panala "
                                      "order by data_doc, nr_doc"),
                       {{QStringLiteral("dela"), m_dela->date()}, {QStringLiteral("panala"), m_panala->date()}}));
}

// Resets the range to today and searches at once, so the window opens on today's sheets and not on
// an earlier search. True means that selected() has a first key.
bool TfrmAlegeRepServ::pick() {
    m_dela->setDate(QDate::currentDate());
    m_panala->setDate(QDate::currentDate());
    cauta();
    return showModal() == QDialog::Accepted && !selected().isEmpty();
}

QIR_REGISTER_WINDOW(TfrmDoc_sursa)
QIR_REGISTER_WINDOW(TfrmAnalizaAVZ_C)
QIR_REGISTER_WINDOW(TfrmComanda_Contract)
QIR_REGISTER_WINDOW(TfrmAlegeRepServ)

// ----------------------------------------------------------------- a document from a base document

TfrmGenereazaDoc::TfrmGenereazaDoc() : Form(QStringLiteral("frmGenereazaDoc")) {
    setWindowTitle(QStringLiteral("Generare document"));
    auto* root = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_tip = new QLineEdit(this);
    m_tip->setObjectName(QStringLiteral("cxTextEdit1"));
    m_nr = new QLineEdit(this);
    m_nr->setObjectName(QStringLiteral("cxTextEdit2"));
    m_data = new QDateEdit(this);
    m_data->setObjectName(QStringLiteral("cxDateEdit1"));
    m_data->setCalendarPopup(true);
    m_data->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    grid->addWidget(new QLabel(QStringLiteral("Tip_doc"), this), 0, 0);
    grid->addWidget(m_tip, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Nr_doc"), this), 1, 0);
    grid->addWidget(m_nr, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Data_doc"), this), 2, 0);
    grid->addWidget(m_data, 2, 1);
    root->addLayout(grid);
    auto* go = commandButton(this, QStringLiteral("Genereaza Documentul"), {}, [this] { genereaza(); });
    root->addWidget(go);
}

// Keeps the base document's key for genereaza() and fills the three fields as a proposal. The
// operator may change type, number and date, and the changed values are what is sent; the base
// itself is not shown and cannot be edited here.
void TfrmGenereazaDoc::proposeFromBase(const QDate& dataBaza, const QString& tipBaza, const QString& nrBaza,
                                       const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc) {
    m_baza = {dataBaza, tipBaza, nrBaza};
    m_tip->setText(tipDoc);
    m_nr->setText(nrDoc);
    m_data->setDate(dataDoc);
    showForm();
}

void TfrmGenereazaDoc::genereaza() {
    // Closes the window whenever genereaza() ends, after a refusal as well as after success. The
    // destructor runs at the end of the scope, so the message is shown before the window goes.
    struct Close {
        TfrmGenereazaDoc* w;
        ~Close() { w->close(); }
    } closeAfter{this};
    try {
        const Result r =
            invoices::InvoiceGenerationService(*roleConnection(ConnectionRole::PgConn))
                .generateDocumentFromBase(m_baza, m_data->date(), m_tip->text(), m_nr->text(), profile().gEmitent);
        // Type, number and date are taken from the returned row and not from the fields, so the
        // message names the document the database reports.
        dialogs().message(QStringLiteral("S-a generat ") + r.value(0, QStringLiteral("ptip_doc")).asString() +
                          QStringLiteral(" Nr:") + r.value(0, QStringLiteral("pnr_doc")).asString() + QLatin1Char('/') +
                          r.value(0, QStringLiteral("pdata_doc")).asDate().toString(QStringLiteral("dd.MM.yyyy")));
    } catch (const DbError& e) {
        dialogs().message(e.message(), MessageKind::Error);
    }
}

QIR_REGISTER_WINDOW(TfrmGenereazaDoc)

// ----------------------------------------------------------------- the clipboard window

namespace {
// The opener's name decides the rules of transfer() and parse(): the first name means a delivery
// note, the other two an invoice. A caller passing another text gets no import at all.
const QString kOpenerAviz = QStringLiteral("frmAvz_C_");
const QString kOpenerFactura = QStringLiteral("frmClientFacturiInterne_pg");
const QString kOpenerFacturaVeche = QStringLiteral("frmClientFacturiInterne"); // the older editor's window

// A detail of an invoice line: cut after the first blank of its first run of five blanks.
QString detailPart(const QString& s, bool invoice) {
    // In "M8     zinc" the run starts at index 2, so left(3) keeps "M8" and one blank. Text
    // without such a run, and the text of a delivery note, comes back unchanged.
    if (!invoice) return s;
    const int at = s.indexOf(QStringLiteral("     "));
    return at < 0 ? s : s.left(at + 1);
}

// Takes a comma or a point as the decimal mark: "12,5" becomes 12.5. More than one mark is
// refused, so "1.234,56" is an error and not a misread number, while "1.234" is read as a little
// over one and not as a thousand. The size limit applies to the absolute value, so it holds for
// negative numbers too.
std::optional<Decimal> number(const QString& s) {
    QString t = s.trimmed();
    if (t.count(QLatin1Char(',')) + t.count(QLatin1Char('.')) > 1) return std::nullopt;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    const std::optional<Decimal> d = Decimal::tryParse(t);
    // a line holds at most 14 digits before the decimal mark
    if (d && (d->sign() < 0 ? -*d : *d) >= Decimal(100000000000000LL)) return std::nullopt;
    return d;
}

// Tries "05.03.2024" first, then the ISO form "2024-03-05"; both mean 5 March. An impossible day
// such as "31.02.2024" fails both and gives nothing, which parse() turns into an error.
std::optional<QDate> date(const QString& s) {
    const QString t = s.trimmed();
    QDate d = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
    if (!d.isValid()) d = QDate::fromString(t, Qt::ISODate);
    if (!d.isValid()) return std::nullopt;
    return d;
}
} // namespace

TfrmImportDocPozFromClipBoard::TfrmImportDocPozFromClipBoard()
    : TfrmImportDocPozFromClipBoard(QStringLiteral("frmImportDocPozFromClipBoard")) {}

TfrmImportDocPozFromClipBoard::TfrmImportDocPozFromClipBoard(const QString& name) : Form(name) {
    setWindowTitle(QStringLiteral("Import pozitii din ClipBoard"));
    auto* root = new QVBoxLayout(this);
    auto* box =
        new QGroupBox(QStringLiteral(" Preluare date (articol cant pret detaliu1 detaliu2 detaliu3 activitate loc "
                                     "com_int nr_obiect lot gr_chelt_ven_postc data_incep data_sf) din ClipBoard "),
                      this);
    auto* v = new QVBoxLayout(box);
    v->addWidget(new QLabel(QStringLiteral("Paste here from ClipBoard"), box));
    m_memo = new QPlainTextEdit(box);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    v->addWidget(m_memo, 1);
    root->addWidget(box, 1);
    auto* buttons = new QHBoxLayout;
    auto* clear = new QPushButton(QStringLiteral("Clear Data"), this);
    auto* go = new QPushButton(QStringLiteral("PreluareDateInQIR"), this);
    auto* help = new QPushButton(QStringLiteral("help"), this);
    for (QPushButton* b : {clear, go, help}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    connect(clear, &QPushButton::clicked, this, [this] { clearData(); });
    // The click goes through runGuarded because transfer() and parse() report their refusals by
    // throwing UserError.
    connect(go, &QPushButton::clicked, this, [this] { runGuarded([this] { transfer(); }); });
    connect(help, &QPushButton::clicked, this,
            [this] { runGuarded([] { openHelpUrl(helpPageUrl(QStringLiteral("frmDocPozImpClipBoard"))); }); });
    root->addLayout(buttons);
    resize(900, 400);
}

// Stores the target document, the opener's name and the callback before the window is shown;
// transfer() takes its target and its rules from these. The callback lets the editor re-read its
// lines after an import attempt.
void TfrmImportDocPozFromClipBoard::openOnDocument(const DocumentLineRef& doc, const QString& opener,
                                                   std::function<void()> changed) {
    m_doc = doc;
    m_opener = opener;
    m_changed = std::move(changed);
    showForm();
}

void TfrmImportDocPozFromClipBoard::clearData() { m_memo->clear(); }

// Builds one JSON object per pasted line, with tabs between the cells. A bad cell throws with its
// line number counted from 1, and the rows already read are dropped with it, so nothing of that
// paste is sent. An empty paste still counts as one line with one cell and is refused for its
// column count.
QJsonArray TfrmImportDocPozFromClipBoard::parse(const QString& text, bool invoice) {
    QJsonArray rows;
    QStringList lines = text.split(QLatin1Char('\n'));
    // the clipboard ends its last line with a line break
    if (lines.size() > 1 && lines.last().isEmpty()) lines.removeLast();
    for (int i = 0; i < lines.size(); ++i) {
        const QString n = QString::number(i + 1);
        QString line = lines.at(i);
        // A Windows line end leaves a carriage return after the split on the line feed; it would
        // otherwise stay in the last cell.
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        const QStringList f = line.split(QLatin1Char('\t'));
        // Cells past the fourteenth are ignored, fewer are refused. A blank line between two rows
        // splits into a single cell and is refused as well.
        if (f.size() < 14)
            throw UserError(QStringLiteral("Numarul de coloane trebuie sa fie 14. Numar de coloane actual=") +
                            QString::number(f.size()) + QStringLiteral(", la linia=") + n);
        QJsonObject r{{QStringLiteral("n"), i + 1}, {QStringLiteral("articol"), f.at(0)}};
        // An empty cell adds no key at all, so a missing quantity or price is told apart from 0. A
        // filled one is sent as the decimal's text, since a JSON number with decimals would be
        // held as a double and could lose digits.
        auto num = [&](int c, const char* key, const char* text) {
            if (f.at(c).trimmed().isEmpty()) return;
            const auto d = number(f.at(c));
            if (!d) throw UserError(QString::fromLatin1(text) + f.at(c) + QStringLiteral(", la linia=") + n);
            r.insert(QString::fromLatin1(key), d->toString());
        };
        // Dates follow the same rule: an empty cell leaves the key out, and both accepted forms
        // are sent as ISO, so "05.03.2024" goes out as "2024-03-05".
        auto day = [&](int c, const char* key, const char* text) {
            if (f.at(c).trimmed().isEmpty()) return;
            const auto d = date(f.at(c));
            if (!d) throw UserError(QString::fromLatin1(text) + f.at(c) + QStringLiteral(", la linia=") + n);
            r.insert(QString::fromLatin1(key), d->toString(Qt::ISODate));
        };
        num(1, "cant", "Cantitate eronata=");
        num(2, "pret", "Pret eronat=");
        // The three detail cells become one text: "a", "b" and an empty third cell give "a* b* ".
        // The separators are written for empty parts too, so the position of a part is kept.
        r.insert(QStringLiteral("detaliu_articol"), detailPart(f.at(3), invoice) + QStringLiteral("* ") +
                                                        detailPart(f.at(4), invoice) + QStringLiteral("* ") +
                                                        detailPart(f.at(5), invoice));
        // The index c - 6 ties cells 6 to 11 to these names, so a name added or moved here shifts
        // the mapping. Cell 10 is the lot, trimmed for a delivery note only; the other five are
        // sent as pasted.
        const char* keys[] = {"activitate", "loc", "com_int", "nr_obiect", "lot", "gr_chelt_ven_postc"};
        for (int c = 6; c <= 11; ++c)
            r.insert(QString::fromLatin1(keys[c - 6]), c == 10 && !invoice ? f.at(c).trimmed() : f.at(c));
        day(12, "data_incep", "Data inceput eronata=");
        day(13, "data_sf", "Data sfarsit eronata=");
        rows.append(r);
    }
    return rows;
}

// Returns at once for an unknown opener, before the callback is armed. From the Changed guard on,
// each exit runs the callback, so the editor re-reads its lines after a refused paste as well as
// after a good one.
void TfrmImportDocPozFromClipBoard::transfer() {
    const bool invoice = m_opener == kOpenerFactura || m_opener == kOpenerFacturaVeche;
    if (!invoice && m_opener != kOpenerAviz) return;
    struct Changed {
        std::function<void()>& f;
        ~Changed() {
            if (f) f();
        }
    } changed{m_changed};
    invoices::InvoiceGenerationService service(*roleConnection(ConnectionRole::PgConn));
    const DocumentKey k{m_doc.dataDoc, m_doc.tipDoc, m_doc.nrDoc};
    // a note with lines is refused before the paste is read (the database
    // refuses it as well)
    if (!invoice && service.lineCount(k) > 0)
        throw UserError(QStringLiteral("Pentru import, avizul nu trebuie sa aiba deja pozitii!"));
    // The whole paste is parsed before the single import call, so a bad line leaves the document
    // as it was.
    const QJsonArray rows = parse(m_memo->toPlainText(), invoice);
    service.importClipboard(k, QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact)));
    dialogs().message(invoice ? QStringLiteral("Gata") : QStringLiteral("S-au importat datele!"));
}

QIR_REGISTER_WINDOW(TfrmImportDocPozFromClipBoard)

TfrmDoc_poz_ImpClipBoard::TfrmDoc_poz_ImpClipBoard()
    : TfrmImportDocPozFromClipBoard(QStringLiteral("frmDoc_poz_ImpClipBoard")) {}

QIR_REGISTER_WINDOW(TfrmDoc_poz_ImpClipBoard)

// ----------------------------------------------------------------- the invoice's commands

namespace {
// The sheet staged by the command's import window into `table`; false when
// the operator cancelled it (nothing is called then).

bool stageSheet(KeyOf<SheetImportWindow> window, const QString& table) {
    return contractOf<SheetImportWindow>(window).stageSheetInto(table);
}

// One call of a customer's import function over the invoice; the database's
// refusal as a DbError.
void callImport(Connection& c, const QString& function, const DocumentKey& k) {
    BusyCursor busy;
    invoices::InvoiceGenerationService(c).importStaged(function, k);
}
} // namespace

// Each caption listed here has its branch in generareFactura. One added here alone would end in
// that method's "nu exista" error.
QStringList TfrmClientFacturiInterne_pg::generareCaptions() {
    return {kAvzCumulat, kAvzNecumulat, kAviz,    kFactInt, kContracte, kContrServicii,   kContrProiectare, kComenzi,
            kComenziNou, kFactFurn,     kRepServ, kIstoric, kAutomat,   kCodLaProducator, kComenziTransport};
}

int TfrmClientFacturiInterne_pg::invoiceLineCount() {
    return invoices::InvoiceGenerationService(conn()).lineCount(key());
}

// Without a document there is nothing to write into: refused, nothing said.
bool TfrmClientFacturiInterne_pg::refusedWithLines(const QString& text) {
    // True tells the caller to stop, whether or not a message was shown.
    if (!hasDocument()) return true;
    if (invoiceLineCount() == 0) return false;
    dialogs().message(text);
    return true;
}

// Compares the caption with the constants by exact text, blanks and case included. Each branch
// returns, so the error at the end is reached by a text that matches none of them. The paths
// called from here count on the document check made in the first line.
void TfrmClientFacturiInterne_pg::generareFactura(const QString& caption) {
    if (!hasDocument()) return;
    if (caption == kAvzCumulat) return generareDinSurse(QStringLiteral("AVZ_C"), true);
    if (caption == kAvzNecumulat) return generareDinSurse(QStringLiteral("AVZ_C"), false);
    if (caption == kFactInt) return generareDinSurse(QStringLiteral("FactINT"), false);
    if (caption == kFactFurn) return generareDinSurse(QStringLiteral("FactFI"), false);
    if (caption == kAviz) return generareDinAviz();
    if (caption == kContracte) return generareDinContract();
    if (caption == kContrServicii) return generareDinContractBaza(QStringLiteral("ServiciiPer"));
    if (caption == kContrProiectare) return generareDinContractBaza(QStringLiteral("Proiectare"));
    if (caption == kComenzi) {
        // No currency is passed, so the partner's open orders are listed in any currency. Backing
        // out of the list ends the command before a database function is called.
        auto& p = form<TfrmComanda_Contract>();
        if (!p.pick(header().value(QStringLiteral("partener")), QStringLiteral("Cmd_C"))) return;
        return generareDinDocBaza(p.selected().first(),
                                  QStringLiteral("o_gen_generare_doc_poz_din_rest_doc_in_doc_baza"));
    }
    if (caption == kComenziNou) {
        // The order is taken from the header and not from a list, so the header is read again
        // first. Both the type "Cmd_C" and a number are needed; a base document of another type
        // gets the same message as none.
        RefreshDoc();
        const Dataset& h = header();
        if (h.asString(QStringLiteral("tip_doc_baza")) != QLatin1String("Cmd_C") ||
            h.isNull(QStringLiteral("nr_doc_baza"))) {
            dialogs().message(
                QStringLiteral("Completati documentul de baza al facturii (%1)!").arg(QStringLiteral("Cmd_C")));
            return;
        }
        return generareDinDocBaza({h.asDate(QStringLiteral("data_doc_baza")), QStringLiteral("Cmd_C"),
                                   h.asString(QStringLiteral("nr_doc_baza"))},
                                  QStringLiteral("o_gen_factci_din_cmdc_poz"));
    }
    if (caption == kRepServ) {
        auto& p = form<TfrmAlegeRepServ>();
        if (!p.pick()) return;
        // a material or labour without a sale price would be invoiced at 0 lei without a word
        const QStringList unpriced =
            invoices::InvoiceGenerationService(conn()).repairSheetComponentsWithoutPrice(p.selected().first());
        // The question is skipped when the list of unpriced components is empty. Answering no ends
        // the command before the database function runs, so the invoice stays as it was.
        if (!unpriced.isEmpty() &&
            !dialogs().question(QStringLiteral("Urmatoarele materiale sau manopere nu au pret de vanzare si apar pe "
                                               "factura cu 0 lei: %1.\nGenerati factura?")
                                    .arg(unpriced.join(QStringLiteral(", ")))))
            return;
        return generareDinDocBaza(p.selected().first(), QStringLiteral("o_gen_generare_factura_din_repserv"));
    }
    if (caption == kCodLaProducator) return importCodLaProducator();
    if (caption == kComenziTransport) return generareDinComandaTransport();
    if (caption == kIstoric) {
        // the needs analysis writes the lines; the invoice re-reads them
        contractOf<NeedsAnalysisWindow>(win::TfrmAnalizaNecesar)
            .analyseFor(key(), [p = QPointer<TfrmClientFacturiInterne_pg>(this)] {
                // The analysis may report after the editor has closed. The QPointer turns null
                // when the editor is destroyed, and the document check covers an editor that is
                // still there but shows no invoice.
                if (p && p->hasDocument()) p->rereadAll();
            });
        return;
    }
    if (caption == kAutomat) {
        // In this branch refusals are thrown: existing lines as they are, a database refusal as a
        // UserError with a lead-in text. The re-read below is therefore reached after success
        // only.
        if (invoiceLineCount() > 0) throw UserError(kArePozitii);
        BusyCursor busy;
        try {
            invoices::InvoiceGenerationService(conn()).generateAutomaticallyFromDeliveryNotes(key());
        } catch (const DbError& e) {
            throw UserError(QStringLiteral("Factura nu s-a putut genera din avize: ") + e.message());
        }
        rereadAll();
        return;
    }
    throw UserError(QStringLiteral("Comanda \"%1\" nu exista.").arg(caption));
}

// Ways from several sources: the candidates listed, the operator's ticks,
// then one call that links them, writes the lines and fills the header.
void TfrmClientFacturiInterne_pg::generareDinSurse(const QString& tipSursa, bool cumulat) {
    Params k = keyParams();
    const int n = invoiceLineCount();
    // Links are tested before lines, so an invoice generated earlier is told to undo the
    // generation. With links and 3 lines it is refused in both modes; with links and 0 lines it
    // passes when cumulated and is refused when separate. Lines without links get the other
    // message.
    const bool links = invoices::InvoiceGenerationService(conn()).hasGenerationLinks(key());
    // a cumulated generation on an invoice without lines starts from no links
    if ((links && !(cumulat && n == 0))) {
        dialogs().message(kAnulatiGenerarea);
        return;
    }
    if (n > 0) {
        dialogs().message(kArePozitii);
        return;
    }
    auto& w = form<TfrmDoc_sursa>();
    {
        Params q = k;
        q.set(QStringLiteral("tip"), tipSursa);
        w.setRows(conn().exec(QStringLiteral("select * from o_gen_doc_sursa(:data_doc, :tip_doc, :nr_doc, :tip)"), q));
    }
    // The ticked keys travel as one JSON array in grid order, with ISO dates, so that a single
    // call handles them together.
    QJsonArray surse;
    if (w.showModal() == QDialog::Accepted)
        for (const DocumentKey& s : w.selected())
            surse.append(QJsonObject{{QStringLiteral("data_doc"), s.dataDoc.toString(Qt::ISODate)},
                                     {QStringLiteral("tip_doc"), s.tipDoc},
                                     {QStringLiteral("nr_doc"), s.nrDoc}});
    {
        BusyCursor busy;
        try {
            // The mode word is what separates the two delivery note commands. Of the commands in
            // generareFactura, the first one alone asks for "cumulat"; the invoices to draw up and
            // the supplier invoices go as "separat".
            invoices::InvoiceGenerationService(conn()).generateFromSources(
                key(), cumulat ? QStringLiteral("cumulat") : QStringLiteral("separat"),
                QString::fromUtf8(QJsonDocument(surse).toJson(QJsonDocument::Compact)));
        } catch (const DbError& e) {
            dialogs().message(e.message(), MessageKind::Error);
        }
    }
    // The re-read runs after a refusal too, which brings the editor back in step with the
    // database. The price check comes after it and is made for delivery notes alone.
    rereadAll();
    if (tipSursa == QLatin1String("AVZ_C")) verificarePretStoc();
}

// One delivery note with its rest to invoice.
void TfrmClientFacturiInterne_pg::generareDinAviz() {
    // Lists the partner's notes that are neither cancelled nor closed and whose summed rest to
    // deliver is not 0. A note without rows in the view has a null sum, and null <> 0 is not true,
    // so it is left out. The query returns the three key columns, which are then the ones shown.
    auto& w = form<TfrmAnalizaAVZ_C>();
    w.setRows(conn().exec(QStringLiteral(R"(
select a.data_doc, a.tip_doc, a.nr_doc
  from doc a
  join doc f on f.data_doc = :data_doc and f.tip_doc = :tip_doc and f.nr_doc = :nr_doc
 where a.tip_doc = 'AVZ_C' and a.partener = f.partener and a.data_anulare is null and a.data_inchidere is null
   and (select sum(r.cant_rest_de_livrat) from view_avzc_cant_rest_de_livrat r
         where r.data_cmd = a.data_doc and r.tip_cmd = a.tip_doc and r.nr_cmd = a.nr_doc) <> 0
 order by a.data_doc desc, a.nr_doc desc)"),
                          keyParams()));
    if (w.showModal() != QDialog::Accepted || w.selected().isEmpty()) return;
    const DocumentKey a = w.selected().first();
    const DocumentKey k = key();
    invoices::InvoiceGenerationService(conn()).generateFromDeliveryNote(k, a);
    rereadAll();
}

// A base document (an order, a repair sheet) as the source: its lines by
// the database function; a refusal shown with its text.
void TfrmClientFacturiInterne_pg::generareDinDocBaza(const DocumentKey& baza, const QString& function) {
    const DocumentKey k = key();
    // The functions passed by generareFactura all go through the same service call. This flag is
    // true for one of them, so a function added later gets false unless it is named here.
    const bool facturaIntai = function == QLatin1String("o_gen_factci_din_cmdc_poz");
    {
        BusyCursor busy;
        try {
            invoices::InvoiceGenerationService(conn()).generateFromBaseDocument(function, baza, k, facturaIntai);
        } catch (const DbError& e) {
            dialogs().message(e.message(), MessageKind::Error);
        }
    }
    rereadAll();
}

// Design and periodic-services contracts: the chosen contract's lines by
// o_gen_generare_doc_din_doc_baza, which also names it the base document.
void TfrmClientFacturiInterne_pg::generareDinContractBaza(const QString& tipDocFel) {
    // The line check comes before the contract list, so the operator does not choose a contract
    // only to be refused. The tipDocFel filter narrows the list to one kind of contract,
    // "ServiciiPer" or "Proiectare".
    if (refusedWithLines(kStergetiPozitiile)) return;
    auto& p = form<TfrmComanda_Contract>();
    if (!p.pick(header().value(QStringLiteral("partener")), QStringLiteral("Contr_C"), tipDocFel)) return;
    const DocumentKey c = p.selected().first();
    const DocumentKey k = key();
    try {
        BusyCursor busy;
        // The target is the invoice's own key, so the lines go into the invoice on screen.
        // TfrmGenereazaDoc calls the same service method with a key the operator can type.
        const Result r = invoices::InvoiceGenerationService(conn()).generateDocumentFromBase(
            c, k.dataDoc, k.tipDoc, k.nrDoc, profile().gEmitent);
        dialogs().message(QStringLiteral("S-au generat pozitii la ") +
                          r.value(0, QStringLiteral("ptip_doc")).asString() + QStringLiteral(" Nr:") +
                          r.value(0, QStringLiteral("pnr_doc")).asString() + QLatin1Char('/') +
                          r.value(0, QStringLiteral("pdata_doc")).asDate().toString(QStringLiteral("dd.MM.yyyy")));
    } catch (const DbError& e) {
        dialogs().message(e.message(), MessageKind::Error);
    }
    rereadAll();
}

// The rest of the contract named as the base document. The database looks
// up the contract currency's rate of the invoice's date when the currencies
// differ, keeps it on the header and refuses when there is none.
void TfrmClientFacturiInterne_pg::generareDinContract() {
    if (refusedWithLines(kStergetiPozitiile)) return;
    RefreshDoc();
    Dataset& h = header();
    // An invoice in "Lei", or one without a currency, lists the partner's contracts in any
    // currency. An invoice in EUR lists the EUR contracts alone.
    const QString moneda = h.asString(QStringLiteral("moneda"));
    auto& p = form<TfrmComanda_Contract>();
    if (!p.pick(h.value(QStringLiteral("partener")), QStringLiteral("Contr_C"), {},
                moneda.isEmpty() || moneda == QLatin1String("Lei") ? QString() : moneda))
        return;
    const DocumentKey c = p.selected().first();
    // The contract is written to the header and saved before the call, because callInvoiceFunction
    // is given no contract key: the function has to find it through the header's base document.
    // Called before saveHeader(), it would work from the base document saved earlier.
    h.edit();
    h.setValue(QStringLiteral("data_doc_baza"), c.dataDoc);
    h.setValue(QStringLiteral("tip_doc_baza"), c.tipDoc);
    h.setValue(QStringLiteral("nr_doc_baza"), c.nrDoc);
    saveHeader();
    try {
        BusyCursor busy;
        callInvoiceFunction(QStringLiteral("o_gen_fact_din_contract"), false);
    } catch (const DbError& e) {
        dialogs().message(e.message(), MessageKind::Error);
    }
    rereadAll();
}

void TfrmClientFacturiInterne_pg::anulareGenerare() {
    if (!hasDocument()) return;
    // the refusals (operated in stock, no links) are the database's texts
    callInvoiceFunction(QStringLiteral("o_gen_anulare_generare_factura"), false);
    rereadAll();
}

void TfrmClientFacturiInterne_pg::punctLucruDinAvize() {
    if (!hasDocument()) return;
    // "MULTI" is the answer for delivery notes with several work points, and the operator is told
    // that no update was possible. The header is read again in both cases, since the update is not
    // made in the editor's own dataset.
    const QString pl = invoices::InvoiceGenerationService(conn()).workPointFromDeliveryNotes(key());
    if (pl != QLatin1String("MULTI"))
        dialogs().message(QStringLiteral("S-a actalizat partener_punct_lucru pe factura!"));
    else
        dialogs().message(QStringLiteral("Aveti punte lucru multiple pe avize partener!Nu se poate actualiza "
                                         "partener_punct_lucru pe factura!"));
    RefreshDoc();
}

// The invoice to draw up of the invoice's lines, issued and cancelled by the
// database (one call each, one transaction).
void TfrmClientFacturiInterne_pg::emitereFacturaDeIntocmit() {
    if (!hasDocument()) return;
    const DocumentKey k = key();
    if (older()) {
        // the lines of the current line's internal order; the database's message, or that nothing was issued
        const QString comInt = lines().isEmpty() ? QString() : lines().asString(QStringLiteral("com_int"));
        // Stays empty after a refusal, so the operator sees first the refusal and then that no
        // document was issued. On an invoice without lines the internal order passed to the call
        // is empty.
        QString mesaj;
        try {
            BusyCursor busy;
            mesaj = invoices::InvoiceGenerationService(conn()).issueAdvanceDocumentOn(k, profile().gEmitent, comInt);
        } catch (const DbError& e) {
            dialogs().message(e.message(), MessageKind::Error);
        }
        dialogs().message(mesaj.isEmpty() ? QStringLiteral("Nu s-a generat nici un document") : mesaj);
        return;
    }
    // A refusal returns early in this branch, so the success text cannot follow an error. The
    // service's answer is not shown here, unlike in the older editor's branch.
    try {
        BusyCursor busy;
        invoices::InvoiceGenerationService(conn()).issueAdvanceDocument(k, profile().gEmitent);
    } catch (const DbError& e) {
        dialogs().message(e.message(), MessageKind::Error);
        return;
    }
    dialogs().message(QStringLiteral("S-a generat."));
}

// The message text stays empty when the call is refused, so a refusal shows two messages: the
// database's error, then that nothing was cancelled. The older editor differs in the wording
// alone.
void TfrmClientFacturiInterne_pg::anulareFacturaDeIntocmit() {
    if (!hasDocument()) return;
    QString mesaj;
    try {
        BusyCursor busy;
        mesaj = invoices::InvoiceGenerationService(conn()).cancelAdvanceDocuments(key());
    } catch (const DbError& e) {
        dialogs().message(e.message(), MessageKind::Error);
    }
    dialogs().message(mesaj.isEmpty() ? (older() ? QStringLiteral("Nu s-a anulat nici un document")
                                                 : QStringLiteral("Nu s-a anulat niciun document"))
                                      : mesaj);
}

// The opener's name makes the window apply the invoice rules, and the callback re-reads this
// editor after each attempt. Lines already on the invoice do not stop the command, as transfer()
// tests for them on delivery notes alone.
void TfrmClientFacturiInterne_pg::importClipboard() {
    if (!hasDocument()) return;
    const DocumentKey k = key();
    // the older editor has its own window, which appends to the invoice it shows
    const KeyOf<ClipboardLinesWindow> window =
        older() ? KeyOf<ClipboardLinesWindow>(win::TfrmDoc_poz_ImpClipBoard) : win::TfrmImportDocPozFromClipBoard;
    contractOf<ClipboardLinesWindow>(window).openOnDocument(
        {k.dataDoc, k.tipDoc, k.nrDoc, 0, {}}, older() ? kOpenerFacturaVeche : kOpenerFactura, [this] { rereadAll(); });
}

// The two tests run left to right: an invoice with lines is refused before the sheet window opens,
// and a cancelled sheet ends the command before the import is called. Staging has to come first,
// since the import is given the invoice key and no rows. A false result without an error shows no
// message, and the lines are re-read all the same.
void TfrmClientFacturiInterne_pg::importPozitiiExcel() {
    if (refusedWithLines(QStringLiteral("Pentru import, factura nu trebuie sa aiba deja pozitii!")) ||
        !stageSheet(win::TfrmImportDocPozFromExcel, QStringLiteral("temp_importdocpozexcel")))
        return;
    const DocumentKey k = key();
    try {
        BusyCursor busy;
        const bool done = invoices::InvoiceGenerationService(conn()).importFromExcel(profile().gEmitent, k);
        if (done) dialogs().message(QStringLiteral("Import realizat!"));
    } catch (const DbError& e) {
        dialogs().message(QStringLiteral("Import nerealizat!") + e.message(), MessageKind::Error);
    }
    rereadAll();
}

// Keeps the order of importPozitiiExcel. The staging table and the import function belong
// together: the call passes the invoice key and no table name, so the two names have to be changed
// as a pair.
void TfrmClientFacturiInterne_pg::importDelsarom() {
    if (refusedWithLines(QStringLiteral("Pentru import, factura nu trebuie sa aiba pozitii!")) ||
        !stageSheet(win::TfrmImportDocPozExcelDELSAROM, QStringLiteral("aimport_delsarom")))
        return;
    const DocumentKey k = key();
    try {
        callImport(conn(), QStringLiteral("o_luvra_import_factci_delsarom"), k);
        dialogs().message(QStringLiteral("S-au generat pozitiile facturii Nr: ") + k.nrDoc + QLatin1Char('/') +
                          k.dataDoc.toString(QStringLiteral("dd.MM.yyyy")));
    } catch (const DbError& e) {
        dialogs().message(e.message(), MessageKind::Error);
        dialogs().message(QStringLiteral("Nu s-au generat pozitiile facturii."));
    }
    rereadAll();
}

// Follows the same steps with a window, table and function of its own. callImport lets the
// database's refusal through as a DbError, whose text is joined here to the lead-in.
void TfrmClientFacturiInterne_pg::importQz() {
    if (refusedWithLines(QStringLiteral("Pentru import, factura nu trebuie sa aiba deja pozitii!")) ||
        !stageSheet(win::Tfrm_QZImportDocPozCodExcel, QStringLiteral("import_qz_cod_excel")))
        return;
    try {
        callImport(conn(), QStringLiteral("o_qz_import_doc_poz_cod_din_excel"), key());
        dialogs().message(QStringLiteral("Import realizat!"));
    } catch (const DbError& e) {
        dialogs().message(QStringLiteral("Import nerealizat!") + e.message(), MessageKind::Error);
    }
    rereadAll();
}

// Not refused on an invoice with lines: the rows are appended.
void TfrmClientFacturiInterne_pg::importCodLaProducator() {
    if (!hasDocument()) return;
    // Cleared before the sheet window opens, so a cancelled import leaves the status empty and
    // does not show the result of an earlier one.
    m_status->clear();
    if (!stageSheet(win::TfrmImportFacturiClCodProducatorExcel, QStringLiteral("aimport_qz"))) return;
    {
        // The block ends the busy cursor before the closing message and the re-read, which follow
        // both a finished and a refused import. The status text is what tells the two apart once
        // the messages are gone.
        BusyCursor busy;
        m_status->setText(QStringLiteral("Se incearca scrierea in baza de date QIR"));
        try {
            callImport(conn(), QStringLiteral("o_import_facturi_clienti_cod_la_producator_din_excel"), key());
            m_status->setText(QStringLiteral("Import realizat"));
        } catch (const DbError& e) {
            dialogs().message(e.message(), MessageKind::Error);
            m_status->setText(QStringLiteral("Import nerealizat"));
            dialogs().message(QStringLiteral("Nu s-a importat nimic!"));
        }
    }
    dialogs().message(QStringLiteral("GATA!"));
    rereadAll();
}

} // namespace qir
