// Operating documents in stock and cancelling them, in the database. The
// fixture checks the ledger after every test.
#include "StockFixture.h"
#include "core/Result.h"

using namespace qir;
using namespace qir::test;

namespace {
const QDate d1(2026, 11, 2), d2(2026, 11, 3), d3(2026, 11, 4), d4(2026, 11, 5), d5(2026, 11, 6);
}

TEST_F(StockTest, FifoTakesOldestEntryFirstAcrossThreeReceipts) {
    // written newest first: the order comes from the dates, not the insertion
    receipt(d3, "R3", "S1", {{"A", "5", "12"}});
    receipt(d1, "R1", "S1", {{"A", "5", "10"}});
    receipt(d2, "R2", "S1", {{"A", "5", "11"}});
    DocumentKey f = doc("FactCI", d4, "F1", "S1", {{"A", "12"}});
    ASSERT_FALSE(scad(f));
    EXPECT_EQ(takes(f, 1), QStringList({"R1/1=5", "R2/1=5", "R3/1=2"}));
    EXPECT_EQ(sold("R3", 1), "3");
    EXPECT_TRUE(total(f));
    EXPECT_TRUE(operated(f));
}

TEST_F(StockTest, TwoLinesOfOneArticleShareItsLotsInLineOrder) {
    receipt(d1, "R1", "S1", {{"A", "3"}});
    receipt(d2, "R2", "S1", {{"A", "4"}});
    DocumentKey f = doc("FactCI", d4, "F1", "S1", {{"A", "2"}, {"B", "0"}, {"A", "4"}});
    ASSERT_FALSE(scad(f));
    EXPECT_EQ(takes(f, 1), QStringList({"R1/1=2"}));
    EXPECT_EQ(takes(f, 3), QStringList({"R1/1=1", "R2/1=3"}));
}

TEST_F(StockTest, WarehouseSetIsTheSourceAndTheWarehousesDirectlyUnderIt) {
    receipt(d1, "RAA", "S1AA", {{"A", "10"}}); // grandchild: not taken
    receipt(d1, "R2", "S2", {{"A", "10"}}); // another warehouse: not taken
    receipt(d2, "RA", "S1A", {{"A", "4"}}); // child: taken
    DocumentKey bc = doc("BC", d4, "BC1", "S1", {{"A", "4"}});
    ASSERT_FALSE(scad(bc));
    EXPECT_EQ(takes(bc, 1), QStringList({"RA/1=4"}));
    EXPECT_EQ(scalar("select count(*) from o_stoc_magazii('S1')"), "2");
}

TEST_F(StockTest, ShortStockByKind) {
    struct Case {
        const char* kind;
        bool refused;
    };
    const Case cases[] = {{"BC", true}, {"AVZ_C", true}, {"FactCI", false}, {"Cmd_C", false}};
    receipt(d1, "R1", "S1", {{"A", "3"}});
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        DocumentKey k = doc(c.kind, d2, QString("D%1").arg(++n), "S1", {{"B", "1"}, {"A", "5"}});
        auto err = scad(k);
        if (c.refused) {
            ASSERT_TRUE(err);
            EXPECT_EQ(*err, "Stoc insuficient la pozitia 1 (B)");
            EXPECT_FALSE(operated(k));
            EXPECT_TRUE(takes(k, 2).isEmpty()); // nothing of the document stays
        } else {
            ASSERT_FALSE(err) << err->toStdString();
            EXPECT_EQ(takes(k, 2), QStringList({"R1/1=3"}));
            EXPECT_FALSE(total(k));
            EXPECT_TRUE(operated(k));
            ASSERT_FALSE(anul(k)); // give the lot back for the next kind
        }
    }
}

TEST_F(StockTest, PartlyOperatedDocumentTakesOnlyItsRemainder) {
    receipt(d1, "R1", "S1", {{"A", "5"}});
    DocumentKey f = doc("FactCI", d3, "F1", "S1", {{"A", "8"}, {"SRV", "1"}});
    ASSERT_FALSE(scad(f));
    EXPECT_FALSE(total(f));
    receipt(d2, "R2", "S1", {{"A", "5"}});
    ASSERT_FALSE(scad(f));
    EXPECT_EQ(takes(f, 1), QStringList({"R1/1=5", "R2/1=3"}));
    EXPECT_TRUE(takes(f, 2).isEmpty()); // not stockable
    EXPECT_TRUE(total(f));
    EXPECT_EQ(scad(f).value_or(""), "Document operat total in stoc");
}

