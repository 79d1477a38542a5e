// The documents a delivery note issues: the receipt in the destination
// warehouse through its dialog (refusals, the proposal, the point of sale,
// an empty number), the consumption voucher of the finished products'
// materials and the handover note at the value the voucher took, one of each
// per note also when two operators ask at once, the goods leaving the
// source once (by the note's discharge or by its transfer), and the editors'
// entries.
// Every test ends with the ledger check.
#include "delivery/AvzFixture.h"
#include "delivery/generation/AvzGeneration.h"
#include "support/RowCompare.h"
#include "support/SessionWait.h"
#include <QDateEdit>
#include <QLineEdit>

using namespace qir;
using namespace qir::test;

namespace {

class AvzGenerareTest : public AvzTest {
protected:
    void SetUp() override {
        AvzTest::SetUp();
        db().execScript(R"(
insert into articol (articol, um, proc_tva, da_nu_stocabil, da_nu_produs_finit) values ('Produs', 'BUC', 19, true, true);
insert into produs (produs, um) values ('Produs', 'BUC');
insert into structura (produs, scv, articol_component, cant, um) values ('Produs', 1, 'A', 2, 'BUC'),
  ('Produs', 2, 'B', 1, 'BUC');
)");
    }
    void discharge(const QString& nr) {
        ASSERT_EQ(db().scalar("select o_stoc_scad_aviz(:d, 'AVZ_C', :n, 'QIR')", {{"d", kData}, {"n", nr}}).asString(),
                  "S-a operat scaderea stocului");
    }
    // "articol cant x pret" of a document's lines.
    QString lines(const QString& tip, const QString& nr) {
        return db()
            .scalar("select string_agg(articol || ' ' || trim_scale(cant) || ' x ' || trim_scale(pret), '; ' "
                    "order by scv) from doc_poz where tip_doc = :t and nr_doc = :n",
                    {{"t", tip}, {"n", nr}})
            .asString();
    }
    QString madeFrom(const QString& tip, const QString& nr) {
        return db()
            .scalar("select string_agg(nr_doc, ',' order by nr_doc) from doc_creare where tip_doc = :t "
                    "and tip_doc_sursa = 'AVZ_C' and nr_doc_sursa = :n",
                    {{"t", tip}, {"n", nr}})
            .asString();
    }
};

// ----------------------------------------------------------------- the receipt in the destination

TEST_F(AvzGenerareTest, ReceiptInTheDestinationThroughItsDialog) {
    receipt("R1", "S1", "A", "10", "12");
    db().execCommand("insert into magazie (magazie, den_magazie, da_nu_pos) values ('D1', 'Dest', false), "
                     "('POS', 'Magazin', true)");
    note("N0", "Client Avz", {"A:1"});
    discharge("N0");
    note("N1", "Client Avz", {"A:4"});
    db().execCommand("update doc set magazie_dest = 'D1' where nr_doc = 'N1'");
    QString proposed;
    QDate proposedDate;
    QString typed = "NR77";
    lists[QStringLiteral("TfrmNIRdinAVZ_C")] = [&](Form& f) {
        auto& d = static_cast<TfrmNIRdinAVZ_C&>(f);
        proposed = d.nrDoc()->text();
        proposedDate = d.dataDoc()->date();
        d.nrDoc()->setText(typed);
        return int(QDialog::Accepted);
    };
    // not discharged: refused before any proposal
    TfrmAVZ_C_& w = open("N1");
    ASSERT_TRUE(w.runCommand("Emitere NIR"));
    EXPECT_EQ(dialogs.takeLastMessage(), "Operati Avizul in Stoc!");
    EXPECT_TRUE(modalsShown.isEmpty());
    open("N0").runCommand("Emitere NIR");
    EXPECT_EQ(dialogs.takeLastMessage(), "Completati magazie destinatie!");
    EXPECT_TRUE(modalsShown.isEmpty());

    discharge("N1");
    open("N1");
    // an empty number: nothing made
    typed = "";
    w.runCommand("Emitere NIR");
    EXPECT_EQ(dialogs.takeLastMessage(), "Numar NIR necompletat!");
    EXPECT_EQ(count("select count(*) from doc where tip_doc = 'NIR' and magazie_sursa = 'D1'"), 0);
    // the number proposed for the note's issuer, destination and date; the date the note's
    EXPECT_EQ(
        proposed,
        db().scalar("select vser_nr_doc from o_gen_calc_nr_doc('NIR', 'QIR', 'D1', :d)", {{"d", kData}}).asString());
    EXPECT_EQ(proposedDate, kData);
    typed = "NR77";
    w.runCommand("Emitere NIR");
    EXPECT_EQ(dialogs.messages.join("|").toStdString(), "S-a generat si operat NIR-ul NR77");
    dialogs.messages.clear();
    // at the value the note's takes carried, operated, linked to the note
    EXPECT_EQ(lines("NIR", "NR77"), "A 4 x 12");
    EXPECT_EQ(db().scalar("select magazie_sursa || ' ' || (data_stoc is not null) || ' ' || nr_doc_baza from doc "
                          "where tip_doc = 'NIR' and nr_doc = 'NR77'")
                  .asString(),
              "D1 true N1");
    EXPECT_EQ(madeFrom("NIR", "N1"), "NR77");
    // every other column of header and line is the note's
    const QMap<QString, QString> head =
        differingColumns(db(), "doc", "tip_doc = 'AVZ_C' and nr_doc = 'N1'", "tip_doc = 'NIR' and nr_doc = 'NR77'");
    // different: the receipt's own key and kind, the note it comes from
    // (..._baza), its warehouse the note's destination, no note kind (fel),
    // and its value the value the note's takes carried (4 x 12), not the sale
    EXPECT_EQ(head.keys(),
              QStringList({"data_doc_baza", "doc_id", "magazie_dest", "magazie_sursa", "nr_doc", "nr_doc_baza",
                           "tip_doc", "tip_doc_baza", "tip_doc_fel", "val_mon", "val_mon_marfa", "val_mon_tva"}))
        << describe(head).toStdString();
    const QMap<QString, QString> line =
        differingColumns(db(), "doc_poz", "tip_doc = 'AVZ_C' and nr_doc = 'N1' and scv = 1",
                         "tip_doc = 'NIR' and nr_doc = 'NR77' and scv = 1");
    // the line names the note's line, at the take's price without the sale's
    // discount, and keeps the exact value of the takes (val_stoc); the
    // note's line names the revenue account its sale is booked to, the
    // receipt books no sale
    EXPECT_EQ(line.keys(), QStringList({"conta_venit", "conts_venit", "data_doc_initial", "nr_doc", "nr_doc_initial",
                                        "pret", "proc_discont_emitent", "scv_initial", "tip_doc", "tip_doc_initial",
                                        "val_stoc"}))
        << describe(line).toStdString();
    // a second receipt of the same note: the database's refusal, nothing more made
    typed = "NR78";
    EXPECT_FALSE(w.runCommand("Emitere NIR"));
    EXPECT_EQ(count("select count(*) from doc where tip_doc = 'NIR' and nr_doc = 'NR78'"), 0);
    // the note's discharge cannot be cancelled under the operated receipt
    // (whatever the client sends): the goods would be in S1 and in D1
    const std::optional<QString> refusal = [&]() -> std::optional<QString> {
        try {
            db().scalar("select o_stoc_scad_anul(:d, 'AVZ_C', 'N1')", {{"d", kData}});
            return std::nullopt;
        } catch (const DbError& e) {
            return e.message();
        }
    }();
    EXPECT_EQ(refusal, QString("Operatiune refuzata! Marfa a fost receptionata in magazia D1 prin NIR NR77 din "
                               "02.11.2026: anulati intai operarea in stoc a acestuia"));
    EXPECT_EQ(db().scalar("select (data_stoc is not null)::text from doc where tip_doc = 'AVZ_C' and nr_doc = 'N1'")
                  .asString(),
              "true");

    // a point of sale gets the receipt with its retail prices (markup 0)
    receipt("R2", "S1", "B", "5", "10");
    note("N2", "Client Avz", {"B:2"});
    db().execCommand("update doc set magazie_dest = 'POS' where nr_doc = 'N2'");
    discharge("N2");
    TfrmAVZ_C_& w2 = open("N2");
    typed = "NR90";
    w2.runCommand("Emitere NIR");
    EXPECT_EQ(dialogs.takeLastMessage(), "S-a generat si operat NIR-ul NR90");
    EXPECT_EQ(db().scalar("select magazie_sursa || ' ' || trim_scale(p.pret) || ' ' || (p.pret_mon is not null) "
                          "from doc d join doc_poz p using (data_doc, tip_doc, nr_doc) where d.nr_doc = 'NR90'")
                  .asString(),
              "POS 10 true");
    EXPECT_EQ(db().scalar("select count(*) from doc_poz where nr_doc = 'NR77' and pret_mon is not null").asInt64(), 0);
}

// The editor read the note discharged; another operator cancelled the
// discharge since. "Emitere NIR" passes the editor's check on its copy of the
// header, and the database refuses the receipt: the goods are still in S1.
TEST_F(AvzGenerareTest, ReceiptOfANoteWhoseDischargeWasCancelledSinceIsRefused) {
    receipt("R1", "S1", "A", "10", "12");
    db().execCommand("insert into magazie (magazie, den_magazie) values ('D1', 'Dest')");
    note("N1", "Client Avz", {"A:4"});
    db().execCommand("update doc set magazie_dest = 'D1' where nr_doc = 'N1'");
    discharge("N1");
    TfrmAVZ_C_& w = open("N1");
    ASSERT_FALSE(w.header().isNull("data_stoc"));
    auto other = newConnection();
    other->scalar("select o_stoc_scad_anul('QIR'::text, :d, 'AVZ_C', 'N1')", {{"d", kData}});
    lists[QStringLiteral("TfrmNIRdinAVZ_C")] = [&](Form& f) {
        static_cast<TfrmNIRdinAVZ_C&>(f).nrDoc()->setText("NRS");
        return int(QDialog::Accepted);
    };
    dialogs.messages.clear();
    w.runCommand("Emitere NIR");
    EXPECT_TRUE(dialogs.messages.contains("Documentul AVZ_C N1 din 02.11.2026 nu este operat in stoc, nu se genereaza NIR"))
        << dialogs.messages.join("\n").toStdString();
    EXPECT_FALSE(dialogs.messages.contains("S-a generat si operat NIR-ul NRS"));
    EXPECT_EQ(count("select count(*) from doc where tip_doc = 'NIR' and magazie_sursa = 'D1'"), 0);
    EXPECT_EQ(count("select count(*) from doc_poz_stoc where tip_doc_e = 'AVZ_C' and nr_doc_e = 'N1'"), 0);
}

// What a note took from a lot made by a return (a return line of no origin,
// valued at the article's entry price 7) reaches the receipt at that value,
// not at the return line's sale price 30; together with an entry lot at 12.
TEST_F(AvzGenerareTest, TheReceiptCarriesTheValueOfALotMadeByAReturn) {
    db().execCommand("update articol set pret_intrare_lei = 7 where articol = 'B'");
    db().execCommand("insert into magazie (magazie, den_magazie) values ('D1', 'Dest')");
    note("RB", "Client Avz", {"B:-3"});
    discharge("RB");
    receipt("R1", "S1", "A", "10", "12");
    note("N1", "Client Avz", {"B:2", "A:1"});
    db().execCommand("update doc set magazie_dest = 'D1' where nr_doc = 'N1'");
    discharge("N1");
    EXPECT_EQ(takes("N1", 1), QStringList({"RB/1=2"}));
    lists[QStringLiteral("TfrmNIRdinAVZ_C")] = [&](Form& f) {
        static_cast<TfrmNIRdinAVZ_C&>(f).nrDoc()->setText("NRB");
        return int(QDialog::Accepted);
    };
    open("N1").runCommand("Emitere NIR");
    EXPECT_EQ(dialogs.takeLastMessage(), "S-a generat si operat NIR-ul NRB");
    EXPECT_EQ(lines("NIR", "NRB"), "B 2 x 7; A 1 x 12");
}

// ----------------------------------------------------------------- voucher and handover note

TEST_F(AvzGenerareTest, VoucherOfTheMaterialsOncePerNote) {
    receipt("R1", "S1", "A", "4", "12");
    receipt("R2", "S1", "A", "10", "15");
    receipt("R3", "S1", "B", "10", "3");
    note("N1", "Client Avz", {"Produs:3", "B:1"});
    const QString m =
        db().scalar("select mesaj from o_generare_bc_din_avz_c(:d, 'AVZ_C', 'N1', 'QIR')", {{"d", kData}}).asString();
    const QString bc = madeFrom("BC", "N1");
    ASSERT_FALSE(bc.isEmpty());
    EXPECT_EQ(m, "S-a generat si operat BC-ul " + bc + " in magazia S1");
    // the materials of 3 products, FIFO over the lots, operated
    EXPECT_EQ(lines("BC", bc), "A 6 x 0; B 3 x 0");
    EXPECT_EQ(db().scalar("select string_agg(nr_doc_i || '=' || trim_scale(cant), ',' order by nr_doc_i) "
                          "from doc_poz_stoc where tip_doc_e = 'BC' and nr_doc_e = :n",
                          {{"n", bc}})
                  .asString(),
              "R1=4,R2=2,R3=3");
    // once per note
    try {
        db().scalar("select mesaj from o_generare_bc_din_avz_c(:d, 'AVZ_C', 'N1', 'QIR')", {{"d", kData}});
        ADD_FAILURE() << "a second voucher";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), "Bonul de consum din aviz a fost deja emis: BC " + bc);
        EXPECT_EQ(e.sqlState(), "QR001");
    }
    // and the handover note is refused after it
    try {
        db().scalar("select mesaj from o_generare_np_bc_din_avz_c(:d, 'AVZ_C', 'N1', 'QIR')", {{"d", kData}});
        ADD_FAILURE() << "a handover note after the voucher";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), "Bonul de consum din aviz a fost deja emis: BC " + bc);
    }
    EXPECT_EQ(count("select count(*) from doc_creare where tip_doc = 'NP' and nr_doc_sursa = 'N1'"), 0);
}

