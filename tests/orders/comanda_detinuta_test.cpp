// A client order delivered in full keeps its date and number: retyped in the
// order editor's boxes and saved with "Commit", the refusal names the
// delivery note made from it, nothing is kept, the boxes show the stored
// values again, and a second "Generare Document din rest de livrat in limita
// stocului" still finds nothing to deliver. The same retyping on an order
// nothing was delivered from is saved. The ledger holds after every step.
#include "app/door/WindowKeys.h"
#include "app/windows/FrmGenerareParametrii.h"
#include "documents/DocFixture.h"
#include "orders/FrmCmd_C.h"
#include "support/OperatorSteps.h"
#include "support/TypingSteps.h"
#include "support/WindowFixture.h"
#include <QDialog>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace qir;
using namespace qir::test;

namespace {

const QDate kOrder(2026, 11, 2);
const QDate kDoc(2026, 11, 5);
const QString kCaption = "Generare Document din rest de livrat in limita stocului";

class HeldOrderEditorTest : public WindowTest<DocDbTest> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ts.profile().gDaNuSchimbarePL = true;
        db().execScript(R"(
insert into magazie (magazie, den_magazie) values ('OH1', 'Sursa comenzi H'), ('OR1', 'Rezervari comenzi H')
on conflict do nothing;
insert into articol (articol, um, proc_tva, pret_vanz_lei, da_nu_stocabil) values ('Cablu H', 'BUC', 19, 10, true)
on conflict do nothing;
insert into partener (partener) values ('CLIENT COMENZI SRL') on conflict do nothing;
update aplicatie set data_co = null where aplicatie = 'Contabilitate';
update aplicatie set data_blocare = null where aplicatie = 'Clienti';
insert into doc (data_doc, tip_doc, nr_doc, emitent, magazie_sursa, moneda, curs)
values ('2026-11-01', 'NIR', 'HNIR1', 'QIR', 'OH1', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva)
values ('2026-11-01', 'NIR', 'HNIR1', 'Cablu H', 'BUC', 10, 5, 19);
select o_stoc_scad('2026-11-01', 'NIR', 'HNIR1');
)");
        lists[win::TfrmGenerareParametrii] = [](Form& f) {
            static_cast<TfrmGenerareParametrii&>(f).setDataDoc(kDoc);
            return int(QDialog::Accepted);
        };
    }
    QString text(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).asString(); }
    // An order of 2 Cablu H from OH1, nothing reserved.
    void order(const QString& nr) {
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, "
                         "moneda, curs) values (:d, 'Cmd_C', :n, 'QIR', 'QIR', 'CLIENT COMENZI SRL', 'OH1', 'Lei', 1)",
                         {{"d", Value(kOrder)}, {"n", Value(nr)}});
        db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
                         "values (:d, 'Cmd_C', :n, 'Cablu H', 'BUC', 2, 10, 19)",
                         {{"d", Value(kOrder)}, {"n", Value(nr)}});
    }
    TfrmCmd_C& editorOn(const QString& nr) {
        auto& w = form<TfrmCmd_C>();
        if (!w.isVisible()) w.showForm();
        w.openFrom(QDate(2026, 1, 1));
        EXPECT_TRUE(w.header().locate("nr_doc", Value(nr)));
        return w;
    }
    QString delivered(const QString& nr) {
        return text("select coalesce(trim_scale(sum(q.cant)), 0) from doc d join doc_poz q "
                    "using (data_doc, tip_doc, nr_doc) where d.tip_doc = 'AVZ_C' and d.nr_doc_baza = :n",
                    {{"n", Value(nr)}});
    }
    void ledger(const char* step) {
        const QStringList v = ledgerViolations(db());
        EXPECT_TRUE(v.isEmpty()) << step << ": " << v.join("; ").toStdString();
    }
};