// A document of a few lines and a larger one take alike: each case is
// discharged as it is and again with sixteen lines of another article (P,
// from a lot of its own) added after its lines, in a transaction rolled back
// after each run. Both give the takes written in the case, the same stamp or
// the same refusal, and leave the ledger whole.
TEST_F(StockTest, FewAndManyLineDocumentsTakeAlike) {
    struct Receipt {
        QDate data;
        const char* nr;
        const char* magazie;
        std::vector<Linie> linii;
    };
    struct Case {
        const char* name;
        std::vector<Receipt> before; // operated in this order
        const char* kind;
        std::vector<Linie> linii;
        std::vector<QStringList> expected; // takes of each line
        bool total;
        const char* refusal;
    };
    const Case cases[] = {
        {"oldest entry first, receipts written newest first",
         {{d3, "R3", "S1", {{"A", "5"}}}, {d1, "R1", "S1", {{"A", "5"}}}, {d2, "R2", "S1", {{"A", "5"}}}},
         "FactCI",
         {{"A", "12"}},
         {{"R1/1=5", "R2/1=5", "R3/1=2"}},
         true,
         nullptr},
        {"lines of one article share its lots in line order, another article between them",
         {{d1, "R1", "S1", {{"A", "3"}}}, {d2, "R2", "S1", {{"A", "4"}, {"B", "2"}}}},
         "FactCI",
         {{"A", "2"}, {"B", "5"}, {"A", "4"}},
         {{"R1/1=2"}, {"R2/2=2"}, {"R1/1=1", "R2/1=3"}},
         false,
         nullptr},
        {"a lot whose goods entered earlier elsewhere comes before an older receipt",
         {{d1, "R0", "S2", {{"A", "1"}}},
          {d2, "R1", "S1", {{"A", "5"}}},
          {d3, "R2", "S1", {{"A", "5", "10", "R0", 1, "NIR", d1}}}},
         "FactCI",
         {{"A", "7"}},
         {{"R1/1=2", "R2/1=5"}},
         true,
         nullptr},
        {"a consumed lot is passed over, the warehouse below the source counts, the one below that not",
         {{d1, "R1", "S1", {{"A", "2"}}}, {d1, "RAA", "S1AA", {{"A", "9"}}}, {d2, "RA", "S1A", {{"A", "5"}}}},
         "BC",
         {{"A", "2"}, {"A", "3"}},
         {{"R1/1=2"}, {"RA/1=3"}},
         true,
         nullptr},
        {"lines without stock to take: not stockable, quantity 0",
         {{d1, "R1", "S1", {{"A", "5"}}}},
         "FactCI",
         {{"SRV", "1"}, {"A", "0"}, {"A", "2"}},
         {{}, {}, {"R1/1=2"}},
         true,
         nullptr},
        {"a lot made by a return is taken in its turn",
         {{d2, "R1", "S1", {{"A", "5"}}}},
         "FactCI",
         {{"A", "3"}},
         {{"F0/1=2", "R1/1=1"}},
         true,
         nullptr},
        {"a kind that must take everything refuses at its first short line",
         {{d1, "R1", "S1", {{"A", "5"}, {"B", "3"}}}},
         "BC",
         {{"A", "2"}, {"B", "9"}, {"A", "9"}},
         {{}, {}, {}},
         false,
         "Stoc insuficient la pozitia 2 (B)"},
    };
    db().execCommand("insert into articol (articol, um, da_nu_stocabil) values ('P', 'BUC', true)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool larger : {false, true}) {
            SCOPED_TRACE(larger ? "with sixteen more lines" : "as it is");
            db().execCommand("begin");
            receipt(d1, "RP", "S1", {{"P", "100"}});
            for (const Receipt& r : c.before) receipt(r.data, r.nr, r.magazie, r.linii);
            if (QString(c.name).contains("return")) {
                // an invoice's return line with no origin: a lot of its own, dated d1
                DocumentKey f0 = doc("FactCI", d1, "F0", "S1", {{"A", "-2"}});
                ASSERT_FALSE(scad(f0));
            }
            std::vector<Linie> linii = c.linii;
            if (larger)
                for (int i = 0; i < 16; ++i) linii.push_back({"P", "1"});
            DocumentKey k = doc(c.kind, d4, "X1", "S1", linii);
            db().execCommand("savepoint discharge");
            const std::optional<QString> err = scad(k);
            if (err) db().execCommand("rollback to savepoint discharge");
            EXPECT_EQ(err.value_or(""), c.refusal ? QString(c.refusal) : QString());
            for (size_t i = 0; i < c.expected.size(); ++i)
                EXPECT_EQ(takes(k, int(i) + 1), c.expected[i]) << "line " << i + 1;
            if (larger && !c.refusal) EXPECT_EQ(takes(k, int(c.linii.size()) + 16), QStringList({"RP/1=1"}));
            EXPECT_EQ(operated(k), !c.refusal);
            EXPECT_EQ(total(k), c.total);
            const QStringList v = ledgerViolations();
            EXPECT_TRUE(v.isEmpty()) << v.join("\n").toStdString();
            db().execCommand("rollback");
        }
    }
}

