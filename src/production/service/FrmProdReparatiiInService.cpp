/*
 * Builds the repair sheet's editor and the window that searches for sheets. repSpec() describes
 * header, lines, pick lists, buttons and menu for the shared document editor; the constructor adds
 * detail datasets that follow the header or the current line, the rules run on changes, posts and
 * deletes, and the grids below the lines. A new detail row needs a saved line first, and a handler
 * refuses a step by throwing AbortSilently. The search window has its own list and loads its
 * current row into the editor by key; m_daNuCautare holds this back while the list is being read.
 */
#include "production/service/FrmProdReparatiiInService.h"
#include "core/Session.h"
#include "core/Today.h"
#include "app/families/SearchShowing.h"
#include "app/families/DocPickSources.h"
#include "app/door/WindowContracts.h"
#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "app/families/CodeListWindow.h"
#include "app/families/FormGrid.h"
#include "production/service/FrmServiceNomenclatoare.h"
#include "production/service/RepairSheetService.h"
#include "production/DocumentLookups.h"
#include "production/service/ServiceRules.h"
#include "production/WindowParts.h"
#include <QApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace qir {

namespace {

using namespace service;

// The message constants are decoded as UTF-8, so letters outside ASCII survive; field names, which
// are plain ASCII, go through fromLatin1() instead.
QString T(const char* s) { return QString::fromUtf8(s); }
// Null, empty and spaces only all count as blank, so a field filled with spaces does not pass the
// checks for required values.
bool blank(const Value& v) { return v.isNull() || v.asString().trimmed().isEmpty(); }

DocPicker picker(DocPart part, const char* field, KeyOf<PickList> list, QList<DocCopy> copy) {
    return listPicker<TDocEditorWindow>(part, QString::fromLatin1(field), list, std::move(copy));
}

// The group's check list `L`, shown: the ticked values of `field`, or nothing
// when it was not answered with "OK".
template <class L>
std::optional<QList<Value>> tickedOf(const QString& group, const char* field) {
    auto& l = form<L>();
    // The group has to be set before the list is shown. Callers must tell the two empty results
    // apart: nullopt means not confirmed and ends their work, while "OK" with nothing ticked gives
    // an empty list, and they go on with no values.
    l.setGroup(group);
    if (!l.pick()) return std::nullopt;
    return l.ticked(QString::fromLatin1(field));
}

// The picked article and its unit on the current material (the first one
// appended).
void takeMaterial(const PickedRow& picked, Dataset& materiale) {
    // A row already in edit or insert is filled as it stands, so a pick made from a pending row
    // does not start a second one. Otherwise an empty list gets a new row and a filled one has its
    // current row opened. The row is left unposted for the operator.
    if (!materiale.isEditing()) {
        if (materiale.isEmpty())
            materiale.append();
        else
            materiale.edit();
    }
    copyPicked(picked, {{"articol", "articol"}, {"um", "um"}}, materiale);
}

// The specification's callbacks receive the base window. The unchecked cast holds because
// repSpec() is local to this file and is passed on by the constructor of
// TfrmProdReparatiiInService alone; using the specification for another window class would break
// it.
TfrmProdReparatiiInService& rep(TDocEditorWindow& w) { return static_cast<TfrmProdReparatiiInService&>(w); }

// Runs as an argument of the base class constructor, before the window's own members exist. That
// is why no callback here captures the window: each one gets it as a parameter when it is run.
DocEditorSpec repSpec() {
    DocEditorSpec s;
    s.name = QStringLiteral("frmProdReparatiiInService");
    s.caption = QStringLiteral("Reparatii In Service");
    s.linesCaption = QStringLiteral("  Produse primite in service");
    s.tipDoc = QStringLiteral("RepServ");
    s.helpPage = QStringLiteral("frmProdReparatiiInService.htm");
    s.role = ConnectionRole::PgConn;
    s.mode = DocHeaderMode::OneDocument;
    // Loads one sheet by its three key fields. The select holds more columns than the header
    // shows: the delivery address is edited by adrLivrare(), and data_doc_baza, tip_doc_baza and
    // nr_doc_baza carry the warranty certificate. Dropping a column because no field displays it
    // would break those methods.
    s.headerSql = QStringLiteral(
        "select data_doc, tip_doc, nr_doc, titular_contract, delegat_nume, partener_punct_lucru, "
        "adr_livrare_cod_iso_tara, adr_livrare_cod_iso_judet, adr_livrare_localitate, adr_livrare_strada, "
        "adr_livrare_nr_strada, data_nir_client, nr_nir_client, cod_la_partener_eu, adr_livrare_adresa, "
        "adr_livrare_cod_postal, adr_livrare_persoana_contact, adr_livrare_persoana_contact_telefon, transport_nr, "
        "partener, obs_txt, eu_punct_lucru, emitent, operator, cine_primeste, cine_preda, data_doc_baza, "
        "tip_doc_baza, nr_doc_baza, destinatar, magazie_sursa, magazie_dest, data_livrare, data_scadenta, gr_doc, "
        "loc_destinatie, data_anulare, data_crono, com_int, loc from doc where data_doc = :data_doc and tip_doc = "
        ":tip_doc and nr_doc = :nr_doc");
    // The general document columns carry the sheet's own meanings here, and the caption tells
    // which: data_scadenta is shown as the pick-up date, and loc_destinatie holds the courier's
    // e-mail addresses, filled when gr_doc changes. Code has to use the column name, not the
    // caption.
    s.headerFields = {{"data_doc", "DataComanda"},
                      {"nr_doc", "NrComanda"},
                      {"tip_doc", "Tip", true},
                      {"partener", "Client"},
                      {"partener_punct_lucru", "PunctLucru"},
                      {"titular_contract", "Titular"},
                      {"delegat_nume", "Contact"},
                      {"destinatar", "ClientFactura"},
                      {"cine_preda", "ConsultantTelefonic"},
                      {"cine_primeste", "Receptioner"},
                      {"transport_nr", "Nr. AWB Receptie"},
                      {"data_livrare", "Data AWB Receptie"},
                      {"data_scadenta", "DataRidicare"},
                      {"gr_doc", "Mod receptie"},
                      {"loc_destinatie", "E_mail curier"},
                      {"data_anulare", "DataAnulare"},
                      {"magazie_sursa", "MagConsum"},
                      {"magazie_dest", "MagDefecte"},
                      {"com_int", "ComInt"},
                      {"data_crono", "DataCrono", true},
                      {"obs_txt", "Obs", false, true}};
    // The diagnosis is a text on the line, while the defects themselves are rows of m_defecte. The
    // cell's button runs alegeDefecte(), which writes both.
    DocColumn diag("detaliu_articol", "diagnostic", 25);
    diag.button = [](TDocEditorWindow& w) { rep(w).alegeDefecte(); };
    DocColumn colet("detaliu_text", "continut_colet", 25);
    colet.button = [](TDocEditorWindow& w) { rep(w).alegeContinutColet(); };
    DocColumn interventie("data_incep", "data_interventie", 10);
    interventie.hidden = true;
    DocColumn lot("lot", "lot", 10);
    lot.hidden = true;
    // As in the header, the captions give general columns a meaning of their own: the product's
    // serial number is in cod_rezervare_furn, the IMEI in cod_colet, and the warranty state in
    // activitate, which is required before a line can be saved.
    s.lineColumns = {{"scv", "scv", 4},
                     {"articol", "echipament", 28},
                     {"inf_aq", "simptom", 20},
                     {"cod_rezervare_furn", "SN produs", 14},
                     {"locatie_magazie", "Serie baterie", 12},
                     {"cod_colet", "IMEI", 16},
                     {"data_doc_initial", "data_achizitie", 10},
                     {"nr_doc_initial", "nr_achizitie", 10},
                     {"activitate", "stare", 6},
                     colet,
                     {"aspect_fizic", "aspect_fizic", 15},
                     {"cine_confirma", "depanator", 10},
                     diag,
                     {"data_sf", "data_solutionare", 10},
                     {"data_confirmare", "awb_data_exp", 10},
                     {"awb", "awb_nr_exp", 12, true},
                     interventie,
                     lot,
                     {"pret_mon", "valoare_transport", 10},
                     {"data_export", "data_calcul_transport", 14},
                     {"ultima_modif_data", "data_crono", 16, true},
                     {"greutate_bruta", "greutate_bruta", 8}};
    // A new line starts as one piece with the unit "-". Picking the article afterwards copies the
    // article's own unit over the "-", together with its gross weight.
    s.newLine = {{QStringLiteral("um"), Value(QStringLiteral("-"))}, {QStringLiteral("cant"), Value(1)}};
    s.keepOnClose = true; // closing hides the window; the sheet stays in it
    using C = CopyWhen;
    // One partner list serves three header fields, each taking the picked partner into its own
    // column. SourceNotEmpty limits these copies to a picked row that has a partner, so an empty
    // one does not wipe the field.
    s.pickers = {
        picker(DocPart::Header, "partener", win::TfrmPartener, {{"partener", "partener", C::SourceNotEmpty}}),
        picker(DocPart::Header, "titular_contract", win::TfrmPartener,
               {{"partener", "titular_contract", C::SourceNotEmpty}}),
        picker(DocPart::Header, "destinatar", win::TfrmPartener, {{"partener", "destinatar", C::SourceNotEmpty}}),
        picker(DocPart::Header, "cine_primeste", win::TfrmEmitenti, {{"emitent", "cine_primeste"}}),
        picker(DocPart::Header, "cine_preda", win::TfrmEmitenti, {{"emitent", "cine_preda"}}),
        picker(DocPart::Header, "magazie_sursa", win::TfrmMagazie, {{"magazie", "magazie_sursa"}}),
        picker(DocPart::Header, "magazie_dest", win::TfrmMagazie, {{"magazie", "magazie_dest"}}),
        picker(DocPart::Header, "com_int", win::TfrmCom_int, {{"com_int", "com_int"}}),
        picker(DocPart::Header, "gr_doc", win::TfrmGrDoc, {{"gr_doc", "gr_doc"}}),
        picker(DocPart::Lines, "articol", win::TfrmArticol,
               {{"articol", "articol"}, {"um", "um"}, {"greutate_bruta", "greutate_bruta"}}),
        picker(DocPart::Lines, "cine_confirma", win::TfrmEmitenti, {{"emitent", "cine_confirma"}}),
        picker(DocPart::Lines, "activitate", win::TfrmActivitate, {{"activitate", "activitate"}}),
    };
    // the customer's work points
    s.pickers << workPointPicker(win::TfrmPartener_Punct_Lucru_Partener,
                                 {{"partener_punct_lucru", "partener_punct_lucru"}});

    // a sheet goes only while nothing hangs on it
    s.headerDeleteRefusals = {
        {[](const TDocEditorWindow& w) { return !w.lines().isEmpty(); }, T(text::kArePozitii)},
        {[](const TDocEditorWindow& w) { return !w.header().isNull(QStringLiteral("transport_nr")); },
         T(text::kAreAwb)},
        {[](const TDocEditorWindow& w) {
             // dsEmail() cannot be called on a const window, hence the cast; the test only reads.
             // The list holds e-mails sent without an error, so a failed sending does not keep a
             // sheet from being deleted. isActive() comes first because the list is closed until
             // the window's first showing.
             auto& r = const_cast<TfrmProdReparatiiInService&>(static_cast<const TfrmProdReparatiiInService&>(w));
             return r.dsEmail().isActive() && !r.dsEmail().isEmpty();
         },
         T(text::kAreEmail)}};
    s.deleteLinesCaption = QStringLiteral("Stergere pozitii");
    s.deleteLinesQuestion = T(text::kStergerePozitii);
    // The methods return a bool, but the buttons drop it, so a method that stops has to tell the
    // operator why by itself.
    s.commands = {
        {QStringLiteral("Cauta"), false, [](TDocEditorWindow&) { form<TfrmProdRepServCauta>().showForm(); }},
        {QStringLiteral("Emitere BC"), true, [](TDocEditorWindow& w) { rep(w).emitereBC(); }},
        {QStringLiteral("Emitere NIR"), true, [](TDocEditorWindow& w) { rep(w).emitereNIR(); }},
        {QStringLiteral("VizualizareDoc"), false, [](TDocEditorWindow& w) { rep(w).vizualizareDoc(); }},
        {QStringLiteral("Print Doc"), false, [](TDocEditorWindow& w) { rep(w).printDoc(); }},
        {QStringLiteral("AdrLivrare"), false, [](TDocEditorWindow& w) { rep(w).adrLivrare(); }},
        {QStringLiteral("Listare Deviz"), false, [](TDocEditorWindow& w) { rep(w).listareDeviz(); }},
        {QStringLiteral("Listare Fisa Service"), false, [](TDocEditorWindow& w) { rep(w).listareFisaService(); }},
        {QStringLiteral("PrintFisaService"), false, [](TDocEditorWindow& w) { rep(w).printFisaService(); }},
        {QStringLiteral("Listare PVRP"), false, [](TDocEditorWindow& w) { rep(w).listarePVRP(); }},
        {QStringLiteral("Trimite E-mail la Fan Curier cu comanda atasata"), true,
         [](TDocEditorWindow& w) { rep(w).trimiteComandaCurier(); }},
    };
    s.menuCaption = QStringLiteral("Meniu");
    s.menu = {{QStringLiteral("Stergere pozitii"), true, [](TDocEditorWindow& w) { w.deleteAllLines(); }},
              {QStringLiteral("Emitere Factura"), false, [](TDocEditorWindow& w) { rep(w).emitereFactura(); }},
              {QStringLiteral("Dezasamblare"), true, [](TDocEditorWindow& w) { rep(w).dezasamblare(); }},
              {QStringLiteral("Generare din certificat de garantie"), true,
               [](TDocEditorWindow& w) { rep(w).generareDinCertificat(); }},
              {QStringLiteral("Certif.Garantie"), true, [](TDocEditorWindow& w) { rep(w).alegeCertificat(); }},
              {QStringLiteral("Adauga Consumuri de materiale/manopera"), true,
               [](TDocEditorWindow& w) { rep(w).adaugaConsumuri(); }},
              {QStringLiteral("Document Asociat"), false, [](TDocEditorWindow& w) { rep(w).documentAsociat(); }},
              {QStringLiteral("RepServ Client"), false, [](TDocEditorWindow& w) { rep(w).listareRepServClient(); }},
              {QStringLiteral("RepServ Consum"), false, [](TDocEditorWindow& w) { rep(w).listareRepServConsum(); }}};
    ConsignmentNotes::addMenuEntries(s.menu, QStringLiteral("RepServ"));
    s.menu.append(
        {QStringLiteral("Calculator Transport"), true, [](TDocEditorWindow& w) { rep(w).calculatorTransport(); }});
    // The menu opens over pending edits: sending with Fan Courier waits only
    // for the lines, in the sheet's own words (a header being edited does not
    // stop it); every other entry waits for saved rows, as the editor's menu
    // does.
    s.menuGuarded = false;
    // This loop has to stay after the last entry is added, the consignment notes' included,
    // because it sets the guard on each entry in the list. An entry appended below it would keep
    // whatever guard it came with.
    for (DocCommand& c : s.menu) {
        // The entry is recognised by its caption. If the caption changes where the entry is made,
        // the test no longer matches and sending falls back to waiting for a saved header as well.
        if (c.caption != QLatin1String("AWB FanCourier - Trimite")) {
            c.guarded = true;
            continue;
        }
        c.guarded = false;
        // The old action is copied into the new one before it is replaced, so `send` is the
        // original and not the wrapper itself. Capturing `c` by reference would leave it pointing
        // into a list that is gone once the specification has been handed on.
        c.run = [send = c.run](TDocEditorWindow& w) {
            if (!rep(w).linesPendingRefused()) send(w);
        };
    }

    s.hooks.newHeader = [](TDocEditorWindow& w, Dataset& h) {
        const OperatorProfile& p = w.profile();
        h.setValue(QStringLiteral("data_doc"), QDate::currentDate());
        h.setValue(QStringLiteral("cine_preda"), p.gEmitent);
        h.setValue(QStringLiteral("cine_primeste"), p.gEmitent);
        // A warehouse is proposed only when the operator's profile has one; otherwise the field
        // keeps the value it has instead of being overwritten with an empty text.
        if (!p.gMagazieSursaDefault.isEmpty()) h.setValue(QStringLiteral("magazie_sursa"), p.gMagazieSursaDefault);
        if (!p.gMagazieDestDefault.isEmpty()) h.setValue(QStringLiteral("magazie_dest"), p.gMagazieDestDefault);
        h.setValue(QStringLiteral("data_crono"), Value());
        if (QWidget* c = w.headerEditor(QStringLiteral("partener"))) c->setFocus();
    };
    // The reception mode is required because other rules depend on it: it fills the courier's
    // addresses, "RETUR" sets the state of new lines, and it enters the warranty calculation. The
    // focus goes to the field before the throw stops the post.
    s.hooks.beforeHeaderPost = [](TDocEditorWindow& w, Dataset& h) {
        if (blank(h.value(QStringLiteral("gr_doc")))) {
            dialogs().message(T(text::kModReceptie));
            if (QWidget* e = w.headerEditor(QStringLiteral("gr_doc"))) e->setFocus();
            throw AbortSilently();
        }
    };
    // On a return sheet the state is known at once, so a new line passes the check in
    // beforeLinePost without the operator choosing one.
    s.hooks.newLine = [](TDocEditorWindow& w, Dataset& l) {
        if (w.header().asString(QStringLiteral("gr_doc")) == QLatin1String("RETUR"))
            l.setValue(QStringLiteral("activitate"), QStringLiteral("RETUR"));
    };
    // The state can come from the new line of a return sheet, from a change of the purchase date
    // or from the pick list; a line with none is refused. Posts made by code meet the same check,
    // for instance when a first defect or material forces a new line to be saved.
    s.hooks.beforeLinePost = [](TDocEditorWindow&, Dataset& l) {
        if (blank(l.value(QStringLiteral("activitate")))) {
            dialogs().message(T(text::kStareProdus));
            throw AbortSilently();
        }
    };
    return s;
}

// Identifies one line of a sheet. The detail datasets use it three ways: as parameters that follow
// the current line, as values written into a new row, and, for defects and notes, as the key or
// part of the key for updates.
const QStringList kLineKey = {QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc"),
                              QStringLiteral("scv")};

// One more than the highest number in the list, not the number of rows plus one: rows 1, 2 and 5
// give 6, so a number left free by a deletion in the middle is not used again. An empty list gives
// 1.
int nextNumber(const Dataset& d, const QString& field) {
    int n = 0;
    for (int r = 0; r < d.recordCount(); ++r) n = std::max(n, d.valueAt(r, field).asInt());
    return n + 1;
}

// A dataset with a pending edit is left alone, because reading it again would lose what the
// operator has typed. A closed one is opened, so callers need not know whether the window has been
// shown.
void reopenOrRefresh(Dataset& d) {
    if (d.isEditing()) return;
    if (d.isActive())
        d.refresh();
    else
        d.open();
}

} // namespace

