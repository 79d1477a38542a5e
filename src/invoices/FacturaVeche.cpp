// The older client-invoice editor: the newer editor's window configured
// with its own settings, pickers and rules (FrmClientFacturiInterne.h).
#include "app/families/DocPickSources.h"
#include "core/Session.h"
#include "app/families/DocRules.h"
#include "app/families/HeaderBoxes.h"
#include "app/door/WindowContracts.h"
#include "app/door/WindowRegistry.h"
#include "app/door/keys/MasterdataKeys.h"
#include "core/Dialogs.h"
#include "core/grid/GridWidget.h"
#include "invoices/FacturaListare.h"
#include "invoices/FacturaWindows.h"
#include "invoices/FrmClientFacturiInterne.h"
#include "invoices/InvoiceService.h"
#include "invoices/dialogs/FrmDispozitieIncasare.h"
#include "invoices/dialogs/FrmLucrari.h"
#include <algorithm>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeView>
#include <QShortcut>
#include <QVBoxLayout>

namespace qir {

namespace {

// Unchecked cast: it holds because the spec that uses it is configured by this class for its own
// windows.
TfrmClientFacturiInterne& asOlder(TDocEditorWindow& w) { return static_cast<TfrmClientFacturiInterne&>(w); }

// False without an open document, so the refusals built on it let the operation through in that
// case.
bool headerSet(const TDocEditorWindow& w, const char* field) {
    return w.hasDocument() && !w.header().isNull(QString::fromLatin1(field));
}
// A header being edited counts even while the dataset is still empty, so a new invoice is judged
// by its flag before its first save. An inactive or empty header that is not being edited gives
// false without the flag being read.
bool computerIssued(const TDocEditorWindow& w) {
    return w.header().isActive() && (w.header().isEditing() || !w.header().isEmpty()) &&
           w.header().asBool(QStringLiteral("da_nu_emis_calculator"));
}

// These texts are returned by the refusal functions in configure, where an empty string means that
// the operation is allowed. The currency has two texts for one condition: the first for a typed
// value, the other for a value taken from the picker.
const QString kNumarAutomat = QStringLiteral("Numarul se genereaza automat pt. facturile \"pe calculator\"");
const QString kMagazieOperata = QStringLiteral("Operatiune nepermisa pe facturi operate in stoc");
const QString kMonedaTastata = QStringLiteral("Operatiune nepermisa pe facturi emise pe calculator si listate");
const QString kMonedaPicker =
    QStringLiteral("Schimbare moneda - operatiune nepermisa pe facturi emise pe calculator si listate");
const QString kFaraDreptPL = QStringLiteral("Nu sunteti un emitent cu drept de schimbare punct de lucru pe document");
// the companies whose returned lines take their markup as their discount (firma_lista)
const char* const kListaReturAdaos = "FactCI_retur_adaos";

// A double click on a row of the lines: `onRow` says whether it took it (the
// view then does nothing else with it).
class LineDoubleClick : public QObject {
public:
    // The parent owns the filter, so it lives as long as the view it was created for and needs no
    // delete of its own.
    LineDoubleClick(QObject* parent, std::function<bool(const QPoint&)> onRow)
        : QObject(parent), m_onRow(std::move(onRow)) {}
    // Returning true consumes the event, and false passes it on to the view. The cast is valid
    // because the type check above it lets only mouse double clicks through.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::MouseButtonDblClick) return false;
        return m_onRow(static_cast<QMouseEvent*>(e)->position().toPoint());
    }

private:
    std::function<bool(const QPoint&)> m_onRow;
};

// Returns a pointer into the spec's own list, or null when no picker serves that field. Appending
// to the list or erasing from it may invalidate the pointer, so configure uses each one at once,
// before it changes the list.
DocPicker* pickerOf(DocEditorSpec& s, DocPart part, const QString& field) {
    for (DocPicker& p : s.pickers)
        if (p.part == part && p.field == field) return &p;
    return nullptr;
}

} // namespace

