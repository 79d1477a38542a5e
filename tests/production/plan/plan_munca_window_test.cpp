// The work plans from the menu: a line's plan generated, typed and
// recomputed in the design follow-up, its realised dates saved in the
// execution follow-up without moving the proposed ones, the Gantt chart of
// the line and of a period drawn to an image and checked for its bars, and
// the chart printed to a PDF.
#include "support/PickRoad.h"
#include "app/MenuFixture.h"
#include "core/Result.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "core/report/ReportEngine.h"
#include "production/plan/FrmUP.h"
#include "production/plan/GanttChart.h"
#include "support/FakeDialogs.h"
#include <QCoreApplication>
#include <QDateEdit>
#include <QImage>
#include <QMouseEvent>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <memory>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page.h>

using namespace qir;
using qir::test::MenuDbTest;

namespace {

const QRgb kWhite = qRgb(255, 255, 255);

class PlanMuncaWindows : public MenuDbTest {
protected:
    void SetUp() override {
        MenuDbTest::SetUp();
        db().execScript(R"(
insert into grupa_articol (grupa_articol) values ('Mobila');
insert into articol (articol, um, grupa_articol) values ('Dulap D1', 'BUC', 'Mobila');
insert into partener (partener) values ('Client Mobila');
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, moneda, curs, partener)
values ('2026-12-01', 'Contr_C', 'K1', 'QIR', 'QIR', 'Lei', 1, 'Client Mobila');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, data_incep, inf_aq)
values ('2026-12-01', 'Contr_C', 'K1', 1, 'Dulap D1', 'BUC', 1, '2026-12-07', 'Dulap'),
       ('2026-12-01', 'Contr_C', 'K1', 2, 'Dulap D1', 'BUC', 1, '2026-12-21', 'Dulap'),
       ('2026-12-01', 'Contr_C', 'K1', 3, 'Dulap D1', 'BUC', 1, '2026-11-02', 'Vechi');
update doc_poz set data_sf = '2026-11-30' where nr_doc = 'K1' and scv = 3;
insert into up_activitate (activitate) values ('Proiectare'), ('Executie') on conflict do nothing;
insert into up_operatie (operatie) values ('Schita'), ('Debitare'), ('Montaj') on conflict do nothing;
insert into up_plan_model (grupa_articol, activitate, operatie, scv_operatie, durata_zile_operatie,
                           scv_operatie_precedenta, zile_decalaj_operatie_precedenta) values
  ('Mobila', 'Proiectare', 'Schita', 1, 2, null, 0),
  ('Mobila', 'Executie', 'Debitare', 2, 3, 1, 0);
delete from angajat;
insert into angajat (marca, nume, prenume) values ('M1', 'Pop', 'Ion');
)");
    }
    QStringList planDates(Dataset& ds) {
        QStringList out;
        for (int i = 0; i < ds.recordCount(); ++i)
            out << ds.valueAt(i, "operatie").asString() + " " +
                       ds.valueAt(i, "data_incep_propus").asDate().toString(Qt::ISODate) + ".." +
                       ds.valueAt(i, "data_sf_propus").asDate().toString(Qt::ISODate);
        return out;
    }
    // Every bar of a chart is drawn where the chart says, in the bar's colour,
    // and the day before its start on its own row is background.
    void expectBarsDrawn(const GanttChart& chart, const QSize& size) {
        const QImage img = chart.render(size);
        const QRgb bar = img.pixel(chart.barRect(0, size).center().toPoint());
        EXPECT_NE(bar, kWhite);
        for (int i = 0; i < chart.bars().size(); ++i) {
            const QRectF r = chart.barRect(i, size);
            EXPECT_EQ(img.pixel(r.center().toPoint()), bar) << i;
            if (chart.bars()[i].start > chart.firstDay())
                EXPECT_EQ(img.pixel(QPoint(int(r.left()) - 3, int(r.center().y()))), kWhite) << i;
        }
    }
    test::FakeDialogs dlg;
};