TEST_F(HeldOrderEditorTest, ADeliveredOrderKeepsItsDateAndNumberAndIsNotDeliveredTwice) {
    order("RO8");
    TfrmCmd_C& w = editorOn("RO8");
    ASSERT_TRUE(w.runCommand(kCaption));
    const QString note = text("select nr_doc from doc where tip_doc = 'AVZ_C' and nr_doc_baza = 'RO8'");
    ASSERT_FALSE(note.isEmpty());
    db().scalar("select o_stoc_scad(:d, 'AVZ_C', :n)", {{"d", Value(kDoc)}, {"n", Value(note)}});
    ledger("delivered");

    struct Typed {
        const char* field;
        const char* keys;
        const char* shown; // the stored value the box shows again
    };
    for (const Typed& t : std::vector<Typed>{{"data_doc", "03.11.2026", "02.11.2026"}, {"nr_doc", "RO8B", "RO8"}}) {
        SCOPED_TRACE(t.field);
        auto* box = qobject_cast<QLineEdit*>(w.headerEditor(t.field));
        ASSERT_TRUE(box);
        dialogs.errors.clear();
        typeOver(*box, QString::fromLatin1(t.keys));
        ASSERT_TRUE(clickButton(w, "Commit"));
        ASSERT_EQ(dialogs.errors.size(), 1);
        EXPECT_TRUE(dialogs.errorAt(0).contains("este detinut de AVZ_C nr " + note)) << dialogs.errorAt(0).toStdString();
        EXPECT_FALSE(w.header().isEditing());
        EXPECT_EQ(box->text(), QString::fromLatin1(t.shown));
        EXPECT_EQ(text("select count(*) from doc where tip_doc = 'Cmd_C' and nr_doc = 'RO8' and data_doc = :d",
                       {{"d", Value(kOrder)}}),
                  "1");
        ledger(t.field);
    }
    // the second press finds nothing left to deliver
    dialogs.errors.clear();
    EXPECT_FALSE(w.runCommand(kCaption));
    EXPECT_EQ(dialogs.errors, QStringList{"Nu exista cantitati de livrat in limita stocului!"});
    EXPECT_EQ(delivered("RO8"), "2");
    ledger("second press");

    // the twin: an order nothing was delivered from takes the retyped date
    order("RO9");
    TfrmCmd_C& v = editorOn("RO9");
    auto* date = qobject_cast<QLineEdit*>(v.headerEditor("data_doc"));
    ASSERT_TRUE(date);
    dialogs.errors.clear();
    typeOver(*date, "03.11.2026");
    ASSERT_TRUE(clickButton(v, "Commit"));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("|").toStdString();
    EXPECT_EQ(text("select data_doc::text from doc where tip_doc = 'Cmd_C' and nr_doc = 'RO9'"), "2026-11-03");
    EXPECT_EQ(date->text(), "03.11.2026");
    ledger("twin");
}

