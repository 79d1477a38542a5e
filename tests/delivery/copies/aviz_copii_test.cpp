// Notes made from a note and corrections of a discharged note, driven from
// the editor as an operator: the copy and the red copy through the copy
// dialog (the proposal, the editor moving to the copy, the red copy giving
// back its own note's lots and never more than the note took out), the
// return by lots (the candidates, the typed quantities refused past what a
// lot gave, the lines at the returned line's price into the very lots, "AVIZE DIMINUATE" only for a full return, one
// return and one refusal for two operators) and the correction of one line
// lot by lot. Every test ends with the ledger check.
#include "delivery/AvzFixture.h"
#include "core/grid/GridWidget.h"
#include "delivery/copies/AvzCopies.h"
#include "support/RowCompare.h"
#include "support/SessionWait.h"
#include <QAction>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>

using namespace qir;
using namespace qir::test;

namespace {

// A decimal as the operator reads it: no trailing zeros.
inline QString plain(const Value& v) {
    QString s = v.isNull() ? QString() : v.asDecimal().toString();
    if (s.contains('.')) {
        while (s.endsWith('0')) s.chop(1);
        if (s.endsWith('.')) s.chop(1);
    }
    return s;
}

class AvzCopiiTest : public AvzTest {
protected:
    void discharge(const QString& nr) {
        ASSERT_EQ(db().scalar("select o_stoc_scad_aviz(:d, 'AVZ_C', :n, 'QIR')", {{"d", kData}, {"n", nr}}).asString(),
                  "S-a operat scaderea stocului");
    }
    QString lines(const QString& nr, const QDate& d = kData) {
        return db()
            .scalar("select string_agg(scv || ':' || articol || ' ' || trim_scale(cant) || ' x ' || trim_scale(pret) "
                    "|| coalesce(' <- ' || nr_doc_initial || '/' || scv_initial, ''), '; ' order by scv) "
                    "from doc_poz where data_doc = :d and tip_doc = 'AVZ_C' and nr_doc = :n",
                    {{"d", d}, {"n", nr}})
            .asString();
    }
    QStringList takesOf(const QString& nr, const QDate& d = kData) {
        QStringList out;
        const Result r =
            db().exec("select s.scv_e || ':' || s.nr_doc_i || '=' || trim_scale(s.cant) from doc_poz_stoc s "
                      "where s.data_doc_e = :d and s.tip_doc_e = 'AVZ_C' and s.nr_doc_e = :n "
                      "order by s.scv_e, s.nr_doc_i",
                      {{"d", d}, {"n", nr}});
        for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).asString();
        return out;
    }
    // Sets a work row's column as the operator does in the grid; the
    // database's refusal when the row is not accepted.
    QString typeIn(Dataset& ds, int row, const QString& col, const Value& v) {
        ds.moveTo(row);
        ds.edit();
        ds.setValue(col, v);
        try {
            ds.post();
        } catch (const DbError& e) {
            ds.cancel();
            return e.message();
        }
        return {};
    }
    int rowOf(Dataset& ds, const QString& col, const QString& value) {
        for (int i = 0; i < ds.recordCount(); ++i) {
            ds.moveTo(i);
            if (ds.asString(col) == value) return i;
        }
        return -1;
    }
};

// ----------------------------------------------------------------- copies

TEST_F(AvzCopiiTest, CopyAndRedCopyThroughTheDialog) {
    receipt("R1", "S1", "A", "10", "12", "L1");
    note("N1", "Client Avz", {"A:4"});
    discharge("N1");
    QString proposed;
    QDate proposedDate;
    QString typed;
    lists[QStringLiteral("TfrmCopiereAVZ_C")] = [&](Form& f) {
        auto& d = static_cast<TfrmCopiereAVZ_C&>(f);
        proposed = d.numarAviz()->text();
        proposedDate = d.dataAviz()->date();
        d.dataAviz()->setDate(kData);
        d.numarAviz()->setText(typed);
        return int(QDialog::Accepted);
    };
    TfrmAVZ_C_& w = open("N1");
    typed = "C1";
    ASSERT_TRUE(w.runMenuItem("&Copiere Aviz"));
    // the number proposed for today, the operator's warehouse and the operator
    EXPECT_EQ(proposedDate, QDate::currentDate());
    EXPECT_EQ(proposed,
              db().scalar("select vser_nr_doc from o_gen_calc_nr_doc('AVZ_C', 'QIR', 'S1', current_date)").asString());
    // the editor shows the copy: its lines, not discharged
    EXPECT_EQ(w.key().nrDoc, "C1");
    EXPECT_EQ(lines("C1"), "1:A 4 x 30");
    EXPECT_FALSE(operated("C1"));
    EXPECT_EQ(w.lines().recordCount(), 1);

    // the red copy of N1 reverses its lines and gives its lots back
    w.show({kData, "AVZ_C", "N1"}, OpenMode::Modeless);
    typed = "ROSU1";
    w.runMenuItem("Copiere Aviz in &Rosu");
    EXPECT_EQ(w.key().nrDoc, "ROSU1");
    EXPECT_EQ(lines("ROSU1"), "1:A -4 x 30 <- N1/1");
    EXPECT_EQ(headAvz("ROSU1", "nr_doc_baza"), "N1");
    discharge("ROSU1");
    EXPECT_EQ(takesOf("ROSU1"), QStringList({"1:R1=-4"}));
    EXPECT_EQ(db().scalar("select trim_scale(o_stoc_lot_sold(:d, 'NIR', 'R1', 1))", {{"d", kIntrare}}).asString(),
              "10");

    // an existing key: the database's text, the editor stays on the source
    w.show({kData, "AVZ_C", "N1"}, OpenMode::Modeless);
    typed = "C1";
    EXPECT_FALSE(w.runMenuItem("&Copiere Aviz"));
    EXPECT_EQ(w.key().nrDoc, "N1");
    EXPECT_EQ(count("select count(*) from doc where tip_doc = 'AVZ_C' and nr_doc = 'C1'"), 1);
}

