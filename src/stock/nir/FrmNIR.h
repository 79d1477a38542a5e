#pragma once
// The goods receipt (document kind "NIR"): a member of the document-editor
// family (app/families/DocEditorWindow.h). Its DocEditorSpec gives the header panel, the lines,
// the pickers, the stock entry points with their refusals, the command column
// and the " Menu"; its own code is what only a receipt has:
//  - the cost shares of the current line (goods value from source lines,
//    other costs, customs taxes), rescaled by the database when the line's
//    quantity changes (o_nir_recalculare_pozitie);
//  - the associated source documents (doc_creare) and the lines generated
//    from them (o_gen_nir_din_doc_creare);
//  - the article-code box;
//  - the documents generated from an operated receipt: the consumption
//    voucher, the transfer notes per line warehouse, black and red copies,
//    the unit transformation and the delivery-price update;
//  - local printing (report project RvNir: "NirNormal", "NirAdaosComercial";
//    RvIesiri: "Iesiri_Nir"), the report-service print, the reception
//    commission and the postings.
//
// TfrmNir_Cauta is its search window: its own list of the notes from a date
// (the editor's list statement), filtered by a column; the editor follows it.
#include "stock/StockDocEditor.h"
#include "app/families/DocSearchWindow.h"
#include "app/door/DocumentContracts.h"
#include "app/door/LinkedReceiptPrint.h"
#include "core/report/ReportLayout.h"
#include <functional>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QPushButton;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

