// The newer delivery-note editor's "Modificare Pret": the menu Menu3 under
// the button, the percentage panel, the separate discount line, the lines
// generated from the lines' own percentages, the prices from those
// percentages and the return to the policy prices; the refusals of a note
// that may no longer change. Every expected price and total is computed by
// hand in the comments. Every test ends with the ledger check.
#include "delivery/lines/AvzPriceFixture.h"
#include "delivery/DeliveryService.h"
#include "delivery/lines/AvzPreturi.h"
#include "support/OperatorSteps.h"
#include "support/SessionWait.h"
#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace qir;
using namespace qir::test;

namespace {

const QString& kInterzis = kPriceInterzis;
const QString kProcent = "Modificare pret (fara pozitie separata de discount)";
const QString kSeparat = "Pozitie separata de discount";
const QString kRabat = "Genereaza pozitii separate de rabat conform %disc de pe pozitie factura";
const QString kGrArt = "Mai multe pozitii separate de discount (gr_art)";
const QString kDiscount = "Genereaza pozitii separate de discount conform %disc de pe pozitie factura";
const QString kPretDinProcente = "Modificare pret pe baza %disc de pe pozitie aviz ";
const QString kRevenire = "Revenire la pret (conform politicii de pret)";
const QString kDinPozitii =
    "Exista discount aplicat din pozitii %disc ! Folositi functia de anulare aplicare discount!";
const QString kFaraProcent = "Completati procentul de discount, sau folositi \"Cancel\"";
const QString kProcentGresit = "Procentul de discount trebuie sa fie intre 0 si 100!";

class AvzModificarePretTest : public AvzPriceTest {
protected:
    QString policyPrices(const QString& nr) {
        return db()
            .scalar("select string_agg(trim_scale(pret_vanz_lei_initial)::text, ',' order by scv) from doc_poz "
                    "where tip_doc = 'AVZ_C' and nr_doc = :n",
                    {{"n", nr}})
            .asString();
    }
    QString applied(const QString& nr) {
        return db()
            .scalar("select coalesce(trim_scale(proc_discount_aplicat)::text, '-') from doc "
                    "where tip_doc = 'AVZ_C' and nr_doc = :n",
                    {{"n", nr}})
            .asString();
    }
    // Three lines at 19.99, 100 and 0.25, the policy price 25 kept on each.
    void threePrices(const QString& nr) {
        note(nr, "Client Avz", {"A:2", "B:1", "A:4"});
        db().execCommand("update doc_poz set pret_vanz_lei_initial = 25, pret = case scv when 1 then 19.99 "
                         "when 2 then 100 else 0.25 end where tip_doc = 'AVZ_C' and nr_doc = :n",
                         {{"n", nr}});
    }
    // The same, as the editor's lines show them.
    QString shown(TfrmAVZ_C_& w) {
        QStringList out;
        const Dataset& l = w.lines();
        for (int r = 0; r < l.recordCount(); ++r)
            out << l.valueAt(r, "scv").asString() + ":" + l.valueAt(r, "articol").asString() + " " +
                       l.valueAt(r, "cant").asDecimal().normalized().toString() + " x " +
                       l.valueAt(r, "pret").asDecimal().normalized().toString();
        return out.join("; ");
    }
    QFrame& panel(TfrmAVZ_C_& w) { return *w.findChild<QFrame*>("Panel1"); }
    // The operator types `text` into "Proc aplicat" of the panel.
    void typePercent(TfrmAVZ_C_& w, const QString& text) {
        auto* e = panel(w).findChild<QLineEdit*>("ed_proc_discount_aplicat_panel");
        ASSERT_TRUE(e);
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
    }
    bool clickPanel(TfrmAVZ_C_& w, const QString& caption) { return clickButton(panel(w), caption); }
    Decimal marfa(TfrmAVZ_C_& w) { return w.header().value("val_mon_marfa").asDecimal(); }
    // The client discount dialog answered with `text` typed as the applied percentage.
    void answerDiscount(const QString& text) {
        lists["TfrmClientDiscount_pg"] = [text](Form& f) {
            auto* e = f.findChild<QLineEdit*>("edProcDiscountAplicat");
            EXPECT_TRUE(e);
            if (e) e->setText(text);
            return int(QDialog::Accepted);
        };
    }
};

TEST_F(AvzModificarePretTest, ThePanelLowersEveryPriceByThePercentageRoundedHalfToEven) {
    struct Case {
        const char* percent;
        const char* lines; // after the panel
        const char* marfa; // the note's goods value, kept by the database
    };
    const std::vector<Case> cases = {
        // 19.99 x 0.9 = 17.991 -> 17.99; 100 -> 90; 0.25 x 0.9 = 0.225 -> 0.22 (half to even);
        // 2 x 17.99 + 90 + 4 x 0.22 = 35.98 + 90 + 0.88
        {"10", "1:A 2 x 17.99; 2:B 1 x 90; 3:A 4 x 0.22", "126.86"},
        // 19.99 x 0.875 = 17.49125 -> 17.49; 87.5; 0.25 x 0.875 = 0.21875 -> 0.22; 34.98 + 87.5 + 0.88
        {"12.5", "1:A 2 x 17.49; 2:B 1 x 87.5; 3:A 4 x 0.22", "123.36"},
        // 19.99 x 0.67 = 13.3933 -> 13.39; 67; 0.25 x 0.67 = 0.1675 -> 0.17 (half to even); 26.78 + 67 + 0.68
        {"33", "1:A 2 x 13.39; 2:B 1 x 67; 3:A 4 x 0.17", "94.46"},
        // everything given away
        {"100", "1:A 2 x 0; 2:B 1 x 0; 3:A 4 x 0", "0"},
    };
    int i = 0;
    for (const Case& c : cases) {
        const QString nr = QString("P%1").arg(++i);
        threePrices(nr);
        TfrmAVZ_C_& w = open(nr);
        EXPECT_EQ(marfa(w), D("140.98")) << c.percent; // 39.98 + 100 + 1
        dialogs.messages.clear();
        ASSERT_TRUE(avzpret::runEntry(w, kProcent)) << c.percent;
        ASSERT_TRUE(avzpret::panelShown(w));
        typePercent(w, c.percent);
        EXPECT_TRUE(w.header().isEditing());
        ASSERT_TRUE(clickPanel(w, "OK"));
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("|").toStdString();
        EXPECT_FALSE(avzpret::panelShown(w)) << c.percent;
        EXPECT_FALSE(w.header().isEditing());
        EXPECT_EQ(lines(nr), c.lines) << c.percent;
        EXPECT_EQ(policyPrices(nr), "25,25,25") << c.percent;
        EXPECT_EQ(applied(nr), c.percent);
        // the window shows what is stored: the lines and the totals
        EXPECT_EQ(shown(w), c.lines) << c.percent;
        EXPECT_EQ(marfa(w), D(c.marfa)) << c.percent;
        // a second percentage is refused while this one is applied
        dialogs.messages.clear();
        EXPECT_FALSE(avzpret::runEntry(w, kProcent));
        EXPECT_EQ(dialogs.messages, QStringList{"Exista discount aplicat de " + QString(c.percent) +
                                                " % ! Folositi functia de anulare aplicare discount!"});
        EXPECT_FALSE(avzpret::panelShown(w));
    }
}

TEST_F(AvzModificarePretTest, ThePanelRefusesWhatItMayNotApplyAndChangesNothing) {
    threePrices("N1");
    const QString before = "1:A 2 x 19.99; 2:B 1 x 100; 3:A 4 x 0.25";
    TfrmAVZ_C_& w = open("N1");

    // a discount already applied: from the lines' percentages, or a percentage
    struct Applied {
        const char* value;
        QString text;
    };
    for (const Applied& a : {Applied{"0.0011", kDinPozitii},
                             Applied{"5", "Exista discount aplicat de 5 % ! Folositi functia de anulare aplicare "
                                          "discount!"}}) {
        db().execCommand(QString("update doc set proc_discount_aplicat = %1 where nr_doc = 'N1'").arg(a.value));
        w.refreshHeader();
        dialogs.messages.clear();
        EXPECT_FALSE(avzpret::runEntry(w, kProcent)) << a.value;
        EXPECT_EQ(dialogs.messages, QStringList{a.text}) << a.value;
        EXPECT_FALSE(avzpret::panelShown(w)) << a.value;
    }
    db().execCommand("update doc set proc_discount_aplicat = null where nr_doc = 'N1'");
    w.refreshHeader();

    // OK without a percentage: the text, the panel stays
    ASSERT_TRUE(avzpret::runEntry(w, kProcent));
    dialogs.messages.clear();
    ASSERT_TRUE(clickPanel(w, "OK"));
    EXPECT_EQ(dialogs.messages, QStringList{kFaraProcent});
    EXPECT_TRUE(avzpret::panelShown(w));

    // a percentage outside (0, 100]: the database's text, nothing stored, the typed value left to correct
    // (a minus sign cannot be typed into the box: that one is written into the header's edit)
    for (const char* bad : {"0", "150", "-5"}) {
        if (QString(bad).startsWith('-'))
            w.header().setValue("proc_discount_aplicat", Value(D(bad)));
        else
            typePercent(w, bad);
        dialogs.messages.clear();
        dialogs.errors.clear();
        ASSERT_TRUE(clickPanel(w, "OK"));
        EXPECT_EQ(dialogs.errors, QStringList{kProcentGresit}) << bad;
        EXPECT_TRUE(avzpret::panelShown(w)) << bad;
        EXPECT_TRUE(w.header().isEditing()) << bad;
        EXPECT_EQ(lines("N1"), before) << bad;
        EXPECT_EQ(applied("N1"), "-") << bad;
    }

    // Cancel after typing 7: the panel hidden, 7 left in the header's edit; saved, it changes no price
    typePercent(w, "7");
    ASSERT_TRUE(clickPanel(w, "Renunta"));
    EXPECT_FALSE(avzpret::panelShown(w));
    ASSERT_TRUE(w.header().isEditing());
    EXPECT_EQ(w.header().value("proc_discount_aplicat").asDecimal(), D("7"));
    w.saveHeader();
    EXPECT_EQ(applied("N1"), "7");
    EXPECT_EQ(lines("N1"), before);
    // and the panel refuses from now on
    dialogs.messages.clear();
    EXPECT_FALSE(avzpret::runEntry(w, kProcent));
    EXPECT_EQ(dialogs.messages,
              QStringList{"Exista discount aplicat de 7 % ! Folositi functia de anulare aplicare discount!"});
}

TEST_F(AvzModificarePretTest, ThePanelBelongsToItsNoteAndClosesWhenTheEditorMovesToAnother) {
    threePrices("M1");
    threePrices("M2");
    const QString before = "1:A 2 x 19.99; 2:B 1 x 100; 3:A 4 x 0.25";
    TfrmAVZ_C_& w = open("M1");

    // read again on its own note (a refusal re-reads it): the panel stays
    ASSERT_TRUE(avzpret::runEntry(w, kProcent));
    w.refreshHeader();
    EXPECT_TRUE(avzpret::panelShown(w));

    // a percentage typed for M1, then the editor opened on M2: the panel of M1 is gone,
    // M2's percentage box empty, nothing kept on either note
    typePercent(w, "10");
    open("M2");
    EXPECT_EQ(w.key().nrDoc, "M2");
    EXPECT_FALSE(avzpret::panelShown(w));
    EXPECT_TRUE(w.header().isNull("proc_discount_aplicat"));
    // OK is no longer at hand: the operator opens the panel again for M2
    ASSERT_TRUE(avzpret::runEntry(w, kProcent));
    EXPECT_TRUE(avzpret::panelShown(w));
    EXPECT_EQ(applied("M1"), "-");
    EXPECT_EQ(lines("M1"), before);
    EXPECT_EQ(lines("M2"), before);

    // a new note started from the editor: the panel of M2 closes too
    w.newDocument();
    EXPECT_TRUE(w.header().isEditing());
    EXPECT_FALSE(avzpret::panelShown(w));
    w.cancelHeader();

    // back on M1 the panel applies to M1 only
    open("M1");
    ASSERT_TRUE(avzpret::runEntry(w, kProcent));
    typePercent(w, "10");
    ASSERT_TRUE(clickPanel(w, "OK"));
    EXPECT_FALSE(avzpret::panelShown(w));
    EXPECT_EQ(applied("M1"), "10");
    EXPECT_EQ(lines("M1"), "1:A 2 x 17.99; 2:B 1 x 90; 3:A 4 x 0.22");
    EXPECT_EQ(applied("M2"), "-");
    EXPECT_EQ(lines("M2"), before);
}

TEST_F(AvzModificarePretTest, ANoteChangedBehindThePanelIsRefusedByTheDatabaseAndNothingIsKept) {
    receipt("R1", "S1", "A", "10", "12");
    receipt("R2", "S1", "B", "5", "11");
    threePrices("N1");
    const QString before = "1:A 2 x 19.99; 2:B 1 x 100; 3:A 4 x 0.25";
    TfrmAVZ_C_& w = open("N1");

    // another operator changes a price while the panel is open: the computed prices are stale
    ASSERT_TRUE(avzpret::runEntry(w, kProcent));
    typePercent(w, "10");
    db().execCommand("update doc_poz set pret = 20 where nr_doc = 'N1' and scv = 1");
    ASSERT_TRUE(clickPanel(w, "OK"));
    EXPECT_EQ(dialogs.errors.value(0), "Pozitiile avizului au fost modificate intre timp. Recititi avizul si reluati!");
    EXPECT_EQ(lines("N1"), "1:A 2 x 20; 2:B 1 x 100; 3:A 4 x 0.25");
    EXPECT_EQ(applied("N1"), "-"); // the header saved in the transaction went with it
    EXPECT_FALSE(w.header().isEditing());
    EXPECT_TRUE(w.header().isNull("proc_discount_aplicat"));
    db().execCommand("update doc_poz set pret = 19.99 where nr_doc = 'N1' and scv = 1");
    w.lines().refresh();

    // another operator applies a percentage meanwhile
    ASSERT_TRUE(avzpret::runEntry(w, kProcent));
    typePercent(w, "10");
    db().execCommand("update doc set proc_discount_aplicat = 3 where nr_doc = 'N1'");
    dialogs.errors.clear();
    ASSERT_TRUE(clickPanel(w, "OK"));
    EXPECT_EQ(dialogs.errors,
              QStringList{"Exista discount aplicat de 3 % ! Folositi functia de anulare aplicare discount!"});
    EXPECT_EQ(lines("N1"), before);
    w.header().cancel();
    db().execCommand("update doc set proc_discount_aplicat = null where nr_doc = 'N1'");
    w.refreshHeader();

    // another operator discharges the note while the panel is open
    ASSERT_TRUE(avzpret::runEntry(w, kProcent));
    typePercent(w, "10");
    db().scalar("select o_stoc_scad_aviz(:d, 'AVZ_C', 'N1', 'QIR')", {{"d", kData}});
    dialogs.errors.clear();
    ASSERT_TRUE(clickPanel(w, "OK"));
    EXPECT_EQ(dialogs.errors, QStringList{kInterzis});
    EXPECT_EQ(lines("N1"), before);
    EXPECT_EQ(applied("N1"), "-");
    w.header().cancel();
    w.refreshHeader();
    // every entry of the menu is refused now, the prices kept
    for (const QString& e : avzpret::newerEntries()) {
        dialogs.messages.clear();
        EXPECT_FALSE(avzpret::runEntry(w, e)) << e.toStdString();
        if (e != kGrArt) EXPECT_EQ(dialogs.messages, QStringList{kInterzis}) << e.toStdString();
    }
    EXPECT_EQ(lines("N1"), before);
}

// Two operators on one note: the price change and the discharge take the
// note in turn. A change that waited for a discharge is refused once the
// discharge commits; a discharge that waited for a change discharges the
// changed note.
TEST_F(AvzModificarePretTest, APriceChangeAndADischargeTakeTheNoteInTurn) {
    receipt("R1", "S1", "A", "20", "12");
    receipt("R2", "S1", "B", "5", "11");
    threePrices("N1");
    threePrices("N2");
    const QString before = "1:A 2 x 19.99; 2:B 1 x 100; 3:A 4 x 0.25";
    // 10% off, as the editor computes it
    const QList<delivery::NoteLinePrice> lowered = {{1, Value(D("19.99")), Value(D("17.99"))},
                                                    {2, Value(D("100")), Value(D("90"))},
                                                    {3, Value(D("0.25")), Value(D("0.22"))}};
    auto editorConn = newConnection();
    auto stockConn = newConnection();
    const int editorPid = backendPid(*editorConn), stockPid = backendPid(*stockConn);

    {
        // the discharge holds the note; the price change waits, then is refused
        Transaction discharge(*stockConn);
        stockConn->scalar("select o_stoc_scad_aviz(:d, 'AVZ_C', 'N1', 'QIR')", {{"d", kData}});
        QString refusal;
        SessionThread change([&] {
            try {
                delivery::lowerNotePrices(*editorConn, {kData, "AVZ_C", "N1"}, D("10"), lowered, {});
            } catch (const UserError& e) {
                refusal = e.text();
            }
        });
        EXPECT_TRUE(waitsForLock(db(), editorPid, change.finished()));
        discharge.commit();
        EXPECT_EQ(change.join(), std::nullopt);
        EXPECT_EQ(refusal, kInterzis);
    }
    EXPECT_TRUE(operated("N1"));
    EXPECT_EQ(lines("N1"), before);
    EXPECT_EQ(applied("N1"), "-");

    {
        // the price change holds the note; the discharge waits, then discharges the lowered prices
        Transaction change(*editorConn);
        delivery::lowerNotePrices(*editorConn, {kData, "AVZ_C", "N2"}, D("10"), lowered, {});
        SessionThread discharge([&] {
            stockConn->scalar("select o_stoc_scad_aviz(:d, 'AVZ_C', 'N2', 'QIR')", {{"d", kData}});
        });
        EXPECT_TRUE(waitsForLock(db(), stockPid, discharge.finished()));
        change.commit();
        EXPECT_EQ(discharge.join(), std::nullopt);
    }
    EXPECT_TRUE(operated("N2"));
    EXPECT_EQ(lines("N2"), "1:A 2 x 17.99; 2:B 1 x 90; 3:A 4 x 0.22");
    EXPECT_EQ(applied("N2"), "10");
}

TEST_F(AvzModificarePretTest, TheMenuOpensOnlyOnANoteThatMayStillChange) {
    receipt("R1", "S1", "A", "10", "12");
    receipt("R2", "S1", "B", "5", "11");
    int i = 0;
    for (const NoteStage& c : noteStages()) {
        const QString nr = QString("P%1").arg(++i);
        pricedAt(nr, c);
        TfrmAVZ_C_& w = open(nr);
        dialogs.messages.clear();
        EXPECT_EQ(avzpret::allowed(w), c.allowed) << c.what;
        EXPECT_EQ(dialogs.messages, c.allowed ? QStringList() : QStringList{kInterzis}) << c.what;
        // the prices from the lines' percentages: 25 x 0.9 from the policy price
        EXPECT_EQ(avzpret::runEntry(w, kPretDinProcente), c.allowed) << c.what;
        EXPECT_EQ(lines(nr), c.allowed ? "1:A 2 x 22.5; 2:B 1 x 22.5" : "1:A 2 x 30; 2:B 1 x 30") << c.what;
        dialogs.messages.clear();
        EXPECT_FALSE(avzpret::runEntry(w, kProcent)) << c.what; // 0.0011 applied, or refused
        EXPECT_EQ(dialogs.messages, QStringList{c.allowed ? kDinPozitii : kInterzis}) << c.what;
    }
}

TEST_F(AvzModificarePretTest, TheOtherEntriesWriteThroughTheDatabaseAndTheNoteFollows) {
    priced("N1");
    TfrmAVZ_C_& w = open("N1");
    EXPECT_EQ(marfa(w), D("90"));

    // the article groups: no action
    EXPECT_FALSE(avzpret::runEntry(w, kGrArt));
    EXPECT_EQ(lines("N1"), "1:A 2 x 30; 2:B 1 x 30");

    struct Step {
        QString entry;
        const char* discount; // typed in the client discount dialog (separate line)
        const char* lines;
        const char* marfa;
        const char* applied;
    };
    const std::vector<Step> steps = {
        // rebate lines from the lines' own 10%: 10% of 2 x 30 + 30 = 9
        {kRabat, nullptr, "1:A 2 x 30; 2:B 1 x 30; 3:RABAT -1 x 9", "81", "-"},
        // discount lines likewise, run twice: the second replaces the first
        {kDiscount, nullptr, "1:A 2 x 30; 2:B 1 x 30; 3:RABAT -1 x 9; 4:DISC19 -1 x 9", "72", "-"},
        {kDiscount, nullptr, "1:A 2 x 30; 2:B 1 x 30; 3:RABAT -1 x 9; 4:DISC19 -1 x 9", "72", "-"},
        // (the prices from the lines' 10% are refused now: below)
        // back to the policy prices: the generated lines gone, nothing applied
        {kRevenire, nullptr, "1:A 2 x 25; 2:B 1 x 25", "75", "0"},
        // prices from the lines' 10%, from the policy price 25: 22.5; marker 0.0011
        {kPretDinProcente, nullptr, "1:A 2 x 22.5; 2:B 1 x 22.5", "67.5", "0.0011"},
        {kRevenire, nullptr, "1:A 2 x 25; 2:B 1 x 25", "75", "0"},
        // a separate discount line of 10% of 75 = 7.5, the percentage written into the note
        {kSeparat, "10", "1:A 2 x 25; 2:B 1 x 25; 3:DISC19 -1 x 7.5", "67.5", "10"},
        // again with 20%: 15 replaces it
        {kSeparat, "20", "1:A 2 x 25; 2:B 1 x 25; 3:DISC19 -1 x 15", "60", "20"},
        {kRevenire, nullptr, "1:A 2 x 25; 2:B 1 x 25", "75", "0"},
    };
    for (const Step& s : steps) {
        // the lines' percentages discount the note once: not also in the
        // prices while their discount lines stand
        if (s.entry == kRevenire && lines("N1").contains("DISC19") && applied("N1") == "-") {
            dialogs.errors.clear();
            EXPECT_FALSE(runGuarded([&] { avzpret::runEntry(w, kPretDinProcente); }));
            EXPECT_EQ(dialogs.errors,
                      QStringList{"Discountul din %disc de pe pozitii este aplicat deja prin pozitii separate de "
                                  "discount! Folositi functia de revenire la pret (conform politicii de pret)!"});
            EXPECT_EQ(lines("N1"), "1:A 2 x 30; 2:B 1 x 30; 3:RABAT -1 x 9; 4:DISC19 -1 x 9");
            dialogs.errors.clear();
        }
        if (s.discount) answerDiscount(s.discount);
        dialogs.messages.clear();
        ASSERT_TRUE(avzpret::runEntry(w, s.entry)) << s.entry.toStdString();
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("|").toStdString();
        EXPECT_EQ(lines("N1"), s.lines) << s.entry.toStdString();
        EXPECT_EQ(applied("N1"), s.applied) << s.entry.toStdString();
        // the window re-read: its lines and the totals the database keeps
        EXPECT_EQ(w.lines().recordCount(), QString(s.lines).count(';') + 1) << s.entry.toStdString();
        EXPECT_EQ(marfa(w), D(s.marfa)) << s.entry.toStdString();
    }

    // the discount dialog cancelled, or answered outside (0, 100]: nothing
    lists.remove("TfrmClientDiscount_pg");
    EXPECT_FALSE(avzpret::runEntry(w, kSeparat));
    answerDiscount("");
    EXPECT_FALSE(runGuarded([&] { avzpret::runEntry(w, kSeparat); }));
    EXPECT_EQ(dialogs.errors.value(0), kProcentGresit);
    EXPECT_EQ(lines("N1"), "1:A 2 x 25; 2:B 1 x 25");
    EXPECT_EQ(applied("N1"), "0");

    // a failing generation reaches the error dialog; the return shows its own text and re-reads all the same
    db().execCommand("update articol set da_nu_discount = false where da_nu_discount");
    dialogs.errors.clear();
    EXPECT_FALSE(runGuarded([&] { avzpret::runEntry(w, kDiscount); }));
    EXPECT_EQ(dialogs.errors, QStringList{"Nu exista articol de discount pentru cota de TVA 19"});
    EXPECT_EQ(lines("N1"), "1:A 2 x 25; 2:B 1 x 25");
}

// The button pops Menu3 up: "Discount in %" with six entries, then the
// return to the policy prices; an entry chosen there acts. With edits
// pending, or on a note that may not change, no menu opens.
TEST_F(AvzModificarePretTest, TheButtonOpensMenu3AndItsEntriesAct) {
    priced("N1");
    TfrmAVZ_C_& w = open("N1");
    auto* button = w.findChild<QPushButton*>("cxButton_ModificarePret");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), "Modificare Pret");

    // the operator chooses `entry` of the popped-up menu; its layout recorded
    QStringList seen;
    auto choose = [&](const QString& entry) {
        seen.clear();
        QTimer operatorHand;
        operatorHand.setSingleShot(true);
        QObject::connect(&operatorHand, &QTimer::timeout, [&seen, entry] {
            auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!m) return;
            seen << m->objectName();
            QAction* chosen = nullptr;
            for (QAction* a : m->actions()) {
                seen << a->text();
                if (a->menu())
                    for (QAction* s : a->menu()->actions()) {
                        seen << "  " + s->text();
                        if (s->text() == entry) chosen = s;
                    }
                else if (a->text() == entry)
                    chosen = a;
            }
            m->close();
            if (chosen) chosen->trigger();
        });
        operatorHand.start(0); // fires inside the menu's own loop, when one opens
        QTest::mouseClick(button, Qt::LeftButton);
        operatorHand.stop();
    };

    choose(kRabat);
    EXPECT_EQ(seen, QStringList({"Menu3", "Discount in %", "  " + kProcent, "  " + kSeparat, "  " + kRabat,
                                 "  " + kGrArt, "  " + kDiscount, "  " + kPretDinProcente, kRevenire}));
    EXPECT_EQ(lines("N1"), "1:A 2 x 30; 2:B 1 x 30; 3:RABAT -1 x 9");
    EXPECT_EQ(marfa(w), D("81"));
    choose(kRevenire);
    EXPECT_EQ(lines("N1"), "1:A 2 x 25; 2:B 1 x 25");
    choose(kProcent);
    EXPECT_TRUE(avzpret::panelShown(w));
    typePercent(w, "10");
    ASSERT_TRUE(clickPanel(w, "OK"));
    EXPECT_EQ(lines("N1"), "1:A 2 x 22.5; 2:B 1 x 22.5");
    EXPECT_EQ(marfa(w), D("67.5"));
    choose(kRevenire);

    // a line in edit: the guard's text, no menu
    w.lines().edit();
    w.lines().setValue("cant", Value(D("5")));
    dialogs.messages.clear();
    choose(kRabat);
    EXPECT_EQ(dialogs.messages, QStringList{"Tastati Commit sau RollBack.."});
    EXPECT_TRUE(seen.isEmpty());
    w.lines().cancel();
    // the header in edit: likewise
    w.header().edit();
    dialogs.messages.clear();
    choose(kRabat);
    EXPECT_EQ(dialogs.messages, QStringList{"Tastati Commit sau RollBack.."});
    EXPECT_TRUE(seen.isEmpty());
    w.header().cancel();
    // cancelled meanwhile: the stage's text, no menu
    db().execCommand("update doc set data_anulare = localtimestamp where nr_doc = 'N1'");
    w.refreshHeader();
    dialogs.messages.clear();
    choose(kRabat);
    EXPECT_EQ(dialogs.messages, QStringList{kInterzis});
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_EQ(lines("N1"), "1:A 2 x 25; 2:B 1 x 25");
}

} // namespace