// Works on a spec that already holds the shared editor's fields, commands and pickers, and changes
// it in place. Order matters: fields are appended before captions are assigned, shared buttons are
// renamed before new ones are added, and existing pickers are adjusted before the list grows.
// Commands, menu groups and pickers are matched by their literal caption or field name, so a
// renamed one must be renamed wherever it is looked up.
void TfrmClientFacturiInterne::configure(DocEditorSpec& s) {
    s.name = QStringLiteral("frmClientFacturiInterne");
    s.helpPage = QStringLiteral("help_qir/frmClientFactCI.htm");
    s.role = ConnectionRole::ConQIR;
    // an operator bound to a work point opens that work point's invoices only
    s.headerSql +=
        QStringLiteral(" and (cast(:pl_operator as text) is null or doc.eu_punct_lucru = cast(:pl_operator as text))");
    s.headerFields +=
        QList<DocField>{{"proc_tva", "%TVA"}, {"val_mon_1", "De plata", true}, {"val_mon_tva_1", "TVA de plata", true}};
    // the older editor's own captions (a caption that two groups share is
    // named with its group: the header is one column of boxes here)
    s.headerFields += QList<DocField>{{"doc_serie_incep", "*Serie"},
                                      {"doc_serie_nr", "*Serie nr"},
                                      {"doc_serie_sf", "*Serie sf"},
                                      {"titular_contract", "TitularContr"},
                                      {"nr_aprobare_scutire", "NrProf"},
                                      {"data_inchidere", "Listare BCasa", true},
                                      {"data_edi", "EDI", true}};
    // Keyed by field name, not by position. A field that is missing here keeps the caption it came
    // with, as data_inchidere keeps "Listare BCasa", and an entry without a matching field does
    // nothing.
    static const QHash<QString, const char*> kCaptions = {{"data_doc", "*Data"},
                                                         {"nr_doc", "*NrDoc"},
                                                         {"partener", "*Partener"},
                                                         {"partener_punct_lucru", " PL"},
                                                         {"tip_doc_fel", "Tip"},
                                                         {"eu_punct_lucru", "LivrPt"},
                                                         {"cine_preda", "Gestionar"},
                                                         {"magazie_dest", "Cust"},
                                                         {"da_nu_emis_calculator", "PeCalculator"},
                                                         {"da_nu_scazut_total_stoc", "ScazutTotalDinStoc"},
                                                         {"transport", "*Transportator"},
                                                         {"data_livrare", "*Data Livrare"},
                                                         {"doc_la_partener", "*NrCdaTransportator"},
                                                         {"mod_livrare_marfa", "ModLivr"},
                                                         {"ruta", "Ruta"},
                                                         {"nr_doc_baza", "Referinta "},
                                                         {"obs_txt", "Obs"},
                                                         {"cod_obs", "CodObs"},
                                                         {"emitent", "*Emitent "},
                                                         {"operator", "*Operator"},
                                                         {"data_scadenta", "Scadenta Data"},
                                                         {"proc_penaliz_intirziere", "%Pz"},
                                                         {"magazie_sursa", "*Mag"},
                                                         {"data_stoc", "Stoc Data"},
                                                         {"data_emitere", "Emitere"},
                                                         {"data_listare", "Listare"},
                                                         {"data_anulare", "AnulareFactura"},
                                                         {"comisionar", "Comisionar"},
                                                         {"gr_doc", "Crit.Gr.Fact"},
                                                         {"com_int", "Comanda"},
                                                         {"loc", "Loc"},
                                                         {"nr_obiect", "Obiect"},
                                                         {"activitate", "Activitate"},
                                                         {"banca_eu", "Emitent Banca"},
                                                         {"cont_banca_eu", "Emitent Cont"},
                                                         {"banca", "Client Banca"},
                                                         {"cont_banca", "Client Cont"},
                                                         {"moneda", "*Moneda"},
                                                         {"curs", "Curs"},
                                                         {"delegat_nume", "Nume"},
                                                         {"delegat_ci_serie", "CI_serie"},
                                                         {"delegat_ci_nr", "CI_nr"},
                                                         {"delegat_ci_eliberat", "CI_eliberat"},
                                                         {"data_expediere", "Data_expediere"},
                                                         {"transport_mijloc", "Transport_mijloc"},
                                                         {"transport_nr", "Transport_nr"},
                                                         {"val_mon", "ValoareDoc"},
                                                         {"diminuari", " Diminuari "},
                                                         {"incasari", " Incasari "},
                                                         {"rest_de_incasat", "Rest "},
                                                         {"val_mon_marfa", "Baza"},
                                                         {"val_mon_tva", "TVA"}};
    // Runs after both lists of extra fields are appended, so a caption here also wins over the one
    // given there.
    for (DocField& f : s.headerFields)
        if (const auto it = kCaptions.constFind(f.field); it != kCaptions.constEnd())
            f.caption = QString::fromLatin1(it.value());
    // the works of the invoice also from the post-calculation entry of its own
    s.menu.append({QStringLiteral("Postcalcul/Comenzi/Lucrari"), false, [](TDocEditorWindow& w) {
                       form<TfrmLucrari>().openOn(w.header(), TfrmLucrari::Opener::InternalInvoice);
                   }});
    // The group is tied to the menu item by its caption, so both strings have to stay equal. The
    // slash in the value separates the menu from its submenu.
    s.menuGroups.insert(QStringLiteral("Postcalcul/Comenzi/Lucrari"), QStringLiteral("Alte Functiuni/Postcalcul"));
    s.menuCaption = QStringLiteral("MenuFactura ");
    // the older captions of the buttons it shares with the newer editor
    static const QHash<QString, QString> kCommandCaptions = {
        {QStringLiteral("ExtragTVA"), QStringLiteral("ExtragereTVA")},
        {QStringLiteral("Print"), QStringLiteral("Print Factura")}};
    // Must run before the editor's own "Print" is appended below. That command would otherwise be
    // renamed to "Print Factura" as well, leaving two buttons with the same caption.
    for (DocCommand& c : s.commands)
        if (const auto it = kCommandCaptions.constFind(c.caption); it != kCommandCaptions.constEnd())
            c.caption = it.value();
    // its own prints: "Print Factura" and "Preview" by the chosen template, "Print" by the group's template
    for (DocCommand& c : s.commands) {
        // Looks for the caption as it reads after the renaming. The inherited action is replaced,
        // not extended, so nothing of the newer editor's print runs from these buttons.
        if (c.caption == QLatin1String("Print Factura"))
            c.run = [](TDocEditorWindow& w) { invoices::printFacturaVeche(w); };
        else if (c.caption == QLatin1String("Preview"))
            c.run = [](TDocEditorWindow& w) { invoices::previewVeche(w); };
    }
    // Added after the loops above, so that it keeps both its caption and its own action.
    s.commands.append({QStringLiteral("Print"), false, [](TDocEditorWindow& w) { invoices::printServiciuVeche(w); }});
    s.commands.append({QStringLiteral("Trimite e-mail la Client cu atasament lista facturii in format pdf"), false,
                       [](TDocEditorWindow& w) { invoices::mailImagineVeche(w); }});
    s.stock.offerCaption = QStringLiteral("ScadStocOferta");
    // the print popup's additional acts of the contracts and pick list
    s.commands.append({QStringLiteral("ActAditional"), false, [](TDocEditorWindow& w) { invoices::actAditional(w); }});
    s.commands.append({QStringLiteral("Pick List"), false, [](TDocEditorWindow& w) { invoices::pickList(w); }});
    // the print menu's cash-collection and delivery orders
    for (const auto& [caption, fel] : {std::pair{"Print Disp. Incasare", TfrmDispozitieIncasare::Fel::Incasare},
                                       std::pair{"Disp.Livrare", TfrmDispozitieIncasare::Fel::Livrare}})
        s.menu.append({QString::fromLatin1(caption), true, [fel](TDocEditorWindow& w) {
                           // The kind of order is captured by value, because the loop variable is
                           // long gone when the command runs. Without an open invoice the command
                           // quietly does nothing.
                           if (!w.hasDocument()) return;
                           const QString err = form<TfrmDispozitieIncasare>().tipareste(w.conn(), w.key(), fel, &w);
                           // The print reports a failure as text and an empty text means success.
                           // The text becomes an exception here, so that the command ends as
                           // failed.
                           if (!err.isEmpty()) throw UserError(err);
                       }});
    // the rest of the print menu: the invoice as a delivery note, the declaration of
    // conformity, the invoice in the operator's language and the postal bulletins
    s.menu << DocCommand{QStringLiteral("Aviz"), false, [](TDocEditorWindow& w) { invoices::printAviz(w); }}
           << DocCommand{QStringLiteral("DeclConf"), false, [](TDocEditorWindow& w) { invoices::printDeclConf(w); }}
           << DocCommand{QStringLiteral("PrintFacturaLimbaStraina"), false,
                         [](TDocEditorWindow& w) { invoices::printLimbaStraina(w); }}
           << DocCommand{QStringLiteral("BuletinDeExpeditie"), false,
                         [](TDocEditorWindow& w) { invoices::printBuletin(w, true); }}
           << DocCommand{QStringLiteral("BuletinCorespondenta"), false,
                         [](TDocEditorWindow& w) { invoices::printBuletin(w, false); }};
    // The captions repeat those of the menu items added above. One that differs by a single
    // character would leave its item outside the "PrintSpecial" group.
    for (const char* c : {"Aviz", "DeclConf", "Print Disp. Incasare", "Disp.Livrare", "PrintFacturaLimbaStraina",
                          "BuletinDeExpeditie", "BuletinCorespondenta"})
        s.menuGroups.insert(QString::fromLatin1(c), QStringLiteral("PrintSpecial"));
    s.shiftEnterBack = true;
    s.roleColumnsEveryShow = true;
    // a line goes under the same refusals as the invoice
    s.lineDeleteRefusals = s.headerDeleteRefusals;
    // Assigns a new list, so refusals inherited from the shared configuration do not survive.
    // These rules cover typed values, while the pickers further down carry their own, so a changed
    // rule has to be changed in both places. For the currency both conditions must hold: an
    // invoice issued by computer but not yet listed still accepts a new one, and so does a listed
    // one that was not issued by computer.
    s.typingRefusals = {
        {QStringLiteral("nr_doc"),
         [](const TDocEditorWindow& w) { return computerIssued(w) ? kNumarAutomat : QString(); }},
        {QStringLiteral("magazie_sursa"),
         [](const TDocEditorWindow& w) { return headerSet(w, "data_stoc") ? kMagazieOperata : QString(); }},
        {QStringLiteral("moneda"), [](const TDocEditorWindow& w) {
             return computerIssued(w) && headerSet(w, "data_listare") ? kMonedaTastata : QString();
         }}};

    // the lines as the older editor shows them
    s.linesSql.clear();
    // The inherited columns are dropped and built again in the order of the names below. The line
    // number scv must stay first, because the stock button is attached to the first column
    // afterwards.
    s.lineColumns = {};
    for (const char* f : {"scv",
                          "articol",
                          "cant",
                          "pret",
                          "um",
                          "proc_tva",
                          "detaliu_articol",
                          "conts_venit",
                          "conta_venit",
                          "conts",
                          "conta",
                          "com_int",
                          "gr_chelt_ven_postc",
                          "nr_obiect",
                          "loc",
                          "tip_tratare_tva",
                          "proc_tva_inclus",
                          "nr_um_ambalare",
                          "proc_discont_emitent",
                          "activitate",
                          "lot",
                          "data_expirare",
                          "data_confirmare",
                          "detaliu_text",
                          "nr_doc_initial",
                          "data_doc_initial",
                          "tip_doc_initial",
                          "scv_initial",
                          "nr_pachete",
                          "locatie_magazie",
                          "da_nu_avans",
                          "grad_alcoolic",
                          "val_lei_acciza",
                          "proc_adaos",
                          "inf_aq",
                          "data_incep",
                          "data_sf",
                          "col_jurnal_v",
                          "val_furn_previz",
                          "val_tva_furn_previz",
                          "mon_furn",
                          "comision_furnizor",
                          "discount_client",
                          "penalizare",
                          "taxa_tranzactie_bilet",
                          "taxa_aeroport",
                          "awb",
                          "canal_vanzare",
                          "tara_vanzare",
                          "cod_caen"}) {
        // The field name also serves as the caption, except for the two columns renamed here.
        const QString name = QString::fromLatin1(f);
        const char* caption = name == QLatin1String("proc_discont_emitent") ? "%disc"
                              : name == QLatin1String("inf_aq")             ? "card"
                                                                            : f;
        s.lineColumns.append(DocColumn(f, caption, name == QLatin1String("scv") ? 4 : 0));
    }
    // Relies on scv being the first name of the list above. A name put before it would take over
    // the button that picks from the stock.
    s.lineColumns.first().button = [](TDocEditorWindow& w) { asOlder(w).pickFromStock(); };

    // the two invoice searches, one at a time
    s.commands += QList<DocCommand>{
        {QStringLiteral("Cautare Mono"), true,
         [](TDocEditorWindow&) {
             BusyCursor busy;
             // existingForm only finds a window that was already created, so closing the other
             // search does not build it first.
             if (auto* multi = existingForm<TfrmClientFacturiInterne_CautaMulti>()) multi->close();
             auto& mono = form<TfrmClientFacturiInterne_Cauta>();
             // The flag is set before the window is shown and taken back in FormClose, so the
             // search does not stay tied to this editor once it has closed.
             mono.setOlderEditor(true);
             mono.showForm();
         }},
        {QStringLiteral("Cautare Multi"), true,
         [](TDocEditorWindow&) {
             BusyCursor busy;
             if (auto* mono = existingForm<TfrmClientFacturiInterne_Cauta>()) mono->close();
             form<TfrmClientFacturiInterne_CautaMulti>().showForm();
         }},
    };

    // header pickers: the older texts and refusals
    if (DocPicker* pl = pickerOf(s, DocPart::Header, QStringLiteral("eu_punct_lucru")))
        pl->refuse = [](const TDocEditorWindow& w) { return w.profile().gDaNuSchimbarePL ? QString() : kFaraDreptPL; };
    // The same condition and text as for a typed warehouse, so the picker cannot be used to get
    // round the rule once the invoice has a stock date.
    if (DocPicker* mag = pickerOf(s, DocPart::Header, QStringLiteral("magazie_sursa")))
        mag->refuse = [](const TDocEditorWindow& w) { return headerSet(w, "data_stoc") ? kMagazieOperata : QString(); };
    if (DocPicker* mon = pickerOf(s, DocPart::Header, QStringLiteral("moneda")))
        mon->refuse = [](const TDocEditorWindow& w) {
            // The same condition as for a typed currency, but with the picker's own text.
            return computerIssued(w) && headerSet(w, "data_listare") ? kMonedaPicker : QString();
        };
    // This follow-up replaces the one the picker had, if it had one.
    if (DocPicker* ppl = pickerOf(s, DocPart::Header, QStringLiteral("partener_punct_lucru")))
        ppl->after = [](TDocEditorWindow& w, const PickedRow& src) {
            // the partner's work point brings its agent and its consignment warehouse
            Dataset& h = w.header();
            const Value comisionar = src.value(QStringLiteral("comisionar"));
            // An agent already on the invoice stays when the work point has none. The warehouse
            // below is written in either case, so a work point without one clears the warehouse
            // left by an earlier choice.
            if (!comisionar.isNull()) h.setValue(QStringLiteral("comisionar"), comisionar);
            const Value mag = src.value(QStringLiteral("magazie_pl"));
            h.setValue(QStringLiteral("magazie_dest"), mag);
            // The invoice's sub-kind follows the warehouse: a null or blank code gives "Intern",
            // anything else "Custodie". Choosing a work point with a warehouse and then one
            // without therefore turns "Custodie" back into "Intern".
            h.setValue(QStringLiteral("tip_doc_fel"),
                       mag.asString().trimmed().isEmpty() ? QStringLiteral("Intern") : QStringLiteral("Custodie"));
        };
    s.pickers.append(headerPicker("proc_tva", win::TfrmTVA, {{"proc_tva", "proc_tva"}}));

    // line pickers: the VAT included in the price; no excise list
    s.pickers.erase(std::remove_if(s.pickers.begin(), s.pickers.end(),
                                   [](const DocPicker& p) {
                                       // Only the picker of the lines is removed. A header picker
                                       // on a field of the same name would stay.
                                       return p.part == DocPart::Lines && p.field == QLatin1String("acciza_id");
                                   }),
                    s.pickers.end());
    // The chosen rate is read from the list's proc_tva but written to proc_tva_inclus, so the
    // line's own proc_tva is left as it is.
    s.pickers.append(linePicker("proc_tva_inclus", win::TfrmTVA, {{"proc_tva", "proc_tva_inclus"}}));
}

