#pragma once
// The repair sheet (document kind "RepServ"): what a customer hands to the
// service workshop. A member of the document-editor family: the header with
// the customer, the people involved, the reception mode and the warehouses;
// one line per product brought for repair with its serial numbers, symptom,
// purchase date and the warranty status that follows from it. Under the
// lines, for the current line: the materials, the labour operations, the
// defects and one observation; for the sheet: the e-mails sent and the
// documents based on it. TfrmProdRepServCauta finds sheets by period and
// loads the one the operator moves to.
#include "app/services/LocalReport.h"
#include "app/families/DocEditorWindow.h"
#include "app/families/SearchShowing.h"
#include "core/Dataset.h"
#include "core/report/ReportLayout.h"
#include <QDate>
#include <functional>

class QDateEdit;

namespace qir {
class FormGridButtons;
namespace grid {
class GridWidget;
}

class TfrmProdReparatiiInService : public TDocEditorWindow, public WindowReportRunner<TfrmProdReparatiiInService> {
    Q_OBJECT
public:
    explicit TfrmProdReparatiiInService(QWidget* parent = nullptr);

    // per line
    Dataset& dsDefecte() { return *m_defecte; }
    Dataset& dsObs() { return *m_obs; }
    Dataset& dsManopera() { return *m_manopera; }
    Dataset& dsMateriale() { return *m_materiale; }
    // per sheet
    Dataset& dsEmail() { return *m_email; }
    Dataset& dsDocBaza() { return *m_docBaza; }

    // The grids' "..." buttons, as the operator presses them on the current rows.
    bool alegeDefecte(); // lines, "diagnostic"
    bool alegeContinutColet(); // lines, "continut_colet"
    bool alegeManopera(); // labour, "operatie"
    bool alegeDepanator(); // labour, "depanator"
    bool alegeMaterial(); // materials, "articol"
    bool alegeMaterialDinStoc(); // materials, "scv"

    grid::GridWidget& gridManopera() { return *m_gManopera; }
    grid::GridWidget& gridMateriale() { return *m_gMateriale; }
    grid::GridWidget& gridDefecte() { return *m_gDefecte; }
    grid::GridWidget& gridObs() { return *m_gObs; }
    // Leaving a grid under the lines while its row is being edited: the focus
    // goes back, "Tastati Commit sau RollBack" is shown and false returned;
    // the edit stays pending. The window calls it when the focus leaves.
    bool leaveDetailGrid(grid::GridWidget& g);
    // The older Fan Courier entries, hidden from the menu ("AWB FanCurier
    // -Trimite (Vechi)", refused with "Tastati Comit sau RollBack.." over a
    // pending line; "AWB FanCurier -Print", the sheet's notes): run on the
    // sheet; false for another caption or without a sheet.
    bool runHiddenCourierEntry(const QString& caption);
    // A line being edited: "Tastati Comit sau RollBack.." shown, true.
    bool linesPendingRefused();

    // The courier addresses of the installation (table service_config).
    QString courierEmails(const QString& grDoc);

    // --- documents issued from the sheet ----------------------------------------
    // "Emitere BC" / "Emitere NIR": the checks, the issue dialog, the issue
    // in one database call; true when the document was issued.
    bool emitereBC();
    bool emitereNIR();
    // "Emitere Factura": the invoice of the current line, the database's
    // answer shown; the invoice printed through its template when there is one.
    bool emitereFactura();
    // "Dezasamblare": the salvaged parts of the selected line, proposed the
    // first time, in their window.
    bool dezasamblare();
    // The hidden "Certif.Garantie" edit: the sheet based on a certificate.
    bool alegeCertificat();
    // "Generare din certificat de garantie": the certificate's lines copied.
    bool generareDinCertificat();
    // "Adauga Consumuri de materiale/manopera": a voucher issued elsewhere linked.
    bool adaugaConsumuri();
    // "VizualizareDoc": the current row of "Documente create" opened (invoices only).
    bool vizualizareDoc();
    grid::GridWidget& gridDocumenteCreate() { return *m_gBaza; }
    // "Print Doc": the one selected row of "Documente create", a voucher or a
    // receipt, printed by its editor; other kinds print nothing.
    bool printDoc();
    // "Document Asociat": the sheet's attachments, shown without waiting.
    bool documentAsociat();
    // "AdrLivrare": the delivery details dialog loaded from the header; on
    // "Ok" the header goes to edit with the twelve values written back.
    bool adrLivrare();