TEST_F(AvzGenerareTest, HandoverNoteAtTheValueItsMaterialsLeftWith) {
    receipt("R1", "S1", "A", "4", "12");
    receipt("R2", "S1", "A", "10", "15");
    receipt("R3", "S1", "B", "10", "3");
    note("N1", "Client Avz", {"Produs:3"});
    const QString m =
        db().scalar("select mesaj from o_generare_np_bc_din_avz_c(:d, 'AVZ_C', 'N1', 'QIR')", {{"d", kData}})
            .asString();
    const QString bc = madeFrom("BC", "N1");
    const QString np = madeFrom("NP", "N1");
    EXPECT_EQ(m, "S-a generat si operat NP-ul " + np + " si BC-ul " + bc + " in magazia S1");
    // 4 x 12 + 2 x 15 + 3 x 3 = 87 for 3 products: 29 each
    EXPECT_EQ(lines("NP", np), "Produs 3 x 29");
    EXPECT_EQ(head("2026-11-02", "NP", np, "data_stoc").isEmpty(), false);
    // the note then discharges the products the handover note brought in
    discharge("N1");
    EXPECT_EQ(takes("N1", 1), QStringList({np + "/1=3"}));
    try {
        db().scalar("select mesaj from o_generare_np_bc_din_avz_c(:d, 'AVZ_C', 'N1', 'QIR')", {{"d", kData}});
        ADD_FAILURE() << "a second handover note";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), "Nota de predare din aviz a fost deja emisa: NP " + np);
    }
}

