#pragma once
// The client invoice printed and saved as an e-invoice: the commands of the
// invoice editor's print groups ("FactCI (WebService) ", "AlteRapoarte
// (WebService) "), "Vezi XML" and the clearing of the listing dates.
//
// The print commands run the checks before printing (pending edits, the
// stock check of the settings, the receipt templates) and print through the
// report service (`printDocNume`), the listing mark set by the service; the
// editor re-reads the invoice afterwards, also after a failure.
#include "core/DocumentKey.h"
#include "core/report/ReportLayout.h"
#include "core/Decimal.h"
#include "core/Value.h"
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

class QComboBox;
class QVBoxLayout;
class QWidget;

namespace qir {
class Connection;
class TDocEditorWindow;
struct DocEditorSpec;

namespace invoices {

enum class Listare { Print, Preview, AltRaport, Simplificata };

// The commands and menu items, added to the editor's spec.
void addPrintCommands(DocEditorSpec& s);
// The two print groups with their template lists (cxComboBox1, cxComboBox2).
void buildPrintPanel(TDocEditorWindow& w, QVBoxLayout* column, int at);
// The template lists filled from the report service's templates: the first
// with those of kind "FactCI", the other with the kinds that begin with it;
// `valuta`: the templates of currency invoices.
void fillTemplates(TDocEditorWindow& w, bool valuta);
// "Catre :": the e-mail address of the invoice's partner, shown read-only in
// the print group (empty without an invoice or a partner).
void showPartnerAddress(TDocEditorWindow& w);
QComboBox* templateList(TDocEditorWindow& w, bool other = false);

// "Print", "Preview", the other report, "PrintFactCI Simplificata". False
// when a check stopped it.
bool printInvoice(TDocEditorWindow& w, Listare fel);
// The file name of a printed invoice: kind_number_yy.MM.dd.
QString printFileName(TDocEditorWindow& w);

// The layout of a template printed on the workstation: the report of that
// name in Rv_FactCI.rpt; nothing for the report service's templates.
std::optional<report::Report> localReport(const QString& tpl);
// The invoice written as a PDF with a local layout (off the interface
// thread with the busy bar over `parent`; in the calling thread without one).
void writeInvoicePdf(Connection& c, const DocumentKey& k, const report::Report& r, const QString& path,
                     QWidget* parent = nullptr, const QList<QPair<QString, Value>>& params = {});

// The older editor's print entries, through the report service, the listing
// not marked. "ActAditional": the additional act (first template of kind
// "Contr_C_ActAditional") of each client contract the invoice's lines come
// from; without a template "Nu aveti nici un tipizat pentru aditionale!".
// "Pick List": the invoice's pick list (first template of kind "PickList"),
// refused over pending edits; the header re-read afterwards. False when
// refused or when the service answered an error (shown).
bool actAditional(TDocEditorWindow& w);
bool pickList(TDocEditorWindow& w);

// "Vezi XML": the e-invoice of the open invoice written to the chosen file
// and opened; an invoice lacking data gets the list of what to complete and
// no file. True when the file was written.
bool veziXml(TDocEditorWindow& w);

// "Mail": the invoice's PDF from the report service sent to the partner
// through the operator's mail server; the progress in the mail log window,
// the `doc_email` row only for a mail the server accepted. False when a
// check stopped it or the send failed.
bool trimiteMail(TDocEditorWindow& w);
// The attachment's name of "Mail": "FactCI " + number + " " + internal order;
// for the firms of list 'FactCI_email_partener' "FactCI_" + number + "_" +
// the partner code's first six characters (spaces removed, upper-cased).
QString mailFileName(TDocEditorWindow& w);

// "Transmitere e-Factura la ANAF": the e-invoice uploaded through the
// EInvoiceUpload contract, the upload index kept in `anaf_e_fact`. The
// same refusals as "Vezi XML". True when the service took the file.
bool transmiteEFactura(TDocEditorWindow& w);

// "ClientMail": the invoice's PDF handed to the workstation's mail program
// (the partner as recipient). False when a check stopped it.
bool clientMail(TDocEditorWindow& w);
// "Vizualizare Document Scanat": the scanned invoice (nr_doc_scanat, ".txt"
// read as ".tif") opened from the scan folder (QIR_SCAN_FOLDER, else
// ~/scan_pdf).
bool documentScanat(TDocEditorWindow& w);
QString scanFolder();
// "SGR": the deposit-return lines written by the database; the lines and
// the header re-read also after a refusal (shown).
void liniiSgr(TDocEditorWindow& w);
// "ContrTurist HTML": the travel contract of the invoice's number
// (views_firmeturism_contract_turist_html) saved as ContractVanzari.html
// (UTF-8 with a byte-order mark) in the temporary folder and opened.
bool contractTurist(TDocEditorWindow& w);
// "ConsimtamantGDPR", "ContrTransport": the tourism reports (listing mark set).
bool tourismReport(TDocEditorWindow& w, const QString& report);
// The simplified print only for the firms of list 'FactCI_ticketing'; the
// tourism buttons only with a tourism licence of the own company.
void showPrintButtons(TDocEditorWindow& w);

// The older editor's own prints. "Print Factura": the guards (pending
// lines, no partner, a gas-supply invoice, pending header), the warning
// "Atentie ! Data contract depasita!" for an invoice dated after its services
// contract, the listing check, then the template of the invoice's currency
// class (none: the local "Report1"; one: taken; several: the chooser): a
// report-service template as "Print" of the menu's editor prints it (on the
// workstation when Rv_FactCI.rpt has its layout, else by printDocNume;
// "FactCI_" + number, marked), a local one with the report parameters mdv (the discount text),
// SumaInLitere, SumaInLitere2, SumaInLitere3 (amounts in words in the cash
// receipt's currency) and, for "BelmorTexgar", ref (refused without a
// reference currency). The printed mark is written once the choice has
// started, whatever its outcome, only while the invoice has none.
bool printFacturaVeche(TDocEditorWindow& w);
// The e-mail image ("Trimite e-mail la Client cu atasament lista facturii in
// format pdf"): the print's refusals and a printed invoice; the template as
// the print chooses it (a report-service template rendered as
// FactCI_<nr>_<partner>, the group's template name; a local one as
// fact_ci_<nr>_<partner>.pdf); sent over SMTP with the invoice issuer's
// settings ("e-Mail transmis!", else "e-Mail netransmis"), or handed to the
// workstation's mail program for an issuer who sends through it; a sent
// invoice logged in doc_email under the operator.
bool mailImagineVeche(TDocEditorWindow& w);
// "Preview": the same choice (a report-service template with a layout of
// its own on the workstation); nothing marked, no report parameter.
bool previewVeche(TDocEditorWindow& w);
// "Print" of the report-service group: the combo's template printed and
// marked as "Print" of the menu's editor prints it;
// "Nu aveti nici un tipizat pentru raport!" without one.
bool printServiciuVeche(TDocEditorWindow& w);
// The discount text of the older print (mdv): "Valoare Discount: " + the
// goods' value x p / (100 - p) (thousands separated, 2 decimals) +
// " Proc.Discount: " + p; empty without a percentage or at 100.
QString discountText(const Decimal& valMonMarfa, const Value& proc);

// The older editor's print menu ("PrintSpecial"), each refused over pending
// edits (the focus put where the edit is). False when refused or when the
// printout failed (shown).
// "Aviz": the invoice laid out as a delivery note (templates of kind
// "FactAV"; none: the layout Report1 of Rv_FactCI.rpt), checked by the
// database first and marked printed before it prints; a printed invoice is
// printed again after the warning "Atentie!!! Avizul a mai fost listat!".
bool printAviz(TDocEditorWindow& w);
// "DeclConf": the declaration of conformity (templates of kind "DeclConfF";
// only exactly one is taken without the chooser).
bool printDeclConf(TDocEditorWindow& w);
// "PrintFacturaLimbaStraina": the invoice in the operator's language: the
// first translated currency template of kind "FactCI" whose report name ends
// with the language's suffix (_EN, _SP, _FR, _GE, _IT), marked printed.
// Another language prints nothing.
bool printLimbaStraina(TDocEditorWindow& w);
// "BuletinDeExpeditie" / "BuletinCorespondenta": the postal bulletins of the
// invoice, by the report service, not marked printed.
bool printBuletin(TDocEditorWindow& w, bool expeditie);

// "Stergere data listare Factura / BCasa (pentru utilizatori autorizati)".
bool stergereDataListare(TDocEditorWindow& w, bool bonCasa);

} // namespace invoices
} // namespace qir