QIR_REGISTER_WINDOW(TfrmClientFacturiInterne)
QIR_REGISTER_WINDOW(TfrmClientFacturiInterne_UnDoc)

TfrmClientFacturiInterne_UnDoc::TfrmClientFacturiInterne_UnDoc(QWidget* parent) : TfrmClientFacturiInterne(parent) {
    setObjectName(QStringLiteral("frmClientFacturiInterne_UnDoc"));
}

// After the normal close the data is released too, the lines before the header they belong to.
// Each dataset is tested by itself, and one still being edited stays open so that its pending
// changes are not dropped.
void TfrmClientFacturiInterne_UnDoc::FormClose() {
    TfrmClientFacturiInterne::FormClose();
    if (lines().isActive() && !lines().isEditing()) lines().close();
    if (header().isActive() && !header().isEditing()) header().close();
}

TfrmClientFacturiInterne::TfrmClientFacturiInterne(QWidget* parent)
    : TfrmClientFacturiInterne_pg(FciGeneration::Older, parent) {
    // The header query names this parameter, so it gets a value before anything is opened. Null
    // means no restriction until FormShow sets the operator's own.
    header().setParam(QStringLiteral("pl_operator"), Value());
    // the older editor's print group and its title
    if (auto* g = findChild<QGroupBox*>(QStringLiteral("cxGroupBox_Print")))
        g->setTitle(QStringLiteral(" FactCI (JavaWebService) "));
    // the banks, currency and the dispatch each in its box
    putHeaderInBoxes(
        *this, {{QStringLiteral(" Banci/Conturi/Moneda "),
                 {QStringLiteral("banca_eu"), QStringLiteral("cont_banca_eu"), QStringLiteral("banca"),
                  QStringLiteral("cont_banca"), QStringLiteral("moneda"), QStringLiteral("curs")}},
                {QStringLiteral(" Date privind expeditia "),
                 {QStringLiteral("delegat_nume"), QStringLiteral("delegat_ci_serie"), QStringLiteral("delegat_ci_nr"),
                  QStringLiteral("delegat_ci_eliberat"), QStringLiteral("data_expediere"),
                  QStringLiteral("transport_mijloc"), QStringLiteral("transport_nr")}}});

    // a double click on the lines pops up the lines' menu at the grid's top-left corner
    m_lineMenu = new QMenu(this);
    m_lineMenu->setObjectName(QStringLiteral("PopupMenuPozitii"));
    // The action passes its caption on to runLineMenuItem, which tells the items apart by that
    // text. A changed label has to be changed there too.
    m_lineMenu->addAction(QStringLiteral("Aplicare Discount"), this,
                          [this] { runLineMenuItem(QStringLiteral("Aplicare Discount")); });
    QMenu* detalii = m_lineMenu->addMenu(QStringLiteral("Detalii articol"));
    detalii->addAction(QStringLiteral("Componenta"), this, [this] { runLineMenuItem(QStringLiteral("Componenta")); });
    QTreeView* view = linesGrid().view();
    // The filter sits on the viewport, since that is the widget of an item view that receives the
    // mouse events. The view is its parent and deletes it.
    view->viewport()->installEventFilter(new LineDoubleClick(view, [this, view](const QPoint& at) {
        // The event's position is relative to the viewport, as indexAt expects. A double click
        // below the last row finds no index and is left to the view.
        if (!view->indexAt(at).isValid()) return false;
        // popup returns at once, so the event filter does not wait for a choice from the menu.
        m_lineMenu->popup(linesGrid().mapToGlobal(QPoint(0, 0)));
        return true;
    }));

    // Ctrl+D in the lines: the current line duplicated
    auto* dup = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_D), &linesGrid());
    dup->setObjectName(QStringLiteral("scDuplicare"));
    // The shortcut works while the focus is in the grid or in a widget inside it, such as a cell
    // editor, and does nothing from the header.
    dup->setContext(Qt::WidgetWithChildrenShortcut);
    connect(dup, &QShortcut::activated, this, [this] {
        runGuarded([this] {
            // an exact copy: the packaging re-price is held back while it is made
            m_copyingLine = true;
            try {
                duplicateLine();
            } catch (...) {
                // The flag has to fall on the failure path as well. If it stayed set, a later
                // change of the packaging unit would no longer price the line again. The exception
                // is passed on after that.
                m_copyingLine = false;
                throw;
            }
            m_copyingLine = false;
        });
    });

    // a returned line's markup becomes its discount (the companies of the list);
    // a changed packaging unit prices the line again
    hooks().beforeLinePost = [this, boxes = hooks().beforeLinePost](TDocEditorWindow& w, Dataset& l) {
        // The previous hook was captured before this one replaced it, and it runs first. Without
        // this call the shared editor's handling before a line is saved would be lost, and
        // returnMarkup has to see the values as that handling leaves them.
        boxes(w, l);
        returnMarkup(l);
    };
    lines().onFieldChange += [this](Dataset& l, const QString& f) {
        // The new price is written to other fields of the same line, which raises this event
        // again. The test on the field name stops that from looping.
        if (f == QLatin1String("nr_um_ambalare") && !m_copyingLine && l.isEditing()) repriceForPackaging();
    };

    // the totals check follows every line saved or deleted (the header re-read
    // first) and the lines as they are read: an opening reads the header
    // before its lines, so the check waits for them
    lines().afterPost += [this](Dataset&) { CalcValFact(); };
    lines().afterDelete += [this](Dataset&) { CalcValFact(); };
    lines().afterOpen += [this](Dataset&) { CalcValFact(); };
    // the template lists follow the invoice opened (its currency)
    header().afterOpen += [this](Dataset&) { refillTemplates(true); };

    // the delegate: a stored invoice's is accepted; a newly chosen one with a
    // password is accepted only with it (a wrong one is refused, a cancelled
    // question is asked again at the save)
    auto remember = [this](Dataset& h) {
        // Partner and delegate are remembered as one text with a line break between them, so that
        // "AB" with "C" cannot be taken for "A" with "BC". Without a current invoice the
        // remembered text is empty.
        m_acceptedDelegate = h.isActive() && !h.isEmpty() ? h.asString(QStringLiteral("partener")) + QLatin1Char('\n') +
                                                                h.asString(QStringLiteral("delegat_nume"))
                                                          : QString();
    };
    // Refreshed when the header is opened, when its current row changes and after a save, so what
    // is stored counts as accepted and saving it again asks for no password.
    header().afterOpen += remember;
    header().afterScroll += remember;
    header().afterPost += remember;
    header().onFieldChange += [this](Dataset& h, const QString& f) {
        if (f != QLatin1String("delegat_nume")) return;
        // delegateAccepted must run first, because it sets the flag tested after it. Only a
        // refused password brings the old name back. A cancelled question also returns false, but
        // keeps the new name for the check at the save.
        if (!delegateAccepted() && m_delegateRefused) h.setValueQuiet(QStringLiteral("delegat_nume"), h.oldValue(f));
    };
    hooks().beforeHeaderPost = [this, rules = hooks().beforeHeaderPost](TDocEditorWindow& w, Dataset& h) {
        // Stops the save before the shared rules run. The abort carries no message, because
        // delegateAccepted has already shown the reason for a refusal and a cancelled question
        // needs none.
        if (!delegateAccepted()) throw AbortSilently();
        rules(w, h);
    };

    // "Cauta CF" beside the commands
    QVBoxLayout* col = commandColumn();
    auto* box = new QFrame(this);
    auto* g = new QGridLayout(box);
    g->setContentsMargins(0, 0, 0, 0);
    g->addWidget(new QLabel(QStringLiteral("Cauta CF"), box), 0, 0);
    m_cautaCf = new QLineEdit(box);
    m_cautaCf->setObjectName(QStringLiteral("EdCf"));
    m_cautaCf->setToolTip(QStringLiteral("Apasati Enter pt cautare"));
    g->addWidget(m_cautaCf, 0, 1);
    // The search runs on Enter only, not while the code is being typed.
    connect(m_cautaCf, &QLineEdit::returnPressed, this,
            [this] { runGuarded([this] { CautaPartenerDupaCF(m_cautaCf->text()); }); });
    // Position 0 puts the box above the command buttons that are already in the column.
    col->insertWidget(0, box);
}

