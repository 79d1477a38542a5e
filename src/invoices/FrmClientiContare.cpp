/*
 * Opens one client invoice's posting accounts above its accounting note, in three variants chosen
 * at construction, and adds the editor commands that lead there. A command hands the window two
 * callbacks into the calling editor and then calls openOnInvoice, which binds the invoice's key to
 * the header and to the note. Typed, picked and proposed accounts all gather in the one header
 * dataset. Its beforePost asks the editor whether it is clean; its afterPost reloads the note and
 * has the editor read the invoice again. The callbacks must therefore be set before the window can
 * post.
 */
#include "invoices/FrmClientiContare.h"
#include "app/services/AppService.h"
#include "app/families/DocPickSources.h"
#include "app/families/PostingPanel.h"
#include "app/door/WindowRegistry.h"
#include "core/DbErrorTexts.h"
#include "core/Dialogs.h"
#include "core/FieldBinder.h"
#include "core/SqlCatalog.h"
#include "core/report/ReportLayout.h"
#include "invoices/FrmClientFacturiInterne.h"
#include "invoices/InvoiceAccounts.h"
#include "core/DocumentKeyParams.h"
#include <QPointer>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qir {

namespace {

// The accounting note of the document: the entries grouped, those whose sum
// is under 0.001 dropped.
const QString kNotaC = posting::clientNoteSql({.typed = true, .dropSmallSums = true});
const QString kOwnCompany = QStringLiteral("select * from eu");

QIR_SQL_STATEMENT("invoices", "posting/dsNotaC", kNotaC)
QIR_SQL_STATEMENT("invoices", "posting/dsEuPg", kOwnCompany)

// A typed or proposed account that is not in the chart of accounts.
QIR_DB_ERROR_TEXT(doc_cont_doc_fk, "Contul documentului nu exista in planul de conturi!")
QIR_DB_ERROR_TEXT(doc_cont_doc_tva_fk, "Contul de TVA al documentului nu exista in planul de conturi!")
QIR_DB_ERROR_TEXT(doc_cont_gar_fk, "Contul de garantie nu exista in planul de conturi!")
QIR_DB_ERROR_TEXT(doc_cont_gar_tva_fk, "Contul de TVA al garantiei nu exista in planul de conturi!")
QIR_DB_ERROR_TEXT(doc_jurnal_fk, "Jurnalul nu exista!")
QIR_DB_ERROR_TEXT(doc_moneda_ref_fk, "Moneda de referinta nu exista!")

using Variant = TClientiContare::Variant;

// The constructor calls this twice, once for the base class and once for the caption, so it must
// stay free of side effects.
QueryWindowSpec contareSpec(Variant v) {
    // Export counts as older too: the flag means not the newer dialog, rather than the Older
    // variant alone.
    const bool older = v != Variant::Newer;
    const char* name = v == Variant::Export ? "frmClientiExterni_Contare"
                       : older              ? "frmClienti_Contare"
                                            : "frmClienti_Contare_pg";
    const char* title = v == Variant::Export ? "Contare clienti externi" : "Contare clienti";
    // The statement and columns are the same for the three variants; only the name, the title and
    // the older flag differ.
    return posting::noteSpec(name, title, older, kNotaC,
                             {{"data_doc", "DataDoc"},
                              {"nr_doc", "NrDoc"},
                              {"conts_db", "ContsDB"},
                              {"conta_db", "ContaDB"},
                              {"den_conta", "DenContaDB"},
                              {"conts_cr", "ContsCR"},
                              {"conta_cr", "ContaCR"},
                              {"denumire_conta_coresp", "DenContaCR"},
                              {"valoare_lei", "ValoareLei"},
                              {"explicatie", "Explicatie"}});
}

using posting::dots;
using posting::hasRow;

// The list of each "..." and what its chosen row gives the header.
struct Pick {
    // The name a "..." button hands to pickInto, which compares it with this to find the entry.
    const char* field;
    KeyOf<PickList> list;
    // Pairs of the picked row's column, then the header's: {"conta", "conta_gar"} fills conta_gar
    // from the row's conta.
    QList<PickCopy> copy;
};
// Built at the first call and kept. A new "..." button needs an entry here under the same field
// name, otherwise pickInto runs through the list, returns false and the button does nothing.
const QList<Pick>& picks() {
    static const QList<Pick> p = {
        {"conta_doc", win::TfrmConta, {{"conts", "conts_doc"}, {"conta", "conta_doc"}}},
        {"conta_doc_tva", win::TfrmConta, {{"conts", "conts_doc_tva"}, {"conta", "conta_doc_tva"}}},
        {"conta_gar", win::TfrmConta, {{"conts", "conts_gar"}, {"conta", "conta_gar"}}},
        {"conta_gar_tva", win::TfrmConta, {{"conts", "conts_gar_tva"}, {"conta", "conta_gar_tva"}}},
        {"jurnal", win::TfrmJurnal, {{"jurnal", "jurnal"}}},
        {"col_jurnal_v", win::TfrmCol_Jurn_V, {{"col_jurnal_v", "col_jurnal_v"}}},
        {"moneda_ref", win::TfrmMoneda, {{"moneda", "moneda_ref"}}},
    };
    return p;
}

} // namespace

