#pragma once
// The client delivery note (document kind "AVZ_C"): a member of the document
// editor family (app/families/DocEditorWindow.h) in two generations of one
// implementation.
//
// TfrmAVZ_C_ (the newer editor) holds one note, opened by show() on its key
// (a new note with the defaults when no note has the key). Its own code:
// - the save rules (currency and rate, posting flags, the posting accounts of
//   the rule of the note's currency) and the cancellation of the note;
// - the lines: whole boxes of square-metre lines, the return markup of the
//   custody companies, the article by the partner's price policy priced by the
//   database engine (o_pos_proceseaza_pret), the line from the stock of the
//   note's warehouse (three roads: the lot's stock price, a lot at the policy
//   price, an article of the warehouse at the policy price), the custody
//   accounts;
// - the stock: the discharge by the database (o_stoc_scad_aviz with the
//   rebate lines, in one transaction; the price check afterwards) and its
//   cancellation under the note's refusals;
// - the posting dialogs (delivery/AvzContare.h) and the prints: the report
//   service's templates, the local reports of Rv_Avize, the listing date
//   (set by a print, cleared by app/families/DocumentListing.h). The database work
//   is in delivery/DeliveryService.h.
//
// TfrmAVZ_C (the older editor, the notes of a period) and TfrmAvz_C_UnDoc
// (the older editor on one note) are the same window configured by
// AvzGeneration: the differences are the editor settings and a few branches.
#include "app/services/LocalReport.h"
#include "app/families/DocEditorWindow.h"
#include "app/door/WindowContracts.h"
#include <functional>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;

namespace qir {
namespace report {
struct Report;
struct ReportData;
} // namespace report

enum class AvzGeneration { Newer, Older, OlderOneDocument };

// The own companies (fiscal codes, compared exactly as text) for which a
// step runs: configuration, never code.
struct AvzCompanyLists {
    QStringList jurnalTva; // da_nu_jurnal_tva set on save (newer editor)
    QStringList custody; // custody accounts, return markup
    QStringList lotStock; // the stock button picks a lot at the policy price
    QStringList lotStockOlder; // the same list of the older editor
    QStringList packageLocation; // packages, location and week of the article
    QStringList rebate; // rebate lines before the discharge (both ways)
    QStringList finishedProducts; // the finished products' consumption voucher before "Operare Stoc"
    QStringList sameDay; // the offer proposes the lots entered on the note's day first
    QStringList groupReservations; // older editor: a cancelled "Fara factura" note returns them
    static AvzCompanyLists& get();
};

class TfrmAVZ_C_ : public TDocEditorWindow, public WindowReportRunner<TfrmAVZ_C_> {
    Q_OBJECT
public:
    explicit TfrmAVZ_C_(QWidget* parent = nullptr);

    // Opening a note (show()): pending edits dropped, the list moved to it
    // (a new note with the defaults when there is none), its lock state and
    // print templates read.
    void openOnKey(const DocumentKey& key) override;

    AvzGeneration generation() const { return m_gen; }
    bool older() const { return m_gen != AvzGeneration::Newer; }

    Dataset& dsPartener() { return *m_partener; }
    // What follows the header's row: the older window's record counter
    // ("Inreg. x din y"), the newer one's stock-externalisation record ("Data: ExtStoc").
    void showHeaderMarks();
    // The older window, a new note: the number the source warehouse gives it
    // (o_gen_calc_nr_doc), shown before the save.
    void previewNumber();

protected:
    // The older window's source warehouse left: previewNumber().
    bool eventFilter(QObject* watched, QEvent* e) override;

public:
    // --- header ------------------------------------------------------------------
    // "&Anulare Document Fiscal".
    void cancelNote();

    // --- lines -------------------------------------------------------------------
    // The "..." of the column Articol: the article by the partner's policy
    // (a negotiated policy: the partner's articles, refused while it has no
    // prices), the line filled by afterArticlePick.
    void pickArticle();
    QString articleRefusal() const;
    PickRequest articleRequest() const;
    void afterArticlePick(const PickedRow& chosen);
    // The button of the column Scv: the line from the warehouse's stock.
    void pickFromStock();
    // The current line priced for `articol` by the engine; the columns it gives.
    void CalcPret(const Value& articol);
    void ProceseazaPretPozitie(const Value& articol);

    // --- stock --------------------------------------------------------------------
    // "Operare Stoc" (newer editor): the rebate lines and o_stoc_scad_aviz in
    // one transaction, its answer shown, then the price check.
    void dischargeByDatabase();
    // "Operare Stoc cu Oferta": the note's refusals, the rebate lines, then
    // the lot offer of the note's generation, shown without waiting; the
    // operator's acceptance there discharges.
    void dischargeByOffer();
    // After " Anulare Operare Stoc" (older editor) undid the discharge of a
    // note of kind "Fara factura", for a company of the group-reservation
    // list: its group reservations back from the destination warehouse to
    // the source warehouse (a refused cancellation moves none).
    void returnGroupReservations();
    // --- postings ----------------------------------------------------------------------
    // "Contare" / " ContareAviz": the posting dialog of the generation (the
    // newer one modal, the header and the lines re-read afterwards; the older
    // one modeless over this window's header).
    void contare();
    // "Postcalcul" / " Postcalcul": the post-calculation dialog, modal (the
    // newer one: the lines and the header re-read afterwards).
    void postcalcul();
    // "Alte Contari": the note's extra entries, modal.
    void alteContari();

