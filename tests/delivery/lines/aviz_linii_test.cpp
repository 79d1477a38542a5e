// A delivery note's lines from other data, from the editor: what a client
// order of the partner has left (the order list shows the partner's client
// orders only), and the needs of a supply period from the partner's sales
// history (the dates proposed, the estimate, the operator's proposal written
// as lines). Every test ends with the ledger check.
#include "app/door/WindowRegistry.h"
#include "app/door/keys/StockKeys.h"
#include "app/families/GridButtons.h"
#include "app/windows/FrmExportGrid.h"
#include "app/windows/FrmGridStyle.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "support/FakeShell.h"
#include <QLabel>
#include <QTemporaryDir>
#include "delivery/AvzFixture.h"
#include "delivery/lines/AvzLinesFrom.h"
#include "invoices/FacturaGenerare.h"
#include "support/NeedsPeriodLayout.h"
#include "support/OperatorSteps.h"
#include "support/SessionWait.h"
#include <QDateEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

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

class AvzLiniiTest : public AvzTest {
protected:
    QString lines(const QString& nr) {
        return db()
            .scalar("select string_agg(scv || ':' || articol || ' ' || trim_scale(cant) || ' x ' || trim_scale(pret), "
                    "'; ' order by scv) from doc_poz where tip_doc = 'AVZ_C' and nr_doc = :n",
                    {{"n", nr}})
            .asString();
    }
    // An operated note of the partner on another day.
    void pastNote(const QString& nr, const QDate& d, const QString& linii) {
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, magazie_sursa, moneda, curs) "
                         "values (:d, 'AVZ_C', :n, 'QIR', 'Client Avz', 'S1', 'Lei', 1)",
                         {{"d", d}, {"n", nr}});
        int scv = 0;
        for (const QString& l : linii.split(',')) {
            db().execCommand(
                "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) "
                "values (:d, 'AVZ_C', :n, :s, :a, 'BUC', :c::numeric, 30, 19)",
                {{"d", d}, {"n", nr}, {"s", ++scv}, {"a", l.section(':', 0, 0)}, {"c", l.section(':', 1)}});
        }
        db().scalar("select o_stoc_scad_aviz(:d, 'AVZ_C', :n, 'QIR')", {{"d", d}, {"n", nr}});
    }
};

TEST_F(AvzLiniiTest, LinesFromWhatAClientOrderHasLeft) {
    receipt("R1", "S1", "A", "10", "12");
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs) values
  ('2026-10-05', 'Cmd_C', 'K1', 'QIR', 'Client Avz', 'Lei', 1),
  ('2026-10-01', 'Contr_C', 'CT1', 'QIR', 'Client Avz', 'Lei', 1),
  ('2026-10-06', 'Cmd_C', 'K2', 'QIR', 'Client Stoc', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values
  ('2026-10-05', 'Cmd_C', 'K1', 1, 'A', 'BUC', 5, 20, 19);
)");
    note("N1", "Client Avz", {});
    QStringList offered;
    lists[win::TfrmComanda_Contract.className()] = [&offered](Form& f) {
        auto& l = dynamic_cast<TfrmComanda_Contract&>(f);
        for (int r = 0; r < l.rowCount(); ++r) offered << l.keyAt(r).tipDoc + " " + l.keyAt(r).nrDoc;
        auto* table = f.findChild<QTableWidget*>();
        if (!table) return int(QDialog::Rejected);
        for (int r = 0; r < l.rowCount(); ++r) {
            if (l.keyAt(r).nrDoc != "K1") continue;
            const QRect rect = table->visualItemRect(table->item(r, 0));
            QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        }
        EXPECT_TRUE(test::clickButton(f, "Ok"));
        return f.result();
    };
    TfrmAVZ_C_& w = open("N1");
    ASSERT_TRUE(w.runMenuItem("&Generare Aviz din Comanda Client"));
    EXPECT_EQ(offered, QStringList({"Cmd_C K1"})); // the partner's client orders only
    EXPECT_EQ(lines("N1"), "1:A 5 x 20");
    EXPECT_EQ(w.lines().recordCount(), 1);
    // nothing left: the database's refusal shown, nothing more written
    w.runMenuItem("&Generare Aviz din Comanda Client");
    EXPECT_FALSE(dialogs.messages.isEmpty());
    EXPECT_EQ(lines("N1"), "1:A 5 x 20");
    // the list closed without a choice: nothing
    lists[win::TfrmComanda_Contract.className()] = [](Form&) { return int(QDialog::Rejected); };
    note("N2", "Client Avz", {});
    open("N2").runMenuItem("&Generare Aviz din Comanda Client");
    EXPECT_EQ(lines("N2"), "");
}

