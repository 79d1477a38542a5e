// The receipt generated from one source document ("Generare NIR dintr-un
// document sursa", o_gen_nir_din_doc_sursa): from a note of ours (a
// transfer, a delivery note) it brings in what the note took out, quantity
// and value, and operates; from a supplier's document it takes the
// document's lines at their prices in lei. One table of cases, each with its
// own article, each refusal writing nothing; the note discharged again after
// the generation, generated again; two sessions generating from one note;
// the editor's road. The ledger (quantity and value) whole after every case.
#include "StockFixture.h"
#include "app/door/WindowRegistry.h"
#include "core/Result.h"
#include "stock/nir/FrmNIR.h"
#include "stock/nir/ReceiptService.h"
#include "support/SessionWait.h"
#include "support/WindowFixture.h"
#include <functional>

using namespace qir;
using namespace qir::test;

namespace {
const QDate d1(2026, 11, 2), d2(2026, 11, 3), d3(2026, 11, 4);

class NirSursaUnicaTest : public WindowTest<StockTest> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ts.profile().gNrZileCautare = 3650;
        db().execScript("insert into partener (partener) values ('CLI SU'), ('FURN SU') on conflict do nothing;");
    }

public:
    using StockTest::db;
    using StockTest::doc;
    using StockTest::receipt;
    using StockTest::scad;
    using StockTest::scalar;

    using StockTest::run;
    using StockTest::snapshot;
    // The case's own article p+"A", and two lots of it in S1: 3 at 7
    // (p+R1, first out) and 3 at 9 (p+R2).
    QString twoLots(const QString& p) {
        db().execCommand("insert into articol (articol, um, da_nu_stocabil) values (:a, 'BUC', true)",
                         {{"a", p + "A"}});
        receipt(d1, p + "R1", "S1", {{p + "A", "3", "7"}});
        receipt(d1, p + "R2", "S1", {{p + "A", "3", "9"}});
        return p + "A";
    }
    // A note of ours p+"V" from S1 to S2 (a transfer or a client delivery
    // note), discharged when asked.
    DocumentKey note(const QString& p, const QString& tip, const std::vector<Linie>& lines, bool discharged = true) {
        const DocumentKey s = doc(tip, d2, p + "V", "S1", lines);
        db().execCommand("update doc set partener = 'CLI SU', magazie_dest = 'S2', emitent = 'QIR' "
                         "where data_doc = :d and tip_doc = :t and nr_doc = :n",
                         {{"d", s.dataDoc}, {"t", s.tipDoc}, {"n", s.nrDoc}});
        if (discharged) EXPECT_EQ(discharge(s), std::nullopt);
        return s;
    }
    std::optional<QString> discharge(const DocumentKey& s) {
        return s.tipDoc == "AVZ_C" ? run("select o_stoc_scad_aviz(:d, :t, :n, 'QIR')",
                                         {{"d", s.dataDoc}, {"t", s.tipDoc}, {"n", s.nrDoc}})
                                   : scad(s);
    }
    // An empty receipt in S2, as the editor saves it before the generation.
    DocumentKey emptyReceipt(const QString& nr, Connection* c = nullptr) {
        (c ? *c : db())
            .execCommand("insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, partener, moneda, curs) "
                         "values (:d, 'NIR', :n, 'S2', 'CLI SU', 'Lei', 1)",
                         {{"d", d3}, {"n", nr}});
        return {d3, "NIR", nr};
    }
    std::optional<QString> generate(const DocumentKey& n, const DocumentKey& s) {
        return run("select o_gen_nir_din_doc_sursa(:d, 'NIR', :n, :ds, :ts, :ns)",
                   {{"d", n.dataDoc}, {"n", n.nrDoc}, {"ds", s.dataDoc}, {"ts", s.tipDoc}, {"ns", s.nrDoc}});
    }
    // "scv article quantity x value" of the receipt's lines, then "| scv share" of their goods shares.
    QString brought(const DocumentKey& n) {
        const Params k{{"d", n.dataDoc}, {"n", n.nrDoc}};
        return scalar("select coalesce(string_agg(scv || ' ' || articol || ' ' || trim_scale(cant) || ' x ' || "
                      "round(cant * pret, 2), '; ' order by scv), '') from doc_poz "
                      "where data_doc = :d and tip_doc = 'NIR' and nr_doc = :n",
                      k) +
               " |" +
               scalar("select coalesce(string_agg(' ' || scv || ' ' || valoare, ';' order by scv), '') "
                      "from nir_poz_doc_sursa_poz where data_doc = :d and tip_doc = 'NIR' and nr_doc = :n",
                      k);
    }
};

