// A delivery note's lines from bar codes: the code typed or scanned into the
// editor's field (each scan re-reads the note), and the codes collected in
// the dialog (typed, or read from a collector's file with boxes converted to
// units), turned into lines while the note has none and checked against the
// note per article. Every test ends with the ledger check.
#include "delivery/AvzFixture.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "delivery/lines/AvzCodBare.h"
#include "support/OperatorSteps.h"
#include "support/SessionWait.h"
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace qir;
using namespace qir::test;

namespace {

class AvzCodBareTest : public AvzTest {
protected:
    QTemporaryDir temp;
    void SetUp() override {
        AvzTest::SetUp();
        db().execScript(R"(
update articol set cod_bare = null, cod_bare_um_coresp = null where cod_bare in ('111', '222', '333');
update articol set cod_bare = '111', um_coresp = null where articol = 'A';
update articol set cod_bare = '222', um_coresp = 'CUT', coef_um_coresp = 6 where articol = 'B';
insert into articol (articol, um, proc_tva, pret_vanz_lei, cod_bare, um_coresp) values ('CUTIE', 'BUC', 19, 5, '333', 'CUT');
)");
    }
    QString lines(const QString& nr) {
        return db()
            .scalar("select string_agg(scv || ':' || articol || ' ' || trim_scale(cant) || ' x ' || trim_scale(pret), "
                    "'; ' order by scv) from doc_poz where tip_doc = 'AVZ_C' and nr_doc = :n",
                    {{"n", nr}})
            .asString();
    }
    QString collected(const QString& nr) {
        return db()
            .scalar("select string_agg(scv || ':' || coalesce(cod_bare, '') || '=' || trim_scale(cant), ' ' "
                    "order by scv) from doc_cod_bare where nr_doc = :n",
                    {{"n", nr}})
            .asString();
    }
    void scan(TfrmAVZ_C_& w, QLineEdit& field, const QString& code) {
        field.setText(code);
        emit field.editingFinished();
        (void)w;
    }
};

TEST_F(AvzCodBareTest, EachScanAddsItsArticleAndRereadsTheNote) {
    note("N1", "Client Avz", {});
    TfrmAVZ_C_& w = open("N1");
    auto* field = w.findChild<QLineEdit*>("cxTextEdit_CodBare");
    ASSERT_TRUE(field);
    for (int i = 0; i < 3; ++i) scan(w, *field, "111");
    EXPECT_EQ(lines("N1"), "1:A 3 x 25");
    EXPECT_EQ(w.lines().recordCount(), 1);
    EXPECT_TRUE(field->text().isEmpty());
    // an empty field calls nothing; a line written elsewhere shows after it
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) "
                     "values (:d, 'AVZ_C', 'N1', 2, 'B', 'BUC', 1, 30, 19)",
                     {{"d", kData}});
    scan(w, *field, "");
    EXPECT_EQ(w.lines().recordCount(), 2);
    EXPECT_EQ(lines("N1"), "1:A 3 x 25; 2:B 1 x 30");
    // an unknown code: the database's refusal, the code kept in the field
    scan(w, *field, "999");
    ASSERT_FALSE(dialogs.errors.isEmpty());
    EXPECT_EQ(dialogs.lastError(), "Cod de bare necunoscut: 999");
    EXPECT_EQ(field->text(), "999");
    // the older editor has the same field
    auto& o = editor<TfrmAvz_C_UnDoc>();
    o.setNote(kData, "N1");
    auto* edit1 = o.findChild<QLineEdit*>("Edit1");
    ASSERT_TRUE(edit1);
    edit1->setText("111");
    emit edit1->editingFinished();
    EXPECT_EQ(lines("N1"), "1:A 4 x 25; 2:B 1 x 30");
}