TEST_F(StockTest, ReturnLinesGoBackWhereTheyCameFrom) {
    receipt(d1, "R1", "S1", {{"A", "5"}});
    receipt(d2, "R2", "S1", {{"A", "5"}});
    DocumentKey f = doc("FactCI", d3, "F1", "S1", {{"A", "7"}});
    ASSERT_FALSE(scad(f));
    // a return of the invoice line: back to the lots it took, newest first
    DocumentKey r = doc("FactCI", d4, "F2", "S1",
                        {{"A", "-3", "10", "F1", 1, "FactCI", d3},
                         {"A", "-1", "10", "R1", 1, "NIR", d1}, // origin is itself a lot
                         {"B", "-2", "7"}}); // no origin: a lot of its own
    ASSERT_FALSE(scad(r));
    EXPECT_EQ(takes(r, 1), QStringList({"R1/1=-1", "R2/1=-2"}));
    EXPECT_EQ(takes(r, 2), QStringList({"R1/1=-1"}));
    EXPECT_EQ(takes(r, 3), QStringList({"F2/3=-2"}));
    EXPECT_EQ(sold("R1", 1), "2");
    EXPECT_EQ(sold("R2", 1), "5");
    EXPECT_EQ(sold("F2", 3), "2");
    EXPECT_TRUE(total(r));
    // the returned B is stock like any other
    DocumentKey f3 = doc("FactCI", d5, "F3", "S1", {{"B", "2"}});
    ASSERT_FALSE(scad(f3));
    EXPECT_EQ(takes(f3, 1), QStringList({"F2/3=2"}));
    // a second return of F1 gets only what F1 still holds: past it, the
    // goods never left by F1. The discharge moves nothing (within the
    // transaction that writes the line), and the line itself is refused when
    // its transaction ends, naming the return that took the goods back first
    const DocumentKey r2{d5, QStringLiteral("FactCI"), QStringLiteral("F4")};
    {
        Transaction t(db());
        doc("FactCI", d5, "F4", "S1", {{"A", "-5", "10", "F1", 1, "FactCI", d3}});
        EXPECT_EQ(scad(r2).value_or(""),
                  "Pozitia 1 (A) returneaza mai mult decat a iesit din stoc prin FactCI F1 din 04.11.2026");
    } // rolled back
    try {
        doc("FactCI", d5, "F4", "S1", {{"A", "-5", "10", "F1", 1, "FactCI", d3}});
        ADD_FAILURE() << "a return of 5 past the 4 F1 still holds was written";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), "Pozitia 1 (A) a facturii FactCI nr F1 din 04.11.2026 ar fi stornata cu 8, peste "
                               "cantitatea facturata (7): stornata deja prin FactCI nr F2 din 05.11.2026!");
    }
    EXPECT_FALSE(operated(r2));
    EXPECT_TRUE(takes(r2, 1).isEmpty());
    EXPECT_EQ(sold("R1", 1), "2");
    // the return of what F1 still holds passes
    db().execCommand("delete from doc where tip_doc = 'FactCI' and nr_doc = 'F4'");
    doc("FactCI", d5, "F4", "S1", {{"A", "-4", "10", "F1", 1, "FactCI", d3}});
    ASSERT_FALSE(scad(r2));
    EXPECT_EQ(takes(r2, 1), QStringList({"R1/1=-4"}));
    EXPECT_EQ(sold("R1", 1), "6"); // (1 of it given back by F2's line naming R1)
    EXPECT_EQ(sold("R2", 1), "5");
}