    // --- prints (report project Rv_ReparatiiService) ------------------------------
    // "Listare Deviz" / "Listare Fisa Service": the selected line's estimate
    // and service sheet; false after the selection refusal.
    bool listareDeviz();
    bool listareFisaService();
    // The print statements (parameters data_doc, tip_doc, nr_doc and scv).
    static QString sqlDocListare();
    static QString sqlDocPozListare();
    static QString sqlDocPozListareManop();
    static QString sqlDocPozListareFisa();
    static QString sqlPartener();
    // "PrintFisaService" / "Listare PVRP": the sheet printed by the report
    // service with the "RepServ" template the chooser gives (one at once,
    // else the operator's); "Listare PVRP" refuses while a line is being
    // edited. True when the service printed it.
    bool printFisaService();
    bool listarePVRP();
    // "Listare" / "RepServ Client": the customer's copy of the sheet (report
    // RepServClient: the sheet and its products, parameters pDataDoc, pNrDoc).
    bool listareRepServClient();
    static QString sqlRepServClient();
    static QString sqlRepServClientPoz();
    // "Listare" / "RepServ Consum": what the sheet consumed, per product line
    // its materials and its labour, with the totals per article.
    bool listareRepServConsum();
    static QString sqlRepServConsum();
    // The envelope "Trimite E-mail la Fan Curier cu comanda atasata": the
    // pick-up order previewed, then, when confirmed, sent as "Comanda.pdf" to
    // the sheet's courier addresses through the operator's mail server and
    // logged in doc_email; true when it was sent.
    bool trimiteComandaCurier();
    // "Calculator Transport": the courier cost of the selected products (all
    // when none is selected) in the transport calculator; on "Ok" the whole
    // cost and the moment go on the first line of each of its articles.
    bool calculatorTransport();

protected:
    void FormShow() override;

private:
    // The sheet's key as its client reports bind it (pDataDoc, pNrDoc).
    Params repServKey();
    Dataset* lineDetail(const QString& sql, const QString& table, const QStringList& key, const QString& name);
    grid::GridWidget* detailGrid(Dataset* ds, const QString& name, const QList<DocColumn>& cols, bool editable);
    void reloadSheetLists();
    bool isSupervisor() const;
    QString lineGroup();
    bool emitereDoc(const QString& tipDoc);
    bool sheetHasDocument(const QString& tipDoc);
    bool sheetHasMaterials();
    // The one line the operator chose: the current one when the sheet has one
    // line, else exactly one selected row (the refusal shown otherwise).
    bool oneLineChosen();
    // The selected line's print: exactly one row selected, else the refusal.
    bool printLine(bool fisa);
    // Exactly one row selected in `g`, else the refusal (`several`, `none`) shown.
    static bool oneSelected(grid::GridWidget& g, const QString& several, const QString& none);
    // The report-service template of a group as the sheet's prints take it:
    // exactly one template, a report-service one, at once; exactly one other
    // shows the chooser and counts only when confirmed and a report-service
    // one; none or several give nothing (empty).
    static QString serviceTemplate(const QString& tipizat);

    Dataset* m_defecte = nullptr;
    Dataset* m_obs = nullptr;
    Dataset* m_manopera = nullptr;
    Dataset* m_materiale = nullptr;
    Dataset* m_email = nullptr;
    Dataset* m_docBaza = nullptr;
    grid::GridWidget* m_gManopera = nullptr;
    grid::GridWidget* m_gMateriale = nullptr;
    FormGridButtons* m_matPickers = nullptr; // the materials' "..." and their typed article
    grid::GridWidget* m_gDefecte = nullptr;
    grid::GridWidget* m_gObs = nullptr;
    grid::GridWidget* m_gBaza = nullptr;
};

// Search of repair sheets by period: moving in the result (after a search)
// loads the sheet into the repair-sheet window.
class TfrmProdRepServCauta : public Form {
    Q_OBJECT
public:
    explicit TfrmProdRepServCauta(QWidget* parent = nullptr);
    Dataset dsdoc;
    QDateEdit* deDataIncep = nullptr;
    QDateEdit* deDataSf = nullptr;
    void cauta(); // the "cauta" picture
    bool daNuCautare() const { return m_daNuCautare; }
    grid::GridWidget& gridWidget() { return *m_grid; }
    // The statement of the search (parameters :pDataIncep, :pDataSf).
    static QString searchSql();

protected:
    // The first showing proposes the period; a showing after a search reads
    // the list again (readAgain).
    void FormShow() override;

private:
    // The list read again for the boxes' period, on the sheet it was on,
    // without loading a sheet into the editor.
    void readAgain();
    bool m_daNuCautare = false;
    grid::GridWidget* m_grid = nullptr;
    SearchShowing m_showing;
};

} // namespace qir