TEST_F(AvzLiniiTest, TheNeedsWindowsProposedDates) {
    TfrmAnalizaNecesarInPerioada& n = form<TfrmAnalizaNecesarInPerioada>();
    n.proposeDates(QDate(2026, 12, 15));
    EXPECT_EQ(n.dataIncepAnaliza()->date(), QDate(2025, 1, 1));
    EXPECT_EQ(n.dataSfAnaliza()->date(), QDate(2026, 12, 14));
    EXPECT_EQ(n.dataIncepCrt()->date(), QDate(2027, 1, 1)); // the month of 14 January
    // the supplies start next year: the period ends with that year, never before it starts
    EXPECT_EQ(n.dataSfCrt()->date(), QDate(2027, 12, 31));
    EXPECT_EQ(n.dataStoc()->date(), QDate(2026, 11, 15));
    n.proposeDates(QDate(2026, 6, 10));
    EXPECT_EQ(n.dataIncepCrt()->date(), QDate(2026, 7, 1));
    EXPECT_EQ(n.dataSfCrt()->date(), QDate(2026, 12, 31));
}

TEST_F(AvzLiniiTest, TheNeedsWindowsPeriodBoxAndButtons) {
    TfrmAnalizaNecesarInPerioada& n = form<TfrmAnalizaNecesarInPerioada>();
    expectNeedsPeriodLayout(n, " Perioada ",
                            {n.dataIncepAnaliza(), n.dataSfAnaliza(), n.dataIncepCrt(), n.dataSfCrt(), n.dataStoc()});
}