TEST_F(AvzGenerareTest, HandoverNoteCountsALotMadeByAReturnAtItsValue) {
    // B's only lot is made by a return line of no origin: worth the entry price 7, sold at 30
    db().execCommand("update articol set pret_intrare_lei = 7 where articol = 'B'");
    note("RB", "Client Avz", {"B:-3"});
    discharge("RB");
    receipt("R1", "S1", "A", "10", "12");
    note("N1", "Client Avz", {"Produs:1"});
    db().scalar("select mesaj from o_generare_np_bc_din_avz_c(:d, 'AVZ_C', 'N1', 'QIR')", {{"d", kData}});
    const QString bc = madeFrom("BC", "N1");
    EXPECT_EQ(db().scalar("select string_agg(s.nr_doc_i || '=' || trim_scale(s.cant), ',' order by s.nr_doc_i) "
                          "from doc_poz_stoc s where s.tip_doc_e = 'BC' and s.nr_doc_e = :n",
                          {{"n", bc}})
                  .asString(),
              "R1=2,RB=1");
    // 2 x 12 + 1 x 7
    EXPECT_EQ(lines("NP", madeFrom("NP", "N1")), "Produs 1 x 31");
}

TEST_F(AvzGenerareTest, RefusalsWriteNothing) {
    receipt("R1", "S1", "A", "10", "12");
    note("N1", "Client Avz", {"A:1"}); // no finished product
    note("N2", "Client Avz", {"Produs:1"});
    db().execCommand("update doc set data_anulare = now() where nr_doc = 'N2'");
    note("N3", "Client Avz", {"Produs:1"});
    db().execCommand("update doc set magazie_sursa = null where nr_doc = 'N3'");
    struct Case {
        const char* nr;
        const char* fn;
        const char* text;
    };
    for (const Case& c : std::vector<Case>{
             {"N1", "o_generare_bc_din_avz_c", "Avizul nu are produse finite cu structura, nu se genereaza BC"},
             {"N1", "o_generare_np_bc_din_avz_c",
              "Avizul nu are produse finite cu structura, nu se genereaza NP si BC"},
             {"N2", "o_generare_bc_din_avz_c", "Document anulat, nu se opereaza in stoc"},
             {"N3", "o_generare_np_bc_din_avz_c", "Magazie necompletata, nu se opereaza in stoc"},
             {"N9", "o_generare_bc_din_avz_c", "Documentul AVZ_C N9 din 02.11.2026 nu exista."}}) {
        try {
            db().scalar(QString("select mesaj from %1(:d, 'AVZ_C', :n, 'QIR')").arg(c.fn), {{"d", kData}, {"n", c.nr}});
            ADD_FAILURE() << c.nr << " " << c.fn;
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), c.text) << c.nr << " " << c.fn;
        }
    }
    EXPECT_EQ(count("select count(*) from doc_creare where tip_doc in ('BC', 'NP') and tip_doc_sursa = 'AVZ_C'"), 0);
}

