#pragma once
// The client order (document kind "Cmd_C"): a member of the document editor
// family (app/families/DocEditorWindow.h), a list of orders from a date.
//
// Its spec gives the header panel, the lines with the documents generated
// for each line's delivery location and VAT rate, the header and line
// pickers. Its own code:
// - the new order's defaults (own bank, the posting rule of "Cmd_C" in lei,
//   the operator's warehouse) and the delivery date on save;
// - the lines: the price of an article through the database's price engine
//   (ProceseazaPretPozitie), re-priced when the packaging changes, the
//   square-metre lines in whole boxes, duplication;
// - the tabs "DocumenteleComenzii" (documents made from the order) and
//   "RestDeLivrat" (what remains to deliver, computed by the database);
// - the generation of delivery notes, invoices, production notes and the
//   order for the unreserved products (database functions of db/orders),
//   and the opening of a generated note or invoice in its own editor through
//   the DocumentEditorWindow contract;
// - the printouts and mails: through the report service (CmdListare.cpp)
//   and by the local report projects (CmdListareLocala.cpp), their
//   statements in OrderPrintService.
//
// TfrmCmd_Cauta is the order search: its own list of the orders from a date
// (the editor's list statement); the editor follows its current row.
#include "app/services/LocalReport.h"
#include "app/families/DocEditorWindow.h"
#include "app/families/DocListSearch.h"
#include "core/Result.h"
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTabWidget;

namespace qir {

namespace report {
struct Report;
struct ReportData;
} // namespace report

// The accounts a line takes from a lot bought on account conts_cump /
// conta_cump: the lot's own, except on a custody order (tip_doc_fel
// "Custodie"), where goods bought on 345 or 341 go to 354 and on 371 to 357,
// without an analytic (the synthetic account's own row: conta = conts).
struct ContLinie {
    QString conts, conta;
};
ContLinie contDinLot(const QString& tipDocFel, const QString& contsCump, const QString& contaCump);

// The retail customer whose documents go through the logistics partner:
// its short name (the button "Emitere documente <name>") and the fiscal codes
// of the own companies that deliver to it (configuration; empty: no button).
struct CmdCompanyLists {
    QString dsvCustomer;
    QStringList dsvCompanies;
    static CmdCompanyLists& get();
};

class TfrmCmd_C : public TDocEditorWindow, public WindowReportRunner<TfrmCmd_C> {
    Q_OBJECT
public:
    explicit TfrmCmd_C(QWidget* parent = nullptr);
    ~TfrmCmd_C() override;

    Dataset& dscmdc_avzc_factc() { return *m_docs; }
    Dataset& dsRestDeLivrat() { return *m_rest; }
    QTabWidget* tabs() const { return m_tabs; }

    // --- lines -------------------------------------------------------------------
    // The current line priced by the engine for the article (a new line when
    // the order has none); an error of the engine shown with its text, the
    // fields written before it stay.
    void ProceseazaPretPozitie(const QString& articol);
    // "&D": the current line copied into a new one (number: lines + 1), left in insert.
    void duplicateLine();
    // "Import Pozitii Excel": the sheet staged by the import window, the lines
    // written by the database, "S-au importat pozitiile!"; an error shown with
    // its text and nothing re-read.
    void importExcel();
    // "Scv": the article chosen from the stock of the order's warehouse (lot
    // by lot, or by warehouse when the installation says so), priced, with
    // the lot's details and accounts.
    void stockPick();

    // --- generated documents ---------------------------------------------------------
    void genDoc(); // "GenDoc" of the current line
    void genFact(); // "GenFact" of the current line
    void genFactDinAvize(); // "Generare Factura din avize"
    void genDinRest(); // "Generare Document din rest de livrat in limita stocului"
    void genNerezervate(); // "Genereaza Comanda Produse Nerezervate"
    void genComLiv(); // "GenerezComLivDinRez"
    void emitereAvz(); // "Emitere AVZ_C" (refused)
    // --- reservations ------------------------------------------------------------------
    void rezervareStoc(); // "Rezervare Stoc": first reservation, or completion through the lot offer
    void produseNerezervate(); // "Produse din Comanda Nerezervate"
    void anulareRezervare(); // "Anulare Rezervare"
    void rezervariCurente(); // "Verifica Rezervari curente"
    void limitaCreditare(); // "LimitaCreditare": the client's credit position, without waiting
    // --- stock and price checks ----------------------------------------------------------
    void ofertaStoc(); // "Oferta Stoc": the stock of the order's source warehouse
    // "Oferta Stoc Cumulat" (per warehouse) and "Oferta Stoc Cumulat pe Lot"
    // (per lot and expiry date): the order's articles against the stock of its
    // source warehouse, without waiting.
    void ofertaStocCumulat(bool peLot);
    // --- the price menu ("ModificarePret") ----------------------------------------------
    void discountPeOrdin(bool separateLine); // "Discount in %": on the prices, or as separate lines
    void functiePret(int which); // the menu's database functions (ClientOrderService::PriceFunction)
    // "ExtragereTVA" (refused with the date when the VAT is out already) and
    // "AnulareExtragereTVA"; a database refusal shown, the order read again.
    void extragereTva(bool anulare);
    void stocPrevizionat(); // "StocPrevizionat": the stock at the order's delivery date, modally
    void verifStocDoc(); // "VerifStocDoc si Echivalente"
    void verificaPret(); // "VerificaPret"
    // --- delivery locations and tracking (modal) ----------------------------------------
    void locatiiLivrare(); // "LocatiiLivrare": the order's delivery locations
    void locatiiLivrarePozitie(); // "LocatiiLivrarePozitie": the current line's split over them
    void urmarireLivrare(); // "UrmarireLivrare": the log of the delivery's actions
    void responsabilitati(); // "Responsabilitati": the persons responsible, modally
    void copiere(); // "Copiere": the order copied into a new one, without waiting
    // "Emitere FactCI - DSV" (invoices) and "Emitere AVZ_C - DSV" (notes) of
    // the button "Emitere documente <customer>", shown for the configured companies.
    void emitereDsv(bool facturi);
    QPushButton* dsvButton() const { return m_dsv; }
    // --- viewing them ----------------------------------------------------------------
    void vizAvz(); // "VizAVZ_C"
    void vizFact(); // "VizFact"
    void vizDocument(); // "Vizualizare document"
    void docGenerate(); // "Doc. Generate"
    void vizB2B(); // "Vezi cmd B2B": the B2B order the order came from, modally
    // "Adr": the short delivery-address dialog; on "Ok" the address columns and
    // the client's goods-receipt date written into the header, left in edit.
    void adrLivrare();
    // "DetaliiLivrare": the delivery-details dialog for the client's order
    // number; on "Ok" every delivery column written into the header, left in edit.
    void detaliiLivrare();
    // "Incepe" (scanning): the start date set to today once, left in edit.
    void incepeScanare();
    // --- pick steps (the editor's pickers call them, the row in edit) --------------------
    void afterPartnerPick(const PickedRow& src); // the partner's defaults and default bank account
    void afterCurrencyPick(const QString& moneda); // "Lei" -> 1, else the rate at the order's date
    void afterArticlePick(const PickedRow& src); // priced by the engine, or the negotiated price
    // The order's datasets re-read (lines, header, documents; the rest when asked).
    void refreshOrder(bool rest = false);