// The copy and the red copy repeat the note's header and lines in every
// column but those listed.
TEST_F(AvzCopiiTest, TheCopiesRepeatEveryColumnButWhatTheyRenewOrReverse) {
    receipt("R1", "S1", "A", "10", "12", "L1");
    note("N1", "Client Avz", {"A:4"});
    db().execCommand("update doc set obs_txt = 'de copiat' where tip_doc = 'AVZ_C' and nr_doc = 'N1'");
    db().execCommand("update doc_poz set detaliu_articol = 'detaliu' where tip_doc = 'AVZ_C' and nr_doc = 'N1'");
    discharge("N1");
    QString typed;
    lists[QStringLiteral("TfrmCopiereAVZ_C")] = [&](Form& f) {
        auto& d = static_cast<TfrmCopiereAVZ_C&>(f);
        d.dataAviz()->setDate(kData);
        d.numarAviz()->setText(typed);
        return int(QDialog::Accepted);
    };
    struct Case {
        const char* entry;
        const char* nr;
        QStringList header, line;
    };
    // a new note: its key, id, the copying operator, and not discharged (the
    // source is)
    const QStringList renewed{"da_nu_scazut_total_stoc", "data_stoc", "doc_id", "nr_doc", "operator"};
    for (const Case& c : std::vector<Case>{
             {"&Copiere Aviz", "C1", renewed, {"nr_doc"}},
             // the red copy names the note it reverses (header and line) and
             // reverses the quantity, hence the totals
             {"Copiere Aviz in &Rosu",
              "ROSU1",
              renewed + QStringList{"data_doc_baza", "nr_doc_baza", "tip_doc_baza", "val_mon", "val_mon_marfa",
                                    "val_mon_tva"},
              {"cant", "data_doc_initial", "nr_doc", "nr_doc_initial", "scv_initial", "tip_doc_initial"}}}) {
        SCOPED_TRACE(c.entry);
        TfrmAVZ_C_& w = open("N1");
        typed = c.nr;
        ASSERT_TRUE(w.runMenuItem(c.entry));
        const QMap<QString, QString> head = differingColumns(db(), "doc", "tip_doc = 'AVZ_C' and nr_doc = 'N1'",
                                                             QString("tip_doc = 'AVZ_C' and nr_doc = '%1'").arg(c.nr));
        QStringList expected = c.header;
        expected.sort();
        EXPECT_EQ(head.keys(), expected) << describe(head).toStdString();
        const QMap<QString, QString> line =
            differingColumns(db(), "doc_poz", "tip_doc = 'AVZ_C' and nr_doc = 'N1' and scv = 1",
                             QString("tip_doc = 'AVZ_C' and nr_doc = '%1' and scv = 1").arg(c.nr));
        EXPECT_EQ(line.keys(), c.line) << describe(line).toStdString();
    }
}

TEST_F(AvzCopiiTest, TheOlderEditorsCopyDialogProposesOnEveryActivation) {
    receipt("R1", "S1", "A", "10", "12");
    note("N1", "Client Avz", {"A:2"});
    QStringList proposals;
    lists[QStringLiteral("TfrmCopiere_AVZ")] = [&](Form& f) {
        auto& d = static_cast<TfrmCopiere_AVZ&>(f);
        d.numarAviz()->setText("typed over");
        d.activate(); // back from another window: proposed again
        proposals << d.numarAviz()->text();
        d.numarAviz()->setText("V1");
        return int(QDialog::Accepted);
    };
    auto& older = editor<TfrmAVZ_C>();
    older.show({kData, "AVZ_C", "N1"}, OpenMode::Modeless);
    ASSERT_TRUE(older.runMenuItem("&Copiere Aviz"));
    EXPECT_EQ(proposals, QStringList({db().scalar("select vser_nr_doc from o_gen_calc_nr_doc('AVZ_C', 'QIR', 'S1', "
                                                  "current_date)")
                                          .asString()}));
    EXPECT_EQ(lines("V1", QDate::currentDate()), "1:A 2 x 30");
    EXPECT_EQ(older.key().nrDoc, "V1");
}

// The note's menu as the editors pop it up: the copies, the return and the
// list in the menu itself, the corrections of a line under "Alte Functiuni"
// (running from there); the older editor has the two copies only.
TEST_F(AvzCopiiTest, TheMenuPlacesTheCopiesReturnAndCorrections) {
    receipt("R1", "S1", "A", "10", "12");
    note("N1", "Client Avz", {"A:2"});
    discharge("N1");
    auto leaves = [](TfrmAVZ_C_& w, QMenu& m) {
        w.fillMenu(m);
        QStringList out;
        std::function<void(QMenu&, const QString&)> walk = [&](QMenu& menu, const QString& path) {
            for (QAction* a : menu.actions()) {
                const QString at = path.isEmpty() ? a->text() : path + " > " + a->text();
                if (a->menu())
                    walk(*a->menu(), at);
                else if (!a->isSeparator())
                    out << at;
            }
        };
        walk(m, {});
        return out;
    };
    TfrmAVZ_C_& w = open("N1");
    QMenu m;
    const QStringList shown = leaves(w, m);
    for (const char* e : {"&Copiere Aviz", "Copiere Aviz in &Rosu", "Generare Aviz de Retur pe Loturi",
                          "Alte Functiuni > Corectare cantitate pe o pozitie din aviz",
                          "Alte Functiuni > Reoperare in stoc a unei pozitii din aviz"})
        EXPECT_TRUE(shown.contains(QString::fromLatin1(e))) << e << "\n" << shown.join("\n").toStdString();
    EXPECT_FALSE(shown.contains("Corectare cantitate pe o pozitie din aviz"));
    EXPECT_EQ(shown.size(), w.menuCaptions().size());
    // the entry of the sub-menu opens the correction of the focused line
    for (QAction* a : m.actions())
        if (a->menu() && a->text() == "Alte Functiuni")
            for (QAction* e : a->menu()->actions())
                if (e->text() == "Corectare cantitate pe o pozitie din aviz") e->trigger();
    auto& c = form<TfrmCorectareCantitatePeOPozitieDinAvzC>();
    EXPECT_TRUE(c.isVisible());
    EXPECT_EQ(c.windowTitle(), "Corectare cantitate pe o pozitie din aviz");
    EXPECT_EQ(c.pScv, 1);
    EXPECT_EQ(c.pArticol, "A");
    EXPECT_EQ(c.pMag, "S1");

    auto& older = editor<TfrmAVZ_C>();
    older.show({kData, "AVZ_C", "N1"}, OpenMode::Modeless);
    QMenu mo;
    const QStringList olderShown = leaves(older, mo);
    EXPECT_TRUE(olderShown.contains("&Copiere Aviz"));
    EXPECT_TRUE(olderShown.contains("Copiere Aviz in &Rosu"));
    for (const QString& e : olderShown)
        EXPECT_FALSE(e.contains("Retur pe Loturi") || e.contains("pozitie din aviz")) << e.toStdString();
}

// ----------------------------------------------------------------- return by lots

