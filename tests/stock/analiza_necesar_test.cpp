// The supply-needs analysis of a document: the partner's sales of the
// analysed period against the stock, the proposal edited in the grid, the
// document's lines written from it and the caller told to re-read.
#include "StockFixture.h"
#include "app/door/NeedsAnalysis.h"
#include "app/door/WindowRegistry.h"
#include "app/door/keys/StockKeys.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "stock/FrmAnalizaNecesar.h"
#include "support/NeedsPeriodLayout.h"
#include "support/SessionWait.h"
#include "support/WindowFixture.h"
#include <QDateEdit>
#include <QPushButton>

using namespace qir;
using namespace qir::test;

namespace {

using AnalizaNecesarTest = WindowTest<StockTest>;

// The dates proposed for a day: the supply period starts the month after
// 30 days and ends with that year, so from December on it is next year's.
TEST(AnalizaNecesarDates, TheSupplyPeriodNeverEndsBeforeItStarts) {
    struct Case {
        QDate today, incepCrt, sfCrt;
    };
    const Case cases[] = {{QDate(2026, 6, 10), QDate(2026, 7, 1), QDate(2026, 12, 31)},
                          {QDate(2026, 12, 1), QDate(2026, 12, 1), QDate(2026, 12, 31)},
                          {QDate(2026, 12, 15), QDate(2027, 1, 1), QDate(2027, 12, 31)}};
    for (const Case& c : cases) {
        TfrmAnalizaNecesar w;
        w.proposeDates(c.today);
        EXPECT_EQ(w.dataIncepCrt()->date(), c.incepCrt) << c.today.toString().toStdString();
        EXPECT_EQ(w.dataSfCrt()->date(), c.sfCrt) << c.today.toString().toStdString();
        EXPECT_EQ(w.dataIncepAnaliza()->date(), QDate(c.today.year() - 1, 1, 1));
        EXPECT_EQ(w.dataSfAnaliza()->date(), c.today.addDays(-1));
        EXPECT_EQ(w.dataStoc()->date(), c.today.addDays(-30));
    }
}

TEST(AnalizaNecesarDates, ThePeriodBoxAndButtons) {
    TfrmAnalizaNecesar w;
    expectNeedsPeriodLayout(w, " Perioada",
                            {w.dataIncepAnaliza(), w.dataSfAnaliza(), w.dataIncepCrt(), w.dataSfCrt(), w.dataStoc()});
}

TEST_F(AnalizaNecesarTest, TheProposalEditedInTheGridBecomesTheDocumentsLines) {
    const QDate today(2026, 11, 20);
    db().execScript("insert into partener (partener) values ('CLI NEC') on conflict do nothing;");
    receipt(today.addDays(-18), "NR1", "S1", {{"A", "50", "10"}, {"B", "50", "4"}});
    // sold to the partner in the analysed period: 8 of A, 4 of B
    const DocumentKey sold = doc("FactCI", today.addDays(-10), "NS1", "S1", {{"A", "8", "20"}, {"B", "4", "9"}});
    db().execCommand("update doc set partener = 'CLI NEC' where nr_doc in ('NS1', 'NN1') and tip_doc = 'FactCI'");
    ASSERT_EQ(scad(sold), std::nullopt);
    const DocumentKey inv = doc("FactCI", today, "NN1", "S1", {});
    db().execCommand("update doc set partener = 'CLI NEC' where nr_doc = 'NN1' and tip_doc = 'FactCI'");

    int rereads = 0;
    auto& w = form<TfrmAnalizaNecesar>();
    contractOf<NeedsAnalysisWindow>(win::TfrmAnalizaNecesar).analyseFor(inv, [&] { ++rereads; });
    ASSERT_TRUE(w.isVisible());
    // the operator's periods: sales of November, supplies of December,
    // nothing received since
    w.dataIncepAnaliza()->setDate(QDate(2026, 11, 1));
    w.dataSfAnaliza()->setDate(QDate(2026, 11, 30));
    w.dataIncepCrt()->setDate(QDate(2026, 12, 1));
    w.dataSfCrt()->setDate(QDate(2026, 12, 31));
    w.dataStoc()->setDate(today);
    w.cauta();
    w.cauta(); // a second search replaces the first
    Dataset& d = w.dstempnecesar();
    ASSERT_EQ(d.recordCount(), 2);
    ASSERT_TRUE(d.locate("articol", Value("A")));
    EXPECT_EQ(Decimal::parse(d.asString("cant_total")), Decimal::parse("8"));
    EXPECT_EQ(w.gridWidget().grid().column(QStringLiteral("cant_propus"))->caption, "Propus");
    EXPECT_TRUE(w.gridWidget().grid().column(QStringLiteral("articol"))->readOnly);
    // the operator's quantities: 5 of A, none of B; A still being typed
    ASSERT_TRUE(d.locate("articol", Value("B")));
    d.edit();
    d.setValue("cant_propus", Decimal(0));
    d.post();
    ASSERT_TRUE(d.locate("articol", Value("A")));
    d.edit();
    d.setValue("cant_propus", Decimal::parse("5"));
    w.generarePozitii();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(rereads, 1);
    EXPECT_EQ(scalar("select string_agg(scv || ':' || articol || '=' || trim_scale(cant), ' ' order by scv) "
                     "from doc_poz where tip_doc = 'FactCI' and nr_doc = 'NN1'"),
              "1:A=5");
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("|").toStdString();
}

// A period that ends before it starts is refused with the period named; the
// proposal already found stays, in the table and in the grid, so the lines
// written afterwards are the ones the operator sees.
TEST_F(AnalizaNecesarTest, APeriodEndingBeforeItStartsIsRefusedAndKeepsTheShownProposal) {
    db().execScript("insert into partener (partener) values ('CLI NEC') on conflict do nothing;");
    receipt(QDate(2026, 11, 2), "NR1", "S1", {{"A", "50", "10"}});
    const DocumentKey sold = doc("FactCI", QDate(2026, 11, 10), "NS1", "S1", {{"A", "8", "20"}});
    ASSERT_EQ(scad(sold), std::nullopt);
    const DocumentKey inv = doc("FactCI", QDate(2026, 11, 20), "NN1", "S1", {});
    db().execCommand("update doc set partener = 'CLI NEC' where tip_doc = 'FactCI' and nr_doc in ('NS1', 'NN1')");
    auto& w = form<TfrmAnalizaNecesar>();
    contractOf<NeedsAnalysisWindow>(win::TfrmAnalizaNecesar).analyseFor(inv, [] {});
    struct Case {
        const char* name;
        QDate incepAnaliza, sfAnaliza, incepCrt, sfCrt;
        const char* refusal;
    };
    const Case cases[] = {
        {"sales", QDate(2026, 11, 30), QDate(2026, 11, 1), QDate(2026, 12, 1), QDate(2026, 12, 31),
         "Perioada de analiza nu este corecta"},
        {"supplies", QDate(2026, 11, 1), QDate(2026, 11, 30), QDate(2027, 1, 1), QDate(2026, 12, 31),
         "Perioada de aprovizionare nu este corecta"},
    };
    auto* cauta = w.findChild<QPushButton*>("btnCauta");
    ASSERT_NE(cauta, nullptr);
    auto shown = [&] {
        Dataset& d = w.dstempnecesar();
        if (!d.isActive()) return QString("(closed)");
        QStringList rows;
        for (int r = 0; r < d.recordCount(); ++r)
            rows << d.valueAt(r, "articol").asString() + "=" + d.valueAt(r, "cant_propus").asDecimal().rounded(2).toString();
        return rows.join(" ");
    };
    // the proposal found first: 8 of A over 30 days, the same for December's 31
    w.dataIncepAnaliza()->setDate(QDate(2026, 11, 1));
    w.dataSfAnaliza()->setDate(QDate(2026, 11, 30));
    w.dataIncepCrt()->setDate(QDate(2026, 12, 1));
    w.dataSfCrt()->setDate(QDate(2026, 12, 31));
    w.dataStoc()->setDate(QDate(2026, 11, 20));
    cauta->click();
    ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("|").toStdString();
    const QString first = shown();
    ASSERT_EQ(first, "A=8.27");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.errors.clear();
        w.dataIncepAnaliza()->setDate(c.incepAnaliza);
        w.dataSfAnaliza()->setDate(c.sfAnaliza);
        w.dataIncepCrt()->setDate(c.incepCrt);
        w.dataSfCrt()->setDate(c.sfCrt);
        cauta->click();
        EXPECT_EQ(dialogs.errors, QStringList({c.refusal}));
        EXPECT_EQ(shown(), first);
        EXPECT_EQ(scalar("select string_agg(articol || '=' || trim_scale(cant_propus), ' ') from tempnecesar "
                         "where data_sf_crt = '2026-12-31' and data_incep_crt = '2026-12-01'"),
                  "A=8.27");
    }
    w.close();
}