TEST_F(PlanMuncaWindows, DesignThenExecutionFollowUpFromTheMenu) {
    TfrmMenuProductie& menu = openMenu();
    clickMenu(menu, "Urmarire activitati de proiectare");
    ASSERT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
    TfrmUP* up = existingForm<TfrmUP>();
    ASSERT_NE(up, nullptr);
    EXPECT_TRUE(up->isVisible());
    auto* cauta = existingForm<TfrmUP_Cauta>();
    ASSERT_NE(cauta, nullptr);
    EXPECT_TRUE(cauta->isVisible());
    // the search opens on the lines without end date
    EXPECT_TRUE(cauta->onlyOpen());
    auto linesK1 = [&] {
        int n = 0;
        for (int i = 0; i < cauta->lines().recordCount(); ++i)
            n += cauta->lines().valueAt(i, "nr_doc").asString() == "K1";
        return n;
    };
    EXPECT_EQ(linesK1(), 2);
    cauta->setOnlyOpen(false);
    EXPECT_EQ(linesK1(), 3);
    cauta->setOnlyOpen(true);

    ASSERT_TRUE(up->dsUP->locate({"nr_doc", "scv"}, {"K1", 1}));
    up->generareActivitati();
    EXPECT_EQ(planDates(*up->dsup_plan),
              (QStringList{"Schita 2026-12-07..2026-12-08", "Debitare 2026-12-09..2026-12-11"}));
    up->generareActivitati();
    EXPECT_EQ(dlg.lastMessage(), "Aveti deja asociate activitati si operatii la acest produs");

    // a longer first operation moves its follower
    up->dsup_plan->first();
    up->dsup_plan->edit();
    up->dsup_plan->setValue("durata_zile_operatie", 4);
    up->dsup_plan->post();
    EXPECT_EQ(planDates(*up->dsup_plan),
              (QStringList{"Schita 2026-12-07..2026-12-10", "Debitare 2026-12-11..2026-12-15"}));
    // a row typed without dates is saved with today's, then recomputed from the line
    up->dsup_plan->append();
    up->dsup_plan->setValue("activitate", "Executie");
    up->dsup_plan->setValue("operatie", "Montaj");
    up->dsup_plan->setValue("durata_zile_operatie", 1);
    up->dsup_plan->post();
    EXPECT_EQ(planDates(*up->dsup_plan).last(), "Montaj 2026-12-07..2026-12-07");
    // the line's start moved: the whole plan moves
    up->dsUP->edit();
    up->dsUP->setValue("data_incep", QDate(2026, 12, 14));
    up->dsUP->post();
    EXPECT_EQ(planDates(*up->dsup_plan).first(), "Schita 2026-12-14..2026-12-17");
    // an employee on the operation, from the employee list
    Form::setModalHandler([](Form& f) {
        if (f.objectName() == "frmAngajat") return test::chooseRow("marca", "M1")(f);
        return int(QDialog::Rejected);
    });
    up->dsup_plan->first();
    up->dsup_plan_angajat->append();
    EXPECT_TRUE(up->pickAngajat());
    up->dsup_plan_angajat->post();
    EXPECT_EQ(db().scalar("select marca from up_plan_angajat where operatie = 'Schita'").asString(), "M1");

    // the Gantt chart of the line: one bar per operation, the employee after the operation
    QStringList labels;
    Form::setModalHandler([&](Form& f) {
        if (auto* g = dynamic_cast<TfrmGantt*>(&f)) {
            for (const GanttBar& b : g->chart().bars()) labels << b.label + "/" + QString::number(b.dep);
            EXPECT_EQ(g->chart().title(), "Dulap D1-Client Mobila");
            expectBarsDrawn(g->chart(), QSize(800, 300));
        }
        return int(QDialog::Accepted);
    });
    up->graficGantt();
    EXPECT_EQ(labels, (QStringList{"Schita Pop/-1", "Debitare/1", "Montaj/-1"}));

    // the quality plan: every operation with its dates and its employee
    QTemporaryDir dir;
    const QString pdf = dir.filePath("plan.pdf");
    TfrmUP::setReportRunner([&](const report::Report& r, const report::ReportData& data) {
        report::writeReport(r, data, report::OutputFormat::Pdf, pdf);
    });
    up->listarePlanCalitate();
    TfrmUP::setReportRunner(nullptr);
    {
        std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(pdf.toStdString()));
        ASSERT_TRUE(doc);
        std::unique_ptr<poppler::page> page(doc->create_page(0));
        const auto utf8 = page->text().to_utf8();
        const QString text = QString::fromUtf8(utf8.data(), int(utf8.size()));
        for (const char* s : {"PLANUL CALITATII", "Contract K1 din 01.12.2026", "Dulap D1", "Schita", "Debitare",
                              "Montaj", "14.12.2026", "Pop Ion"})
            EXPECT_TRUE(text.contains(s)) << s << "\n" << text.toStdString();
    }

    // execution: the realised dates are saved, the proposed ones are not recomputed
    clickMenu(menu, "Urmarire executie");
    ASSERT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
    up->activate();
    ASSERT_TRUE(up->dsup_plan->isActive());
    db().exec("update up_plan set durata_zile_operatie = 9 where operatie = 'Schita'");
    up->dsup_plan->first();
    up->dsup_plan->edit();
    EXPECT_THROW(up->dsup_plan->setValue("operatie", "Alta"), std::exception);
    up->dsup_plan->setValue("data_incep_realizat", QDate(2026, 12, 15));
    up->dsup_plan->setValue("data_sf_realizat", QDate(2026, 12, 16));
    up->dsup_plan->post();
    EXPECT_EQ(db().scalar("select data_sf_propus::text || ' ' || data_sf_realizat::text from up_plan "
                          "where operatie = 'Schita'")
                  .asString(),
              "2026-12-17 2026-12-16");
    EXPECT_FALSE(up->pickAngajat()); // the employees are read-only
}

