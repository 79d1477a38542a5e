// The client order's local printouts: the proforma in lei, by e-mail, in a
// foreign language (printed or sent) and the delivery order, by the report
// projects Rv_CMD_C_Factura_Proforma and Rv_CMD_C_DL of the report folder.
#include "orders/FrmCmd_C.h"
#include "app/families/WindowDataset.h"
#include "app/door/Pick.h"
#include "app/door/WindowKeys.h"
#include "app/services/DocumentMail.h"
#include "app/services/MailUtilities.h"
#include "app/windows/FrmAlegeTipizat.h"
#include "app/windows/FrmProcedures.h"
#include "app/families/PendingEdits.h"
#include "core/Dialogs.h"
#include "core/Params.h"
#include "core/Session.h"
#include "core/grid/GridWidget.h"
#include "core/report/ReportEngine.h"
#include "core/report/ReportLayout.h"
#include "orders/OrderPrintService.h"
#include "core/DocumentKeyParams.h"
#include <QDir>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QPushButton>
#include <memory>
#include <vector>

namespace qir {

namespace {

const QString kTastati = QStringLiteral("Tastati Commit sau RollBack");
const QString kProforma = QStringLiteral("Rv_CMD_C_Factura_Proforma");
const QString kDispozitie = QStringLiteral("Rv_CMD_C_DL");
// The stamp issuer's templates (their own form of the foreign-language lines)
// and the list of firma_lista of the own companies ordered its way.
const QStringList kStampTemplates{QStringLiteral("ProfCastelvorinaLS"), QStringLiteral("ProfCastelvorinaLSL")};
const QString kStampCompanies = QStringLiteral("Cmd_C_proforma_timbre");

// The result is a reference into `p`, so the project must outlive its use. A blank name, spaces
// included, selects the first report; a project without reports throws instead of reading an empty
// list.
const report::Report& reportOf(const report::ReportProject& p, const QString& name) {
    if (name.trimmed().isEmpty()) {
        if (p.reports.empty()) throw report::ReportError(p.name + QStringLiteral(": proiect fara rapoarte"));
        return p.reports.front(); // the project's default report
    }
    return p.report(name);
}

// The datasets of one run, bound under their connection names; the order's
// key and partner given to those that read them.
struct PrintData {
    TfrmCmd_C& w;
    // Held by pointer because `data` is given each dataset's address: the vector may grow and move
    // its elements, but the datasets themselves stay where they are.
    std::vector<std::unique_ptr<Dataset>> sets;
    report::ReportData data;
    // Owns the report that report() hands out, so the PrintData must stay alive until the run or
    // the PDF is finished.
    report::ReportProject project;