class AvzReturTest : public AvzCopiiTest {
protected:
    void SetUp() override {
        AvzCopiiTest::SetUp();
        receipt("R1", "S1", "A", "5", "12", "L1");
        receipt("R2", "S1", "A", "10", "15", "L2");
        receipt("R3", "S1", "B", "10", "3", "L3");
        note("N1", "Client Avz", {"A:8", "B:2"}); // A: 5 of L1, 3 of L2
        discharge("N1");
        // not offered: another partner's, a cancelled one, one not discharged, one returned from already
        note("N2", "Client Stoc", {"B:1"});
        discharge("N2");
        note("N3", "Client Avz", {"B:1"});
        db().execCommand("update doc set data_anulare = now() where nr_doc = 'N3'");
        note("N4", "Client Avz", {"B:1"});
        note("N5", "Client Avz", {"B:1"});
        discharge("N5");
        note("N6", "Client Avz", {});
        db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, "
                         "data_doc_initial, tip_doc_initial, nr_doc_initial, scv_initial) values "
                         "(:d, 'AVZ_C', 'N6', 1, 'B', 'BUC', -1, 30, 19, :d, 'AVZ_C', 'N5', 1)",
                         {{"d", kData}});
        note("RET", "Client Avz", {});
    }
};

TEST_F(AvzReturTest, ReturnOfChosenLotsFromTheEditor) {
    TfrmAVZ_C_& w = open("RET");
    QStringList shown;
    QStringList refusals;
    lists[QStringLiteral("TfrmGenerareAvizDeReturPeLoturi")] = [&](Form& f) {
        auto& r = static_cast<TfrmGenerareAvizDeReturPeLoturi&>(f);
        Dataset& ds = r.dsRetur();
        for (int i = 0; i < ds.recordCount(); ++i) {
            ds.moveTo(i);
            shown << ds.asString("secventa") + ":" + ds.asString("articol") + " " + ds.asString("lot") + " " +
                         plain(ds.value("cant"));
        }
        const int l2 = rowOf(ds, "lot", "L2");
        refusals << typeIn(ds, l2, "cant_retur", Value(D("4"))) << typeIn(ds, l2, "cant_retur", Value(D("-1")));
        EXPECT_EQ(typeIn(ds, l2, "cant_retur", Value(D("2"))), "");
        // a pending edit stops the generation
        ds.edit();
        EXPECT_FALSE(r.genereaza());
        EXPECT_EQ(dialogs.takeLastMessage(), "Tastati Commit sau RollBack pentru cantitatea aleasa");
        ds.cancel();
        EXPECT_TRUE(r.genereaza());
        return int(QDialog::Rejected);
    };
    ASSERT_TRUE(w.runMenuItem("Generare Aviz de Retur pe Loturi"));
    auto& sel = form<TfrmSelectieAvizeDeRetur>();
    ASSERT_TRUE(sel.isVisible());
    Dataset& cand = sel.dsSelectie();
    QStringList offered;
    for (int i = 0; i < cand.recordCount(); ++i) {
        cand.moveTo(i);
        offered << cand.asString("nr_doc");
    }
    EXPECT_EQ(offered, QStringList({"N1"}));
    // OK with the tick pending: refused
    cand.moveTo(0);
    cand.edit();
    cand.setValue("selectat", true);
    sel.ok();
    EXPECT_EQ(dialogs.takeLastMessage(), "Tastati Commit sau RollBack pentru avizul selectat");
    cand.post();
    sel.ok();
    EXPECT_EQ(shown, QStringList({"1:A L1 5", "2:A L2 3", "3:B L3 2"}));
    EXPECT_EQ(refusals, QStringList({"Cantitatea returnata trebuie sa fie mai mica sau egala cu cant initiala!",
                                     "Cantitatea returnata trebuie sa fie pozitiva!"}));
    EXPECT_EQ(dialogs.takeLastMessage(), "Succes");
    // one line numbered by its lot's row, at the returned line's price, into that very lot
    EXPECT_EQ(lines("RET"), "2:A -2 x 30 <- N1/1");
    EXPECT_EQ(takesOf("RET"), QStringList({"2:R2=-2"}));
    EXPECT_EQ(headAvz("RET", "data_stoc").left(10), "2026-11-02");
    EXPECT_EQ(headAvz("RET", "da_nu_scazut_total_stoc"), "true");
    EXPECT_FALSE(headAvz("N1", "obs_txt").contains("AVIZE DIMINUATE"));
    // the editor shows the return's lines
    EXPECT_EQ(w.lines().recordCount(), 1);
    EXPECT_FALSE(w.header().isNull("data_stoc"));
    // the note has lines now: no second return into it
    w.runMenuItem("Generare Aviz de Retur pe Loturi");
    EXPECT_EQ(dialogs.takeLastMessage(), "Pentru generare, avizul nu trebuie sa aiba deja pozitii!");
}

TEST_F(AvzReturTest, AFullReturnMarksBothNotesAndASecondReturnIsRefused) {
    Connection& c = db();
    c.scalar("select o_aviz_retur_candidati('AVZ_C', 'Client Avz')");
    c.execCommand("update temp_selectie_avize_retur set selectat = true where session_key = qir_session_key()");
    ASSERT_EQ(c.scalar("select o_aviz_retur_loturi()").asInt(), 3);
    c.execCommand("update temp_genavzretur set cant_retur = cant where session_key = qir_session_key()");
    EXPECT_EQ(c.scalar("select o_aviz_retur_pe_loturi(:d, 'AVZ_C', 'RET')", {{"d", kData}}).asInt(), 3);
    EXPECT_EQ(lines("RET"), "1:A -5 x 30 <- N1/1; 2:A -3 x 30 <- N1/1; 3:B -2 x 30 <- N1/2");
    EXPECT_EQ(takesOf("RET"), QStringList({"1:R1=-5", "2:R2=-3", "3:R3=-2"}));
    EXPECT_TRUE(headAvz("N1", "obs_txt").endsWith(" AVIZE DIMINUATE"));
    EXPECT_TRUE(headAvz("RET", "obs_txt").endsWith(" AVIZE DIMINUATE"));
    // the returned note is no longer a candidate, and a second return from it is refused
    EXPECT_EQ(c.scalar("select o_aviz_retur_candidati('AVZ_C', 'Client Avz')").asInt(), 0);
    note("RET2", "Client Avz", {});
    try {
        c.scalar("select o_aviz_retur_pe_loturi(:d, 'AVZ_C', 'RET2')", {{"d", kData}});
        ADD_FAILURE() << "a second return";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), "Avizul N1 din 02.11.2026 a fost deja returnat");
        EXPECT_EQ(e.detail(), "prin AVZ_C nr RET din 02.11.2026");
    }
    EXPECT_EQ(lines("RET2"), "");
}

