// A delivery note's lines from the items a consignor left for a tender (the
// tender's code is the note's warehouse), and from what the receipts made for
// a client order brought into a reservation warehouse. Each generation locks
// its source first: two operators get one note line and one refusal. Every
// test ends with the ledger check.
#include "delivery/AvzFixture.h"
#include "delivery/lines/AvzLinesFrom.h"
#include "support/OperatorSteps.h"
#include "support/SessionWait.h"

using namespace qir;
using namespace qir::test;

namespace {

// Runs the functions that turn tender items into note lines, through the editor's menu and
// directly in SQL. A list of the items a note may take is made for the session, the operator's
// ticks set `selectat` on its rows, and the generation writes the ticked ones to `doc_poz` and
// marks their exit on `licitatie_articol`. That exit mark keeps an item out of later lists and
// makes a second generation refuse it. The list has to exist before anything can be ticked. The
// reservation tests build on the same setup and add an order with its reserved stock.
class AvzLicitatiiTest : public AvzTest {
protected:
    void SetUp() override {
        AvzTest::SetUp();
        db().execScript(R"(
insert into magazie (magazie, den_magazie, data_licitatie) values ('L1', 'Licitatia 1', '2026-10-01'),
  ('L2', 'Licitatia 2', '2026-10-08');
insert into licitatie_articol (licitatie, nr_contract, articol, autor, deponent, pret_adjudecat_deponent,
                               comision_deponent)
values ('L1', 'C1', 'A', 'Pictor', 'Client Avz', 100, 10),
       ('L1', 'C1', 'B', 'Grafician', 'Client Avz', 50.5, 5),
       ('L1', 'C2', 'A', 'Pictor', 'Client Stoc', 70, 7),
       ('L2', 'C3', 'A', 'Pictor', 'Client Avz', 80, 8);
)");
        // Stock in L1 for both items of Client Avz. The receipts' 40 and 20 differ from the
        // awarded 100 and 50.5, so a line's price shows which of the two it came from.
        receipt("R1", "L1", "A", "2", "40");
        receipt("R2", "L1", "B", "1", "20");
    }
    // The session's tender list of the note, as the editor makes it (the
    // report period from 2011 to today first).
    static void makeList(Connection& c, const QString& nr) {
        c.execCommand("update data_list set data_incep = date '2011-01-01', data_sf = current_date");
        // The list belongs to the session of the connection that makes it, so the ticking and the
        // generation must run on this same connection.
        c.scalar("select o_licitatie_lista(:d, 'AVZ_C', :n)", {{"d", kData}, {"n", nr}});
    }
    // A note without lines gives an empty string, which the tests use to show that nothing was
    // written.
    QString lines(const QString& nr) {
        return db()
            .scalar("select string_agg(scv || ':' || articol || ' ' || trim_scale(cant) || ' x ' || trim_scale(pret), "
                    "'; ' order by scv) from doc_poz where tip_doc = 'AVZ_C' and nr_doc = :n",
                    {{"n", nr}})
            .asString();
    }
    // "licitatie articol deponent" of the session's list, in its order.
    QStringList offered(Dataset& ds) {
        QStringList out;
        for (int i = 0; i < ds.recordCount(); ++i) {
            ds.moveTo(i);
            out << ds.asString("licitatie") + " " + ds.asString("articol") + " " + ds.asString("deponent");
        }
        return out;
    }
    // Goes by the article alone, which is enough while the list holds one partner's items of one
    // tender. It returns at the first match because moving on would leave the row being edited. A
    // missing article fails the test but lets it run on.
    void tick(Dataset& ds, const QString& articol) {
        for (int i = 0; i < ds.recordCount(); ++i) {
            ds.moveTo(i);
            if (ds.asString("articol") != articol) continue;
            ds.edit();
            ds.setValue("selectat", Value(true));
            return; // left in edit: "Ok" posts it
        }
        ADD_FAILURE() << "no item " << articol.toStdString();
    }
    // Any null among the three exit columns makes the whole concatenation null, so an item that
    // has not left gives an empty string. The consignor is part of the key because L1 holds
    // article A twice, for Client Avz and for Client Stoc.
    QString exitOf(const QString& licitatie, const QString& articol, const QString& deponent = "Client Avz") {
        return db()
            .scalar("select coalesce(tip_doc_iesire || ' ' || nr_doc_iesire || '/' || scv_doc_iesire, '') "
                    "from licitatie_articol where licitatie = :l and articol = :a and deponent = :p",
                    {{"l", licitatie}, {"a", articol}, {"p", deponent}})
            .asString();
    }
};

// The demo's tender: its note offers the foundation's items, none of the other consignor.
TEST_F(AvzTest, TheDemoTendersNoteOffersItsConsignorsItems) {
    QStringList shown;
    // The handler plays the operator at the list window: it reads the rows and returns the
    // window's result. Rejecting it leaves the demo note without new lines.
    lists["TfrmDoc_sursa_licitatie_client"] = [&](Form& f) {
        Dataset& ds = dynamic_cast<TfrmDoc_sursa_licitatie_client&>(f).dsDoc_sursa();
        for (int i = 0; i < ds.recordCount(); ++i) {
            ds.moveTo(i);
            shown << ds.asString("licitatie") + " " + ds.asString("deponent") + " " + ds.asString("autor");
        }
        return int(QDialog::Rejected);
    };
    auto& w = editor();
    w.show({QDate(2026, 11, 20), "AVZ_C", "LIC00001"}, OpenMode::Modeless);
    ASSERT_EQ(w.key().nrDoc, "LIC00001");
    ASSERT_TRUE(w.runMenuItem("Generare Aviz din Licitatii"));
    EXPECT_EQ(shown, QStringList({"LIC1 FUNDATIA CULTURALA ARMONIA Ion Creanga",
                                  "LIC1 FUNDATIA CULTURALA ARMONIA Mihai Eminescu",
                                  "LIC1 FUNDATIA CULTURALA ARMONIA Lucian Blaga"}));
    // LIC1 has four items with an article while the list showed three, so the list did leave one
    // out.
    EXPECT_EQ(
        db().scalar("select count(*) from licitatie_articol where licitatie = 'LIC1' and articol is not null").asInt(),
        4);
}

TEST_F(AvzLicitatiiTest, TheNoteTakesTheTickedItemsOfItsPartnerInItsTender) {
    note("N1", "Client Avz", {}, "Urmeaza factura", "L1");
    QStringList shown;
    lists["TfrmDoc_sursa_licitatie_client"] = [&](Form& f) {
        auto& t = dynamic_cast<TfrmDoc_sursa_licitatie_client&>(f);
        shown = offered(t.dsDoc_sursa());
        // Only B is ticked although A is offered too, so the single line expected below also shows
        // that unticked items stay behind.
        tick(t.dsDoc_sursa(), "B");
        EXPECT_TRUE(clickButton(f, "Ok"));
        return f.result();
    };
    TfrmAVZ_C_& w = open("N1");
    ASSERT_TRUE(w.runMenuItem("Generare Aviz din Licitatii"));
    // the partner's items of the note's tender that have not left, none of another partner or tender
    EXPECT_EQ(shown, QStringList({"L1 A Client Avz", "L1 B Client Avz"}));
    // 50.5 is B's `pret_adjudecat_deponent`, neither its commission of 5 nor the receipt's 20.
    EXPECT_EQ(lines("N1"), "1:B 1 x 50.5");
    EXPECT_EQ(w.lines().recordCount(), 1);
    EXPECT_EQ(exitOf("L1", "B"), "AVZ_C N1/1");
    // the report period was set from 1 January 2011 to today
    EXPECT_EQ(db().scalar("select data_incep || ' ' || (data_sf = current_date) from data_list").asString(),
              "2011-01-01 true");

    // the item gone is not offered again; closing the window generates nothing
    lists["TfrmDoc_sursa_licitatie_client"] = [&](Form& f) {
        shown = offered(dynamic_cast<TfrmDoc_sursa_licitatie_client&>(f).dsDoc_sursa());
        return int(QDialog::Rejected);
    };
    w.runMenuItem("Generare Aviz din Licitatii");
    EXPECT_EQ(shown, QStringList({"L1 A Client Avz"}));
    EXPECT_EQ(lines("N1"), "1:B 1 x 50.5");
    // "Ok" without a tick: the function finds nothing to write
    lists["TfrmDoc_sursa_licitatie_client"] = [](Form& f) {
        EXPECT_TRUE(clickButton(f, "Ok"));
        return f.result();
    };
    w.runMenuItem("Generare Aviz din Licitatii");
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("|").toStdString();
    EXPECT_EQ(lines("N1"), "1:B 1 x 50.5");

    // the note discharged from the tender's warehouse: it leaves at the lot's value
    db().scalar("select o_stoc_scad_aviz(:d, 'AVZ_C', 'N1', 'QIR')", {{"d", kData}});
    EXPECT_EQ(takes("N1", 1), QStringList({"R2/1=1"}));
    // a deleted exit line gives the item back to the tender
    db().scalar("select o_stoc_scad_anul(:d, 'AVZ_C', 'N1')", {{"d", kData}});
    // The discharge is undone first, so the line is deleted from a note no longer operated in
    // stock.
    db().execCommand("delete from doc_poz where tip_doc = 'AVZ_C' and nr_doc = 'N1'");
    EXPECT_EQ(exitOf("L1", "B"), "");
}

TEST_F(AvzLicitatiiTest, TheDatabaseRefusesWhatTheListDoesNotOffer) {
    note("N1", "Client Avz", {}, "Urmeaza factura", "L1");
    // N2 gets a line of its own so that it has something to discharge before the cases run.
    note("N2", "Client Avz", {"A:1"}, "Urmeaza factura", "L1");
    struct Case {
        const char* why;
        const char* sql; // run after the list of N1 is made
        const char* note;
        QString refusal;
    };
    // In the first case the partner's own A is ticked beside the foreign row, so finding no lines
    // afterwards shows that one bad row stops the whole generation, not just itself.
    const QList<Case> cases{
        {"an item of another partner slipped into the list",
         "update temp_doc_sursa_licitatie set selectat = true where session_key = qir_session_key() and articol = 'A';"
         "insert into temp_doc_sursa_licitatie (id, licitatie, articol, deponent, selectat) "
         "select id, licitatie, articol, deponent, true from licitatie_articol where deponent = 'Client Stoc'",
         "N1", "Articolul A nu este in licitatia avizului sau nu este al partenerului avizului"},
        {"a discharged note", "update temp_doc_sursa_licitatie set selectat = true where articol = 'A'", "N2",
         "Avizul este operat in stoc sau anulat, nu se genereaza pozitii"},
    };
    db().scalar("select o_stoc_scad_aviz(:d, 'AVZ_C', 'N2', 'QIR')", {{"d", kData}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The list comes before the case's statements, since these tick and extend the rows it
        // creates.
        makeList(db(), c.note);
        db().execScript(c.sql);
        try {
            db().scalar("select o_gen_generare_factfi_licitatii(:d, 'AVZ_C', :n)", {{"d", kData}, {"n", c.note}});
            ADD_FAILURE() << "written";
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), c.refusal);
        }
        EXPECT_EQ(lines("N1"), "");
        // The refused item must also stay without an exit, otherwise it would be lost to later
        // notes though no line carries it.
        EXPECT_EQ(exitOf("L1", "A"), "");
    }
}

