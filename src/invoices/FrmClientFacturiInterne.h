#pragma once
// The client invoice (document kind "FactCI"): a member of the document
// editor family (app/families/DocEditorWindow.h), one invoice at a time.
//
// Its spec gives the header panel, the lines, the header and line pickers
// (the partner with its defaults and bank, the currency with its rate at
// the invoice's date, the own work point under its right, the article priced
// by the partner's policy), the delete refusals with the "Sterg Doc" log and
// the menus. Its own code:
// - opening (show() / openOnKey()): the invoice of a date and number, a new
//   invoice with the kind's defaults when there is none;
// - the save rules: processing work point, EU journal column, listing date
//   of an invoice not issued by computer, default accounts of the posting
//   rule and the partner's account for the currency;
// - the lines: price of the article through o_pos_proceseaza_pret
//   (CalcPret), the square-metre lines in whole boxes, a line by bar code
//   (o_doc_poz_ins_din_cod_bare), duplication;
// - the price menu: discount panel, discount and rebate lines, VAT and price
//   extraction and its reversal, back to the policy prices, the currency
//   invoice into lei; the totals check (CalcValFact) and the due days.
//
// Hooks for the kinds of work that build on the editor (stock discharge,
// printing, e-invoice): the family's stock entry points and commands are
// configured by spec, and `invoiceChanged` runs after every change of the
// invoice made through a database function (so their views follow).
#include <QHash>
#include <optional>
#include "app/families/DocEditorWindow.h"
#include "app/door/WindowContracts.h"
#include "core/Params.h"
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

class QLabel;
class QLineEdit;
class QMenu;
class QWidget;

namespace qir {

// The two generations of the editor: the newer one (TfrmClientFacturiInterne_pg)
// and the older one (TfrmClientFacturiInterne), the same window configured.
enum class FciGeneration { Newer, Older };

class TfrmClientFacturiInterne_pg : public TDocEditorWindow {
    Q_OBJECT
public:
    explicit TfrmClientFacturiInterne_pg(QWidget* parent = nullptr);

    FciGeneration generation() const { return m_gen; }
    bool older() const { return m_gen == FciGeneration::Older; }

    // --- opening ----------------------------------------------------------------
    // The header re-read under the busy cursor; an error shown with its text.
    void RefreshDoc();
    // Opening an invoice (show()): the invoice of the key's date and number;
    // a new invoice, its number to be typed, when there is none (a pending
    // edit refused by the guard is kept).
    void openOnKey(const DocumentKey& key) override;

    // --- scratch row and partner --------------------------------------------------
    Dataset& dsCalcule() { return *m_calcule; }
    Dataset& dsPartener() { return *m_partener; }
    // The stock-externalisation record of the invoice (doc_stoc_extern: when
    // its delivery order went to the provider, and which), shown read-only,
    // following the header; read again after a sending.
    Dataset& dsDocStocExtern() { return *m_stocExtern; }
    void refreshStocExtern();
    // The marks that follow the header: the label "Factura cu TVA la
    // incasare" (shown while da_nu_tva_la_incasare is true) and the
    // partner's e-mail address under "Catre :".
    void showHeaderMarks();
    QLabel* tvaLaIncasareLabel() const { return m_tvaLaIncasare; }
    // The status line at the bottom (the long imports say there what they do).
    QLabel* statusLine() const { return m_status; }

    // --- due days -------------------------------------------------------------------
    // Leaving the due-days box: data_scadenta := data_doc + zile_scadenta.
    void setDueDays(int days);
    int dueDays() const;

    // --- lines ------------------------------------------------------------------------
    // The current line priced by the partner's policy (the database engine);
    // false when the engine gave no price (the line keeps what it has).
    bool CalcPret();
    // The bar-code field: the scanned article added by the database; the field
    // cleared and the lines and the header re-read in every case.
    void addBarcode(const QString& code);
    QLineEdit* barcodeEdit() const { return m_barcode; }
    // "&DuplicarePozitieFactura": the current line copied into a new one (left in insert).
    void duplicateLine();
    // The button of the column scv: a line from the current stock of the
    // invoice's warehouse (by lot for the companies of the lot list), its
    // list price, then the partner's policy; the lot's discount as the
    // line's markup for the companies of the discount list, and as its
    // discount on an invoice of goods from delivery notes.
    void pickFromStock();
    // The package count, location and week of the line's article in the
    // invoice's warehouse, for the companies of the package list.
    void packageStep();