// A document without a partner or without a source warehouse has no needs
// to analyse: refused with what it lacks, the proposal already found kept.
TEST_F(AnalizaNecesarTest, ADocumentWithoutPartnerOrWarehouseIsRefused) {
    db().execScript("insert into partener (partener) values ('CLI NEC') on conflict do nothing;");
    receipt(QDate(2026, 11, 2), "NR1", "S1", {{"A", "50", "10"}});
    const DocumentKey sold = doc("FactCI", QDate(2026, 11, 10), "NS1", "S1", {{"A", "8", "20"}});
    ASSERT_EQ(scad(sold), std::nullopt);
    const DocumentKey inv = doc("FactCI", QDate(2026, 11, 20), "NN1", "S1", {});
    db().execCommand("update doc set partener = 'CLI NEC' where tip_doc = 'FactCI' and nr_doc in ('NS1', 'NN1')");
    const QString search = "select o_gen_generare_necesar_aprovizionat_qz('2026-12-01', '2026-12-31', '2026-11-01', "
                           "'2026-11-30', :d, :t, :n, null)";
    const Params key{{"d", inv.dataDoc}, {"t", inv.tipDoc}, {"n", inv.nrDoc}};
    ASSERT_EQ(scalar(search, key), "1");
    struct Case {
        const char* change;
        const char* refusal;
    };
    const Case cases[] = {
        {"partener = null", "Documentul nu are partener, nu se poate analiza necesarul"},
        {"magazie_sursa = null", "Documentul nu are magazie sursa, nu se poate analiza necesarul"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        db().execCommand(QString("update doc set %1 where tip_doc = 'FactCI' and nr_doc = 'NN1'").arg(c.change));
        try {
            db().exec(search, key);
            ADD_FAILURE() << "analysed";
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), c.refusal);
        }
        EXPECT_EQ(scalar("select string_agg(articol || '=' || trim_scale(cant_propus), ' ') from tempnecesar "
                         "where session_key = qir_session_key() and nr_doc = 'NN1'"),
                  "A=8.27");
        db().execCommand("update doc set partener = 'CLI NEC', magazie_sursa = 'S1' where tip_doc = 'FactCI' "
                         "and nr_doc = 'NN1'");
    }
}