// A client order partly delivered: in the editor's grid its line is lowered
// (to no less than what was delivered) and what is left of it repriced, and
// saved with "Commit"; lowered below what was delivered, or given another
// article, it is refused, the grid shows the stored line again and nothing
// is kept; with nothing left, its price stays. A reserved twin takes the
// same edits, and what its line no longer needs leaves the reservation
// warehouse. "Data Inchid" typed and saved ends what is left to deliver:
// the rest reads 0 and the generation finds nothing. The ledger holds after
// every step.
TEST_F(HeldOrderEditorTest, APartlyDeliveredLineIsLoweredAndRepricedAndAClosedOrderHasNoRest) {
    db().execScript(R"(
insert into articol (articol, um, proc_tva, pret_vanz_lei, da_nu_stocabil) values ('Cablu H2', 'BUC', 19, 10, true)
on conflict do nothing;
)");
    auto rest = [&](const QString& nr) {
        return text("select trim_scale(cant_rest) from view_cmdc_poz_rest where tip_doc = 'Cmd_C' and nr_doc = :n",
                    {{"n", Value(nr)}});
    };
    struct Edit {
        const char* what;
        const char* field;
        Value value;
        const char* refusal; // empty: saved
        const char* after; // the stored line
        const char* refusalReserved; // the reserved twin's, when another
        const char* held; // what the reserved twin holds in its reservation warehouse after
    };
    const std::vector<Edit> edits{
        {"lowered above what was delivered", "cant", Value(Decimal(3)), "", "Cablu H 3 x 10", nullptr, "2"},
        {"repriced", "pret", Value(Decimal(12)), "", "Cablu H 3 x 12", nullptr, "2"},
        {"lowered below what was delivered", "cant", Value(Decimal::parse("0.5")),
         "Pozitia 1 (Cablu H): cantitatea 0.5 este mai mica decat cantitatea deja livrata (1)", "Cablu H 3 x 12",
         nullptr, "2"},
        {"another article", "articol", Value("Cablu H2"), "este detinuta de AVZ_C nr ", "Cablu H 3 x 12",
         "Document operat in stoc! Anulati operarea in stoc inainte de modificarea pozitiilor.", "2"},
        {"lowered to what was delivered", "cant", Value(Decimal(1)), "", "Cablu H 1 x 12", nullptr, "0"},
        {"repriced with nothing left", "pret", Value(Decimal(13)), "valoarea si numarul pozitiei nu se mai modifica",
         "Cablu H 1 x 12", nullptr, "0"},
    };
    // the same edits on an unreserved order and on one reserved into OR1,
    // whose reservation warehouse keeps what is left to deliver
    for (const bool reserved : {false, true}) {
        SCOPED_TRACE(reserved ? "reserved" : "not reserved");
        const QString nr = reserved ? "RR1" : "RP1";
        order(nr);
        db().execCommand("update doc_poz set cant = 4 where tip_doc = 'Cmd_C' and nr_doc = :n", {{"n", Value(nr)}});
        if (reserved) {
            db().execCommand("update doc set magazie_dest = 'OR1' where tip_doc = 'Cmd_C' and nr_doc = :n",
                             {{"n", Value(nr)}});
            db().scalar("select o_cmdc_rezervare(:d, 'Cmd_C', :n, 'QIR')", {{"d", Value(kOrder)}, {"n", Value(nr)}});
        }
        TfrmCmd_C& w = editorOn(nr);
        ASSERT_TRUE(w.runCommand(kCaption));
        const QString note =
            text("select nr_doc from doc where tip_doc = 'AVZ_C' and nr_doc_baza = :n", {{"n", Value(nr)}});
        ASSERT_FALSE(note.isEmpty());
        // the note delivers 1 of the 4
        db().execCommand("update doc_poz set cant = 1 where tip_doc = 'AVZ_C' and nr_doc = :n", {{"n", Value(note)}});
        db().scalar("select o_stoc_scad(:d, 'AVZ_C', :n)", {{"d", Value(kDoc)}, {"n", Value(note)}});
        ledger("delivered");
        auto stored = [&] {
            return text("select articol || ' ' || trim_scale(cant) || ' x ' || trim_scale(pret) from doc_poz "
                        "where tip_doc = 'Cmd_C' and nr_doc = :n",
                        {{"n", Value(nr)}});
        };
        for (const Edit& e : edits) {
            SCOPED_TRACE(e.what);
            dialogs.errors.clear();
            ASSERT_TRUE(w.lines().locate("scv", Value(1)));
            w.lines().edit();
            w.lines().setValue(QString::fromLatin1(e.field), e.value);
            ASSERT_TRUE(clickButton(w, "Commit"));
            const QString refusal =
                QString::fromLatin1(reserved && e.refusalReserved ? e.refusalReserved : e.refusal);
            if (refusal.isEmpty()) {
                EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("|").toStdString();
            } else {
                ASSERT_EQ(dialogs.errors.size(), 1);
                EXPECT_TRUE(dialogs.errorAt(0).contains(refusal)) << dialogs.errorAt(0).toStdString();
                if (w.lines().isEditing()) w.lines().cancel();
            }
            EXPECT_EQ(stored(), QString::fromLatin1(e.after));
            EXPECT_FALSE(w.lines().isEditing());
            ASSERT_TRUE(w.lines().locate("scv", Value(1)));
            EXPECT_EQ(w.lines().asString("articol") + " " +
                          w.lines().value("cant").asDecimal().normalized().toString() + " x " +
                          w.lines().value("pret").asDecimal().normalized().toString(),
                      QString::fromLatin1(e.after));
            EXPECT_EQ(text("select coalesce(trim_scale(sum(cant_sold)), 0) from view_stoc_lot "
                           "where magazie_sursa = 'OR1' and articol = 'Cablu H'"),
                      reserved ? e.held : "0");
            ledger(e.what);
        }
        EXPECT_EQ(rest(nr), "0");
    }

    // "Data Inchid": what is left is no longer delivered
    order("RP2");
    TfrmCmd_C& v = editorOn("RP2");
    EXPECT_EQ(rest("RP2"), "2");
    auto* closing = qobject_cast<QLineEdit*>(v.headerEditor("data_inchidere"));
    ASSERT_TRUE(closing);
    dialogs.errors.clear();
    typeOver(*closing, QDate::currentDate().toString("dd.MM.yyyy"));
    ASSERT_TRUE(clickButton(v, "Commit"));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("|").toStdString();
    EXPECT_EQ(rest("RP2"), "0");
    EXPECT_FALSE(v.runCommand(kCaption));
    EXPECT_EQ(dialogs.errors, QStringList{"Nu exista cantitati de livrat in limita stocului!"});
    EXPECT_EQ(delivered("RP2"), "0");
    ledger("closed");
}

} // namespace