    // --- prices, discounts and VAT -----------------------------------------------------
    // "Modificare Pret": the guard, the state refusal, the policy question,
    // then the item of the price menu (by its caption).
    bool modificarePret(const QString& item);
    QStringList priceMenuCaptions() const;
    // The discount panel (Panel1).
    void openDiscountPanel();
    void discountPanelOk();
    void discountPanelCancel();
    QWidget* discountPanel() const { return m_discountPanel; }
    // The buttons "ExtragTVA" and "ExtragPret".
    void extragTva();
    void extragPret();
    // "Transformare valuta - lei".
    void valutaInLei();
    // The totals check into dsCalcule (dif_doc_calc, dif_marfa_calc, dif_tva_calc).
    void CalcValFact();
    // "Comision in %": the commission of the article Comision proposed, the
    // discount dialog, then the invoice's prices lowered by the percentage
    // (o_fact_comision_tap_aplicat); a cancel puts the percentage back to 0.
    void comisionInProcente();
    // "Generare factura NIVARO IATA": the supplier invoice of the air tickets
    // (o_import_nivaro_iata), its number and date shown.
    void generareFacturaNivaroIata();
    // "Rest Incasari Split TVA" (TfrmSplitTVA) and "Incasari Detaliat pe Split
    // TVA" (TfrmPlatiDetaliat_SplitTVA): the VAT register says since when the
    // own company applies split VAT (its refusals raise), then the view
    // window distributes the invoice's payments from that date and shows
    // them; a failure of the distribution is shown as "Eroare" + its text.
    void splitTva(KeyOf<SplitVatWindow> viewWindow);

    // --- stock --------------------------------------------------------------------------
    // "Scad Stoc" is the family's whole-document discharge (runCommand), with
    // the invoice's steps around it: the finished-product voucher and the
    // rebate lines before it, the destination receipt and the price check
    // after it, its failure reported last.
    // The price check: true when a line is sold below the price of its lots
    // (the check's window shown with its message).
    bool verificarePretStoc();
    // "VerifScadStoc": refused on an invoice not operated in stock ("Factura
    // nu este operata in STOC ! "); otherwise the price check, its window
    // shown also when no line is sold below its lots' price.
    void verifScadStocFereastra();
    // "Reoperare in stoc a unei pozitii din factura": the current line's lots.
    void reoperarePozitie();
    // "Verificare documente operate anterior pe articole cu cantitati negative".
    void verificareRetur();
    // "Oferta Stoc" and "Of.StocCumulatPeLot".
    void ofertaStoc();
    void ofertaStocCumulatPeLot();
    // Whether the own company is in a configured list (firma_lista).
    bool ownCompanyIn(const QString& list) const;
    // "Scad Stoc cu Oferta" (after the offer's refusals): the rebate lines,
    // then the lot offer of TfrmOfertaStocFIFO_Pg over the header; the offer
    // discharges on its own Ok.
    void scadStocCuOferta();
    // The menu of "QZ", and one of its items by caption.
    static QStringList qzCaptions();
    void qzMenu(const QString& item);
    // "Stoc Curent": the current line's article in the destination
    // warehouse, else in the source warehouse.
    void stocCurent();
    // "Listare NIR": the receipt listing read (nothing printed).
    void listareNir();

    // --- documents issued from the invoice -------------------------------------------------
    void emitereNir(); // "Emitere NIR "
    void emitereTransfer(); // "Emitere Transfer in Magazia Destinatie"
    // "Emitere Documente pentru TVA" (true) and "Anulare Documente TVA" (false).
    void documenteTva(bool emitere);

    // --- storno -------------------------------------------------------------------------
    void copiereRosu() { copiere(true); } // "Rosu": the red copy becomes the current invoice
    // "&Copiere Factura": the red (storno) or black copy, numbered as the
    // copy dialog confirms, becomes the current invoice.
    void copiere(bool rosu);
    // "Aplicare Discount": the percentage typed in the client discount window
    // becomes the invoice's applied discount and lowers the current line's
    // price (the database writes both at once).
    void aplicareDiscountPozitie();
    // "Incasari Directe": the collections the invoice may still receive; the
    // captions of its menu, or none after a refusal (nothing left to collect,
    // the invoice being edited).
    QStringList incasariDirecte();
    void diminueaza(); // "Diminueaza"
    void esteDiminuata(); // "Este Diminuata"
    void anulareDocumentFiscal(); // "Anulare Document Fiscal"
    void stergereLegaturiGenerare();