TEST_F(StockTest, ReceiptNegativeLineSendsGoodsBackOut) {
    DocumentKey n = receipt(d1, "R1", "S1", {{"A", "5"}, {"A", "-2"}});
    EXPECT_EQ(takes(n, 2), QStringList({"R1/1=2"}));
    EXPECT_EQ(sold("R1", 1), "3");
    EXPECT_TRUE(total(n));
}

TEST_F(StockTest, Cancellation) {
    DocumentKey n = receipt(d1, "R1", "S1", {{"A", "5"}});
    DocumentKey f = doc("FactCI", d2, "F1", "S1", {{"A", "4"}});
    EXPECT_EQ(anul(f).value_or(""), "Operatiune refuzata! Documentul nu este operat");
    ASSERT_FALSE(scad(f));
    EXPECT_EQ(anul(n).value_or(""),
              "NIR-ul are loturi consumate de alte documente (vezi NIR DocUlterioare): FactCI nr F1 din 03.11.2026");
    ASSERT_FALSE(anul(f));
    EXPECT_FALSE(operated(f));
    EXPECT_FALSE(total(f));
    EXPECT_EQ(sold("R1", 1), "5");
    EXPECT_EQ(scalar("select cine from actiuni_doc where nr_doc = 'F1' and ce = 'anulare operare stoc'"), "TEST");
    ASSERT_FALSE(scad(f)); // can be operated again
    EXPECT_EQ(takes(f, 1), QStringList({"R1/1=4"}));
    ASSERT_FALSE(anul(f));
    ASSERT_FALSE(anul(n));
    EXPECT_EQ(sold("R1", 1), "0");
    // the three-argument form
    ASSERT_FALSE(scad(n));
    db().exec("select o_stoc_scad_anul(:d, :t, :n)", {{"d", n.dataDoc}, {"t", n.tipDoc}, {"n", n.nrDoc}});
    EXPECT_FALSE(operated(n));
}

TEST_F(StockTest, CancellingAReturnWhoseGoodsWereTakenAgainIsRefused) {
    receipt(d1, "R1", "S1", {{"A", "2"}});
    DocumentKey f = doc("FactCI", d2, "F1", "S1", {{"A", "2"}});
    ASSERT_FALSE(scad(f));
    DocumentKey r = doc("FactCI", d3, "F2", "S1", {{"A", "-2", "10", "F1", 1, "FactCI", d2}});
    ASSERT_FALSE(scad(r));
    DocumentKey f3 = doc("FactCI", d4, "F3", "S1", {{"A", "2"}});
    ASSERT_FALSE(scad(f3));
    auto err = anul(r);
    ASSERT_TRUE(err);
    EXPECT_TRUE(err->startsWith("Operatiune refuzata!")) << err->toStdString();
    EXPECT_TRUE(operated(r));
}

TEST_F(StockTest, RefusedDocumentsAndPeriodLocks) {
    receipt(d2, "R1", "S1", {{"A", "9"}});
    DocumentKey anulat = doc("FactCI", d3, "F1", "S1", {{"A", "1"}});
    db().execCommand("update doc set data_anulare = localtimestamp where nr_doc = 'F1'");
    DocumentKey faraMag = doc("FactCI", d3, "F2", "", {{"A", "1"}});
    DocumentKey inchis = doc("BC", d1, "BC1", "S1", {{"A", "1"}});
    DocumentKey blocatClienti = doc("FactCI", d1, "F3", "S1", {{"A", "1"}});
    DocumentKey dinAviz = doc("FactCI", d3, "F4", "S1", {{"A", "1"}});
    DocumentKey aviz = doc("AVZ_C", d3, "AV1", "S1", {{"A", "1"}});
    db().exec("select o_gen_link(:d, 'FactCI', 'F4', :d, 'AVZ_C', 'AV1')", {{"d", d3}});
    db().execCommand("update aplicatie set data_co = :d where aplicatie = 'Contabilitate'",
                     {{"d", QDate(2026, 11, 1)}});
    db().execCommand("update aplicatie set data_blocare = :d where aplicatie = 'Clienti'", {{"d", d2}});
    struct Case {
        DocumentKey k;
        const char* msg;
    };
    const Case cases[] = {
        {anulat, "Document anulat, nu se opereaza in stoc"},
        {faraMag, "Magazie necompletata, nu se opereaza in stoc"},
        {blocatClienti, "Data document anterioara perioadei contabile!"},
        {dinAviz, "Se opereaza in stoc doar Avizul/Avizele din care provine Factura "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k.nrDoc.toStdString());
        EXPECT_EQ(scad(c.k).value_or(""), c.msg);
        EXPECT_FALSE(operated(c.k));
    }
    // a BC of the same date is not a client document: only the accounting close counts
    EXPECT_FALSE(scad(inchis));
    ASSERT_FALSE(scad(aviz));
    db().execCommand("update aplicatie set data_co = :d where aplicatie = 'Contabilitate'", {{"d", d3}});
    EXPECT_EQ(scad(doc("BC", d3, "BC2", "S1", {{"A", "1"}})).value_or(""),
              "Data document anterioara perioadei contabile!");
    EXPECT_EQ(anul(aviz).value_or(""), "Operatiune refuzata! Data operarii anterioara perioadei contabile");
    EXPECT_TRUE(operated(aviz));
}