struct Case {
    const char* name;
    // builds the source (the case's prefix given) and anything before the generation
    std::function<DocumentKey(NirSursaUnicaTest&, const QString&)> source;
    const char* refusal; // %p the case's prefix; empty: generated and operated
    const char* lines; // what the receipt brings in (brought())
};

TEST_F(NirSursaUnicaTest, AReceiptFromOneSourceBringsInWhatTheSourceGaveAndOperates) {
    const std::vector<Case> cases = {
        // 5 out of the lot at 7 (3) and the lot at 9 (2): 39, not the price of 20
        {"a transfer of ours",
         [](NirSursaUnicaTest& t, const QString& p) {
             t.twoLots(p);
             return t.note(p, "BT", {{p + "A", "5", "20"}});
         },
         "", "1 %pA 5 x 39.00 | 1 39.00"},
        // the service line stays out; the goods line keeps its number
        {"a delivery note of ours with a service line",
         [](NirSursaUnicaTest& t, const QString& p) {
             t.twoLots(p);
             return t.note(p, "AVZ_C", {{"SRV", "1", "50"}, {p + "A", "4", "20"}});
         },
         "", "2 %pA 4 x 30.00 | 2 30.00"},
        // a third of a leu a unit: the share to the ban, the unit cost over it
        {"a transfer worth fractions of a ban",
         [](NirSursaUnicaTest& t, const QString& p) {
             t.db().execCommand("insert into articol (articol, um, da_nu_stocabil) values (:a, 'BUC', true)",
                                {{"a", p + "A"}});
             t.receipt(d1, p + "R1", "S1", {{p + "A", "3", "0.333333"}});
             return t.note(p, "BT", {{p + "A", "2", "1"}});
         },
         "", "1 %pA 2 x 0.67 | 1 0.67"},
        // a supplier's invoice: its stockable lines at its prices in lei
        {"a supplier's invoice in euro",
         [](NirSursaUnicaTest& t, const QString& p) {
             t.db().execCommand("insert into articol (articol, um, da_nu_stocabil) values (:a, 'BUC', true)",
                                {{"a", p + "A"}});
             const DocumentKey f = t.doc("FactFI", d2, p + "F", "", {{p + "A", "2", "10"}, {"SRV", "1", "50"}});
             t.db().execCommand("update doc set partener = 'FURN SU', moneda = 'EUR', curs = 5 "
                                "where tip_doc = 'FactFI' and nr_doc = :n",
                                {{"n", f.nrDoc}});
             return f;
         },
         "", "1 %pA 2 x 100.00 |"},
        // refused, nothing written
        {"a transfer not operated",
         [](NirSursaUnicaTest& t, const QString& p) {
             t.twoLots(p);
             return t.note(p, "BT", {{p + "A", "2", "20"}}, false);
         },
         "Documentul BT %pV din 03.11.2026 nu este operat in stoc, nu se genereaza NIR", ""},
        {"a transfer received already by \"Emitere NIR\"",
         [](NirSursaUnicaTest& t, const QString& p) {
             t.twoLots(p);
             const DocumentKey s = t.note(p, "BT", {{p + "A", "2", "20"}});
             EXPECT_EQ(t.run("select o_gen_generare_nir(:d, 'NIR', :n, 'S2', 'QIR', 'QIR', :ds, 'BT', :ns)",
                             {{"d", d3}, {"n", p + "E"}, {"ds", s.dataDoc}, {"ns", s.nrDoc}}),
                       std::nullopt);
             return s;
         },
         "Documentul BT %pV a fost deja asociat NIR-ului %pE din 04.11.2026!", ""},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString p = QStringLiteral("U%1").arg(++i);
        const DocumentKey s = c.source(*this, p);
        const DocumentKey n = emptyReceipt(p + "N");
        const QString before = snapshot();
        const std::optional<QString> refusal = generate(n, s);
        if (*c.refusal) {
            EXPECT_EQ(refusal.value_or(""), QString::fromUtf8(c.refusal).replace("%p", p));
            EXPECT_EQ(snapshot(), before);
        } else {
            ASSERT_EQ(refusal, std::nullopt);
            EXPECT_EQ(brought(n), QString::fromUtf8(c.lines).replace("%p", p));
            EXPECT_EQ(scalar("select tip_doc_sursa || ' ' || nr_doc_sursa from doc_creare where nr_doc = :n",
                             {{"n", n.nrDoc}}),
                      s.tipDoc + " " + s.nrDoc);
            // generated once: a second generation is refused
            EXPECT_EQ(generate(n, s).value_or(""), "Anulati Generarea NIR-ului");
            EXPECT_EQ(scad(n), std::nullopt);
            EXPECT_TRUE(operated(n));
        }
        EXPECT_EQ(ledgerViolations(), QStringList());
    }
}