// ----------------------------------------------------------------- the sheet

TfrmProdReparatiiInService::TfrmProdReparatiiInService(QWidget* parent) : TDocEditorWindow(repSpec(), parent) {
    setWindowTitle(QStringLiteral("Reparatii In Service"));
    Connection* c = header().connection();
    // Labour and materials are rows of the same table, told apart by the article's da_nu_operatie
    // flag. %1 takes the flag for labour and its negation for materials, so a row with a flagged
    // article shows under "Manopera" and one with an unflagged article under "Materiale".
    const QString comp = QStringLiteral(
        "select * from doc_poz_component where data_doc = :data_doc and tip_doc = :tip_doc and nr_doc = :nr_doc "
        "and scv=:scv and articol in (select articol from articol where %1) order by scv_component");
    m_manopera = lineDetail(comp.arg(QStringLiteral("da_nu_operatie")), QStringLiteral("doc_poz_component"),
                            {QStringLiteral("doc_poz_component_id")}, QStringLiteral("dsdocpozcomponent"));
    m_materiale = lineDetail(comp.arg(QStringLiteral("not da_nu_operatie")), QStringLiteral("doc_poz_component"),
                             {QStringLiteral("doc_poz_component_id")}, QStringLiteral("dsdocpozcomponentmat"));
    // A defect has no id of its own here: its row is found by the line's key plus the defect's
    // name. Changing the name therefore changes part of the key.
    m_defecte = lineDetail(QStringLiteral("select * from doc_poz_defecte where data_doc = :data_doc and tip_doc = "
                                          ":tip_doc and nr_doc = :nr_doc and scv = :scv order by scv"),
                           QStringLiteral("doc_poz_defecte"), kLineKey + QStringList{QStringLiteral("service_defect")},
                           QStringLiteral("dsdoc_poz_defecte"));
    // The update key is the line's key alone, so the list is meant for one note row per line.
    m_obs = lineDetail(QStringLiteral("select data_doc, tip_doc, nr_doc, scv, obs from doc_poz_obs where data_doc = "
                                      ":data_doc and tip_doc = :tip_doc and nr_doc = :nr_doc and scv = :scv"),
                       QStringLiteral("doc_poz_obs"), kLineKey, QStringLiteral("dsdoc_poz_obs"));
    // the sheet's lists that follow its header: the sheet's key read as the
    // statement's parameters named `prefix` + data_doc, tip_doc, nr_doc + `suffix`
    const auto sheetDetail = [&](const QString& sql, const QString& name, const QString& prefix,
                                 const QString& suffix) {
        // With the prefix "v" and the suffix "_sursa", the header's data_doc feeds the parameter
        // :vdata_doc_sursa; with both empty it feeds :data_doc. The resulting names must match the
        // statement's letter for letter. The window is the parent and deletes the dataset.
        auto* d = new Dataset(c, sql, this);
        d->setObjectName(name);
        QHash<QString, QString> master;
        for (const QString& f : {QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc")})
            master.insert(prefix + f + suffix, f);
        d->setMaster(&header(), master);
        return d;
    };
    // Rows with an error text are left out and the newest comes first. The same list decides
    // whether the sheet may be deleted, so loosening the condition would also block deletion after
    // a failed sending.
    m_email = sheetDetail(QStringLiteral("select * from doc_email where data_doc = :data_doc and tip_doc = :tip_doc "
                                         "and nr_doc = :nr_doc and eroare_transmitere is null order by "
                                         "data_timp_crt desc"),
                          QStringLiteral("dsdoc_email"), QString(), QString());
    // Finds documents by their base document: a row is listed when its data_doc_baza, tip_doc_baza
    // and nr_doc_baza are this sheet's key. vizualizareDoc() and printDoc() work on this list.
    m_docBaza = sheetDetail(QStringLiteral("select data_doc, tip_doc, nr_doc, data_doc_baza, tip_doc_baza, nr_doc_baza "
                                           "from doc where data_doc_baza = :vdata_doc_sursa and tip_doc_baza = "
                                           ":vtip_doc_sursa and nr_doc_baza = :vnr_doc_sursa"),
                            QStringLiteral("dsdoc_baza"), QStringLiteral("v"), QStringLiteral("_sursa"));

    linesGrid().setNewRowColumn(QStringLiteral("articol")); // a new product starts with its equipment

    // --- the header's rules ---------------------------------------------------
    header().onFieldChange += [this](Dataset& h, const QString& f) {
        const OperatorProfile& p = profile();
        if (f == QLatin1String("partener")) {
            // only the issuer, or an operator with the work-point right, changes the customer
            if (h.asString(QStringLiteral("emitent")) != p.gEmitent && !p.gDaNuSchimbarePL) {
                // The old value is put back quietly because this test does not look at the value:
                // a write that raised the event again would be refused again, without end.
                h.setValueQuiet(QStringLiteral("partener"), h.oldValue(QStringLiteral("partener")));
                dialogs().message(T(text::kPartener));
            }
        } else if (f == QLatin1String("transport_nr")) {
            // Whoever enters the transport number is recorded as the receiver, replacing the name
            // set when the sheet was created.
            h.setValue(QStringLiteral("cine_primeste"), p.gEmitent);
        } else if (f == QLatin1String("gr_doc")) {
            // The addresses are replaced at each change of the mode. A mode without courier
            // addresses gives an empty text, which is stored as null, so the addresses of the
            // previous mode do not stay on the sheet.
            const QString e = courierEmails(h.asString(QStringLiteral("gr_doc")));
            h.setValue(QStringLiteral("loc_destinatie"), e.isEmpty() ? Value() : Value(e));
        }
    };
    // --- the lines' rules -------------------------------------------------------
    lines().onFieldChange += [this](Dataset& l, const QString& f) {
        // Only the purchase date triggers the calculation. It compares that date with the sheet's
        // date and also gets the reception mode and the present state; changing the sheet's date
        // or mode later does not recalculate lines already there.
        if (f != QLatin1String("data_doc_initial")) return;
        l.setValue(QStringLiteral("activitate"), warrantyStatus(l.asDate(QStringLiteral("data_doc_initial")),
                                                                header().asDate(QStringLiteral("data_doc")),
                                                                header().asString(QStringLiteral("gr_doc")),
                                                                l.asString(QStringLiteral("activitate"))));
    };

    // --- labour rows -------------------------------------------------------------
    m_manopera->onNewRecord += [this](Dataset& d) {
        // Added with += beside the handler that lineDetail() installed, which gives the row its
        // line's key; a plain assignment would drop that one.
        d.setValue(QStringLiteral("um"), QStringLiteral("-"));
        d.setValue(QStringLiteral("cant"), Value(1));
        d.setValue(QStringLiteral("scv_component"), nextNumber(d, QStringLiteral("scv_component")));
    };
    m_manopera->beforePost += [this](Dataset& d) {
        // The technician is filled in at the post and not when the row is created. Until then the
        // field is empty, and alegeDepanator() lets an operator who is not a supervisor choose
        // somebody else; a name already chosen is kept.
        if (d.state() == DsState::Insert && d.isNull(QStringLiteral("emitent")))
            d.setValue(QStringLiteral("emitent"), profile().gEmitent);
    };
    m_manopera->onFieldChange += [this](Dataset& d, const QString& f) {
        if (f != QLatin1String("emitent")) return;
        // On a saved row only a supervisor may enter a name; clearing it passes. Rows being
        // inserted are exempt, or the name set just before the post would be refused here. The old
        // value is restored quietly, so the handler is not entered again, and the throw then ends
        // the change.
        if (!d.isNull(QStringLiteral("emitent")) && d.state() != DsState::Insert && !isSupervisor()) {
            d.setValueQuiet(QStringLiteral("emitent"), d.oldValue(QStringLiteral("emitent")));
            dialogs().message(T(text::kSupervizorModificare));
            throw AbortSilently();
        }
    };
    m_manopera->beforeDelete += [this](Dataset& d) {
        const QString e = d.asString(QStringLiteral("emitent"));
        // Operators may delete their own labour rows and rows without a name; rows of somebody
        // else need a supervisor.
        if (!e.isEmpty() && e != profile().gEmitent && !isSupervisor()) {
            dialogs().message(T(text::kSupervizorStergere));
            throw AbortSilently();
        }
    };
    // --- material rows --------------------------------------------------------------
    m_materiale->onNewRecord +=
        [](Dataset& d) { d.setValue(QStringLiteral("scv_component"), nextNumber(d, QStringLiteral("scv_component"))); };
    // --- defects: the last one gone empties the diagnosis ------------------------------
    m_defecte->afterDelete += [this](Dataset& d) {
        // While other defects remain, the diagnosis text is not touched. When the last one goes,
        // the line is put in edit, if it is not already, and is left unposted with an empty
        // diagnosis.
        if (!d.isEmpty()) return;
        if (!lines().isEditing()) lines().edit();
        lines().setValue(QStringLiteral("detaliu_articol"), Value());
    };

    // --- the grids under the lines ---------------------------------------------------------
    QVBoxLayout* col = mainColumn();
    // a grid under its title in bold
    auto boxed = [this](const QString& title, QWidget* g) {
        auto* w = new QWidget(this);
        auto* v = new QVBoxLayout(w);
        v->setContentsMargins(0, 0, 0, 0);
        auto* l = new QLabel(title, w);
        l->setStyleSheet(QStringLiteral("font-weight: bold;"));
        v->addWidget(l);
        v->addWidget(g);
        return w;
    };
    auto* row1 = new QHBoxLayout;
    m_gMateriale = detailGrid(m_materiale, QStringLiteral("gridMateriale"),
                              {{"scv_component", "scv", 4},
                               {"articol", "articol", 25},
                               {"cant", "cant", 8},
                               {"um", "um", 4},
                               {"detaliu_articol", "Detaliu articol", 15},
                               {"da_nu_facturare", "Facturare", 4}},
                              true);
    // a material's article and unit: from the article list ("articol"), from
    // the stock of the sheet's consumption warehouse ("scv"), or an article
    // typed or scanned into its cell, which fills the row as the list does
    const auto take = [this](FormGrid&, const PickedRow& row) { takeMaterial(row, *m_materiale); };
    FormGridPicker matArt;
    matArt.field = QStringLiteral("articol");
    matArt.request = [](FormGrid&) { return PickRequest{win::TfrmArticol}; };
    matArt.after = take;
    FormGridPicker matScv;
    matScv.field = QStringLiteral("scv_component");
    // The request is built when the button is pressed, so it uses the source warehouse the header
    // holds at that moment, not the one from the time the window was made.
    matScv.request = [this](FormGrid&) {
        return PickRequest{win::TfrmStoc_curent_map,
                           {.magazie = header().asString(QStringLiteral("magazie_sursa")),
                            .lang = profile().gLangParam}};
    };
    matScv.after = take;
    // The condition keeps both pickers off until the list is open and the sheet has a line, since
    // a material must belong to one. alegeMaterial() and alegeMaterialDinStoc() run the same two
    // pickers by field name.
    m_matPickers = new FormGridButtons(
        {this, m_gMateriale, m_materiale, [this] { return m_materiale->isActive() && !lines().isEmpty(); }},
        {matArt, matScv});
    DocColumn manOp("articol", "operatie", 25);
    manOp.button = [](TDocEditorWindow& w) { rep(w).alegeManopera(); };
    DocColumn manDep("emitent", "depanator", 10);
    manDep.button = [](TDocEditorWindow& w) { rep(w).alegeDepanator(); };
    // The quantity of a labour row is its time, hence the caption "min": an operation listed with
    // a time of 30 gets the quantity 30 from alegeManopera().
    m_gManopera = detailGrid(m_manopera, QStringLiteral("gridManopera"),
                             {{"scv_component", "scv", 4},
                              manOp,
                              {"cant", "min", 6},
                              {"detaliu_articol", "Detaliu operatie", 15},
                              manDep,
                              {"da_nu_facturare", "Facturare", 4}},
                             true);
    row1->addWidget(boxed(QStringLiteral("Materiale"), m_gMateriale), 1);
    row1->addWidget(boxed(QStringLiteral("Manopera"), m_gManopera), 1);
    col->addLayout(row1, 1);
    auto* row2 = new QHBoxLayout;
    m_gDefecte = detailGrid(m_defecte, QStringLiteral("gridDefecte"),
                            {{"service_defect", "defect", 25}, {"obs_depanare", "Obs. depanare", 25}}, true);
    m_gObs = detailGrid(m_obs, QStringLiteral("gridObs"), {{"obs", "obs", 40}}, true);
    auto* gEmail = detailGrid(
        m_email, QStringLiteral("gridEmail"),
        {{"data_timp_crt", "Data trimitere", 16}, {"emitent", "emitent", 10}, {"email_adr", "Adresa e-mail", 20}},
        false);
    m_gBaza = detailGrid(m_docBaza, QStringLiteral("gridDocumenteCreate"),
                         {{"data_doc", "Data", 10}, {"tip_doc", "Tip", 7}, {"nr_doc", "Numar", 10}}, false);
    row2->addWidget(boxed(QStringLiteral("Defecte"), m_gDefecte), 1);
    row2->addWidget(boxed(QStringLiteral("Observatii"), m_gObs), 1);
    row2->addWidget(boxed(QStringLiteral("E-mail transmis"), gEmail), 1);
    row2->addWidget(boxed(QStringLiteral("Documente create"), m_gBaza), 1);
    col->addLayout(row2, 1);

    // the focus does not leave a detail grid with a pending edit for another
    // part of this window; a list opened over it (a "..." of the pending
    // row) takes the focus freely and hands its choice back to the row
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* from, QWidget* to) {
        // Focus going to nothing or to another window is ignored, which is what lets pick lists
        // and messages open over a pending row.
        if (!from || !to || to->window() != this) return;
        for (grid::GridWidget* g : {m_gMateriale, m_gManopera, m_gDefecte, m_gObs}) {
            // isAncestorOf() is false for the widget itself, so focus landing on the grid as such
            // needs its own test. When leaveDetailGrid() sets the focus back, this signal comes
            // again with the same grid as target, the condition fails for it and there is no loop.
            if (g->isAncestorOf(from) && !g->isAncestorOf(to) && g != to) {
                runGuarded([this, g] { leaveDetailGrid(*g); });
                return;
            }
        }
    });
}