// The mode is set by the window on its own plans: the plans and their
// employees closed (not the lines), what may change set so that it holds when
// the window reopens them.
TEST_F(PlanMuncaWindows, TheWindowSetsTheFollowUpModeOnItsOwnPlans) {
    db().execScript(R"(
insert into up_plan (data_doc, tip_doc, nr_doc, scv, activitate, operatie, scv_operatie, durata_zile_operatie,
                     data_incep_propus, data_sf_propus)
values ('2026-12-01', 'Contr_C', 'K1', 1, 'Proiectare', 'Schita', 1, 2, '2026-12-07', '2026-12-08');
)");
    struct Case {
        FollowUpMode mode;
        bool readOnly;
        LockType planLock; // starting from ReadOnly
        LockType angajatLock; // starting from Optimistic
    };
    for (const Case& c : {Case{FollowUpMode::Proiectare, false, LockType::Optimistic, LockType::Optimistic},
                          Case{FollowUpMode::Executie, true, LockType::ReadOnly, LockType::ReadOnly}}) {
        SCOPED_TRACE(c.readOnly ? "execution" : "design");
        TfrmUP& up = form<TfrmUP>();
        setLockType(*up.dsup_plan, LockType::ReadOnly);
        setLockType(*up.dsup_plan_angajat, LockType::Optimistic);
        up.requeryAll();
        ASSERT_TRUE(up.dsUP->locate({"nr_doc", "scv"}, {"K1", 1}));
        ASSERT_TRUE(up.dsup_plan->isActive());
        WorkPlanWindow& w = up;
        w.setFollowUpMode(c.mode);
        EXPECT_FALSE(up.dsup_plan->isActive());
        EXPECT_FALSE(up.dsup_plan_angajat->isActive());
        EXPECT_TRUE(up.dsUP->isActive()); // only the two plan datasets are closed
        for (const char* f :
             {"activitate", "operatie", "scv_operatie", "durata_zile_operatie", "cod_locm", "scv_operatie_precedenta",
              "zile_decalaj_operatie_precedenta", "data_incep_propus", "data_sf_propus"})
            EXPECT_EQ(isFieldReadOnly(*up.dsup_plan, f), c.readOnly) << f;
        EXPECT_EQ(isFieldReadOnly(*up.dsUP, "data_incep"), c.readOnly);
        EXPECT_FALSE(isFieldReadOnly(*up.dsup_plan, "data_sf_realizat")); // the realised dates stay open
        // the window reopens its plans: the settings hold
        up.requeryAll();
        ASSERT_EQ(up.dsup_plan->recordCount(), 1);
        EXPECT_EQ(isFieldReadOnly(*up.dsup_plan, "data_sf_propus"), c.readOnly);
        if (c.readOnly) {
            up.dsup_plan->edit();
            EXPECT_THROW(up.dsup_plan->setValue("operatie", "Alta"), std::exception);
            up.dsup_plan->cancel();
        }
        EXPECT_EQ(lockType(*up.dsup_plan), c.planLock);
        EXPECT_EQ(lockType(*up.dsup_plan_angajat), c.angajatLock);
    }
}