void TfrmClientFacturiInterne::FormShow() {
    const OperatorProfile& p = profile();
    // Only an operator who has a work point and may not change it is restricted. One with the
    // right to change it, or with no work point, gets null and so sees the invoices of all work
    // points. The value is set before the shared FormShow, so that anything it reads is already
    // filtered.
    header().setParam(QStringLiteral("pl_operator"),
                      !p.gEuPunctLucru.isNull() && !p.gDaNuSchimbarePL ? p.gEuPunctLucru : Value());
    TfrmClientFacturiInterne_pg::FormShow();
    refreshLock();
    if (m_cautaCf) m_cautaCf->clear();
}

void TfrmClientFacturiInterne::FormClose() {
    TfrmClientFacturiInterne_pg::FormClose();
    // The works window is only hidden, while the searches below are closed. None of them is
    // created here if it was not in use.
    if (auto* lucrari = existingForm<TfrmLucrari>()) lucrari->hide();
    if (auto* multi = existingForm<TfrmClientFacturiInterne_CautaMulti>()) multi->close();
    if (auto* mono = existingForm<TfrmClientFacturiInterne_Cauta>()) {
        mono->close();
        // Takes back what "Cautare Mono" set when it opened the search.
        mono->setOlderEditor(false);
    }
}

void TfrmClientFacturiInterne::openOnKey(const DocumentKey& key) {
    // a pending edit keeps the invoice being edited (the guard says so)
    // the window closed first (the close refused while the invoice is being
    // edited), the invoice opened, then shown on it; none: the window stays empty
    if (isVisible() && !close()) return;
    // The kind is fixed to "FactCI" whatever kind the given key carries. Only its date and number
    // are used.
    openDocument({key.dataDoc, QStringLiteral("FactCI"), key.nrDoc});
    showForm();
    refreshLock();
}