TEST_F(AvzLicitatiiTest, TwoOperatorsTickingOneItemGetOneLineAndOneRefusal) {
    note("N1", "Client Avz", {}, "Urmeaza factura", "L1");
    note("N2", "Client Avz", {}, "Urmeaza factura", "L1");
    auto holder = newConnection();
    auto other = newConnection();
    // Separate session keys keep the two operators' lists apart. The `false` makes the setting
    // last for the session instead of ending with the transaction.
    holder->scalar("select set_config('qir.session_key', 'unu', false)");
    other->scalar("select set_config('qir.session_key', 'doi', false)");
    // Read before the thread starts, because that connection is then busy with the blocked call.
    const int otherPid = backendPid(*other);
    // Both lists are made and ticked before either transaction generates, so both operators start
    // from A as still available.
    for (auto* c : {holder.get(), other.get()}) {
        const QString nr = c == holder.get() ? "N1" : "N2";
        makeList(*c, nr);
        c->execCommand("update temp_doc_sursa_licitatie set selectat = true "
                       "where session_key = qir_session_key() and articol = 'A'");
    }
    // The open transaction keeps the first operator's locks until the commit, which gives the
    // second something to wait for.
    holder->execCommand("begin");
    EXPECT_EQ(holder->scalar("select o_gen_generare_factfi_licitatii(:d, 'AVZ_C', 'N1')", {{"d", kData}}).asInt(), 1);
    SessionThread second([&] {
        other->scalar("select o_gen_generare_factfi_licitatii(:d, 'AVZ_C', 'N2')", {{"d", kData}});
    });
    // Seeing the wait before committing proves that the two calls really overlapped. Without it
    // the second could simply have run after the first and been refused all the same.
    EXPECT_TRUE(waitsForLock(db(), otherPid, second.finished()));
    holder->execCommand("commit");
    const std::optional<QString> err = second.join();
    ASSERT_TRUE(err.has_value());
    // The text names N1, so the second call judged the item by what the first had committed, not
    // by its own older list.
    EXPECT_EQ(*err, "Articolul A din licitatia L1 a iesit deja cu AVZ_C N1 din 02.11.2026");
    EXPECT_EQ(lines("N1"), "1:A 1 x 100");
    EXPECT_EQ(lines("N2"), "");
    EXPECT_EQ(exitOf("L1", "A"), "AVZ_C N1/1");
}