// True when the focus may go: no dataset, or none of its rows pending. Nothing is saved or undone
// here; the operator decides with the grid's own buttons.
bool TfrmProdReparatiiInService::leaveDetailGrid(grid::GridWidget& g) {
    const Dataset* d = g.grid().dataset();
    if (!d || !d->isEditing()) return true;
    // The focus goes back before the message opens, so it is already in the grid when the message
    // is closed.
    g.setFocus();
    dialogs().message(QStringLiteral("Tastati Commit sau RollBack"));
    return false;
}

// Makes a dataset that follows the current line: each key field of the line feeds the parameter of
// the same name. setUpdateTable() names the table and key that changes are written with. The
// window is the parent and deletes it.
Dataset* TfrmProdReparatiiInService::lineDetail(const QString& sql, const QString& table, const QStringList& key,
                                                const QString& name) {
    auto* d = new Dataset(header().connection(), sql, this);
    d->setObjectName(name);
    d->setUpdateTable(table, key);
    QHash<QString, QString> map;
    for (const QString& k : kLineKey) map.insert(k, k);
    d->setMaster(&lines(), map);
    // a new row belongs to the current, saved line
    d->onNewRecord += [this](Dataset& r) {
        // A line still being inserted is posted first, so that the detail row refers to a line the
        // database has; a line in ordinary edit is already stored and stays in edit. If the post
        // is refused, for example for a missing state, the exception also ends the new detail row.
        // On a sheet without lines it is abandoned silently.
        if (lines().state() == DsState::Insert) lines().post();
        if (lines().isEmpty()) throw AbortSilently();
        for (const QString& k : kLineKey) r.setValue(k, lines().value(k));
    };
    return d;
}