// The windows of one program share the session's proposal: a search for
// another document (the delivery note's window) replaces it, and the first
// window's "Generare Pozitii Document" is then refused with the document the
// proposal belongs to, writing nothing into either; searched again, it
// writes its own, and the other document is refused in turn.
TEST_F(AnalizaNecesarTest, AProposalReplacedForAnotherDocumentIsNotWrittenIntoTheFirst) {
    db().execScript("insert into partener (partener) values ('CLI NEC'), ('CLI ALT') on conflict do nothing;");
    receipt(QDate(2026, 11, 2), "NR1", "S1", {{"A", "50", "10"}, {"B", "50", "4"}});
    const DocumentKey soldA = doc("FactCI", QDate(2026, 11, 10), "NS1", "S1", {{"A", "8", "20"}});
    const DocumentKey soldB = doc("FactCI", QDate(2026, 11, 10), "NS2", "S1", {{"B", "6", "9"}});
    ASSERT_EQ(scad(soldA), std::nullopt);
    ASSERT_EQ(scad(soldB), std::nullopt);
    const DocumentKey inv = doc("FactCI", QDate(2026, 11, 20), "NN1", "S1", {});
    const DocumentKey note = doc("AVZ_C", QDate(2026, 11, 20), "NA1", "S1", {});
    db().execScript("update doc set partener = 'CLI NEC' where nr_doc in ('NS1', 'NN1');"
                    "update doc set partener = 'CLI ALT' where nr_doc in ('NS2', 'NA1');");
    auto lines = [&](const DocumentKey& k) {
        return scalar("select coalesce(string_agg(scv || ':' || articol || '=' || trim_scale(cant), ' ' order by scv), "
                      "'') from doc_poz where data_doc = :d and tip_doc = :t and nr_doc = :n",
                      {{"d", k.dataDoc}, {"t", k.tipDoc}, {"n", k.nrDoc}});
    };
    auto& w = form<TfrmAnalizaNecesar>();
    contractOf<NeedsAnalysisWindow>(win::TfrmAnalizaNecesar).analyseFor(inv, [] {});
    w.dataIncepAnaliza()->setDate(QDate(2026, 11, 1));
    w.dataSfAnaliza()->setDate(QDate(2026, 11, 30));
    w.dataIncepCrt()->setDate(QDate(2026, 12, 1));
    w.dataSfCrt()->setDate(QDate(2026, 12, 31));
    w.dataStoc()->setDate(QDate(2026, 11, 20));
    auto* cauta = w.findChild<QPushButton*>("btnCauta");
    auto* generare = w.findChild<QPushButton*>("btnGenerare");
    ASSERT_TRUE(cauta && generare);
    cauta->click();
    ASSERT_EQ(w.dstempnecesar().recordCount(), 1);
    EXPECT_EQ(w.dstempnecesar().asString("articol"), "A");

    // the note's window of the same program searches on the same session
    Connection& session = *w.dstempnecesar().connection();
    const QString search = "select o_gen_generare_necesar_aprovizionat_qz('2026-12-01', '2026-12-31', '2026-11-01', "
                           "'2026-11-30', :d, :t, :n, '2026-11-20')";
    session.exec(search, {{"d", note.dataDoc}, {"t", note.tipDoc}, {"n", note.nrDoc}});
    generare->click();
    EXPECT_EQ(dialogs.errors, QStringList({"Propunerea de necesar este a documentului AVZ_C NA1 din 20.11.2026; "
                                           "apasati Cauta pentru acest document"}));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(lines(inv), "");
    EXPECT_EQ(lines(note), "");
    // re-read, the grid holds nothing of the note's proposal
    w.dstempnecesar().refresh();
    EXPECT_EQ(w.dstempnecesar().recordCount(), 0);

    // searched again: the invoice's own proposal written
    dialogs.errors.clear();
    cauta->click();
    generare->click();
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("|").toStdString();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(lines(inv), "1:A=8.27");
    try {
        session.exec("select o_gen_generare_factci_din_istoric_vanzari(:d, :t, :n)",
                     {{"d", note.dataDoc}, {"t", note.tipDoc}, {"n", note.nrDoc}});
        ADD_FAILURE() << "the invoice's proposal written into the note";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), "Propunerea de necesar este a documentului FactCI NN1 din 20.11.2026; "
                               "apasati Cauta pentru acest document");
    }
    EXPECT_EQ(lines(note), "");
    EXPECT_TRUE(ledgerViolations().isEmpty());
}

