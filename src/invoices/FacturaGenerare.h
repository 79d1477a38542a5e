#pragma once
// The choice of the source documents of an invoice's lines: TfrmDoc_sursa
// (several, ticked in the column "selectat") and TfrmAnalizaAVZ_C (one
// delivery note). Both list the rows of a query with the key columns
// data_doc, tip_doc, nr_doc; the invoice editor reads the chosen keys.
#include "app/door/WindowContracts.h"
#include "core/DocumentKey.h"
#include "core/Value.h"
#include "core/Window.h"
#include <QJsonArray>
#include <QList>
#include <QPair>
#include <QStringList>

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;
class QVBoxLayout;

namespace qir {

class Result;

class TfrmDoc_sursa : public Form {
    Q_OBJECT
public:
    TfrmDoc_sursa();
    // The rows of the list (the query's columns that the window shows), none ticked.
    void setRows(const Result& r);
    int rowCount() const;
    DocumentKey keyAt(int row) const;
    // Ticks or clears a row (the operator's click in "selectat").
    void setSelected(int row, bool on);
    // The ticked rows' keys in the order of the list.
    QList<DocumentKey> selected() const;

protected:
    explicit TfrmDoc_sursa(const QString& name, bool single, const QString& okCaption = QStringLiteral("OK"));
    void FormShow() override;
    QVBoxLayout* layoutRoot() const;
    // The columns a window shows (field, caption), in order, instead of the common list.
    void setColumns(QList<QPair<QString, QString>> columns) { m_columns = std::move(columns); }

public:
    // The captions of the grid's columns, in order.
    QStringList columnCaptions() const;
    // The text of a cell of the grid, by the caption of its column.
    QString cellText(int row, const QString& caption) const;

private:
    QList<QPair<QString, QString>> m_columns;
    QTableWidget* m_grid = nullptr;
    QList<DocumentKey> m_keys;
    bool m_single = false;
};

// One delivery note of the partner: the current row is the choice ("OK").
class TfrmAnalizaAVZ_C : public TfrmDoc_sursa {
    Q_OBJECT
public:
    TfrmAnalizaAVZ_C();
};

// A document made from a base document by the database
// (o_gen_generare_doc_din_doc_baza): fields "Tip_doc", "Nr_doc", "Data_doc",
// button "Genereaza Documentul" (the report, then the window closes).
class TfrmGenereazaDoc : public Form, public DocumentFromBaseWindow {
    Q_OBJECT
public:
    TfrmGenereazaDoc();
    void proposeFromBase(const QDate& dataBaza, const QString& tipBaza, const QString& nrBaza, const QDate& dataDoc,
                         const QString& tipDoc, const QString& nrDoc) override;
    QLineEdit* tipDoc() const { return m_tip; }
    QLineEdit* nrDoc() const { return m_nr; }
    QDateEdit* dataDoc() const { return m_data; }
    void genereaza(); // "Genereaza Documentul"

private:
    QLineEdit* m_tip = nullptr;
    QLineEdit* m_nr = nullptr;
    QDateEdit* m_data = nullptr;
    DocumentKey m_baza;
};

// TfrmComanda_Contract: a partner's client contracts and orders, neither
// cancelled nor closed, newest first, narrowed to one kind (and subtype,
// currency when given); the current row is the choice ("Ok"). Picked for a
// client invoice's base document (PickParams::document, no kind asked), it
// offers beside them the partner's other valid invoices of that kind: the
// invoice a red invoice corrects.
class TfrmComanda_Contract : public TfrmDoc_sursa, public PickList {
    Q_OBJECT
public:
    TfrmComanda_Contract();
    // Shown modally; true when a document was chosen (selected().first()).
    bool pick(const Value& partener, const QString& tipDoc, const QString& tipDocFel = {}, const QString& moneda = {});
    // The request's partner's contracts and orders (of its kind tipDoc and
    // currency when given), and its invoices when the request is for a
    // client invoice's header; the document chosen with "Ok": data_doc,
    // tip_doc, nr_doc.
    std::optional<PickedRow> pickRow(const PickParams& params) override;

protected:
    void done(int r) override;

private:
    void list(const Value& partener, const QString& tipDoc, const QString& tipDocFel, const QString& moneda,
              const DocumentKey& factura = {});
    std::optional<PickedRow> m_chosen;
};

// TfrmAlegeRepServ: the repair sheets dated between two dates (both today
// when it opens), "cauta" searching again; the current row is the choice.
class TfrmAlegeRepServ : public TfrmDoc_sursa {
    Q_OBJECT
public:
    TfrmAlegeRepServ();
    bool pick(); // shown modally; true when a sheet was chosen
    QDateEdit* dela() const { return m_dela; }
    QDateEdit* panala() const { return m_panala; }
    void cauta();

private:
    QDateEdit* m_dela = nullptr;
    QDateEdit* m_panala = nullptr;
};

// Lines pasted as text (a spreadsheet's cells copied: one line per text line,
// fields by TAB, at least 14 of them: articol cant pret detaliu1 detaliu2
// detaliu3 activitate loc com_int nr_obiect lot gr_chelt_ven_postc data_incep
// data_sf) written into the document of the editor that opened the window,
// all in one database call (o_import_doc_poz_clipboard): all or nothing.
class TfrmImportDocPozFromClipBoard : public Form, public ClipboardLinesWindow {
    Q_OBJECT
public:
    TfrmImportDocPozFromClipBoard();
    void openOnDocument(const DocumentLineRef& doc, const QString& opener, std::function<void()> changed) override;

    // The text's lines as the database call takes them; raises UserError
    // naming the line (and the field) of the first broken one. A number
    // takes a point or a comma as its decimal separator; a date is
    // dd.MM.yyyy or yyyy-MM-dd. For an invoice (`invoice`) each detail is cut
    // after the first blank of its first run of five blanks, and the batch is
    // kept as typed; for a delivery note the details are whole and the batch
    // trimmed. detaliu_articol = detail 1 + "* " + detail 2 + "* " + detail 3.
    static QJsonArray parse(const QString& text, bool invoice);

    QPlainTextEdit* memo() const { return m_memo; }
    // "PreluareDateInQIR": the transfer for the opener; another opener does nothing.
    void transfer();
    void clearData(); // "Clear Data"

protected:
    explicit TfrmImportDocPozFromClipBoard(const QString& name);

private:
    QPlainTextEdit* m_memo = nullptr;
    DocumentLineRef m_doc;
    QString m_opener;
    std::function<void()> m_changed;
};

// The older invoice editor's clipboard window ("frmClientFacturiInterne"):
// the same transfer, the pasted lines appended to the invoice shown there.
class TfrmDoc_poz_ImpClipBoard : public TfrmImportDocPozFromClipBoard {
    Q_OBJECT
public:
    TfrmDoc_poz_ImpClipBoard();
};

} // namespace qir