// --- the order's rest from a reservation warehouse ------------------------------------------

class AvzRezervareTest : public AvzLicitatiiTest {
protected:
    void SetUp() override {
        AvzLicitatiiTest::SetUp();
        db().execScript(R"(
insert into magazie (magazie, den_magazie, da_nu_magazie_rezervare) values ('RZ', 'Rezervari', true);
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, magazie_sursa, moneda, curs)
values ('2026-10-05', 'Cmd_C', 'K1', 'QIR', 'Client Avz', 'S1', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values
  ('2026-10-05', 'Cmd_C', 'K1', 1, 'A', 'BUC', 8, 20, 19),
  ('2026-10-05', 'Cmd_C', 'K1', 2, 'B', 'BUC', 2, 9, 19);
)");
        // Five pieces of A are reserved against the eight ordered, and none of B, so the stock
        // limits the delivery. The receipt's 12 differs from the order's price of 20.
        receipt("R3", "RZ", "A", "5", "12");
    }
    // Takes the connection as a parameter so that the call can also run inside another operator's
    // open transaction. A refusal comes out as a `DbError`.
    QString fromReservation(Connection& c, const QString& nr) {
        return c
            .scalar("select o_gen_generare_avz_c_din_nir_rezervat('2026-10-05', 'Cmd_C', 'K1', :d, 'AVZ_C', :n)",
                    {{"d", kData}, {"n", nr}})
            .asString();
    }
    QString rest() {
        return db()
            .scalar("select string_agg(scv || '=' || trim_scale(cant_rest), ' ' order by scv) from view_cmdc_poz_rest "
                    "where tip_doc = 'Cmd_C' and nr_doc = 'K1'")
            .asString();
    }
};