TEST_F(AvzReturTest, TwoTickedNotesReturnFromTheFirstOfTheListOnly) {
    Connection& c = db();
    note("N7", "Client Avz", {"A:1"});
    discharge("N7");
    EXPECT_EQ(c.scalar("select o_aviz_retur_candidati('AVZ_C', 'Client Avz')").asInt(), 2);
    c.execCommand("update temp_selectie_avize_retur set selectat = true where session_key = qir_session_key()");
    EXPECT_EQ(c.scalar("select o_aviz_retur_loturi()").asInt(), 3);
    EXPECT_EQ(c.scalar("select string_agg(distinct nr_doc, ',') from temp_genavzretur "
                       "where session_key = qir_session_key()")
                  .asString(),
              "N1");
    c.execCommand("update temp_genavzretur set cant_retur = 1 where session_key = qir_session_key() and secventa = 3");
    c.scalar("select o_aviz_retur_pe_loturi(:d, 'AVZ_C', 'RET')", {{"d", kData}});
    EXPECT_EQ(lines("RET"), "3:B -1 x 30 <- N1/2");
    // N7 is still offered
    EXPECT_EQ(c.scalar("select o_aviz_retur_candidati('AVZ_C', 'Client Avz')").asInt(), 1);
}

TEST_F(AvzReturTest, RefusalsOfTheReturnWriteNothing) {
    Connection& c = db();
    auto prepare = [&](const char* cant) {
        c.scalar("select o_aviz_retur_candidati('AVZ_C', 'Client Avz')");
        c.execCommand("update temp_selectie_avize_retur set selectat = true where session_key = qir_session_key()");
        c.scalar("select o_aviz_retur_loturi()");
        c.execCommand(QString("update temp_genavzretur set cant_retur = %1 where session_key = qir_session_key() "
                              "and secventa = 1")
                          .arg(cant));
    };
    note("ALT", "Client Stoc", {});
    note("PLIN", "Client Avz", {"B:1"});
    struct Case {
        const char* retur;
        const char* cant;
        const char* text;
    };
    for (const Case& k : std::vector<Case>{{"RET", "null", "Nu ati ales nicio cantitate de returnat"},
                                           {"ALT", "1", "Avizul de retur trebuie sa fie al aceluiasi partener"},
                                           {"PLIN", "1", "Pentru generare, avizul nu trebuie sa aiba deja pozitii!"},
                                           {"NU", "1", "Documentul AVZ_C NU din 02.11.2026 nu exista."}}) {
        prepare(k.cant);
        try {
            c.scalar("select o_aviz_retur_pe_loturi(:d, 'AVZ_C', :n)", {{"d", kData}, {"n", k.retur}});
            ADD_FAILURE() << k.retur;
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), k.text) << k.retur;
        }
    }
    // the lot's take changed under the typed quantity (the note's discharge cancelled meanwhile)
    prepare("5");
    c.scalar("select o_stoc_scad_anul(:d, 'AVZ_C', 'N1')", {{"d", kData}});
    try {
        c.scalar("select o_aviz_retur_pe_loturi(:d, 'AVZ_C', 'RET')", {{"d", kData}});
        ADD_FAILURE() << "returned from a note no longer discharged";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), "Avizul N1 din 02.11.2026 nu este operat in stoc sau este anulat");
    }
    EXPECT_EQ(count("select count(*) from doc_poz where nr_doc in ('RET', 'ALT')"), 0);
    EXPECT_FALSE(operated("RET"));
}

// The return is a stock write like any other: not in a locked period, not
// before the note it returns, and only on a note of the warehouse its lots
// lie in (the goods land in those very lots). Each refusal writes nothing.
TEST_F(AvzReturTest, AReturnIsRefusedInALockedPeriodBeforeItsNoteOrInAnotherWarehouse) {
    Connection& c = db();
    note("RS2", "Client Avz", {}, "Urmeaza factura", "S2");
    c.execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, magazie_sursa, moneda, curs, "
                  "tip_doc_fel) values (:d, 'AVZ_C', 'RANT', 'QIR', 'Client Avz', 'S1', 'Lei', 1, 'Urmeaza factura')",
                  {{"d", kIntrare}});
    struct Case {
        const char* retur;
        QDate data;
        const char* lock; // the lock set for the case
        const char* text;
    };
    for (const Case& k : std::vector<Case>{
             {"RET", kData, "update aplicatie set data_co = '2026-11-30' where aplicatie = 'Contabilitate'",
              "Data document anterioara perioadei contabile!"},
             {"RET", kData, "update aplicatie set data_blocare = '2026-12-01' where aplicatie = 'Clienti'",
              "Data document anterioara perioadei contabile!"},
             {"RANT", kIntrare, "select 1", "Avizul de retur nu poate fi anterior avizului N1 din 02.11.2026"},
             {"RS2", kData, "select 1", "Avizul de retur trebuie sa fie din magazia S1 a loturilor returnate"}}) {
        c.scalar("select o_aviz_retur_candidati('AVZ_C', 'Client Avz')");
        c.execCommand("update temp_selectie_avize_retur set selectat = true where session_key = qir_session_key()");
        ASSERT_EQ(c.scalar("select o_aviz_retur_loturi()").asInt(), 3);
        c.execCommand("update temp_genavzretur set cant_retur = 1 where session_key = qir_session_key()");
        c.execScript(k.lock);
        try {
            c.scalar("select o_aviz_retur_pe_loturi(:d, 'AVZ_C', :n)", {{"d", k.data}, {"n", QString(k.retur)}});
            ADD_FAILURE() << k.retur << " " << k.text;
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), k.text) << k.retur;
        }
        c.execScript("update aplicatie set data_co = null where aplicatie = 'Contabilitate';"
                     "update aplicatie set data_blocare = null where aplicatie = 'Clienti';");
        EXPECT_EQ(count(QString("select count(*) from doc_poz where nr_doc = '%1'").arg(k.retur)), 0) << k.retur;
        EXPECT_EQ(count(QString("select count(*) from doc_poz_stoc where nr_doc_e = '%1'").arg(k.retur)), 0);
        EXPECT_EQ(count(QString("select count(*) from doc where nr_doc = '%1' and data_stoc is not null").arg(k.retur)),
                  0);
    }
    // the lots still hold what N1 left them
    EXPECT_EQ(c.scalar("select trim_scale(o_stoc_lot_sold(:d, 'NIR', 'R1', 1))", {{"d", kIntrare}}).asString(), "0");
    // the sound return on the note's own warehouse and date goes through
    c.scalar("select o_aviz_retur_candidati('AVZ_C', 'Client Avz')");
    c.execCommand("update temp_selectie_avize_retur set selectat = true where session_key = qir_session_key()");
    c.scalar("select o_aviz_retur_loturi()");
    c.execCommand("update temp_genavzretur set cant_retur = 1 where session_key = qir_session_key()");
    EXPECT_EQ(c.scalar("select o_aviz_retur_pe_loturi(:d, 'AVZ_C', 'RET')", {{"d", kData}}).asInt(), 3);
}