TEST_F(AvzGenerareTest, TwoOperatorsGetOneHandoverNoteAndOneRefusal) {
    receipt("R1", "S1", "A", "10", "12");
    receipt("R3", "S1", "B", "10", "3");
    note("N1", "Client Avz", {"Produs:2"});
    auto holder = newConnection();
    auto other = newConnection();
    const int otherPid = backendPid(*other);
    const QString sql = "select mesaj from o_generare_np_bc_din_avz_c('2026-11-02', 'AVZ_C', 'N1', 'QIR')";
    holder->execCommand("begin");
    holder->exec(sql);
    SessionThread second([&] { other->exec(sql); });
    EXPECT_TRUE(waitsForLock(db(), otherPid, second.finished()));
    holder->execCommand("commit");
    const std::optional<QString> err = second.join();
    ASSERT_TRUE(err.has_value());
    EXPECT_EQ(*err, "Nota de predare din aviz a fost deja emisa: NP " + madeFrom("NP", "N1"));
    EXPECT_EQ(count("select count(*) from doc_creare where tip_doc = 'NP' and nr_doc_sursa = 'N1'"), 1);
    EXPECT_EQ(count("select count(*) from doc_creare where tip_doc = 'BC' and nr_doc_sursa = 'N1'"), 1);
    // what is left of the materials: 10 - 4 of A, 10 - 2 of B
    EXPECT_EQ(db().scalar("select trim_scale(o_stoc_lot_sold('2026-11-01', 'NIR', 'R1', 1))").asString(), "6");
}