    // --- printing through the report service --------------------------------------------
    // The groups " Comanda (WebService) " (templates "Cmd_C") and
    // " Proforma (WebService) " (templates "Proforma"), each with its list and
    // its "Print" and "Mail" (orders/CmdListare.cpp).
    enum class PrintGroup { Order, Proforma };
    QComboBox* templateList(PrintGroup g) const { return g == PrintGroup::Order ? m_tplOrder : m_tplProforma; }
    // "Print": the group's chosen template from the report service, opened
    // (the proforma marks the listing, the order does not).
    void printByService(PrintGroup g);
    // "Mail": the group's first template in lei, sent to the partner by the
    // operator's mail server; true when the server accepted it.
    bool mailByService(PrintGroup g);
    // "Anexa (Editabil)": the sales contract's annex written as HTML and opened.
    void contractAnnex();
    // "Contract Vanzari": the sales contract from the report service, opened.
    void salesContract();
    // The two lists filled again from the templates of the report service.
    void fillTemplateLists();

    // --- local printouts (rpt_qir/Rv_CMD_C_Factura_Proforma.rpt, Rv_CMD_C_DL.rpt) ----
    // (orders/CmdListareLocala.cpp; the buttons under the tabs)
    void printProforma(); // "Print Factura Proforma"
    // "E_mail Factura Proforma": printed, written to cmd_c.pdf in the
    // temporary folder and handed to the mail program.
    void mailProforma();
    void printDispozitieLivrare(); // "Print DispozitieLivrare"
    void printProformaLimbaStraina(); // "Print Factura Proforma Limba Straina"
    // "E_mail Factura Proforma Limba Straina": the mail program, or the
    // operator's mail server; logged in doc_email when sent.
    void mailProformaLimbaStraina();
    // The language of the last foreign-language proforma (kept for the next).
    QString lastLanguage() const { return m_plang; }

protected:
    void FormShow() override;

private:
    void newHeaderDefaults(Dataset& h);
    void reprice();
    void applyPrice(const Result& r);
    void linesToBoxes(Dataset& l);
    void openGenerated(const QDate& data, const QString& tip, const QString& nr, bool modal);
    void buildTabs();
    void buildPrintGroups();
    void buildLocalPrintButtons();
    bool localPrintGuard(bool linesAndPartner);
    void chooseLanguage();
    void runReport(const report::Report& r, const report::ReportData& data);
    bool printGuard();

    Dataset* m_docs = nullptr;
    Dataset* m_rest = nullptr;
    QTabWidget* m_tabs = nullptr;
    QVBoxLayout* m_printPage = nullptr; // the tab "Listare": printing and mail of the order
    QVBoxLayout* printPage();
    QPushButton* m_dsv = nullptr;
    QComboBox* m_tplOrder = nullptr;
    QComboBox* m_tplProforma = nullptr;
    QPushButton* m_annex = nullptr;
    QPushButton* m_contract = nullptr;
    QString m_plang;
    bool m_repricing = false;
    int m_notice = 0; // the change notice: a document deleted elsewhere
    // A document deleted by another window (a delivery note or an invoice made
    // from the order): the open lists of documents, lines and rest re-read,
    // a pending edit left as it is.
    void afterDocumentDeleted();
};

class TfrmCmd_Cauta : public TDocListSearch {
    Q_OBJECT
public:
    TfrmCmd_Cauta();

protected:
    void FormShow() override;

private:
    QLabel* m_export = nullptr;
};

} // namespace qir
