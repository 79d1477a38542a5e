/*
 * Drives the editor of internal client invoices: one header with its lines, their pickers, the
 * commands and menu, and the price, discount, VAT and totals work on them. fciSpec builds the
 * description of the window for one of two editor generations and the constructor hands it to the
 * base document window, then attaches hooks for defaults, save rules and due dates. Pick steps
 * write into the header and line rows in edit, while bulk changes run in the database and are
 * followed by rereadAll, so the window shows what was stored. The scratch row m_calcule holds the
 * totals check and due days. A separate window at the end picks one of a partner's own articles.
 */
#include "invoices/FrmClientFacturiInterne.h"
#include "app/services/AppService.h"
#include "app/families/WindowDataset.h"
#include "core/Session.h"
#include "app/families/DocPickSources.h"
#include "app/families/DocRules.h"
#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"
#include "core/FieldBinder.h"
#include "core/Result.h"
#include "core/SqlCatalog.h"
#include "core/grid/GridWidget.h"
#include "invoices/FacturaEdi.h"
#include "invoices/FacturaBonFiscal.h"
#include "invoices/FacturaExporturi.h"
#include "invoices/FacturaTransportComision.h"
#include "invoices/FacturaListare.h"
#include "invoices/FacturaWindows.h"
#include "invoices/DetailGrids.h"
#include "invoices/FrmDialoguriFactura.h"
#include "invoices/FrmClientiContare.h"
#include "invoices/FrmContareListe.h"
#include "invoices/InvoiceAccounts.h"
#include "invoices/InvoiceRules.h"
#include "invoices/InvoiceService.h"
#include "invoices/dialogs/FrmLucrari.h"
#include "invoices/dialogs/FrmMonedaCurs.h"
#include "invoices/InvoiceHeaderSteps.h"
#include "core/DocumentKeyParams.h"
#include <algorithm>
#include <QCursor>
#include <QDateTime>
#include <QFrame>
#include <QGuiApplication>
#include <QHash>
#include <QScopeGuard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <memory>
#include <QVBoxLayout>
#include <tuple>