TEST_F(AvzReturTest, ARedCopyGivesEachLotBackOnceAtItsValue) {
    Connection& c = db();
    auto redCopy = [&](const char* source, const char* nr, bool red = true) {
        c.scalar("select o_fact_copiere_doc_rosu_negru(:d, 'AVZ_C', :n, :d, 'AVZ_C', :s, 'QIR', null, :r)",
                 {{"d", kData}, {"n", QString(nr)}, {"s", QString(source)}, {"r", red}});
    };
    auto lotLeft = [&](const char* nr) {
        return c.scalar("select trim_scale(o_stoc_lot_sold(:d, 'NIR', :n, 1))", {{"d", kIntrare}, {"n", QString(nr)}})
            .asString();
    };
    redCopy("N1", "RO1");
    EXPECT_EQ(lines("RO1"), "1:A -8 x 30 <- N1/1; 2:B -2 x 30 <- N1/2");
    discharge("RO1");
    // each lot N1 took gets back what it gave, at its own price
    EXPECT_EQ(takesOf("RO1"), QStringList({"1:R1=-5", "1:R2=-3", "2:R3=-2"}));
    // (R3 also gave 1 to N2 and 1 to N5)
    EXPECT_EQ(QStringList({lotLeft("R1"), lotLeft("R2"), lotLeft("R3")}), QStringList({"5", "10", "8"}));
    EXPECT_EQ(c.scalar("select trim_scale(sum(s.cant * i.pret)) from doc_poz_stoc s join doc_poz i on (i.data_doc, "
                       "i.tip_doc, i.nr_doc, i.scv) = (s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i) "
                       "where s.nr_doc_e = 'RO1'")
                  .asString(),
              "-111"); // 5 x 12 + 3 x 15 + 2 x 3
    // a line reversed already (by a red copy, by a return naming it) is not reversed again
    struct Case {
        const char* source;
        const char* nr;
        const char* text;
    };
    for (const Case& k : std::vector<Case>{{"N1", "RO2",
                                            "Avizul N1 din 02.11.2026 este deja stornat: pozitia 1 (A) ar fi stornata "
                                            "cu 16, peste cantitatea ei (8)!"},
                                           {"N5", "RO3",
                                            "Avizul N5 din 02.11.2026 este deja stornat: pozitia 1 (B) ar fi stornata "
                                            "cu 2, peste cantitatea ei (1)!"}}) {
        try {
            redCopy(k.source, k.nr);
            ADD_FAILURE() << k.nr;
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), k.text) << k.nr;
        }
        EXPECT_EQ(count(QString("select count(*) from doc where nr_doc = '%1'").arg(k.nr)), 0) << k.nr;
    }
    // the ordinary copy is still made
    redCopy("N1", "C1", false);
    EXPECT_EQ(lines("C1"), "1:A 8 x 30; 2:B 2 x 30");
}

// A note that took from a lot made by a return (a return line of no origin,
// worth the entry price 7, sold at 30): the return by lots shows that lot at
// its value and gives the quantity back to that very lot.
TEST_F(AvzCopiiTest, AReturnByLotsGoesBackToALotMadeByAReturn) {
    Connection& c = db();
    c.execCommand("update articol set pret_intrare_lei = 7 where articol = 'B'");
    note("RB", "Client Avz", {"B:-3"});
    discharge("RB");
    note("N1", "Client Avz", {"B:2"});
    discharge("N1");
    note("RET", "Client Avz", {});
    EXPECT_EQ(c.scalar("select o_aviz_retur_candidati('AVZ_C', 'Client Avz')").asInt(), 1);
    c.execCommand("update temp_selectie_avize_retur set selectat = true where session_key = qir_session_key()");
    ASSERT_EQ(c.scalar("select o_aviz_retur_loturi()").asInt(), 1);
    EXPECT_EQ(c.scalar("select nr_nir || ' ' || trim_scale(cant) || ' ' || trim_scale(pret_nir) || ' ' || "
                       "trim_scale(pret_vanzare) from temp_genavzretur where session_key = qir_session_key()")
                  .asString(),
              "RB 2 7 30");
    c.execCommand("update temp_genavzretur set cant_retur = 2 where session_key = qir_session_key()");
    c.scalar("select o_aviz_retur_pe_loturi(:d, 'AVZ_C', 'RET')", {{"d", kData}});
    EXPECT_EQ(lines("RET"), "1:B -2 x 30 <- N1/1");
    EXPECT_EQ(takesOf("RET"), QStringList({"1:RB=-2"}));
    EXPECT_EQ(c.scalar("select trim_scale(o_stoc_lot_sold(:d, 'AVZ_C', 'RB', 1))", {{"d", kData}}).asString(), "3");
}