namespace invoices {
// Gives out the very text the dialogs run, so a caller gets the same grouping and the same
// dropping of small sums.
QString accountingNoteSql() { return kNotaC; }

// The generation is settled when the command is added; the lambda keeps it by value because it
// runs long after this function has returned.
void addPostingCommands(DocEditorSpec& s, FciGeneration g) {
    const bool older = g == FciGeneration::Older;
    s.commands.append({older ? QStringLiteral("ContareFactura") : QStringLiteral("Contare Factura"), true,
                       [older](TDocEditorWindow& w) {
                           // Without a document there is no key to bind, so the command ends
                           // without a word.
                           if (!w.hasDocument()) return;
                           // The cast is not checked at run time, so this command may be added
                           // only to editors of that class. The QPointer turns null when the
                           // editor is destroyed, which the callbacks test because a modeless
                           // dialog may still be open then.
                           QPointer<TfrmClientFacturiInterne_pg> editor(&static_cast<TfrmClientFacturiInterne_pg&>(w));
                           // Both branches are cast to the common base because the conditional
                           // operator needs one type.
                           TClientiContare& d = older ? static_cast<TClientiContare&>(form<TfrmClienti_Contare>())
                                                      : static_cast<TClientiContare&>(form<TfrmClienti_Contare_pg>());
                           // A destroyed editor has no edits left to lose and counts as clean; a
                           // living one answers through guard().
                           d.editorClean = [editor] { return !editor || editor->guard(); };
                           // Skipped while the editor's header is in edit, since reading again
                           // would drop what was typed there.
                           d.reread = [editor] {
                               if (editor && !editor->header().isEditing()) editor->RefreshDoc();
                           };
                           // The key is bound before the window is shown, so that it never opens
                           // on the invoice of an earlier showing.
                           d.openOnInvoice(w.key());
                           if (older)
                               d.showForm();
                           else
                               d.showModal();
                       }});
}

// The same flow for the export editor. It needs only what TDocEditorWindow offers, so there is no
// cast to a particular editor, and after a save only the header is read again.
void addExportPostingCommand(DocEditorSpec& s) {
    s.commands.append({QStringLiteral(" Contare"), true, [](TDocEditorWindow& w) {
                           if (!w.hasDocument()) return;
                           QPointer<TDocEditorWindow> editor(&w);
                           auto& d = form<TfrmClientiExterni_Contare>();
                           d.editorClean = [editor] { return !editor || editor->guard(); };
                           d.reread = [editor] {
                               if (editor && !editor->header().isEditing()) editor->refreshHeader();
                           };
                           d.openOnInvoice(w.key());
                           d.showForm();
                       }});
}
} // namespace invoices