// Every document made from a note locks the note first: the first
// operator's transaction is held open, the second is seen waiting for the
// note, then finds what the first made and is refused with its own text.
TEST_F(AvzGenerareTest, EveryGenerationFromANoteLocksTheNoteFirst) {
    struct Case {
        const char* note;
        QStringList lines; // of the note, whose destination is D1
        bool discharged; // the note operated before both generations
        const char* call; // "{s}": the session (1 or 2), naming its own target
        const char* made; // the documents made from the note: 1 after both
        const char* refusal; // the second's refusal, read once the first is stored
    };
    const std::vector<Case> cases{
        {"GN",
         {"A:4"},
         true,
         "select o_gen_generare_nir('2026-11-02', 'NIR', 'NR{s}', 'D1', 'QIR', 'QIR', '2026-11-02', 'AVZ_C', 'GN');"
         "select o_stoc_scad('2026-11-02', 'NIR', 'NR{s}')",
         "select count(*) from doc where tip_doc = 'NIR' and nr_doc_baza = 'GN'",
         "select 'Documentul AVZ_C GN a fost deja asociat NIR-ului ' || nr_doc || ' din 02.11.2026!' from doc "
         "where tip_doc = 'NIR' and nr_doc_baza = 'GN'"},
        {"GB",
         {"Produs:2"},
         false,
         "select mesaj from o_generare_bc_din_avz_c('2026-11-02', 'AVZ_C', 'GB', 'QIR')",
         "select count(*) from doc where tip_doc = 'BC' and nr_doc_baza = 'GB'",
         "select 'Bonul de consum din aviz a fost deja emis: BC ' || nr_doc from doc where tip_doc = 'BC' "
         "and nr_doc_baza = 'GB'"},
        {"GT",
         {"A:4"},
         false,
         "select mesaj from o_generare_bt_nir_din_factci('2026-11-02', 'AVZ_C', 'GT', 'QIR')",
         "select count(*) from doc where tip_doc = 'BT' and nr_doc_baza = 'GT'",
         "select 'Bonul de transfer pentru magazia D1 a fost deja emis'"},
        {"GR",
         {"A:4"},
         true,
         "select o_fact_copiere_doc_rosu_negru('2026-11-02', 'AVZ_C', 'RO{s}', '2026-11-02', 'AVZ_C', 'GR', 'QIR', "
         "null, true)",
         "select count(*) from doc where tip_doc = 'AVZ_C' and nr_doc_baza = 'GR'",
         "select 'Avizul GR din 02.11.2026 este deja stornat: pozitia 1 (A) ar fi stornata cu 8, peste cantitatea "
         "ei (4)!'"},
    };
    receipt("R1", "S1", "A", "20", "12");
    receipt("R3", "S1", "B", "10", "3");
    db().execCommand("insert into magazie (magazie, den_magazie) values ('D1', 'Dest')");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.note);
        note(k.note, "Client Avz", k.lines);
        db().execCommand("update doc set magazie_dest = 'D1' where nr_doc = :n", {{"n", QString(k.note)}});
        if (k.discharged) discharge(k.note);
        auto holder = newConnection();
        auto other = newConnection();
        const int otherPid = backendPid(*other);
        auto forSession = [&](int n) { return QString::fromUtf8(k.call).replace("{s}", QString::number(n)); };
        holder->execCommand("begin");
        holder->execScript(forSession(1));
        SessionThread second([&] { other->execScript(forSession(2)); });
        EXPECT_TRUE(waitsForLock(db(), otherPid, second.finished())) << "the second did not wait for the note";
        holder->execCommand("commit");
        const std::optional<QString> err = second.join();
        EXPECT_EQ(err, std::optional<QString>(db().scalar(k.refusal).asString()));
        EXPECT_EQ(count(k.made), 1);
    }
    // A left the source once per note: 4 each for the receipt's, the
    // transfer's and the red-copied note, 2 x 2 for the voucher's products
    EXPECT_EQ(db().scalar("select trim_scale(o_stoc_lot_sold('2026-11-01', 'NIR', 'R1', 1))").asString(), "4");
}