grid::GridWidget* TfrmProdReparatiiInService::detailGrid(Dataset* d, const QString& name, const QList<DocColumn>& cols,
                                                         bool editable) {
    auto* g = new grid::GridWidget(this);
    g->setObjectName(name);
    g->setDataset(d, false);
    // Editable grids get the buttons for changing and saving rows, the others only those for
    // moving. "Commit" and "RollBack" in the messages mean the post and cancel buttons.
    g->setNavigatorButtons(
        editable ? unsigned(grid::NavInsert | grid::NavDelete | grid::NavEdit | grid::NavPost | grid::NavCancel)
                 : unsigned(grid::NavFirst | grid::NavPrior | grid::NavNext | grid::NavLast));
    g->setAppendAllowed(editable);
    if (!editable) g->setReadOnly(true);
    const QFontMetrics fm(font());
    for (const DocColumn& c : cols) {
        grid::GridColumn& gc = g->grid().addColumn(c.field, c.caption);
        // The width is given in characters: with a digit 7 pixels wide, 25 characters make 7 * 25
        // + 12 = 187 pixels. Narrow columns are raised to 40: 4 characters at 6 pixels would be
        // 36. A width of 0 keeps the grid's default.
        if (c.width > 0) gc.width = std::max(fm.horizontalAdvance(QLatin1Char('0')) * c.width + 12, 40);
        gc.readOnly = c.readOnly;
        if (c.button) {
            gc.kind = grid::ColumnKind::Button;
            // The action is copied because `c` belongs to the caller's list, which is usually a
            // temporary and gone long before the button is pressed.
            const auto run = c.button;
            gc.onButton = [this, run](grid::GridView& v, int row) {
                // The row of the pressed button becomes the current one first, because the action
                // works on the dataset's current row and gets no row number.
                v.setFocusedRow(row);
                runGuarded([this, run] { run(*this); });
            };
        }
    }
    // The columns were set up through references after they had been added, so the view is told
    // once, when they are complete.
    emit g->grid().columnsChanged();
    g->setMinimumHeight(110);
    return g;
}

