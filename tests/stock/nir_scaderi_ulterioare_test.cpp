// The later decreases of a goods receipt: the documents that took its goods,
// directly or from the receipts made from them, listed from the editor's
// menu and undone in one step through the stock functions, all or nothing;
// the ledger checked after each scenario.
#include "StockFixture.h"
#include "core/Dataset.h"
#include "stock/nir/FrmNIR.h"
#include "stock/nir/FrmNIRScaderiUlterioare.h"
#include "core/Result.h"
#include "support/FakeDialogs.h"
#include "support/SessionWait.h"
#include "support/TestSession.h"
#include "support/WindowFixture.h"
#include <QLabel>
#include <QPushButton>

using namespace qir;
using namespace qir::test;

namespace {
const QDate d1(2026, 11, 2), d2(2026, 11, 3), d3(2026, 11, 4), d4(2026, 11, 5);

class NirScaderiTest : public StockTest {
protected:
    TestSession ts;
    FakeDialogs dialogs;

    void SetUp() override {
        StockTest::SetUp();
        ts.session.configureAll(settings());
        ts.profile().gEmitent = "QIR";
        ts.profile().gNrZileCautare = 3650;
    }
    void TearDown() override {
        destroyAllForms();
        StockTest::TearDown();
    }
    void crono(const DocumentKey& k, const QString& ts) {
        db().execCommand(
            "update doc set data_crono = :c::timestamp where data_doc = :d and tip_doc = :t and nr_doc = :n",
            {{"c", ts}, {"d", k.dataDoc}, {"t", k.tipDoc}, {"n", k.nrDoc}});
    }
    // The window opened from the editor's menu on the note.
    TfrmNIR_ScaderiUlterioare& openFromEditor(const DocumentKey& nir) {
        auto& ed = form<TfrmNIR>();
        if (!ed.isVisible()) ed.showForm();
        EXPECT_TRUE(ed.openDocument(nir));
        EXPECT_TRUE(ed.runMenuItem("NIR DocUlterioare"));
        auto* w = existingForm<TfrmNIR_ScaderiUlterioare>();
        EXPECT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        return *w;
    }
    static QStringList listed(Dataset& ds) {
        QStringList l;
        for (int r = 0; r < ds.recordCount(); ++r)
            l << ds.valueAt(r, "tip_doc").asString() + " " + ds.valueAt(r, "nr_doc").asString() + " " +
                     ds.valueAt(r, "rol").asString();
        return l;
    }
    int lineCount(const QString& nr) {
        return scalar("select count(*) from doc_poz where nr_doc = :n", {{"n", nr}}).toInt();
    }
    void clickUndo(TfrmNIR_ScaderiUlterioare& w) {
        auto* b = w.findChild<QPushButton*>("btnAnulariOperariStoc");
        ASSERT_NE(b, nullptr);
        b->click();
    }
};
} // namespace