// A red copy (or a return line naming a note's line) gives back only what
// that line took out: never while the note is not discharged, never more
// than it took, by any road of the discharge; nothing moves on a refusal.
// In the sound order the red copy gives back, and the note's discharge is
// not cancelled under it.
TEST_F(AvzCopiiTest, ARedCopyGivesBackOnlyWhatItsNoteTookOut) {
    Connection& c = db();
    receipt("R1", "S1", "A", "10", "12", "L1");
    struct Case {
        const char* source; // a note of A:2
        bool discharged; // the note operated before the red copy's discharge
        bool copy; // a red copy; else a note of its own with a line naming the source's
        const char* qty; // the red line's quantity changed to, or as copied
        const char* road; // aviz, scad, offer (pushed onto the lot), offer-own (onto the line itself)
        const char* text;
    };
    const std::vector<Case> cases{
        {"N1", false, true, nullptr, "aviz",
         "Pozitia 1 (A) returneaza marfa din AVZ_C N1 din 02.11.2026, care nu este operat in stoc: operati-l intai "
         "in stoc"},
        {"N2", false, true, nullptr, "scad",
         "Pozitia 1 (A) returneaza marfa din AVZ_C N2 din 02.11.2026, care nu este operat in stoc: operati-l intai "
         "in stoc"},
        {"N3", false, false, nullptr, "aviz",
         "Pozitia 1 (A) returneaza marfa din AVZ_C N3 din 02.11.2026, care nu este operat in stoc: operati-l intai "
         "in stoc"},
        {"N4", false, true, nullptr, "offer-own", "Lotul propus la pozitia 1 nu este lotul din care provine pozitia"},
        {"N5", true, true, "-3", "aviz",
         "Pozitia 1 (A) returneaza mai mult decat a iesit din stoc prin AVZ_C N5 din 02.11.2026"},
        {"N6", true, true, "-3", "offer",
         "Pozitia 1 (A) returneaza mai mult decat a iesit din stoc prin AVZ_C N6 din 02.11.2026"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.source);
        const QString src = k.source, red = "RO" + src.mid(1);
        note(src, "Client Avz", {"A:2"});
        if (k.discharged) discharge(src);
        if (k.copy) {
            c.scalar("select o_fact_copiere_doc_rosu_negru(:d, 'AVZ_C', :n, :d, 'AVZ_C', :s, 'QIR', null, true)",
                     {{"d", kData}, {"n", red}, {"s", src}});
        } else {
            note(red, "Client Avz", {"A:-2"});
            c.execCommand("update doc_poz set data_doc_initial = :d, tip_doc_initial = 'AVZ_C', nr_doc_initial = :s, "
                          "scv_initial = 1 where nr_doc = :n",
                          {{"d", kData}, {"n", red}, {"s", src}});
        }
        if (k.qty)
            c.execCommand("update doc_poz set cant = :q::numeric where tip_doc = 'AVZ_C' and nr_doc = :n",
                          {{"q", QString(k.qty)}, {"n", red}});
        const QString road = k.road;
        try {
            if (road == "aviz") {
                c.scalar("select o_stoc_scad_aviz(:d, 'AVZ_C', :n, 'QIR')", {{"d", kData}, {"n", red}});
            } else if (road == "scad") {
                c.scalar("select o_stoc_scad(:d, 'AVZ_C', :n)", {{"d", kData}, {"n", red}});
            } else {
                c.exec("select o_stoc_scad_oferta_stoc(:d, 'AVZ_C', :n)", {{"d", kData}, {"n", red}});
                if (road == "offer")
                    c.execCommand("update tmp_ofertafifo set cant_propusa = :q::numeric where nr_doc_i = 'R1'",
                                  {{"q", QString(k.qty)}});
                else
                    c.execCommand("update tmp_ofertafifo set cant_propusa = -2, data_doc_i = :d, tip_doc_i = 'AVZ_C', "
                                  "nr_doc_i = :n, scv_i = 1",
                                  {{"d", kData}, {"n", red}});
                c.scalar("select o_stoc_scad_oferta()");
            }
            ADD_FAILURE() << "operated";
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), k.text);
        }
        EXPECT_FALSE(operated(red));
        EXPECT_TRUE(takesOf(red).isEmpty());
    }
    // nothing came back from nothing: 10 less what N5 and N6 took, at 12
    const char* stock = "select trim_scale(sum(cant_sold)) || ' ' || trim_scale(sum(cant_sold * pret)) "
                        "from view_stoc_lot where articol = 'A'";
    EXPECT_EQ(c.scalar(stock).asString(), "6 72");

    // the sound order: the note first, then its red copy gives its lot back
    discharge("N1");
    discharge("RO1");
    EXPECT_EQ(takesOf("RO1"), QStringList({"1:R1=-2"}));
    // and the note's discharge stays while its red copy gives back to it
    try {
        c.scalar("select o_stoc_scad_anul(:d, 'AVZ_C', 'N1')", {{"d", kData}});
        ADD_FAILURE() << "cancelled under its red copy";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), "Operatiune refuzata! Marfa a fost restituita prin AVZ_C RO1 din 02.11.2026: anulati "
                               "intai operarea in stoc a acestuia");
    }
    EXPECT_TRUE(operated("N1"));
    EXPECT_EQ(c.scalar(stock).asString(), "6 72");
}

// A cancelled return holds nothing: the note it named is offered again and
// returned from.
TEST_F(AvzReturTest, ACancelledReturnLeavesItsNoteToBeReturned) {
    Connection& c = db();
    auto offered = [&] {
        c.scalar("select o_aviz_retur_candidati('AVZ_C', 'Client Avz')");
        return c
            .scalar("select string_agg(nr_doc, ',' order by nr_doc) from temp_selectie_avize_retur "
                    "where session_key = qir_session_key()")
            .asString();
    };
    EXPECT_EQ(offered(), "N1");
    c.execCommand("update doc set data_anulare = now() where tip_doc = 'AVZ_C' and nr_doc = 'N6'");
    EXPECT_EQ(offered(), "N1,N5");
    c.execCommand(
        "update temp_selectie_avize_retur set selectat = (nr_doc = 'N5') where session_key = qir_session_key()");
    ASSERT_EQ(c.scalar("select o_aviz_retur_loturi()").asInt(), 1);
    c.execCommand("update temp_genavzretur set cant_retur = cant where session_key = qir_session_key()");
    EXPECT_EQ(c.scalar("select o_aviz_retur_pe_loturi(:d, 'AVZ_C', 'RET')", {{"d", kData}}).asInt(), 1);
    EXPECT_EQ(lines("RET"), "1:B -1 x 30 <- N5/1");
    EXPECT_EQ(offered(), "N1");
}

TEST_F(AvzReturTest, TwoOperatorsReturningFromOneNoteGetOneReturnAndOneRefusal) {
    note("RET2", "Client Avz", {});
    auto holder = newConnection();
    auto other = newConnection();
    const int otherPid = backendPid(*other);
    for (Connection* c : {holder.get(), other.get()}) {
        c->scalar("select o_aviz_retur_candidati('AVZ_C', 'Client Avz')");
        c->execCommand("update temp_selectie_avize_retur set selectat = true where session_key = qir_session_key()");
        c->scalar("select o_aviz_retur_loturi()");
        c->execCommand("update temp_genavzretur set cant_retur = 1 where session_key = qir_session_key()");
    }
    holder->execCommand("begin");
    holder->scalar("select o_aviz_retur_pe_loturi('2026-11-02', 'AVZ_C', 'RET')");
    SessionThread second([&] { other->scalar("select o_aviz_retur_pe_loturi('2026-11-02', 'AVZ_C', 'RET2')"); });
    EXPECT_TRUE(waitsForLock(db(), otherPid, second.finished()));
    holder->execCommand("commit");
    const std::optional<QString> err = second.join();
    ASSERT_TRUE(err.has_value());
    EXPECT_EQ(*err, "Avizul N1 din 02.11.2026 a fost deja returnat");
    EXPECT_EQ(lines("RET"), "1:A -1 x 30 <- N1/1; 2:A -1 x 30 <- N1/1; 3:B -1 x 30 <- N1/2");
    EXPECT_EQ(lines("RET2"), "");
    EXPECT_FALSE(operated("RET2"));
}