TEST_F(AvzRezervareTest, TheOrdersRestWithinTheReservedStockIsDeliveredAndDischarged) {
    note("N1", "Client Avz", {}, "Urmeaza factura", "RZ");
    note("N2", "Client Avz", {}, "Urmeaza factura", "S1");
    EXPECT_EQ(fromReservation(db(), "N1"), "true");
    // A within the 5 reserved, B has none there
    EXPECT_EQ(lines("N1"), "1:A 5 x 20");
    // No separate discharge is called here: the generation itself operates the note in stock.
    EXPECT_TRUE(operated("N1"));
    EXPECT_EQ(takes("N1", 1), QStringList({"R3/1=5"}));
    // A's rest falls from 8 to 3, while B keeps its 2.
    EXPECT_EQ(rest(), "1=3 2=2");
    // The note is tied to its source order by exactly one row.
    EXPECT_EQ(db().scalar("select count(*) from doc_creare where tip_doc = 'AVZ_C' and nr_doc = 'N1' "
                          "and tip_doc_sursa = 'Cmd_C' and nr_doc_sursa = 'K1'")
                  .asInt(),
              1);
    // N1 is refused because the first call already discharged it, N2 because its warehouse S1 is
    // an ordinary one.
    const QList<QPair<QString, QString>> refusals{
        {"N1", "Avizul este operat in stoc sau anulat, nu se genereaza pozitii"},
        {"N2", "Magazia avizului nu este o magazie de rezervare"}};
    for (const auto& [nr, text] : refusals) {
        try {
            fromReservation(db(), nr);
            ADD_FAILURE() << nr.toStdString();
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), text);
        }
    }
    EXPECT_EQ(lines("N2"), "");
}

TEST_F(AvzRezervareTest, TwoNotesFromOneOrderGetTheReservedStockOnce) {
    note("N1", "Client Avz", {}, "Urmeaza factura", "RZ");
    note("N2", "Client Avz", {}, "Urmeaza factura", "RZ");
    auto holder = newConnection();
    auto other = newConnection();
    const int otherPid = backendPid(*other);
    holder->execCommand("begin");
    // Takes all five reserved pieces, but the transaction stays open, so the second operator
    // cannot yet count on them or rule them out.
    fromReservation(*holder, "N1");
    SessionThread second([&] { fromReservation(*other, "N2"); });
    EXPECT_TRUE(waitsForLock(db(), otherPid, second.finished()));
    holder->execCommand("commit");
    const std::optional<QString> err = second.join();
    ASSERT_TRUE(err.has_value());
    // After the commit the order still has a rest of 3 for A, but the reserved stock is 0, so
    // nothing is left to deliver and the call fails instead of leaving an empty note behind as a
    // success.
    EXPECT_EQ(*err, "Nu exista cantitati rezervate de livrat!");
    EXPECT_EQ(lines("N1"), "1:A 5 x 20");
    EXPECT_EQ(lines("N2"), "");
    // The lot ends at 0 and the order's rest at 8 - 5 = 3. A double delivery would show in both
    // figures.
    EXPECT_EQ(db().scalar("select trim_scale(o_stoc_lot_sold('2026-11-01', 'NIR', 'R3', 1))").asString(), "0");
    EXPECT_EQ(rest(), "1=3 2=2");
}

} // namespace