// "..." of the plan's activity, operation and work place: in the design
// follow-up the row chosen in the code's list lands in the field of the same
// name; in the execution follow-up the list is not shown and nothing changes.
TEST_F(PlanMuncaWindows, PlanCodesArePickedFromTheirListsInTheDesignFollowUpOnly) {
    db().execScript(R"(
insert into locm (cod_locm, den_locm) values ('L1', 'Atelier');
insert into up_plan (data_doc, tip_doc, nr_doc, scv, activitate, operatie, scv_operatie, durata_zile_operatie,
                     data_incep_propus, data_sf_propus)
values ('2026-12-01', 'Contr_C', 'K1', 1, 'Proiectare', 'Schita', 1, 2, '2026-12-07', '2026-12-08');
)");
    struct Case {
        bool (TfrmUP::*pick)();
        const char *list, *field, *code;
    };
    const Case cases[] = {{&TfrmUP::pickActivitate, "frmUp_Activitati", "activitate", "Executie"},
                          {&TfrmUP::pickOperatie, "frmUp_operatii", "operatie", "Montaj"},
                          {&TfrmUP::pickLocm, "frmLocm", "cod_locm", "L1"}};
    for (const FollowUpMode mode : {FollowUpMode::Proiectare, FollowUpMode::Executie}) {
        const bool design = mode == FollowUpMode::Proiectare;
        SCOPED_TRACE(design ? "design" : "execution");
        TfrmUP& up = form<TfrmUP>();
        static_cast<WorkPlanWindow&>(up).setFollowUpMode(mode);
        up.requeryAll();
        ASSERT_TRUE(up.dsUP->locate({"nr_doc", "scv"}, {"K1", 1}));
        ASSERT_EQ(up.dsup_plan->recordCount(), 1);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.field);
            QStringList shown;
            Form::setModalHandler([&](Form& f) {
                shown << f.objectName();
                return test::chooseRow(c.field, c.code)(f);
            });
            const QString before = up.dsup_plan->asString(c.field);
            EXPECT_EQ((up.*c.pick)(), design);
            EXPECT_EQ(shown, design ? QStringList{c.list} : QStringList{});
            EXPECT_EQ(up.dsup_plan->asString(c.field), design ? QString(c.code) : before);
        }
        if (design) {
            up.dsup_plan->post();
            EXPECT_EQ(db().scalar("select activitate || ' ' || operatie || ' ' || cod_locm from up_plan "
                                  "where nr_doc = 'K1' and scv = 1")
                          .asString(),
                      "Executie Montaj L1");
        }
        Form::setModalHandler(nullptr);
    }
}