    // --- side windows ------------------------------------------------------------------
    void scadenteMultiple(); // "Scadente multiple"
    void garantii(); // "Garantii (Garantii blocate in cont)"
    void subcontractare(); // "Subcontractare"
    void detaliiFactura(); // "Detalii factura"
    void adaosComercial(); // "Adaos comercial"
    void diferentePoliticaPret(); // "Verificare diferente politica de pret"
    // The offer's refusals, the commands and the menu items of the stock,
    // issued documents and side windows, added to the editor's spec.
    static void addSideCommands(DocEditorSpec& s);

    // --- lines from source documents and spreadsheets (FacturaGenerare.cpp) ----------
    // The items of "&Generare Factura  ", and one of them run by its caption.
    static QStringList generareCaptions();
    void generareFactura(const QString& caption);
    void anulareGenerare(); // "Anulare Generare Factura din documentele de provenienta"
    void punctLucruDinAvize(); // "GenerarePunctLucruPartenerDinAvize"
    void emitereFacturaDeIntocmit(); // "Emitere Factura de intocmit"
    void anulareFacturaDeIntocmit(); // "Anulare Generare Factura de Intocmit"
    void importPozitiiExcel(); // "Import Pozitii Factura Excel"
    void importClipboard(); // "Import Pozitii Factura": the clipboard window over the invoice
    // The customers' own sheets, each staged by the import window, then one
    // database call (all or nothing).
    void importDelsarom(); // "Import Pozitii Factura DELSAROM"
    void importQz(); // "Import facturi QZ" (menu of the button "QZ")
    void importCodLaProducator(); // "din Excel CodLaProducator" (of "&Generare Factura  ")

    // The print-template lists filled for the invoice's currency (currency
    // templates for an invoice not in lei); unless `always`, only when the
    // currency differs from that of the last fill.
    void refillTemplates(bool always = false);

    // Runs after every change of the invoice by a database function and after a save.
    std::function<void(TfrmClientFacturiInterne_pg&)> invoiceChanged;

    // --- pick steps (the editor's pickers call them, the row in edit) ----------------
    void afterPartnerPick(const PickedRow& src); // defaults and the default bank account
    void afterCurrencyPick(const PickedRow& src); // "Lei" -> 1, else the rate at the invoice's date
    void afterArticlePick(const PickedRow& src); // the article list: its prices, then CalcPret
    void afterPartnerArticlePick(const PickedRow& src); // the negotiated list ("client", "clfurn")

protected:
    TfrmClientFacturiInterne_pg(FciGeneration generation, QWidget* parent);
    void FormShow() override;

private:
    void beforeHeaderPost(Dataset& h);
    void applyDefaultAccounts(Dataset& h);
    void newHeaderDefaults(Dataset& h);
    void linesToBoxes(Dataset& l);
    // A database function of the invoice's key; its refusal shown as a message when asked.
    bool callInvoiceFunction(const QString& name, bool showError = true);
    // The extraction `function`, refused with `doneText` and the date once one was made.
    void extrageOdata(const QString& doneText, const QString& function);
    void generareDinSurse(const QString& tipSursa, bool cumulat);
    void generareDinAviz();
    void generareDinDocBaza(const DocumentKey& baza, const QString& function);
    void generareDinContractBaza(const QString& tipDocFel);
    void generareDinContract();
    // "din ComenziTransport": a transport order addressed to the invoice's
    // partner, picked in TfrmSursa_doc_baza, written into the invoice.
    void generareDinComandaTransport();
    int invoiceLineCount();
    // A step that writes into an empty invoice: refused with `text` while the invoice has lines.
    bool refusedWithLines(const QString& text);
    void rereadAll();
    void singleDiscountLine();
    void discountLinesPerVat();
    void buildPanels();

protected:
    // A list of the line rules (stock by lot, lot discount, packages, return
    // markup); the older editor compares the fiscal codes exactly as stored.
    bool lineListHas(const char* list) const;

private:
    bool stateForbidsPriceChange() const;
    bool beforeScadStoc();
    void rebateLines();
    void afterScadStoc(bool succeeded);
    Params keyParams() const;