TEST_F(AvzCodBareTest, TheCollectedCodesBecomeTheNotesLinesOnce) {
    receipt("R1", "S1", "A", "10", "12");
    receipt("R2", "S1", "B", "20", "3");
    note("N1", "Client Avz", {});
    QStringList said;
    lists["TfrmDoc_cod_bare"] = [&](Form& f) {
        auto& d = dynamic_cast<TfrmDoc_cod_bare&>(f);
        // a collector's file: quoted fields, a box article, a line without quantity, an unknown code
        const QString path = temp.filePath("collector.csv");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\"111\",\"2\"\n222,2,extra\n111,\n444,1\n333,1\n");
        file.close();
        d.readCollectorFile(path);
        said = dialogs.messages;
        // a typed code after the rows read: numbered after them, quantity 1
        d.preluareCodBare()->setText("111");
        d.typedBarcode();
        EXPECT_EQ(d.dsdoc_cod_bare().recordCount(), 5);
        EXPECT_TRUE(d.preluareCodBare()->text().isEmpty());
        // the rows' own columns, the note being in the fields above them
        auto* g = f.findChild<grid::GridWidget*>("cxGridDoc_cod_bare");
        EXPECT_TRUE(g);
        QStringList shown;
        for (int i = 0; g && i < g->grid().columnCount(); ++i)
            if (g->grid().column(i).visible) shown << g->grid().column(i).fieldName;
        EXPECT_EQ(shown, QStringList({"scv", "cod_bare", "cant", "articol"}));
        // codes without a single article stop the insert
        dialogs.messages.clear();
        EXPECT_TRUE(clickButton(f, "Inserare pozitii in Document pe baza codurilor de bare preluate in Doc_cod_bare"));
        EXPECT_EQ(dialogs.errors.value(0).toStdString(),
                  "In Doc_cod_bare exista coduri de bare pentru care nu s-a definit articol in nomenclatorul de "
                  "articole/sau articolul nu are atribuit codul de bare! Se refuza inserarea!");
        EXPECT_EQ(lines("N1"), "");
        db().execCommand("delete from doc_cod_bare where cod_bare in ('444', '333')");
        EXPECT_TRUE(clickButton(f, "Inserare pozitii in Document pe baza codurilor de bare preluate in Doc_cod_bare"));
        // the check: the note holds what was collected, per article
        dialogs.messages.clear();
        EXPECT_TRUE(clickButton(
            f, "Verificare Articole/Cantitati in Document, pe baza codurilor de bare preluate in Doc_cod_bare"));
        EXPECT_EQ(dialogs.messages.value(0),
                  "Nu aveti diferente la articole/cantitati intre preluarea prin cod_bare si documentul original");
        db().execCommand("update doc_poz set cant = cant + 1 where nr_doc = 'N1' and scv = 1");
        dialogs.messages.clear();
        EXPECT_TRUE(clickButton(
            f, "Verificare Articole/Cantitati in Document, pe baza codurilor de bare preluate in Doc_cod_bare"));
        EXPECT_EQ(dialogs.messages.value(0),
                  "Aveti diferente la articole/cantitati intre preluarea prin cod_bare si documentul original");
        EXPECT_EQ(d.dsErori().recordCount(), 1);
        EXPECT_EQ(d.dsErori().asString("dp_articol"), "A");
        return int(QDialog::Accepted);
    };
    TfrmAVZ_C_& w = open("N1");
    ASSERT_TRUE(w.runMenuItem("Generare pozitii Aviz"));
    EXPECT_EQ(said, QStringList({"Nu am gasit codul de bare 444!", "Nu am gasit coef_um_coresp la articolul CUTIE!"}));
    // a second reading would append: rows are numbered after the last
    EXPECT_EQ(collected("N1"), "1:111=2 2:222=12 5:111=1");
    // one line per collected row, at the article's price (the first one changed since); the editor re-read
    EXPECT_EQ(lines("N1"), "1:A 3 x 25; 2:B 12 x 25; 5:A 1 x 25");
    EXPECT_EQ(w.lines().recordCount(), 3);
    // a note with lines gets none from the codes
    try {
        db().scalar("select o_doc_cod_bare_inserare(:d, 'AVZ_C', 'N1')", {{"d", kData}});
        ADD_FAILURE() << "inserted twice";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), "Documentul original are deja pozitii ! Se refuza inserarea!");
    }
    // the lines leave the stock as any note's
    db().scalar("select o_stoc_scad_aviz(:d, 'AVZ_C', 'N1', 'QIR')", {{"d", kData}});
    EXPECT_TRUE(operated("N1"));
    // an operated note gets no lines from the codes either
    try {
        db().scalar("select o_doc_cod_bare_inserare(:d, 'AVZ_C', 'N1')", {{"d", kData}});
        ADD_FAILURE() << "lines into an operated note";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), "Documentul este operat in stoc sau anulat, nu se insereaza pozitii");
    }
}

TEST_F(AvzCodBareTest, ScanningBeginsOnce) {
    note("N1", "Client Avz", {});
    TfrmAVZ_C_& w = open("N1");
    // the scanning's dates shown, read-only
    auto* incep = w.findChild<QLineEdit*>("ed_data_incepe_scanare");
    auto* sf = w.findChild<QLineEdit*>("ed_data_sf_scanare");
    ASSERT_TRUE(incep && sf);
    EXPECT_TRUE(incep->isReadOnly() && sf->isReadOnly());
    EXPECT_TRUE(incep->text().isEmpty());
    ASSERT_TRUE(w.runCommand("Incepe"));
    EXPECT_EQ(w.header().asDate("data_incepe_scanare"), QDate::currentDate());
    EXPECT_TRUE(incep->text().contains(QDate::currentDate().toString("dd.MM.yyyy"))) << incep->text().toStdString();
    w.saveHeader();
    db().execCommand("update doc set data_incepe_scanare = '2026-11-01' where nr_doc = 'N1'");
    w.refreshHeader();
    w.runCommand("Incepe");
    EXPECT_FALSE(w.header().isEditing());
    EXPECT_EQ(headAvz("N1", "data_incepe_scanare").left(10), "2026-11-01");
}


// Two operators turning the collected codes into the note's lines at the same
// time: the first's transaction held open, the second seen waiting for the
// note; once the first commits, the second finds the note with lines and is
// refused. The lines are written once.
TEST_F(AvzCodBareTest, TwoOperatorsInsertingTheCollectedCodesGetTheLinesOnce) {
    note("N1", "Client Avz", {});
    db().execCommand("insert into doc_cod_bare (data_doc, tip_doc, nr_doc, scv, cod_bare, cant) values "
                     "(:d, 'AVZ_C', 'N1', 1, '111', 2), (:d, 'AVZ_C', 'N1', 2, '222', 12)",
                     {{"d", kData}});
    auto holder = newConnection();
    auto other = newConnection();
    const int otherPid = backendPid(*other);
    const QString call = "select o_doc_cod_bare_inserare('2026-11-02', 'AVZ_C', 'N1')";
    holder->execCommand("begin");
    EXPECT_EQ(holder->scalar(call).asInt(), 2);
    SessionThread second([&] { other->scalar(call); });
    EXPECT_TRUE(waitsForLock(db(), otherPid, second.finished()));
    holder->execCommand("commit");
    const std::optional<QString> err = second.join();
    ASSERT_TRUE(err.has_value());
    EXPECT_EQ(*err, "Documentul original are deja pozitii ! Se refuza inserarea!");
    EXPECT_EQ(lines("N1"), "1:A 2 x 25; 2:B 12 x 25");
}

} // namespace
