/*
 * Lists the partners in a grid with a server search, a text filter on the grid and a shared card
 * window for details. The constructor prepares dsPartener first and builds the widgets last, since
 * the grid is bound to that dataset. A search replaces the dataset's SQL but keeps its column
 * list, so grid and card find the same fields afterwards. The extra functions open other windows,
 * passing the current partner to those that accept one.
 */
#include "masterdata/partners/FrmPartener.h"
#include "masterdata/partners/PartnerService.h"
#include "app/door/NotAvailable.h"

#include "app/windows/FrmExportGrid.h"
#include "core/Session.h"
#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"
#include "core/Shell.h"
#include "core/grid/GridWidget.h"
#include "app/families/CodeListWindow.h"
#include "app/door/WindowContracts.h"
#include "masterdata/partners/FrmPartenerForma.h"
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qir {

namespace {

// Shared by the opening query and by searchSql. A field added to the grid must be added here too,
// or the grid would name a column that neither query returns.
const char* const kColumns =
    "partener, cod_cci, localit, adr_localitate, adr_judet, adr_cod_iso_judet, adr_cod_iso_tara, "
    "da_nu_furnizor, da_nu_client, da_nu_asigurator, da_nu_intermed_fin, partener_id_ext, da_nu_bugetar, "
    "da_nu_destinatar, da_nu_persoana_juridica, da_nu_platitor_tva, da_nu_deb_cred, da_nu_benef_taxe, tara, "
    "delegat_nume_default, delegat_ci_serie_default, delegat_ci_nr_default, delegat_ci_elib_default, "
    "transport_mijloc_default, transport_nr_default, nr_zile_scadenta_default, gr_partener, cod_partener, "
    "cod_eu_la_partener, da_nu_indexare_inflatie, email_adr, telefon, data_ins";

// The caption is both the text offered to the user and the key by which runAlteFunctiuni finds the
// entry, so captions must stay distinct.
const QList<card::WindowEntry> kMenu = {
    {"RestDeIncasatCurent", win::TfrmRestIncPlCrt, true},
    {"FisaClient", win::TfrmFisaClientS, true},
    {"ProduseVandute", win::TfrmProduseVandute, true},
    {"Corectare da_nu_persoana_juridica", win::TfrmCorectareDaNuPersoanaJuridica, false},
    {"ComisioanePeZileIntarziere", win::TfrmComisNrZileInt, false},
};

} // namespace

TfrmPartener::TfrmPartener(QWidget* parent)
    : TMasterListWindow(QStringLiteral("frmPartener"), parent), dsPartener(roleConnection(ConnectionRole::PgConn)) {
    setWindowTitle(QStringLiteral("Parteneri"));
    dsPartener.setObjectName(QStringLiteral("dsPartener"));
    // dsPartener is a member and also a child of this window. That works because members are
    // destroyed before the QObject base deletes its children, and the dataset leaves the child
    // list as it goes.
    dsPartener.setParent(this);
    dsPartener.setSql(QStringLiteral("select %1 from partener order by partener").arg(QLatin1String(kColumns)));
    setList(&dsPartener, QStringLiteral("partener"));
    // The card is fetched when it is needed; nothing is created at this point.
    setCard([]() -> CardWindow& { return form<TfrmPartenerForma>(); });
    buildWidgets();
}

void TfrmPartener::buildWidgets() {
    const auto [root, top] = addRows();

    const SearchBox& box = addSearchBox(
        top, {.title = QStringLiteral("Cauta"),
              .columnBox = QStringLiteral("cxComboBox_Partener"),
              .matchBox = QStringLiteral("cxComboBox_Cauta"),
              .textBox = QStringLiteral("cxTextEdit_CautaPartener"),
              .columns = {QStringLiteral("partener"), QStringLiteral("cod_cci")},
              .stareTitle = QStringLiteral(" Partener "),
              .stareName = QStringLiteral("cxRadioGroup1"),
              .stareCaptions = {QStringLiteral("Activ"), QStringLiteral("Discontinued"), QStringLiteral("Toate")},
              .focusTextOnStare = true});
    // These pointers are kept because cauta reads the column, match and text boxes at each search,
    // and FormShow puts the focus in the text box.
    cxComboBox_Partener = box.column;
    cxComboBox_Cauta = box.match;
    cxTextEdit_CautaPartener = box.text;
    rbActiv = box.active;
    rbDiscontinued = box.inactive;
    rbToate = box.all;

    cxTextEdit_FiltruPartener = addFiltru(top, QStringLiteral("cxTextEdit_FiltruPartener"));

    QHBoxLayout* bar = addBar(root);
    // Takes a member function pointer, so each button below needs only its caption, object name
    // and method.
    auto button = [&](const QString& text, const QString& name, void (TfrmPartener::*fn)()) {
        addBarButton(bar, text, name, [this, fn] { (this->*fn)(); });
    };
    button(QStringLiteral("Query"), QStringLiteral("btnQuery"), &TfrmPartener::query);
    button(QStringLiteral("Detaliu/Adaugare"), QStringLiteral("btnDetaliuAdaugare"), &TfrmPartener::detaliuAdaugare);
    button(QStringLiteral("E&xportGrid"), QStringLiteral("btnExportGrid"), &TfrmPartener::exportGrid);
    button(QStringLiteral("&Deschide"), QStringLiteral("btnDeschide"), &TfrmPartener::openExported);
    addBarButton(bar, QStringLiteral("Export Date"), QStringLiteral("btnExportDate"), [] {
        // A null result means there is no window to show, and the click then ends here.
        if (Form* f = windowOrNotAvailable(win::TfrmPartenerExportDate, QStringLiteral("Export Date"))) f->showForm();
    });
    bar->addWidget(new QLabel(QStringLiteral("Ultimul fisier exportat:"), this));
    lblExportString = new QLabel(this);
    lblExportString->setObjectName(QStringLiteral("lblExportString"));
    bar->addWidget(lblExportString, 1);
    addAlteFunctiuni(bar, alteFunctiuni());
    lblSourceForm = new QLabel(this);
    lblSourceForm->setObjectName(QStringLiteral("lblSourceForm"));
    bar->addWidget(lblSourceForm);
    lblSourceFormC = new QLabel(this);
    lblSourceFormC->setObjectName(QStringLiteral("lblSourceFormC"));
    // This label is hidden and, unlike lblSourceForm, is not put in the button bar.
    lblSourceFormC->setVisible(false);

    grid::GridView& g = addGrid(root, &dsPartener, QStringLiteral("cxGrid1"));
    const QList<QPair<QString, QString>> shown = {{"partener", "Partener"},
                                                  {"cod_cci", "Cod CCI"},
                                                  {"adr_localitate", "adr_localitate"},
                                                  {"adr_judet", "Judet"},
                                                  {"adr_cod_iso_judet", "CodISOjud"},
                                                  {"gr_partener", "GrupaPartener"},
                                                  {"cod_eu_la_partener", "CodEuLaPartener"},
                                                  {"email_adr", "Email"},
                                                  {"telefon", "Telefon"},
                                                  {"partener_id_ext", "PartenerIDext"},
                                                  {"da_nu_furnizor", "Furnizor"},
                                                  {"da_nu_client", "Client"},
                                                  {"da_nu_persoana_juridica", "PersJuridica"},
                                                  {"da_nu_deb_cred", "DebCred"},
                                                  {"tara", "Tara"},
                                                  {"adr_cod_iso_tara", "CodISO_tara"},
                                                  {"data_ins", "DataIns"}};
    // Three columns get a fixed width; the others keep the grid's default.
    for (const auto& [f, cap] : shown) {
        grid::GridColumn& c = g.addColumn(f, cap);
        if (f == QLatin1String("partener"))
            c.width = 240;
        else if (f == QLatin1String("cod_cci"))
            c.width = 110;
        else if (f == QLatin1String("email_adr"))
            c.width = 170;
    }
    // These fields become grid columns without a caption of their own and start hidden. They have
    // to be added before finishGrid, together with the visible ones.
    for (const char* f : {"da_nu_asigurator", "da_nu_intermed_fin", "da_nu_bugetar", "da_nu_destinatar",
                          "da_nu_benef_taxe", "da_nu_indexare_inflatie"})
        g.addColumn(QString::fromUtf8(f)).visible = false;
    finishGrid();
    m_ok = addOk(root, true);
    resize(1100, 560);
}

void TfrmPartener::FormShow() {
    // Creates the card on the first showing if it does not exist yet; existingForm only looks and
    // does not create. Later showings find it and skip this.
    if (!existingForm<TfrmPartenerForma>()) form<TfrmPartenerForma>();
    cxTextEdit_CautaPartener->setFocus();
    // With the old text selected, the first key typed replaces it.
    cxTextEdit_CautaPartener->selectAll();
}

bool TfrmPartener::isValidCui(const QString& code) {
    return PartnerService(*dsPartener.connection()).fiscalCodeValid(code);
}

bool TfrmPartener::isValidCnp(const QString& code) { return PartnerService(*dsPartener.connection()).cnpValid(code); }

void TfrmPartener::setSearch(const QString& text, const QString& column, Potrivire mod, Stare s) {
    setSearchBox(text, column, mod, s);
}

// Builds the search statement but not its value: the caller must bind the pattern parameter
// afterwards. An unknown column, say telefon, falls back to partener, so the name passed in never
// reaches the SQL as it stands.
QString TfrmPartener::searchSql(const QString& column, Stare s) {
    // Only the two columns of the column box can be searched.
    const QString col = column == QLatin1String("cod_cci") ? QStringLiteral("cod_cci") : QStringLiteral("partener");
    // prefix indexes on lower() serve both columns (db/masterdata/partners/20_partener.sql)
    return QStringLiteral("select %1 from partener where %2%3 order by partener")
        .arg(QLatin1String(kColumns), ServerSearch::condition(quoteIdent(col), ServerSearch::Index::LowerPrefix),
             ServerSearch::stareCondition(QStringLiteral("discontinued"), s));
}

void TfrmPartener::cauta() {
    // an empty match box searches from the start
    const Potrivire mod = ServerSearch::potrivireAt(std::max(0, cxComboBox_Cauta->currentIndex()));
    runSearch(grid(), [&](Dataset& ds) {
        // The statement is set before the parameter because the parameter belongs to that
        // statement. Column, state and text are read from the widgets here, so the search uses
        // what they hold when runSearch calls back.
        ds.setSql(searchSql(cxComboBox_Partener->currentData().toString(), searchStare()));
        ds.setParam(QStringLiteral("pattern"), Value(ServerSearch::pattern(cxTextEdit_CautaPartener->text(), mod)));
    });
}

// "Query" reads the list again under what the search box holds, as Enter does.
void TfrmPartener::query() {
    // Lives until the method returns, so the cursor is restored even if the search throws.
    BusyCursor busy;
    cauta();
}

void TfrmPartener::setFiltru(const QString& text) {
    // Narrows the grid by partener without touching the SQL, so it works on the rows the last
    // query returned. The id is kept from one call to the next.
    m_filterId = applyContainsFilter(grid(), QStringLiteral("partener"), text);
}

// The operator's right is read at each click and passed on to the card opening.
void TfrmPartener::detaliuAdaugare() { openCardModally(profile().gDaNuAdaugarePartener); }

void TfrmPartener::exportGrid() {
    Tfrm_Export_Grid* dlg = frm_Export_Grid();
    // The dialog must know its grid before it is shown. The label changes only when the dialog is
    // accepted, so a cancelled export keeps the previous file name.
    dlg->ExpGrid = &grid();
    if (dlg->showModal() == QDialog::Accepted) lblExportString->setText(dlg->sFileName);
}

void TfrmPartener::openExported() {
    // The label is the only place the exported path is kept. While it is empty, before a first
    // export, the button does nothing.
    const QString file = lblExportString->text();
    if (file.isEmpty()) return;
    const QString msg = shellOpenAnswerText(shell().execute(QStringLiteral("Open"), file));
    // An empty answer means there is nothing to report; any other text is raised as an error for
    // the operator.
    if (!msg.isEmpty()) throw UserError(msg);
}

QStringList TfrmPartener::alteFunctiuni() { return card::captionsOf(kMenu); }

void TfrmPartener::runAlteFunctiuni(const QString& caption) {
    // A caption that is not in the menu, or a window that cannot be had, ends the call without an
    // error.
    const card::WindowEntry* d = card::findEntry(kMenu, caption);
    if (!d) return;
    Form* f = windowOrNotAvailable(d->window, caption);
    if (!f) return;
    // The dataset may be closed or empty, for example after a search without hits, and has no
    // current row to read then. A null value is passed on in that case.
    const Value partener = dsPartener.isActive() && !dsPartener.isEmpty() ? dsPartener.value("partener") : Value();
    // Windows that do not implement PartnerWindow are opened without a partner. The others are
    // told the partner before showEntry displays them.
    if (auto* pw = dynamic_cast<PartnerWindow*>(f)) pw->openOnPartner(partener);
    card::showEntry(*f, *d);
}

// The pick's role ("client", "furnizor"...) above the list.
void TfrmPartener::applyPickParams(const PickParams& params) { lblSourceForm->setText(params.role); }

QIR_REGISTER_WINDOW(TfrmPartener)

} // namespace qir