// The lines are written under the document's header lock: an operator who
// generates while another operates the document in stock waits for that
// operation (seen waiting in pg_stat_activity) and is then refused with the
// document's kind named, its proposal left unwritten.
TEST_F(AnalizaNecesarTest, GenerationWaitsForTheStockOperationAndIsRefusedAfterIt) {
    db().execScript("insert into partener (partener) values ('CLI NEC') on conflict do nothing;");
    receipt(QDate(2026, 11, 2), "NR1", "S1", {{"A", "50", "10"}, {"B", "50", "4"}});
    const DocumentKey sold = doc("FactCI", QDate(2026, 11, 10), "NS1", "S1", {{"A", "8", "20"}});
    ASSERT_EQ(scad(sold), std::nullopt);
    struct Case {
        const char* tip;
        const char* nr;
        const char* refusal;
    };
    const Case cases[] = {{"FactCI", "NN2", "Documentul este operat in stoc sau anulat, nu se genereaza pozitii"},
                          {"AVZ_C", "NA2", "Avizul este operat in stoc sau anulat, nu se genereaza pozitii"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tip);
        const DocumentKey target = doc(c.tip, QDate(2026, 11, 20), c.nr, "S1", {{"B", "1", "9"}});
        db().execCommand("update doc set partener = 'CLI NEC' where nr_doc in ('NS1', :n)", {{"n", QString(c.nr)}});
        const Params key{{"d", target.dataDoc}, {"t", target.tipDoc}, {"n", target.nrDoc}};
        auto holder = newConnection();
        auto other = newConnection();
        // the second operator's proposal, from what the partner bought in November
        other->exec("select o_gen_generare_necesar_aprovizionat_qz('2026-12-01', '2026-12-30', "
                    "'2026-11-01', '2026-11-30', :d, :t, :n, null)",
                    key);
        ASSERT_EQ(other->scalar("select string_agg(articol || '=' || trim_scale(cant_propus), ' ' order by articol) "
                                "from tempnecesar where session_key = qir_session_key() and articol = 'A'")
                      .asString(),
                  "A=8");
        const int otherPid = backendPid(*other);
        holder->execCommand("begin");
        ASSERT_EQ(scad(target, holder.get()), std::nullopt);
        SessionThread second(
            [&] { other->scalar("select o_gen_generare_factci_din_istoric_vanzari(:d, :t, :n)", key); });
        ASSERT_TRUE(waitsForLock(db(), otherPid, second.finished()));
        holder->execCommand("commit");
        EXPECT_EQ(second.join().value_or("(written)"), c.refusal);
        EXPECT_EQ(second.state(), "QR001");
        EXPECT_EQ(scalar("select string_agg(scv || ':' || articol || '=' || trim_scale(cant), ' ' order by scv) "
                         "from doc_poz where tip_doc = :t and nr_doc = :n",
                         key),
                  "1:B=1");
        EXPECT_TRUE(operated(target));
    }
    EXPECT_TRUE(ledgerViolations().isEmpty());
}

} // namespace
