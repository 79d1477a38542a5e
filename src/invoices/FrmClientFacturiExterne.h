#pragma once
// The export client invoice (document kind "FactCE", tip_doc_fel "Extern"):
// a member of the document editor family (app/families/DocEditorWindow.h), a list of
// export invoices from a date, kept in the invoice's foreign currency. It
// never touches stock: stock and the lei postings belong to its counterpart
// in lei.
//
// Its spec gives the header panel, the lines, the header and line pickers.
// Its own code:
// - the new invoice's defaults, always numbered by the database;
// - the save rule: issue and listing dates, the posting accounts of the
//   FactCE rule for the currency and the partner's own customer account,
//   re-derived when none is set or the account is in another currency;
// - the partner's price in the invoice's currency after an article or stock pick;
// - the values the window shows beside the totals (CalculValoriFactCE).
//
// Other windows show an export invoice through the DocumentEditorWindow
// contract: the list is re-read from the invoice's date and positioned on it.
// TfrmClientFacturiExterne_Cauta is the search: its own list of the invoices
// from a date (the editor's list statement); the editor follows its current row.
#include "app/services/LocalReport.h"
#include "app/families/DocEditorWindow.h"
#include "app/families/DocListSearch.h"
#include "app/door/WindowContracts.h"
#include "core/Decimal.h"
#include <QDate>

#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;

namespace qir {

namespace report {
struct Report;
struct ReportData;
} // namespace report

// The values shown beside an export invoice's totals.
struct ExportInvoiceValues {
    Decimal valDimin; // reductions: black minus red
    Decimal valIncpl; // collected minus paid
    Decimal valRest; // what remains: value - collected + paid - black + red
    Decimal restDeIncasat; // the list's rest: value - collected - forecast - black + red
};
struct ExportInvoiceTotals {
    Decimal valMon, valMonInc, valMonIncPreviz, valMonPl, valMonDiminNegru, valMonDiminRosu;
};
ExportInvoiceValues calculValoriFactCE(const ExportInvoiceTotals& t);

class TfrmClientFacturiExterne : public TDocEditorWindow, public WindowReportRunner<TfrmClientFacturiExterne> {
    Q_OBJECT
public:
    explicit TfrmClientFacturiExterne(QWidget* parent = nullptr);

    // Opening an invoice (show()): the list from the invoice's date, positioned on it.
    void openOnKey(const DocumentKey& key) override;

    // The current invoice's values (zero without one).
    ExportInvoiceValues values() const;
    // Days from the invoice's date to its due date, and the due date set from them.
    int dueDays() const;
    void setDueDays(int days);
    // Leaving the due-date box: a due date before the invoice's is reported.
    void dueDateLeft();

    // --- pick steps (the pickers call them, the row in edit) ----------------------
    void afterPartnerPick(const PickedRow& src);
    void afterCurrencyPick(const QString& moneda); // the currency picked (or kept) at its rate
    // The partner's price of the line's article in the invoice's currency, when it has one.
    void partnerPrice();
    // "Duplicare pozitie": the current line copied, scv included, left in insert.
    void duplicateLine();
    // "Copiere factura": the invoice and its lines copied under the date and
    // number asked (TfrmClientFactCopE), then shown.
    void copiereFactura();
    // "Diminueaza": the black invoices a red one reduces (TfrmDoc_Dimin_pg).
    void diminueaza();
    // "Print": the template chosen in " FactCE (JavaWebService) " printed by the
    // report service (the listing marked), the header re-read afterwards.
    void printService();
    // "Mail": the invoice's PDF ("FactCE.pdf") sent to the partner through the
    // operator's mail server, logged; false when refused or not sent.
    bool mail();
    // The templates of kind FactCE for the invoice's currency.
    void fillTemplates();
    QComboBox* templates() const { return m_templates; }

    // --- generation of the lines (" Menu" > "Generare Factura Externa") -----------
    // "din Avize Clienti" (AVZ_C), "din Facturi de Intocmit" (FactINT): refused
    // on an invoice with generation links or lines; the partner's documents of
    // the kind in the invoice's currency that no invoice took listed
    // (TfrmDoc_sursa), each ticked one generated in its own call; a refused
    // one shows its text and the next goes on.
    void generareDinSurse(const QString& tipSursa);
    // "din Comenzi" (Cmd_C), "din Contracte" (Contr_C): the chosen document's
    // rest appended to the lines (TfrmComanda_Contract); the header re-read.
    void generareDinDocBaza(const QString& tipBaza);
    // "Anulare Generare Factura din FactINT/AVZ_C": the generated lines and the
    // links taken back by the database (refused in a closed period).
    void anulareGenerare();

    // --- local prints (the report projects in the report folder) ----------------
    // The print image: the invoice (Rv_Clienti_Facturi_Externe) with the
    // template chosen for FactCE, "Report1" when there is none.
    void printLocal();
    // " Consum Materiale": Rv_Clienti_Facturi_Externe_Consum, "Report1".
    void consumMateriale();

protected:
    void FormShow() override;

private:
    void newHeaderDefaults(Dataset& h);
    void beforeSave(Dataset& h);
    void showValues();
    void runReport(const QString& project, const QString& name, const report::ReportData& data);

    QLabel* m_values = nullptr;
    QComboBox* m_templates = nullptr;
    QString m_templatesCurrency; // "lei" or "valuta": what the list was filled for
    QString templatesCurrency() const;
};

class TfrmClientFacturiExterne_Cauta : public TDocListSearch {
    Q_OBJECT
public:
    TfrmClientFacturiExterne_Cauta();

protected:
    void FormShow() override;
};

} // namespace qir
