// The older delivery-note editor's price menu (" ModificarePret") and its line
// copy ("&DuplicarePozitie"). Every test ends with the ledger check.
#include "delivery/lines/AvzPriceFixture.h"
#include "delivery/lines/AvzPreturi.h"
#include <QMenu>

using namespace qir;
using namespace qir::test;

namespace {

const QString& kInterzis = kPriceInterzis;
const QString kRabat = "Genereaza pozitii separate de rabat conform %disc de pe pozitie factura";
const QString kDiscount = "Genereaza pozitii separate de discount conform %disc de pe pozitie factura";
const QString kRevenire = "Revenire la pret (conform politicii de pret)";

class AvzPreturiTest : public AvzPriceTest {
protected:
    TfrmAVZ_C& older(const QString& nr) {
        auto& w = editor<TfrmAVZ_C>();
        w.show({kData, "AVZ_C", nr}, OpenMode::Modeless);
        return w;
    }
};

TEST_F(AvzPreturiTest, TheMenuOpensOnlyOverSavedRowsOfANoteThatMayStillChange) {
    receipt("R1", "S1", "A", "10", "12");
    receipt("R2", "S1", "B", "5", "11");
    int i = 0;
    for (const NoteStage& c : noteStages()) {
        const QString nr = QString("P%1").arg(++i);
        pricedAt(nr, c);
        TfrmAVZ_C& w = older(nr);
        dialogs.messages.clear();
        EXPECT_EQ(avzpret::allowed(w), c.allowed) << c.what;
        EXPECT_EQ(dialogs.messages, c.allowed ? QStringList() : QStringList{kInterzis}) << c.what;
        // an entry tests the stage again: a refused note keeps its prices
        EXPECT_EQ(avzpret::runEntry(w, kRevenire), c.allowed) << c.what;
        EXPECT_EQ(lines(nr), c.allowed ? "1:A 2 x 25; 2:B 1 x 25" : "1:A 2 x 30; 2:B 1 x 30") << c.what;
    }

    // pending edits: the guard's text, the focus where the edit is, nothing changed
    TfrmAVZ_C& w = older("P1");
    w.lines().edit();
    w.lines().setValue("cant", Value(D("5")));
    dialogs.messages.clear();
    EXPECT_TRUE(w.runCommand(" ModificarePret"));
    EXPECT_EQ(dialogs.messages, QStringList{"Tastati Commit sau RollBack"});
    EXPECT_FALSE(avzpret::runEntry(w, kRabat));
    EXPECT_EQ(lines("P1"), "1:A 2 x 25; 2:B 1 x 25");
    w.lines().cancel();
    w.header().edit();
    EXPECT_FALSE(avzpret::allowed(w));
    EXPECT_EQ(dialogs.lastMessage(), "Tastati Commit sau RollBack");
    w.header().cancel();
}

TEST_F(AvzPreturiTest, TheActingEntriesWriteThroughTheDatabaseAndTheOthersDoNothing) {
    priced("N1");
    TfrmAVZ_C& w = older("N1");

    // the menu: five entries in "Discount in %", the return to the policy prices after it
    QMenu m;
    avzpret::fillMenu(w, m);
    ASSERT_EQ(m.actions().size(), 2);
    EXPECT_EQ(m.actions()[0]->text(), "Discount in %");
    QStringList sub;
    for (QAction* a : m.actions()[0]->menu()->actions()) sub << a->text();
    EXPECT_EQ(sub, avzpret::olderEntries().mid(0, 5));
    EXPECT_EQ(m.actions()[1]->text(), kRevenire);
    EXPECT_FALSE(avzpret::olderEntries().contains("Modificare pret pe baza %disc de pe pozitie aviz "));

    // the percentage, the separate discount and the article groups do nothing here
    for (const QString& e : avzpret::olderEntries().mid(0, 2) + QStringList{avzpret::olderEntries()[3]})
        EXPECT_FALSE(avzpret::runEntry(w, e)) << e.toStdString();
    EXPECT_EQ(lines("N1"), "1:A 2 x 30; 2:B 1 x 30");

    // rebate lines from the lines' own 10%: 10% of 90, the lines and the totals re-read
    ASSERT_TRUE(avzpret::runEntry(w, kRabat));
    EXPECT_EQ(lines("N1"), "1:A 2 x 30; 2:B 1 x 30; 3:RABAT -1 x 9");
    EXPECT_EQ(w.lines().recordCount(), 3);
    EXPECT_EQ(w.header().value("val_mon_marfa").asDecimal(), D("81"));
    // discount lines likewise, a second run replacing its own
    ASSERT_TRUE(avzpret::runEntry(w, kDiscount));
    ASSERT_TRUE(avzpret::runEntry(w, kDiscount));
    EXPECT_EQ(lines("N1"), "1:A 2 x 30; 2:B 1 x 30; 3:RABAT -1 x 9; 4:DISC19 -1 x 9");
    EXPECT_EQ(w.lines().recordCount(), 4);
    EXPECT_EQ(w.header().value("val_mon_marfa").asDecimal(), D("72"));
    // back to the policy prices: the generated lines gone
    ASSERT_TRUE(avzpret::runEntry(w, kRevenire));
    EXPECT_EQ(lines("N1"), "1:A 2 x 25; 2:B 1 x 25");
    EXPECT_EQ(w.lines().recordCount(), 2);
    EXPECT_EQ(w.header().value("val_mon_marfa").asDecimal(), D("75"));

    // a failing generation reaches the error dialog; the return shows its own text and re-reads all the same
    db().execCommand("update articol set da_nu_discount = false where da_nu_discount");
    EXPECT_FALSE(runGuarded([&] { avzpret::runEntry(w, kDiscount); }));
    EXPECT_EQ(dialogs.errors.value(0), "Nu exista articol de discount pentru cota de TVA 19");
    EXPECT_EQ(lines("N1"), "1:A 2 x 25; 2:B 1 x 25");
}

TEST_F(AvzPreturiTest, ANoteDischargedMeanwhileIsRefusedByTheService) {
    receipt("R1", "S1", "A", "10", "12");
    receipt("R2", "S1", "B", "5", "11");
    priced("N1");
    TfrmAVZ_C& w = older("N1");
    ASSERT_TRUE(avzpret::allowed(w));
    // another operator discharges the note after this window read it
    db().scalar("select o_stoc_scad_aviz(:d, 'AVZ_C', 'N1', 'QIR')", {{"d", kData}});
    EXPECT_FALSE(runGuarded([&] { avzpret::runEntry(w, kRabat); }));
    EXPECT_FALSE(runGuarded([&] { avzpret::runEntry(w, kRevenire); }));
    EXPECT_EQ(dialogs.errors.value(0), kInterzis);
    EXPECT_EQ(lines("N1"), "1:A 2 x 30; 2:B 1 x 30");
    // the return re-read the note: now discharged, the menu refused
    EXPECT_FALSE(w.header().isNull("data_stoc"));
}

TEST_F(AvzPreturiTest, DuplicarePozitieCopiesTheCurrentLineUnderTheNextNumber) {
    note("N1", "Client Avz", {"A:2:L7", "B:1"});
    db().execCommand("update doc_poz set detaliu_text = 'rosu', proc_discont_emitent = 4 "
                     "where tip_doc = 'AVZ_C' and nr_doc = 'N1' and scv = 1");
    TfrmAVZ_C& w = older("N1");
    ASSERT_TRUE(w.lines().locate("scv", Value(1)));
    ASSERT_TRUE(w.runCommand("&DuplicarePozitie"));
    ASSERT_TRUE(w.lines().isEditing());
    EXPECT_EQ(w.lines().value("scv").asInt(), 3);
    w.saveLine();
    const QString cols = "articol || ' ' || trim_scale(cant) || ' x ' || trim_scale(pret) || ' ' || coalesce(lot, '-') "
                         "|| ' ' || coalesce(detaliu_text, '-') || ' ' || trim_scale(proc_discont_emitent)";
    EXPECT_EQ(db().scalar("select string_agg(scv || ':' || " + cols +
                          ", '; ' order by scv) from doc_poz where tip_doc = 'AVZ_C' and nr_doc = 'N1'")
                  .asString(),
              "1:A 2 x 30 L7 rosu 4; 2:B 1 x 30 - - 10; 3:A 2 x 30 L7 rosu 4");
    EXPECT_EQ(w.header().value("val_mon_marfa").asDecimal(), D("150"));
}

} // namespace
