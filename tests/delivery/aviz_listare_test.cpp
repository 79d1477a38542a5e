// The client delivery note printed and posted: the listing date cleared only
// with the right, logged (both generations, as a table); the posting, the
// post-calculation and the extra entries on a discharged note; the prints of
// the report service (the PDF the service returned read back from the file
// handed to the shell) and the older editor's transfer, printed by its local
// layout and read back from its PDF. Every test ends with the ledger check.
#include "delivery/AvzContare.h"
#include "delivery/AvzFixture.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "core/report/ReportEngine.h"
#include "core/report/ReportLayout.h"
#include "support/PdfText.h"
#include "support/ReportServiceStandIn.h"
#include <QComboBox>

using namespace qir;
using namespace qir::test;

namespace {

// Runs the editors' own commands and menu items, then compares three things: the messages shown,
// the rows in the database and the files or requests a print produced. Notes are written through
// note() and adjusted by plain SQL, so an editor that is already open has to re-read before it
// sees such a change. Modal dialogs are answered by handlers placed in `lists` before the command
// that opens them; those handlers do their own checks and return the dialog's result. The older
// posting dialog is modeless and is driven from the test body instead.
class AvzListareTest : public AvzTest, protected ReportServiceStandIn {
protected:
    void SetUp() override {
        AvzTest::SetUp();
        pointAtReportService(ts.profile());
        ts.session.setOperatorPassword("pw");
    }
    // Matches the log by action, note number and issuer, without date or document type, so a count
    // is meaningful only when the note number is used by one case.
    int logRows(const QString& nr) {
        return db()
            .scalar("select count(*) from actiuni_baza_date where actiune = 'stergere data listare' "
                    "and nr_doc = :n and emitent = 'QIR'",
                    {{"n", nr}})
            .asInt();
    }
};

// ----------------------------------------------------------------- the listing date

TEST_F(AvzListareTest, TheListingDateIsClearedOnlyWithTheRightAndLogged) {
    // Both generations carry the same caption, so the table needs no column for it.
    const QString caption = "&Stergere data listare Aviz (pentru utilizatori autorizati)";
    struct Case {
        const char* what;
        bool older, computer, right, headerPending;
        const char* message; // empty: cleared and logged
    };
    // Messages are compared exactly, and the two generations differ in punctuation: the older text
    // has a comma with no space after "listarii". One shared constant would fail for one of them.
    const char* notComputerNew = "Stergerea datei listarii are sens doar pentru avizele emise pe calculator!";
    const char* notComputerOld = "Stergerea datei listarii,are sens doar pentru avizele emise pe calculator!";
    const char* noRight = "Nu aveti drepturi pentru stergere data listare factura!";
    int n = 0;
    // A refused row breaks one condition while the others hold, so its message shows which check
    // stopped it. No row fails two at once, so the order of the checks is not fixed here.
    for (const Case& c :
         std::vector<Case>{{"newer, not issued on the computer", false, false, true, false, notComputerNew},
                           {"newer, without the right", false, true, false, false, noRight},
                           {"newer, header pending", false, true, true, true, "Tastati Commit sau RollBack.."},
                           {"newer, allowed", false, true, true, false, ""},
                           {"older, not issued on the computer", true, false, true, false, notComputerOld},
                           {"older, without the right", true, true, false, false, noRight},
                           {"older, allowed", true, true, true, false, ""}}) {
        SCOPED_TRACE(c.what);
        // A fresh number for each case, L1 to L7, keeps the log row of one case out of the count
        // of another.
        const QString nr = QStringLiteral("L%1").arg(++n);
        note(nr, "Client Avz", {"A:1"});
        // The date must be set beforehand: with an empty one the allowed cases would pass without
        // anything being cleared. It is written before the editor opens, so the editor reads it
        // with the note.
        db().execCommand("update doc set data_listare = '2026-11-02 10:00', da_nu_emis_calculator = :c, "
                         "eu_punct_lucru = null where nr_doc = :n",
                         {{"c", c.computer}, {"n", nr}});
        // The right is stored on the issuer, not on the note, so it would carry over from the
        // preceding case; it is written every time, true or false.
        db().execCommand("update emitent set da_nu_modif_data_listare = :r where emitent = 'QIR'", {{"r", c.right}});
        TfrmAVZ_C_* w = nullptr;
        if (c.older) {
            auto& o = editor<TfrmAvz_C_UnDoc>();
            o.setNote(kData, nr);
            w = &o;
        } else {
            w = &open(nr);
        }
        // The value is set but not posted, which leaves the header in edit when the menu item
        // runs. The edit is cancelled after the attempt, whatever its outcome.
        if (c.headerPending) {
            w->header().edit();
            w->header().setValue("obs_txt", "x");
        }
        dialogs.messages.clear();
        w->runMenuItem(caption);
        if (c.headerPending) w->header().cancel();
        // A refusal has to leave no trace: one message, the date still in the row and nothing
        // logged.
        if (*c.message) {
            EXPECT_EQ(dialogs.messages, QStringList{c.message});
            EXPECT_FALSE(headAvz(nr, "data_listare").isEmpty());
            EXPECT_EQ(logRows(nr), 0);
        } else {
            EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("|").toStdString();
            EXPECT_TRUE(headAvz(nr, "data_listare").isEmpty());
            // Checked apart from the database row: clearing the table alone would leave the old
            // date in the open editor.
            EXPECT_TRUE(w->header().isNull("data_listare"));
            ASSERT_EQ(logRows(nr), 1);
            // Only the end of the log text is fixed; for the fourth case it is " AVZ_C L4
            // -doc.data_listare-". What stands before it is left open.
            EXPECT_TRUE(db().scalar("select obs from actiuni_baza_date where nr_doc = :n", {{"n", nr}})
                            .asString()
                            .endsWith(" AVZ_C " + nr + " -doc.data_listare-"));
        }
    }
}

// ----------------------------------------------------------------- postings

TEST_F(AvzListareTest, ThePostingDialogShowsTheNoteAndProposesTheRule) {
    // Gives the note a lot to draw from. The 2 pieces taken at 12 make the 24.00 of the cost entry
    // expected below.
    receipt("R1", "S1", "A", "10", "12");
    note("P1", "Client Avz", {"A:2"});
    // These accounts of the line come back in the proposal: 707 as the credit of the revenue, 607
    // as the debit of the cost.
    db().execCommand("update doc_poz set conts = '607', conta = '607', conts_venit = '707', conta_venit = '707' "
                     "where nr_doc = 'P1'");
    // The discharge must run before the dialog opens, because the cost entry is worked out from
    // the lot taken.
    db().scalar("select o_stoc_scad_aviz(:d, 'AVZ_C', 'P1', 'QIR')", {{"d", kData}});
    TfrmAVZ_C_& w = open("P1");
    // pending edits refuse the dialog
    w.header().edit();
    w.header().setValue("obs_txt", "x");
    w.runCommand("Contare");
    EXPECT_EQ(dialogs.lastMessage(), "Tastati Commit sau RollBack..");
    EXPECT_FALSE(modalsShown.contains(win::TfrmContare_AVZ_C.className()));
    w.header().cancel();
    QStringList rows;
    QString period;
    // The proposal is copied out before contareImplicita() runs, since that call fills in the
    // note's accounts and the rows are wanted as first shown, with the debit still empty.
    lists[win::TfrmContare_AVZ_C] = [&](Form& f) {
        auto& d = dynamic_cast<TfrmContare_AVZ_C&>(f);
        Dataset& n = d.ds();
        for (int i = 0; i < n.recordCount(); ++i)
            rows << n.valueAt(i, "conts_db").asString() + "/" + n.valueAt(i, "conts_cr").asString() + " " +
                        n.valueAt(i, "valoare_lei").asDecimal().rounded(2).toString();
        // Read while the dialog is open: the period is the whole month of the note, so 2 November
        // gives 1 to 30 November.
        period = db().scalar("select data_incep::text || ' ' || data_sf::text from data_list").asString();
        d.contareImplicita(); // the rule of "Lei", saved at once
        EXPECT_FALSE(d.header().isEditing());
        return int(QDialog::Accepted);
    };
    // With the four accounts emptied first, the 4111 and 4428 found afterwards can only come from
    // the rule applied in the dialog.
    db().execCommand("update doc set conts_doc = null, conta_doc = null, conts_doc_tva = null, conta_doc_tva = null "
                     "where nr_doc = 'P1'");
    ASSERT_TRUE(w.runCommand("Contare")) << (dialogs.errors + dialogs.messages + modalsShown).join("|").toStdString();
    // revenue and VAT against the note's account (none yet: empty), the cost of the lot taken
    rows.sort();
    // 2 pieces at 30 give 60.00, VAT at 19% of that is 11.40. The rows are sorted as text, so the
    // dialog's own row order is not tested; "/ 11.40" leads because a space sorts before a digit.
    EXPECT_EQ(rows, QStringList({"/ 11.40", "/707 60.00", "607/371 24.00"}));
    EXPECT_EQ(period, "2026-11-01 2026-11-30");
    EXPECT_EQ(headAvz("P1", "conts_doc") + "/" + headAvz("P1", "conts_doc_tva"), "4111/4428");
    EXPECT_EQ(w.header().asString("conts_doc"), "4111"); // the editor re-read the note
}

TEST_F(AvzListareTest, PostCalculationAndExtraEntries) {
    // The links run both ways: order CMD-1 names location L-CMD, and location L-PROD names order
    // CMD-9. The statements are ordered so that a row exists before another names it. CMD-X has no
    // location and serves as the order a line already has.
    db().execScript(R"(
insert into loc (loc) values ('L-CMD') on conflict do nothing;
insert into com_int (com_int, loc) values ('CMD-1', 'L-CMD'), ('CMD-9', null), ('CMD-X', null) on conflict do nothing;
insert into loc (loc, com_int) values ('L-PROD', 'CMD-9') on conflict do nothing;
)");
    note("P2", "Client Avz", {"A:1", "B:1"});
    db().execCommand("update doc_poz set com_int = 'CMD-X' where nr_doc = 'P2' and scv = 2");
    TfrmAVZ_C_& w = open("P2");
    // the lists answered on a row of their table (a list that starts empty read whole)
    auto choose = [](const char* field, const char* value) {
        // The handler keeps the two pointers, not copies of the text; the callers pass string
        // literals, which outlive it.
        return [field, value](Form& f) {
            auto& l = dynamic_cast<TCodeListWindow&>(f);
            if (!l.ds().isActive() || l.ds().isEmpty()) {
                l.ds().close();
                l.ds().setSql("select * from " + l.codeListSpec().table);
                l.ds().open();
            }
            return chooseRow(field, value)(f); // the row clicked, the list's own "Ok"
        };
    };
    lists[win::TfrmCom_int] = choose("com_int", "CMD-1");
    lists[win::TfrmLoc] = choose("loc", "L-PROD");
    lists[win::TfrmPostcalculDoc] = [&](Form& f) {
        auto& d = dynamic_cast<TfrmPostcalculDoc&>(f);
        // the header's order with its location, saved at once
        EXPECT_TRUE(d.pickHeader("com_int"));
        EXPECT_FALSE(d.header().isEditing());
        // a line without an order takes the location's; a line with one keeps it
        for (int scv : {1, 2}) {
            // pickLine() works on the current line, so the line is located by its number first.
            d.lines().locate("scv", scv);
            EXPECT_TRUE(d.pickLine("loc"));
            // Line picks are posted here by the test, whereas the header's pick is already saved
            // when pickHeader() returns.
            d.lines().post();
        }
        return int(QDialog::Accepted);
    };
    ASSERT_TRUE(w.runCommand("Postcalcul")) << (dialogs.messages + modalsShown).join("|").toStdString();
    // Only the order was picked for the header; L-CMD came along as the location of CMD-1.
    EXPECT_EQ(headAvz("P2", "com_int") + " " + headAvz("P2", "loc"), "CMD-1 L-CMD");
    EXPECT_EQ(db().scalar("select string_agg(scv || ':' || loc || '/' || com_int, ' ' order by scv) from doc_poz "
                          "where nr_doc = 'P2'")
                  .asString(),
              "1:L-PROD/CMD-9 2:L-PROD/CMD-X");
    EXPECT_EQ(w.header().asString("com_int"), "CMD-1");

    // the extra entries: the refusals keep the row, the rates from the lei value
    struct Entry {
        const char *monDb, *monCr, *db, *cr, *lei;
        const char* refusal; // empty: saved
        const char *cursDb, *cursCr;
    };
    QStringList refusals, rates;
    lists[win::TfrmDocContareA] = [&](Form& f) {
        auto& e = dynamic_cast<TfrmDocContareA&>(f);
        // With Lei on both sides the three amounts must agree, so 100, 100 and 90 are refused. A
        // side in EUR may differ from the lei value, as in the third row, where the credit in Lei
        // still equals it.
        for (const Entry& x :
             std::vector<Entry>{{"Lei", "Lei", "100", "100", "100", "", "1.00", "1.00"},
                                {"Lei", "Lei", "100", "100", "90",
                                 "Atentie  valorile db,cr,lei nu sunt bine completate pt moneda Lei ", "", ""},
                                {"EUR", "Lei", "100", "497.53", "497.53", "", "4.98", "1.00"},
                                {"EUR", "EUR", "0", "100", "497.53", "", "0.00", "4.98"},
                                // halfway between two cents: to the even one
                                {"EUR", "EUR", "10", "30", "1.25", "", "0.12", "0.04"},
                                {"Lei", "Lei", "", "", "",
                                 "Valoare_db, Valoare_cr,Valoare_lei trebuie completate obligatoriu !", "", ""}}) {
            Dataset& d = e.ds();
            d.append();
            d.setValue("conts_db", "4111");
            d.setValue("conta_db", "4111");
            d.setValue("conts_cr", "707");
            d.setValue("conta_cr", "707");
            d.setValue("moneda_db", QString(x.monDb));
            d.setValue("moneda_cr", QString(x.monCr));
            // An empty text is stored as null and "0" as a real zero. The last row is therefore
            // refused as not filled in, while the zero debit of the fourth is accepted.
            for (const auto& [f, v] :
                 {std::pair{"valoare_db", x.db}, std::pair{"valoare_cr", x.cr}, std::pair{"valoare_lei", x.lei}})
                d.setValue(f, *v ? Value(D(v)) : Value());
            dialogs.errors.clear();
            dialogs.messages.clear();
            runGuarded([&] { d.post(); });
            // A refused row stays in edit for the operator to correct; it is cancelled here so
            // that the next append starts from a clean state.
            if (*x.refusal) {
                refusals << dialogs.messages.join("|");
                EXPECT_TRUE(d.isEditing());
                d.cancel();
            } else {
                rates << d.asDecimal("curs_db").rounded(2).toString() + " " +
                             d.asDecimal("curs_cr").rounded(2).toString() + " " + d.asString("dbcr") + " " +
                             d.value("scv").asString();
            }
        }
        return int(QDialog::Accepted);
    };
    // The result is not asserted: if the dialog did not open, both lists would stay empty and the
    // comparisons below would fail.
    w.runMenuItem("Alte Contari");
    EXPECT_EQ(refusals, QStringList({"Atentie  valorile db,cr,lei nu sunt bine completate pt moneda Lei ",
                                     "Valoare_db, Valoare_cr,Valoare_lei trebuie completate obligatoriu !"}));
    // A rate is the lei value divided by the side's amount: 497.53 / 100 = 4.9753, shown as 4.98,
    // and 1.25 / 30 gives 0.04. A zero amount gives the rate 0 instead of a division. The numbers
    // run from 1 to 4 over six attempts, so a refused row uses none up.
    EXPECT_EQ(rates, QStringList({"1.00 1.00 DB 1", "4.98 1.00 DB 2", "0.00 4.98 DB 3", "0.12 0.04 DB 4"}));
    EXPECT_EQ(db().scalar("select count(*) from doc_contare where nr_doc = 'P2'").asInt(), 4);
}

TEST_F(AvzListareTest, OlderPostingDialogsSaveTheirOwnReadingOfTheNoteAndTheEditorRereads) {
    note("P3", "Client Avz", {"A:1"});
    db().execCommand("update doc set conts_doc = null, conta_doc = null where nr_doc = 'P3'");
    auto& w = editor<TfrmAvz_C_UnDoc>();
    w.setNote(kData, "P3");
    // an edit of the editor refuses the dialog, and stays
    w.header().edit();
    w.header().setValue("obs_txt", "nesalvat");
    dialogs.messages.clear();
    // The leading space is part of the command's name, as it is in " Postcalcul" further down.
    w.runCommand(" ContareAviz");
    EXPECT_EQ(dialogs.messages, QStringList{"Tastati Commit sau RollBack"});
    // The refusal comes before the dialog is created, so no hidden one is left under the editor.
    EXPECT_EQ(w.findChild<TfrmPropunere_ContareAvz_C*>(), nullptr);
    EXPECT_EQ(w.header().asString("obs_txt"), "nesalvat");
    w.saveHeader();

    ASSERT_TRUE(w.runCommand(" ContareAviz"));
    // The command returns while the dialog is still open, so it is found as a child of the editor
    // and worked from here rather than from a handler in `lists`.
    auto* d = w.findChild<TfrmPropunere_ContareAvz_C*>();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible()); // modeless
    // Two separate datasets over the same note: a save in one reaches the other only through a
    // re-read, which the checks after contareImplicita() look for.
    EXPECT_NE(&d->header(), &w.header());
    EXPECT_EQ(d->header().asString("nr_doc"), "P3");
    EXPECT_EQ(d->ds().recordCount(), 2); // revenue and VAT of the line
    d->contareImplicita();
    // saved by the dialog, seen by the editor
    EXPECT_FALSE(d->header().isEditing());
    EXPECT_EQ(headAvz("P3", "conts_doc"), "4111");
    EXPECT_FALSE(w.header().isEditing());
    EXPECT_EQ(w.header().asString("conts_doc"), "4111");
    EXPECT_EQ(headAvz("P3", "obs_txt"), "nesalvat"); // the editor's earlier edit kept
    // while the editor has an edit of its own the dialog saves nothing, and the edit stays
    w.header().edit();
    w.header().setValue("obs_txt", "din editor");
    // The flag must not be set yet, otherwise the two later checks on it would prove nothing.
    ASSERT_NE(headAvz("P3", "da_nu_jurnal_tva"), "true");
    d->header().edit();
    d->header().setValue("da_nu_jurnal_tva", true);
    dialogs.messages.clear();
    // The refused post leaves the dialog's row in edit with its value, and the close below depends
    // on that.
    runGuarded([&] { d->header().post(); });
    EXPECT_EQ(dialogs.messages, QStringList{"Tastati Commit sau RollBack"});
    EXPECT_NE(headAvz("P3", "da_nu_jurnal_tva"), "true");
    EXPECT_EQ(w.header().asString("obs_txt"), "din editor");
    // The editor's edit has to be saved before the dialog closes, because the dialog's save is
    // refused while the editor has one pending.
    w.saveHeader();
    // what is left in the dialog's edit is saved when it closes
    d->close();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(headAvz("P3", "da_nu_jurnal_tva"), "true");
    // This text was saved by the editor after the dialog had opened; the dialog's save on closing
    // must not put the earlier one back.
    EXPECT_EQ(headAvz("P3", "obs_txt"), "din editor");
    EXPECT_TRUE(w.header().asBool("da_nu_jurnal_tva"));

