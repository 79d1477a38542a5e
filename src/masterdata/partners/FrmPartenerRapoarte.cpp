/*
 * Supplies a partner's open balance, client sheet and sold goods, a bulk correction of the
 * legal-person flag, and a workbook export. Four of the windows are TQueryWindow subclasses whose
 * SQL, columns and hooks come from a spec function passed to the base constructor; the fifth is a
 * plain form with a grid of its own. PartnerReportService does the database work beyond the plain
 * selects, always on the connection of the window that calls it. Two specs use beforeLoad to have
 * the service fill a table that their select then reads, so staging has to come before reading, on
 * the same connection.
 */
#include "masterdata/partners/FrmPartenerRapoarte.h"
#include "masterdata/partners/PartnerReportService.h"

#include "app/door/WindowRegistry.h"
#include "core/Connection.h"
#include "core/DbErrorTexts.h"
#include "core/Decimal.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/grid/GridExport.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

namespace qir {

namespace {

// Builds columns from field names alone, in the order given. A spec that needs a second value for
// a column writes its QueryColumn list out, as produseSpec() does.
QList<QueryColumn> cols(const QStringList& fields) {
    QList<QueryColumn> out;
    for (const QString& f : fields) out << QueryColumn{f};
    return out;
}

// ---------------------------------------------------------------- open balance

QueryWindowSpec restSpec() {
    QueryWindowSpec s(QStringLiteral("frmRestIncPlCrt"), QStringLiteral("Rest de incasat curent"),
                      QStringLiteral("View_doc_com_rest_curent"));
    // The join on true pairs each document with each row of data_list, so the list relies on that
    // table holding exactly one row: none would empty it, two would double it. A remainder of 100
    // at curs_reevaluare 5 and curs_raportare 4 gives 100 * 5 / 4 = 125.00 in the reporting
    // currency; nullif turns a zero rate into a null result instead of a division error. The month
    // in luna is not padded, so March 2024 reads "2024 - 3" and as text sorts after "2024 - 10".
    s.sql = QStringLiteral(R"(
select v.*, d.da_nu_tva_la_incasare, d.data_emitere, d.obs_txt, ci.com_int_sup,
       extract(year from p.data_ins)::integer as an_ins_partener, dl.moneda_raportare, dl.curs_raportare,
       (v.val_mon * v.curs)::numeric(18,2) as val_mon_lei,
       (v.val_mon_inc * v.curs)::numeric(18,2) as val_mon_inc_lei,
       (v.val_mon_pl * v.curs)::numeric(18,2) as val_mon_pl_lei,
       (v.rest_mon_com * v.curs)::numeric(18,2) as rest_mon_com_lei,
       (v.rest_mon_com * v.curs_reevaluare)::numeric(18,2) as rest_mon_com_reev_lei,
       (v.rest_mon_com * v.curs_reevaluare / nullif(dl.curs_raportare, 0))::numeric(18,2) as rest_mon_com_mon_raportare,
       (extract(year from v.data_doc)::text || ' - ' || extract(month from v.data_doc)::text)::varchar(10) as luna
  from view_doc_com_rest_curent_cu_previz v
  join data_list dl on true
  left join com_int ci on ci.com_int = v.com_int
  left join partener p on p.partener = v.partener
  left join doc d on d.data_doc = v.data_doc and d.tip_doc = v.tip_doc and d.nr_doc = v.nr_doc
 where v.partener = :ppartener
 order by v.data_doc, v.tip_doc, v.nr_doc)");
    // Must match the :ppartener placeholder in the SQL and the name that openOnPartner() sets.
    s.params = {QStringLiteral("ppartener")};
    // The names must exist in the select above, either through v.* or as an alias such as
    // rest_mon_com_lei, so an alias renamed in the SQL has to be renamed here too.
    s.columns = cols({"partener",
                      "conts_doc",
                      "conta_doc",
                      "data_doc",
                      "data_emitere",
                      "tip_doc",
                      "nr_doc",
                      "urm_incasare",
                      "urm_plata",
                      "val_mon",
                      "rest_mon_com",
                      "da_nu_tva_la_incasare",
                      "val_mon_inc",
                      "val_mon_inc_previz",
                      "val_mon_pl",
                      "val_mon_pl_previz",
                      "val_mon_dimin_negru",
                      "val_mon_dimin_rosu",
                      "localit",
                      "judet",
                      "zona",
                      "localit_pl",
                      "judet_pl",
                      "zona_pl",
                      "comisionar",
                      "moneda",
                      "curs",
                      "eu_punct_lucru",
                      "loc",
                      "com_int",
                      "com_int_sup",
                      "partener_punct_lucru",
                      "data_scadenta",
                      "val_creditare_client",
                      "val_creditare_furnizor",
                      "luna",
                      "gr_doc",
                      "gr_partener",
                      "tip_dealer",
                      "emitent",
                      "data_doc_baza",
                      "tip_doc_baza",
                      "nr_doc_baza",
                      "an_doc",
                      "luna_doc",
                      "val_mon_lei",
                      "val_mon_inc_lei",
                      "val_mon_pl_lei",
                      "rest_mon_com_lei",
                      "rest_mon_com_reev_lei",
                      "rest_mon_com_mon_raportare",
                      "moneda_raportare",
                      "curs_raportare",
                      "an_ins_partener",
                      "obs_txt"});
    s.filterRow = true;
    s.exportOpen = true;
    s.print = true;
    s.printLandscape = true;
    return s;
}

// ---------------------------------------------------------------- client sheet

QueryWindowSpec fisaSpec() {
    QueryWindowSpec s(QStringLiteral("frmFisaClientS"), QStringLiteral("Fisa client"), QStringLiteral("FisaClient"));
    // The select has no partner condition because the table is filled for one partner just before
    // it is read. The rand in the order by is a column of fisa_client, also listed below, not a
    // random function.
    s.sql = QStringLiteral("select * from fisa_client order by rand");
    // Declared although the SQL does not use it: openOnPartner() stores the partner here and
    // beforeLoad picks it up from the dataset.
    s.params = {QStringLiteral("ppartener")};
    s.columns = cols({"data_doc", "tip_doc", "nr_doc", "moneda", "val_mon", "data_inc", "tip_doc_inc", "nr_doc_inc",
                      "val_mon_inc", "data_sort", "sold", "sort_doc", "rand"});
    // the sheet is staged on the window's own session, right before it is read
    s.beforeLoad = [](TQueryWindow& w) {
        // The parameter is read when the hook runs, not when the spec is built, so the sheet
        // follows the partner set last.
        PartnerReportService(*w.connection()).fillClientSheet(w.ds().param(QStringLiteral("ppartener")));
    };
    s.exportOpen = true;
    s.print = true;
    return s;
}

// ---------------------------------------------------------------- goods sold

QueryWindowSpec produseSpec() {
    // One row per line of view_qz_fisamag, with no totals. The inner join to articol serves only
    // the da_nu_stocabil condition, and it also drops lines whose article is not found there. The
    // order ends in v.scv, which is not selected, to separate lines of the same article and
    // document.
    QueryWindowSpec s(QStringLiteral("frmProduseVandute"), QStringLiteral("Produse vandute"),
                      QStringLiteral("view_qz_fisamag"));
    // The stock sheet's rows of the partner's documents (deliveries, sales,
    // returns, what is on the way), stock articles only.
    s.sql = QStringLiteral(R"(
select v.articol, v.cod_art, v.cant_livrat, v.cant_vandut, v.cant_e_retur, v.cant_pe_traseu, v.pret_vanz_lei,
       v.proc_discont_emitent, v.data_doc, v.tip_doc, v.nr_doc, v.producator, v.an_aparitie_carte, v.isbn_carte,
       v.proc_tva, v.partener_punct_lucru, v.tip, v.tip_doc_fel, v.gr_doc, v.magazie
  from view_qz_fisamag v
  join articol a on a.articol = v.articol
 where v.partener = :ppartener and a.da_nu_stocabil
 order by v.articol, v.data_doc, v.tip_doc, v.nr_doc, v.scv)");
    s.params = {QStringLiteral("ppartener")};
    s.columns = {{"articol"},
                 {"cod_art"},
                 {"cant_livrat", "livrat"},
                 {"cant_vandut", "vandut"},
                 {"cant_e_retur", "retur_e"},
                 {"cant_pe_traseu", "pe_traseu"},
                 {"pret_vanz_lei", "pret"},
                 {"proc_discont_emitent", "rabat"},
                 {"data_doc"},
                 {"tip_doc"},
                 {"nr_doc"},
                 {"producator"},
                 {"an_aparitie_carte"},
                 {"isbn_carte"},
                 {"proc_tva"},
                 {"partener_punct_lucru"},
                 {"tip"},
                 {"tip_doc_fel"},
                 {"gr_doc"},
                 {"magazie"}};
    s.exportOpen = true;
    s.print = true;
    return s;
}

// ---------------------------------------------------------------- legal-person correction

QueryWindowSpec corectareSpec() {
    // The period never appears in the SQL. It takes effect only through beforeLoad, which passes
    // both ends to the service that fills corectie_pj.
    QueryWindowSpec s(QStringLiteral("frmCorectareDaNuPersoanaJuridica"),
                      QStringLiteral("Corectare da_nu_persoana_juridica"), QStringLiteral("CorectiePJ"));
    s.sql = QStringLiteral("select * from corectie_pj order by partener");
    s.columns = cols({"partener", "cod_cci", "da_nu_persoana_juridica"});
    s.period.kind = PeriodKind::Range;
    s.period.fromCaption = QStringLiteral("DataInceput");
    s.period.toCaption = QStringLiteral("Data de sfirsit");
    // The start falls back to today when the profile has no valid date. Opened on 15 March with a
    // profile date of 1 March, the period is 1 to 15 March; without that date it is the single day
    // 15 March.
    s.period.initial = [](const OperatorProfile& p) {
        return DateRange{p.gDataCOContabilitate.isValid() ? p.gDataCOContabilitate : QDate::currentDate(),
                         QDate::currentDate()};
    };
    s.load = LoadOn::Search;
    // the partners of the period staged on the window's session; a refusal is
    // shown as "Eroare" and its text, and the list is read all the same
    s.beforeLoad = [](TQueryWindow& w) {
        // Only DbError is turned into a message; any other exception leaves the hook.
        try {
            const DateRange r = w.period();
            PartnerReportService(*w.connection()).fillLegalPersonCorrection(r.from, r.to);
        } catch (const DbError& e) {
            dialogs().message(QStringLiteral("Eroare: ") + DbErrorTexts::instance().textFor(e), MessageKind::Error);
        }
    };
    // The downcast holds because this spec is passed only to the constructor of
    // TfrmCorectareDaNuPersoanaJuridica. Giving it to another window class would make the cast
    // undefined behaviour.
    s.commands = {{QStringLiteral("Modifica"),
                   [](TQueryWindow& w) { static_cast<TfrmCorectareDaNuPersoanaJuridica&>(w).modifica(); }}};
    return s;
}

} // namespace

// ---------------------------------------------------------------- open balance

TfrmRestIncPlCrt::TfrmRestIncPlCrt(QWidget* parent) : TQueryWindow(restSpec(), parent) {
    // The widgets take fixed positions 0 to 6, ahead of whatever the base class has already put in
    // the bar. One added in between means renumbering those after it.
    QHBoxLayout* bar = bottomBar();
    bar->insertWidget(0, new QLabel(QStringLiteral("MonedaReferinta"), this));
    m_moneda = new QLineEdit(this);
    m_moneda->setObjectName(QStringLiteral("MonedaReferinta"));
    bar->insertWidget(1, m_moneda);
    auto* pick = new QToolButton(this);
    pick->setObjectName(QStringLiteral("btn_MonedaReferinta"));
    pick->setText(QStringLiteral("..."));
    connect(pick, &QToolButton::clicked, this, [this] { runGuarded([this] { alegeMoneda(); }); });
    bar->insertWidget(2, pick);
    bar->insertWidget(3, new QLabel(QStringLiteral("CursReferinta"), this));
    m_curs = new QLineEdit(this);
    m_curs->setObjectName(QStringLiteral("CursReferinta"));
    bar->insertWidget(4, m_curs);
    auto* cautaBtn = new QPushButton(QStringLiteral("Cauta"), this);
    cautaBtn->setObjectName(QStringLiteral("btnCautaReferinta"));
    // Push buttons in a QDialog are auto-default in Qt, so without this Enter in one of the edits
    // could press the button.
    cautaBtn->setAutoDefault(false);
    connect(cautaBtn, &QPushButton::clicked, this, [this] { runGuarded([this] { cauta(); }); });
    bar->insertWidget(5, cautaBtn);
    auto* hint = new QLabel(
        QStringLiteral("Apasati butonul Cauta dupa ce setati moneda si cursul  de referinta dorite pentru reevaluare"),
        this);
    bar->insertWidget(6, hint);
}

// Each show puts the edits back to Lei at rate 1, before the base class does its own work. Only
// the texts are set here; the pair goes to the service in cauta().
void TfrmRestIncPlCrt::FormShow() {
    m_moneda->setText(QStringLiteral("Lei"));
    m_curs->setText(QStringLiteral("1"));
    TQueryWindow::FormShow();
}

void TfrmRestIncPlCrt::alegeMoneda() {
    // Without a chosen row the text stays as it was. The rate is not adjusted to the new currency,
    // and the list is not read again until cauta() runs.
    if (auto row = pick({win::TfrmMoneda})) m_moneda->setText(row->value(QStringLiteral("moneda")).asString());
}

// Checks both edits before touching the database, so a refused entry leaves the stored pair and
// the rows on screen as they were.
void TfrmRestIncPlCrt::cauta() {
    const QString moneda = m_moneda->text().trimmed();
    if (moneda.isEmpty()) {
        dialogs().message(QStringLiteral("Completati moneda de referinta !"));
        return;
    }
    // the rate as typed, decimal point or comma; anything but a positive number is refused
    QString text = m_curs->text().trimmed();
    // "4,97" becomes "4.97". A thousands separator does not get through: "1.234,5" becomes
    // "1.234.5", which the pattern below refuses, as it does "-1", ".5" and "5.".
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    static const QRegularExpression number(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
    const bool isNumber = number.match(text).hasMatch();
    const Decimal curs = isNumber ? Decimal::parse(text) : Decimal();
    // The pattern lets "0" and "0,00" through, so the comparison with the default Decimal is what
    // refuses them. The rate is a divisor in the query, which is why zero is of no use.
    if (!isNumber || !(curs > Decimal())) {
        dialogs().message(QStringLiteral("Completati cursul de referinta pozitiv !"));
        return;
    }
    BusyCursor busy;
    // The pair must be stored before the list is read, because the query takes its rate from
    // data_list and not from the edits. A DbError here passes to the caller with the old rows
    // still open, as the dataset is closed only afterwards.
    PartnerReportService(*connection()).setReportingCurrency(moneda, Value(curs));
    // Closed first so that load() runs the query again and the revalued columns are computed with
    // the new rate.
    ds().close();
    load();
}

// ---------------------------------------------------------------- the other reports

TfrmFisaClientS::TfrmFisaClientS(QWidget* parent) : TQueryWindow(fisaSpec(), parent) {}

TfrmProduseVandute::TfrmProduseVandute(QWidget* parent) : TQueryWindow(produseSpec(), parent) {}

TfrmCorectareDaNuPersoanaJuridica::TfrmCorectareDaNuPersoanaJuridica(QWidget* parent)
    : TQueryWindow(corectareSpec(), parent) {
    // modifica() works on the whole selection, so several rows can be corrected in one go.
    gridWidget().setMultiSelect(true);
}

// Collects the partner keys, asks for confirmation and passes all keys to the service in one call.
// The list is read again after success and after a refusal alike.
void TfrmCorectareDaNuPersoanaJuridica::modifica() {
    // The list may not have been loaded yet, in which case there are no rows to take keys from.
    if (!ds().isActive()) return;
    QStringList partners;
    // The grid numbers its rows separately from the dataset, so each selected row goes through
    // datasetRow() before its key is read. Using the grid's number directly could pick another
    // partner.
    for (int row : grid().selectedRows())
        partners << ds().valueAt(grid().datasetRow(row), QStringLiteral("partener")).asString();
    // With nothing selected the operator is not asked, and the service never receives an empty
    // list.
    if (partners.isEmpty()) return;
    if (!dialogs().question(QStringLiteral("Sigur doriti updatarea da_nu_persoana_juridica la randurile selectate?")))
        return;
    // Declared outside the try block so that the handler can still read what the service wrote
    // through the pointer and put it in the message.
    QString failed;
    // The busy cursor lives inside this block, so it is gone before either message appears.
    try {
        BusyCursor busy;
        // every selected partner or none: a refusal changes nothing
        PartnerReportService(*connection()).clearLegalPersonFlag(partners, &failed);
    } catch (const DbError& e) {
        // Read again before the message, so the list behind it already shows what the database
        // holds.
        ds().refresh();
        dialogs().message(QStringLiteral("Eroare:  ") + failed + QLatin1Char(' ') + DbErrorTexts::instance().textFor(e),
                          MessageKind::Error);
        return;
    }
    dialogs().message(QStringLiteral("S-a updatat da_nu_persoana_juridica pentru partenerii selectati!"));
    ds().refresh();
}

// ---------------------------------------------------------------- data export

TfrmPartenerExportDate::TfrmPartenerExportDate(QWidget* parent)
    : Form(QStringLiteral("frmPartenerExportDate"), parent), dsExport(roleConnection(ConnectionRole::PgConn)) {
    setWindowTitle(QStringLiteral("Export date parteneri"));
    dsExport.setObjectName(QStringLiteral("dsExport"));
    // The dataset is a member and also a child of the form. Members are destroyed before the
    // QWidget base deletes its children, and a destroyed QObject leaves its parent's list, so it
    // is not deleted twice.
    dsExport.setParent(this);
    auto* root = new QVBoxLayout(this);
    // Needed even though it stays hidden: the exporter works from a grid view, not from a dataset.
    m_grid = new grid::GridWidget(this);
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    m_grid->setVisible(false); // the rows are written, not shown
    root->addWidget(m_grid);
    auto* b = new QPushButton(QStringLiteral("Export"), this);
    b->setObjectName(QStringLiteral("btnExport"));
    connect(b, &QPushButton::clicked, this, [this] { runGuarded([this] { exporta(); }); });
    root->addWidget(b);
}

// Asks for the file name, loads the partners, binds the grid on first use and writes the workbook.
// Database and export errors end in separate messages, since only the former have a text in
// DbErrorTexts.
void TfrmPartenerExportDate::exporta() {
    // The fallback applies only when the variable is not set at all; one that is set but empty is
    // taken as it is.
    const QString dir = qEnvironmentVariable("Temp", QDir::tempPath());
    QString name =
        dialogs().saveFileName(QStringLiteral("Export Date"), QDir(dir).filePath(QStringLiteral("ExportClientiBanca")),
                               QStringLiteral("*.xlsx"));
    if (name.isEmpty()) return;
    // Five is the length of ".xlsx", which is added back when writing. "Clienti" and
    // "Clienti.XLSX" both end up as "Clienti.xlsx", while "Clienti.xls" becomes
    // "Clienti.xls.xlsx".
    if (name.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)) name.chop(5);
    try {
        // A failed export returns without closing the dataset, so rows from an earlier attempt may
        // still be loaded here.
        dsExport.close();
        dsExport.loadFromResult(PartnerReportService(*dsExport.connection()).partnersWithBankAccounts());
        // Bound after the first load, when the fields of the result are known. Later exports find
        // the columns in place and reuse them.
        if (!m_grid->grid().columnCount()) m_grid->setDataset(&dsExport, true);
        grid::GridExporter ex(m_grid->grid(), grid::ExportFormat::Xlsx);
        ex.write(name + QStringLiteral(".xlsx"));
    } catch (const grid::ExportError& e) {
        dialogs().message(QStringLiteral(" Eroare la export in xlsx ExportError cu mesajul:  ") + e.message(),
                          MessageKind::Error);
        return;
    } catch (const DbError& e) {
        dialogs().message(QStringLiteral(" Eroare la export in xlsx DbError cu mesajul:  ") +
                              DbErrorTexts::instance().textFor(e),
                          MessageKind::Error);
        return;
    }
    dialogs().message(QStringLiteral(" Export reusit in ") + name + QStringLiteral(".xlsx"));
    dsExport.close();
}

// A window class added to this group needs its own line here to be opened through the window
// registry.
QIR_REGISTER_WINDOW(TfrmRestIncPlCrt)
QIR_REGISTER_WINDOW(TfrmFisaClientS)
QIR_REGISTER_WINDOW(TfrmProduseVandute)
QIR_REGISTER_WINDOW(TfrmCorectareDaNuPersoanaJuridica)
QIR_REGISTER_WINDOW(TfrmPartenerExportDate)

} // namespace qir