void TfrmProdReparatiiInService::FormShow() {
    // Must be read before the base class runs, as its FormShow() opens the header. On later
    // showings the detail datasets are already open and follow the header and the lines by
    // themselves.
    const bool first = !header().isActive();
    TDocEditorWindow::FormShow(); // empty the first time; a sheet shown again stays
    if (!first) return;
    for (Dataset* d : {m_docBaza, m_manopera, m_materiale, m_defecte, m_obs, m_email}) reopenOrRefresh(*d);
}

// Needed after a voucher, receipt or invoice is issued or linked: those rows are written by the
// database service, past these datasets, and the sheet's key has not changed, so nothing else
// would make the lists read again.
void TfrmProdReparatiiInService::reloadSheetLists() {
    for (Dataset* d : {m_docBaza, m_email}) reopenOrRefresh(*d);
}

bool TfrmProdReparatiiInService::isSupervisor() const {
    return profile().gRolWin == QLatin1String(text::kSupervisorRole);
}

// The group is looked up from the line's article and selects which defects, package contents or
// operations the check lists offer. An article without a group gives an empty string.
QString TfrmProdReparatiiInService::lineGroup() {
    const Value g = production::articleGroup(conn(), lines().value(QStringLiteral("articol")));
    return g.isNull() ? QString() : g.asString();
}