// The goods of a note with a destination leave its warehouse once: by the
// note's own discharge (then "Emitere NIR") or by the transfer. The transfer
// of a discharged note is refused, and so is the discharge of a note whose
// transfer was made, by every road; so is the transfer of an invoice made
// from notes, whose notes carry the stock.
TEST_F(AvzGenerareTest, TheGoodsLeaveTheSourceOnceByTheNoteOrByItsTransfer) {
    receipt("R1", "S1", "A", "10", "12");
    db().execCommand("insert into magazie (magazie, den_magazie) values ('D1', 'Dest')");
    struct Case {
        const char* nr; // a note of A:2 into D1
        bool discharged; // the note operated first
        bool transfer; // its transfer made first
        const char* call; // then refused ({n}: the note)
        const char* text; // {bt}: the transfer's number
    };
    const std::vector<Case> cases{
        {"T1", true, false, "select mesaj from o_generare_bt_nir_din_factci('2026-11-02', 'AVZ_C', '{n}', 'QIR')",
         "Documentul AVZ_C T1 din 02.11.2026 este operat in stoc, marfa a iesit deja din magazia S1: pentru magazia "
         "destinatie emiteti NIR"},
        {"T2", false, true, "select o_stoc_scad_aviz('2026-11-02', 'AVZ_C', '{n}', 'QIR')",
         "Marfa a iesit din magazia S1 prin bonul de transfer BT {bt} din 02.11.2026 emis din document, nu se "
         "opereaza in stoc"},
        {"T3", false, true, "select o_stoc_scad('2026-11-02', 'AVZ_C', '{n}')",
         "Marfa a iesit din magazia S1 prin bonul de transfer BT {bt} din 02.11.2026 emis din document, nu se "
         "opereaza in stoc"},
        {"T4", false, true,
         "select o_stoc_scad_oferta_stoc('2026-11-02', 'AVZ_C', '{n}'); "
         "update tmp_ofertafifo set cant_propusa = 2; select o_stoc_scad_oferta()",
         "Marfa a iesit din magazia S1 prin bonul de transfer BT {bt} din 02.11.2026 emis din document, nu se "
         "opereaza in stoc"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.nr);
        const QString nr = k.nr;
        note(nr, "Client Avz", {"A:2"});
        db().execCommand("update doc set magazie_dest = 'D1' where nr_doc = :n", {{"n", nr}});
        if (k.discharged) discharge(nr);
        if (k.transfer)
            EXPECT_TRUE(db().scalar("select mesaj from o_generare_bt_nir_din_factci(:d, 'AVZ_C', :n, 'QIR')",
                                    {{"d", kData}, {"n", nr}})
                            .asString()
                            .startsWith("S-a generat si operat bonul de transfer "));
        try {
            db().execScript(QString::fromUtf8(k.call).replace("{n}", nr));
            ADD_FAILURE() << "done twice";
        } catch (const DbError& e) {
            const QString bt =
                db().scalar("select nr_doc from doc where tip_doc = 'BT' and nr_doc_baza = :n", {{"n", nr}}).asString();
            EXPECT_EQ(e.message(), QString::fromUtf8(k.text).replace("{bt}", bt));
        }
        EXPECT_EQ(operated(nr), k.discharged);
        EXPECT_EQ(count(QString("select count(*) from doc where tip_doc = 'BT' and nr_doc_baza = '%1'").arg(nr)),
                  k.transfer ? 1 : 0);
    }
    // an invoice made from a note: the note carries the stock, no transfer
    note("T5", "Client Avz", {"A:2"});
    db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, magazie_sursa, magazie_dest, moneda, curs) "
                     "values (:d, 'FactCI', 'F5', 'QIR', 'S1', 'D1', 'Lei', 1)",
                     {{"d", kData}});
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) "
                     "values (:d, 'FactCI', 'F5', 1, 'A', 'BUC', 2, 30, 19)",
                     {{"d", kData}});
    db().scalar("select o_gen_link(:d, 'FactCI', 'F5', :d, 'AVZ_C', 'T5')", {{"d", kData}});
    try {
        db().scalar("select mesaj from o_generare_bt_nir_din_factci(:d, 'FactCI', 'F5', 'QIR')", {{"d", kData}});
        ADD_FAILURE() << "transfer of an invoice made from a note";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), "Se opereaza in stoc doar Avizul/Avizele din care provine Factura ");
    }
    discharge("T5");
    // the transfer's voucher stays while its receipt holds the goods in D1
    const QString bt = db().scalar("select nr_doc from doc where tip_doc = 'BT' and nr_doc_baza = 'T2'").asString();
    const QString nir = db().scalar("select nr_doc from doc where tip_doc = 'NIR' and nr_doc_baza = :b and "
                                    "tip_doc_baza = 'BT'",
                                    {{"b", bt}})
                            .asString();
    try {
        db().scalar("select o_stoc_scad_anul(:d, 'BT', :n)", {{"d", kData}, {"n", bt}});
        ADD_FAILURE() << "the transfer's voucher cancelled under its receipt";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), "Operatiune refuzata! Marfa a fost receptionata in magazia D1 prin NIR " + nir +
                                   " din 02.11.2026: anulati intai operarea in stoc a acestuia");
    }
    // A left S1 once per note: T1 and T5 by their discharge, T2 to T4 by their transfer into D1, at 12
    EXPECT_EQ(db().scalar("select string_agg(magazie_sursa || ' ' || q || ' ' || v, '; ' order by magazie_sursa) "
                          "from (select magazie_sursa, trim_scale(sum(cant_sold)) q, trim_scale(sum(cant_sold * pret)) v "
                          "from view_stoc_lot where articol = 'A' group by magazie_sursa) s")
                  .asString(),
              "D1 6 72; S1 0 0");
}