// A note whose goods went out directly (a voucher, a transfer) and through a
// receipt made from the transfer (its line names the note) that a later
// voucher took from: every one is listed by time; the undo cancels the later
// voucher before the receipt it took from, the direct exits, then the
// receipts newest first with their lines; another note and its exit stay.
TEST_F(NirScaderiTest, ListsAndUndoesDirectAndIndirectDecreases) {
    const DocumentKey nx = receipt(d1, "NX", "S1", {{"A", "10", "12"}, {"B", "5", "4"}});
    const DocumentKey no = receipt(d1, "NO", "S2", {{"A", "7", "9"}}); // another note, elsewhere
    doc("BC", d2, "C1", "S1", {{"A", "3"}});
    const DocumentKey c1{d2, "BC", "C1"};
    ASSERT_EQ(scad(c1), std::nullopt);
    ASSERT_EQ(takes(c1, 1), QStringList({"NX/1=3"}));
    doc("BT", d2, "T1", "S1", {{"B", "4"}});
    const DocumentKey t1{d2, "BT", "T1"};
    ASSERT_EQ(scad(t1), std::nullopt);
    ASSERT_EQ(takes(t1, 1), QStringList({"NX/2=4"}));
    // the destination receipt of the transfer: its line names the note's line
    Linie fromNx{"B", "4", "4", "NX", 2, "NIR", d1};
    const DocumentKey nd = receipt(d3, "ND", "S2", {fromNx});
    doc("BC", d4, "C2", "S2", {{"B", "1"}});
    const DocumentKey c2{d4, "BC", "C2"};
    ASSERT_EQ(scad(c2), std::nullopt);
    ASSERT_EQ(takes(c2, 1), QStringList({"ND/1=1"}));
    doc("BC", d4, "C3", "S2", {{"A", "2"}});
    const DocumentKey c3{d4, "BC", "C3"};
    ASSERT_EQ(scad(c3), std::nullopt);
    ASSERT_EQ(takes(c3, 1), QStringList({"NO/1=2"}));
    crono(nx, "2026-11-02 08:00");
    crono(t1, "2026-11-03 08:00");
    crono(c1, "2026-11-03 09:00");
    crono(nd, "2026-11-04 08:00");
    crono(c2, "2026-11-05 08:00");

    TfrmNIR_ScaderiUlterioare& w = openFromEditor(nx);
    QStringList captions;
    for (const QAbstractButton* b : w.findChildren<QAbstractButton*>()) captions << b->text();
    for (const QLabel* l : w.findChildren<QLabel*>()) captions << l->text();
    for (const char* c : {"Anulari Operari Stoc", "E&xportGrid", "&Deschide",
                          "Ultimul Fisier Exportat:", "Salvare / Restaurare mod prezentare grid"})
        EXPECT_TRUE(captions.contains(c)) << c;
    EXPECT_EQ(listed(w.dsSchemaDocumente()),
              QStringList({"NIR NX receptie", "BT T1 iesire_directa", "BC C1 iesire_directa", "NIR ND receptie",
                           "BC C2 iesire_indirecta"}));

    // refused confirmation: nothing changes
    dialogs.answers.enqueue(false);
    clickUndo(w);
    EXPECT_TRUE(operated(c2));
    EXPECT_TRUE(dialogs.messages.isEmpty());

    dialogs.answers.enqueue(true);
    clickUndo(w);
    EXPECT_EQ(dialogs.messages, QStringList({"Numar documente indirecte dezoperate stoc = 1",
                                             "Numar documente directe dezoperate stoc = 2"}));
    for (const DocumentKey& k : {c1, c2, t1, nx, nd}) EXPECT_FALSE(operated(k)) << k.nrDoc.toStdString();
    EXPECT_EQ(lineCount("NX"), 0);
    EXPECT_EQ(lineCount("ND"), 0);
    EXPECT_EQ(lineCount("C1"), 1); // the exits keep their lines
    EXPECT_EQ(lineCount("C2"), 1);
    // the other note and its voucher stay as they were
    EXPECT_TRUE(operated(no));
    EXPECT_TRUE(operated(c3));
    EXPECT_EQ(sold("NO", 1), "5");
    // the window reads again: the note is no longer operated and has no takes
    EXPECT_TRUE(w.dsSchemaDocumente().isEmpty());
    // the editor shows the note without lines
    EXPECT_TRUE(form<TfrmNIR>().lines().isEmpty());
    EXPECT_TRUE(ledgerViolations().isEmpty());
}