QString TfrmProdReparatiiInService::courierEmails(const QString& grDoc) {
    // Other reception modes, an empty one included, return before the mail settings are read, so
    // they cost no query.
    if (grDoc != QLatin1String("FAN") && grDoc != QLatin1String("NEMO")) return {};
    const QHash<QString, QString> cfg = RepairSheetService(conn()).courierMailSettings();
    // The `service::` is required: inside this method the plain name means the member function,
    // which hides the free one that joins the addresses.
    return service::courierEmails(grDoc, cfg.value(QStringLiteral("email_fan")),
                                  cfg.value(QStringLiteral("email_nemo")), cfg.value(QStringLiteral("email_suport")));
}

// ----------------------------------------------------------------- defects, contents, labour, materials

bool TfrmProdReparatiiInService::alegeDefecte() {
    if (!hasDocument() || lines().isEmpty()) return false;
    // The defects are rows under the line, so a new line is saved before the list is even shown.
    if (lines().state() == DsState::Insert) lines().post();
    const std::optional<QList<Value>> chosen = tickedOf<Tfrmgr_articol_defecte>(lineGroup(), "service_defect");
    if (!chosen) return false;
    // The line is put in edit for the diagnosis before the defects are appended. The new-row
    // handler of lineDetail() posts only a line being inserted, so this edit stays open through
    // the loop.
    if (!lines().isEditing()) lines().edit();
    for (const Value& v : *chosen) {
        const QString defect = v.asString();
        m_defecte->append();
        m_defecte->setValue(QStringLiteral("service_defect"), defect);
        try {
            m_defecte->post();
        } catch (const DbError&) {
            // A failed post is taken as a defect the line already has. The row is cancelled so
            // that no pending one stays behind, and the loop ends: with A, B and C ticked and B
            // refused, A is stored and in the diagnosis, and C is not tried.
            m_defecte->cancel();
            dialogs().message(T(text::kDefectDublu) + defect);
            return true; // the line stays in edit with the defects added
        }
        // A diagnosis of spaces only is handed over as empty, so the new defect does not get
        // attached to the blanks.
        lines().setValue(QStringLiteral("detaliu_articol"),
                         appendItem(lines().asString(QStringLiteral("detaliu_articol")).trimmed().isEmpty()
                                        ? QString()
                                        : lines().asString(QStringLiteral("detaliu_articol")),
                                    defect));
    }
    lines().post();
    return true;
}