TEST_F(AvzGenerareTest, TheEditorsEntriesReportWhatTheDatabaseSays) {
    receipt("R1", "S1", "A", "10", "12");
    receipt("R3", "S1", "B", "10", "3");
    note("N1", "Client Avz", {"A:1"});
    note("N2", "Client Avz", {"Produs:1"});
    TfrmAVZ_C_& w = open("N1");
    ASSERT_TRUE(w.runMenuItem("Emitere BC din Aviz"));
    EXPECT_EQ(dialogs.takeLastMessage(),
              "BC nu a fost generat, eroare: Avizul nu are produse finite cu structura, nu se genereaza BC");
    w.runMenuItem("Emitere Transfer in Magazia Destinatie");
    EXPECT_EQ(dialogs.takeLastMessage(), "Magazie destinatie nu este completata");
    open("N2").runMenuItem("Emitere NP, BC");
    EXPECT_EQ(dialogs.takeLastMessage(), "S-a generat si operat NP-ul " + madeFrom("NP", "N2") + " si BC-ul " +
                                               madeFrom("BC", "N2") + " in magazia S1");
    // the older editor: " Emitere NIR" and "Emitere NP,BC"
    auto& older = editor<TfrmAVZ_C>();
    older.show({kData, "AVZ_C", "N1"}, OpenMode::Modeless);
    ASSERT_TRUE(older.runCommand(" Emitere NIR"));
    EXPECT_EQ(dialogs.takeLastMessage(), "Operati Avizul in Stoc!");
    older.runMenuItem("Emitere NP,BC");
    EXPECT_EQ(dialogs.takeLastMessage(), "Avizul nu are produse finite cu structura, nu se genereaza NP si BC");
}

} // namespace