// Makes the header dataset with its two hooks first, because the binder and the edits below attach
// to it. The panel is then laid out with one running row counter, so the order of the blocks is
// their order on screen.
TClientiContare::TClientiContare(Variant v) : TQueryWindow(contareSpec(v)), m_variant(v) {
    const bool older = v != Variant::Newer;
    const bool exportInvoice = v == Variant::Export;
    setWindowTitle(contareSpec(v).caption);
    m_head = new Dataset(connection(), AppService::sqlDocumentHeader(), this);
    m_head->setObjectName(QStringLiteral("dsDoc"));
    // Posts write to doc by the same three-part key that openOnInvoice binds.
    m_head->setUpdateTable(QStringLiteral("doc"),
                           {QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc")});
    // the editor's own edits would be lost by its re-reading: its text first
    m_head->beforePost += [this](Dataset&) {
        // Throwing here leaves the post undone. With no editorClean set, the save goes ahead.
        if (editorClean && !editorClean()) throw AbortSilently();
    };
    // The steps keep their order: the note is closed so that load reads it afresh, and the editor
    // follows last, once the dialog shows the saved state.
    m_head->afterPost += [this](Dataset&) {
        // the note follows the accounts
        ds().close();
        load();
        if (reread) reread();
    };
    m_binder = new FieldBinder(m_head, this);
    auto* panel = new QGroupBox(this);
    auto* g = new QGridLayout(panel);
    int row = 0;
    // Takes two grid columns, the label in col and the bound edit in col + 1, so a second pair
    // starts at 2 and column 4 stays free for the dots. An empty caption leaves the label's cell
    // blank.
    auto edit = [&](int r, int col, const QString& caption, const QString& field, bool readOnly = false) {
        if (!caption.isEmpty()) g->addWidget(new QLabel(caption, panel), r, col);
        auto* ed = new QLineEdit(panel);
        ed->setObjectName(QStringLiteral("ed_") + field);
        m_binder->bind(ed, field, readOnly);
        g->addWidget(ed, r, col + 1);
    };
    // The field is captured by value because the button outlives this call and needs the name at
    // each click.
    auto withDots = [&](int r, int col, const QString& field) {
        g->addWidget(dots(panel, field, [this, field] { pickInto(field); }), r, col);
    };
    // One row for each pair: the synthetic account in column 1, the analytic one in column 3. The
    // dots go by the analytic field, the name under which picks() lists the pair.
    for (const auto& [caption, s, a] :
         {std::tuple{"Document", "conts_doc", "conta_doc"}, std::tuple{"TVA", "conts_doc_tva", "conta_doc_tva"},
          std::tuple{"Garantie", "conts_gar", "conta_gar"},
          std::tuple{"TVA Garantie", "conts_gar_tva", "conta_gar_tva"}}) {
        edit(row, 0, QString::fromLatin1(caption), QString::fromLatin1(s));
        edit(row, 2, QString(), QString::fromLatin1(a));
        withDots(row++, 4, QString::fromLatin1(a));
    }
    edit(row, 0, QStringLiteral("Jurnal"), QStringLiteral("jurnal"));
    withDots(row++, 4, QStringLiteral("jurnal"));
    auto* flags = new QHBoxLayout;
    // Export invoices get this single flag and none of the column, currency and date rows that the
    // other two variants add below.
    if (exportInvoice) {
        flags->addWidget(
            posting::flag(panel, m_binder, QStringLiteral("DaNuValidatContabil"), QStringLiteral("da_nu_validat_contabil")));
    }
    if (!exportInvoice) {
        edit(row, 0, QStringLiteral("Coloana"), QStringLiteral("col_jurnal_v"));
        withDots(row++, 4, QStringLiteral("col_jurnal_v"));
        edit(row, 0, older ? QStringLiteral("*MonedaReferinta") : QStringLiteral("MonRef"),
             QStringLiteral("moneda_ref"));
        // The row does not advance here because the rate shares it: currency in column 1, rate
        // label and edit in 2 and 3, dots in 4.
        withDots(row, 4, QStringLiteral("moneda_ref"));
        edit(row++, 2, QStringLiteral("Curs"), QStringLiteral("curs_ref"));
        edit(row, 0, older ? QStringLiteral("Codcci plTVA") : QStringLiteral("Cod CCI plTVA"),
             QStringLiteral("cod_cci_platitor_tva"));
        // Shown for information: the last argument binds the edit read-only, as it does for
        // data_crono below.
        edit(row++, 2, older ? QStringLiteral("CodASN") : QStringLiteral("Cod ASN"),
             QStringLiteral("cod_la_partener_eu"), true);
        edit(row, 0, older ? QStringLiteral("DataCrono") : QStringLiteral("Data Crono"), QStringLiteral("data_crono"),
             true);
        // Only the newer dialog has this date, so the row is advanced separately afterwards,
        // whether or not the edit was added.
        if (!older) edit(row, 2, QStringLiteral("Data Exigibilitate TVA"), QStringLiteral("data_exigibilitate_tva"));
        ++row;
        // Each entry holds the newer caption, the older caption and the field: da_nu_ue reads "UE"
        // in the newer dialog and "DaNuUE" in the older one.
        for (const auto& [newer, old, field] :
             {std::tuple{"DaNuContare", "DaNuContare", "da_nu_contare"},
              std::tuple{"Inclus in Jurnal", "Inclus in Jurnal", "da_nu_jurnal_tva"},
              std::tuple{"Decl394", "Da/Nu394", "da_nu_decl394"}, std::tuple{"UE", "DaNuUE", "da_nu_ue"},
              std::tuple{"ValidatContabil", "DaNuValidatContabil", "da_nu_validat_contabil"}}) {
            flags->addWidget(
                posting::flag(panel, m_binder, QString::fromLatin1(older ? old : newer), QString::fromLatin1(field)));
        }
    }
    g->addLayout(flags, row++, 0, 1, 5);
    QList<posting::Button> buttons{{exportInvoice ? QStringLiteral("Contare implicita (Part_mon_conta, Regula_contare)")
                                    : older       ? QStringLiteral("Contare implicita (Part_mon_conta,Regula_contare)")
                                                  : QStringLiteral("Contare implicita (PartMonConta, RegulaContare)"),
                                    QStringLiteral("btnContareImplicita"), [this] { contareImplicita(); }}};
    // The older variants save on each pick and on closing, so they get the printing button; only
    // the newer one gets buttons for Post, Cancel and Refresh.
    if (older) buttons.append({QStringLiteral("Listare"), QStringLiteral("btnListare"), [this] { listare(); }});
    if (!older)
        buttons += posting::editButtons([this] { post(); }, [this] { cancel(); }, [this] { refreshHeader(); });
    g->addLayout(posting::buttonBar(panel, this, buttons), row, 0, 1, 5);
    // Relies on the base class having laid the window out with a QVBoxLayout; index 0 puts the
    // panel above everything already there.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, panel);
}

// Moves the window to another invoice. The period is written before the note is read, and both
// datasets are closed before they get the new key.
void TClientiContare::openOnInvoice(const DocumentKey& k) {
    // a choice still pending from an earlier showing is dropped
    m_head->close();
    bindDocumentKey(*m_head, k);
    m_head->open();
    // the report period of the invoice's month, then the note
    const QDate first(k.dataDoc.year(), k.dataDoc.month(), 1);
    // From the first to the last day of the month: one month on and one day back gives the 29th in
    // a leap-year February and the 31st in December.
    AppService::writeQueryPeriod(*connection(), first, first.addMonths(1).addDays(-1));
    ds().close();
    bindDocumentKey(ds(), k);
    // While the window is hidden the note stays closed with its key bound; listare, too, loads it
    // when it finds it closed.
    if (isVisible()) load();
}

// Fills the header without posting it. In the modeless variants the proposal is saved with the
// next pick or on closing. A header already in edit keeps its pending changes as the starting
// point.
void TClientiContare::contareImplicita() {
    if (!hasRow(*m_head)) return;
    if (!m_head->isEditing()) m_head->edit();
    invoices::proposeAccounts(*connection(), *m_head,
                              m_variant == Variant::Export ? QStringLiteral("FactCE") : QStringLiteral("FactCI"));
}

// Returns false when there is no header row, when the list was left without a choice or when the
// field has no entry in picks(); true only after the choice was copied.
bool TClientiContare::pickInto(const QString& field) {
    if (!hasRow(*m_head)) return false;
    for (const Pick& p : picks()) {
        if (field != QLatin1String(p.field)) continue;
        const std::optional<PickedRow> row = pick({p.list});
        if (!row) return false;
        copyPicked(*row, p.copy, *m_head);
        // the modeless dialogs have no Post: their choice is saved at once
        if (older()) m_head->post();
        return true;
    }
    return false;
}

void TClientiContare::post() { posting::postPending(*m_head); }

void TClientiContare::cancel() { posting::cancelPending(*m_head); }

// A header in edit is left alone, so refreshing cannot discard typed accounts; they have to be
// posted or cancelled first.
void TClientiContare::refreshHeader() {
    if (m_head->isActive() && !m_head->isEditing()) m_head->refresh();
}

// Prints the rows the window already holds and reads the note only when it is closed.
void TClientiContare::listare() {
    if (!ds().isActive()) load();
    // A local lent to the report by address, so the run must be finished with it before listare
    // returns.
    Dataset eu(connection(), kOwnCompany);
    eu.open();
    report::ReportData data;
    data.bind(QStringLiteral("RvDSCEupg"), &eu).bind(QStringLiteral("RvDSCNotaC"), &ds());
    qir::runLocalReport(QStringLiteral("RvClienti_Contare"), QStringLiteral("Report1"), data,
                        TClientiContare::reportRunner(), this);
}

TfrmClienti_Contare_pg::TfrmClienti_Contare_pg() : TClientiContare(Variant::Newer) {}

TfrmClienti_Contare::TfrmClienti_Contare() : TClientiContare(Variant::Older) {}

// The post comes before the base class closes the window. If it throws, for instance because the
// editor holds edits, the base FormClose is not reached.
void TfrmClienti_Contare::FormClose() {
    if (header().isEditing()) header().post();
    TClientiContare::FormClose();
}

TfrmClientiExterni_Contare::TfrmClientiExterni_Contare() : TClientiContare(Variant::Export) {}

// Repeated from TfrmClienti_Contare because the two classes are siblings; the shared base does not
// post on closing, and the newer dialog relies on its Post button.
void TfrmClientiExterni_Contare::FormClose() {
    if (header().isEditing()) header().post();
    TClientiContare::FormClose();
}

QIR_REGISTER_WINDOW(TfrmClienti_Contare_pg)
QIR_REGISTER_WINDOW(TfrmClienti_Contare)
QIR_REGISTER_WINDOW(TfrmClientiExterni_Contare)

} // namespace qir