bool TfrmProdReparatiiInService::alegeContinutColet() {
    if (!hasDocument() || lines().isEmpty()) return false;
    const std::optional<QList<Value>> chosen = tickedOf<Tfrmgr_articol_continut_colet>(lineGroup(), "continut_colet");
    if (!chosen) return false;
    // Unlike the defects, the contents have no rows of their own: they exist only in the text
    // detaliu_text, so a new line need not be saved before the choice.
    if (!lines().isEditing()) lines().edit();
    for (const Value& v : *chosen) {
        // Read again in each round, because the previous round has just added an item to it.
        const QString now = lines().asString(QStringLiteral("detaliu_text"));
        lines().setValue(QStringLiteral("detaliu_text"),
                         appendItem(now.trimmed().isEmpty() ? QString() : now, v.asString()));
    }
    lines().post();
    return true;
}

bool TfrmProdReparatiiInService::alegeManopera() {
    if (!hasDocument() || lines().isEmpty()) return false;
    // the row the operator opened to reach the button is not kept empty
    if (m_manopera->state() == DsState::Insert && blank(m_manopera->value(QStringLiteral("articol"))))
        m_manopera->cancel();
    // A pending row that does have an operation is saved, so that the appends below do not meet an
    // open edit.
    if (m_manopera->isEditing()) m_manopera->post();
    auto& l = form<Tfrmgr_articol_manopera_service>();
    l.setGroup(lineGroup());
    if (!l.pick()) return false;
    for (const QList<Value>& op : l.tickedRows({QStringLiteral("operatie"), QStringLiteral("timp_operatie")})) {
        // Each operation is posted before the next is appended, so nextNumber() sees it in the
        // list: after a last number of 2, two ticked operations become 3 and 4.
        m_manopera->append();
        m_manopera->setValue(QStringLiteral("articol"), op[0]);
        m_manopera->setValue(QStringLiteral("um"), QStringLiteral("-"));
        const Value timp = op[1];
        // An operation without a time keeps the quantity 1 that the new-row handler has set.
        if (!timp.isNull()) m_manopera->setValue(QStringLiteral("cant"), timp);
        m_manopera->post();
    }
    m_manopera->refresh();
    return true;
}

bool TfrmProdReparatiiInService::alegeDepanator() {
    // An empty list is accepted if its first row is just being entered; otherwise there is no row
    // to receive the name.
    if (!m_manopera->isActive() || (m_manopera->isEmpty() && !m_manopera->isEditing())) return false;
    // Giving a name to a row that has none is open to anyone at this point, replacing one is for
    // supervisors. A new row has no name until it is posted.
    if (!m_manopera->isNull(QStringLiteral("emitent")) && !isSupervisor()) {
        dialogs().message(T(text::kSupervizorDepanator));
        return false;
    }
    const std::optional<PickedRow> depanator = qir::pick({win::TfrmEmitenti});
    if (!depanator) return false;
    // The technician's `loc` goes into the row together with the name, so the two stay in step.
    // The write passes through the rule on `emitent` set in the constructor.
    copyPicked(*depanator, {{"emitent", "emitent"}, {"loc", "loc"}}, *m_manopera);
    return true;
}

bool TfrmProdReparatiiInService::alegeMaterial() { return m_matPickers->run(QStringLiteral("articol")); }

// The stock picker hangs on the number column, "scv_component", so that is the name to run it by;
// the name must match the one given to matScv in the constructor.
bool TfrmProdReparatiiInService::alegeMaterialDinStoc() { return m_matPickers->run(QStringLiteral("scv_component")); }

// ----------------------------------------------------------------- search

QString TfrmProdRepServCauta::searchSql() {
    // The inner select reduces a sheet's successful e-mails to the latest one; joining doc_email
    // directly would list a sheet once for each e-mail sent. The left join keeps sheets without
    // any, with an empty data_timp_crt. Both ends of the period are included.
    return QStringLiteral(
        "select doc.data_doc, doc.tip_doc, doc.nr_doc, titular_contract, delegat_nume, partener_punct_lucru, "
        "transport_nr, partener, obs_txt, eu_punct_lucru, doc.emitent, operator, cine_primeste, cine_preda, "
        "data_doc_baza, tip_doc_baza, nr_doc_baza, magazie_sursa, magazie_dest, data_livrare, data_scadenta, gr_doc, "
        "loc_destinatie, data_anulare, data_timp_crt from doc left join (select data_doc,tip_doc,nr_doc,"
        "max(data_timp_crt) as data_timp_crt from doc_email where eroare_transmitere is null group by "
        "data_doc,tip_doc,nr_doc) as a on doc.data_doc = "
        "a.data_doc and doc.tip_doc = a.tip_doc and doc.nr_doc = a.nr_doc where doc.tip_doc='RepServ' and "
        "doc.data_doc between :pDataIncep and :pDataSf order by doc.nr_doc");
}