// The line search reads its own list: its filter leaves the editor's lines
// alone, a line chosen there is the line the editor shows (with its plan),
// and an unsaved edit in the editor keeps the editor where it is.
TEST_F(PlanMuncaWindows, TheSearchKeepsItsOwnLinesAndMovesTheEditorToTheChosenOne) {
    db().execScript(R"(
insert into up_plan (data_doc, tip_doc, nr_doc, scv, activitate, operatie, scv_operatie, durata_zile_operatie)
values ('2026-12-01', 'Contr_C', 'K1', 2, 'Executie', 'Montaj', 1, 1);
)");
    TfrmUP& up = form<TfrmUP>();
    up.setFollowUpMode(FollowUpMode::Proiectare);
    up.showForm();
    auto& cauta = form<TfrmUP_Cauta>();
    cauta.showForm();
    EXPECT_NE(&cauta.lines(), up.dsUP);
    auto* g = cauta.findChild<grid::GridWidget*>("gridUP_Cauta");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->grid().dataset(), &cauta.lines());
    auto rowOf = [&](int scv) {
        for (int i = 0; i < cauta.lines().recordCount(); ++i)
            if (cauta.lines().valueAt(i, "nr_doc").asString() == "K1" && cauta.lines().valueAt(i, "scv").asInt() == scv)
                return i;
        return -1;
    };
    // the operator moves the search's grid to the line
    auto choose = [&](int scv) {
        const int r = rowOf(scv);
        if (r < 0) return false;
        g->grid().setFocusedRow(r);
        return cauta.lines().recNo() == r;
    };
    // the closed line: missing from the search, still in the editor
    EXPECT_TRUE(cauta.onlyOpen());
    EXPECT_EQ(rowOf(3), -1);
    EXPECT_TRUE(up.dsUP->locate({"nr_doc", "scv"}, {"K1", 3}));
    cauta.setOnlyOpen(false);
    ASSERT_GE(rowOf(3), 0);

    struct Case {
        int scv;
        QStringList plan;
    } cases[] = {{2, {"Montaj"}}, {3, {}}, {1, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scv);
        ASSERT_TRUE(choose(c.scv));
        const auto shown = up.currentLine();
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->doc.nrDoc, "K1");
        EXPECT_EQ(shown->scv, c.scv);
        QStringList plan;
        for (int i = 0; i < up.dsup_plan->recordCount(); ++i) plan << up.dsup_plan->valueAt(i, "operatie").asString();
        EXPECT_EQ(plan, c.plan);
    }

    // a line added since the editor read its lines: found once the search is read again
    db().exec("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, inf_aq) "
              "values ('2026-12-01', 'Contr_C', 'K1', 4, 'Dulap D1', 'BUC', 1, 'Nou')");
    cauta.cauta();
    ASSERT_GE(rowOf(4), 0);
    ASSERT_TRUE(choose(4));
    EXPECT_EQ(up.currentLine()->scv, 4);

    // an unsaved start date: the editor refuses to move and keeps it
    ASSERT_TRUE(choose(1));
    up.dsUP->edit();
    up.dsUP->setValue("data_incep", QDate(2026, 12, 10));
    dlg.messages.clear();
    ASSERT_TRUE(choose(2));
    EXPECT_EQ(dlg.messages, QStringList{"Apasati Commit sau RollBack.."});
    EXPECT_TRUE(up.dsUP->isEditing());
    EXPECT_EQ(up.currentLine()->scv, 1);
    EXPECT_EQ(up.dsUP->value("data_incep").asDate(), QDate(2026, 12, 10));
    up.dsUP->post();
    EXPECT_EQ(db().scalar("select data_incep from doc_poz where nr_doc = 'K1' and scv = 1").asDate(),
              QDate(2026, 12, 10));
    // saved: the editor follows again
    ASSERT_TRUE(choose(3));
    EXPECT_EQ(up.currentLine()->scv, 3);
}