// A note nobody took from: listed alone when operated (the undo cancels its
// operation and deletes its lines and cost shares), nothing when not.
TEST_F(NirScaderiTest, UnconsumedNoteListsOnlyItself) {
    const DocumentKey n1 = receipt(d1, "N1", "S1", {{"A", "2"}});
    db().execCommand("insert into nir_poz_alte_chelt (data_doc, tip_doc, nr_doc, scv, data_doc_sursa, tip_doc_sursa, "
                     "nr_doc_sursa, valoare) values (:d, 'NIR', 'N1', 1, :d, 'NIR', 'N1', 1)",
                     {{"d", d1}});
    const DocumentKey n2 = doc("NIR", d1, "N2", "S1", {{"A", "2"}});
    TfrmNIR_ScaderiUlterioare& w = openFromEditor(n2);
    EXPECT_TRUE(w.dsSchemaDocumente().isEmpty());
    w.showOn(n1);
    EXPECT_EQ(listed(w.dsSchemaDocumente()), QStringList({"NIR N1 receptie"}));
    dialogs.answers.enqueue(true);
    w.anulariOperariStoc();
    EXPECT_EQ(dialogs.messages, QStringList({"Numar documente indirecte dezoperate stoc = 0",
                                             "Numar documente directe dezoperate stoc = 0"}));
    EXPECT_FALSE(operated(n1));
    EXPECT_EQ(lineCount("N1"), 0);
    EXPECT_EQ(scalar("select count(*) from nir_poz_alte_chelt where nr_doc = 'N1'"), "0");
    EXPECT_EQ(lineCount("N2"), 1);
    EXPECT_TRUE(ledgerViolations().isEmpty());
}

// One document that cannot be undone (its date in a closed period) refuses
// the whole undo with the database's text: every exit stays operated.
TEST_F(NirScaderiTest, RefusalLeavesEverythingAsItWas) {
    const DocumentKey nx = receipt(QDate(2026, 12, 1), "NX", "S1", {{"A", "10"}});
    doc("BC", QDate(2026, 12, 2), "C1", "S1", {{"A", "3"}});
    const DocumentKey c1{QDate(2026, 12, 2), "BC", "C1"};
    ASSERT_EQ(scad(c1), std::nullopt);
    doc("BC", QDate(2026, 12, 3), "C2", "S1", {{"A", "1"}});
    const DocumentKey c2{QDate(2026, 12, 3), "BC", "C2"};
    ASSERT_EQ(scad(c2), std::nullopt);
    TfrmNIR_ScaderiUlterioare& w = openFromEditor(nx);
    ASSERT_EQ(w.dsSchemaDocumente().recordCount(), 3);
    // the accounts closed up to the first voucher's date: the newest voucher
    // could still be undone, the first one not
    db().execCommand("insert into aplicatie (aplicatie, data_co) values ('Contabilitate', '2026-12-02') "
                     "on conflict (aplicatie) do update set data_co = excluded.data_co");
    dialogs.answers.enqueue(true);
    clickUndo(w);
    EXPECT_EQ(dialogs.errors, QStringList({"Operatiune refuzata! Data operarii anterioara perioadei contabile"}));
    EXPECT_TRUE(dialogs.messages.filter("dezoperate").isEmpty());
    for (const DocumentKey& k : {nx, c1, c2}) EXPECT_TRUE(operated(k)) << k.nrDoc.toStdString();
    EXPECT_EQ(lineCount("NX"), 1);
    EXPECT_EQ(sold("NX", 1), "6");
    db().execCommand("update aplicatie set data_co = null where aplicatie = 'Contabilitate'");
    EXPECT_TRUE(ledgerViolations().isEmpty());
}

// Two operators undo the same note: the second waits for the first (the note
// is locked first), then finds nothing left to undo.
TEST_F(NirScaderiTest, TwoOperatorsUndoTheNoteOnce) {
    const DocumentKey nx = receipt(d1, "NX", "S1", {{"A", "10"}});
    doc("BC", d2, "C1", "S1", {{"A", "3"}});
    const DocumentKey c1{d2, "BC", "C1"};
    ASSERT_EQ(scad(c1), std::nullopt);
    const QString undo = "select nr_indirecte || ' ' || nr_directe || ' ' || nr_receptii "
                         "from o_nir_anulare_scaderi_ulterioare(:d, 'NIR', 'NX', 'QIR')";
    auto first = newConnection();
    auto second = newConnection();
    first->begin();
    EXPECT_EQ(first->exec(undo, {{"d", d1}}).value(0, 0).asString(), "0 1 1");
    const int pid = backendPid(*second);
    QString counts;
    SessionThread other([&] { counts = second->exec(undo, {{"d", d1}}).value(0, 0).asString(); });
    EXPECT_TRUE(waitsForLock(db(), pid, other.finished()));
    first->commit();
    EXPECT_EQ(other.join(), std::nullopt);
    EXPECT_EQ(counts, "0 0 0");
    EXPECT_FALSE(operated(nx));
    EXPECT_FALSE(operated(c1));
    EXPECT_EQ(lineCount("NX"), 0);
    EXPECT_TRUE(ledgerViolations().isEmpty());
}