    // The header is the window's own dataset, bound as it stands and not queried again; the other
    // connections get datasets of their own through open().
    explicit PrintData(TfrmCmd_C& win) : w(win) { data.bind(QStringLiteral("RvDsdoc_prof"), &w.header()); }
    // Creates, fills, opens and binds one dataset. The parameters are found by searching the
    // statement's text, so a statement that mentions neither ":data_doc" nor ":partener" gets
    // neither, and a new statement needs those exact names to be filled.
    Dataset& open(const QString& connection, const QString& sql, const Params& extra = {}) {
        auto ds = std::make_unique<Dataset>(&w.conn(), sql);
        const DocumentKey k = w.key();
        if (sql.contains(QStringLiteral(":data_doc"))) bindDocumentKey(*ds, k);
        if (sql.contains(QStringLiteral(":partener")))
            ds->setParam(QStringLiteral("partener"), w.header().value(QStringLiteral("partener")));
        for (const auto& [n, v] : extra.items()) ds->setParam(n, v);
        // Opening comes after all parameters are set, since the query runs with the values it has
        // at that moment.
        ds->open();
        data.bind(connection, ds.get());
        // Moving the unique_ptr hands over ownership only; the address bound on the line above
        // stays valid.
        sets.push_back(std::move(ds));
        return *sets.back();
    }
    // The report `name` of the project in `file` (its default when empty).
    const report::Report& report(const QString& file, const QString& name) {
        // Loading replaces the project held before, so a reference from an earlier call of
        // report() must not be used after a second one.
        project = report::loadProject(file);
        return reportOf(project, name);
    }
    // Every connection the projects read.
    void openAll(const QString& plang, bool forMail, bool stampTemplates, bool stampCompany) {
        using S = OrderPrintService;
        // The whole set is opened for each printout, whichever project is printed, so a report
        // finds its connections bound under the names used here. A connection added to a report
        // project needs its line in this function too.
        const Dataset& h = w.header();
        open(QStringLiteral("RvDsview_doc_poz_prof"), S::linesSql());
        open(QStringLiteral("RvDsEu_prof"), S::ownCompanySql());
        open(QStringLiteral("RvDsPartener_prof"), S::partnerSql());
        open(QStringLiteral("RvDseu_banca_prof"), S::ownBanksSql());
        open(QStringLiteral("RvDspartener_banca_prof"), S::partnerBanksSql());
        open(QStringLiteral("RvDSC_Rest_inc"), S::unpaidSql());
        // The remarks depend on two header fields that open() does not fill by itself, so they are
        // passed as extra parameters.
        open(QStringLiteral("RvDSCObs_L"), S::remarksSql(),
             {{QStringLiteral("cod_obs"), h.value(QStringLiteral("cod_obs"))},
              {QStringLiteral("tip_doc"), h.value(QStringLiteral("tip_doc"))}});
        open(QStringLiteral("RvDS_CMD_C_DL"), S::deliveryLinesSql());
        open(QStringLiteral("RvDSCnr_piese_Cmd"), S::piecesSql());
        // The three flags choose the form of this one statement, and `plang` picks the language of
        // its lines. The printouts in lei pass false for all three.
        open(QStringLiteral("RvDSC_CMD_C_View_doc_poz_ls"), S::foreignLinesSql(forMail, stampTemplates, stampCompany),
             {{QStringLiteral("plang"), plang}});
    }
};

QString shownDate(const QDate& d) { return d.toString(QStringLiteral("dd.MM.yyyy")); }

// The mail program's message with the printed PDF: `text` its subject, from
// the operator's company to the order's partner at `address`.
MailDraft orderMail(const TfrmCmd_C& w, const QString& text, const QString& pdf, const QString& address) {
    // With the text "Comanda nr 15 din ..." the subject is that text and the body "Am trimis
    // Comanda nr 15 din ...". An empty partner address is passed on as it is, so any check belongs
    // to the caller or the mail program.
    MailDraft m;
    m.subject = text;
    m.body = QStringLiteral("Am trimis ") + text;
    m.attachment = pdf;
    m.fromName = w.profile().gEmitent;
    m.fromAddress = ownCompanyMailAddress(w.conn());
    m.toName = w.header().asString(QStringLiteral("partener"));
    m.toAddress = address;
    return m;
}

// The mail program's or the server's outcome for the message with `pdf`
// attached: 0 sent, 1 not sent, -1 no mail program (where the file is), any
// other value the mail program's own code.
void tellOutcome(int outcome, const QString& sent, const QString& pdf) {
    // `sent` is used only for 0. Other codes are turned into text together with the file's path,
    // so the operator can be told about the PDF that was made.
    if (outcome == 0)
        dialogs().message(sent);
    else
        dialogs().message(mailAnswerText(outcome, pdf), MessageKind::Error);
}

} // namespace

void TfrmCmd_C::buildLocalPrintButtons() {
    // two rows at the right, each whole on the smaller screens: the prints
    // in lei, then those in the chosen language
    auto* rows = new QWidget(this);
    auto* v = new QVBoxLayout(rows);
    v->setContentsMargins(0, 0, 0, 0);
    // `h` is the row being filled. newRow points it to a new layout and `add` reads it by
    // reference, so newRow must run before the first button and again before each further row.
    QHBoxLayout* h = nullptr;
    const auto newRow = [v, &h] {
        h = new QHBoxLayout;
        // The stretch goes in before the buttons and takes the free width, which pushes them to
        // the right edge.
        h->addStretch(1);
        v->addLayout(h);
    };
    // The action is a pointer to a member without arguments or result, so a new printout needs
    // that signature to be added here.
    auto add = [this, rows, &h](const QString& caption, const QString& name, void (TfrmCmd_C::*run)()) {
        auto* b = commandButton(rows, caption, name, [this, run] { (this->*run)(); });
        h->addWidget(b);
    };
    newRow();
    add(QStringLiteral("Print Factura Proforma"), QStringLiteral("btnPrintFacturaProforma"), &TfrmCmd_C::printProforma);
    add(QStringLiteral("E_mail Factura Proforma"), QStringLiteral("btnEmailFacturaProforma"), &TfrmCmd_C::mailProforma);
    add(QStringLiteral("Print DispozitieLivrare"), QStringLiteral("btnPrintDispozitieLivrare"),
        &TfrmCmd_C::printDispozitieLivrare);
    newRow();
    add(QStringLiteral("Print Factura Proforma Limba Straina"), QStringLiteral("btnPrintProformaLimbaStraina"),
        &TfrmCmd_C::printProformaLimbaStraina);
    add(QStringLiteral("E_mail Factura Proforma Limba Straina"), QStringLiteral("btnEmailProformaLimbaStraina"),
        &TfrmCmd_C::mailProformaLimbaStraina);
    printPage()->addWidget(rows);
    // This stretch closes the page and takes the height left over. A row added to printPage()
    // afterwards would end up below the empty space, so other rows have to be built before this
    // function runs.
    printPage()->addStretch(1);
}

// The argument switches only the check of the lines; the partner check is on either way. The
// foreign-language printouts pass true, the proforma in lei and the delivery order pass false.
bool TfrmCmd_C::localPrintGuard(bool linesAndPartner) {
    if (!hasDocument()) return false;
    return noPendingEdit(*this, kTastati, {.lines = linesAndPartner, .partner = true});
}

// The language of the foreign-language lines: none offered, an empty one;
// the operator's choice; cancelled, the one of the previous printout.
void TfrmCmd_C::chooseLanguage() {
    // m_plang belongs to the window and outlives the call: each local printout passes it to
    // openAll. It is cleared when no translations exist, so an earlier choice does not stay
    // behind.
    if (!OrderPrintService(conn()).hasTranslations()) {
        m_plang.clear();
        return;
    }
    if (const auto row = pick({win::TfrmAleg_Lang, {}})) m_plang = row->value(QStringLiteral("lang")).asString();
}

// The qualified name reaches the free function of the namespace; this member adds the window's
// report runner and the window itself as parent.
void TfrmCmd_C::runReport(const report::Report& r, const report::ReportData& data) {
    qir::runLocalReport(r, data, TfrmCmd_C::reportRunner(), this);
}

// Checks the order, chooses the template, opens the data, then runs the report. The choice has
// three outcomes: no templates gives the standard report by name, a chosen one gives its own
// report, and a cancelled choice leaves the name empty, which reportOf turns into the project's
// first report.
void TfrmCmd_C::printProforma() {
    if (!localPrintGuard(false)) return;
    BusyCursor busy;
    OrderPrintService(conn()).checkBeforePrint(key()); // a refusal stops the print with its text
    QString name;
    const AlegereTipizat t = TfrmAlegeTipizat::alege(QStringLiteral("Cmd_C"), false, false);
    if (t.randuri == 0)
        name = QStringLiteral("StandardQirProforma");
    else if (t.ales)
        name = t.ales->raport; // cancelled among several: the project's default report
    PrintData d(*this);
    d.openAll(m_plang, false, false, false);
    // `r` points into d.project, so `d` has to stay in scope until runReport returns.
    const report::Report& r = d.report(kProforma, name);
    runReport(r, d.data);
}

// Runs the proforma for the operator first, then writes the same report and data to a PDF and
// gives it to the mail program. Unlike printProforma, a cancelled template choice ends everything
// here, because going on would start a message nobody confirmed.
void TfrmCmd_C::mailProforma() {
    if (!hasDocument()) return;
    const Dataset& h = header();
    // Any currency other than exactly "Lei" counts as foreign, so "EUR" and also an empty currency
    // ask for the foreign-currency templates.
    const bool valuta = h.asString(QStringLiteral("moneda")) != QLatin1String("Lei");
    const AlegereTipizat t = TfrmAlegeTipizat::alege(QStringLiteral("Cmd_C"), valuta, false);
    QString name;
    if (t.randuri == 0)
        name = QStringLiteral("ProformaQIR");
    else if (t.ales)
        name = t.ales->raport;
    else
        return; // the chooser cancelled: nothing printed, nothing sent
    PrintData d(*this);
    d.openAll(m_plang, false, false, false);
    const report::Report& r = d.report(kProforma, name);
    runReport(r, d.data);
    BusyCursor busy;
    // Both mail commands use this one file name in the temporary folder, so the file belongs to
    // the latest message and is not a lasting copy.
    const QString pdf = QDir(TfrmProcedures::tempFolder()).filePath(QStringLiteral("cmd_c.pdf"));
    report::writeReport(r, d.data, report::OutputFormat::Pdf, pdf);
    const DocumentKey k = key();
    const QString text = QStringLiteral("Comanda nr ") + k.nrDoc + QStringLiteral(" din ") + shownDate(k.dataDoc);
    OrderPrintService svc(conn());
    // The mail program's code goes straight to tellOutcome: 0 shows the success text, any other
    // value an error that can name the PDF.
    tellOutcome(shell().composeMail(orderMail(*this, text, pdf, svc.partnerEmail(h.value(QStringLiteral("partener"))))),
                QStringLiteral("e_mail validat transmisie!"), pdf);
}

void TfrmCmd_C::printDispozitieLivrare() {
    if (!localPrintGuard(false)) return;
    QString name;
    // The chooser appears only when delivery order templates exist. Without any, the name stays
    // empty and the project's first report is printed.
    if (!TfrmAlegeTipizat::tipizate(QStringLiteral("Cmd_DL"), false).isEmpty()) {
        const std::optional<TipizatAles> t = TfrmAlegeTipizat::arata(QStringLiteral("Cmd_DL"), false);
        if (!t) return;
        name = t->raport;
        // A chosen template with a blank report name stops here; passed on, it would make reportOf
        // print the default report in place of the chosen one.
        if (name.trimmed().isEmpty()) return;
    }
    PrintData d(*this);
    d.openAll(m_plang, false, false, false);
    const report::Report& r = d.report(kDispozitie, name);
    runReport(r, d.data);
}

// Asks for the language first and the template second, while the mail command asks in the opposite
// order. A cancelled template choice therefore still leaves the new language in m_plang for the
// next printout.
void TfrmCmd_C::printProformaLimbaStraina() {
    if (!localPrintGuard(true)) return;
    chooseLanguage();
    const bool valuta = header().asString(QStringLiteral("moneda")) != QLatin1String("Lei");
    if (TfrmAlegeTipizat::tipizate(QStringLiteral("Cmd_C"), valuta).isEmpty()) {
        dialogs().message(QStringLiteral("Nu aveti definit raport personalizat in tabela raport_tipizate !"));
        return;
    }
    const std::optional<TipizatAles> t = TfrmAlegeTipizat::arata(QStringLiteral("Cmd_C"), valuta);
    if (!t) return;
    OrderPrintService svc(conn());
    PrintData d(*this);
    // The template flag needs an exact, case-sensitive match with a name in kStampTemplates. The
    // company flag is looked up separately, so either can be true without the other.
    d.openAll(m_plang, false, kStampTemplates.contains(t->raport), svc.ownCompanyIn(kStampCompanies));
    const report::Report& r = d.report(kProforma, t->raport);
    runReport(r, d.data);
}

// Makes the PDF, sends it by the mail program or the server, records a successful sending and then
// tells the operator. Nothing is written or sent until a template has been chosen.
void TfrmCmd_C::mailProformaLimbaStraina() {
    if (!localPrintGuard(true)) return;
    const Dataset& h = header();
    const bool valuta = h.asString(QStringLiteral("moneda")) != QLatin1String("Lei");
    if (TfrmAlegeTipizat::tipizate(QStringLiteral("Cmd_C"), valuta).isEmpty()) {
        dialogs().message(QStringLiteral(
            "Nu aveti definit raport e_mail personalizat pentru comanda client in tabela raport_tipizate !"));
        return;
    }
    const std::optional<TipizatAles> t = TfrmAlegeTipizat::arata(QStringLiteral("Cmd_C"), valuta);
    if (!t) {
        dialogs().message(QStringLiteral("Nu ati ales nici un raport!"));
        return;
    }
    chooseLanguage();
    OrderPrintService svc(conn());
    const QString adresa = svc.partnerEmail(h.value(QStringLiteral("partener")));
    PrintData d(*this);
    // The first flag is true only in this command: it asks for the mail form of the
    // foreign-language lines.
    d.openAll(m_plang, true, kStampTemplates.contains(t->raport), svc.ownCompanyIn(kStampCompanies));
    const report::Report& r = d.report(kProforma, t->raport);
    const QString pdf = QDir(TfrmProcedures::tempFolder()).filePath(QStringLiteral("cmd_c.pdf"));
    // Starts as "not sent", in the codes tellOutcome reads. Both ways of sending store their
    // result here, so the steps after the block need not know which one ran.
    int outcome = 1;
    bool byServer = false;
    {
        // The inner block ends the busy cursor before the outcome message opens, so the operator
        // does not answer it under a waiting cursor.
        BusyCursor busy;
        report::writeReport(r, d.data, report::OutputFormat::Pdf, pdf);
        const DocumentKey k = key();
        // The own company's setting decides the way: the mail program gets a draft with the
        // order's number and date, the server a message with fixed subject and text. Both attach
        // the same PDF.
        if (svc.usesMailProgram(profile().gEmitent)) {
            const QString text =
                QStringLiteral("Proforma nr ") + k.nrDoc + QStringLiteral(" din ") + shownDate(k.dataDoc);
            outcome = shell().composeMail(orderMail(*this, text, pdf, adresa));
        } else {
            const MailSettings s = mailSettingsOf(conn(), profile().gEmitent);
            TfrmMailUtilities& mail = mailUtilities();
            mail.SendMail(s.host, s.port, s.secure, s.password, s.user, s.user, adresa,
                          QStringLiteral("Trimitere Factura Proforma"),
                          QStringLiteral("Factura Proforma se gaseste in fisierul atasat - cmd_c.pdf"), pdf);
            // The server gives a yes or no, mapped to 0 for sent and 1 for not sent; the other
            // codes can come only from the mail program.
            outcome = mail.da_nu_transmis ? 0 : 1;
            byServer = true;
        }
    }
    // Only a message with outcome 0 is recorded against the order, so a failed attempt leaves no
    // entry. The two ways are recorded by different calls, which is why byServer is kept.
    if (outcome == 0) {
        const DocumentKey k = key();
        if (byServer) // with the server's answer
            mailUtilities().InsertDocEmail(conn(), k.dataDoc, k.tipDoc, k.nrDoc, profile().gEmitent, adresa);
        else
            svc.logMail(k, profile().gEmitent, adresa);
    }
    tellOutcome(outcome, QStringLiteral("e-Mail transmis!"), pdf);
}

} // namespace qir