namespace {

// Every entry of both editors on a demo note reaches its window or function:
// none answers that a window is not available. The entries that talk to
// outside services (EDI, logistics providers, couriers, the report service)
// have their own tests against fakes and are not run here.
TEST_F(AvzGenerareTest, EveryEntryOfBothEditorsIsAvailable) {
    const Result demo = db().exec("select data_doc, nr_doc from doc where tip_doc = 'AVZ_C' order by data_doc, nr_doc "
                                  "limit 1");
    ASSERT_EQ(demo.rowCount(), 1);
    const DocumentKey k{demo.value(0, 0).asDate(), "AVZ_C", demo.value(0, 1).asString()};
    const QStringList outside{"Trimite", "EDI",    "DocProcess", "Ext Stoc", "Externalizare",    "DSV",
                              "AWB",     "Curier", "Print",      "Preview",  "DeclConformitate", "Vizualizare",
                              "Awb",     "Fan",    "Cargus"};
    auto runsOutside = [&](const QString& caption) {
        for (const QString& o : outside)
            if (caption.contains(o, Qt::CaseInsensitive)) return true;
        return false;
    };
    QStringList unavailable;
    QStringList run;
    auto everyEntry = [&](TfrmAVZ_C_& w) {
        for (const QString& c : w.commandCaptions()) {
            if (runsOutside(c)) continue;
            w.show(k, OpenMode::Modeless);
            dialogs.messages.clear();
            w.runCommand(c);
            run << c;
            for (const QString& m : dialogs.messages)
                if (m.contains("nu este disponibil")) unavailable << c + ": " + m;
        }
        for (const QString& c : w.menuCaptions()) {
            if (runsOutside(c)) continue;
            w.show(k, OpenMode::Modeless);
            dialogs.messages.clear();
            w.runMenuItem(c);
            run << c;
            for (const QString& m : dialogs.messages)
                if (m.contains("nu este disponibil")) unavailable << c + ": " + m;
        }
    };
    everyEntry(editor<TfrmAVZ_C_>());
    everyEntry(editor<TfrmAVZ_C>());
    EXPECT_TRUE(unavailable.isEmpty()) << unavailable.join("\n").toStdString();
    for (const char* c :
         {"Emitere NIR", " Emitere NIR", "Emitere BC din Aviz", "Emitere NP, BC", "Emitere NP,BC", "&Copiere Aviz",
          "Copiere Aviz in &Rosu", "Generare Aviz de Retur pe Loturi", "Corectare cantitate pe o pozitie din aviz",
          "Reoperare in stoc a unei pozitii din aviz", "Lista Facturi Emise", "&Generare Aviz din Comanda Client",
          "Generare Aviz din Istoric Vanzari", "Operare Stoc Baxare"})
        EXPECT_TRUE(run.contains(c)) << c;
}

} // namespace