    // the older post-calculation: its own rows, each pick saved, no order carried from the location
    db().execScript(R"(
insert into com_int (com_int) values ('CMD-9') on conflict do nothing;
insert into loc (loc, com_int) values ('L-PROD', 'CMD-9') on conflict do nothing;
insert into gr_chelt_ven_postc (gr_chelt_ven_postc) values ('GR-P3') on conflict do nothing;
)");
    // Captured by reference in the list's handler, so the dialog's handler can switch between a
    // cancelled and a confirmed pick without registering another one.
    bool answer = false;
    lists[win::TfrmLoc] = [&answer](Form& f) {
        auto& l = dynamic_cast<TCodeListWindow&>(f);
        if (!l.ds().isActive() || l.ds().isEmpty()) {
            l.ds().close();
            l.ds().setSql("select * from loc");
            l.ds().open();
        }
        return answer ? chooseRow("loc", "L-PROD")(f) : int(QDialog::Rejected); // the list's own "Ok"
    };
    lists["TfrmPostcalcul_AvzC"] = [&](Form& f) {
        auto& p = dynamic_cast<TfrmPostcalcul_AvzC&>(f);
        EXPECT_NE(&p.lines(), &w.lines());
        EXPECT_EQ(p.lines().recordCount(), 1);
        // a cancelled pick writes nothing
        answer = false;
        EXPECT_FALSE(p.pickHeader("loc"));
        EXPECT_FALSE(p.pickLine("loc"));
        EXPECT_TRUE(headAvz("P3", "loc").isEmpty());
        answer = true;
        EXPECT_TRUE(p.pickHeader("loc"));
        EXPECT_TRUE(p.pickLine("loc"));
        // Nothing was posted by the test here: in this dialog a pick saves both the header and the
        // line by itself.
        EXPECT_FALSE(p.header().isEditing());
        EXPECT_FALSE(p.lines().isEditing());
        EXPECT_EQ(headAvz("P3", "loc"), "L-PROD");
        // a cost group typed and left in edit is saved when the dialog closes
        p.lines().edit();
        p.lines().setValue("gr_chelt_ven_postc", "GR-P3");
        return int(QDialog::Accepted);
    };
    ASSERT_TRUE(w.runCommand(" Postcalcul"));
    EXPECT_EQ(w.header().asString("loc"), "L-PROD");
    EXPECT_FALSE(w.header().isEditing());
    EXPECT_FALSE(w.lines().isEditing());
    EXPECT_EQ(w.lines().asString("loc"), "L-PROD");
    // L-PROD does carry CMD-9, the order the newer dialog gives to a line that has none, so the
    // null here is a real difference between the two.
    EXPECT_TRUE(w.lines().isNull("com_int"));
    // Joining a null with || makes the whole text null, hence the coalesce around the order that
    // is expected to be empty.
    EXPECT_EQ(db().scalar("select loc || '/' || coalesce(com_int, '-') || '/' || gr_chelt_ven_postc from doc_poz "
                          "where nr_doc = 'P3'")
                  .asString(),
              "L-PROD/-/GR-P3");
}

