/*
 * Builds the editor window for client delivery notes in three generations: the newer one, the
 * older one that lists notes from a date, and a one-document variant of the older. A single
 * function turns the generation into a specification of fields, columns, pickers, menus and stock
 * commands, and the window's constructor passes it to the base editor and attaches the hooks run
 * at new header, at save and around stock work. The specification holds mainly small callbacks
 * that cast the base window back and call the methods below. Those methods share the header and
 * line datasets and a partner dataset that is reopened before its price policy is read. That
 * policy decides whether a line is priced from the partner's list, from the chosen stock lot or by
 * the price engine. Per-company lists switch on custody accounts, rebate lines, package steps and
 * similar behaviour.
 */
#include "delivery/FrmAVZ_C.h"
#include "app/families/HeaderBoxes.h"
#include "app/services/AppService.h"
#include "app/families/EditorStockViews.h"
#include "core/Session.h"
#include "delivery/FrmAVZ_C_Cauta.h"
#include "delivery/AvzContare.h"
#include "delivery/DeliveryService.h"
#include "delivery/copies/AvzCopies.h"
#include "delivery/generation/AvzGeneration.h"
#include "delivery/generation/AvzGenerationService.h"
#include "delivery/lines/AvzCodBare.h"
#include "delivery/lines/AvzLinesFrom.h"
#include "delivery/lines/AvzPreturi.h"
#include "delivery/stock/FrmOperareStocBaxare.h"
#include "app/families/DocPickSources.h"
#include "app/door/CreditInformationWindow.h"
#include "app/door/DocumentContracts.h"
#include "app/families/DocRules.h"
#include "app/families/PendingEdits.h"
#include "app/door/EdiTransmission.h"
#include "app/door/LinkedReceiptPrint.h"
#include "app/door/Pick.h"
#include "app/door/WindowContracts.h"
#include "app/door/WindowRegistry.h"
#include "app/door/keys/StockKeys.h"
#include "app/windows/FrmAlegeTipizat.h"
#include "app/windows/FrmProcedures.h"
#include "core/Dialogs.h"
#include "core/grid/GridWidget.h"
#include "core/report/ReportEngine.h"
#include "core/report/ReportLayout.h"
#include "core/report/ReportPreview.h"
#include "integrations/AvizExterne.h"
#include <QPushButton>
#include <utility>
#include <QCoreApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGroupBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <optional>