TEST_F(StockTest, ReservationReceiptIsCancelledOnlyFromTheOrder) {
    DocumentKey n = doc("NIR", d1, "R1", "S1", {{"A", "1"}});
    db().execCommand("update doc set tip_doc_baza = 'Cmd_C' where nr_doc = 'R1'");
    ASSERT_FALSE(scad(n));
    EXPECT_EQ(anul(n).value_or(""),
              "Document creat prin rezervare stoc! Folositi anularea rezervarii din Comanda Client!");
}

TEST_F(StockTest, DeliveryNoteAnswersWithAText) {
    receipt(d1, "R1", "S1", {{"A", "3"}});
    DocumentKey a = doc("AVZ_C", d2, "AV1", "S1", {{"A", "2"}});
    auto call = [&] {
        return scalar("select o_stoc_scad_aviz(:d, :t, :n, 'QIR')",
                      {{"d", a.dataDoc}, {"t", a.tipDoc}, {"n", a.nrDoc}});
    };
    EXPECT_EQ(call(), "S-a operat scaderea stocului");
    EXPECT_EQ(call(), "Document operat total in stoc");
    EXPECT_EQ(takes(a, 1), QStringList({"R1/1=2"}));
}

TEST_F(StockTest, DemoReceiptAndInvoiceCanBeOperatedAndCancelled) {
    const QString nr = scalar("select nr_doc from doc where tip_doc = 'FactCI' and data_doc = '2026-11-20'");
    DocumentKey f{QDate(2026, 11, 20), "FactCI", nr};
    ASSERT_FALSE(scad(f));
    EXPECT_TRUE(total(f));
    EXPECT_EQ(takes(f, 1), QStringList({"NMP0001/1=2", "NMP0002/1=3"}));
    EXPECT_TRUE(takes(f, 3).isEmpty()); // labour
    ASSERT_FALSE(anul(f));
    DocumentKey n{QDate(2026, 11, 5), "NIR", "NMP0002"};
    ASSERT_FALSE(anul(n));
    EXPECT_EQ(scalar("select count(*) from view_stoc_curent_map where nr_doc = 'NMP0002'"), "0");
    ASSERT_FALSE(scad(n));
}

// ----------------------------------------------------------------- red copies and storno values

class RedCopyTest : public StockTest {
protected:
    QString value(const QString& articol) {
        return scalar("select coalesce(sum(cant_sold * pret), 0)::numeric(18,2)::text from view_stoc_lot "
                      "where articol = :a",
                      {{"a", articol}});
    }
    void redCopy(const DocumentKey& src, const QString& nr, const QDate& data) {
        db().execCommand("select o_fact_copiere_doc_rosu_negru(:d, :t, :n, :ds, :t, :ns, 'QIR', null, true)",
                         {{"d", data}, {"t", src.tipDoc}, {"n", nr}, {"ds", src.dataDoc}, {"ns", src.nrDoc}});
    }
};