TEST_F(PlanMuncaWindows, ThePeriodChartShowsThePlansMeetingThePeriod) {
    db().execScript(R"(
insert into up_plan (data_doc, tip_doc, nr_doc, scv, activitate, operatie, scv_operatie, durata_zile_operatie,
                     scv_operatie_precedenta, data_incep_propus, data_sf_propus) values
  ('2026-12-01', 'Contr_C', 'K1', 1, 'Proiectare', 'Schita', 1, 2, null, '2026-11-27', '2026-12-02'),
  ('2026-12-01', 'Contr_C', 'K1', 1, 'Executie', 'Debitare', 2, 3, 1, '2026-12-03', '2026-12-05'),
  ('2026-12-01', 'Contr_C', 'K1', 2, 'Proiectare', 'Schita', 1, 2, null, '2026-12-10', '2026-12-11'),
  ('2026-12-01', 'Contr_C', 'K1', 3, 'Proiectare', 'Schita', 1, 2, null, '2026-11-02', '2026-11-03');
)");
    QStringList bars;
    QStringList shown;
    Form::setModalHandler([&](Form& f) {
        shown << f.objectName();
        if (auto* p = dynamic_cast<TfrmPerioada*>(&f)) {
            p->DataIncep->setDate(QDate(2026, 12, 1));
            p->DataSfarsit->setDate(QDate(2026, 12, 10));
        }
        if (auto* g = dynamic_cast<TfrmGanttPer*>(&f)) {
            for (const GanttBar& b : g->chart().bars())
                bars << QString("%1=%2 %3..%4 %5")
                            .arg(b.label)
                            .arg(b.ordine)
                            .arg(b.start.toString("dd"))
                            .arg(b.end.toString("dd"))
                            .arg(b.dep);
            expectBarsDrawn(g->chart(), QSize(900, 400));
        }
        return int(QDialog::Accepted);
    });
    TfrmMenuProductie& menu = openMenu();
    clickMenu(menu, "Analiza activitati - Grafice Gantt");
    ASSERT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
    EXPECT_EQ(shown, (QStringList{"frmPerioada", "frmGanttPer"}));
    // the plan ending (not starting) in the period is in; two rows with the same label both are
    EXPECT_EQ(bars, (QStringList{"Dulap-Debitare=1 03..05 1", "Dulap-Schita=2 27..02 -1", "Dulap-Schita=3 10..11 -1"}));
}

TEST(GanttChartDrawing, BarsByOrderAndDaysAndAPrintedPage) {
    GanttChart chart;
    chart.setTitle("Plan");
    chart.setLinks(true);
    chart.setBars({{"B", QDate(2026, 12, 3), QDate(2026, 12, 4), 2, 1},
                   {"A", QDate(2026, 12, 1), QDate(2026, 12, 2), 1, -1},
                   {"fara date", QDate(), QDate(2026, 12, 2), 3, -1},
                   {"C inversat", QDate(2026, 12, 10), QDate(2026, 12, 8), 3, -1}});
    ASSERT_EQ(chart.bars().size(), 3); // a bar without start is left out
    EXPECT_EQ(chart.firstDay(), QDate(2026, 12, 1));
    EXPECT_EQ(chart.lastDay(), QDate(2026, 12, 10)); // the reversed bar covers its start day
    const QSize size(1000, 200);
    const QRectF b = chart.barRect(0, size), a = chart.barRect(1, size), c = chart.barRect(2, size);
    // rows by ordine, days left to right, each day the same width
    EXPECT_LT(a.top(), b.top());
    EXPECT_LT(b.top(), c.top());
    EXPECT_DOUBLE_EQ(a.right(), b.left());
    EXPECT_DOUBLE_EQ(a.width(), b.width());
    EXPECT_DOUBLE_EQ(c.width(), a.width() / 2);
    const QImage img = chart.render(size);
    const QRgb bar = img.pixel(a.center().toPoint());
    for (const QRectF& r : {a, b, c}) EXPECT_EQ(img.pixel(r.center().toPoint()), bar);
    // no bar on B's row over A's days, nor on A's row over C's days
    EXPECT_NE(img.pixel(QPoint(int(a.center().x()), int(b.center().y()))), bar);
    EXPECT_NE(img.pixel(QPoint(int(c.center().x()), int(a.center().y()))), bar);

    QTemporaryDir dir;
    const QString pdf = dir.filePath("gantt.pdf");
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        chart.print(printer);
    }
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(pdf.toStdString()));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->pages(), 1);
    std::unique_ptr<poppler::page> page(doc->create_page(0));
    const auto text = page->text().to_utf8();
    const QString s = QString::fromUtf8(text.data(), int(text.size()));
    EXPECT_TRUE(s.contains("Plan")) << s.toStdString();
    EXPECT_TRUE(s.contains("C inversat")) << s.toStdString();
}

} // namespace