TfrmProdRepServCauta::TfrmProdRepServCauta(QWidget* parent) : Form(QStringLiteral("frmProdRepServCauta"), parent) {
    setWindowTitle(QStringLiteral("Cautare Fise Service"));
    dsdoc.setParent(this);
    dsdoc.setObjectName(QStringLiteral("dsdoc"));
    dsdoc.setConnection(roleConnection(ConnectionRole::PgConn));
    dsdoc.setSql(searchSql());
    auto* root = new QVBoxLayout(this);
    root->addLayout(production::periodSearchBar(this, deDataIncep, deDataSf, [this] { cauta(); },
                                                QStringLiteral("De la"), QStringLiteral("Pana la")));
    m_grid = new grid::GridWidget(this);
    m_grid->setObjectName(QStringLiteral("gridCautare"));
    m_grid->setDataset(&dsdoc, false);
    m_grid->setReadOnly(true);
    m_grid->setFilterRowVisible(true);
    m_grid->setNavigatorButtons(grid::NavFirst | grid::NavPrior | grid::NavNext | grid::NavLast | grid::NavRefresh);
    const QList<QPair<const char*, const char*>> cols = {{"data_doc", "data_doc"},
                                                         {"nr_doc", "nr_doc"},
                                                         {"partener", "client"},
                                                         {"transport_nr", "awb_receptie"},
                                                         {"data_livrare", "data_awb_receptie"},
                                                         {"data_scadenta", "data_ridicare"},
                                                         {"gr_doc", "mod_receptie"},
                                                         {"cine_preda", "receptioner"},
                                                         {"obs_txt", "obs"},
                                                         {"data_timp_crt", "data_procesare"},
                                                         {"data_anulare", "data_anulare"},
                                                         {"partener_punct_lucru", "client_punct_lucru"},
                                                         {"titular_contract", "titular"}};
    for (const auto& [f, cap] : cols) m_grid->grid().addColumn(QString::fromLatin1(f), QString::fromLatin1(cap));
    emit m_grid->grid().columnsChanged();
    root->addWidget(m_grid, 1);
    // moving in the result loads the sheet, once a search ran
    dsdoc.afterScroll += [this](Dataset& d) {
        // While the flag is down, movements of the cursor come from reading the list and not from
        // the operator, and must not load sheets into the editor.
        if (!m_daNuCautare || d.isEmpty()) return;
        // An editor that already exists is used again, so the chosen sheet replaces the one in it;
        // only when there is none is it created.
        auto* w = existingForm<TfrmProdReparatiiInService>();
        if (!w) w = &form<TfrmProdReparatiiInService>();
        w->openDocument({d.asDate(QStringLiteral("data_doc")), d.asString(QStringLiteral("tip_doc")),
                         d.asString(QStringLiteral("nr_doc"))});
    };
    resize(900, 450);
}

void TfrmProdRepServCauta::FormShow() {
    if (m_showing.shown(dsdoc.isActive(), deDataSf)) {
        // shown again after a search: read again for the period the boxes
        // hold, on the sheet it was on; the editor stays where it is
        readAgain();
        return;
    }
    const QDate t = today();
    // The flag stays down until the first search. The proposed period ends today and starts
    // gNrZilePrezentareDoc days earlier: with 30 days on 31 March it runs from 1 to 31 March.
    // Nothing is read yet.
    m_daNuCautare = false;
    deDataIncep->setDate(t.addDays(-profile().gNrZilePrezentareDoc));
    deDataSf->setDate(t);
}

void TfrmProdRepServCauta::readAgain() {
    BusyCursor busy;
    // The flag is lowered for the whole read, because restoring the row moves the cursor and would
    // otherwise load that sheet into the editor again. It is raised at the end, after a database
    // error too, as the error is caught here.
    m_daNuCautare = false;
    dsdoc.setParam(QStringLiteral("pDataIncep"), deDataIncep->date());
    dsdoc.setParam(QStringLiteral("pDataSf"), deDataSf->date());
    try {
        // The three key fields identify the row to return to, since its position may change when
        // sheets are added or the period is different.
        readOnRow(dsdoc, {QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc")},
                  [this] { dsdoc.refresh(); });
    } catch (const DbError& e) {
        dialogs().message(e.message(), MessageKind::Error);
    }
    m_daNuCautare = true;
}

void TfrmProdRepServCauta::cauta() {
    BusyCursor busy;
    dsdoc.close();
    // Lowered before open(), which places the cursor and would otherwise load a sheet while the
    // list is still being read.
    m_daNuCautare = false;
    dsdoc.setParam(QStringLiteral("pDataIncep"), deDataIncep->date());
    dsdoc.setParam(QStringLiteral("pDataSf"), deDataSf->date());
    try {
        dsdoc.open();
    } catch (const DbError& e) {
        // Raised on the failed path as well, so the flag does not stay down after an error. The
        // list is then closed, having been closed before the attempt.
        m_daNuCautare = true;
        dialogs().message(e.message(), MessageKind::Error);
        return;
    }
    m_daNuCautare = true;
    if (!dsdoc.isEmpty()) {
        dsdoc.first();
        // After open() the cursor may already be on the first row, so first() need not cause a
        // movement; calling the handler directly makes sure the first sheet is loaded. An empty
        // result leaves the editor as it is.
        if (dsdoc.afterScroll) dsdoc.afterScroll(dsdoc);
    }
}

QIR_REGISTER_WINDOW(TfrmProdReparatiiInService)
QIR_REGISTER_WINDOW(TfrmProdRepServCauta)

bool TfrmProdReparatiiInService::linesPendingRefused() {
    // True means refused, so callers go on only when it is false. Only the lines are tested;
    // pending rows in the detail grids are not looked at.
    if (!lines().isEditing()) return false;
    dialogs().message(QStringLiteral("Tastati Comit sau RollBack.."));
    return true;
}

bool TfrmProdReparatiiInService::runHiddenCourierEntry(const QString& caption) {
    // The result says whether the entry was dealt with here, not whether it succeeded: any other
    // caption gives false, and so does a window without a sheet.
    if (caption != QLatin1String("AWB FanCurier -Trimite (Vechi)") && caption != QLatin1String("AWB FanCurier -Print"))
        return false;
    if (!hasDocument()) return false;
    // Only sending waits for saved lines; printing goes on over a pending one. The refusal returns
    // true because the operator has been answered and the entry needs no further handling.
    if (caption == QLatin1String("AWB FanCurier -Trimite (Vechi)") && linesPendingRefused()) return true;
    const DocumentKey k = key();
    ConsignmentNotes::window().runEntry(caption, {k.dataDoc, k.tipDoc, k.nrDoc, 0, {}});
    return true;
}

} // namespace qir