TEST_F(RedCopyTest, RedReceiptSendsBackItsOwnLotsAtTheirValue) {
    const QDate a(2026, 12, 1), b(2026, 12, 8), r(2026, 12, 9);
    receipt(a, "RA", "S1", {{"A", "20", "9.99"}}); // another supplier's receipt, older
    const DocumentKey nb = receipt(b, "RB", "S1", {{"A", "8", "4"}, {"B", "2", "7"}});
    redCopy(nb, "RR", r);
    // every red line names the line it reverses
    EXPECT_EQ(
        scalar("select string_agg(scv || ':' || trim_scale(cant) || '<' || nr_doc_initial || '/' || scv_initial, ';' "
               "order by scv) from doc_poz where nr_doc = 'RR'"),
        "1:-8<RB/1;2:-2<RB/2");
    const DocumentKey rr{r, "NIR", "RR"};
    ASSERT_FALSE(scad(rr));
    EXPECT_EQ(takes(rr, 1), QStringList({"RB/1=8"}));
    EXPECT_EQ(takes(rr, 2), QStringList({"RB/2=2"}));
    EXPECT_EQ(sold("RA", 1), "20");
    EXPECT_EQ(value("A"), "199.80");
    EXPECT_EQ(value("B"), "0.00");

    // lots taken since the copy was made: the red copy is refused, nothing moves
    ASSERT_FALSE(anul(rr));
    DocumentKey bc = doc("BC", r, "C1", "S1", {{"A", "25"}});
    ASSERT_FALSE(scad(bc)); // 20 of RA, 5 of RB
    EXPECT_EQ(scad(rr).value_or(""), "Lotul RB/1 din care provine pozitia 1 (A) a fost consumat de alte documente");
    EXPECT_FALSE(operated(rr));
    EXPECT_EQ(sold("RB", 1), "3");
    // and the copy function itself refuses a red copy of a consumed receipt
    try {
        redCopy(nb, "RR2", r);
        ADD_FAILURE() << "copied";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), "Stornare refuzata! NIR-ul are loturi consumate de alte documente (vezi NIR "
                               "DocUlterioare): BC nr C1 din 09.12.2026");
    }
}

TEST_F(RedCopyTest, StornoReturnsAtTheCostTheGoodsLeftWith) {
    const QDate d(2026, 12, 1), e(2026, 12, 2), f(2026, 12, 3), g(2026, 12, 4);
    receipt(d, "R1", "S1", {{"A", "10", "5"}, {"B", "10", "3.5"}});
    receipt(e, "R2", "S1", {{"A", "10", "6.1"}, {"B", "10", "2"}}); // newer lots at other prices
    const QString a0 = value("A"), b0 = value("B");
    const DocumentKey fa = doc("FactCI", f, "F1", "S1", {{"A", "3", "20"}, {"B", "7", "9"}});
    ASSERT_FALSE(scad(fa));
    redCopy(fa, "FR", g);
    const DocumentKey fr{g, "FactCI", "FR"};
    ASSERT_FALSE(scad(fr));
    EXPECT_EQ(takes(fr, 1), QStringList({"R1/1=-3"}));
    EXPECT_EQ(takes(fr, 2), QStringList({"R1/2=-7"}));
    // the invoice and its storno leave the stock value where it was
    EXPECT_EQ(value("A"), a0);
    EXPECT_EQ(value("B"), b0);

    // the invoice's operation cannot go while its storno still holds the goods it gave back
    EXPECT_EQ(anul(fa).value_or(""),
              "Operatiune refuzata! Marfa a fost restituita prin FactCI FR din 04.12.2026: anulati intai operarea in "
              "stoc a acestuia");
    EXPECT_TRUE(operated(fa));
    ASSERT_FALSE(anul(fr));
    ASSERT_FALSE(anul(fa));
    EXPECT_EQ(value("A"), a0);
}

TEST_F(RedCopyTest, ConsumedLotsOfAReturnNameTheDocumentKind) {
    const QDate d(2026, 12, 1), e(2026, 12, 2);
    // a return without an origin becomes a lot of its own, then taken by a voucher
    const DocumentKey fa = doc("FactCI", d, "F2", "S1", {{"B", "-2", "9"}});
    ASSERT_FALSE(scad(fa));
    ASSERT_FALSE(scad(doc("BC", e, "C2", "S1", {{"B", "1"}})));
    EXPECT_EQ(anul(fa).value_or(""),
              "Factura client intern F2 are loturi consumate de alte documente: BC nr C2 din 02.12.2026");
}