    // --- printing -------------------------------------------------------------------
    // The template list of the box " AVZ_C (WebService) ": the report
    // service's templates of the kind in lei, the first chosen.
    QComboBox* templateList() const { return m_templates; }
    void fillTemplates();
    // "Print" (newer): the stock check, the guard, the chosen template by the
    // report service under printFileName(), listed; the note re-read after.
    void printByService();
    // "Preview" (newer): the same, not listed, under the template's name.
    void previewByService();
    // "DeclConformitate": the one "DeclConf" template (newer: the report
    // service, listed, the note re-read; older: the chosen template, local
    // or the service's, not listed).
    void declConformitate();
    // The PDF's name of "Print".
    QString printFileName() const;
    // "Print Aviz" (older editor): the note by the template of the kind (the
    // local report, or the report service's), then its listing date;
    // `preview`: "Preview", nothing listed, the check's refusal not caught.
    void printNote(bool preview = false);
    // "Print Transfer": the transfer between the warehouses (local report
    // "TransferMarfa"), the note listed first when it is not.
    void printTransfer();
    // "Print" of the older box: the chosen template by the report service, listed.
    void printOlderByService();
    // "ClientMail" (newer): a listed note's PDF from the report service (the
    // box's template, "AVZC_<nr>_<partner>.pdf") handed to the mail program
    // with the partner as recipient; nothing is written.
    void clientMail();
    // "&Listare Nir Asociat" (newer): the first goods receipt made from the
    // note, by the first report-service template of "NIR", listed as the
    // receipt's; the service's failure left silent.
    void listareNirAsociat();
    // "Listare Aviz ca NIR" (newer): the note laid out as a goods receipt
    // under the number and date confirmed in TfrmNIRdinAVZ_C (the note's own
    // proposed), staged for the report service and printed by the first
    // service template of "AVZ_C_NIR"; the note is listed.
    void listareAvizCaNir();
    // "&Listare Nir" (older): the same layout by the local report NIRAVZC of
    // RVNirAVZC; nothing written, nothing listed.
    void listareNirLocal();
    // "AlteListari": the popup of the other listings ("Fisa Titlu", "Stoc
    // Curent" and, in the newer editor, "NIR"), each run as the note's menu
    // entry of that name.
    void alteListari();
    static QStringList alteListariEntries(bool older);
    // "&Stergere data listare Aviz (pentru utilizatori autorizati)".
    bool clearListingDate();
    // "DetaliiLivrare": the delivery details edited in their dialog; on "Ok"
    // the header is left in edit with them.
    bool deliveryDetails();

    // The answer of the last discharge by the database (shown to the operator).
    QString lastDischargeText() const { return m_dischargeText; }

protected:
    TfrmAVZ_C_(AvzGeneration generation, QWidget* parent);
    void FormShow() override;

private:
    // Shows a posting dialog modally on the note, runs `afterShow` (when
    // given), then re-reads the header and the lines, whatever the dialog did
    // (a failed re-read is left silent).
    void showOnNoteAndReread(Form& dialog, const std::function<void()>& afterShow = {});
    void newHeaderDefaults(Dataset& h);
    void beforeHeaderPost(Dataset& h);
    void beforeLinePost(Dataset& l);
    void reopenPartner() const;
    QString policy() const;
    bool ownCompanyIn(const QStringList& codes) const;
    void custodyAccounts(const Value& contsCump, const Value& contaCump, bool anyCompany);
    void packageStep();
    void rebateLines();

    // The local report `name` of Rv_Avize over the note's report datasets.
    void runLocalReport(const QString& name);
    // The note re-read (header and lines) after a print of the report service.
    void reread();
    // A print of the report service (its failure text as the result); the
    // note re-read afterwards, also after a failure, then the failure shown.
    void serviceStep(const std::function<QString()>& step);
    bool guardForPrint();
    // The note's lines not in edit (the grid focused and the text shown otherwise).
    bool linesPostedForReceipt();
    // The receipt's number and date confirmed in TfrmNIRdinAVZ_C (the note's
    // own proposed); cancelled: false.
    bool askReceiptNumber(QString& nr, QDate& data);
    // The first report-service template of `kind` for `k`, listed; its failure left silent.
    void printByFirstServiceTemplate(const QString& kind, const DocumentKey& k);
    // guardForPrint, and an exported note refused: the local layouts have
    // no export form.
    bool guardForLocalPrint();

    AvzGeneration m_gen;
    Dataset* m_partener = nullptr;
    QComboBox* m_templates = nullptr;
    QLabel* m_inreg = nullptr;
    QLineEdit* m_dataStocExtern = nullptr;
    QLineEdit* m_firmaStocExtern = nullptr;
    QPointer<Form> m_olderContare;
    QPointer<Form> m_olderPostcalcul;
    QString m_dischargeText;
};

// The older editor: the notes of the period (today's), numbered at the save.
class TfrmAVZ_C : public TfrmAVZ_C_ {
    Q_OBJECT
public:
    explicit TfrmAVZ_C(QWidget* parent = nullptr) : TfrmAVZ_C_(AvzGeneration::Older, parent) {}
};

// The older editor on one note: its opener closes it, sets the key and shows it.
class TfrmAvz_C_UnDoc : public TfrmAVZ_C_ {
    Q_OBJECT
public:
    explicit TfrmAvz_C_UnDoc(QWidget* parent = nullptr) : TfrmAVZ_C_(AvzGeneration::OlderOneDocument, parent) {}
    void setNote(const QDate& dataDoc, const QString& nrDoc);
};

} // namespace qir