// The needs grid: its captions, edit and post only, Enter to the next cell,
// and the grid services: the layout kept as "NecesarInPerioada", the export
// named beside its label and opened by the shell, the print under the
// window's name.
TEST_F(AvzLiniiTest, TheNeedsGridsColumnsAndServices) {
    receipt("R1", "S1", "A", "500", "12");
    pastNote("H1", QDate(2025, 3, 1), "A:365");
    note("N1", "Client Avz", {});
    TfrmAVZ_C_& w = open("N1");
    ASSERT_TRUE(w.runMenuItem("Generare Aviz din Istoric Vanzari"));
    auto& n = form<TfrmAnalizaNecesarInPerioada>();
    n.dataIncepAnaliza()->setDate(QDate(2025, 1, 1));
    n.dataSfAnaliza()->setDate(QDate(2025, 12, 31));
    n.dataIncepCrt()->setDate(QDate(2026, 12, 1));
    n.dataSfCrt()->setDate(QDate(2026, 12, 31));
    n.cauta();
    auto* g = n.findChild<grid::GridWidget*>("cxGridNecesar");
    ASSERT_NE(g, nullptr);
    QStringList shown;
    for (int i = 0; i < g->grid().columnCount(); ++i)
        if (g->grid().column(i).visible) shown << g->grid().column(i).caption;
    EXPECT_EQ(shown, QStringList({"Articol", "CodArt", "Vanzari", "StocPL", "StocSediu", "Statistica", "DeLivrat",
                                  "Propus", "Autori", "Producator", "PretAmanunt", "ISBN Carte", "AnAparitieCarte",
                                  "MagazieSursa", "DataIncepCrt", "DataSfCrt"}));
    EXPECT_EQ(g->navigatorButtons(), unsigned(grid::NavEdit | grid::NavPost));

    // the layout store under the window's key
    ASSERT_TRUE(test::clickButton(n, "Salvare/Restaurare Mod Prezentare Grid"));
    ASSERT_NE(frmGridStyle(), nullptr);
    EXPECT_EQ(frmGridStyle()->v_grid_name, "NecesarInPerioada");
    EXPECT_EQ(frmGridStyle()->v_grid.data(), &g->grid());
    frmGridStyle()->hide();
    // "Deschide" before any export does nothing; the export's file is shown and opened
    test::FakeShell shell;
    ASSERT_TRUE(test::clickButton(n, "Deschide"));
    EXPECT_TRUE(shell.calls.isEmpty());
    QTemporaryDir dir;
    const QString file = dir.filePath("necesar.xlsx");
    grid::GridView* exported = nullptr;
    lists["Tfrm_Export_Grid"] = [&](Form& f) {
        auto& d = dynamic_cast<Tfrm_Export_Grid&>(f);
        exported = d.ExpGrid;
        d.sFileName = file;
        return int(QDialog::Accepted);
    };
    ASSERT_TRUE(test::clickButton(n, "ExportGrid"));
    EXPECT_EQ(exported, &g->grid());
    auto* label = n.findChild<QLabel*>("lblUltimulFisier");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), file);
    ASSERT_TRUE(test::clickButton(n, "Deschide"));
    ASSERT_EQ(shell.calls.size(), 1);
    EXPECT_EQ(shell.calls[0].file, file);
    // the print under the window's name
    QString title;
    const grid::GridWidget* printed = nullptr;
    setGridPrintRunner([&](grid::GridWidget& pg, const QString& t) {
        printed = &pg;
        title = t;
    });
    const bool clicked = test::clickButton(n, "Print");
    setGridPrintRunner(nullptr);
    ASSERT_TRUE(clicked);
    EXPECT_EQ(printed, g);
    EXPECT_EQ(title, "Analiza necesar in perioada");
    n.close();
}

TEST_F(AvzLiniiTest, LinesFromTheSalesHistory) {
    receipt("R1", "S1", "A", "500", "12");
    receipt("R2", "S1", "B", "78", "3");
    pastNote("H1", QDate(2025, 3, 1), "A:365,B:73");
    pastNote("H2", QDate(2026, 10, 20), "A:2");
    note("N1", "Client Avz", {});
    TfrmAVZ_C_& w = open("N1");
    ASSERT_TRUE(w.runMenuItem("Generare Aviz din Istoric Vanzari"));
    auto& n = form<TfrmAnalizaNecesarInPerioada>();
    ASSERT_TRUE(n.isVisible());
    EXPECT_EQ(n.dataSfAnaliza()->date(), QDate::currentDate().addDays(-1));
    n.dataIncepAnaliza()->setDate(QDate(2025, 1, 1));
    n.dataSfAnaliza()->setDate(QDate(2025, 12, 31));
    n.dataIncepCrt()->setDate(QDate(2026, 12, 1));
    n.dataSfCrt()->setDate(QDate(2026, 12, 31));
    n.dataStoc()->setDate(QDate(2026, 10, 3));
    n.cauta();
    Dataset& ds = n.dstempnecesar();
    QStringList rows;
    for (int i = 0; i < ds.recordCount(); ++i) {
        ds.moveTo(i);
        rows << ds.asString("articol") + " " + plain(ds.value("cant_total")) + " " +
                    plain(ds.value("cant_statistica")) + " " + plain(ds.value("cant_de_livrat")) + " " +
                    plain(ds.value("stoc_crt_pl")) + " " + plain(ds.value("cant_propus"));
    }
    // 365 in a year: 31 for December, less 2 received since 3 October; B within the 5 left
    EXPECT_EQ(rows.join("|").toStdString(), "A 365 31 29 133 29|B 73 6.2 6.2 5 5");
    ds.moveTo(1);
    ds.edit();
    ds.setValue("cant_propus", Value(D("3")));
    n.generarePozitii(); // the pending edit posted first
    EXPECT_FALSE(n.isVisible());
    EXPECT_EQ(lines("N1"), "1:A 29 x 25; 2:B 3 x 25");
    EXPECT_EQ(w.lines().recordCount(), 2);
    // a discharged note gets no lines
    db().scalar("select o_stoc_scad_aviz(:d, 'AVZ_C', 'N1', 'QIR')", {{"d", kData}});
    try {
        db().scalar("select o_gen_generare_factci_din_istoric_vanzari(:d, 'AVZ_C', 'N1')", {{"d", kData}});
        ADD_FAILURE() << "lines into a discharged note";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), "Avizul este operat in stoc sau anulat, nu se genereaza pozitii");
    }
}