// The note's discharge cancelled and done again on a lowered line after the
// generation: the receipt is refused at its operation, naming what the note
// sends now; its generation cancelled (as the editor's "Anulare generare")
// and done again, it operates with what the note took now.
TEST_F(NirSursaUnicaTest, ANoteDischargedAgainAfterTheGenerationIsGeneratedAgain) {
    twoLots("W");
    const DocumentKey s = note("W", "BT", {{"WA", "3", "20"}});
    const DocumentKey n = emptyReceipt("WN");
    ASSERT_EQ(generate(n, s), std::nullopt);
    ASSERT_EQ(anul(s), std::nullopt);
    db().execCommand("update doc_poz set cant = 1 where tip_doc = 'BT' and nr_doc = 'WV'");
    ASSERT_EQ(discharge(s), std::nullopt);
    EXPECT_EQ(
        scad(n).value_or(""),
        "NIR generat incorect! Documentul BT WV din 03.11.2026 din care provine scoate acum din stoc la pozitia 1 "
        "(WA) 1 (valoare 7.00), NIR-ul aduce 3 (valoare 21.00): stergeti pozitiile NIR-ului si reluati "
        "generarea !");
    EXPECT_FALSE(operated(n));
    ReceiptService svc(db());
    svc.cancelGeneration(n);
    svc.generateFromOneSource(n, s);
    EXPECT_EQ(brought(n), "1 WA 1 x 7.00 | 1 7.00");
    EXPECT_EQ(scad(n), std::nullopt);
    EXPECT_EQ(ledgerViolations(), QStringList());
}

// A receipt generated from one source, operated, its operation cancelled
// and its line repriced (+3 a unit), operated again: from a note of ours it
// would bring in what the note never took (refused naming the note, and
// operated once priced back); from a supplier's invoice it is operated at
// its new price.
TEST_F(NirSursaUnicaTest, ARepricedReceiptOfANoteOfOursIsNotOperatedAgain) {
    struct Row {
        const char* p;
        const char* tip;
        const char* refusal; // %p the row's prefix; empty: operated at the new price
        const char* value; // what the receipt holds in the end
    };
    const Row rows[] = {
        // 4 out of the lot at 7 (3) and the lot at 9 (1): 30, repriced 42
        {"RT", "BT",
         "NIR-ul nr %pN din 04.11.2026 provine din BT nr %pV din 03.11.2026 si aduce exact ce a scos acesta din "
         "stoc: pozitia 1 (%pA) aduce 42.00, acesta a scos pentru ea 30.00",
         "30"},
        {"RV", "AVZ_C",
         "NIR-ul nr %pN din 04.11.2026 provine din AVZ_C nr %pV din 03.11.2026 si aduce exact ce a scos acesta din "
         "stoc: pozitia 1 (%pA) aduce 42.00, acesta a scos pentru ea 30.00",
         "30"},
        {"RF", "FactFI", "", "52"}, // 4 x (10 + 3)
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.tip);
        const QString p = r.p;
        DocumentKey s;
        if (QString(r.tip) == "FactFI") {
            db().execCommand("insert into articol (articol, um, da_nu_stocabil) values (:a, 'BUC', true)",
                             {{"a", p + "A"}});
            s = doc("FactFI", d2, p + "V", "", {{p + "A", "4", "10"}});
            db().execCommand("update doc set partener = 'FURN SU' where tip_doc = 'FactFI' and nr_doc = :n",
                             {{"n", s.nrDoc}});
        } else {
            twoLots(p);
            s = note(p, r.tip, {{p + "A", "4", "20"}});
        }
        const DocumentKey n = emptyReceipt(p + "N");
        ASSERT_EQ(generate(n, s), std::nullopt);
        ASSERT_EQ(scad(n), std::nullopt);
        ASSERT_EQ(anul(n), std::nullopt);
        const QString line = "update doc_poz set pret = pret %1 where data_doc = :d and tip_doc = 'NIR' "
                             "and nr_doc = :n and scv = 1";
        const Params k{{"d", n.dataDoc}, {"n", n.nrDoc}};
        ASSERT_EQ(run(line.arg("+ 3"), k), std::nullopt);
        const QString before = snapshot();
        if (*r.refusal) {
            EXPECT_EQ(scad(n).value_or(""), QString(r.refusal).replace("%p", p));
            EXPECT_EQ(snapshot(), before);
            ASSERT_EQ(run(line.arg("- 3"), k), std::nullopt);
        }
        EXPECT_EQ(scad(n), std::nullopt);
        EXPECT_TRUE(operated(n));
        EXPECT_EQ(scalar("select trim_scale(sum(coalesce(val_stoc, cant * pret))) from doc_poz "
                         "where data_doc = :d and tip_doc = 'NIR' and nr_doc = :n",
                         k),
                  r.value);
        EXPECT_EQ(ledgerViolations(), QStringList());
    }
}