// ----------------------------------------------------------------- correction of one line

TEST_F(AvzCopiiTest, CorrectionOfOneLineLotByLot) {
    receipt("R1", "S1", "A", "5", "12", "L1");
    receipt("R2", "S1", "A", "10", "15", "L2");
    note("N1", "Client Avz", {"A:4"});
    discharge("N1");
    TfrmAVZ_C_& w = open("N1");
    ASSERT_TRUE(w.runMenuItem("Corectare cantitate pe o pozitie din aviz"));
    auto& c = form<TfrmCorectareCantitatePeOPozitieDinAvzC>();
    ASSERT_TRUE(c.isVisible());
    Dataset& ds = c.dsOferta();
    // each lot once: its free stock plus what the line took; what the line took as needed
    QStringList shown;
    for (int i = 0; i < ds.recordCount(); ++i) {
        ds.moveTo(i);
        shown << ds.asString("nr_doc") + " " + plain(ds.value("cant_sold")) + "/" + plain(ds.value("cant_necesar"));
    }
    EXPECT_EQ(shown, QStringList({"R1 5/4", "R2 10/0"}));
    // the footer sums what the line takes
    auto* g = c.findChild<grid::GridWidget*>("cxGridOferta");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->grid().footerTextForColumn(g->grid().columnIndex("cant_necesar")).trimmed(), "4.00");
    // more than a lot holds: refused, nothing changed
    EXPECT_EQ(typeIn(ds, rowOf(ds, "nr_doc", "R1"), "cant_necesar", Value(D("6"))), "");
    EXPECT_FALSE(c.operareCorectii());
    EXPECT_EQ(dialogs.takeLastMessage(), "Err = Stoc insuficient la pozitia 1 (A)");
    EXPECT_EQ(takesOf("N1"), QStringList({"1:R1=4"}));
    EXPECT_EQ(lines("N1"), "1:A 4 x 30");
    // 2 of L1 and 4 of L2: the line becomes 6, its takes those
    EXPECT_EQ(typeIn(ds, rowOf(ds, "nr_doc", "R1"), "cant_necesar", Value(D("2"))), "");
    EXPECT_EQ(typeIn(ds, rowOf(ds, "nr_doc", "R2"), "cant_necesar", Value(D("4"))), "");
    ds.edit();
    EXPECT_FALSE(c.operareCorectii());
    EXPECT_EQ(dialogs.takeLastMessage(), "Tastati Commit pentru cantitatea aleasa");
    ds.cancel();
    EXPECT_TRUE(c.operareCorectii());
    EXPECT_EQ(dialogs.takeLastMessage(), "Succes!");
    EXPECT_EQ(lines("N1"), "1:A 6 x 30");
    EXPECT_EQ(takesOf("N1"), QStringList({"1:R1=2", "1:R2=4"}));
    // the editor re-read: the line and the header's total
    EXPECT_EQ(w.lines().value("cant").asDecimal(), D("6"));
    EXPECT_EQ(w.header().value("val_mon_marfa").asDecimal(), D("180"));
    EXPECT_EQ(count("select count(*) from actiuni_doc where nr_doc = 'N1' and ce like 'corectare cantitate%'"), 1);

    // a note not discharged: refused
    note("N2", "Client Avz", {"A:1"});
    open("N2").runMenuItem("Corectare cantitate pe o pozitie din aviz");
    EXPECT_FALSE(c.operareCorectii());
    EXPECT_EQ(dialogs.takeLastMessage(), "Err = Operatiune refuzata! Documentul nu este operat");
}

// Once an operated document took over a line's goods (a return by lots or a
// red copy gave them back into the lots the line took, a receipt generated
// from the note or associated with it received them at those lots' value),
// neither the correction nor the re-operation
// moves the line's takes: the goods given back would stay in a lot the line
// no longer took from. A red copy not yet operated does not stop them.
TEST_F(AvzCopiiTest, ALineTakenOverByAnotherDocumentKeepsItsLots) {
    receipt("R1", "S1", "A", "20", "12", "L1");
    receipt("R2", "S1", "A", "20", "15", "L2");
    db().execCommand("insert into magazie (magazie, den_magazie) values ('D1', 'Dest')");
    Connection& c = db();
    struct Case {
        const char* note;
        const char* takenOver; // the script that makes the document taking over the note's line
        const char* by; // that document, as the refusal names it
    };
    const std::vector<Case> cases{
        {"NR",
         "insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, magazie_sursa, moneda, curs) "
         "values ('2026-11-02', 'AVZ_C', 'RET', 'QIR', 'Client Avz', 'S1', 'Lei', 1);"
         "select o_aviz_retur_candidati('AVZ_C', 'Client Avz');"
         "update temp_selectie_avize_retur set selectat = (nr_doc = 'NR') where session_key = qir_session_key();"
         "select o_aviz_retur_loturi();"
         "update temp_genavzretur set cant_retur = 1 where session_key = qir_session_key();"
         "select o_aviz_retur_pe_loturi('2026-11-02', 'AVZ_C', 'RET')",
         "AVZ_C RET"},
        {"NS",
         "select o_fact_copiere_doc_rosu_negru('2026-11-02', 'AVZ_C', 'RO', '2026-11-02', 'AVZ_C', 'NS', 'QIR', "
         "null, true);"
         "select o_stoc_scad_aviz('2026-11-02', 'AVZ_C', 'RO', 'QIR')",
         "AVZ_C RO"},
        {"NN",
         "select o_gen_generare_nir('2026-11-02', 'NIR', 'NRN', 'D1', 'QIR', 'QIR', '2026-11-02', 'AVZ_C', 'NN');"
         "select o_stoc_scad('2026-11-02', 'NIR', 'NRN')",
         "NIR NRN"},
        // a receipt associated with the note holds the line through its cost share
        {"NA",
         "insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) "
         "values ('2026-11-02', 'NIR', 'NRA', 'D1', 'Lei', 1);"
         "insert into doc_creare (data_doc, tip_doc, nr_doc, data_doc_sursa, tip_doc_sursa, nr_doc_sursa) "
         "values ('2026-11-02', 'NIR', 'NRA', '2026-11-02', 'AVZ_C', 'NA');"
         "select o_gen_nir_din_doc_creare('2026-11-02', 'NIR', 'NRA', 'QIR');"
         "select o_stoc_scad('2026-11-02', 'NIR', 'NRA')",
         "NIR NRA"},
    };
    auto onLotsOfL2 = [&](const char* nr, const char* cant) {
        c.scalar("select o_oferta_stoc_pe_lot_pregatire('S1', :d, 'AVZ_C', :n, 1, 'A')", {{"d", kData}, {"n", nr}});
        c.execCommand(QString("update aoferta_stoc_pe_lot set cant_necesar = case when nr_doc = 'R2' then %1 else 0 "
                              "end where session_key = qir_session_key()")
                          .arg(cant));
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.note);
        note(k.note, "Client Avz", {"A:3"});
        c.execCommand("update doc set magazie_dest = 'D1' where nr_doc = :n", {{"n", QString(k.note)}});
        discharge(k.note);
        const QStringList before = takesOf(k.note);
        c.execScript(k.takenOver);
        for (const char* fn :
             {"o_oferta_stoc_pe_scv_lot_data_expirare_corectare", "o_oferta_stoc_pe_scv_lot_data_expirare"}) {
            onLotsOfL2(k.note, "3");
            try {
                c.scalar(QString("select %1(:d, 'AVZ_C', :n, 1)").arg(fn), {{"d", kData}, {"n", QString(k.note)}});
                ADD_FAILURE() << fn;
            } catch (const DbError& e) {
                EXPECT_EQ(e.message(), QString("Operatiune refuzata! Pozitia 1 a fost preluata prin %1 din 02.11.2026: "
                                               "anulati intai operarea in stoc a acestuia")
                                           .arg(k.by))
                    << fn;
            }
        }
        EXPECT_EQ(takesOf(k.note), before);
    }
    // a red copy not operated yet: the correction goes on, the copy then gives back the new lots
    note("NC", "Client Avz", {"A:2"});
    discharge("NC");
    c.scalar("select o_fact_copiere_doc_rosu_negru(:d, 'AVZ_C', 'RC', :d, 'AVZ_C', 'NC', 'QIR', null, true)",
             {{"d", kData}});
    onLotsOfL2("NC", "2");
    c.scalar("select o_oferta_stoc_pe_scv_lot_data_expirare_corectare(:d, 'AVZ_C', 'NC', 1)", {{"d", kData}});
    EXPECT_EQ(takesOf("NC"), QStringList({"1:R2=2"}));
    discharge("RC");
    EXPECT_EQ(takesOf("RC"), QStringList({"1:R2=-2"}));
}