namespace qir {

namespace {

using invoices::InvoiceLine;

// The document kind behind this editor. openOnKey puts it in place of whatever kind the caller's
// key carries, and CalcPret passes it when asking for the policy price.
const QString kTip = QStringLiteral("FactCI");
// Compared with the header's moneda exactly, letter case included. A match means rate 1, the lei
// price columns of a picked article and the print templates for lei; a header with no currency is
// treated as lei in the article steps too.
const QString kLei = QStringLiteral("Lei");
// the externalisation record of the invoice (the editor's own panel)
const QString kDocStocExtern = QStringLiteral(
    "select * from doc_stoc_extern where data_doc = :data_doc and tip_doc = :tip_doc and nr_doc = :nr_doc");
QIR_SQL_STATEMENT("invoices", "frmClientFacturiInterne_pg/dsDocStocExtern", kDocStocExtern)

// texts of the editor
const QString kTastatiCommit = QStringLiteral("Tastati Commit sau RollBack");
const QString kStergeListate = QStringLiteral("Nu se pot sterge Facturi Emise pe Calculator si Listate ");
const QString kStergeOperate = QStringLiteral("Nu se pot sterge facturi Operate in Stoc");
const QString kStergeAnulate = QStringLiteral("Nu se pot sterge facturi Anulate");
const QString kFaraDrept = QStringLiteral("Nu sunteti un emitent cu drept de schimbare punct de lucru pe document!");
const QString kFaraCurs = QStringLiteral("Completati cursul valutar al monedei la data documentului!");
const QString kFaraCursFactura = QStringLiteral("Completati cursul monedei facturii la data facturii !");
const QString kFaraPreturi = QStringLiteral("Acest client are politica de pret 'client' si nu are declarate "
                                            "preturi. Va rugam sa remediati situatia!");
const QString kInterzis = QStringLiteral("Operatiune interzisa pe Facturi Emise pe calculator si Listate sau "
                                         "Facturi Operate in Stoc sau Facturi Anulate");
const QString kArePolitica = QStringLiteral("Acest partener are politica de pret.\rSigur doriti modificare pretului?");
const QString kDiscountDinPozitii =
    QStringLiteral("Exista discount aplicat din pozitii %disc ! Folositi functia de anulare aplicare discount!");
const QString kFaraProcent = QStringLiteral("Completati procentul de discount, sau folositi \"Cancel\"");
const QString kProcentGresit = QStringLiteral("Procentul de discount trebuie sa fie intre 0 si 100!");
const QString kScadenta = QStringLiteral("Data Scadentei trebuie sa fie ulterioara Datei Facturii");
// %1 takes the new due date and %2 the days kept, filled in that order by the two chained arg
// calls in the header's fieldChanged handler.
const QString kScadentaPropusa = QStringLiteral("Data Facturii este ulterioara Datei Scadentei: Data Scadentei devine "
                                                "%1 (%2 zile de la Data Facturii)");

// the price menu
const QString kMenuPanel = QStringLiteral("Modificare pret (fara pozitie separata de discount)");
// These captions also serve as the command identifiers: priceMenuCaptions offers them and
// modificarePret compares the chosen text with the same constants. A caption written out a second
// time as a literal would have to match to the last space, or it ends in the unknown-command
// error.
const QString kMenuPerVat = QStringLiteral("Pozitii separate discount pentru fiecare proc_tva");
const QString kMenuOneLine = QStringLiteral("Pozitie separata de discount pentru proc_tva unic ");
const QString kMenuRabat =
    QStringLiteral("Genereaza pozitii separate de rabat conform %disc de pe pozitie factura grupate pe cote de TVA");
const QString kMenuGrDisc = QStringLiteral("Genereaza pozitii separate de discount  conform gr_art (valabil pt "
                                           "politici de pret:pretdisc,pretdiscpl)");
const QString kMenuProcDisc = QStringLiteral(
    "Genereaza pozitii separate de discount conform %disc de pe pozitie factura grupate pe proc discount");
const QString kMenuCalcDisc = QStringLiteral("Modificare pret pe baza %disc de pe pozitie factura ");
const QString kMenuExtragTva = QStringLiteral("Extragere TVA din pret");
const QString kMenuAdaugTva = QStringLiteral("Adaugare TVA in pret");
const QString kMenuRevenire = QStringLiteral("Revenire la pret (conform politicii de pret)");

// An applied discount of exactly this value is read as a mark that the discount came from the
// lines, not as a percentage. openDiscountPanel then shows the text about line discounts; any
// other non-zero value, such as 5, is shown as the percentage already applied.
const Decimal kMarkerDinPozitii = Decimal::parse(QStringLiteral("0.0011"));

// The cast is unchecked. It holds because fciSpec is used only by the constructor of
// TfrmClientFacturiInterne_pg, so the window handed to these lambdas is of that class or derived
// from it.
TfrmClientFacturiInterne_pg& fci(TDocEditorWindow& w) { return static_cast<TfrmClientFacturiInterne_pg&>(w); }

// Tests the document first, so a window with no invoice answers false and the field isn't read
// from a missing row. The date columns work as state flags here: a non-null data_stoc means
// operated in stock, a non-null data_anulare means cancelled.
bool isSet(const TDocEditorWindow& w, const char* field) {
    return w.hasDocument() && !w.header().isNull(QString::fromLatin1(field));
}
// Blank operator defaults become NULL instead of an empty text in the column. Only the test trims:
// a text of two spaces gives NULL, while a code with a leading space is passed on with it.
Value orNull(const QString& s) { return s.trimmed().isEmpty() ? Value() : Value(s); }

// Looks the policy up by the partner now in the header row, which may be a fresh pick not yet
// saved. The joined column politica_pret_1 came with the row when it was read.
QString policyOf(const TDocEditorWindow& w) {
    return docrules::partnerPolicy(w.conn(), w.header().value(QStringLiteral("partener")));
}

QString percentText(const Decimal& d) { return d.normalized().toString(); }

// Own-company lists of the line rules (firma_lista): the stock picker by
// lot, the lot's discount as the line's markup, the packages of the article,
// (the return markup list is the older editor's).
const char* const kListaStocLot = "FactCI_stoc_pe_lot";
const char* const kListaStocRabat = "FactCI_stoc_rabat";
const char* const kListaPachete = "FactCI_pachete";

const QString kDinAviz = QStringLiteral("Se opereaza in stoc doar Avizul/Avizele din care provine Factura ");

// An invoice made from delivery notes: their own discharge moved the goods.
bool fromDeliveryNotes(const TDocEditorWindow& w) {
    // The answer comes from the database for the current key, so it costs a query at each use. The
    // stock discharge command is refused with kDinAviz when it is true.
    return invoices::InvoiceService(w.conn()).generatedFromDeliveryNotes(w.key());
}

// The four source-line columns: the line's origin from the source-line list,
// chosen by the line's article, with the origin's VAT rate and treatment.
// The newer editor counts the line's own advance flag and offers the
// invoice lines too from nr_doc_initial; the older one keeps the list's
// last choice for an article it does not find.
DocPicker sourceLinePicker(const char* field, FciGeneration g) {
    DocPicker p;
    p.part = DocPart::Lines;
    p.field = QString::fromLatin1(field);
    const bool newer = g == FciGeneration::Newer;
    // Only one of the four pickers, and only in the newer editor, also offers invoice lines. The
    // other three columns open the same window with the narrower set of kinds.
    const bool withInvoices = newer && p.field == QLatin1String("nr_doc_initial");
    p.request = [newer, withInvoices](TDocEditorWindow& w) {
        const Dataset& l = w.lines();
        // A line being inserted counts as current even when the list has no stored rows yet.
        // Without a current line the article is passed as null and the advance flag as false, so
        // the picker can still open.
        const bool current = l.isActive() && (l.isEditing() || !l.isEmpty());
        // The result is optional. When it is empty the newer editor goes on as if the article were
        // neither advance nor guarantee, while the older one leaves kinds empty, which is how it
        // keeps the list's last choice.
        const auto a = invoices::InvoiceService(w.conn()).articleAdvanceFlags(
            current ? l.value(QStringLiteral("articol")) : Value());
        const bool lineAdvance = newer && current && l.asBool(QStringLiteral("da_nu_avans"));
        QString kinds;
        if (a)
            kinds = invoices::sourceLinesName(invoices::sourceLines(a->avans, a->garantie, lineAdvance, withInvoices));
        else if (newer)
            kinds = invoices::sourceLinesName(invoices::sourceLines(false, false, lineAdvance, withInvoices));
        const Dataset& h = w.header();
        return PickRequest{win::TfrmDoc_poz_din_initial,
                           {.partener = h.value(QStringLiteral("partener")),
                            .moneda = h.asString(QStringLiteral("moneda")),
                            .document = w.key(),
                            .lineKinds = kinds}};
    };
    // The four columns share one copy list, so a pick started from any of them writes the same set
    // of line fields.
    p.copy = TfrmDoc_poz_din_initial::lineCopy();
    return p;
}

// The invoice menu's sub-menus: the entries not named here stand in the menu itself.
void groupMenu(DocEditorSpec& s) {
    // Built once, at the first call, and shared by all later windows. The keys must equal the menu
    // captions to the letter, trailing spaces included, as in "Relistare BonCasa ": a caption that
    // differs is not found and its entry stays in the menu itself.
    static const QHash<QString, QString> groups = [] {
        QHash<QString, QString> g;
        for (const char* c : {"Transformare valuta - lei",
                              "Verificare diferente politica de pret",
                              "Adaos comercial",
                              "Alte contari",
                              "Reoperare in stoc a unei pozitii din factura",
                              "Verificare articole cu pret mai mic decat pret stoc",
                              "Verificare documente operate anterior pe articole cu cantitati negative",
                              "Anulare Generare Factura din documentele de provenienta",
                              "Anulare Generare Factura de Intocmit",
                              "Articole facturate anterior pe comanda",
                              "Listare NIR",
                              "Anulare Document Fiscal",
                              "Subcontractare",
                              "Client Incert",
                              "Detalii factura",
                              "Import Pozitii Factura Excel",
                              "Import Pozitii Factura DELSAROM",
                              "Import Pozitii Factura",
                              "Serii produse",
                              "Vizualizare Document Scanat",
                              "Stergere data listare Factura (pentru utilizatori autorizati)",
                              "Stergere data listare BCasa (pentru utilizatori autorizati)",
                              "Relistare BonCasa ",
                              "Stergere Incasare prin Bon Casa",
                              "ExportExcel",
                              "ExportExcelDSV",
                              "ExternalizareStocDSV",
                              "Transmitere factura prin FTP",
                              "Transmitere factura prin TECNET",
                              "Transmitere factura prin EDINET",
                              "Transmitere factura prin Expert Supplier",
                              "Transmitere factura prin Expert Supplier (Api)",
                              "Transmitere factura prin DocProcess",
                              "Vizualizare fisier XML DocProcess",
                              "Generare factura NIVARO IATA",
                              "AWB FanCourier - Trimite",
                              "AWB URGENT - Trimite",
                              "AWB NEMO - Trimite",
                              "AWB DPD - Trimite",
                              "AWB DPD - Aducere Colet",
                              "AWB-Vizualizeaza(DPD,URGENT,NEMO,FanCourier)"})
            g.insert(QString::fromLatin1(c), QStringLiteral("Alte Functiuni"));
        // These two stand one level deeper than the entries above, under "Postcalcul" within "Alte
        // Functiuni".
        for (const char* c : {"Lucrari/Comenzi", "PostcalculNivel3"})
            g.insert(QString::fromLatin1(c), QStringLiteral("Alte Functiuni/Postcalcul"));
        for (const char* c : {"Rosu", "Negru"}) g.insert(QString::fromLatin1(c), QStringLiteral("&Copiere Factura"));
        for (const char* c : {"Diminueaza", "Este Diminuata"})
            g.insert(QString::fromLatin1(c), QStringLiteral("Diminuari"));
        return g;
    }();
    // Walks the commands really present, so names in the table that this generation lacks do no
    // harm. A group already given by one of the functions that added entries wins over the table.
    // Entries appended after this call would get no group from it, which is why fciSpec calls it
    // last.
    for (const DocCommand& c : s.menu)
        if (groups.contains(c.caption) && !s.menuGroups.contains(c.caption))
            s.menuGroups.insert(c.caption, groups.value(c.caption));
}

// Builds the whole description by value before the window exists, as it is evaluated in the
// constructor's initialiser list. For that reason the actions stored in it take the window as an
// argument and hold only copies of values. Order matters near the end: the common entries come
// first, then the older editor's changes, then the grouping.
DocEditorSpec fciSpec(FciGeneration g) {
    DocEditorSpec s;
    s.name = QStringLiteral("frmClientFacturiInterne_pg");
    s.caption = QStringLiteral("  Factura Client");
    s.linesCaption = QStringLiteral("  Pozitii Factura");
    s.tipDoc = kTip;
    s.role = ConnectionRole::PgConn;
    // The header holds one invoice, found by date, kind and number, not a list. In the statement
    // below the lateral subquery works out incasari and diminuari once, for display and for the
    // remaining amount alike: 100 collected, 20 paid back, 30 forecast in and 0 forecast out give
    // incasari = 100 - 20 + 30 - 0 = 110.
    s.mode = DocHeaderMode::OneDocument;
    // the calculated totals come with the row: collected, reduced, still to collect
    s.headerSql = QStringLiteral(R"(
select doc.*, partener.politica_pret as politica_pret_1, partener.email_adr,
       i.incasari, i.diminuari,
       case when doc.data_anulare is not null then 0::numeric -- nothing is owed on a cancelled invoice
            else o_fact_rest_de_incasat(doc.tip_doc_fel, doc.val_mon, doc.val_mon_marfa, i.incasari, i.diminuari)
       end as rest_de_incasat,
       -- to be paid by the client: a reverse-charge client pays the VAT itself
       cast(case when doc.tip_doc_fel = 'Taxare Inversa' then doc.val_mon_marfa else doc.val_mon end as numeric(18, 2)) as val_mon_1,
       cast(case when doc.tip_doc_fel = 'Taxare Inversa' then 0 else doc.val_mon_tva end as numeric(18, 2)) as val_mon_tva_1
  from doc
  left join partener on doc.partener = partener.partener
 cross join lateral (select doc.val_mon_inc - doc.val_mon_pl + doc.val_mon_inc_previz - doc.val_mon_pl_previz as incasari,
                            doc.val_mon_dimin_negru - doc.val_mon_dimin_rosu as diminuari) i
 where doc.data_doc = :data_doc and doc.tip_doc = :tip_doc and doc.nr_doc = :nr_doc)");
    // The order by scv is relied on outside the grid: singleDiscountLine takes the VAT rate of the
    // last row as loaded. cod_art and cod_ean come from the article table, not from doc_poz, so
    // duplicateLine leaves them out of its copy.
    s.linesSql = QStringLiteral(R"(
select doc_poz.*, articol.cod_art, articol.cod_ean
  from doc_poz left join articol on doc_poz.articol = articol.articol
 where doc_poz.data_doc = :data_doc and doc_poz.tip_doc = :tip_doc and doc_poz.nr_doc = :nr_doc
 order by doc_poz.scv)");
    s.headerFields = {{"data_doc", "*Data"},
                      {"tip_doc", "Tip", true},
                      {"nr_doc", "*Numar"},
                      {"partener", "*Client"},
                      {"partener_punct_lucru", "PL client"},
                      {"email_adr", "Email", true},
                      {"moneda", "*Moneda"},
                      {"curs", "Curs"},
                      {"tip_doc_fel", "Fel"},
                      {"val_mon_marfa", "Valoare", true},
                      {"val_mon_tva", "TVA", true},
                      {"val_mon", "Total", true},
                      {"incasari", "Incasari", true},
                      {"diminuari", "Diminuari", true},
                      {"rest_de_incasat", "Rest", true},
                      {"data_scadenta", "Scadenta"},
                      {"data_emitere", "Emitere", true},
                      {"data_livrare", "Livrare"},
                      {"banca", "Banca"},
                      {"cont_banca", "Cont banca"},
                      {"eu_punct_lucru", "*PL"},
                      {"banca_eu", "Banca eu"},
                      {"cont_banca_eu", "Cont banca eu"},
                      {"conta_doc", "Cont client"},
                      {"conts_doc", "Cont sintetic", true},
                      {"jurnal", "Jurnal", true},
                      {"col_jurnal_v", "Col. jurnal"},
                      {"delegat_nume", "Delegat"},
                      {"delegat_ci_serie", "CI serie"},
                      {"delegat_ci_nr", "CI nr"},
                      {"delegat_ci_eliberat", "CI eliberat"},
                      {"transport_mijloc", "Mijloc transport"},
                      {"transport_nr", "Nr. auto"},
                      {"data_expediere", "Expediere"},
                      {"magazie_sursa", "Magazie"},
                      {"magazie_dest", "Custodie"},
                      {"com_int", "Comanda"},
                      {"loc", "Loc"},
                      {"nr_obiect", "Obiect"},
                      {"activitate", "Activitate"},
                      {"cod_obs", "Obs"},
                      {"gr_doc", "Gr. doc"},
                      {"mod_livrare_marfa", "Livrare marfa"},
                      {"transport", "Transportator"},
                      {"ruta", "Ruta"},
                      {"data_doc_baza", "Data baza", true},
                      {"tip_doc_baza", "Tip baza", true},
                      {"nr_doc_baza", "Doc. baza"},
                      {"comisionar", "Comisionar"},
                      {"emitent", "Emitent"},
                      {"cine_preda", "Gestionar"},
                      {"operator", "Operator", true},
                      {"doc_la_partener", "Doc la partener"},
                      {"proc_penaliz_intirziere", "%Penalizare"},
                      {"conditii_plata", "Conditii plata"},
                      {"purchase_order_no", "Purchase order"},
                      {"da_nu_tva_la_incasare", "da_nu_tva_la_incasare"},
                      {"da_nu_emis_calculator", "PeCalculator", true},
                      {"da_nu_scazut_total_stoc", "ScazutComplet", true},
                      {"data_listare", "Listare", true},
                      {"data_stoc", "Stoc", true},
                      {"data_anulare", "Anulare", true},
                      {"data_extragere_tva", "Extragere TVA", true},
                      {"proc_discount_aplicat", "%Discount", true},
                      {"obs_txt", "Obs", false, true}};
    // Each entry starts with the field and its column title. The two differ for
    // proc_discont_emitent, titled %disc, and for pret_fara_adaos_lei_init, titled
    // pret_end_user_initial, so look fields up by the first text and not by what the grid shows.
    s.lineColumns = {{"scv", "scv", 4},
                     {"articol", "articol", 26},
                     {"cant", "cant", 9},
                     {"pret", "pret", 10},
                     {"um", "um", 5},
                     {"proc_tva", "proc_tva", 6},
                     {"detaliu_articol", "detaliu_articol", 16},
                     {"conts_venit", "conts_venit", 7},
                     {"conta_venit", "conta_venit", 8},
                     {"conts", "conts", 7},
                     {"conta", "conta", 8},
                     {"com_int", "com_int", 10},
                     {"gr_chelt_ven_postc", "gr_chelt_ven_postc", 10},
                     {"nr_obiect", "nr_obiect", 8},
                     {"loc", "loc", 8},
                     {"tip_tratare_tva", "tip_tratare_tva", 8},
                     {"nr_um_ambalare", "nr_um_ambalare", 6},
                     {"proc_discont_emitent", "%disc", 6},
                     {"activitate", "activitate", 10},
                     {"lot", "lot", 8},
                     {"data_expirare", "data_expirare", 10},
                     {"detaliu_text", "detaliu_text", 16},
                     {"nr_doc_initial", "nr_doc_initial", 10},
                     {"data_doc_initial", "data_doc_initial", 10},
                     {"tip_doc_initial", "tip_doc_initial", 7},
                     {"scv_initial", "scv_initial", 4},
                     {"nr_pachete", "nr_pachete", 5},
                     {"locatie_magazie", "locatie_magazie", 8},
                     {"da_nu_avans", "da_nu_avans", 4},
                     {"proc_adaos", "proc_adaos", 6},
                     {"acciza_id", "acciza_id", 5},
                     {"canal_vanzare", "canal_vanzare", 8},
                     {"tara_vanzare", "tara_vanzare", 4},
                     {"cod_caen", "cod_caen", 6},
                     {"politica_pret_init", "politica_pret_init", 8, true},
                     {"pret_vanz_lei_initial", "pret_vanz_lei_initial", 10, true},
                     {"proc_discount_init", "proc_discount_init", 6, true},
                     {"pret_fara_adaos_lei_init", "pret_end_user_initial", 10},
                     {"cod_art", "cod_art", 10, true},
                     {"cod_ean", "cod_ean", 13, true}};
    // The stock button is attached to whichever column is first, now scv. Putting another column
    // in front of it would move the button there.
    s.lineColumns.first().button = [](TDocEditorWindow& w) { fci(w).pickFromStock(); };
    // Both flags start as false instead of NULL. An ordinary article pick later replaces
    // da_nu_avans with the article's own value; da_nu_nevoi_firma is not touched by the pick steps
    // here.
    s.newLine = {{"da_nu_nevoi_firma", Value(false)}, {"da_nu_avans", Value(false)}};
    s.lockState = true;
    s.closeText = CloseText::TastatiComit;
    s.closeWatch = DocWatch::LinesAndHeader; // a pending line holds the window too
    s.guardText = kTastatiCommit;
    // The totals on screen come from the invoice's row in doc, not from adding up the grid, so the
    // header has to be read again after a line is saved.
    s.refreshHeaderAfterLine = true;

    // --- delete: the state refusals in order, the deletion logged
    s.headerDeleteRefusals = {{[](const TDocEditorWindow& w) {
                                   // Both conditions are needed. beforeHeaderPost writes
                                   // data_listare on invoices not issued by computer, so the
                                   // listing date alone would forbid deleting an invoice that was
                                   // typed in by hand and never printed.
                                   return w.header().asBool(QStringLiteral("da_nu_emis_calculator")) &&
                                          isSet(w, "data_listare");
                               },
                               kStergeListate},
                              {[](const TDocEditorWindow& w) { return isSet(w, "data_stoc"); }, kStergeOperate},
                              {[](const TDocEditorWindow& w) { return isSet(w, "data_anulare"); }, kStergeAnulate}};
    s.deleteLogAction = QStringLiteral("Sterg Doc");
    // The remark keeps what the key in the log would not tell once the row is gone. For partner X
    // and a total of 119 in lei it reads "X, moneda=Lei, ValMon=119".
    s.deleteLogRemark = [](const TDocEditorWindow& w) {
        const Dataset& h = w.header();
        return h.asString(QStringLiteral("partener")) + QStringLiteral(", moneda=") +
               h.asString(QStringLiteral("moneda")) + QStringLiteral(", ValMon=") +
               h.value(QStringLiteral("val_mon")).asString();
    };

    // --- header pickers
    using C = CopyWhen;
    // the partner is written by its after-step, which first reads what the former partner filled
    DocPicker partner = headerPicker("partener", win::TfrmPartener, {});
    // The picker's own copy list is empty on purpose. Had it written the partner before this step,
    // afterPartnerPick would no longer find the former partner in the header and could not tell
    // which values that one had filled.
    partner.after = [](TDocEditorWindow& w, const PickedRow& src) { fci(w).afterPartnerPick(src); };
    DocPicker moneda = headerPicker("moneda", win::TfrmMoneda, {});
    // The copy list is empty here too, so the currency reaches the header only through
    // afterCurrencyPick, together with its rate.
    moneda.after = [](TDocEditorWindow& w, const PickedRow& src) { fci(w).afterCurrencyPick(src); };
    DocPicker pl = headerPicker("eu_punct_lucru", win::TfrmEu_punct_lucru, {{"eu_punct_lucru", "eu_punct_lucru"}});
    // An empty text lets the pick go on; a non-empty one refuses it and is the message shown. The
    // right is read from the operator's profile at each use.
    pl.refuse = [](const TDocEditorWindow& w) { return w.profile().gDaNuSchimbarePL ? QString() : kFaraDrept; };
    // the base document: the partner's contracts and orders, and its other
    // invoices (the invoice a red invoice corrects, named by its e-invoice)
    DocPicker baza = partnerRowsPicker("nr_doc_baza", win::TfrmComanda_Contract,
                                       {{"data_doc", "data_doc_baza"}, {"tip_doc", "tip_doc_baza"},
                                        {"nr_doc", "nr_doc_baza"}});
    // Replaces the request that partnerRowsPicker prepared, so that the window gets the invoice's
    // own key besides the partner.
    baza.request = [](TDocEditorWindow& w) {
        DocumentKey k = w.key();
        // A new invoice can still have a blank kind, since newHeaderDefaults does not write
        // tip_doc. The kind of the spec, FactCI, is then handed over, so the list is asked with a
        // kind in either case.
        if (k.tipDoc.trimmed().isEmpty()) k.tipDoc = w.docSpec().tipDoc;
        return PickRequest{win::TfrmComanda_Contract,
                           {.partener = w.header().value(QStringLiteral("partener")), .document = k}};
    };
    s.pickers = {
        partner,
        workPointPicker(win::TfrmPartenerPunctLucru, {{"partener_punct_lucru", "partener_punct_lucru"}}),
        moneda,
        baza,
        delegatePicker("delegat_nume", {{"nume", "delegat_nume"},
                                        {"ci_serie", "delegat_ci_serie"},
                                        {"ci_nr", "delegat_ci_nr"},
                                        {"ci_elib", "delegat_ci_eliberat"},
                                        {"transport_mijloc", "transport_mijloc"},
                                        {"transport_nr", "transport_nr"}}),
        pl,
        partnerRowsPicker("cont_banca", win::TfrmPartener_Banca, {{"banca", "banca"}, {"cont_banca", "cont_banca"}}),
        headerPicker("cont_banca_eu", win::TfrmEu_Banca, {{"banca", "banca_eu"}, {"cont_banca", "cont_banca_eu"}}),
        headerPicker("conta_doc", win::TfrmConta, {{"conts", "conts_doc"}, {"conta", "conta_doc"}}),
        headerPicker("magazie_sursa", win::TfrmMagazie, {{"magazie", "magazie_sursa"}}),
        headerPicker("magazie_dest", win::TfrmMagazie, {{"magazie", "magazie_dest"}}),
        headerPicker("com_int", win::TfrmCom_int, {{"com_int", "com_int"}, {"loc", "loc"}}),
        headerPicker("loc", win::TfrmLoc, {{"loc", "loc"}}),
        headerPicker("nr_obiect", win::TfrmObiect_urm_chelt, {{"nr_obiect", "nr_obiect"}}),
        headerPicker("activitate", win::TfrmActivitate, {{"activitate", "activitate"}}),
        headerPicker("cod_obs", win::TfrmObs, {{"cod_obs", "cod_obs"}}),
        headerPicker("gr_doc", win::TfrmGrDoc, {{"gr_doc", "gr_doc"}}),
        headerPicker("mod_livrare_marfa", win::TfrmModLivrareMarfa, {{"mod_livrare_marfa", "mod_livrare_marfa"}}),
        headerPicker("transport", win::TfrmDiscountAlteTransport, {{"transport", "transport"}}),
        headerPicker("ruta", win::TfrmRuta, {{"ruta", "ruta"}}),
        subKindPicker(),
        headerPicker("conditii_plata", win::TfrmModPlata, {{"mod_plata", "conditii_plata"}}),
        headerPicker("emitent", win::TfrmEmitenti, {{"emitent", "emitent"}}),
        headerPicker("cine_preda", win::TfrmEmitenti, {{"emitent", "cine_preda"}}),
        commissionAgentPicker("comisionar", {{"emitent", "comisionar"}}),
    };

    // --- line pickers: the article by the partner's policy, the codes by their lists
    DocPicker art = partnerArticlePicker(kFaraPreturi);
    // The branch must agree with the list the picker opened. A negotiated policy lists the
    // partner's own articles, with columns such as pret_la_client_lei; the other policies list
    // general articles, with pret_vanz_lei and the like. Each step reads the columns of its own
    // list only.
    art.after = [](TDocEditorWindow& w, const PickedRow& src) {
        if (docrules::negotiatedPolicy(policyOf(w)))
            fci(w).afterPartnerArticlePick(src);
        else
            fci(w).afterArticlePick(src);
    };
    // Used by both the conts and the conta picker, so a pick from either column writes the pair
    // and the two cannot come from different accounts. The postcalculation group is replaced only
    // when the account has one; otherwise the line keeps its own.
    const QList<DocCopy> cont{
        {"conts", "conts"}, {"conta", "conta"}, {"gr_chelt_ven_postc", "gr_chelt_ven_postc", C::SourceNotEmpty}};
    // The same account window as above, with the pair sent to the revenue columns instead.
    const QList<DocCopy> contVenit{{"conts", "conts_venit"},
                                   {"conta", "conta_venit"},
                                   {"gr_chelt_ven_postc", "gr_chelt_ven_postc", C::SourceNotEmpty}};
    // An object brings its place, order and group only where the line has none. A line with loc A
    // that takes an object of loc B keeps A; one with an empty loc takes B.
    const QList<DocCopy> obiect{{"nr_obiect", "nr_obiect"},
                                {"loc", "loc", C::TargetEmpty},
                                {"com_int", "com_int", C::TargetEmpty},
                                {"gr_chelt_ven_postc", "gr_chelt_ven_postc", C::TargetEmpty}};
    s.pickers += QList<DocPicker>{
        art,
        linePicker("um", win::TfrmUm, {{"um", "um"}}),
        linePicker("proc_tva", win::TfrmTVA, {{"proc_tva", "proc_tva"}}),
        linePicker("conts", win::TfrmConta, cont),
        linePicker("conta", win::TfrmConta, cont),
        linePicker("conts_venit", win::TfrmConta, contVenit),
        linePicker("conta_venit", win::TfrmConta, contVenit),
        linePicker("com_int", win::TfrmCom_int, {{"com_int", "com_int"}, {"loc", "loc", C::TargetEmpty}}),
        linePicker("loc", win::TfrmLoc, {{"loc", "loc"}}),
        linePicker("gr_chelt_ven_postc", win::TfrmGr_Chelt_Ven_Postc, {{"gr_chelt_ven_postc", "gr_chelt_ven_postc"}}),
        linePicker("detaliu_articol", win::TfrmDetaliu_articol, {{"detaliu_articol", "detaliu_articol"}}),
        linePicker("activitate", win::TfrmActivitate, {{"activitate", "activitate"}}),
        linePicker("nr_obiect", win::TfrmObiect_urm_chelt, obiect),
        linePicker("lot", win::TfrmBilete, {{"ticket", "lot"}}),
        linePicker("acciza_id", win::TfrmAcciza, {{"acciza_id", "acciza_id"}}),
        linePicker("canal_vanzare", win::TfrmCanal_vanzare, {{"canal_vanzare", "canal_vanzare"}}),
        linePicker("cod_caen", win::TfrmEu_caen, {{"cod_caen", "cod_caen"}}),
        linePicker("tara_vanzare", win::TfrmTara, {{"tara", "tara_vanzare"}}),
        linePicker("tip_tratare_tva", win::TfrmTipTratareTVA, {{"tip_tratare_tva", "tip_tratare_tva"}}),
        linePicker("nr_um_ambalare", win::TfrmDiscount_alte_ambalare, {{"nr_um_ambalare", "nr_um_ambalare"}}),
    };
    // One picker for each column of the origin's key, so the source line can be picked from
    // whichever of them the operator stands in.
    for (const char* f : {"data_doc_initial", "tip_doc_initial", "nr_doc_initial", "scv_initial"})
        s.pickers.append(sourceLinePicker(f, g));

    // --- commands and the invoice menu
    s.commands = {
        {QStringLiteral("Modificare Pret"), true, [](TDocEditorWindow&) {}}, // the price menu (below)
        {QStringLiteral("&DuplicarePozitieFactura"), false, [](TDocEditorWindow& w) { fci(w).duplicateLine(); }},
        {QStringLiteral("ExtragTVA"), true, [](TDocEditorWindow& w) { fci(w).extragTva(); }},
        {QStringLiteral("ExtragPret"), true, [](TDocEditorWindow& w) { fci(w).extragPret(); }},
        {QStringLiteral("&Generare Factura  "), true, [](TDocEditorWindow&) {}}, // its menu (below)
    };
    // --- stock: the whole-invoice discharge; an invoice made from delivery
    // notes is operated through them
    s.stock.directCaption = QStringLiteral("Scad Stoc");
    s.stock.directRefusals = {{[](const TDocEditorWindow& w) { return fromDeliveryNotes(w); }, kDinAviz}};
    s.stock.directFailureLast = true;
    s.commands += QList<DocCommand>{
        {QStringLiteral("Oferta Stoc"), true, [](TDocEditorWindow& w) { fci(w).ofertaStoc(); }},
        {QStringLiteral("Of.StocCumulatPeLot"), true, [](TDocEditorWindow& w) { fci(w).ofertaStocCumulatPeLot(); }},
        DocumentSideWindow::command(QStringLiteral("GreutatiArticole"), win::TfrmGreutatePoz),
        DocumentSideWindow::command(QStringLiteral("Scanari"), win::TfrmVerifStocTerminaleMobile),
        // the portable-scanner file checked against the invoice, beside the editor
        DocumentSideWindow::modelessCommand(QStringLiteral("Validare PAD"), win::TfrmValidareScaner_PAD),
        {QStringLiteral("QZ"), true, [](TDocEditorWindow&) {}}, // its menu (below)
        // the price check of an operated invoice, shown whatever it finds
        {QStringLiteral("VerifScadStoc"), true, [](TDocEditorWindow& w) { fci(w).verifScadStocFereastra(); }},
    };
    s.menuCaption = QStringLiteral("Menu Factura");
    s.menu = {
        {QStringLiteral("Transformare valuta - lei"), true, [](TDocEditorWindow& w) { fci(w).valutaInLei(); }},
        {QStringLiteral("Verificare totaluri"), true, [](TDocEditorWindow& w) { fci(w).CalcValFact(); }},
        {QStringLiteral("Anulare Operare Stoc"), true, [](TDocEditorWindow& w) { w.cancelDischarge(); }},
        {QStringLiteral("Emitere NIR "), true, [](TDocEditorWindow& w) { fci(w).emitereNir(); }},
        {QStringLiteral("Emitere Transfer in Magazia Destinatie"), true,
         [](TDocEditorWindow& w) { fci(w).emitereTransfer(); }},
        {QStringLiteral("Rosu"), true, [](TDocEditorWindow& w) { fci(w).copiere(true); }},
        {QStringLiteral("Negru"), true, [](TDocEditorWindow& w) { fci(w).copiere(false); }},
        {QStringLiteral("Diminueaza"), true, [](TDocEditorWindow& w) { fci(w).diminueaza(); }},
        {QStringLiteral("Este Diminuata"), true, [](TDocEditorWindow& w) { fci(w).esteDiminuata(); }},
        {QStringLiteral("Scadente multiple"), true, [](TDocEditorWindow& w) { fci(w).scadenteMultiple(); }},
        // "Alte Functiuni"
        {QStringLiteral("Reoperare in stoc a unei pozitii din factura"), true,
         [](TDocEditorWindow& w) { fci(w).reoperarePozitie(); }},
        {QStringLiteral("Verificare articole cu pret mai mic decat pret stoc"), true,
         [](TDocEditorWindow& w) { fci(w).verificarePretStoc(); }},
        {QStringLiteral("Verificare documente operate anterior pe articole cu cantitati negative"), true,
         [](TDocEditorWindow& w) { fci(w).verificareRetur(); }},
        {QStringLiteral("Anulare Document Fiscal"), true, [](TDocEditorWindow& w) { fci(w).anulareDocumentFiscal(); }},
        {QStringLiteral("GenerarePunctLucruPartenerDinAvize"), true,
         [](TDocEditorWindow& w) { fci(w).punctLucruDinAvize(); }},
        {QStringLiteral("Anulare Generare Factura din documentele de provenienta"), true,
         [](TDocEditorWindow& w) { fci(w).anulareGenerare(); }},
        {QStringLiteral("Emitere Factura de intocmit"), true,
         [](TDocEditorWindow& w) { fci(w).emitereFacturaDeIntocmit(); }},
        {QStringLiteral("Anulare Generare Factura de Intocmit"), true,
         [](TDocEditorWindow& w) { fci(w).anulareFacturaDeIntocmit(); }},
        {QStringLiteral("Import Pozitii Factura Excel"), true,
         [](TDocEditorWindow& w) { fci(w).importPozitiiExcel(); }},
        {QStringLiteral("Import Pozitii Factura"), true, [](TDocEditorWindow& w) { fci(w).importClipboard(); }},
        {QStringLiteral("Import Pozitii Factura DELSAROM"), true, [](TDocEditorWindow& w) { fci(w).importDelsarom(); }},
        {QStringLiteral("Serii produse"), false,
         [](TDocEditorWindow& w) {
             // A series list belongs to one line, so nothing opens without an invoice or on an
             // invoice with no lines. The current line's number and article go along with the key.
             if (!w.hasDocument() || w.lines().isEmpty()) return;
             const DocumentKey k = w.key();
             contractOf<DocumentSideWindow>(win::TfrmSeriiProduse)
                 .openOn({k.dataDoc, k.tipDoc, k.nrDoc, w.lines().asInt(QStringLiteral("scv")),
                          w.lines().asString(QStringLiteral("articol"))});
             windowOf(win::TfrmSeriiProduse).showModal();
         }},
    };
    // printing, the e-invoice and the listing dates
    invoices::addPrintCommands(s);
    if (g != FciGeneration::Older)
        invoices::addEdiCommands(s); // EDI sending ("Alte Functiuni")
    else
        invoices::addOlderEdiCommands(s);
    invoices::addExportCommands(s, g == FciGeneration::Older); // exports ("Alte Functiuni")
    if (g != FciGeneration::Older) invoices::addFiscalReceiptCommand(s); // "Bon Casa DUDE" ("Incasari Directe")
    invoices::addCommissionCommands(s, g == FciGeneration::Older); // "Comision in %", NIVARO IATA
    TfrmClientFacturiInterne_pg::addSideCommands(s);
    // the collections of the invoice, each in its window (the collections area);
    // the older editor has its own set
    const bool older = g == FciGeneration::Older;
    // Each row gives a caption, the newer editor's window and the older editor's window. Only the
    // caption of the last row differs between the two generations.
    for (const auto& [caption, window, olderWindow] :
         std::initializer_list<std::tuple<const char*, KeyOf<InvoiceCollectionWindow>, KeyOf<InvoiceCollectionWindow>>>{
             {"Chitante", win::TfrmFactIncasCh_INC_pg, win::TfrmFactIncasare},
             {"Deconturi", win::TfrmFactIncasDecont_pg, win::TfrmFactIncasDecont},
             {"Bilete la Ordin", win::TfrmFactIncasBO_INC_pg, win::TfrmFactIncasareBO_INC},
             {"CEC-uri", win::TfrmFactIncasCEC_INC_pg, win::TfrmFactIncasareCEC_INC},
             {"Carduri", win::TfrmFactIncasCard_pg, win::TfrmFactIncasareCard},
             {"B_Cadou", win::TfrmFactIncasB_Cadou_pg, win::TfrmFactIncasareB_Cadou},
             {"B_Masa", win::TfrmFactIncasB_Masa_pg, win::TfrmFactIncasareB_Masa},
             {"VOU_INC", win::TfrmFactIncasVOU_INC_pg, win::TfrmFactIncasareVOU_INC},
             {older ? "DiverseIncasari" : "Diverse Incasari", win::TfrmFactIncasReg_INC_pg,
              win::TfrmFactIncasare_Reg}}) {
        // The window is chosen here, once, while the spec is built. The action keeps a copy of the
        // key, because the loop's variables are gone by the time the operator clicks.
        const KeyOf<InvoiceCollectionWindow> cls = older ? olderWindow : window;
        s.menu.append({QString::fromLatin1(caption), true, [cls](TDocEditorWindow& w) {
                           if (!w.hasDocument()) return;
                           const DocumentKey k = w.key();
                           contractOf<InvoiceCollectionWindow>(cls).collectInvoice(
                               {k.dataDoc, k.tipDoc, k.nrDoc, 0, {}}, [&w] {
                                   // Handed over as the step to run once something was collected.
                                   // The header comes first, because CalcValFact compares the
                                   // lines with the totals held in it, and those listening to
                                   // invoiceChanged should find the new amounts. The window is
                                   // captured by reference, so it has to outlive the collection
                                   // window.
                                   fci(w).RefreshDoc();
                                   fci(w).CalcValFact();
                                   if (fci(w).invoiceChanged) fci(w).invoiceChanged(fci(w));
                               });
                       }});
    }
    // the various collections also under their own button, which refuses unsaved
    // invoice edits in its own words after the guard's
    const QString diverse = older ? QStringLiteral("DiverseIncasari") : QStringLiteral("Diverse Incasari");
    // The button finds its action by caption through runMenuItem, so this text and the one in the
    // table above have to change together, for both generations.
    s.commands.append({diverse, false, [diverse](TDocEditorWindow& w) {
                           // Pending edits stop the command after two messages: the guard's own
                           // and then this one. Nothing is collected from an invoice whose changes
                           // are neither saved nor dropped.
                           if (w.hasPendingEdits()) {
                               w.guard();
                               dialogs().message(
                                   QStringLiteral("Acceptati/Refuzati intai modificarile de pe factura!"));
                               return;
                           }
                           w.runMenuItem(diverse);
                       }});
    // "Incasari Directe": the collections above, offered under the button while something is left to collect
    s.commands.append({QStringLiteral("Incasari Directe"), false, [](TDocEditorWindow& w) {
                           // The list comes back empty when nothing can be collected, and
                           // incasariDirecte has then given its own message where one is due, so
                           // the button just returns.
                           const QStringList items = fci(w).incasariDirecte();
                           if (items.isEmpty()) return;
                           QMenu m(&w);
                           for (const QString& item : items)
                               m.addAction(item, &w, [&w, item] { w.runMenuItem(item); });
                           m.exec(QCursor::pos());
                       }});
    ConsignmentNotes::addMenuEntries(s.menu, QStringLiteral("FactCI"), older);
    s.menu.append(
        {QStringLiteral("Documente financiare"), false, [](TDocEditorWindow& w) {
             if (!w.hasDocument()) return;
             const DocumentKey k = w.key();
             contractOf<DocumentSideWindow>(win::TfrmDoc_fin_show).openOn({k.dataDoc, k.tipDoc, k.nrDoc, 0, {}});
         }});
    s.menu.append({QStringLiteral("Rest Incasari Split TVA"), false,
                   [](TDocEditorWindow& w) { fci(w).splitTva(win::TfrmSplitTVA); }});
    s.menu.append({QStringLiteral("Incasari Detaliat pe Split TVA"), false,
                   [](TDocEditorWindow& w) { fci(w).splitTva(win::TfrmPlatiDetaliat_SplitTVA); }});
    invoices::addDialogCommands(s, g);
    invoices::addPostingCommands(s, g);
    invoices::addPostingListCommands(s, g);
    // "Postcalcul" > "Lucrari/Comenzi": the works window on this invoice, without waiting
    s.menu.append({QStringLiteral("Lucrari/Comenzi"), false, [](TDocEditorWindow& w) {
                       form<TfrmLucrari>().openOn(w.header(), TfrmLucrari::Opener::InternalInvoice);
                   }});
    // Runs when the common entries are in place, so it can change or add to them, and before
    // groupMenu, so that its entries are grouped like the rest.
    if (g == FciGeneration::Older) TfrmClientFacturiInterne::configure(s);
    groupMenu(s);
    return s;
}

} // namespace

QIR_REGISTER_WINDOW(TfrmClientFacturiInterne_pg)
QIR_REGISTER_WINDOW(TfrmArticolPartener_articol)

TfrmClientFacturiInterne_pg::TfrmClientFacturiInterne_pg(QWidget* parent)
    : TfrmClientFacturiInterne_pg(FciGeneration::Newer, parent) {}

// The base class receives the finished spec and sets up header() and lines(); this body relies on
// both. Order inside it matters as well: scratch row, helper datasets and hooks first, then the
// panels, then the handlers that write into those panels.
TfrmClientFacturiInterne_pg::TfrmClientFacturiInterne_pg(FciGeneration generation, QWidget* parent)
    : TDocEditorWindow(fciSpec(generation), parent), m_gen(generation) {
    Connection* c = header().connection();
    // the scratch row: the totals check and the due days, never stored
    m_calcule = new Dataset(nullptr, this);
    // A dataset with no connection: its fields are declared by hand and its one row lives in
    // memory. Every write to it follows the same cycle of edit, setValue and post.
    m_calcule->setObjectName(QStringLiteral("dsCalcule"));
    for (const char* f : {"val_doc_calc", "val_doc_rest", "dif_doc_calc", "dif_marfa_calc", "dif_tva_calc", "val_dimin",
                          "val_incpl", "val_rest"})
        m_calcule->addField(QString::fromLatin1(f), FieldType::Decimal);
    m_calcule->addField(QStringLiteral("zile_scadenta"), FieldType::Int);
    m_calcule->addField(QStringLiteral("zile_scadenta_gar"), FieldType::Int);
    m_calcule->open();
    m_calcule->append();
    // Every field starts at zero instead of null, so readers need no null test. The prefix "zile"
    // tells the two whole-number fields from the decimal ones; a new integer field with another
    // name would be given a decimal zero here.
    for (const QString& f : m_calcule->fieldNames())
        m_calcule->setValue(f, f.startsWith(QLatin1String("zile")) ? Value(0) : Value(Decimal(0)));
    m_calcule->post();

    // Only created here. FormShow opens it for the header's partner, and afterPartnerPick opens it
    // again when the partner changes.
    m_partener = new Dataset(c, AppService::sqlPartnerRow(), this);
    m_partener->setObjectName(QStringLiteral("dsPartener"));
    m_stocExtern = new Dataset(c, kDocStocExtern, this);
    m_stocExtern->setObjectName(QStringLiteral("dsDocStocExtern"));

    DocHooks& h = hooks();
    h.newHeader = [this](TDocEditorWindow&, Dataset& d) { newHeaderDefaults(d); };
    h.beforeHeaderPost = [this](TDocEditorWindow&, Dataset& d) { beforeHeaderPost(d); };
    // A save can change the dates, the currency and the VAT-on-collection flag, so all that is
    // derived from them is shown anew. invoiceChanged comes last, when the window is already up to
    // date; it may be unset, hence the test.
    h.afterHeaderPost = [this](TDocEditorWindow&, Dataset&) {
        m_calcule->edit();
        m_calcule->setValue(QStringLiteral("zile_scadenta"), dueDays());
        m_calcule->post();
        refillTemplates();
        showHeaderMarks();
        if (invoiceChanged) invoiceChanged(*this);
    };
    h.beforeLinePost = [this](TDocEditorWindow&, Dataset& l) { linesToBoxes(l); };
    // a saved line whose article gives no revenue account: the operator is told (the line stays)
    lines().afterPost += [this](Dataset& l) { invoices::warnMissingRevenueAccount(conn(), l); };
    h.beforeDirect = [this](TDocEditorWindow&) { return beforeScadStoc(); };
    h.afterDirect = [this](TDocEditorWindow&, bool ok) { afterScadStoc(ok); };

    // the due date and the due days follow each other; a due date before the
    // invoice's date is refused: the change is stopped, the due date the
    // header held before it comes back (the database refuses such a header);
    // an invoice's date moved past its due date takes a due date again, as
    // many days after it as the invoice gave to pay, and the operator is told
    // (the dates the header held before the change: the due date to restore,
    // and with the invoice's date the days the invoice gave to pay)
    struct KeptDates {
        Value due, doc;
    };
    // Held by a shared pointer because the four connected lambdas below use the same pair of dates
    // and go on living after the constructor has returned.
    auto kept = std::make_shared<KeptDates>();
    // Takes a copy of both dates whenever the row moves, is reloaded or changes state. As entering
    // edit is a state change, the copy holds the values from before the operator's first change.
    // Without a row both become null.
    auto keepDates = [this, kept] {
        const Dataset& h = header();
        const bool on = h.isActive() && (h.isEditing() || !h.isEmpty());
        kept->due = on ? h.value(QStringLiteral("data_scadenta")) : Value();
        kept->doc = on ? h.value(QStringLiteral("data_doc")) : Value();
    };
    connect(&header(), &Dataset::currentChanged, this, keepDates);
    connect(&header(), &Dataset::rowsReset, this, keepDates);
    connect(&header(), &Dataset::stateChanged, this, keepDates);
    connect(&header(), &Dataset::fieldChanged, this, [this, kept](const QString& f) {
        // The handler hears every header field, so anything but the two dates leaves at once.
        if (f != QLatin1String("data_scadenta") && f != QLatin1String("data_doc")) return;
        const QDate doc = header().asDate(QStringLiteral("data_doc"));
        QDate due = header().asDate(QStringLiteral("data_scadenta"));
        // An example: invoice of 10.03, due 20.03, and 05.03 is typed as the due date. The message
        // is shown and 20.03 is put back from the copy. The quiet write is used because an
        // ordinary one would call this handler again. A due date equal to the invoice's date is
        // accepted.
        if (f == QLatin1String("data_scadenta") && doc.isValid() && due.isValid() && doc > due) {
            dialogs().message(kScadenta);
            header().setValueQuiet(QStringLiteral("data_scadenta"), kept->due);
            due = kept->due.isNull() ? QDate() : kept->due.asDate();
        } else if (f == QLatin1String("data_doc") && doc.isValid() && due.isValid() && doc > due) {
            // kept->doc still holds the date before this change, as it is replaced only further
            // down. The days given to pay are counted from it.
            const QDate before = kept->doc.isNull() ? QDate() : kept->doc.asDate();
            // An example: invoice of 01.03 due 31.03 gives 30 days; moved to 10.04, it becomes due
            // on 10.05. When the former date is missing, or lies after the due date, the count is
            // 0 and the invoice falls due on its own date.
            const int days = before.isValid() ? int(std::max<qint64>(0, before.daysTo(due))) : 0;
            due = invoices::dueDate(doc, days);
            header().setValueQuiet(QStringLiteral("data_scadenta"), due);
            kept->due = Value(due);
            dialogs().message(kScadentaPropusa.arg(due.toString(QStringLiteral("dd.MM.yyyy"))).arg(days));
        } else if (f == QLatin1String("data_scadenta")) {
            // An accepted due date, or one that was cleared, becomes the value to restore at the
            // next refusal.
            kept->due = header().value(QStringLiteral("data_scadenta"));
        }
        // Must stay after the branches above, which need the former invoice date to count the
        // days.
        if (f == QLatin1String("data_doc")) kept->doc = header().value(QStringLiteral("data_doc"));
        m_calcule->edit();
        m_calcule->setValue(QStringLiteral("zile_scadenta"), invoices::dueDays(doc, due));
        m_calcule->post();
        // The box is created in buildPanels, which runs after these connections are made, so it is
        // tested before use.
        if (m_dueDays) m_dueDays->setText(QString::number(dueDays()));
    });
    // The panels have to exist before the next two handlers are attached: refreshStocExtern and
    // showHeaderMarks write into their boxes and label without testing for null.
    buildPanels();
    // the externalisation record follows the header
    // (an opening that finds the invoice moves to its row, which reads the
    // record; one that finds none leaves no row, and the record is cleared
    // after it)
    connect(&header(), &Dataset::currentChanged, this, [this] {
        refreshStocExtern();
        showHeaderMarks();
    });
    header().afterOpen += [this](Dataset& h) {
        if (h.recNo() < 0) refreshStocExtern();
        showHeaderMarks();
    };
}

void TfrmClientFacturiInterne_pg::refreshStocExtern() {
    // Closing first covers both outcomes: without a document the dataset stays closed and the two
    // boxes are emptied, and with one the statement is run for the new key. A document that has no
    // externalisation record also gives empty boxes.
    m_stocExtern->close();
    const bool on = hasDocument();
    if (on) {
        bindDocumentKey(*m_stocExtern, key());
        m_stocExtern->open();
    }
    const bool row = on && !m_stocExtern->isEmpty();
    m_dataStocExtern->setText(row ? m_stocExtern->value(QStringLiteral("data_comanda_livrare"))
                                        .asDateTime()
                                        .toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"))
                                  : QString());
    m_firmaStocExtern->setText(row ? m_stocExtern->asString(QStringLiteral("firma_externalizare_stoc")) : QString());
}

void TfrmClientFacturiInterne_pg::splitTva(KeyOf<SplitVatWindow> viewWindow) {
    if (!hasDocument()) return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard gives the cursor back on every way out, including an exception from the two calls
    // before the try block.
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    const QString codEu = invoices::InvoiceService(conn()).ownFiscalCode();
    // The start date of split VAT is looked up by the company's own fiscal code. An invalid date
    // means none was found and goes on to the window as a null value, not as a made-up date.
    const QDate start = contractOf<SplitVatRegister>(win::TfrmAnafTva).splitVatStart(codEu);
    const DocumentKey k = key();
    try {
        contractOf<SplitVatWindow>(viewWindow)
            .showSplitVat(&conn(), Value(k.dataDoc), Value(k.tipDoc), Value(k.nrDoc),
                          start.isValid() ? Value(start) : Value());
    } catch (const std::exception& e) {
        dialogs().message(QStringLiteral("Eroare") + QString::fromUtf8(e.what()), MessageKind::Error);
    }
}

// ----------------------------------------------------------------- widgets

void TfrmClientFacturiInterne_pg::buildPanels() {
    QVBoxLayout* col = commandColumn();
    // The column built by the base ends in a stretch, so inserting at count - 1 keeps the new
    // panels above it. Appending would push them to the bottom, under the empty space.
    const int at = col->count() - 1; // before the stretch
    auto* box = new QFrame(this);
    auto* g = new QGridLayout(box);
    g->setContentsMargins(0, 0, 0, 0);
    g->addWidget(new QLabel(QStringLiteral("Cod bare"), box), 0, 0);
    m_barcode = new QLineEdit(box);
    m_barcode->setObjectName(QStringLiteral("cxTextEdit_CodBare"));
    g->addWidget(m_barcode, 0, 1);
    // Enter in the box adds the line. addBarcode passes a failure on only after it has cleared the
    // box and re-read the invoice, and it then arrives in this runGuarded.
    connect(m_barcode, &QLineEdit::returnPressed, this,
            [this] { runGuarded([this] { addBarcode(m_barcode->text()); }); });
    g->addWidget(new QLabel(QStringLiteral("Zile scadenta"), box), 1, 0);
    m_dueDays = new QLineEdit(box);
    m_dueDays->setObjectName(QStringLiteral("cxDBTextEdit_ZileScadenta"));
    g->addWidget(m_dueDays, 1, 1);
    connect(m_dueDays, &QLineEdit::editingFinished, this, [this] {
        bool ok = false;
        const int d = m_dueDays->text().trimmed().toInt(&ok);
        // editingFinished can also come when the box merely loses focus, so a number equal to the
        // current days is ignored and does not touch the header. Text that is not a whole number
        // is ignored as well.
        if (ok && d != dueDays()) runGuarded([this, d] { setDueDays(d); });
    });
    g->addWidget(new QLabel(QStringLiteral("Data: ExtStoc"), box), 2, 0);
    m_dataStocExtern = new QLineEdit(box);
    m_dataStocExtern->setObjectName(QStringLiteral("cxDBTextEdit_DataComandaLivrare"));
    m_dataStocExtern->setReadOnly(true);
    g->addWidget(m_dataStocExtern, 2, 1);
    m_firmaStocExtern = new QLineEdit(box);
    m_firmaStocExtern->setObjectName(QStringLiteral("cxDBTextEdit_FirmaExternalizareStoc"));
    m_firmaStocExtern->setReadOnly(true);
    g->addWidget(m_firmaStocExtern, 3, 1);
    // the invoice with VAT on collection, in bold red beside the header
    m_tvaLaIncasare = new QLabel(QStringLiteral("Factura cu TVA la incasare"), box);
    m_tvaLaIncasare->setObjectName(QStringLiteral("cxLabel23"));
    m_tvaLaIncasare->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    m_tvaLaIncasare->hide();
    g->addWidget(m_tvaLaIncasare, 4, 0, 1, 2);
    col->insertWidget(at, box);
    invoices::buildPrintPanel(*this, col, at);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    m_status->setFrameShape(QFrame::StyledPanel);
    mainColumn()->addWidget(m_status);

    // the discount panel (hidden until the price menu brings it)
    m_discountPanel = new QFrame(this);
    m_discountPanel->setObjectName(QStringLiteral("Panel1"));
    static_cast<QFrame*>(m_discountPanel)->setFrameShape(QFrame::Box);
    auto* pg = new QGridLayout(m_discountPanel);
    // Both boxes work on the header row itself. The percentage typed in the panel lands in
    // proc_discount_aplicat, and discountPanelOk reads it from there, not from the box.
    auto* binder = new FieldBinder(&header(), m_discountPanel);
    pg->addWidget(new QLabel(QStringLiteral("Discount initial %"), m_discountPanel), 0, 0);
    m_discountInitial = new QLineEdit(m_discountPanel);
    binder->bind(m_discountInitial, QStringLiteral("proc_discount_initial"), true);
    pg->addWidget(m_discountInitial, 0, 1);
    pg->addWidget(new QLabel(QStringLiteral("Discount aplicat %"), m_discountPanel), 1, 0);
    m_discountApplied = new QLineEdit(m_discountPanel);
    m_discountApplied->setObjectName(QStringLiteral("ed_proc_discount_aplicat_panel"));
    binder->bind(m_discountApplied, QStringLiteral("proc_discount_aplicat"));
    pg->addWidget(m_discountApplied, 1, 1);
    auto* ok = new QPushButton(QStringLiteral("OK"), m_discountPanel);
    ok->setObjectName(QStringLiteral("cxButton11"));
    auto* cancel = new QPushButton(QStringLiteral("Renunta"), m_discountPanel);
    cancel->setObjectName(QStringLiteral("cxButton12"));
    // In a Qt dialog an auto-default button can be pressed by Enter from an edit box. Switched
    // off, Enter after a typed percentage or bar code does not start or close the discount.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, [this] { runGuarded([this] { discountPanelOk(); }); });
    connect(cancel, &QPushButton::clicked, this, [this] { runGuarded([this] { discountPanelCancel(); }); });
    pg->addWidget(ok, 2, 0);
    pg->addWidget(cancel, 2, 1);
    m_discountPanel->hide();
    col->insertWidget(at + 3, m_discountPanel);

    // "Modificare Pret" opens the price menu under the button
    if (auto* b = findChild<QPushButton*>(QStringLiteral("cmd_Modificare Pret"))) {
        // The spec gave this command an empty action. The base's connection to the click is
        // dropped, so that the button does nothing but open the menu.
        disconnect(b, &QPushButton::clicked, nullptr, nullptr);
        connect(b, &QPushButton::clicked, this, [this, b] {
            runGuarded([this, b] {
                // No guard is asked for here, unlike the QZ and generation menus below:
                // modificarePret calls it as its first step, after an entry is chosen.
                QMenu m(this);
                for (const QString& item : priceMenuCaptions())
                    m.addAction(item, this, [this, item] { runGuarded([this, item] { modificarePret(item); }); });
                // exec waits for the choice, so the menu can live on the stack. The point given is
                // the button's lower left corner in screen coordinates.
                m.exec(b->mapToGlobal(QPoint(0, b->height())));
            });
        });
    }
    // "QZ" opens its menu under the button
    if (auto* b = findChild<QPushButton*>(QStringLiteral("cmd_QZ"))) {
        disconnect(b, &QPushButton::clicked, nullptr, nullptr);
        connect(b, &QPushButton::clicked, this, [this, b] {
            runGuarded([this, b] {
                // Pending edits are settled before the menu opens, so no entry is offered while a
                // line or the header is half typed.
                if (!guard()) return;
                QMenu m(this);
                m.addAction(QStringLiteral("Import facturi QZ"), this, [this] { runGuarded([this] { importQz(); }); });
                m.exec(b->mapToGlobal(QPoint(0, b->height())));
            });
        });
    }
    // "&Generare Factura  " opens the generation menu under the button
    if (auto* b = findChild<QPushButton*>(QStringLiteral("cmd_&Generare Factura"))) {
        disconnect(b, &QPushButton::clicked, nullptr, nullptr);
        connect(b, &QPushButton::clicked, this, [this, b] {
            runGuarded([this, b] {
                // The entries start from the stored invoice, so the guard runs first here as well.
                if (!guard()) return;
                QMenu m(this);
                for (const QString& item : generareCaptions())
                    m.addAction(item, this, [this, item] { runGuarded([this, item] { generareFactura(item); }); });
                m.exec(b->mapToGlobal(QPoint(0, b->height())));
            });
        });
    }
}

void TfrmClientFacturiInterne_pg::FormShow() {
    TDocEditorWindow::FormShow();
    refillTemplates();
    invoices::showPrintButtons(*this);
    // The dataset is closed before its parameter changes, so that open runs the statement for the
    // present partner instead of keeping the row from an earlier showing.
    if (m_partener->isActive()) m_partener->close();
    m_partener->setParam(QStringLiteral("partener"),
                         header().isActive() ? header().value(QStringLiteral("partener")) : Value());
    m_partener->open();
}

// ----------------------------------------------------------------- opening

void TfrmClientFacturiInterne_pg::openOnKey(const DocumentKey& key) {
    // The kind in the caller's key is ignored and FactCI is used, as this editor knows no other
    // kind.
    if (!openDocument({key.dataDoc, kTip, key.nrDoc})) {
        // openDocument answers false in two cases, and this test tells them apart. With edits
        // still pending the opening was refused, and appending would endanger what the operator
        // typed; without them the invoice does not exist and a new one is started.
        if (hasPendingEdits()) return; // refused: the edit is kept
        header().append(); // no such invoice: a new one, its number typed
    }
    // Reached for a found invoice and for a new one alike. The lock state, the due days, the
    // templates and the columns all depend on which of the two the window now holds.
    refreshLock();
    m_calcule->edit();
    m_calcule->setValue(QStringLiteral("zile_scadenta"), dueDays());
    m_calcule->post();
    if (m_dueDays) m_dueDays->setText(QString::number(dueDays()));
    refillTemplates();
    applyRoleColumns();
}

void TfrmClientFacturiInterne_pg::refillTemplates(bool always) {
    // A new header in edit counts, even before its first save. With no header row at all the
    // currency is taken as empty.
    const QString moneda = header().isActive() && (header().isEditing() || !header().isEmpty())
                               ? header().asString(QStringLiteral("moneda"))
                               : QString();
    // The template list is rebuilt only when the currency has changed. The separate flag covers
    // the first call: an empty currency would equal the empty remembered one, and the list would
    // never be filled. Passing always = true skips the comparison.
    if (!always && m_templatesFilled && moneda == m_monedaTipizate) return;
    // The list depends only on whether the currency is foreign. An empty currency counts as lei,
    // so a new invoice starts with the lei templates.
    invoices::fillTemplates(*this, !moneda.isEmpty() && moneda != kLei);
    m_monedaTipizate = moneda;
    m_templatesFilled = true;
}

void TfrmClientFacturiInterne_pg::RefreshDoc() {
    try {
        // A database error is shown and goes no further, so callers such as rereadAll carry on
        // with the header as it was before.
        refreshHeader();
    } catch (const DbError& e) {
        dialogs().message(e.message(), MessageKind::Error);
    }
    showHeaderMarks();
}

void TfrmClientFacturiInterne_pg::showHeaderMarks() {
    // A header still being typed in counts too, so the mark for VAT on collection follows a new
    // invoice before it is saved.
    const bool on = hasDocument() || (header().isActive() && header().isEditing());
    m_tvaLaIncasare->setVisible(on && header().asBool(QStringLiteral("da_nu_tva_la_incasare")));
    invoices::showPartnerAddress(*this);
}

int TfrmClientFacturiInterne_pg::dueDays() const {
    // Gives 0 when there is no invoice, which is also the result for one due on its own date;
    // callers that must tell the two apart have to test for a document.
    if (!header().isActive() || header().isEmpty()) return 0;
    return invoices::dueDays(header().asDate(QStringLiteral("data_doc")),
                             header().asDate(QStringLiteral("data_scadenta")));
}

void TfrmClientFacturiInterne_pg::setDueDays(int days) {
    invoices::setDueDays(header(), days);
}

// ----------------------------------------------------------------- new invoice and save rules

void TfrmClientFacturiInterne_pg::newHeaderDefaults(Dataset& d) {
    const OperatorProfile& p = profile();
    const QDate today = QDate::currentDate();
    d.setValue(QStringLiteral("tip_doc_fel"), QStringLiteral("Intern"));
    invoices::datedToday(d, today);
    for (const char* f : {"da_nu_jurnal_tva", "da_nu_contare", "da_nu_nevoi_firma", "da_nu_dvi"})
        d.setValue(QString::fromLatin1(f), true);
    // A first value only. The older editor overwrites it further down with the operator's own
    // setting, so the order of the two writes counts.
    d.setValue(QStringLiteral("da_nu_emis_calculator"), false);
    d.setValue(QStringLiteral("cine_preda"), p.gEmitent);
    // orNull keeps a blank default of the profile from being stored as an empty code.
    d.setValue(QStringLiteral("com_int"), orNull(p.gComIntDefault));
    d.setValue(QStringLiteral("loc"), orNull(p.gLocDefault));
    d.setValue(QStringLiteral("magazie_sursa"), orNull(p.gMagazieSursaDefault));
    d.setValue(QStringLiteral("banca_eu"), Value());
    d.setValue(QStringLiteral("cont_banca_eu"), Value());
    // The number is left empty, so that no value from elsewhere is taken for one the operator
    // gave.
    d.setValue(QStringLiteral("nr_doc"), Value());
    // The newer editor stops here, with no currency and no rate. They come with the partner or the
    // currency pick, and currencyAtSave looks after the currency when the header is saved.
    if (!older()) return;
    // the older editor: the currency, the computer-issued flag of the operator
    // (such an invoice is numbered by the database at its save) and the VAT
    // default of the companies that list their invoices by control
    d.setValue(QStringLiteral("moneda"), kLei);
    d.setValue(QStringLiteral("curs"), Decimal(1));
    d.setValue(QStringLiteral("da_nu_emis_calculator"), p.gDaNuEmisCalculator);
    const Value tva = invoices::InvoiceService(conn()).defaultVatRate();
    d.setValue(QStringLiteral("proc_tva"), tva);
}

void TfrmClientFacturiInterne_pg::beforeHeaderPost(Dataset& h) {
    // These rules run on each save, new or changed, just before the row is written. They write
    // straight into the row being posted, so what they set goes to the database in the same save.
    invoices::InvoiceService svc(conn());
    // 0. never without its currency
    invoices::InvoiceService::currencyAtSave(h);
    // 1. the processing work point of the own work point (none for the registered office), unless
    //    the operator chose one in this edit (the works window) and kept the work point
    const QString pl = QStringLiteral("eu_punct_lucru"), procesare = QStringLiteral("eu_punct_lucru_procesare");
    // True only when an existing invoice is changed. With work point A kept and its processing
    // point changed from P to Q by the operator, Q stays. With A changed to B the processing point
    // is derived again from B, even if Q was also typed. Comparing as text makes NULL and empty
    // equal. On a new invoice the point is derived.
    const bool chosen = h.state() == DsState::Edit &&
                        h.oldValue(procesare).asString() != h.value(procesare).asString() &&
                        h.oldValue(pl).asString() == h.value(pl).asString();
    if (!chosen) h.setValue(procesare, svc.processingWorkPoint(h.value(pl)));
    // 3. a delivery to the EU under article 143a-d goes to column 14 of the sales journal
    const bool ue = svc.partnerDeliversUnder143(h.value(QStringLiteral("partener")));
    // The column is only ever set by this rule; for other partners the value already in the header
    // is left as it is.
    if (ue) h.setValue(QStringLiteral("col_jurnal_v"), 14);
    // 5. an invoice not issued by computer counts as printed on its date
    if (!h.asBool(QStringLiteral("da_nu_emis_calculator")))
        h.setValue(QStringLiteral("data_listare"), QDateTime(h.asDate(QStringLiteral("data_doc")), QTime(0, 0)));
    // 6. the accounts
    applyDefaultAccounts(h);
}

void TfrmClientFacturiInterne_pg::applyDefaultAccounts(Dataset& h) {
    invoices::defaultAccounts(
        conn(), h, QStringLiteral("FactCI"),
        {QStringLiteral("conts_doc"), QStringLiteral("conts_doc_tva"), QStringLiteral("conts_gar")});
}

// ----------------------------------------------------------------- header pick steps

void TfrmClientFacturiInterne_pg::afterPartnerPick(const PickedRow& src) {
    Dataset& h = header();
    invoices::InvoiceService svc(conn());
    // A new invoice may have no kind yet, while the defaults are asked by kind, so FactCI stands
    // in.
    const QString tip = h.asString(QStringLiteral("tip_doc")).isEmpty() ? QStringLiteral("FactCI")
                                                                      : h.asString(QStringLiteral("tip_doc"));
    const QDate data = h.asDate(QStringLiteral("data_doc"));
    // Has to be read before the new partner is written below; afterwards the header no longer
    // tells whose values it holds.
    const Value former = h.value(QStringLiteral("partener"));
    // What the former partner would have filled, asked with the currency the header still has.
    // replacePartnerDefaults uses it to tell values that came from that partner from those the
    // operator typed. A first pick has no former partner and an empty set.
    const QHash<QString, Value> was =
        former.isNull() ? QHash<QString, Value>{} : svc.partnerHeaderDefaults(former, tip, data, h.value(QStringLiteral("moneda")));
    if (src.has(QStringLiteral("partener"))) h.setValue(QStringLiteral("partener"), src.value(QStringLiteral("partener")));
    // A work point belongs to one partner, so the former one is emptied and has to be picked
    // again.
    h.setValue(QStringLiteral("partener_punct_lucru"), Value());
    // the partner's defaults as the database's generations write them: its
    // currency, delegate, transport, term, penalty, delivery mode and agent
    // where it has them (what the former partner filled emptied where it has
    // none, the due date back to the invoice's date); its default bank
    // account and its receivable account (else the company's) replacing the
    // former partner's
    const QHash<QString, Value> d = svc.partnerHeaderDefaults(h.value(QStringLiteral("partener")), tip, data,
                                                              h.value(QStringLiteral("moneda")));
    invoices::copyPartnerDefaults(h, d, {"jurnal"});
    // its currency at the rate of the invoice's date (an empty rate and the text without one)
    docrules::partnerCurrency(h, d, older() ? kFaraCursFactura : kFaraCurs);
    // The first list names fields emptied where the new partner has nothing to give, the second
    // the bank and account fields. The last argument is the exception for the due date: instead of
    // being emptied it goes back to the invoice's date. So an invoice of 01.03 due 31.03 under a
    // partner's term becomes due on 01.03 with a partner that has none.
    docrules::replacePartnerDefaults(
        h, was, d,
        {"delegat_nume", "delegat_ci_serie", "delegat_ci_nr", "delegat_ci_eliberat", "transport_mijloc", "transport_nr",
         "data_scadenta", "proc_penaliz_intirziere", "mod_livrare_marfa", "comisionar"},
        {"banca", "cont_banca", "conts_doc", "conta_doc", "conts_doc_tva", "conta_doc_tva", "conts_gar", "conta_gar",
         "conts_gar_tva", "conta_gar_tva"},
        {{QStringLiteral("data_scadenta"), Value(data)}});
    if (older()) {
        // the penalty of the partner's latest client contract in force, and
        // the intra-EU flags of its country
        const Value pen = svc.contractPenalty(h.value(QStringLiteral("partener")));
        // Comes after the partner's defaults on purpose, so that the contract's penalty wins.
        // Without such a contract the value written above stays.
        if (!pen.isNull()) h.setValue(QStringLiteral("proc_penaliz_intirziere"), pen);
        const auto t = svc.partnerTransfer(h.value(QStringLiteral("partener")));
        // No transfer data for the partner's country, or a country outside the EU, leaves both
        // fields as they are.
        if (t && t->ue) {
            h.setValue(QStringLiteral("da_nu_ue"), true);
            if (t->tipTransferMarfa == QLatin1String("UE ART.143a-d")) h.setValue(QStringLiteral("col_jurnal_v"), 14);
        }
    }
    // The helper row still describes the former partner, so it is read again for the one just
    // written.
    if (m_partener->isActive()) m_partener->close();
    m_partener->setParam(QStringLiteral("partener"), h.value(QStringLiteral("partener")));
    m_partener->open();
}

void TfrmClientFacturiInterne_pg::afterCurrencyPick(const PickedRow& src) {
    Dataset& h = header();
    const QString moneda = src.value(QStringLiteral("moneda")).asString();
    // the rate of the currency at the invoice's date; without one the rates
    // window asks for it, and without that the invoice keeps its currency and rate
    const Value curs =
        moneda == kLei ? Value(Decimal(1)) : invoices::rateOrAsk(conn(), moneda, h.value(QStringLiteral("data_doc")));
    // Currency and rate are written together in one step, so that the header does not carry a new
    // currency with the rate of the former one.
    docrules::takeCurrency(h, moneda, curs, older() ? kFaraCursFactura : kFaraCurs);
}

// ----------------------------------------------------------------- lines

void TfrmClientFacturiInterne_pg::afterArticlePick(const PickedRow& src) {
    Dataset& l = lines();
    const Dataset& h = header();
    l.setValue(QStringLiteral("articol"), src.value(QStringLiteral("articol")));
    // Writes only values the picked row has, so a missing column does not wipe what the line
    // already holds.
    auto copyIf = [&](const char* from, const char* to) {
        const Value v = src.value(QString::fromLatin1(from));
        if (!v.isNull()) l.setValue(QString::fromLatin1(to), v);
    };
    // Three cases. In lei, or with no currency yet, the lei prices are copied. In a foreign
    // currency the article's price is copied only when it is in that same currency. Otherwise, for
    // example a EUR price on a USD invoice, no price is copied here, and only CalcPret can still
    // bring one.
    if (h.asString(QStringLiteral("moneda")) == kLei || h.isNull(QStringLiteral("moneda"))) {
        copyIf("pret_vanz_lei", "pret_vanz_lei_initial");
        copyIf("pret_fara_adaos_lei", "pret_fara_adaos_lei_init");
        copyIf("pret_vanz_lei", "pret");
        copyIf("pret_amanunt", "pret_mon");
    } else if (src.value(QStringLiteral("moneda")).asString() == h.asString(QStringLiteral("moneda"))) {
        copyIf("pret_vanz_mon", "pret_vanz_lei_initial");
        copyIf("pret_vanz_mon", "pret");
    }
    // what the article gives a line, the database's one answer (the same its
    // generations write): each value it has
    const QHash<QString, Value> art = AppService::articleLineDefaults(conn(), src.value(QStringLiteral("articol")));
    // The article's own rate and accounts come first and CalcPret may replace them with those of
    // the price policy. In the opposite order the policy's accounts would be lost.
    for (const char* f : {"proc_tva", "tip_tratare_tva", "proc_tva_inclus", "um", "activitate", "detaliu_articol",
                          "cod_caen", "gr_chelt_ven_postc", "conts_venit", "conta_venit", "conts", "conta"}) {
        const Value v = art.value(QString::fromLatin1(f));
        if (!v.isNull()) l.setValue(QString::fromLatin1(f), v);
    }
    const Value avans = art.value(QStringLiteral("da_nu_avans"));
    // Written in every case, unlike the fields above. When a line changes from an advance article
    // to ordinary goods, the flag must go back to false.
    l.setValue(QStringLiteral("da_nu_avans"), avans.isNull() ? Value(false) : avans);
    // The result is not needed here: when the policy gives no price, the one copied from the
    // picked row stays.
    CalcPret();
    packageStep();
}

void TfrmClientFacturiInterne_pg::afterPartnerArticlePick(const PickedRow& src) {
    Dataset& l = lines();
    const bool lei = header().asString(QStringLiteral("moneda")) == kLei || header().isNull(QStringLiteral("moneda"));
    l.setValue(QStringLiteral("articol"), src.value(QStringLiteral("articol")));
    // The price agreed with the partner is written as it stands, and CalcPret is not called
    // afterwards, so no policy price replaces it. The initial price is kept for lei only.
    if (lei) {
        l.setValue(QStringLiteral("pret"), src.value(QStringLiteral("pret_la_client_lei")));
        l.setValue(QStringLiteral("pret_vanz_lei_initial"), src.value(QStringLiteral("pret_la_client_lei")));
    } else {
        l.setValue(QStringLiteral("pret"), src.value(QStringLiteral("pret_la_client")));
    }
    const Result a = docrules::partnerArticleToLine(conn(), l, src.value(QStringLiteral("articol")),
                                                    src.value(QStringLiteral("cod_art_la_client")).asString(),
                                                    src.value(QStringLiteral("cod_bare")).asString());
    // The flag is taken only when the article was found; otherwise the line keeps the false it got
    // as a new line.
    if (a.rowCount()) l.setValue(QStringLiteral("da_nu_avans"), a.value(0, QStringLiteral("da_nu_avans")));
}

// Asks the database for the price of the line's article under the partner's policy and writes it
// with the values that belong to it. True means that a price was found and written. False covers
// no article, a database error already shown, no answer, and a price that is null or zero; the
// line is then unchanged.
bool TfrmClientFacturiInterne_pg::CalcPret() {
    Dataset& l = lines();
    const Dataset& h = header();
    if (l.isNull(QStringLiteral("articol"))) return false;
    Result r;
    {
        BusyCursor busy;
        try {
            r = docrules::policyPrice(conn(), h, kTip, l.value(QStringLiteral("articol")),
                                      l.value(QStringLiteral("nr_um_ambalare")));
        } catch (const DbError& e) {
            dialogs().message(e.message(), MessageKind::Error);
            return false;
        }
    }
    if (r.rowCount() == 0) return false;
    const Value pret = r.value(0, QStringLiteral("pret_vanz_lei"));
    // Zero is treated as having no price, so the price put on the line beforehand survives.
    // pickFromStock depends on this: it writes the list price first and then calls here.
    if (pret.isNull() || pret.asDecimal().isZero()) return false;
    if (!l.isEditing()) l.edit();
    l.setValue(QStringLiteral("pret"), pret);
    // The policy price is stored twice: pret may later be lowered by discounts, while the initial
    // price keeps what the policy gave.
    l.setValue(QStringLiteral("pret_vanz_lei_initial"), pret);
    auto copyIf = [&](const char* from, const char* to) {
        const Value v = r.value(0, QString::fromLatin1(from));
        if (!v.isNull()) l.setValue(QString::fromLatin1(to), v);
    };
    copyIf("cant", "pret_fara_adaos_lei_init");
    copyIf("conts_venit", "conts_venit");
    copyIf("conta_venit", "conta_venit");
    copyIf("conts_chelt", "conts");
    copyIf("conta_chelt", "conta");
    copyIf("proc_tva", "proc_tva");
    copyIf("discount", "proc_discount_init");
    copyIf("politica", "politica_pret_init");
    // Under this one policy the discount belongs to the line and also goes into its %disc column.
    // Under the others it is kept only in proc_discount_init.
    if (r.value(0, QStringLiteral("politica")).asString() == QLatin1String("dealer_poz"))
        copyIf("discount", "proc_discont_emitent");
    return true;
}

void TfrmClientFacturiInterne_pg::linesToBoxes(Dataset& l) { docrules::lineToBoxes(conn(), l); }

bool TfrmClientFacturiInterne_pg::lineListHas(const char* list) const {
    return invoices::InvoiceService(conn()).ownCompanyIn(QString::fromLatin1(list), older());
}

void TfrmClientFacturiInterne_pg::packageStep() {
    // Packages are worked out only for companies in this list. The step comes last in both picks,
    // because it needs the article already on the line and the warehouse from the header.
    if (!lineListHas(kListaPachete)) return;
    docrules::linePackages(conn(), lines(), header().value(QStringLiteral("magazie_sursa")));
}

void TfrmClientFacturiInterne_pg::pickFromStock() {
    if (!hasDocument()) return;
    Dataset& l = lines();
    const Dataset& h = header();
    // the current stock of the invoice's warehouse: by lot for the companies
    // of the lot list (the lot's discount with it), else by warehouse
    const bool byLot = lineListHas(kListaStocLot);
    const KeyOf<PickList> byWarehouse = win::TfrmStoc_curent_ma;
    // The stock by lot opens in two cases: the company is in the lot list, or the window by
    // warehouse is not available. In the second case byLot stays false, so the discount is still
    // taken as 0 below.
    const KeyOf<PickList> cls =
        byLot || !isAvailable(byWarehouse) ? KeyOf<PickList>(win::TfrmStoc_curent_map) : byWarehouse;
    // the newer editor lists the articles under their own names
    const std::optional<PickedRow> row = pick(
        {cls, {.magazie = h.asString(QStringLiteral("magazie_sursa")), .lang = older() ? profile().gLang : QString()}});
    if (!row) return;
    auto v = [&](const char* f) { return row->value(QString::fromLatin1(f)); };
    // On an empty invoice a line is started; otherwise the pick overwrites the current line. A
    // line already in edit or insert is simply filled.
    if (!l.isEditing()) l.isEmpty() ? l.append() : l.edit();
    l.setValue(QStringLiteral("articol"), v("articol"));
    l.setValue(QStringLiteral("um"), v("um"));
    l.setValue(QStringLiteral("proc_tva"), v("proc_tva"));
    // The two account fields are written together, on the test of the first alone. Testing each by
    // itself could leave a new conts beside the conta of the former article.
    if (!v("conts_chelt").isNull()) {
        l.setValue(QStringLiteral("conts"), v("conts_chelt"));
        l.setValue(QStringLiteral("conta"), v("conta_chelt"));
    }
    if (!v("conts_venit").isNull()) {
        l.setValue(QStringLiteral("conts_venit"), v("conts_venit"));
        l.setValue(QStringLiteral("conta_venit"), v("conta_venit"));
    }
    // the lot's discount (the stock by lot lists it as proc_discont_emitent;
    // the stock by warehouse has none: 0)
    const Value rabat = !byLot ? Value(Decimal(0)) : v("rabat").isNull() ? v("proc_discont_emitent") : v("rabat");
    // For a pick by warehouse the discount is 0, so a markup left from an earlier pick is reset.
    // For a pick by lot rabat comes first and proc_discont_emitent stands in for it: no rabat and
    // 5 in the other column give 5. When both are missing, proc_adaos is not touched.
    if (lineListHas(kListaStocRabat)) {
        if (!rabat.isNull()) l.setValue(QStringLiteral("proc_adaos"), rabat);
        // the newer editor takes the lot and its expiry date too
        if (!older())
            for (const char* f : {"lot", "data_expirare"})
                if (!v(f).isNull()) l.setValue(QString::fromLatin1(f), v(f));
    }
    if (!v("gr_chelt_ven_postc").isNull()) l.setValue(QStringLiteral("gr_chelt_ven_postc"), v("gr_chelt_ven_postc"));
    // the list price first, then the partner's policy
    l.setValue(QStringLiteral("pret"), invoices::InvoiceService(conn()).articleListPrice(v("articol")));
    // CalcPret stands first so that it runs for every pick. Placed after the other tests it would
    // be skipped for invoices of other sub-kinds, and those lines would keep the plain list price.
    // The lot's discount goes into %disc only when the policy gave a price and the discount is
    // above 0.
    if (CalcPret() && h.asString(QStringLiteral("tip_doc_fel")) == QLatin1String("Marfa din aviz") && !rabat.isNull() &&
        rabat.asDecimal().sign() > 0)
        l.setValue(QStringLiteral("proc_discont_emitent"), rabat);
    packageStep();
}

void TfrmClientFacturiInterne_pg::addBarcode(const QString& code) {
    // A failed insert is kept aside, so that the box is cleared and the invoice re-read before the
    // error is passed on. A blank code, or no invoice, leads to the re-read alone.
    std::exception_ptr failure;
    if (!code.trimmed().isEmpty() && hasDocument()) {
        const DocumentKey k = key();
        try {
            invoices::InvoiceService(conn()).insertLineFromBarcode(k, code.trimmed());
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // always: the field cleared, the lines, the lock state and the header re-read
    m_barcode->clear();
    rereadAll();
    // Thrown on as it was, type and text included, so the caller's handler sees the original
    // error.
    if (failure) std::rethrow_exception(failure);
}

void TfrmClientFacturiInterne_pg::duplicateLine() {
    Dataset& l = lines();
    if (!hasDocument() || l.isEmpty()) return;
    // The line is saved first, so the copy is taken from a finished row and the append below does
    // not meet a pending edit.
    if (l.isEditing()) l.post();
    // All values are collected before the append, because that moves the current row to the new,
    // empty line.
    QList<QPair<QString, Value>> values;
    for (const QString& f : l.fieldNames()) {
        // Left out are the line number, which the new line gets for itself, the two codes joined
        // from the article table, and the marks of the last change, which belong to the original
        // line.
        if (f == QLatin1String("scv") || f == QLatin1String("cod_art") || f == QLatin1String("cod_ean") ||
            f == QLatin1String("ultima_modif_data") || f == QLatin1String("ultima_modif_emitent"))
            continue;
        values.append({f, l.value(f)});
    }
    l.append(); // the key and the next number (largest + 1)
    // Empty values are skipped, so what the append has filled by default stays. The new line is
    // left unsaved for the operator to adjust.
    for (const auto& [f, v] : values)
        if (!v.isNull()) l.setValue(f, v);
}

// ----------------------------------------------------------------- prices, discounts and VAT

QStringList TfrmClientFacturiInterne_pg::priceMenuCaptions() const {
    return {kMenuPanel,    kMenuPerVat,   kMenuOneLine,   kMenuRabat,    kMenuGrDisc,
            kMenuProcDisc, kMenuCalcDisc, kMenuExtragTva, kMenuAdaugTva, kMenuRevenire};
}

bool TfrmClientFacturiInterne_pg::stateForbidsPriceChange() const {
    // The same three states that refuse the deletion of an invoice. A hand-written invoice with a
    // listing date is not blocked by the first test, as the date counts only together with the
    // issued-by-computer flag.
    return (header().asBool(QStringLiteral("da_nu_emis_calculator")) && isSet(*this, "data_listare")) ||
           isSet(*this, "data_stoc") || isSet(*this, "data_anulare");
}

bool TfrmClientFacturiInterne_pg::modificarePret(const QString& item) {
    // The guard comes before anything else: the functions below work on the stored rows, and an
    // edit still pending would not be seen by them.
    if (!guard() || !hasDocument()) return false;
    if (stateForbidsPriceChange()) {
        dialogs().message(kInterzis);
        return false;
    }
    // A partner with a price policy needs a confirmation, because the change departs from the
    // agreed prices. The policy read with the header row is used, so no query is made.
    if (!header().asString(QStringLiteral("politica_pret_1")).isEmpty() && !dialogs().question(kArePolitica))
        return false;
    if (item == kMenuPanel)
        openDiscountPanel();
    else if (item == kMenuPerVat)
        discountLinesPerVat();
    else if (item == kMenuOneLine)
        singleDiscountLine();
    else if (item == kMenuRabat || item == kMenuGrDisc || item == kMenuProcDisc) {
        const QString fn = item == kMenuRabat    ? QStringLiteral("o_generare_pozitii_rabat")
                           : item == kMenuGrDisc ? QStringLiteral("o_pol_pret_pretdisc_ins_discount")
                                                 : QStringLiteral("o_generare_pozitii_discount");
        // With false a database error leaves this method at once, so neither the re-read nor a
        // closing message follows a failed change.
        callInvoiceFunction(fn, false);
        rereadAll();
    } else if (item == kMenuCalcDisc) {
        callInvoiceFunction(QStringLiteral("o_calc_pret_pozitii_discount"), false);
        // Reached only when the function has succeeded, as an error would have left at the line
        // before.
        dialogs().message(QStringLiteral("Ati aplicat discount pe document"));
        rereadAll();
    } else if (item == kMenuExtragTva || item == kMenuAdaugTva || item == kMenuRevenire) {
        const QString fn = item == kMenuExtragTva  ? QStringLiteral("o_extragere_tva")
                           : item == kMenuAdaugTva ? QStringLiteral("o_extragere_tva_anulare")
                                                   : QStringLiteral("o_revenire_pret_initial");
        // With true an error is shown here and the invoice is re-read all the same, which shows it
        // as the database now holds it.
        callInvoiceFunction(fn, true);
        rereadAll();
    } else {
        throw UserError(QStringLiteral("Comanda \"%1\" nu exista.").arg(item));
    }
    // True means that the command was accepted, not that prices have changed: the discount panel
    // may only have been opened, or the percentage window cancelled.
    return true;
}

bool TfrmClientFacturiInterne_pg::callInvoiceFunction(const QString& name, bool showError) {
    const DocumentKey k = key();
    BusyCursor busy;
    try {
        invoices::InvoiceService(conn()).callOnInvoice(name, k);
        return true;
    } catch (const DbError& e) {
        // A bare throw passes on the same exception, so the caller's handler gets the database's
        // own text. False is returned only after the error has been shown.
        if (!showError) throw;
        dialogs().message(e.message(), MessageKind::Error);
        return false;
    }
}

void TfrmClientFacturiInterne_pg::rereadAll() {
    // The header comes first, then the lines and the lock state, so that those told through
    // invoiceChanged find everything read again.
    RefreshDoc();
    // Lines in edit are left alone: closing the list would throw away what is being typed. Closing
    // and opening runs the statement again, and the position in the list is not kept, so callers
    // that need it have to locate their line afterwards.
    if (lines().isActive() && !lines().isEditing()) {
        lines().close();
        lines().open();
    }
    refreshLock();
    if (invoiceChanged) invoiceChanged(*this);
}

void TfrmClientFacturiInterne_pg::openDiscountPanel() {
    const Value applied = header().value(QStringLiteral("proc_discount_aplicat"));
    // Both null and 0 mean that no discount was applied. Any other value stops here, since a
    // second percentage would be taken from prices already lowered.
    if (!applied.isNull() && !applied.asDecimal().isZero()) {
        const Decimal d = applied.asDecimal();
        dialogs().message(d == kMarkerDinPozitii
                              ? kDiscountDinPozitii
                              : QStringLiteral("Exista discount aplicat de ") + percentText(d) + QStringLiteral(" % ") +
                                    QStringLiteral("! Folositi functia de anulare aplicare discount!"));
        return;
    }
    m_discountPanel->show();
    m_discountPanel->raise();
    m_discountApplied->setFocus();
}

void TfrmClientFacturiInterne_pg::discountPanelOk() {
    Dataset& h = header();
    const Value v = h.value(QStringLiteral("proc_discount_aplicat"));
    if (v.isNull()) {
        dialogs().message(kFaraProcent);
        return;
    }
    const Decimal proc = v.asDecimal();
    // Both ends are accepted: 0 leaves the prices as they are and 100 brings them to nothing. The
    // percentage window used by the other discount commands refuses 0.
    if (proc.sign() < 0 || proc > Decimal(100)) {
        dialogs().message(kProcentGresit);
        return;
    }
    // The percentage is saved with the header before any line changes, and the prices are then
    // computed from the lines as loaded.
    saveHeader();
    // every price lowered by the percentage, all lines or none
    const DocumentKey k = key();
    // Each new price is kept with its line number, as the rows are updated by key and not by their
    // place in the grid. At 10 percent a price of 200 becomes 180. Lines without a price are
    // skipped and stay empty.
    QList<QPair<Value, Decimal>> prices;
    for (int r = 0; r < lines().recordCount(); ++r) {
        const Value pret = lines().valueAt(r, QStringLiteral("pret"));
        if (pret.isNull()) continue;
        prices.append({lines().valueAt(r, QStringLiteral("scv")), invoices::discountedPrice(pret.asDecimal(), proc)});
    }
    // One call carries the whole list, which is what lets the service change all the lines or
    // none.
    invoices::InvoiceService(conn()).setLinePrices(k, prices);
    m_discountPanel->hide();
    rereadAll();
}

void TfrmClientFacturiInterne_pg::discountPanelCancel() { m_discountPanel->hide(); }

namespace {
// The percentage of the client discount, typed by the operator in the client
// discount window (handed the header's percentages), written into the header
// row and saved with it; nothing when cancelled.
std::optional<Decimal> askPercent(TfrmClientFacturiInterne_pg& w) {
    Dataset& h = w.header();
    const KeyOf<DiscountDialog> window =
        w.older() ? KeyOf<DiscountDialog>(win::TfrmClientDiscount) : win::TfrmClientDiscount_pg;
    const std::optional<Decimal> proc = contractOf<DiscountDialog>(window).editDiscount(
        h.value(QStringLiteral("proc_discount_initial")), h.value(QStringLiteral("proc_discount_aplicat")));
    if (!proc) return std::nullopt;
    // Zero is refused here, since a discount line of 0 percent would say nothing; 100 is still
    // allowed. The exception ends the whole command, whereas an empty result means that the
    // operator cancelled.
    if (proc->sign() <= 0 || *proc > Decimal(100)) throw UserError(kProcentGresit);
    if (!h.isEditing()) h.edit();
    h.setValue(QStringLiteral("proc_discount_aplicat"), Value(*proc));
    // Saved before the caller goes on, so the percentage is already stored when the discount lines
    // are made.
    w.saveHeader();
    return proc;
}
} // namespace

void TfrmClientFacturiInterne_pg::discountLinesPerVat() {
    // Header edits are saved first, so the window opens with stored percentages and askPercent
    // starts its own edit from a settled row.
    if (header().isEditing()) saveHeader();
    const auto proc = askPercent(*this);
    if (!proc) return;
    const DocumentKey k = key();
    {
        // The block ends the busy cursor before the re-read, not at the end of the method.
        BusyCursor busy;
        invoices::InvoiceService(conn()).discountLinesPerVat(k, *proc, profile().gEmitent);
    }
    rereadAll();
}

void TfrmClientFacturiInterne_pg::singleDiscountLine() {
    const Value applied = header().value(QStringLiteral("proc_discount_aplicat"));
    // Only one such line may stand on an invoice, so an earlier discount ends the command before
    // the operator is asked for anything.
    if (!applied.isNull() && !applied.asDecimal().isZero()) {
        dialogs().message(QStringLiteral("Exista discount aplicat de ") + percentText(applied.asDecimal()) +
                          QStringLiteral(" % ") + QStringLiteral("! Folositi functia de anulare aplicare discount!"));
        return;
    }
    if (header().isEditing()) saveHeader();
    const auto proc = askPercent(*this);
    if (!proc || lines().isEmpty()) return;
    // The amounts are taken from the lines as loaded, with quantity, price and VAT rate for each,
    // and are set against the invoice's stored total in the call below.
    QList<InvoiceLine> ls;
    for (int r = 0; r < lines().recordCount(); ++r)
        ls.append({lines().valueAt(r, QStringLiteral("cant")).asDecimal(),
                   lines().valueAt(r, QStringLiteral("pret")).asDecimal(),
                   lines().valueAt(r, QStringLiteral("proc_tva")).asDecimal()});
    const invoices::DiscountLine d =
        invoices::singleDiscountLine(ls, *proc, header().value(QStringLiteral("val_mon")).asDecimal());
    // the discount article of the last line's VAT rate
    const Value tva = lines().valueAt(lines().recordCount() - 1, QStringLiteral("proc_tva"));
    // The discount line can carry a single rate, so the one of the line with the highest scv is
    // used. This suits the command's purpose, an invoice whose lines share one rate.
    const Result a = invoices::InvoiceService(conn()).discountArticle(tva);
    // Checked before the append, so a missing discount article leaves no half-filled line behind.
    if (a.rowCount() == 0)
        throw UserError(QStringLiteral("Nu exista articol de discount pentru cota de TVA ") +
                        percentText(tva.asDecimal()));
    Dataset& l = lines();
    l.append();
    l.setValue(QStringLiteral("pret"), d.pret);
    l.setValue(QStringLiteral("cant"), d.cant);
    for (const char* f : {"articol", "proc_tva", "um", "conts_venit", "conta_venit"})
        l.setValue(QString::fromLatin1(f), a.value(0, QString::fromLatin1(f)));
    // the one discount line of the whole invoice: the database spreads it over every goods line
    l.setValue(QStringLiteral("politica_pret_init"), QStringLiteral("disc_unic"));
    // Saved at once, unlike a duplicated line, so the usual steps before and after a line is saved
    // run for it too.
    l.post();
}

QStringList TfrmClientFacturiInterne_pg::incasariDirecte() {
    // An invoice not yet saved has no row in the database to collect against, so the list is empty
    // and no message is given.
    if (!hasDocument() || header().state() == DsState::Insert) return {};
    // The remaining amount is asked from the database, not read from the header, which may have
    // been loaded before another collection. Only exactly zero stops here; a negative remainder,
    // as on a red invoice, still gets the list.
    if (invoices::InvoiceService(conn()).restToCollect(key()).isZero()) {
        dialogs().message(QStringLiteral("Nu se mai pot face incasari pe aceasta factura!"));
        return {};
    }
    if (hasPendingEdits()) {
        dialogs().message(QStringLiteral("Acceptati intai modificarile de pe factura!"));
        return {};
    }
    QStringList items;
    for (const char* c : {"Chitante", "Bilete la Ordin", "CEC-uri", "Deconturi", "Carduri", "B_Cadou", "B_Masa",
                          "VOU_INC", "Bon Casa DUDE", "Stergere B_CasaF"}) {
        const QString caption = QString::fromLatin1(c);
        // A caption is offered only if this generation's menu has it, since runMenuItem looks the
        // action up there. The fiscal receipt entry, for example, is added for the newer editor
        // alone.
        for (const DocCommand& m : docSpec().menu)
            if (m.caption == caption) {
                items << caption;
                break;
            }
    }
    return items;
}

void TfrmClientFacturiInterne_pg::aplicareDiscountPozitie() {
    if (!guard() || !hasDocument() || lines().isEmpty()) return;
    if (stateForbidsPriceChange()) {
        dialogs().message(kInterzis);
        return;
    }
    // The line number is remembered because rereadAll opens the list again and loses the place;
    // the last step of the method returns to this line.
    const int scv = lines().asInt(QStringLiteral("scv"));
    const Dataset& h = header();
    const KeyOf<DiscountDialog> window =
        older() ? KeyOf<DiscountDialog>(win::TfrmClientDiscount) : win::TfrmClientDiscount_pg;
    const std::optional<Decimal> proc = contractOf<DiscountDialog>(window).editDiscount(
        h.value(QStringLiteral("proc_discount_initial")), h.value(QStringLiteral("proc_discount_aplicat")));
    if (!proc) return;
    // The same range as in askPercent, but here the percentage concerns a single line and is not
    // written into the header.
    if (proc->sign() <= 0 || *proc > Decimal(100)) throw UserError(kProcentGresit);
    invoices::InvoiceService(conn()).discountLine(key(), scv, *proc);
    rereadAll();
    lines().locate(QStringLiteral("scv"), Value(scv));
}

void TfrmClientFacturiInterne_pg::extragTva() {
    extrageOdata(QStringLiteral("TVA extras deja la data "), QStringLiteral("o_extragere_tva"));
}

void TfrmClientFacturiInterne_pg::extragPret() {
    extrageOdata(QStringLiteral("Pret extras deja la data "), QStringLiteral("o_extragere_pret"));
}

// Both extractions stamp data_extragere_tva: once it is set, only its date is shown.
void TfrmClientFacturiInterne_pg::extrageOdata(const QString& doneText, const QString& function) {
    // The header is read again first, so that an extraction made meanwhile from another window or
    // station is noticed. Without it the VAT could be taken out of the prices twice.
    RefreshDoc();
    const Value when = header().value(QStringLiteral("data_extragere_tva"));
    if (!when.isNull()) {
        dialogs().message(doneText + when.asDateTime().date().toString(QStringLiteral("dd.MM.yyyy")));
        return;
    }
    // A database error is shown by the call and the steps below still run; they then show the
    // invoice with its prices as stored.
    callInvoiceFunction(function, true);
    rereadAll();
    // Comes after the re-read, since it compares the loaded lines with the loaded totals.
    CalcValFact();
}

void TfrmClientFacturiInterne_pg::valutaInLei() {
    if (!hasDocument()) return;
    const DocumentKey k = key();
    {
        BusyCursor busy;
        invoices::InvoiceService(conn()).currencyToLei(k);
    }
    // Prices, currency and totals were changed in the database, so all of what is on screen is out
    // of date until this point.
    rereadAll();
}

void TfrmClientFacturiInterne_pg::CalcValFact() {
    if (!hasDocument()) return;
    QList<InvoiceLine> ls;
    for (int r = 0; r < lines().recordCount(); ++r)
        ls.append({lines().valueAt(r, QStringLiteral("cant")).asDecimal(),
                   lines().valueAt(r, QStringLiteral("pret")).asDecimal(),
                   lines().valueAt(r, QStringLiteral("proc_tva")).asDecimal()});
    const Dataset& h = header();
    // The rounding follows the invoice's own date, not today's, so checking an old invoice gives
    // the same result whenever it is done.
    const QDate dataDoc = h.asDate(QStringLiteral("data_doc"));
    // the company's denomination is asked only when it decides the rounding
    const bool denominated =
        !invoices::roundingNeedsDenomination(dataDoc) || invoices::InvoiceService(conn()).denominated();
    // Compares the three stored totals with those computed from the lines. When the date alone
    // decides the rounding, the denomination is passed as true without a query.
    const invoices::TotalsCheck t = invoices::calcValFact({h.value(QStringLiteral("val_mon")).asDecimal(),
                                                           h.value(QStringLiteral("val_mon_marfa")).asDecimal(),
                                                           h.value(QStringLiteral("val_mon_tva")).asDecimal()},
                                                          ls, dataDoc, denominated);
    // The differences go only into the scratch row for display. Neither the header nor the lines
    // are corrected, and differences of zero mean that the stored totals agree with the lines.
    m_calcule->edit();
    m_calcule->setValue(QStringLiteral("dif_doc_calc"), t.difDoc);
    m_calcule->setValue(QStringLiteral("dif_marfa_calc"), t.difMarfa);
    m_calcule->setValue(QStringLiteral("dif_tva_calc"), t.difTva);
    m_calcule->setValue(QStringLiteral("val_doc_calc"), t.docSum);
    m_calcule->post();
}

// ----------------------------------------------------------------- partner articles

namespace {
// The partner's articles as the list shows them, and one of them by its key.
const QString kPartnerArticles =
    QStringLiteral("select pa.*, a.um, a.proc_tva, a.cod_art, a.detaliu_articol as detaliu_articol_art "
                   "from partener_articol pa join articol a on a.articol = pa.articol where pa.partener = :partener");
const QString kPartnerArticleList = kPartnerArticles + QStringLiteral(" order by pa.articol, pa.moneda");
// An article can stand in the partner's list once for each currency. The row in the wanted
// currency comes first, and a row without a currency counts as no match. With rows in EUR and Lei,
// asking for Lei gives the Lei row, while asking for USD gives the EUR row, the first in order.
const QString kPartnerArticleOfKey =
    kPartnerArticles + QStringLiteral(" and pa.articol = :articol "
                                      "order by coalesce(pa.moneda = :moneda, false) desc, pa.moneda limit 1");
QIR_SQL_STATEMENT("invoices", "frmArticolPartener_articol/typed article", kPartnerArticleOfKey)
} // namespace

TfrmArticolPartener_articol::TfrmArticolPartener_articol() : Form(QStringLiteral("frmArticolPartener_articol")) {
    setWindowTitle(QStringLiteral("Articole client"));
    m_ds = windowDataset(*this, QStringLiteral("dsArticolPartener"), kPartnerArticleList);
    auto* v = new QVBoxLayout(this);
    auto* grid = invoices::addGrid(this, QStringLiteral("gridArticolPartener"), m_ds, {}, true);
    v->addWidget(grid, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    addOkCancel(*this, buttons);
    v->addLayout(buttons);
}

void TfrmArticolPartener_articol::openOnPartner(const Value& partener) {
    // Closed first, so that the new partner takes effect when the statement is run again.
    m_ds->close();
    m_ds->setParam(QStringLiteral("partener"), partener);
    m_ds->open();
}

std::optional<PickedRow> TfrmArticolPartener_articol::pickRow(const PickParams& params) {
    // The window object is used again for later picks, so the choice from the previous one is
    // dropped before it is shown.
    m_chosen.reset();
    // the request's partner only: none handed, no article
    openOnPartner(params.partener.isNull() ? Value(QString()) : params.partener);
    const bool ok = showModal() == QDialog::Accepted;
    // The dataset is closed and its partner cleared after each use, so the next pick cannot begin
    // with the former partner's articles. The chosen row was already copied in done, so closing
    // loses nothing.
    m_ds->close();
    m_ds->setParam(QStringLiteral("partener"), Value());
    // Three ways to have no choice: the window was cancelled, nothing was stored, or OK was
    // pressed with no current row, which gives a row without fields.
    if (!ok || !m_chosen || m_chosen->fields().isEmpty()) return std::nullopt;
    return m_chosen;
}

std::optional<PickedRow> TfrmArticolPartener_articol::rowOfKey(const PickParams& params, const Value& key) {
    Connection* c = m_ds->connection();
    // Finds the row of an article typed by hand, without showing the window. Without a partner
    // there is no list to search, so nothing is returned, just as pickRow offers no article in
    // that case.
    if (!c || params.partener.isNull() || key.isNull()) return std::nullopt;
    const Result r = c->exec(kPartnerArticleOfKey, {{QStringLiteral("partener"), params.partener},
                                                    {QStringLiteral("articol"), key},
                                                    {QStringLiteral("moneda"), Value(params.moneda)}});
    if (r.rowCount() == 0) return std::nullopt;
    return PickedRow::of(r, 0);
}

void TfrmArticolPartener_articol::done(int r) {
    // The row is copied while the dataset is still open. pickRow closes it as soon as the window
    // returns, and by then the current row could no longer be read.
    if (r == QDialog::Accepted) m_chosen = PickedRow::of(*m_ds);
    Form::done(r);
}

} // namespace qir