// Two sessions generate receipts from one transfer: the second waits for the
// transfer (locked first), then finds it associated with the first receipt
// and is refused; one receipt holds the goods.
TEST_F(NirSursaUnicaTest, TwoSessionsGeneratingFromOneNoteMakeOneReceipt) {
    twoLots("C");
    const DocumentKey s = note("C", "BT", {{"CA", "4", "20"}});
    const DocumentKey n1 = emptyReceipt("CN1");
    const DocumentKey n2 = emptyReceipt("CN2");
    auto holder = newConnection();
    auto other = newConnection();
    const int otherPid = backendPid(*other);
    holder->execCommand("begin");
    ReceiptService(*holder).generateFromOneSource(n1, s);
    SessionThread second([&] { ReceiptService(*other).generateFromOneSource(n2, s); });
    EXPECT_TRUE(waitsForLock(db(), otherPid, second.finished()));
    holder->execCommand("commit");
    EXPECT_EQ(second.join().value_or(""), "Documentul BT CV a fost deja asociat NIR-ului CN1 din 04.11.2026!");
    EXPECT_EQ(brought(n1), "1 CA 4 x 30.00 | 1 30.00");
    EXPECT_EQ(brought(n2), " |");
    EXPECT_EQ(scad(n1), std::nullopt);
    EXPECT_EQ(ledgerViolations(), QStringList());
}

// The editor's road: "Transfer" lists the transfer of ours, Ok generates,
// the lines and their shares are shown, the receipt operates.
TEST_F(NirSursaUnicaTest, TheEditorGeneratesFromATransferOfOurs) {
    twoLots("E");
    const DocumentKey s = note("E", "BT", {{"EA", "4", "20"}});
    const DocumentKey n = emptyReceipt("EN");
    auto& w = form<TfrmNIR>();
    w.showForm();
    ASSERT_TRUE(w.openDocument(n));
    lists[win::TfrmDoc_sursaS] = [&](Form& fm) {
        auto& l = static_cast<TfrmDoc_sursaS&>(fm);
        l.listKind("BT");
        return l.dsDoc().locate("nr_doc", "EV") ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    dialogs.messages.clear();
    EXPECT_TRUE(w.runMenuItem("Generare NIR dintr-un document sursa"));
    EXPECT_EQ(dialogs.messages, QStringList());
    EXPECT_EQ(dialogs.errors, QStringList());
    EXPECT_EQ(w.lines().recordCount(), 1);
    EXPECT_EQ(brought(n), "1 EA 4 x 30.00 | 1 30.00");
    EXPECT_EQ(scad(n), std::nullopt);
    Q_UNUSED(s);
}

} // namespace