// Turns the markup of a returned line into a discount just before the line is saved. For example,
// a line with cant -2 and proc_adaos 10 is saved with proc_discont_emitent 10 and proc_adaos 0,
// replacing any discount it had. With cant 2, a null quantity or no markup it stays as entered.
// The company list is tested last, so it is consulted only for lines that could change. Saving the
// line again changes nothing, because its markup is then zero.
void TfrmClientFacturiInterne::returnMarkup(Dataset& l) {
    const Value adaos = l.value(QStringLiteral("proc_adaos"));
    if (adaos.isNull() || adaos.asDecimal().isZero() || l.isNull(QStringLiteral("cant")) ||
        l.value(QStringLiteral("cant")).asDecimal().sign() >= 0 || !lineListHas(kListaReturAdaos))
        return;
    l.setValue(QStringLiteral("proc_discont_emitent"), adaos);
    l.setValue(QStringLiteral("proc_adaos"), Decimal(0));
}

// Asks the price policy for the current line's article in its new packaging unit and copies the
// answer into the line, which the caller has made sure is being edited. Nothing is saved here; the
// values go out with the line.
void TfrmClientFacturiInterne::repriceForPackaging() {
    Dataset& l = lines();
    Result r;
    {
        BusyCursor busy;
        try {
            r = docrules::policyPrice(conn(), header(), QStringLiteral("FactCI"), l.value(QStringLiteral("articol")),
                                      l.value(QStringLiteral("nr_um_ambalare")));
        } catch (const DbError& e) {
            // On a database error the line keeps its price and discount, while the new packaging
            // unit stays as entered.
            dialogs().message(e.message(), MessageKind::Error);
            return;
        }
    }
    // No row means that no policy answers for this article and unit, so the line is left alone.
    if (r.rowCount() == 0) return;
    // the price when there is one; the policy's discount and name whatever the price
    const Value pret = r.value(0, QStringLiteral("pret_vanz_lei"));
    if (pret.isNull() || !pret.asDecimal().isZero()) {
        l.setValue(QStringLiteral("pret"), pret);
        l.setValue(QStringLiteral("pret_vanz_lei_initial"), pret);
    }
    const Value discount = r.value(0, QStringLiteral("discount"));
    const Value politica = r.value(0, QStringLiteral("politica"));
    // The discount and the policy's name are recorded even when they are null, so that nothing
    // from the previous packaging unit remains in these two fields.
    l.setValue(QStringLiteral("proc_discount_init"), discount);
    l.setValue(QStringLiteral("politica_pret_init"), politica);
    // Only the policy "dealer_poz" passes its discount on to the line. With a discount of 5 under
    // that policy both proc_discount_init and proc_discont_emitent become 5; under another policy
    // only the first does, and a discount typed by the operator stays.
    if (!discount.isNull() && politica.asString() == QLatin1String("dealer_poz"))
        l.setValue(QStringLiteral("proc_discont_emitent"), discount);
}