// Two operators writing lines into notes from one source at the same time:
// the first generation's transaction is held open, the second is seen
// waiting for its lock; once the first commits, the second finds nothing
// left to write and refuses with its own text.
TEST_F(AvzLiniiTest, TwoOperatorsGeneratingLinesGetThemOnceAndOneRefusal) {
    receipt("R1", "S1", "A", "500", "12");
    pastNote("H1", QDate(2025, 3, 1), "A:365");
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs)
values ('2026-10-05', 'Cmd_C', 'K1', 'QIR', 'Client Avz', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva)
values ('2026-10-05', 'Cmd_C', 'K1', 1, 'A', 'BUC', 5, 20, 19);
)");
    struct Case {
        const char* name;
        const char* prepare; // run by each operator first; "{n}" is its note
        const char* call; // the generation; "{n}" is its note
        const char* first, *second; // the operators' notes
        const char* refusal;
        const char* lines; // of the first operator's note afterwards
    };
    const Case cases[] = {
        // the order's rest: one note gets it, the other is refused
        {"order", "",
         "select * from o_gen_generare_doc_poz_din_rest_doc_in_doc_baza('2026-10-05', 'Cmd_C', 'K1', '2026-11-02', "
         "'AVZ_C', '{n}')",
         "O1", "O2", "Nu exista cantitati ramase de livrat!", "1:A 5 x 20"},
        // the same sales history proposed to both operators for one note: written once
        {"history",
         "select o_gen_generare_necesar_aprovizionat_qz('2026-12-01', '2026-12-31', '2025-01-01', '2025-12-31', "
         "'2026-11-02', 'AVZ_C', '{n}', null)",
         "select o_gen_generare_factci_din_istoric_vanzari('2026-11-02', 'AVZ_C', '{n}')", "H", "H",
         "Nu exista cantitati propuse, nu se genereaza pozitii", "1:A 31 x 25"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        note(k.first, "Client Avz", {});
        if (QString(k.second) != k.first) note(k.second, "Client Avz", {});
        auto holder = newConnection();
        auto other = newConnection();
        const int otherPid = backendPid(*other);
        auto sql = [](const char* text, const char* nr) { return QString(text).replace("{n}", nr); };
        if (*k.prepare) {
            holder->scalar(sql(k.prepare, k.first));
            other->scalar(sql(k.prepare, k.second));
        }
        holder->execCommand("begin");
        holder->exec(sql(k.call, k.first));
        SessionThread second([&] { other->exec(sql(k.call, k.second)); });
        EXPECT_TRUE(waitsForLock(db(), otherPid, second.finished()));
        holder->execCommand("commit");
        const std::optional<QString> err = second.join();
        ASSERT_TRUE(err.has_value());
        EXPECT_EQ(*err, k.refusal);
        EXPECT_EQ(lines(k.first), k.lines);
        if (QString(k.second) != k.first) EXPECT_EQ(lines(k.second), "");
    }
}