TEST_F(AvzCopiiTest, ReoperationOfOneLineKeepsItsQuantityAndTheListOfDocumentsMade) {
    receipt("R1", "S1", "A", "5", "12", "L1");
    receipt("R2", "S1", "A", "10", "15", "L2");
    note("N1", "Client Avz", {"A:4"});
    discharge("N1");
    TfrmAVZ_C_& w = open("N1");
    ASSERT_TRUE(w.runMenuItem("Reoperare in stoc a unei pozitii din aviz"));
    auto& c = form<TfrmCorectareCantitatePeOPozitieDinAvzC>();
    ASSERT_TRUE(c.isVisible());
    EXPECT_EQ(c.windowTitle(), "Reoperare in stoc pozitie aviz");
    Dataset& ds = c.dsOferta();
    // the quantities must make the line's: 3 refused, 4 of L2 taken
    EXPECT_EQ(typeIn(ds, rowOf(ds, "nr_doc", "R1"), "cant_necesar", Value(D("0"))), "");
    EXPECT_EQ(typeIn(ds, rowOf(ds, "nr_doc", "R2"), "cant_necesar", Value(D("3"))), "");
    EXPECT_FALSE(c.operareCorectii());
    EXPECT_EQ(dialogs.takeLastMessage(), "Err = Suma cantitatilor pe loturi difera de cantitatea pozitiei");
    EXPECT_EQ(typeIn(ds, rowOf(ds, "nr_doc", "R2"), "cant_necesar", Value(D("4"))), "");
    EXPECT_TRUE(c.operareCorectii());
    EXPECT_EQ(dialogs.takeLastMessage(), "Succes!");
    EXPECT_EQ(lines("N1"), "1:A 4 x 30");
    EXPECT_EQ(takesOf("N1"), QStringList({"1:R2=4"}));

    // the documents made from the note, whatever their kind
    db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, moneda, curs) values "
                     "(:d, 'FactCI', 'F1', 'QIR', 'Lei', 1), (:d, 'BT', 'T1', 'QIR', 'Lei', 1)",
                     {{"d", kData}});
    db().scalar("select o_gen_link(:d, 'FactCI', 'F1', :d, 'AVZ_C', 'N1')", {{"d", kData}});
    db().scalar("select o_gen_link(:d, 'BT', 'T1', :d, 'AVZ_C', 'N1')", {{"d", kData}});
    ASSERT_TRUE(w.runMenuItem("Lista Facturi Emise"));
    auto& l = form<TfrmListaFacturiEmise>();
    ASSERT_TRUE(l.isVisible());
    QStringList made;
    for (int i = 0; i < l.dsDocCreare().recordCount(); ++i) {
        l.dsDocCreare().moveTo(i);
        made << l.dsDocCreare().asString("tip_doc") + " " + l.dsDocCreare().asString("nr_doc");
    }
    EXPECT_EQ(made, QStringList({"BT T1", "FactCI F1"}));
    // the filter row under the three columns shown narrows the list as typed
    auto* g = l.findChild<grid::GridWidget*>("cxGridDocCreare");
    ASSERT_TRUE(g);
    EXPECT_TRUE(g->filterRowVisible());
    auto shown = [&] {
        QStringList rows;
        const int tip = g->grid().columnIndex("tip_doc"), nr = g->grid().columnIndex("nr_doc");
        for (int r = 0; r < g->grid().rowCount(); ++r)
            rows << g->grid().cell(r, tip).asString() + " " + g->grid().cell(r, nr).asString();
        return rows;
    };
    struct Case {
        const char* column;
        const char* text;
        QStringList rows;
    };
    const std::vector<Case> cases = {
        {"tip_doc", "FactCI", {"FactCI F1"}},
        {"tip_doc", "", {"BT T1", "FactCI F1"}},
        {"nr_doc", "T1", {"BT T1"}},
        {"nr_doc", "X", {}},
        {"nr_doc", "", {"BT T1", "FactCI F1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + "=" + c.text);
        const int mc = g->model().modelColumn(g->grid().columnIndex(c.column));
        QLineEdit* e = g->filterRowEditor(mc);
        ASSERT_TRUE(e);
        e->setText(c.text);
        EXPECT_EQ(shown(), c.rows);
    }
}

} // namespace