// Runs an item of the lines' menu by its caption and hands back the result of runGuarded. A return
// inside the lambda leaves only the lambda, so stopping there without an error is not a failure.
bool TfrmClientFacturiInterne::runLineMenuItem(const QString& caption) {
    return runGuarded([this, caption] {
        if (caption == QLatin1String("Aplicare Discount")) {
            // the discount of the current line, over saved rows only
            if (guard()) aplicareDiscountPozitie();
        } else if (caption == QLatin1String("Componenta")) {
            // the components of the current line, without waiting
            if (!hasDocument() || lines().isEmpty()) return;
            // The components belong to a single line, so the window is given the invoice's key
            // together with the line number scv, and it gets them before it is shown.
            const DocumentKey k = key();
            auto& c = form<TfrmDoc_poz_component>();
            c.setLine(k.dataDoc, k.tipDoc, k.nrDoc, lines().asInt(QStringLiteral("scv")));
            c.showForm();
        } else {
            // An unknown caption is reported as an error instead of being ignored, which brings
            // out a menu label that no longer matches the names tested above.
            throw UserError(QStringLiteral("Comanda \"%1\" nu exista.").arg(caption));
        }
    });
}

// Decides whether the header's delegate may stay, asking for the password when needed. It is
// called when the name changes and again before the header is saved. False has two meanings, told
// apart by m_delegateRefused: set after a refusal, clear when the question was left unanswered.
bool TfrmClientFacturiInterne::delegateAccepted() {
    // Cleared on every call, so the caller reads the outcome of this check and not of an earlier
    // one.
    m_delegateRefused = false;
    const Dataset& h = header();
    // Without a current invoice there is nothing to check. A new one is still empty but being
    // edited, so it goes on to the check.
    if (!h.isActive() || (h.isEmpty() && !h.isEditing())) return true;
    const Value partener = h.value(QStringLiteral("partener"));
    const Value nume = h.value(QStringLiteral("delegat_nume"));
    const QString who = partener.asString() + QLatin1Char('\n') + nume.asString();
    // A missing delegate or partner needs no password, nor does the pair accepted last. The
    // partner is part of that pair, so the same delegate under another partner is checked again.
    if (nume.isNull() || partener.isNull() || who == m_acceptedDelegate) return true;
    try {
        // The check gives no answer back: returning normally means accepted, and the exceptions
        // below stand for the other outcomes.
        contractOf<DelegatePasswordCheck>(win::TfrmDelegat_parola).delegateAccepted(conn(), partener, nume);
    } catch (const UserError& e) {
        m_delegateRefused = true;
        dialogs().message(e.text());
        // The focus goes back to the delegate's field, so that another name can be entered
        // straight away.
        if (QWidget* ed = headerEditor(QStringLiteral("delegat_nume"))) ed->setFocus();
        return false;
    } catch (const AbortSilently&) {
        return false; // not answered: asked again at the save
    }
    // Remembered only once the check has passed, so the save that follows does not ask for the
    // same password again.
    m_acceptedDelegate = who;
    return true;
}

// Puts the partner with the typed fiscal code on the invoice. An unknown code gives a message and
// leaves the header untouched. A known one leaves the header in edit mode, since nothing is saved
// here.
void TfrmClientFacturiInterne::CautaPartenerDupaCF(const QString& codFiscal) {
    BusyCursor busy;
    const Result r = invoices::InvoiceService(conn()).partnerByFiscalCode(codFiscal.trimmed());
    if (r.rowCount() == 0) {
        dialogs().message(QStringLiteral("Cod Fiscal Inexistent!"));
        return;
    }
    Dataset& h = header();
    // The partner and its defaults are written into the header, so it has to be in edit mode
    // first. An edit already under way is continued and keeps its other changes.
    if (!h.isEditing()) h.edit();
    // the partner and its defaults as its pick fills them
    PickedRow found;
    // A row as the picker would return it, but holding only the partner's code. If several
    // partners share the fiscal code, the first one found is taken.
    found.set(QStringLiteral("partener"), r.value(0, QStringLiteral("partener")));
    afterPartnerPick(found);
}

} // namespace qir