// ----------------------------------------------------------------- printing

TEST_F(AvzListareTest, TheReportServiceCallsOfTheNewerEditor) {
    note("W1", "Client Avz", {"A:3"});
    // the service returns a real PDF: the note by its local layout
    {
        TfrmAvz_C_UnDoc& o = editor<TfrmAvz_C_UnDoc>();
        o.setNote(kData, "W1");
        TfrmAVZ_C_::setReportRunner([&](const report::Report& r, const report::ReportData& data) {
            report::writeReport(r, data, report::OutputFormat::Pdf, temp.filePath("service.pdf"));
        });
        // With its templates discontinued the older editor prints by the local layout. They are
        // restored right after the preview, since the newer editor opened below must find
        // "AvizClient" in its list.
        db().execCommand("update raport_tipizate set discontinued = true where tipizat = 'AVZ_C'");
        ASSERT_TRUE(o.runCommand("Preview"));
        db().execCommand("update raport_tipizate set discontinued = false where tipizat = 'AVZ_C'");
        QFile f(temp.filePath("service.pdf"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        report.pdf = f.readAll();
        EXPECT_TRUE(headAvz("W1", "data_listare").isEmpty()); // a preview lists nothing
    }
    TfrmAVZ_C_& w = open("W1");
    ASSERT_EQ(w.templateList()->currentText(), "AvizClient");
    ASSERT_TRUE(w.runCommand("Print"));
    EXPECT_EQ(lastReport(), "AvizClient");
    // The request itself says whether the note is to be marked as listed: true for a print, false
    // for a preview.
    EXPECT_EQ(lastParam("marcheazaListare"), "true");
    ASSERT_EQ(shell.calls.size(), 1);
    // The print's file name holds the type, number and date of the note, 2 November 2026 as
    // 26.11.02; the preview's is just the template's name.
    EXPECT_EQ(shell.calls[0].file, temp.filePath("AVZ_C W1_26.11.02_CLIENT.pdf.pdf"));
    const QString text = pdfText(shell.calls[0].file);
    EXPECT_TRUE(text.contains("AVIZ DE INSOTIRE A MARFII") && text.contains("W1")) << text.toStdString();
    ASSERT_TRUE(w.runCommand("Preview"));
    EXPECT_EQ(lastParam("marcheazaListare"), "false");
    EXPECT_EQ(shell.calls.last().file, temp.filePath("AvizClient.pdf"));

    // the stock check of the settings; the declaration needs exactly one template
    db().execCommand("update config_qir set da_nu_verif_stoc_la_listare_factura = true");
    // Counted before the two refused commands and compared after them: a refusal must come before
    // anything is sent to the service.
    const int before = int(report.requests.size());
    w.runCommand("Print");
    EXPECT_EQ(dialogs.lastError(), "Avizul nu este operat in stoc ! Nu se poate lista.");
    // Switched off again, since W1 is never taken out of stock and later prints could be refused
    // for that reason instead.
    db().execCommand("update config_qir set da_nu_verif_stoc_la_listare_factura = false");
    w.runCommand("DeclConformitate");
    EXPECT_EQ(dialogs.lastError(),
              "In tabela raport_tipizate exista 0 sau mai mult de o inregistrare la tipizatul \"DeclConf\"");
    EXPECT_EQ(int(report.requests.size()), before);
    // This makes exactly one template. The name sent to the service is the one in r_java_service,
    // "DeclConformitate", not the "DeclConf" of the raport column.
    db().execCommand("insert into raport_tipizate (tipizat, raport, den_raport, r_java_service, da_nu_r_java_service) "
                     "values ('DeclConf', 'DeclConf', 'Declaratie de conformitate', 'DeclConformitate', true)");
    ASSERT_TRUE(w.runCommand("DeclConformitate"));
    EXPECT_EQ(lastReport(), "DeclConformitate");
    EXPECT_EQ(lastParam("marcheazaListare"), "true");
    EXPECT_EQ(shell.calls.last().file, temp.filePath("rpt.pdf"));
    // the file name of the retail partner
    db().execCommand("insert into partener (partener) values ('KORVELIN BAUMARKT AG') on conflict do nothing");
    db().execCommand("update doc set partener = 'KORVELIN BAUMARKT AG', nr_doc_baza = '4500' where nr_doc = 'W1'");
    // The partner and the base document were changed by SQL, so the header is read again before
    // the file name is built; 4500 becomes the order number in it.
    w.refreshHeader();
    EXPECT_EQ(w.printFileName(), "Delivery note order 4500 AVZ_C W1 KORVELIN BAUMARKT AG.pdf");
}

TEST_F(AvzListareTest, TheOlderEditorsTransferIsListedAtOnceAndReadBack) {
    // Keeper, town and address are printed on the transfer, so both warehouses need them before
    // the layout runs.
    db().execScript(R"(
update magazie set gestionar = 'QIR', localit = 'Brasov', adresa = 'Str. Depozit 1' where magazie = 'S1';
update magazie set localit = 'Cluj', adresa = 'Str. Magazin 2' where magazie = 'S2';
)");
    note("T1", "Client Avz", {"A:3", "B:2"});
    db().execCommand("update doc set magazie_dest = 'S2' where nr_doc = 'T1'");
    // The closing date becomes 12 November, which puts the note of 2 November inside the closed
    // period.
    ts.profile().gDataCOContabilitate = kData.addDays(10); // the transfer lists a note of a closed period too
    const QString pdf = temp.filePath("transfer.pdf");
    TfrmAVZ_C_::setReportRunner([&](const report::Report& r, const report::ReportData& data) {
        report::writeReport(r, data, report::OutputFormat::Pdf, pdf);
    });
    auto& w = editor<TfrmAvz_C_UnDoc>();
    w.setNote(kData, "T1");
    ASSERT_TRUE(w.runCommand("Print Transfer"));
    const QString text = pdfText(pdf);
    // The amounts follow from the lines: 3 pieces at 30 are 90,00, and 2 more at 30 bring the
    // total to 150,00.
    for (const char* want : {"TRANSFER INTRE MAGAZII", "Nr. T1 din 02.11.2026", "Predator: S1 Sursa", "Brasov",
                             "Primitor: S2 Alta", "Str. Magazin 2", "Gestionar: QIR", "90,00", "150,00"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(want))) << want << "\n" << text.toStdString();
    // The print sets the listing date by itself, with no report service involved, unlike a
    // preview, which leaves it empty.
    EXPECT_FALSE(headAvz("T1", "data_listare").isEmpty());
    // a cancelled note is refused by the listing check (the older print shows it)
    db().execCommand("update doc set data_anulare = localtimestamp where nr_doc = 'T1'");
    w.refreshHeader();
    w.runCommand("Print Aviz");
    // Stops the test when no message was shown, so that lastMessage() is not asked of an empty
    // list.
    ASSERT_FALSE(dialogs.messages.isEmpty());
    EXPECT_EQ(dialogs.lastMessage(), "Documentul AVZ_C T1 este anulat, nu se listeaza!");
}

} // namespace