namespace qir {

namespace {

const QString kTip = QStringLiteral("AVZ_C");
// Compared letter for letter with the header's currency, so the stored text has to be exactly this
// for the rate 1 rule to apply.
const QString kLei = QStringLiteral("Lei");
const QString kCustodie = QStringLiteral("Custodie");
// A note of this sub-kind takes the purchase accounts of an article on its lines; the other
// sub-kinds take the expense accounts.
const QString kFaraFactura = QStringLiteral("Fara factura");

// texts of the notes
const QString kOperatNuSeAnuleaza = QStringLiteral("Document operat in stoc. Nu se anuleaza!");
const QString kDejaAnulat = QStringLiteral("Documentul este deja anulat...");
const QString kFaraDrept = QStringLiteral("Nu sunteti un emitent cu drept de schimbare punct de lucru pe document!");
const QString kFaraCurs = QStringLiteral("Completati cursul valutar al monedei la data documentului!");
const QString kCursLei = QStringLiteral("Avizul este in Lei: cursul %1 nu se pastreaza, se salveaza cursul 1.");
const QString kFaraPreturi =
    QStringLiteral("Acest client are politica de pret 'client' si nu are declarate preturi. Rezolvati si reluati!");
const QString kInhibata = QStringLiteral("Functia este inhibata, folositi meniul nou de Aviz !");

// The cast is unchecked. It holds because the specification whose callbacks use it is built only
// in the constructor of TfrmAVZ_C_, so the window handed to them is of that class.
TfrmAVZ_C_& avz(TDocEditorWindow& w) { return static_cast<TfrmAVZ_C_&>(w); }
const TfrmAVZ_C_& avz(const TDocEditorWindow& w) { return static_cast<const TfrmAVZ_C_&>(w); }
// Null, empty and blank-only text all count as missing here, which is wider than the isNull tests
// used elsewhere; a currency of two spaces is therefore replaced by the default at save.
bool emptyValue(const Value& v) { return v.isNull() || v.asString().trimmed().isEmpty(); }
// Only the test trims: a text with some content is kept with its blanks, while "" and "  " both
// become null.
Value orNull(const QString& s) { return s.trimmed().isEmpty() ? Value() : Value(s); }

// The note's documents made from it that stop the cancellation of its
// discharge: any document (newer editor), an invoice only (older editor).
QString madeFromNote(const TDocEditorWindow& w) {
    // The result is the refusal text itself, and an empty text lets the cancellation go on. The
    // generation changes both what counts as a dependent document and the wording.
    const bool older = avz(w).older();
    const QString doc = delivery::madeFromNote(w.conn(), w.key(), older);
    if (doc.isEmpty()) return {};
    return older ? QStringLiteral("Acest Aviz este sursa pentru  ") + doc +
                       QStringLiteral(",eliminati documentul emis si reluati anularea")
                 : QStringLiteral("Acest Aviz este sursa pentru ") + doc +
                       QStringLiteral(", eliminati documentul emis si reluati anularea!");
}

// What goes to the logistics provider must have left the stock, when the
// settings ask for it.
bool dsvStockGuard(TDocEditorWindow& w) {
    // There are two ways to stop: without a note the result is false and the command ends
    // silently, while an undischarged note throws its text to the operator. The flag tested is the
    // one for a complete discharge, so a partly discharged note is stopped too, but only when the
    // setting asks for the check.
    if (!w.hasDocument()) return false;
    if (delivery::stockCheckBeforePrint(w.conn()) && !w.header().asBool(QStringLiteral("da_nu_scazut_total_stoc")))
        throw UserError(QStringLiteral("Avizul nu este operat in stoc ! Nu se poate transmite."));
    return true;
}

// The current line's article in one of the stock windows.
void showNoteLineStock(TDocEditorWindow& w, KeyOf<CurrentStockWindow> window) {
    // The article comes from the current line, so an open line set with at least one row is
    // required; otherwise the command does nothing.
    if (w.hasDocument() && w.lines().isActive() && !w.lines().isEmpty()) showLineStock(w, window);
}

// Cancelling the discharge: a discharged note dated on or after the
// accounting close date (and the stock threshold, when there is one).
QString periodRefusal(const TDocEditorWindow& w) {
    const Dataset& h = w.header();
    const OperatorProfile& p = w.profile();
    const QDate data = h.asDate(QStringLiteral("data_doc"));
    const Value stoc = h.value(QStringLiteral("data_stoc"));
    // An invalid limit date switches its own test off. The two thresholds differ in strictness:
    // with a stock threshold on the 10th, a note dated the 10th and discharged the 10th is
    // refused, while the same note discharged the 11th passes, because the document date may equal
    // the threshold and the discharge date must be later than it.
    const bool allowed =
        !stoc.isNull() && (!p.gDataCOContabilitate.isValid() || data >= p.gDataCOContabilitate) &&
        (!p.gDataPragDoc.isValid() || (data >= p.gDataPragDoc && stoc.asDateTime().date() > p.gDataPragDoc));
    if (allowed) return {};
    const QString text = QStringLiteral("Operatiune refuzata! Avizul nu este operat sau este anterior perioadelor de "
                                        "blocare (contabila/stocuri)");
    return avz(w).older() ? text : text + QLatin1Char('!');
}

// Two levels of choice run through this function: the flag older covers both the older list window
// and the one-document window, and g itself is compared only where those two differ, as in name,
// loading mode and search. The order of the blocks matters where one extends or searches a list
// filled by an earlier one.
DocEditorSpec avzSpec(AvzGeneration g) {
    const bool older = g != AvzGeneration::Newer;
    DocEditorSpec s;
    // This name leaves the window: dischargeByOffer passes it on to the stock offer, so it is more
    // than a label.
    s.name = g == AvzGeneration::Newer   ? QStringLiteral("frmAVZ_C_")
             : g == AvzGeneration::Older ? QStringLiteral("frmAVZ_C")
                                         : QStringLiteral("frmAvz_C_UnDoc");
    s.caption = QStringLiteral(" Aviz Client");
    s.linesCaption = QStringLiteral(" Pozitii Aviz");
    s.tipDoc = kTip;
    s.helpPage = older ? QStringLiteral("frmClientAVZ.htm") : QStringLiteral("frmClientAVZ_C.htm");
    s.role = older ? ConnectionRole::ConQIR : ConnectionRole::PgConn;
    // Only this generation loads a list, with every note of the kind dated from :pDataS on. The
    // other two load one document, found by its key.
    if (g == AvzGeneration::Older) {
        s.mode = DocHeaderMode::ListFromDate;
        s.headerSql = QStringLiteral("select * from doc where tip_doc = 'AVZ_C' and data_doc >= :pDataS "
                                     "order by data_doc, tip_doc, nr_doc");
        s.workPointLimited = true;
    } else {
        s.mode = DocHeaderMode::OneDocument;
        s.headerSql = AppService::sqlDocumentHeader();
    }
    // The outer join keeps a line whose article has no row in articol; its two article codes are
    // then null. Lines come back in the order of their number, scv.
    if (!older)
        s.linesSql = QStringLiteral(R"(
select doc_poz.*, articol.cod_art, articol.cod_ean
  from doc_poz left outer join articol on doc_poz.articol = articol.articol
 where doc_poz.data_doc = :data_doc and doc_poz.tip_doc = :tip_doc and doc_poz.nr_doc = :nr_doc
 order by doc_poz.scv)");
    // Where a flag is written as older or !older, the same field is set up differently in the two
    // generations, so a change to such an entry has to be checked in both windows.
    s.headerFields = {{"data_doc", "DataDoc", false, false, older},
                      {"tip_doc", "TipDoc", true},
                      {"nr_doc", "NrDoc"},
                      {"tip_doc_fel", "Fel", older},
                      {"partener", "Partener"},
                      {"partener_punct_lucru", "PL Partener"},
                      {"emitent", "Emitent", true},
                      {"val_mon_marfa", "Marfa", true},
                      {"val_mon_tva", "TVA", true},
                      {"delegat_nume", "Nume"},
                      {"delegat_ci_serie", "CI Serie"},
                      {"delegat_ci_nr", "CI Numar"},
                      {"delegat_ci_eliberat", "CI Eliberat"},
                      {"data_expediere", "DataExpediere"},
                      {"transport_mijloc", "TransportMijloc"},
                      {"transport_nr", "TransportNr"},
                      {"eu_punct_lucru", "PunctLucru", older},
                      {"moneda", "Moneda"},
                      {"curs", "Curs"},
                      {"da_nu_emis_calculator", "PeCalculator", older},
                      {"banca", "Banca"},
                      {"cont_banca", "ContBanca"},
                      {"conts_doc", "ContDoc"},
                      {"conta_doc", "ContDoc analitic"},
                      {"data_emitere", "Emitere", true},
                      {"data_listare", "Listare", true},
                      {"data_anulare", "Anulare", older},
                      {"data_livrare", "Livrare", true},
                      {"data_scadenta", "Scadenta"},
                      {"data_edi", "EDI", !older},
                      {"data_doc_baza", "CreatDin data"},
                      {"tip_doc_baza", "CreatDin tip", older},
                      {"nr_doc_baza", "CreatDin nr"},
                      {"cod_obs", "CodObs"},
                      {"gr_doc", "GrDoc"},
                      {"magazie_sursa", "MagSursa"},
                      {"magazie_dest", "MagDest"},
                      {"data_stoc", "DataStoc", true},
                      {"da_nu_scazut_total_stoc", "ScazutComplet", true},
                      {"com_int", "Comanda"},
                      {"loc", "Loc"},
                      {"mod_livrare_marfa", "ModLivMarfa"},
                      {"transport", "Transportator"},
                      {"nr_obiect", "NrMasina"},
                      {"doc_la_partener", "NrCmdTransp"},
                      {"data_pvr", "DataConfirm"},
                      {"comisionar", "Comisionar", older},
                      {"obs_txt", "Obs", false, true}};
    if (!older) s.headerFields += QList<DocField>{{"data_inchidere", "Inchidere"}, {"destinatar", "Destinatar"}};
    // the older window's captions (an asterisk marks a caption only: nothing is enforced by it)
    if (older) {
        // Static, so the table is built once, at the first call, and then reused by later windows.
        static const QHash<QString, const char*> kOlderCaptions = {{"data_doc", "*Data"},
                                                                   {"nr_doc", "*NrDoc"},
                                                                   {"partener", "*Partener"},
                                                                   {"moneda", "*Moneda"},
                                                                   {"transport", "*Transportator"},
                                                                   {"data_pvr", "*DataConfirmare"},
                                                                   {"doc_la_partener", "*NrCdaTransportator"},
                                                                   {"magazie_sursa", "*Mag_S"},
                                                                   {"magazie_dest", "*Mag_D"}};
        // The loop takes each field by reference and changes its caption in place; fields not in
        // the table keep the caption given above.
        for (DocField& f : s.headerFields)
            if (const auto it = kOlderCaptions.constFind(f.field); it != kOlderCaptions.constEnd())
                f.caption = QString::fromLatin1(it.value());
    }
    // the note's scanning: begun by "Incepe", ended by the scans' check
    if (!older)
        s.headerFields += QList<DocField>{{"data_incepe_scanare", "dataIncep", true}, {"data_sf_scanare", "dataSf", true}};
    s.lineColumns = {{"scv", "Scv", 4},
                     {"articol", "Articol", 26},
                     {"cant", "Cant", 9},
                     {"pret", "Pret", 10},
                     {"um", "UM", 5},
                     {"detaliu_articol", "DetaliuArticol", 16},
                     {"conts", "Conts", 7},
                     {"conta", "Conta", 8},
                     {"conts_venit", "ContsVenit", 7},
                     {"conta_venit", "ContaVenit", 8},
                     {"nr_um_ambalare", "NrUmAmbalare", 6},
                     {"com_int", "ComInt", 10},
                     {"gr_chelt_ven_postc", "GrCheltVenPostc", 10},
                     {"nr_obiect", "NrObiect", 8},
                     {"loc", "Loc", 8},
                     {"lot", "Lot", 8},
                     {"data_expirare", "DataExpirare", 10},
                     {"nr_pachete", "NrPachete", 5},
                     {"locatie_magazie", "LocatieMagazie", 8},
                     {"tip_tratare_tva", "TipTratareTva", 8},
                     {"proc_tva", "ProcTVA", 6},
                     {"proc_discont_emitent", "%Discont", 6},
                     {"proc_adaos", "ProcAdaos", 6},
                     {"awb", "AWB", 8},
                     {"data_doc_initial", "DataDocInitial", 10},
                     {"tip_doc_initial", "TipDocInitial", 7},
                     {"nr_doc_initial", "NrDocInitial", 10},
                     {"detaliu_text", "DetaliuText", 16}};
    // cod_art and cod_ean are not columns of doc_poz: they come from the join in the newer line
    // query, so these entries and that query have to change together.
    if (!older)
        s.lineColumns += QList<DocColumn>{{"pret_vanz_lei_initial", "PretVanzLeiInitial", 10, true},
                                          {"cod_art", "CodArt", 10, true},
                                          {"cod_ean", "CodEan", 13, true},
                                          // written by the launches and the outside services: shown only
                                          {"cant_exceptata_la_lansare", "CantExceptataLaLansare", 10, true},
                                          {"doc_poz_id_ext_serviciu", "", 12, true}};
    // The stock button is attached by field name and not by position, so the columns can be
    // reordered freely, but a renamed scv column would lose it without any error.
    for (DocColumn& c : s.lineColumns) {
        if (c.field == QLatin1String("scv")) c.button = [](TDocEditorWindow& w) { avz(w).pickFromStock(); };
    }
    // Fixed starting values. Those that depend on the operator or the day are set by
    // newHeaderDefaults. Currency and rate start as a matching pair, the same pair that
    // beforeHeaderPost enforces.
    s.newHeader = {{"jurnal", Value(QStringLiteral("Clienti"))},
                   {"moneda", Value(kLei)},
                   {"curs", Value(Decimal(1))},
                   {"da_nu_nevoi_firma", Value(false)}};
    // The older editor gets no starting sub-kind here; there the work point picker fills it from
    // the destination warehouse.
    if (!older) s.newHeader.prepend({QStringLiteral("tip_doc_fel"), Value(QStringLiteral("Urmeaza factura"))});
    s.lockState = !older;
    s.closeText = older ? CloseText::ApasatiCommit : CloseText::TastatiCommit;
    s.closeWatch = older ? DocWatch::HeaderOnly : DocWatch::LinesAndHeader;
    s.guardText =
        older ? QStringLiteral("Tastati Commit sau RollBack") : QStringLiteral("Tastati Commit sau RollBack..");
    s.refreshHeaderAfterLine = true;

    // --- header pickers
    using C = CopyWhen;
    // the partner is written by its after-step, which first reads what the former partner filled
    DocPicker partner = headerPicker("partener", win::TfrmPartener, {});
    // The picker has an empty copy list, so the header still holds the former partner when this
    // runs. The order is essential: first read what the former partner supplied, then write the
    // new one, then replace the defaults.
    partner.after = [older](TDocEditorWindow& w, const PickedRow& src) {
        Dataset& h = w.header();
        const QDate data = h.asDate(QStringLiteral("data_doc"));
        const Value former = h.value(QStringLiteral("partener"));
        // With no former partner the map stays empty, so no header value is taken for one filled
        // by an earlier choice. Both sets of defaults are read with the same date and currency,
        // which makes them comparable.
        const QHash<QString, Value> was =
            former.isNull() ? QHash<QString, Value>{}
                            : delivery::partnerHeaderDefaults(w.conn(), former, data, h.value(QStringLiteral("moneda")));
        h.setValue(QStringLiteral("partener"), src.value(QStringLiteral("partener")));
        // the partner's defaults as the database's generations write them
        const QHash<QString, Value> d = delivery::partnerHeaderDefaults(w.conn(), h.value(QStringLiteral("partener")),
                                                                        data, h.value(QStringLiteral("moneda")));
        if (older) {
            // the partner's delegate, transport, delivery mode and term (what the former partner filled
            // emptied where it has none); currency and work point kept
            docrules::replacePartnerDefaults(h, was, d,
                                             {"delegat_nume", "delegat_ci_serie", "delegat_ci_nr", "delegat_ci_eliberat",
                                              "transport_mijloc", "transport_nr", "mod_livrare_marfa", "data_scadenta"});
        } else {
            // A work point belongs to one partner, so the one chosen for the former partner cannot
            // stay.
            h.setValue(QStringLiteral("partener_punct_lucru"), Value());
            // the partner's currency at the rate of the note's date (an empty rate and the text without one)
            docrules::partnerCurrency(h, d, kFaraCurs);
            // This is the dataset that policy() reads. It is closed before its parameters change
            // and opened with a null work point, in step with the field just emptied.
            Dataset& p = avz(w).dsPartener();
            p.close();
            p.setParam(QStringLiteral("partener"), h.value(QStringLiteral("partener")));
            p.setParam(QStringLiteral("partener_punct_lucru"), Value());
            p.open();
        }
        // its default bank account, replacing the former partner's (emptied when it has none)
        h.setValue(QStringLiteral("banca"), d.value(QStringLiteral("banca")));
        // A key missing from the map gives a null value, and that is written as well, so the
        // former partner's account never remains beside the new partner.
        h.setValue(QStringLiteral("cont_banca"), d.value(QStringLiteral("cont_banca")));
    };
    DocPicker workPoint =
        workPointPicker(win::TfrmPartenerPunctLucru, {{"partener_punct_lucru", "partener_punct_lucru"}});
    if (older) {
        // the work point's warehouse makes a custody note
        workPoint.copy +=
            QList<DocCopy>{{"comisionar", "comisionar", C::SourceNotEmpty}, {"magazie_pl", "magazie_dest"}};
        // Runs after the copy, so it reads the destination warehouse just written. A work point
        // with a warehouse gives "Custodie", one without gives "Urmeaza factura", and the sub-kind
        // that stood there before is replaced. The choice matters later, since custodyAccounts
        // acts only on custody notes.
        workPoint.after = [](TDocEditorWindow& w, const PickedRow&) {
            Dataset& h = w.header();
            h.setValue(QStringLiteral("tip_doc_fel"), emptyValue(h.value(QStringLiteral("magazie_dest")))
                                                          ? QStringLiteral("Urmeaza factura")
                                                          : kCustodie);
        };
    }
    // No fields are copied by the picker itself: the currency has to wait until its rate is known,
    // or the note could end up with a new currency at the old rate.
    DocPicker moneda = headerPicker("moneda", win::TfrmMoneda, {});
    // "Lei" at 1; a foreign currency at its rate of the note's date; without
    // one the note keeps its currency and rate, and the operator is told
    moneda.after = [](TDocEditorWindow& w, const PickedRow& src) {
        Dataset& h = w.header();
        const QString m = src.value(QStringLiteral("moneda")).asString();
        // The rate is looked up only for a foreign currency, on the date of the note and not of
        // today. takeCurrency receives the currency and rate together, with the text to show when
        // there is no rate.
        const Value curs =
            m == kLei ? Value(Decimal(1)) : delivery::exchangeRate(w.conn(), m, h.value(QStringLiteral("data_doc")));
        docrules::takeCurrency(h, m, curs, kFaraCurs);
    };
    // Built for both generations but added to the picker list only in the newer one, further down.
    DocPicker pl = headerPicker("eu_punct_lucru", win::TfrmEu_punct_lucru, {{"eu_punct_lucru", "eu_punct_lucru"}});
    // An empty text means the picker may open; any other text is shown as the refusal. The right
    // is read from the operator's profile at each attempt.
    pl.refuse = [](const TDocEditorWindow& w) { return w.profile().gDaNuSchimbarePL ? QString() : kFaraDrept; };
    // the older window numbers a new note as the chosen warehouse gives it
    // (the number shown before the save; the save numbers it again)
    DocPicker sourceWarehouse = headerPicker("magazie_sursa", win::TfrmMagazie, {{"magazie", "magazie_sursa"}});
    if (older) {
        // Both the chosen and the cancelled outcome refresh the number. previewNumber itself
        // ignores notes that are not new, so an existing note keeps its number.
        sourceWarehouse.after = [](TDocEditorWindow& w, const PickedRow&) { avz(w).previewNumber(); };
        sourceWarehouse.afterCancel = [](TDocEditorWindow& w) { avz(w).previewNumber(); };
    }
    // The order's location is treated differently by generation: the older editor fills it only
    // when the field is empty and keeps a location already typed, while the newer one overwrites
    // it.
    s.pickers = {
        partner,
        workPoint,
        moneda,
        headerPicker("delegat_nume", win::TfrmDelegat,
                     {{"nume", "delegat_nume"},
                      {"ci_serie", "delegat_ci_serie"},
                      {"ci_nr", "delegat_ci_nr"},
                      {"ci_elib", "delegat_ci_eliberat"},
                      {"transport_mijloc", "transport_mijloc"},
                      {"transport_nr", "transport_nr"}}),
        subKindPicker(), // the sub-kinds of the note's kind
        partnerRowsPicker("cont_banca", win::TfrmPartener_Banca, {{"banca", "banca"}, {"cont_banca", "cont_banca"}}),
        headerPicker("conta_doc", win::TfrmConta, {{"conts", "conts_doc"}, {"conta", "conta_doc"}}),
        headerPicker("cod_obs", win::TfrmObs, {{"cod_obs", "cod_obs"}}),
        headerPicker("gr_doc", win::TfrmGrDoc, {{"gr_doc", "gr_doc"}}),
        sourceWarehouse,
        headerPicker("magazie_dest", win::TfrmMagazie, {{"magazie", "magazie_dest"}}),
        headerPicker("com_int", win::TfrmCom_int,
                     {{"com_int", "com_int"}, {"loc", "loc", older ? C::TargetEmpty : C::Always}}),
        headerPicker("loc", win::TfrmLoc, {{"loc", "loc"}}),
        headerPicker("mod_livrare_marfa", win::TfrmModLivrareMarfa, {{"mod_livrare_marfa", "mod_livrare_marfa"}}),
        headerPicker("transport", win::TfrmDiscountAlteTransport, {{"transport", "transport"}}),
        headerPicker("nr_obiect", win::TfrmObiect_urm_chelt, {{"nr_obiect", "nr_obiect"}}),
        commissionAgentPicker("comisionar", {{"emitent", "comisionar"}}),
    };
    if (!older)
        s.pickers += QList<DocPicker>{pl, headerPicker("destinatar", win::TfrmPartener, {{"partener", "destinatar"}})};

    // --- line pickers (Scv is the kind's own button); the article by the
    // partner's policy
    DocPicker art;
    art.part = DocPart::Lines;
    art.field = QStringLiteral("articol");
    // Choosing an article takes three steps that must agree on the partner's policy: refuse, then
    // pick the window, then fill the line. Each calls policy() anew, so each works from the
    // partner now in the header.
    art.refuse = [](const TDocEditorWindow& w) { return avz(w).articleRefusal(); };
    art.request = [](TDocEditorWindow& w) { return avz(w).articleRequest(); };
    art.after = [](TDocEditorWindow& w, const PickedRow& chosen) { avz(w).afterArticlePick(chosen); };
    s.pickers += art;
    // The same copy list serves the pickers on both conts and conta, so choosing from either field
    // writes the account together with its analytic part and the two cannot drift apart.
    const QList<DocCopy> cont{{"conts", "conts"}, {"conta", "conta"}, {"gr_chelt_ven_postc", "gr_chelt_ven_postc"}};
    const QList<DocCopy> contVenit{{"conts", "conts_venit"}, {"conta", "conta_venit"}};
    DocPicker loc = linePicker("loc", win::TfrmLoc, {{"loc", "loc"}});
    // Here the order is filled only when the line has none, while the order picker below always
    // brings its location with it: the order rules over the location, not the reverse.
    if (!older) loc.copy += DocCopy{"com_int", "com_int", C::TargetEmpty};
    DocPicker obiect = linePicker("nr_obiect", win::TfrmObiect_urm_chelt, {{"nr_obiect", "nr_obiect"}});
    // Only gaps are filled, so an order or location entered on the line earlier is kept.
    if (older) obiect.copy += QList<DocCopy>{{"loc", "loc", C::TargetEmpty}, {"com_int", "com_int", C::TargetEmpty}};
    s.pickers += QList<DocPicker>{
        linePicker("com_int", win::TfrmCom_int, {{"com_int", "com_int"}, {"loc", "loc"}}),
        linePicker("conts", win::TfrmConta, cont),
        linePicker("conta", win::TfrmConta, cont),
        linePicker("conts_venit", win::TfrmConta, contVenit),
        linePicker("conta_venit", win::TfrmConta, contVenit),
        linePicker("detaliu_articol", win::TfrmDetaliu_articol, {{"detaliu_articol", "detaliu_articol"}}),
        linePicker("gr_chelt_ven_postc", win::TfrmGr_Chelt_Ven_Postc, {{"gr_chelt_ven_postc", "gr_chelt_ven_postc"}}),
        loc,
        linePicker("tip_doc_initial", win::TfrmContract,
                   {{"data_doc", "data_doc_initial"}, {"tip_doc", "tip_doc_initial"}, {"nr_doc", "nr_doc_initial"}}),
        linePicker("nr_doc_initial", win::TfrmContract,
                   {{"data_doc", "data_doc_initial"}, {"tip_doc", "tip_doc_initial"}, {"nr_doc", "nr_doc_initial"}}),
        obiect,
        linePicker("nr_um_ambalare", win::TfrmDiscount_alte_ambalare, {{"nr_um_ambalare", "nr_um_ambalare"}}),
        linePicker("um", win::TfrmUm, {{"um", "um"}}),
    };
    if (!older)
        s.pickers += QList<DocPicker>{
            linePicker("proc_tva", win::TfrmTVA, {{"proc_tva", "proc_tva"}}),
            linePicker("tip_tratare_tva", win::TfrmTipTratareTVA, {{"tip_tratare_tva", "tip_tratare_tva"}})};

    // --- stock
    s.stock.directCaption = older ? QStringLiteral(" Operare Stoc") : QStringLiteral("Operare Stoc");
    s.stock.cancelCaption = older ? QStringLiteral(" Anulare Operare Stoc") : QStringLiteral("Anulare Operare Stoc");
    // The older editor keeps the command but answers it with a message; it discharges through the
    // offer instead. dischargeByDatabase is thus reached from this command only in the newer
    // editor.
    if (older)
        s.stock.direct = [](TDocEditorWindow&) { throw UserError(kInhibata); };
    else
        s.stock.direct = [](TDocEditorWindow& w) { avz(w).dischargeByDatabase(); };
    s.stock.offerCaption = older ? QStringLiteral(" Operare Stoc cu Oferta") : QStringLiteral("Operare Stoc cu Oferta");
    s.stock.offer = [](TDocEditorWindow& w) { avz(w).dischargeByOffer(); };
    // Two independent refusals of a cancelled discharge: documents already made from the note, and
    // closed periods. Each function returns an empty text when it has no objection.
    s.stock.cancelRefusals = {{{}, {}, madeFromNote}, {{}, {}, periodRefusal}};

    s.menuCaption = older ? QStringLiteral(" MenuAviz") : QStringLiteral("Menu");
    // The flag after the caption decides whether the check for pending edits runs before the
    // command. Entries with false have to look after an unfinished edit themselves, so switching a
    // flag changes what state the callback may find.
    s.menu = {{QStringLiteral("&Anulare Document Fiscal"), true, [](TDocEditorWindow& w) { avz(w).cancelNote(); }}};
    if (!older)
        s.menu.append({QStringLiteral("Import Pozitii Aviz"), true, [](TDocEditorWindow& w) {
                           if (!w.hasDocument()) return;
                           const DocumentKey k = w.key();
                           contractOf<ClipboardLinesWindow>(win::TfrmImportDocPozFromClipBoard)
                               .openOnDocument({k.dataDoc, k.tipDoc, k.nrDoc, 0, {}}, QStringLiteral("frmAvz_C_"),
                                               [&w] {
                                                   // The header is read again first, since imported
                                                   // lines can change what it shows. The lines are
                                                   // reopened only when they are open and not being
                                                   // edited, because closing them would interrupt the
                                                   // edit.
                                                   w.refreshHeader();
                                                   if (w.lines().isActive() && !w.lines().isEditing()) {
                                                       w.lines().close();
                                                       w.lines().open();
                                                   }
                                               });
                       }});
    if (!older) { // lines from a spreadsheet, on the session that stages the sheet
        s.menu.append(
            {QStringLiteral("Import Pozitii Aviz din Excel"), true, [](TDocEditorWindow& w) {
                 if (!w.hasDocument()) return;
                 // The import starts only on a note without lines, so staged rows are never mixed
                 // with lines entered by hand.
                 if (!w.lines().isEmpty()) {
                     dialogs().message(QStringLiteral("Pentru import, avizul nu trebuie sa aiba deja pozitii!"));
                     return;
                 }
                 // False means that nothing was staged, and the command ends without a message of
                 // its own.
                 if (!contractOf<SheetImportWindow>(win::TfrmImportDocPozFromExcel)
                          .stageSheetInto(QStringLiteral("temp_importdocpozexcel")))
                     return;
                 try {
                     BusyCursor busy;
                     // The connection is asked for by role and not taken from conn(): the import
                     // has to read the staged rows on the session where the sheet window put them.
                     const bool done = delivery::importStagedLines(*w.roleConnection(ConnectionRole::PgConn),
                                                                   w.profile().gEmitent, w.key());
                     // Both sets are read again whether or not the import reports success, but the
                     // success message depends on its result. A database error skips the rereading
                     // and shows the server's text after "Import nerealizat!". Other kinds of
                     // error are not caught here.
                     w.refreshHeader();
                     w.lines().refresh();
                     if (done) dialogs().message(QStringLiteral("Import realizat!"));
                 } catch (const DbError& e) {
                     dialogs().message(QStringLiteral("Import nerealizat!") + e.message(), MessageKind::Error);
                 }
             }});
        s.menu.append(
            {QStringLiteral("Import pozitii Document"), true, [](TDocEditorWindow& w) {
                 if (!w.hasDocument()) return;
                 const DocumentKey k = w.key();
                 // The window is first pointed at the note and then shown modally; the rereading
                 // below therefore happens after it has closed.
                 contractOf<DocumentSideWindow>(win::TfrmImportPoz).openOn({k.dataDoc, k.tipDoc, k.nrDoc, 0, {}});
                 windowOf(win::TfrmImportPoz).showModal();
                 w.refreshHeader(); // whatever the outcome
                 w.lines().refresh();
             }});
    }
    if (!older) { // the despatch advice by EDI
        s.menu.append({QStringLiteral("Trimite Aviz prin EDI Net"), true, &avizext::trimiteEdinet});
        s.menu.append({QStringLiteral("Trimite Aviz prin EDI Expert Supplier(Conector)"), true,
                       &avizext::trimiteExpertSupplierConector});
        s.menu.append(
            {QStringLiteral("Trimite Aviz prin EDI Expert Supplier (Api)"), true, &avizext::trimiteExpertSupplierApi});
        s.menu << EdiTransmission::docProcessCommand(QStringLiteral("Trimite Aviz prin DocProcess"))
               << EdiTransmission::docProcessPreviewCommand(QStringLiteral("VizualizareFisierXMLDocProcess"));
    }
    s.menu.append({QStringLiteral("&Stergere data listare Aviz (pentru utilizatori autorizati)"), false,
                   [](TDocEditorWindow& w) { avz(w).clearListingDate(); }});
    if (!older)
        s.menu.append({QStringLiteral("Alte Contari"), false, [](TDocEditorWindow& w) { avz(w).alteContari(); }});
    ConsignmentNotes::addMenuEntries(s.menu, QStringLiteral("AVZ_C"), older);
    if (older)
        s.menu.append({QStringLiteral("&Help"), false, [](TDocEditorWindow&) {
                           dialogs().message(QStringLiteral("Functie in curs de elaborare..."));
                       }});
    s.commands.append(DocumentSideWindow::command(QStringLiteral("GreutatiArticole"), win::TfrmGreutatePoz));
    s.commands.append(CreditInformationWindow::command(older ? QStringLiteral(" LimitaCreditare")
                                                             : QStringLiteral("Limita Creditare")));
    // the delivery order to the provider that keeps the stock
    if (!older) {
        s.commands.append({QStringLiteral("Ext Stoc EKOL"), true, &avizext::extStocEkol});
        // Wrapped in a lambda because the function takes a second argument, which the older
        // editor's command sets to true and this one leaves at its default.
        s.commands.append(
            {QStringLiteral("Ext Stoc Cargo Part"), true, [](TDocEditorWindow& w) { avizext::extStocCargoPart(w); }});
        s.commands.append({QStringLiteral("Ext Stoc DSV"), true, [](TDocEditorWindow& w) {
                               if (dsvStockGuard(w)) avizext::extStocDsv(w);
                           }});
        s.menu.append({QStringLiteral("ExportExcelDSV"), true, [](TDocEditorWindow& w) {
                           if (dsvStockGuard(w)) avizext::exportExcelDsv(w);
                       }});
    } else {
        s.commands.append({QStringLiteral(" ExternalizareStoc"), true,
                           [](TDocEditorWindow& w) { avizext::extStocCargoPart(w, true); }});
        // the price menu (its own guard and stage test) and the line copy
        s.commands << DocCommand{QStringLiteral(" ModificarePret"), false, &avzpret::modificarePret}
                   << DocCommand{QStringLiteral("&DuplicarePozitie"), false, &avzpret::duplicarePozitie};
    }
    if (!older) // the price menu Menu3 and its percentage panel (its own guard and stage test)
        s.commands << DocCommand{QStringLiteral("Modificare Pret"), false, &avzpret::modificarePret};
    // the posting dialogs, after the guard (lines, then header)
    s.commands.append({older ? QStringLiteral(" ContareAviz") : QStringLiteral("Contare"), true,
                       [](TDocEditorWindow& w) { avz(w).contare(); }});
    s.commands.append({older ? QStringLiteral(" Postcalcul") : QStringLiteral("Postcalcul"), true,
                       [](TDocEditorWindow& w) { avz(w).postcalcul(); }});
    // printing: each command makes its own checks in its own order
    auto print = [&s](const char* caption, void (TfrmAVZ_C_::*run)()) {
        // The helper refers to s only while the specification is being built. The stored command
        // captures just the member pointer, by value, so nothing kept after the return points to
        // the local s.
        s.commands.append({QString::fromLatin1(caption), false, [run](TDocEditorWindow& w) { (avz(w).*run)(); }});
    };
    if (!older) {
        s.commands.append(
            {QStringLiteral("DetaliiLivrare"), false, [](TDocEditorWindow& w) { avz(w).deliveryDetails(); }});
        print("Print", &TfrmAVZ_C_::printByService);
        print("Preview", &TfrmAVZ_C_::previewByService);
        print("ClientMail", &TfrmAVZ_C_::clientMail);
        print("DeclConformitate", &TfrmAVZ_C_::declConformitate);
    } else {
        s.commands.append({QStringLiteral("Adr"), false, [](TDocEditorWindow& w) { avz(w).deliveryDetails(); }});
        // The constructor finds this button and the two captioned "Print DeclConf" and "Print
        // Transfer" by the name "cmd_" plus the caption, to give them tool tips. A caption changed
        // here only would lose its tip without any error.
        s.commands.append({QStringLiteral("Print Aviz"), false, [](TDocEditorWindow& w) { avz(w).printNote(); }});
        s.commands.append({QStringLiteral("Preview"), false, [](TDocEditorWindow& w) { avz(w).printNote(true); }});
        print("Print DeclConf", &TfrmAVZ_C_::declConformitate);
        print("Print Transfer", &TfrmAVZ_C_::printTransfer);
        print("Print", &TfrmAVZ_C_::printOlderByService);
    }
    // lines from a client order, from the partner's sales history and from a tender's items
    s.menu << DocCommand{QStringLiteral("&Generare Aviz din Comanda Client"), true, &avzlines::generareDinComanda}
           << DocCommand{QStringLiteral("Generare Aviz din Istoric Vanzari"), true, &avzlines::generareDinIstoric}
           << DocCommand{QStringLiteral("Generare Aviz din Licitatii"), true, &avzlines::generareDinLicitatii};
    // lines from bar codes collected for the note; the note's scanning
    s.menu << DocCommand{QStringLiteral("Generare pozitii Aviz"), true, &avzcodbare::verificareCodBare};
    // Groups are keyed by the caption of the entry, so the text here has to match the one in the
    // menu letter for letter.
    s.menuGroups.insert(QStringLiteral("Generare pozitii Aviz"), QStringLiteral("VerificareArticole_CodBare"));
    if (!older)
        s.commands << DocCommand{QStringLiteral("Incepe"), false, &avzcodbare::incepeScanare}
                   << DocumentSideWindow::command(QStringLiteral("Scanari"), win::TfrmVerifStocTerminaleMobile);
    // the note's stock views: what the note asks against the warehouse's stock,
    // the mobile terminals' scans, the current line's article in stock
    s.commands.append(
        {older ? QStringLiteral("Oferta Stoc") : QStringLiteral("OfertaStoc"), false, [](TDocEditorWindow& w) {
             if (w.hasDocument()) showDocumentAvailability(w, win::TfrmOfertaStoc);
         }});
    if (!older) {
        s.commands << DocumentSideWindow::command(QStringLiteral("Verif cu Terminale Mobile"),
                                                  win::TfrmVerifStocTerminaleMobile);
        // the stock by lot and expiry date against what the note asks; refused over a pending edit
        s.commands.append({QStringLiteral("OfertaStocCumulatPeLot"), false, [](TDocEditorWindow& w) {
                               if (!w.hasDocument() || !noPendingEdit(w, QStringLiteral("Tastati Commit sau RollBack")))
                                   return;
                               showDocumentAvailability(w, win::TfrmOfertaStocCumulatPeLotDataExpirare);
                           }});
    }
    s.menu.append({QStringLiteral("Stoc Curent"), false,
                   [](TDocEditorWindow& w) { showNoteLineStock(w, win::TfrmQZ_Stoc_Curent); }});
    // the stock sheet of the current line's article in the note's warehouse
    // (the destination, else the source), shown without waiting
    s.menu.append(
        {QStringLiteral("Fisa Titlu"), false, [](TDocEditorWindow& w) { showNoteLineStock(w, win::TfrmQZFisa_mag); }});
    // the goods receipt generated from the note, printed by the receipt's own print
    s.menu.append({older ? QStringLiteral("Print NIR") : QStringLiteral("NIR"), false, [older](TDocEditorWindow& w) {
                       // A false result from the print means that no receipt was found for the
                       // key, and only then is the operator told so.
                       if (!w.hasDocument()) return;
                       if (!contractOf<LinkedReceiptPrint>(win::TfrmFurnizor_Nir_Asociat).printFirstReceiptOf(w.key()))
                           dialogs().message(older ? QStringLiteral("Nu exista NIR asociat acestei facturi")
                                                   : QStringLiteral("Nu exista NIR asociat acestui aviz"));
                   }});
    // the other listings of the note, in a popup of their own
    s.commands.append({QStringLiteral("AlteListari"), true, [](TDocEditorWindow& w) { avz(w).alteListari(); }});
    // the discharge by whole boxes
    if (!older) s.commands.append({QStringLiteral("Operare Stoc Baxare"), true, &avzstock::operareStocBaxare});
    // notes made from this one, corrections of its lines
    s.menu << DocCommand{QStringLiteral("&Copiere Aviz"), true,
                         [](TDocEditorWindow& w) { avzcopies::copiere(w, false); }}
           << DocCommand{QStringLiteral("Copiere Aviz in &Rosu"), true,
                         [](TDocEditorWindow& w) { avzcopies::copiere(w, true); }};
    if (!older)
        s.menu << DocCommand{QStringLiteral("Generare Aviz de Retur pe Loturi"), true, &avzcopies::returPeLoturi}
               << DocCommand{QStringLiteral("Corectare cantitate pe o pozitie din aviz"), true,
                             &avzcopies::corectareCantitate}
               << DocCommand{QStringLiteral("Reoperare in stoc a unei pozitii din aviz"), true,
                             &avzcopies::reoperareInStoc}
               << DocCommand{QStringLiteral("Lista Facturi Emise"), false, &avzcopies::listaFacturiEmise};
    // the note's lines in the lines export window (both editors)
    s.menu << DocCommand{QStringLiteral("ExportExcel"), true, [](TDocEditorWindow& w) {
                             if (!w.hasDocument()) return;
                             pick({win::TfrmFactCI_ExportExcel, {.document = w.key()}});
                         }};
    // The same caption-keyed grouping as above; the loop below adds three entries that exist only
    // in the newer menu.
    s.menuGroups.insert(QStringLiteral("ExportExcel"), QStringLiteral("Alte Functiuni"));
    // the corrections of a line and the DSV delivery list sit in the sub-menu "Alte Functiuni"
    if (!older)
        for (const char* c : {"Corectare cantitate pe o pozitie din aviz", "Reoperare in stoc a unei pozitii din aviz",
                              "ExportExcelDSV"})
            s.menuGroups.insert(QString::fromLatin1(c), QStringLiteral("Alte Functiuni"));
    // the goods receipt made from the note, and the note laid out as a receipt
    if (!older)
        s.menu << DocCommand{QStringLiteral("&Listare Nir Asociat"), false,
                             [](TDocEditorWindow& w) { avz(w).listareNirAsociat(); }}
               << DocCommand{QStringLiteral("Listare Aviz ca NIR"), false,
                             [](TDocEditorWindow& w) { avz(w).listareAvizCaNir(); }};
    else
        s.menu << DocCommand{QStringLiteral("&Listare Nir"), false,
                             [](TDocEditorWindow& w) { avz(w).listareNirLocal(); }};
    // the documents the note issues in the company's own books
    s.commands.append(
        {older ? QStringLiteral(" Emitere NIR") : QStringLiteral("Emitere NIR"), true, &avzgen::emitereNir});
    if (!older)
        s.menu << DocCommand{QStringLiteral("Emitere BC din Aviz"), true, &avzgen::emitereBc}
               << DocCommand{QStringLiteral("Emitere Transfer in Magazia Destinatie"), true, &avzgen::emitereTransfer};
    s.menu.append(
        {older ? QStringLiteral("Emitere NP,BC") : QStringLiteral("Emitere NP, BC"), true, &avzgen::emitereNpBc});
    // the search of the generation (the one-document window has none)
    if (g == AvzGeneration::Newer)
        s.commands.append(
            {QStringLiteral("Cautare"), true, [](TDocEditorWindow&) { form<TfrmAVZ_C_Cauta_>().showForm(); }});
    else if (g == AvzGeneration::Older)
        s.commands.append(
            {QStringLiteral(" CautareAviz"), true, [](TDocEditorWindow&) { form<TfrmAVZ_C_Cauta>().showForm(); }});
    return s;
}

} // namespace

QIR_REGISTER_WINDOW(TfrmAVZ_C_)
QIR_REGISTER_WINDOW(TfrmAVZ_C)
QIR_REGISTER_WINDOW(TfrmAvz_C_UnDoc)

AvzCompanyLists& AvzCompanyLists::get() {
    // One set of lists for the whole program, created at the first call. It is returned by
    // non-const reference, so a change made through it is seen by every company test in the open
    // windows.
    static AvzCompanyLists lists;
    return lists;
}

// Without a generation the window is the newer editor.
TfrmAVZ_C_::TfrmAVZ_C_(QWidget* parent) : TfrmAVZ_C_(AvzGeneration::Newer, parent) {}

// The base is constructed before the members, so the specification has to be built from the
// parameter: m_gen has no value yet at that point.
TfrmAVZ_C_::TfrmAVZ_C_(AvzGeneration generation, QWidget* parent)
    : TDocEditorWindow(avzSpec(generation), parent), m_gen(generation) {
    setWindowTitle(QStringLiteral("Aviz Client"));
    // the header's boxes: the value, the dispatch, the dates and the stock
    const auto fields = [](std::initializer_list<const char*> l) {
        QStringList out;
        for (const char* f : l) out << QString::fromLatin1(f);
        return out;
    };
    putHeaderInBoxes(*this,
                     {{QStringLiteral(" Valoare "), fields({"val_mon_marfa", "val_mon_tva"})},
                      {QStringLiteral(" Date privind Expeditia "),
                       fields({"delegat_nume", "delegat_ci_serie", "delegat_ci_nr", "delegat_ci_eliberat",
                               "data_expediere", "transport_mijloc", "transport_nr"})},
                      {QStringLiteral(" Data "), fields({"data_emitere", "data_listare", "data_anulare", "data_livrare",
                                                         "data_scadenta", "data_edi", "data_inchidere"})},
                      {QStringLiteral(" Stoc "),
                       fields({"magazie_sursa", "magazie_dest", "data_stoc", "da_nu_scazut_total_stoc"})}});
    // the older editor's print images name in full what they print
    for (const auto& [caption, hint] :
         {std::pair{"cmd_Print DeclConf", "Print Declaratie de Conformitate"},
          std::pair{"cmd_Print Transfer", "Print Transfer intre magazii"}, std::pair{"cmd_Print Aviz", "Print Aviz"}})
        if (auto* b = findChild<QPushButton*>(QString::fromLatin1(caption))) b->setToolTip(QString::fromLatin1(hint));
    // Created on the header's connection and owned by the window, but not opened here. It has no
    // usable row until reopenPartner or the partner picker sets both parameters and opens it.
    m_partener = new Dataset(header().connection(), delivery::partnerSql(), this);
    m_partener->setObjectName(QStringLiteral("dsPartener"));
    // the print box: the report service's templates of the kind
    auto* box = new QGroupBox(QStringLiteral(" AVZ_C (WebService) "), this);
    box->setObjectName(QStringLiteral("cxGroupBox_Print"));
    // Left empty here; fillTemplates loads it, from FormShow in the older editor and from
    // openOnKey in both.
    m_templates = new QComboBox(box);
    m_templates->setObjectName(QStringLiteral("cxComboBox1"));
    (new QHBoxLayout(box))->addWidget(m_templates, 1);
    mainColumn()->addWidget(box);
    // a bar code typed or scanned: its article among the note's lines
    auto* barBox = new QFrame(this);
    auto* barRow = new QHBoxLayout(barBox);
    barRow->setContentsMargins(0, 0, 0, 0);
    barRow->addWidget(new QLabel(QStringLiteral("CodBare"), barBox));
    auto* bar = new QLineEdit(barBox);
    bar->setObjectName(older() ? QStringLiteral("Edit1") : QStringLiteral("cxTextEdit_CodBare"));
    barRow->addWidget(bar, 1);
    // editingFinished fires on Enter and also when the box loses focus, so the search can start
    // merely by leaving the field. runGuarded wraps it because it starts from a signal and not
    // from one of the editor's commands.
    connect(bar, &QLineEdit::editingFinished, this,
            [this, bar] { runGuarded([this, bar] { avzcodbare::codBare(*this, *bar); }); });
    mainColumn()->addWidget(barBox);
    if (!older()) avzpret::buildDiscountPanel(*this, mainColumn());
    if (!older()) {
        // "Data: ExtStoc": when the note's delivery order went to the provider, and which (read-only)
        auto* ext = new QFrame(this);
        auto* extRow = new QHBoxLayout(ext);
        extRow->setContentsMargins(0, 0, 0, 0);
        extRow->addWidget(new QLabel(QStringLiteral("Data: ExtStoc"), ext));
        // This pair exists only in the newer editor and the record label only in the older one.
        // showHeaderMarks tells them apart by testing the pointers.
        m_dataStocExtern = new QLineEdit(ext);
        m_dataStocExtern->setObjectName(QStringLiteral("cxDBTextEdit_DataComandaLivrare"));
        m_dataStocExtern->setReadOnly(true);
        extRow->addWidget(m_dataStocExtern);
        m_firmaStocExtern = new QLineEdit(ext);
        m_firmaStocExtern->setObjectName(QStringLiteral("cxDBTextEdit_FirmaExternalizareStoc"));
        m_firmaStocExtern->setReadOnly(true);
        extRow->addWidget(m_firmaStocExtern, 1);
        mainColumn()->addWidget(ext);
    } else {
        m_inreg = new QLabel(this);
        m_inreg->setObjectName(QStringLiteral("lblInreg"));
        mainColumn()->addWidget(m_inreg);
    }
    // the older window: leaving the source warehouse shows the number it gives a new note
    if (older())
        if (QWidget* mag = headerEditor(QStringLiteral("magazie_sursa"))) mag->installEventFilter(this);
    // what follows the header's current row
    connect(&header(), &Dataset::currentChanged, this, [this] { showHeaderMarks(); });
    // Added with += beside any handlers already there. Together with the signal above, the marks
    // follow both a move to another row and a fresh opening of the set.
    header().afterOpen += [this](Dataset&) { showHeaderMarks(); };
    // The base editor calls these hooks at fixed moments; the two save hooks run before the row is
    // posted, so they can still change its values.
    DocHooks& h = hooks();
    h.newHeader = [this](TDocEditorWindow&, Dataset& d) { newHeaderDefaults(d); };
    h.beforeHeaderPost = [this](TDocEditorWindow&, Dataset& d) { beforeHeaderPost(d); };
    h.beforeLinePost = [this](TDocEditorWindow&, Dataset& l) { beforeLinePost(l); };
    // The last hook differs by generation: the newer editor rereads the header after an offer,
    // whatever its outcome, while the older one returns group reservations after a discharge has
    // been cancelled.
    if (!older())
        h.afterOffer = [](TDocEditorWindow& w) {
            if (w.hasDocument()) w.refreshHeader();
        };
    else
        h.afterCancel = [this](TDocEditorWindow&) { returnGroupReservations(); };
}

void TfrmAVZ_C_::returnGroupReservations() {
    // Called after a cancellation of the discharge. An empty stock date is the sign that it went
    // through; if the date is still there, the goods are still out and nothing may be returned.
    if (!hasDocument() || !header().isNull(QStringLiteral("data_stoc"))) return;
    if (header().asString(QStringLiteral("tip_doc_fel")) != QLatin1String("Fara factura")) return;
    // Comes after the tests on the header because it may ask the database for the company code.
    if (!ownCompanyIn(AvzCompanyLists::get().groupReservations)) return;
    // Works over two connections, the note's own and the session's pgConnMgm, and passes the
    // database name so that the call can tell whose reservations are meant.
    delivery::returnGroupReservations(conn(), session().pgConnMgm, key(), profile().gBazaDate);
}

void TfrmAVZ_C_::FormShow() {
    TDocEditorWindow::FormShow();
    // The older editor needs its print templates as soon as it is shown; the newer one gets them
    // when a note is opened through openOnKey.
    if (older()) fillTemplates();
}

// ----------------------------------------------------------------- opening

void TfrmAVZ_C_::openOnKey(const DocumentKey& key) {
    // every pending edit is dropped: the named note is shown
    if (lines().isEditing()) lines().cancel();
    // Lines are cancelled before the header they belong to, so no line edit is left hanging when
    // the header moves to another note.
    if (header().isEditing()) header().cancel();
    // A key without a kind is completed with the kind of this editor, so callers may pass only
    // date and number.
    const DocumentKey k{key.dataDoc, key.tipDoc.isEmpty() ? docSpec().tipDoc : key.tipDoc, key.nrDoc};
    // When the note is not found, the window starts a new one instead of staying empty, but not
    // over an edit that is still pending.
    if (!openDocument(k) && !hasPendingEdits()) header().append();
    // The lock follows the note now shown, so it can be worked out only after the opening or the
    // append.
    refreshLock();
    fillTemplates();
}

void TfrmAVZ_C_::showHeaderMarks() {
    Dataset& h = header();
    if (m_inreg) {
        // Rows are counted from 0 inside and shown from 1: the first of twelve notes reads "Inreg.
        // 1 din 12". A closed or empty set reads "0 din 0".
        const bool rows = h.isActive() && !h.isEmpty();
        m_inreg->setText(QStringLiteral("Inreg. ") + QString::number(rows ? h.recNo() + 1 : 0) +
                         QStringLiteral(" din ") + QString::number(rows ? h.recordCount() : 0));
    }
    if (m_dataStocExtern) {
        // Both texts start empty and are written at the end in every case, so the provider and
        // date of the previous note disappear when the current one has no record.
        QString data, firma;
        // A note being inserted has no stored key to look up, so the query is skipped. For other
        // notes it runs at each change of the current row.
        if (hasDocument() && h.state() != DsState::Insert) {
            const Result r = delivery::stockExternRecord(conn(), key());
            if (r.rowCount() > 0) {
                data = r.value(0, QStringLiteral("data_comanda_livrare"))
                           .asDateTime()
                           .toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
                firma = r.value(0, QStringLiteral("firma_externalizare_stoc")).asString();
            }
        }
        m_dataStocExtern->setText(data);
        m_firmaStocExtern->setText(firma);
    }
}

bool TfrmAVZ_C_::eventFilter(QObject* watched, QEvent* e) {
    // Covers a warehouse that was typed and not picked. The event is then passed on to the base
    // class, as the field still needs its own handling of the lost focus.
    if (e->type() == QEvent::FocusOut && older() && watched == headerEditor(QStringLiteral("magazie_sursa")))
        runGuarded([this] { previewNumber(); });
    return TDocEditorWindow::eventFilter(watched, e);
}

void TfrmAVZ_C_::previewNumber() {
    Dataset& h = header();
    // Limited to a note not yet saved: a stored number is part of the key and must not change
    // because someone passed through the warehouse field.
    if (!h.isActive() || h.state() != DsState::Insert) return;
    const Value mag = h.value(QStringLiteral("magazie_sursa"));
    // An empty answer is stored as null and not as an empty text. The number is only for show,
    // since the older editor's save empties it again in beforeHeaderPost.
    h.setValue(QStringLiteral("nr_doc"),
               orNull(delivery::nextNumber(conn(), docSpec().tipDoc, Value(profile().gEmitent), mag,
                                           h.asDate(QStringLiteral("data_doc")))));
}

void TfrmAvz_C_UnDoc::setNote(const QDate& dataDoc, const QString& nrDoc) {
    // Closing can be held back by the guard. A pending edit that is still there afterwards means
    // the operator has not let go of the current note, so the requested one is not opened.
    close(); // its close step, with the guard
    if (hasPendingEdits()) return;
    // The header set is closed explicitly, so the note asked for is opened afresh.
    header().close();
    openDocument({dataDoc, QStringLiteral("AVZ_C"), nrDoc});
}

// ----------------------------------------------------------------- header

void TfrmAVZ_C_::newHeaderDefaults(Dataset& d) {
    const OperatorProfile& p = profile();
    const QDate today = QDate::currentDate();
    // Document and issue date start on the same day; the number stays null until it is previewed
    // or given at the save.
    d.setValue(QStringLiteral("data_doc"), today);
    d.setValue(QStringLiteral("data_emitere"), today);
    d.setValue(QStringLiteral("nr_doc"), Value());
    QString mag = p.gMagazieSursaDefault;
    // With a work point on the operator's profile, the looked-up warehouse replaces the default
    // completely. If the lookup gives an empty text, the field becomes null; the default does not
    // come back.
    if (older() && !p.gEuPunctLucru.isNull()) mag = delivery::operatorWarehouse(conn(), p.gEmitent).asString();
    d.setValue(QStringLiteral("magazie_sursa"), orNull(mag));
    d.setValue(QStringLiteral("da_nu_emis_calculator"), p.gDaNuEmisCalculator);
}

bool TfrmAVZ_C_::ownCompanyIn(const QStringList& codes) const {
    // An empty list answers at once and spares the query for the company code. Features tied to an
    // empty list are therefore off for everyone.
    if (codes.isEmpty()) return false;
    const QString own = delivery::ownCompanyCode(conn());
    return codes.contains(own);
}

void TfrmAVZ_C_::beforeHeaderPost(Dataset& h) {
    // the older editor numbers every new note at its save (an empty number is numbered by the database)
    if (older() && h.state() == DsState::Insert) h.setValue(QStringLiteral("nr_doc"), Value());
    // Has to come before the test for lei below, so that a note saved without a currency also gets
    // the rate 1.
    if (emptyValue(h.value(QStringLiteral("moneda")))) h.setValue(QStringLiteral("moneda"), kLei);
    if (h.asString(QStringLiteral("moneda")) == kLei) {
        // a note in lei is kept at the rate 1: a rate typed otherwise is
        // replaced, and the operator is told so
        const Value typed = h.value(QStringLiteral("curs"));
        // A missing rate is filled in silently; only a different one is reported. For a lei note
        // with 4.97 typed, the operator reads that the rate 4,97 is not kept, with a decimal
        // comma, and 1 is stored.
        if (!typed.isNull() && compare(typed.asDecimal(), Decimal(1)) != 0)
            dialogs().message(
                kCursLei.arg(typed.asDecimal().normalized().toString().replace(QLatin1Char('.'), QLatin1Char(','))));
        h.setValue(QStringLiteral("curs"), Decimal(1));
    }
    // Only a null is replaced: an explicit false chosen earlier stays false. The VAT journal flag
    // follows the same rule, in the older editor for all companies and in the newer one only for
    // those listed.
    if (h.isNull(QStringLiteral("da_nu_contare"))) h.setValue(QStringLiteral("da_nu_contare"), true);
    if (h.isNull(QStringLiteral("da_nu_jurnal_tva")) && (older() || ownCompanyIn(AvzCompanyLists::get().jurnalTva)))
        h.setValue(QStringLiteral("da_nu_jurnal_tva"), true);
    // the posting accounts of the rule of the note's currency, when the note
    // has none or its account is of another currency
    Connection& c = conn();
    const Value moneda = h.value(QStringLiteral("moneda"));
    // The currency of the account now on the note. It is compared with the note's currency to find
    // accounts left over from an earlier choice.
    const Value monedaCont =
        delivery::accountCurrency(c, h.value(QStringLiteral("conts_doc")), h.value(QStringLiteral("conta_doc")));
    // Both the document account and its VAT account have to be missing for the note to count as
    // having none.
    const bool none =
        emptyValue(h.value(QStringLiteral("conts_doc"))) && emptyValue(h.value(QStringLiteral("conts_doc_tva")));
    // Example: a note in Lei with a lei account keeps its accounts; once its currency is changed
    // to a foreign one, the comparison fails and the rule of the new currency is read. An account
    // whose currency comes back null also fails it.
    if (!none && monedaCont.asString() == moneda.asString()) return;
    const Result rule = delivery::postingRule(c, moneda);
    // Without a rule for the currency the accounts stay as they are and the save goes on.
    if (rule.rowCount() == 0) return;
    // All five fields are taken from the one rule, nulls included, so accounts of two rules never
    // mix. The journal set at the start of the note is replaced too.
    for (const char* f : {"conts_doc", "conta_doc", "conts_doc_tva", "conta_doc_tva", "jurnal"})
        h.setValue(QString::fromLatin1(f), rule.value(0, QString::fromLatin1(f)));
}

void TfrmAVZ_C_::cancelNote() {
    if (!hasDocument()) return;
    Dataset& h = header();
    // A note with a stock date cannot be cancelled, even if only part of it was discharged. The
    // discharge has to be undone first, which empties the date.
    if (!h.isNull(QStringLiteral("data_stoc"))) {
        dialogs().message(kOperatNuSeAnuleaza);
        return;
    }
    if (!h.isNull(QStringLiteral("data_anulare"))) {
        dialogs().message(kDejaAnulat);
        return;
    }
    h.edit();
    // The column holds a date with time, and the day alone is meant, so the time is fixed at
    // midnight.
    h.setValue(QStringLiteral("data_anulare"), QDateTime(QDate::currentDate(), QTime(0, 0)));
    saveHeader();
}

// ----------------------------------------------------------------- lines

void TfrmAVZ_C_::beforeLinePost(Dataset& l) {
    // Done first, on the line as entered, before the return rule below looks at the quantity.
    docrules::lineToBoxes(conn(), l);
    // a return line of a custody company: its markup becomes the issuer's discount
    const Value adaos = l.value(QStringLiteral("proc_adaos"));
    const Value cant = l.value(QStringLiteral("cant"));
    // Example: quantity -3 with markup 5 becomes issuer's discount 5 and markup 0. Because the
    // markup is then zero, saving the same line again does not enter this branch, so the
    // conversion happens once. The company list is asked last, after the cheap tests on the line.
    if (!adaos.isNull() && !adaos.asDecimal().isZero() && !cant.isNull() && cant.asDecimal().sign() < 0 &&
        ownCompanyIn(AvzCompanyLists::get().custody)) {
        l.setValue(QStringLiteral("proc_discont_emitent"), adaos);
        l.setValue(QStringLiteral("proc_adaos"), Decimal(0));
    }
}

void TfrmAVZ_C_::reopenPartner() const {
    // Parameters are set while the set is closed, and opening it runs the query with them. The
    // method is const for the window, yet it replaces the row that m_partener holds.
    m_partener->close();
    m_partener->setParam(QStringLiteral("partener"), header().value(QStringLiteral("partener")));
    m_partener->setParam(QStringLiteral("partener_punct_lucru"),
                         header().value(QStringLiteral("partener_punct_lucru")));
    m_partener->open();
}

QString TfrmAVZ_C_::policy() const {
    // Each call runs a query, so a method that needs the answer more than once should keep it, as
    // pickFromStock does. A partner not found gives an empty text, which the callers treat as
    // neither "client" nor "clprstoc".
    reopenPartner();
    return m_partener->isEmpty() ? QString() : m_partener->asString(QStringLiteral("politica_pret"));
}

// Replaces the accounts of a line on a custody note. Callers run it after writing the ordinary
// accounts, because it overwrites them; on an early return those ordinary accounts remain.
void TfrmAVZ_C_::custodyAccounts(const Value& contsCump, const Value& contaCump, bool anyCompany) {
    if (header().asString(QStringLiteral("tip_doc_fel")) != kCustodie || contsCump.isNull()) return;
    // The lot road of pickFromStock passes true, since it has already been limited to certain
    // companies; the article picker passes false and is limited here.
    if (!anyCompany && !ownCompanyIn(AvzCompanyLists::get().custody)) return;
    const QString s = contsCump.asString();
    Dataset& l = lines();
    if (s == QLatin1String("345") || s == QLatin1String("341") || s == QLatin1String("371")) {
        // Worked through: 371 gives 357, while 345 and 341 give 354, each with "." as the analytic
        // part. Any other account, 302 for example, is written unchanged with its own analytic.
        l.setValue(QStringLiteral("conts"), s == QLatin1String("371") ? QStringLiteral("357") : QStringLiteral("354"));
        l.setValue(QStringLiteral("conta"), QStringLiteral("."));
    } else {
        l.setValue(QStringLiteral("conts"), contsCump);
        l.setValue(QStringLiteral("conta"), contaCump);
    }
}

void TfrmAVZ_C_::packageStep() {
    if (!ownCompanyIn(AvzCompanyLists::get().packageLocation)) return;
    // Takes the source warehouse from the header, so it has to run after the article has been put
    // on the line.
    docrules::linePackages(conn(), lines(), header().value(QStringLiteral("magazie_sursa")));
}

void TfrmAVZ_C_::pickArticle() {
    if (!hasDocument()) return;
    // Goes through the same picker as the field in the grid, so the refusal, the choice of window
    // and the filling of the line apply here as well.
    runPicker(DocPart::Lines, QStringLiteral("articol"));
}

QString TfrmAVZ_C_::articleRefusal() const {
    if (policy() != QLatin1String("client")) return {};
    // Reads m_partener straight after policy() has reopened it; the order matters, as the dataset
    // could otherwise still hold an earlier partner. Partners with other policies are not tested
    // for prices at all.
    return docrules::hasPartnerPrices(conn(), m_partener->value(QStringLiteral("partener"))) ? QString() : kFaraPreturi;
}

PickRequest TfrmAVZ_C_::articleRequest() const {
    // the partner's negotiated articles at their prices, else the general list
    if (policy() != QLatin1String("client")) return PickRequest{win::TfrmArticol};
    return PickRequest{win::TfrmArticolPartener_articol,
                       {.partener = m_partener->value(QStringLiteral("partener")),
                        .moneda = header().asString(QStringLiteral("moneda"))}};
}

void TfrmAVZ_C_::afterArticlePick(const PickedRow& chosen) {
    Dataset& l = lines();
    const Dataset& h = header();
    // Decided once for both roads below: such a note books its lines on the purchase accounts, the
    // others on the expense accounts.
    const bool faraFactura = h.asString(QStringLiteral("tip_doc_fel")) == kFaraFactura;
    // A null in the source never erases what the line has; only values that exist are copied.
    auto fromRow = [&](const std::function<Value(const QString&)>& v, const char* from, const char* to) {
        const Value x = v(QString::fromLatin1(from));
        if (!x.isNull()) l.setValue(QString::fromLatin1(to), x);
    };
    auto accounts = [&](const std::function<Value(const QString&)>& v) {
        fromRow(v, faraFactura ? "conts_cump" : "conts_chelt", "conts");
        fromRow(v, faraFactura ? "conta_cump" : "conta_chelt", "conta");
    };
    // The picked row comes from the partner's list and carries prices and the partner's own codes;
    // units, VAT and accounts are read separately from the article itself.
    if (policy() == QLatin1String("client")) {
        // the partner's negotiated article at its prices
        auto picked = [&](const QString& f) { return chosen.value(f); };
        const Value articol = picked(QStringLiteral("articol"));
        const Result a = delivery::articleRow(conn(), articol);
        // Gives null when the article has no row or lacks the column, and fromRow then leaves the
        // line's field alone.
        auto art = [&](const QString& f) { return a.rowCount() && a.columnIndex(f) >= 0 ? a.value(0, f) : Value(); };
        // An edit already begun is continued; otherwise the current line is changed, or a first
        // one is added when the note has none.
        if (!l.isEditing()) l.isEmpty() ? l.append() : l.edit();
        l.setValue(QStringLiteral("articol"), articol);
        // The lei price is used for notes in lei and in the older editor for any currency. When it
        // is null the price on the line stays.
        if (h.asString(QStringLiteral("moneda")) == kLei || older()) {
            const Value lei = picked(QStringLiteral("pret_la_client_lei"));
            if (!lei.isNull()) {
                l.setValue(QStringLiteral("pret"), lei);
                l.setValue(QStringLiteral("pret_vanz_lei_initial"), lei);
            }
        } else {
            // In a foreign currency the partner's price is written even when it is null, and the
            // initial lei price is not touched.
            l.setValue(QStringLiteral("pret"), picked(QStringLiteral("pret_la_client")));
        }
        fromRow(art, "detaliu_articol", "detaliu_articol");
        const Value cod = picked(QStringLiteral("cod_art_la_client"));
        if (!cod.isNull()) {
            // The partner's code is joined directly to the article detail, with the bar code in
            // brackets: detail "Surub " with code "A17" and bar code 594 gives "Surub A17 (594)".
            // The detail has to be copied from the article before this, and the result is cut to
            // 100 characters.
            QString det = l.asString(QStringLiteral("detaliu_articol")) + cod.asString();
            const Value bare = picked(QStringLiteral("cod_bare"));
            if (!bare.isNull()) det += QStringLiteral(" (") + bare.asString() + QLatin1Char(')');
            l.setValue(QStringLiteral("detaliu_articol"), det.left(100));
        }
        for (const char* f : {"proc_tva", "um", "gr_chelt_ven_postc", "conts_venit", "conta_venit"}) fromRow(art, f, f);
        accounts(art);
        // Last, because it replaces the accounts written just above. The custody choice looks at
        // the purchase account even when the expense account was the one copied.
        custodyAccounts(art(QStringLiteral("conts_cump")), art(QStringLiteral("conta_cump")), false);
        return;
    }
    // the general list, priced by the engine
    auto v = [&](const QString& f) { return chosen.value(f); };
    if (!l.isEditing()) l.isEmpty() ? l.append() : l.edit();
    for (const char* f : {"articol", "detaliu_articol", "um", "proc_tva", "gr_chelt_ven_postc"}) fromRow(v, f, f);
    // The list price is put on the line first and serves as a fallback: CalcPret further down
    // replaces it only when the engine gives a price other than zero.
    fromRow(v, "pret_vanz_lei", "pret");
    accounts(v);
    // the revenue account its invoice books the line to, as the article gives it to a line
    const QHash<QString, Value> venit = AppService::articleLineDefaults(conn(), v(QStringLiteral("articol")));
    for (const char* f : {"conts_venit", "conta_venit"})
        fromRow([&](const QString& k) { return venit.value(k); }, f, f);
    // The engine comes after the row's own values, so its price wins. The package step and the
    // custody accounts follow, the latter last because they overwrite conts and conta.
    CalcPret(v(QStringLiteral("articol")));
    packageStep();
    custodyAccounts(v(QStringLiteral("conts_cump")), v(QStringLiteral("conta_cump")), false);
}

namespace {

// The engine's price row for the current line's article, the line put in
// edit; nothing when the engine has no row or refuses (its text shown).
std::optional<Result> enginePrice(TDocEditorWindow& w, const Value& articol) {
    Dataset& l = w.lines();
    Result r;
    {
        BusyCursor busy;
        // A refusal by the database is shown and turned into no result, so the caller stops
        // quietly and keeps the values the line already has.
        try {
            r = docrules::policyPrice(w.conn(), w.header(), kTip, articol, l.value(QStringLiteral("nr_um_ambalare")));
        } catch (const DbError& e) {
            dialogs().message(e.message(), MessageKind::Error);
            return std::nullopt;
        }
    }
    if (r.rowCount() == 0) return std::nullopt;
    // The line goes into edit only once there is a row to write, so a missing or refused price
    // does not leave an edit open.
    if (!l.isEditing()) l.edit();
    return r;
}

// The discount and policy the engine started the line with; a dealer's
// discount on the line is the emitter's too.
void keepEngineDiscount(Dataset& l, const Result& r) {
    // Discount and policy are recorded as they come, null included, so they describe the latest
    // run of the engine and not an earlier article.
    l.setValue(QStringLiteral("proc_discount_init"), r.value(0, QStringLiteral("discount")));
    l.setValue(QStringLiteral("politica_pret_init"), r.value(0, QStringLiteral("politica")));
    // Only the policy "dealer_poz" goes further: a discount of 7 then also becomes the issuer's
    // discount 7. Under the other policies that field is left alone.
    if (!r.value(0, QStringLiteral("discount")).isNull() &&
        r.value(0, QStringLiteral("politica")).asString() == QLatin1String("dealer_poz"))
        l.setValue(QStringLiteral("proc_discont_emitent"), r.value(0, QStringLiteral("discount")));
}

} // namespace

void TfrmAVZ_C_::CalcPret(const Value& articol) {
    // Does not write the article or its description, only price and discount, since the article
    // picker has filled the rest.
    const std::optional<Result> found = enginePrice(*this, articol);
    if (!found) return;
    const Result& r = *found;
    Dataset& l = lines();
    const Value pret = r.value(0, QStringLiteral("pret_vanz_lei"));
    // Null and zero both mean that there is no usable price. With 12.50 already on the line from
    // the list and 0 from the engine, 12.50 stays.
    if (!pret.isNull() && !pret.asDecimal().isZero()) {
        l.setValue(QStringLiteral("pret"), pret);
        l.setValue(QStringLiteral("pret_vanz_lei_initial"), pret);
    }
    keepEngineDiscount(l, r);
}

void TfrmAVZ_C_::ProceseazaPretPozitie(const Value& articol) {
    // Used for a line that comes from stock. Unlike CalcPret it has no earlier list price to
    // protect, so it writes each value unconditionally, a null or zero price included.
    const std::optional<Result> found = enginePrice(*this, articol);
    if (!found) return;
    const Result& r = *found;
    Dataset& l = lines();
    // every value as the engine gives it, the line number included
    for (const char* f : {"scv", "articol", "detaliu_articol", "um", "proc_tva"})
        l.setValue(QString::fromLatin1(f), r.value(0, QString::fromLatin1(f)));
    l.setValue(QStringLiteral("pret"), r.value(0, QStringLiteral("pret_vanz_lei")));
    l.setValue(QStringLiteral("pret_vanz_lei_initial"), r.value(0, QStringLiteral("pret_vanz_lei")));
    keepEngineDiscount(l, r);
}

void TfrmAVZ_C_::pickFromStock() {
    if (!hasDocument()) return;
    Dataset& l = lines();
    const Dataset& h = header();
    // Kept in a variable because reading the policy runs a query.
    const QString pol = policy();
    const AvzCompanyLists& lists = AvzCompanyLists::get();
    // Three roads. A, policy "clprstoc": the chosen lot gives the price. B, companies on the lot
    // list: a lot is chosen but the engine gives the price. C, the rest: an article of the
    // warehouse at the engine's price. A comes before B, so a listed company with such a partner
    // still takes the lot's price.
    const bool roadA = pol == QLatin1String("clprstoc");
    const bool roadB = !roadA && ownCompanyIn(older() ? lists.lotStockOlder : lists.lotStock);
    const bool withLot = !older(); // the older editor copies no lot and no expiry date
    const QString magazie = h.asString(QStringLiteral("magazie_sursa"));
    // roads A and B: the lots of the note's warehouse (and those under it) and
    // of its destination; road C: the articles of the warehouse
    const auto chosen = roadA || roadB
                            ? pick({win::TfrmStoc_curent_map,
                                    {.magazie = magazie,
                                     .magazieDest = h.asString(QStringLiteral("magazie_dest")),
                                     .lang = profile().gLangParam}})
                            : pick({win::TfrmStoc_curent_ma, {.magazie = magazie, .lang = profile().gLangParam}});
    if (chosen) {
        auto v = [&](const QString& f) { return chosen->value(f); };
        auto copyIf = [&](const char* from, const char* to) {
            const Value x = v(QString::fromLatin1(from));
            if (!x.isNull()) l.setValue(QString::fromLatin1(to), x);
        };
        // Runs before the fields below so that values of the chosen stock row are written over
        // those of the engine. Road A leaves it out, since its price must come from the lot.
        if (!roadA) ProceseazaPretPozitie(v(QStringLiteral("articol")));
        if (!l.isEditing()) l.isEmpty() ? l.append() : l.edit();
        if (roadA) {
            // the stock price of the chosen lot
            for (const char* f : {"articol", "um", "proc_tva", "pret"}) copyIf(f, f);
            copyIf("pret", "pret_vanz_lei_initial");
            // Written without a null test, unlike the copies above: accounts left from a former
            // article must not survive on the line.
            l.setValue(QStringLiteral("conts"), v(QStringLiteral("conts_chelt")));
            l.setValue(QStringLiteral("conta"), v(QStringLiteral("conta_chelt")));
        }
        // Road C chooses an article and not a lot, so it has neither lot nor expiry date to copy.
        if (withLot && (roadA || roadB)) {
            copyIf("lot", "lot");
            copyIf("data_expirare", "data_expirare");
        }
        l.setValue(QStringLiteral("gr_chelt_ven_postc"), v(QStringLiteral("gr_chelt_ven_postc")));
        copyIf("conts_venit", "conts_venit");
        copyIf("conta_venit", "conta_venit");
        if (roadB) {
            // the lot's purchase accounts, or their custody counterparts
            l.setValue(QStringLiteral("conts"), v(QStringLiteral("conts_cump")));
            l.setValue(QStringLiteral("conta"), v(QStringLiteral("conta_cump")));
            // Called after the purchase accounts have been set, which remain when the note is not
            // a custody note. The company test is skipped because road B was already chosen by
            // company.
            custodyAccounts(v(QStringLiteral("conts_cump")), v(QStringLiteral("conta_cump")), true);
            const Value rabat = v(QStringLiteral("proc_discont_emitent"));
            // The lot's discount goes into the markup field, with 0 when there is none.
            // beforeLinePost later turns that markup into the issuer's discount on a return line
            // of a custody company.
            l.setValue(QStringLiteral("proc_adaos"), rabat.isNull() ? Value(Decimal(0)) : rabat);
        } else if (!roadA) {
            // the warehouse's row: its purchase accounts as conts / conta
            const bool faraFactura = h.asString(QStringLiteral("tip_doc_fel")) == kFaraFactura;
            l.setValue(QStringLiteral("conts"),
                       v(faraFactura ? QStringLiteral("conts") : QStringLiteral("conts_chelt")));
            l.setValue(QStringLiteral("conta"),
                       v(faraFactura ? QStringLiteral("conta") : QStringLiteral("conta_chelt")));
        }
    }
    // Reached after a cancelled choice too. The condition only asks for a line to work on, either
    // a stored one or one just being entered.
    if (!l.isEmpty() || l.isEditing()) packageStep();
}

// ----------------------------------------------------------------- stock

void TfrmAVZ_C_::rebateLines() {
    // rebate lines, for the companies that give them, when the note has none
    if (!ownCompanyIn(AvzCompanyLists::get().rebate)) return;
    const DocumentKey k = key();
    // Makes repeated calls harmless: a discharge tried again, or by the other command, does not
    // add the rebate lines a second time.
    if (delivery::hasRebateLine(conn(), k)) return;
    delivery::generateRebateLines(conn(), k);
    // The new lines are written directly in the database, so the grid has to be read again, though
    // not over an edit in progress.
    if (lines().isActive() && !lines().isEditing()) lines().refresh();
}

void TfrmAVZ_C_::dischargeByDatabase() {
    // Copied once at the start, so the voucher, the discharge and the price check all refer to the
    // same note.
    const DocumentKey k = key();
    // Emptied first, so that after a failed discharge the text of an earlier one cannot be taken
    // for its result.
    m_dischargeText.clear();
    // the materials of the note's finished products leave on their own
    // voucher first, kept whatever the discharge does after
    if (ownCompanyIn(AvzCompanyLists::get().finishedProducts) && delivery::finishedProductLines(conn(), k) != 0) {
        // Lets the window handle its waiting events, repainting among them, before the voucher
        // call keeps the thread busy.
        QCoreApplication::processEvents();
        // The call both issues the voucher and returns the text shown. It lies outside the
        // transaction below, so a discharge that fails later does not undo it.
        dialogs().message(delivery::finishedProductsVoucher(conn(), k));
    }
    {
        // the rebate lines and the discharge are stored together or not at all
        Transaction t(conn());
        // Comes before the discharge, so that the rebate lines are already part of the note when
        // it is discharged.
        rebateLines();
        m_dischargeText = delivery::dischargeNote(conn(), k, profile().gEmitent);
        // Committed before any message is shown, so no transaction stays open while a dialog waits
        // for the operator. An error thrown earlier leaves the block without reaching this line.
        t.commit();
    }
    if (lines().isActive()) lines().refresh();
    // The text comes from the database and is shown after the lines have been read again, so the
    // operator sees the result behind the message.
    dialogs().message(m_dischargeText);
    // the lines sold under the stock price of their lots
    if (isAvailable(win::TfrmVerifScadStoc))
        contractOf<BelowStockPriceCheck>(win::TfrmVerifScadStoc)
            .checkBelowStockPrice(DocumentLineRef{k.dataDoc, k.tipDoc, k.nrDoc, 0, {}});
}

void TfrmAVZ_C_::dischargeByOffer() {
    // (the newer editor re-reads the note afterwards on every path: afterOffer)
    const Dataset& h = header();
    const QString end = older() ? QString() : QStringLiteral("!");
    // Both conditions are needed: a note with a stock date but not completely discharged passes,
    // so what remains can be offered again. cancelNote is stricter and looks at the date alone.
    if (!h.isNull(QStringLiteral("data_stoc")) && h.asBool(QStringLiteral("da_nu_scazut_total_stoc"))) {
        dialogs().message(QStringLiteral("Document operat in stoc") + end);
        return;
    }
    if (!h.isNull(QStringLiteral("data_anulare"))) {
        dialogs().message(QStringLiteral("Document anulat, nu se opereaza in stoc") + end);
        return;
    }
    // The offer is made from the source warehouse, so a note without one, blanks included, is
    // stopped before any line is added.
    if (emptyValue(h.value(QStringLiteral("magazie_sursa")))) {
        dialogs().message(QStringLiteral("Magazie necompletata, nu se opereaza in stoc") + end);
        return;
    }
    // Stored before the offer opens and not inside a transaction started here, unlike in
    // dischargeByDatabase. hasRebateLine keeps a second attempt from adding them again.
    rebateLines();
    // Each generation has its own offer window, but both keys share one contract, so the call
    // below is the same for either.
    const KeyOf<StockOfferWindow> offer = older() ? KeyOf<StockOfferWindow>(win::TfrmOfertaStocFIFO)
                                                  : KeyOf<StockOfferWindow>(win::TfrmOfertaStocFIFO_Pg);
    contractOf<StockOfferWindow>(offer).offerDocument(
        {key(), h.asString(QStringLiteral("magazie_sursa")), h.asString(QStringLiteral("magazie_dest"))},
        ownCompanyIn(AvzCompanyLists::get().sameDay), docSpec().name, [w = QPointer<TfrmAVZ_C_>(this)] {
            // The offer may report back later. The guarded pointer becomes null when this window
            // is destroyed, and the callback then does nothing.
            if (w) w->refreshHeader();
        });
}

} // namespace qir