// The older editor's "Generare Aviz din Istoric Vanzari" opens the older
// analysis on its note, with the five dates the newer editor's window
// proposes, in the same order; its lines go into the note, which the older
// editor shows at once. The newer editor keeps its own window.
TEST_F(AvzLiniiTest, TheOlderEditorsSalesHistoryOpensTheOlderAnalysis) {
    receipt("R1", "S1", "A", "500", "12");
    receipt("R2", "S1", "B", "78", "3");
    pastNote("H1", QDate(2025, 3, 1), "A:365,B:73");
    pastNote("H2", QDate(2026, 10, 20), "A:2");
    note("N1", "Client Avz", {});
    const char* const dates[] = {"cxDateEdit_DataIncepAnaliza", "cxDateEdit_DataSfAnaliza", "cxDateEdit_DataIncepCrt",
                                 "cxDateEdit_DataSfCrt", "cxDateEdit_DataStoc"};
    auto datesOf = [&dates](Form& f) {
        QList<QDate> out;
        for (const char* name : dates) {
            auto* e = f.findChild<QDateEdit*>(name);
            out << (e ? e->date() : QDate());
        }
        return out;
    };
    // the newer editor: its own window, the dates it proposes
    ASSERT_TRUE(open("N1").runMenuItem("Generare Aviz din Istoric Vanzari"));
    auto& newerWindow = form<TfrmAnalizaNecesarInPerioada>();
    ASSERT_TRUE(newerWindow.isVisible());
    Form& olderWindow = windowOf(win::TfrmAnalizaNecesar);
    EXPECT_FALSE(olderWindow.isVisible());
    const QList<QDate> proposed = datesOf(newerWindow);
    ASSERT_EQ(proposed.size(), 5);
    EXPECT_EQ(proposed[1], QDate::currentDate().addDays(-1));
    newerWindow.close();

    // the older editor: the older window on its note, the same five dates
    auto& w = editor<TfrmAVZ_C>();
    w.show({kData, "AVZ_C", "N1"}, OpenMode::Modeless);
    ASSERT_TRUE(w.runMenuItem("Generare Aviz din Istoric Vanzari"));
    EXPECT_FALSE(newerWindow.isVisible());
    ASSERT_TRUE(olderWindow.isVisible());
    EXPECT_EQ(datesOf(olderWindow), proposed);
    EXPECT_EQ(w.lines().recordCount(), 0);

    // the periods of the newer window's test: the same proposal, written into the note
    const QDate periods[] = {QDate(2025, 1, 1), QDate(2025, 12, 31), QDate(2026, 12, 1), QDate(2026, 12, 31),
                             QDate(2026, 10, 3)};
    for (int i = 0; i < 5; ++i) olderWindow.findChild<QDateEdit*>(dates[i])->setDate(periods[i]);
    olderWindow.findChild<QPushButton*>("btnCauta")->click();
    olderWindow.findChild<QPushButton*>("btnGenerare")->click();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("|").toStdString();
    EXPECT_FALSE(olderWindow.isVisible());
    struct Line {
        int scv;
        const char* articol;
        const char* cant;
        const char* pret;
    };
    const Line expected[] = {{1, "A", "29", "25"}, {2, "B", "5", "25"}};
    const Result r = db().exec("select scv, articol, trim_scale(cant)::text, trim_scale(pret)::text from doc_poz "
                               "where (data_doc, tip_doc, nr_doc) = (:d, 'AVZ_C', 'N1') order by scv",
                               {{"d", kData}});
    ASSERT_EQ(r.rowCount(), int(std::size(expected)));
    for (int i = 0; i < r.rowCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.value(i, 0).asInt(), expected[i].scv);
        EXPECT_EQ(r.value(i, 1).asString(), expected[i].articol);
        EXPECT_EQ(r.value(i, 2).asString(), expected[i].cant);
        EXPECT_EQ(r.value(i, 3).asString(), expected[i].pret);
    }
    // the older editor re-read its lines
    ASSERT_EQ(w.lines().recordCount(), int(std::size(expected)));
    QStringList shown;
    for (int i = 0; i < w.lines().recordCount(); ++i) {
        w.lines().moveTo(i);
        shown << w.lines().asString("articol");
    }
    EXPECT_EQ(shown, QStringList({"A", "B"}));
}

} // namespace
