#pragma once
// The posting dialogs of the client invoice.
//
// TfrmClienti_Contare_pg (newer editor, button "Contare Factura", modal) and
// TfrmClienti_Contare (older editor, label "ContareFactura", modeless): the
// invoice's posting accounts and flags, read by the invoice's key and saved
// by the dialog, and its accounting note (view_contab_client grouped by
// entry, the groups under 0.001 dropped), read after the report period was
// set to the invoice's month. The default posting proposes the "FactCI"
// rule of the invoice's currency (four account pairs and the kind's
// journal), then the partner's client account for that currency; nothing
// is saved until the operator posts (the newer dialog's navigator; the
// older one saves its picks at once and what is left in edit when it
// closes). Each save is refused while the editor holds edits of its own,
// and the editor re-reads the invoice after it.
//
// TfrmClientiExterni_Contare (export invoice editor, label " Contare",
// modeless): the older dialog's way on the export invoice, with the "FactCE"
// rule; the account pairs, the journal and "DaNuValidatContabil".
#include "app/services/LocalReport.h"
#include "app/families/QueryWindow.h"
#include "core/DocumentKey.h"
#include <functional>

namespace qir {
class FieldBinder;
namespace report {
struct Report;
struct ReportData;
} // namespace report
struct DocEditorSpec;
enum class FciGeneration;

namespace invoices {
// The accounting note of a client document as the posting dialogs read it
// (parameters data_doc, tip_doc, nr_doc).
QString accountingNoteSql();
// The invoice editor's posting command: "Contare Factura" (modal dialog) in
// the newer editor, "ContareFactura" (modeless) in the older one; refused
// while the editor holds edits.
void addPostingCommands(DocEditorSpec& s, FciGeneration g);
// The export invoice editor's " Contare" (modeless), refused while the
// editor holds edits.
void addExportPostingCommand(DocEditorSpec& s);
} // namespace invoices

class TClientiContare : public TQueryWindow, public WindowReportRunner<TClientiContare> {
    Q_OBJECT
public:
    enum class Variant { Newer, Older, Export };
    // Modeless, each pick saved at once and what is left in edit on closing.
    bool older() const { return m_variant != Variant::Newer; }
    Dataset& header() { return *m_head; }
    // The invoice read by its key, the report period set to its month and
    // the note read (the dialog's pending edits dropped).
    void openOnInvoice(const DocumentKey& k);
    // "Contare implicita ...": the rule, then the partner's account; the
    // header left in edit.
    void contareImplicita();
    // The "..." of "conta_doc", "conta_doc_tva", "conta_gar", "conta_gar_tva"
    // (TfrmConta), "jurnal" (TfrmJurnal), "col_jurnal_v" (TfrmCol_Jurn_V) and
    // "moneda_ref" (TfrmMoneda): on "Ok" the header in edit with the choice.
    bool pickInto(const QString& field);
    // The navigator's Post, Cancel and Refresh.
    void post();
    void cancel();
    void refreshHeader();
    // "Listare" (the modeless dialogs): the note printed locally, report
    // "Report1" of RvClienti_Contare over the note and the own company.
    void listare();
    // Set by the editor that opens the dialog: its check that it holds no
    // edits of its own (false after showing its text), and its re-reading
    // of the invoice after the dialog saved.
    std::function<bool()> editorClean;
    std::function<void()> reread;

protected:
    explicit TClientiContare(Variant v);

private:
    Variant m_variant;
    Dataset* m_head = nullptr;
    FieldBinder* m_binder = nullptr;
};

class TfrmClienti_Contare_pg : public TClientiContare {
    Q_OBJECT
public:
    TfrmClienti_Contare_pg();
};

class TfrmClienti_Contare : public TClientiContare {
    Q_OBJECT
public:
    TfrmClienti_Contare();

protected:
    // Typed accounts still in edit are saved when the dialog closes.
    void FormClose() override;
};

class TfrmClientiExterni_Contare : public TClientiContare {
    Q_OBJECT
public:
    TfrmClientiExterni_Contare();

protected:
    void FormClose() override;
};

} // namespace qir