    FciGeneration m_gen;
    // the currency of the last fill of the template lists (refilled when it changes)
    QString m_monedaTipizate;
    bool m_templatesFilled = false;
    Dataset* m_calcule = nullptr;
    Dataset* m_partener = nullptr;
    Dataset* m_stocExtern = nullptr;
    QLineEdit* m_dataStocExtern = nullptr;
    QLineEdit* m_firmaStocExtern = nullptr;
    QLineEdit* m_barcode = nullptr;
    QLabel* m_tvaLaIncasare = nullptr;
    QLabel* m_status = nullptr;
    QLineEdit* m_dueDays = nullptr;
    QWidget* m_discountPanel = nullptr;
    QLineEdit* m_discountInitial = nullptr;
    QLineEdit* m_discountApplied = nullptr;
};

// The older editor. Its opener shows it on a key (show()): the invoice of
// that key is opened (the window stays empty when there is none, or when it
// is of another work point than the operator's own and the operator may not
// change work points). Its differences from the newer editor:
// - a number typed on a computer-issued invoice is refused (the database
//   numbers it at the save); the currency of a computer-issued listed invoice
//   and the warehouse of an operated one cannot be typed or picked;
// - the partner's delegate with a password is accepted only with it, when it
//   is chosen and again at the save;
// - the lines: deleting one under the invoice's refusals, Shift+Enter back a
//   cell, Ctrl+D duplicates, the VAT-included and stock pickers, the package
//   step of the configured companies; the totals check after every line;
// - the fiscal-code search of the partner ("Cauta CF").
class TfrmClientFacturiInterne : public TfrmClientFacturiInterne_pg {
    Q_OBJECT
public:
    explicit TfrmClientFacturiInterne(QWidget* parent = nullptr);

    // --- opening ------------------------------------------------------------------
    // Opening an invoice (show()): the invoice of that date and number.
    void openOnKey(const DocumentKey& key) override;

    // --- what other windows call --------------------------------------------------------
    // The price check after a stock discharge: true when a line is sold below its lots' price.
    bool VerifScadStoc() { return verificarePretStoc(); }
    void StergeLegaturiGenerare() { stergereLegaturiGenerare(); }
    // "Cauta CF": the header filled from the partner of the fiscal code (bound, never built into SQL).
    void CautaPartenerDupaCF(const QString& codFiscal);
    QLineEdit* cautaCfEdit() const { return m_cautaCf; }
    // The lines' menu, popped up by a double click on the lines at the grid's
    // top-left corner: "Aplicare Discount" and "Detalii articol" > "Componenta".
    QMenu* lineMenu() const { return m_lineMenu; }
    // An entry of the lines' menu run as its click does; false when it was refused.
    bool runLineMenuItem(const QString& caption);

    // The editor's settings and differences on the newer editor's spec.
    static void configure(DocEditorSpec& s);

protected:
    void FormShow() override;
    // Closing also closes the two invoice searches.
    void FormClose() override;

private:
    bool delegateAccepted();
    // Before a line is saved: a returned line's markup becomes its discount
    // (the companies of the return-markup list).
    void returnMarkup(Dataset& l);
    // A changed packaging unit: the line's price, policy and discount from the
    // policy again (accounts, VAT and the price before markup untouched).
    void repriceForPackaging();
    bool m_copyingLine = false; // the current delegate; false after "Parola gresita !"

    QLineEdit* m_cautaCf = nullptr;
    QMenu* m_lineMenu = nullptr;
    QString m_acceptedDelegate; // partner + name of the delegate whose password was given
    bool m_delegateRefused = false; // the last check met a wrong password
};

// One invoice of the older editor beside the main one: the window other
// windows (the client order) open an invoice in without disturbing the
// invoice the main editor shows. The same window, rules and menus; closing
// it also closes its invoice.
class TfrmClientFacturiInterne_UnDoc : public TfrmClientFacturiInterne {
    Q_OBJECT
public:
    explicit TfrmClientFacturiInterne_UnDoc(QWidget* parent = nullptr);

protected:
    void FormClose() override;
};

// The partner's negotiated articles (policies "client" and "clfurn"): a
// pick list over partener_articol with the article's row, for one partner.
class TfrmArticolPartener_articol : public Form, public PickList, public PartnerWindow {
    Q_OBJECT
public:
    TfrmArticolPartener_articol();
    Dataset& dsArticolPartener() { return *m_ds; }
    // Reopened on the partner's articles (browsing).
    void openOnPartner(const Value& partener) override;
    // The articles of the request's partner only, shown modally; the row
    // chosen with "Ok". A request without a partner is shown no article, and
    // the list forgets the partner when it closes.
    std::optional<PickedRow> pickRow(const PickParams& params) override;
    // A typed article: the request's partner's row of it, as "Ok" answers
    // it (of the request's currency when the partner has it in several);
    // nothing when the partner has no price for it.
    bool answersTypedKeys() const override { return true; }
    std::optional<PickedRow> rowOfKey(const PickParams& params, const Value& key) override;

protected:
    void done(int r) override;

private:
    Dataset* m_ds = nullptr;
    std::optional<PickedRow> m_chosen;
};

} // namespace qir