// The list changed between its showing and the undo (an exit made from the
// note, or one undone, or the note operated and taken from while the list
// was empty, by someone else): refused with nothing undone and the list read
// again; the next undo acts on the list then shown.
TEST_F(NirScaderiTest, ListChangedSinceShownIsRefused) {
    enum Change { NewExit, ExitUndone, NoteOperatedAndTaken };
    struct Case {
        const char* name;
        Change change;
        QStringList shown; // the list the operator is shown
        QStringList reread; // the list read again after the refusal
        QStringList undone; // the counts after the second undo
    };
    const std::vector<Case> cases = {
        {"a new exit",
         NewExit,
         {"NIR NX receptie", "BC C1 iesire_directa"},
         {"NIR NX receptie", "BC C1 iesire_directa", "BC C2 iesire_directa"},
         {"Numar documente indirecte dezoperate stoc = 0", "Numar documente directe dezoperate stoc = 2"}},
        {"an exit undone",
         ExitUndone,
         {"NIR NX receptie", "BC C1 iesire_directa"},
         {"NIR NX receptie"},
         {"Numar documente indirecte dezoperate stoc = 0", "Numar documente directe dezoperate stoc = 0"}},
        {"an empty list, the note operated and taken from since",
         NoteOperatedAndTaken,
         {},
         {"NIR NX receptie", "BC C1 iesire_directa"},
         {"Numar documente indirecte dezoperate stoc = 0", "Numar documente directe dezoperate stoc = 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.messages.clear();
        dialogs.errors.clear();
        db().execScript("delete from doc_poz where nr_doc in ('NX', 'C1', 'C2'); "
                        "delete from doc where nr_doc in ('NX', 'C1', 'C2');");
        const DocumentKey nx = doc("NIR", d1, "NX", "S1", {{"A", "10", "12"}});
        doc("BC", d2, "C1", "S1", {{"A", "3"}});
        const DocumentKey c1{d2, "BC", "C1"};
        if (c.change != NoteOperatedAndTaken) {
            ASSERT_EQ(scad(nx), std::nullopt);
            ASSERT_EQ(scad(c1), std::nullopt);
        }
        crono(nx, "2026-11-02 08:00");
        crono(c1, "2026-11-03 08:00");
        TfrmNIR_ScaderiUlterioare& w = openFromEditor(nx);
        ASSERT_EQ(listed(w.dsSchemaDocumente()), c.shown);

        const DocumentKey c2{d3, "BC", "C2"};
        if (c.change == NewExit) {
            doc("BC", d3, "C2", "S1", {{"A", "2"}});
            ASSERT_EQ(scad(c2), std::nullopt);
            crono(c2, "2026-11-04 08:00");
        } else if (c.change == ExitUndone) {
            ASSERT_EQ(anul(c1), std::nullopt);
        } else {
            ASSERT_EQ(scad(nx), std::nullopt);
            ASSERT_EQ(scad(c1), std::nullopt);
        }
        const QString soldBefore = sold("NX", 1);
        dialogs.answers.enqueue(true);
        clickUndo(w);
        EXPECT_EQ(dialogs.errors, QStringList({"Lista documentelor s-a schimbat intre timp si a fost recitita. "
                                               "Verificati-o si reluati anularea."}));
        EXPECT_TRUE(dialogs.messages.filter("dezoperate").isEmpty());
        EXPECT_TRUE(operated(nx));
        EXPECT_EQ(operated(c1), c.change != ExitUndone);
        if (c.change == NewExit) EXPECT_TRUE(operated(c2));
        EXPECT_EQ(lineCount("NX"), 1);
        EXPECT_EQ(sold("NX", 1), soldBefore);
        EXPECT_EQ(listed(w.dsSchemaDocumente()), c.reread);
        EXPECT_TRUE(ledgerViolations().isEmpty());

        dialogs.messages.clear();
        dialogs.errors.clear();
        dialogs.answers.enqueue(true);
        clickUndo(w);
        EXPECT_TRUE(dialogs.errors.isEmpty());
        EXPECT_EQ(dialogs.messages, c.undone);
        for (const DocumentKey& k : {nx, c1, c2}) EXPECT_FALSE(operated(k)) << k.nrDoc.toStdString();
        EXPECT_EQ(lineCount("NX"), 0);
        EXPECT_TRUE(w.dsSchemaDocumente().isEmpty());
        EXPECT_TRUE(ledgerViolations().isEmpty());
        destroyAllForms();
    }
}

// A note whose goods a transfer note took ("Emitere Transfer"), the transfer
// received in S2 by a receipt generated from it or associated with it: the
// window lists that receipt, and the undo cancels it before the transfer
// (while it is operated the transfer's operation is not cancelled), so no
// goods stay in S2 that left nowhere.
TEST_F(NirScaderiTest, TransferReceivedInItsDestinationIsListedAndUndoneFirst) {
    for (const bool generated : {true, false}) {
        SCOPED_TRACE(generated ? "generated" : "associated");
        const QString p = generated ? "G" : "A";
        const DocumentKey nx = receipt(d1, p + "X", "S1", {{"A", "6", "7"}});
        const QString bt = p + "T", nd = p + "D";
        db().exec("select o_gen_generare_bt(:d, 'BT', :n, 'S2', 'QIR', 'QIR', null, null, null, :dx, 'NIR', :x, true, "
                  "null, null)",
                  {{"d", d2}, {"n", bt}, {"dx", d1}, {"x", nx.nrDoc}});
        if (generated) {
            db().exec("select o_gen_generare_nir(:d, 'NIR', :n, 'S2', 'QIR', 'QIR', :db, 'BT', :b)",
                      {{"d", d3}, {"n", nd}, {"db", d2}, {"b", bt}});
        } else {
            doc("NIR", d3, nd, "S2", {});
            db().execCommand("insert into doc_creare values (:d, 'NIR', :n, :db, 'BT', :b)",
                             {{"d", d3}, {"n", nd}, {"db", d2}, {"b", bt}});
            db().exec("select o_gen_nir_din_doc_creare(:d, 'NIR', :n, 'QIR')", {{"d", d3}, {"n", nd}});
        }
        const DocumentKey ndk{d3, "NIR", nd}, btk{d2, "BT", bt};
        ASSERT_EQ(scad(ndk), std::nullopt);
        crono(nx, "2026-11-02 08:00");
        crono(btk, "2026-11-03 08:00");
        crono(ndk, "2026-11-04 08:00");

        TfrmNIR_ScaderiUlterioare& w = openFromEditor(nx);
        EXPECT_EQ(listed(w.dsSchemaDocumente()),
                  QStringList({"NIR " + nx.nrDoc + " receptie", "BT " + bt + " iesire_directa", "NIR " + nd + " receptie"}));
        dialogs.messages.clear();
        dialogs.errors.clear();
        dialogs.answers.enqueue(true);
        clickUndo(w);
        EXPECT_EQ(dialogs.errors, QStringList());
        EXPECT_EQ(dialogs.messages, QStringList({"Numar documente indirecte dezoperate stoc = 0",
                                                 "Numar documente directe dezoperate stoc = 1"}));
        for (const DocumentKey& k : {nx, btk, ndk}) EXPECT_FALSE(operated(k)) << k.nrDoc.toStdString();
        EXPECT_EQ(scalar("select count(*) from doc_poz_stoc where nr_doc_e in (:x, :b, :d)",
                         {{"x", nx.nrDoc}, {"b", bt}, {"d", nd}}),
                  "0");
        EXPECT_EQ(ledgerViolations(), QStringList());
        destroyAllForms();
    }
}