namespace qir {
class FieldBinder;

class TfrmNIR : public TStockDocEditor,
                public DocumentLocalPrint,
                public LinkedReceiptReport,
                public WindowReportRunner<TfrmNIR> {
    Q_OBJECT
public:
    explicit TfrmNIR(QWidget* parent = nullptr);

    // Cost shares of the current line and the associated documents.
    Dataset& dsNIR_poz_doc_sursa_poz() { return *m_sursaPoz; }
    const Dataset& dsNIR_poz_doc_sursa_poz() const { return *m_sursaPoz; }
    const Dataset& dsDoc_creare() const { return *m_creare; }
    Dataset& dsNIR_poz_alte_chelt() { return *m_alteChelt; }
    Dataset& dsNIR_poz_imp_taxa() { return *m_impTaxa; }
    Dataset& dsDoc_creare() { return *m_creare; }
    Dataset& dsDVI_chelt() { return *m_dvi; }
    // The date picker: a changed date goes into the header's data_doc.
    QDateEdit* datePicker() const { return m_datePicker; }

    // "cod_art": the article of the code into the current (or a new) line.
    void articleCode(const QString& code);

    // Sources (association and generation).
    void associateDocument(); // " Asociere documente"
    void generateLines(); // " Generare pozitii NIR"
    void cancelGeneration(); // "Anulare generare NIR"
    void deleteAllReceiptLines(); // " Stergere pozitii NIR"
    // The older generation from one source document (TfrmDoc_sursaS).
    void generateFromOneSource(); // "Generare NIR dintr-un document sursa"

    // Serial numbers of the current line and the label windows.
    void serialNumbers(); // "Asociere Serial No - Generare"
    void serialImport(); // "Asociere Serial No – Import Excel"
    void showLabels(AnyWindowKey list, bool modal); // "Retail", the Zebra lists

    // Generated documents.
    void generateConsumptionVoucher(); // "Generare Bon de Consum"
    void generateTransferNote(); // one note into a chosen warehouse (TfrmEmitBT)
    void generateTransferNotes(); // "Generare Bon de Transfer"
    void copyReceipt(bool red); // "Copiere NIR" / "Copiere NIR Rosu"
    void transformUnits(); // "Transformare NIR in UM,cant si denumiri corespondente"
    void updateDeliveryPrices(); // "Actualizare Pret Livrare in Nomenclator"
    void offerWithNegativeLines(); // " Operare Stoc cu Oferta"

    // Printing and postings.
    void printLocal(const QString& report = {}); // the print image; `report`: that one, no choice
    bool printDocumentLocal(const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc) override;
    bool printLinkedReceipt(const DocumentKey& receipt, const QDate& period) override;
    void printExits(); // " Listare iesiri"
    // Copies the latest commission of the receipt's warehouse when the
    // receipt has none (before each print).
    void ensureCommission();

    // The current receipt read again as the database holds it now (header,
    // lines, sources and cost shares), after another window's command changed
    // it; nothing when an edit is pending (the guard tells the operator).
    void rereadDocument();

protected:
    void FormShow() override;
    void FormClose() override;
    void beforeWebPrint() override { ensureCommission(); }

private:
    void rescaleAfterPost();
    // The local print: `forced` that report without the choice; `stamp` the
    // receipt's listing date; `period` the markup report's period (invalid:
    // the receipt's own date).
    void printReport(const QString& forced, bool stamp, const QDate& period);
    void reopenDetails();

    Dataset* m_creare = nullptr;
    Dataset* m_sursaPoz = nullptr;
    Dataset* m_alteChelt = nullptr;
    Dataset* m_impTaxa = nullptr;
    Dataset* m_dvi = nullptr;
    Dataset* m_pozList = nullptr;
    Dataset* m_obs = nullptr;
    Dataset* m_comisie = nullptr;
    Dataset* m_comisieText = nullptr;
    Dataset* m_denMag = nullptr;
    Dataset* m_eu = nullptr;
    Dataset* m_pozStoc = nullptr;
    Dataset* m_adaos = nullptr;
    QLineEdit* m_codArt = nullptr;
    QDateEdit* m_datePicker = nullptr;
    // the rescale of a line: its quantity when it entered edit, and the flag
    // that keeps the rescale's own save from starting another one
    Value m_cantVeche;
    bool m_rescaling = false;
};

// "frmNir_Cauta": the notes from a date ("De la:") in its own list, filtered
// by a column; the chosen row is the editor's current note. A member of the
// document-search family (app/families/DocSearchWindow.h).
class TfrmNir_Cauta : public TDocSearchWindow {
    Q_OBJECT
public:
    TfrmNir_Cauta();
};

// "frmAsociere_Doc": a source document to associate with the receipt, by kind.
// Handed the receipt's date (the month searched) and supplier; hands back the
// chosen document's key.
class TfrmAsociere_Doc : public Form {
    Q_OBJECT
public:
    TfrmAsociere_Doc();
    Dataset& dsAsociere_Doc() { return *m_ds; }
    // Shown modally for the receipt; the chosen document on "Ok".
    std::optional<DocumentKey> chooseFor(const QDate& dataDoc, const Value& partener);
    // " Cautare documente ": the kind (0..4) and "Cauta".
    void setKind(int index);
    void cauta();

private:
    Dataset* m_ds = nullptr;
    QButtonGroup* m_kinds = nullptr;
    QDate m_dataDoc; // the receipt's (none: today)
    Value m_partener; // the receipt's supplier
};

// "frmDoc_sursaS": one source document of a kind, newest first ("Facturi"
// and "Avize": the receipt's supplier's only).
class TfrmDoc_sursaS : public Form {
    Q_OBJECT
public:
    TfrmDoc_sursaS();
    Dataset& dsDoc() { return *m_ds; }
    // Shown modally for the receipt's supplier; the chosen document on "Ok".
    std::optional<DocumentKey> chooseFor(const QString& partener);
    // "Facturi", "Avize", "Transfer", "DVI"; `partener`: the receipt's.
    void listKind(const QString& tipDoc, const QString& partener = {});

protected:
    void FormShow() override;

private:
    Dataset* m_ds = nullptr;
    QString m_partener; // the receipt's supplier
};

// "frmEmitBCNIR": the number, internal order and location of the voucher.
class TfrmEmitBCNIR : public Form {
    Q_OBJECT
public:
    TfrmEmitBCNIR();
    QLineEdit* nrDoc = nullptr;
    QLineEdit* comInt = nullptr;
    QLineEdit* loc = nullptr;
};

// "frmCopiereNIR": the number and date of the copy.
class TfrmCopiereNIR : public Form {
    Q_OBJECT
public:
    TfrmCopiereNIR();
    QLineEdit* nrDoc = nullptr;
    QDateEdit* dataDoc = nullptr;
};

// "frmEmitBtMag": the warehouses of the receipt's lines with the transfer
// note each already has; the default button issues the selected one's.
class TfrmEmitBtMag : public Form {
    Q_OBJECT
public:
    TfrmEmitBtMag();
    Dataset& dsNirBt() { return *m_ds; }
    void emite(); // "Emite Bon de Transfer pentru magazia selectata"

protected:
    void FormShow() override;

private:
    Dataset* m_ds = nullptr;
};

// "frmComisiaReceptie": a receipt's reception commission (the editor hands
// its key), edited in place; the grid appends below the last member.
class TfrmComisiaReceptie : public TDocCommissionWindow {
    Q_OBJECT
public:
    TfrmComisiaReceptie();
};

// "frmContareNIR": the postings of a receipt (supplier and stock), by its
// key, under the note's posting fields ("DaNuContare", "Jurnal" with its
// list, "dataCrono", "DaNuRepartizareTransportDupaGreutate") bound to the
// editor's header: a change puts the note in edit, the editor saves it.
class TfrmContareNIR : public Form {
    Q_OBJECT
public:
    TfrmContareNIR();
    Dataset& dsNota() { return *m_ds; }
    // Shown (without waiting) on the receipt's postings; `header` is the
    // editor's header positioned on the note (none: the fields disabled).
    void showOn(const DocumentKey& key, Dataset* header = nullptr);
    // "..." of "Jurnal": the journal list; on Ok the note in edit with it.
    void pickJurnal();

protected:
    void FormShow() override;
    void FormClose() override;

private:
    Dataset* m_ds = nullptr;
    DocumentKey m_key;
    Dataset* m_header = nullptr;
    FieldBinder* m_binder = nullptr;
    QWidget* m_head = nullptr;
    QCheckBox* m_contare = nullptr;
    QLineEdit* m_jurnal = nullptr;
    QPushButton* m_jurnalPick = nullptr;
    QLineEdit* m_dataCrono = nullptr;
    QCheckBox* m_repartizare = nullptr;
};

} // namespace qir
