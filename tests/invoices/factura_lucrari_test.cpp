// The older internal invoice editor's "ActAditional" and "Pick List" print
// through the report service (a fake on 127.0.0.1).
#include "app/families/CodeListWindow.h"
#include "documents/DocFixture.h"
#include "invoices/FrmClientFacturiExterne.h"
#include "invoices/FrmClientFacturiInterne.h"
#include "support/LedgerCheck.h"
#include "support/PickRoad.h"
#include "support/ReportServiceStandIn.h"
#include "support/WindowFixture.h"
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace qir;
using namespace qir::test;

namespace {

// Runs print commands of the invoice editor against a fake report service and checks what the
// operator is told and what the service is asked. SetUp lays down two contracts and an invoice
// whose lines point to them, with no print template for either command. Each test inserts the
// template it needs, runs the command, then reads the dialog messages and the recorded requests
// through printed().
const QDate kData(2026, 11, 2);

// ----------------------------------------------------------------- report-service prints

class OlderPrintTest : public WindowTest<DocDbTest>, protected ReportServiceStandIn {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        pointAtReportService(ts.profile());
        // The lines name C-2 before C-1, name C-1 twice, and the last names no contract. A print
        // that followed line order, repeated contracts or failed on a null one would therefore
        // show up. Templates are deleted so that each test starts without them.
        db().execScript(R"(
insert into partener (partener) values ('Client Contract') on conflict do nothing;
delete from raport_tipizate where tipizat in ('Contr_C_ActAditional', 'PickList');
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs) values
  ('2026-10-01', 'Contr_C', 'C-1', 'QIR', 'QIR', 'Client Contract', 'Lei', 1),
  ('2026-10-05', 'Contr_C', 'C-2', 'QIR', 'QIR', 'Client Contract', 'Lei', 1),
  ('2026-11-02', 'FactCI', 'P1', 'QIR', 'QIR', 'Client Contract', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, data_doc_initial,
                     tip_doc_initial, nr_doc_initial) values
  ('2026-11-02', 'FactCI', 'P1', 1, 'A', 'BUC', 1, 10, 0, '2026-10-05', 'Contr_C', 'C-2'),
  ('2026-11-02', 'FactCI', 'P1', 2, 'A', 'BUC', 1, 10, 0, '2026-10-01', 'Contr_C', 'C-1'),
  ('2026-11-02', 'FactCI', 'P1', 3, 'A', 'BUC', 2, 10, 0, '2026-10-01', 'Contr_C', 'C-1'),
  ('2026-11-02', 'FactCI', 'P1', 4, 'A', 'BUC', 1, 10, 0, null, null, null);
)");
    }
    TfrmClientFacturiInterne& editor() {
        auto& w = form<TfrmClientFacturiInterne>();
        // The form is shown only if it is hidden; the invoice is loaded afterwards in either case.
        if (!w.isVisible()) w.showForm();
        w.show({kData, "FactCI", "P1"}, OpenMode::Modeless);
        return w;
    }
    // "document/report" of every print asked, in order.
    QStringList printed() {
        QStringList out;
        for (const ReceivedRequest& r : report.requests) {
            const XmlNode* op = r.operation();
            // Requests that carry no operation are skipped, so the list can be shorter than
            // report.requests.
            if (!op) continue;
            const XmlNode* p = op->child("paramsCall");
            const XmlNode* a = op->child("accessPoint");
            // Each entry has three parts, the last being the marcheazaListare flag, as in
            // "C-1/act_aditional/false". A missing element leaves its part empty but keeps the
            // slashes, so a mismatch shows which part was absent.
            out << (p ? p->childText("nrDoc") : QString()) + "/" + (a ? a->childText("reportName") : QString()) + "/" +
                       (p ? p->childText("marcheazaListare") : QString());
        }
        return out;
    }
};

TEST_F(OlderPrintTest, ActAditionalPrintsTheActOfEachContractOfTheLines) {
    auto& w = editor();
    ASSERT_TRUE(w.hasDocument());
    // The command returns true even when it has no template to print, so the message and the empty
    // request list are what prove the refusal.
    EXPECT_TRUE(w.runCommand("ActAditional"));
    EXPECT_EQ(dialogs.messages, QStringList{"Nu aveti nici un tipizat pentru aditionale!"});
    EXPECT_TRUE(report.requests.isEmpty());
    // Cleared so that the check after the second run sees only that run's messages.
    dialogs.messages.clear();
    db().execCommand("insert into raport_tipizate (tipizat, den_raport, r_java_service, da_nu_r_java_service, "
                     "da_nu_valuta) values ('Contr_C_ActAditional', 'Act aditional', 'act_aditional', true, false)");
    EXPECT_TRUE(w.runCommand("ActAditional"));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("; ").toStdString();
    // each contract once, in date order; the invoice not marked as listed
    EXPECT_EQ(printed(), (QStringList{"C-1/act_aditional/false", "C-2/act_aditional/false"}));
    EXPECT_TRUE(db().scalar("select data_listare from doc where tip_doc = 'FactCI' and nr_doc = 'P1'").isNull());
}

TEST_F(OlderPrintTest, PickListIsRefusedOverPendingEditsAndPrintsTheInvoice) {
    // The template exists before the first run, so the pending header edit is the only thing that
    // changes between the refused run and the printed one.
    db().execCommand("insert into raport_tipizate (tipizat, den_raport, r_java_service, da_nu_r_java_service, "
                     "da_nu_valuta) values ('PickList', 'Pick list', 'pick_list', true, true)");
    auto& w = editor();
    w.header().edit();
    w.header().setValue("obs_txt", "in lucru");
    EXPECT_TRUE(w.runCommand("Pick List"));
    EXPECT_EQ(dialogs.messages, QStringList{"Tastati Comit sau RollBack.."});
    EXPECT_TRUE(w.header().isEditing()); // the pending edit stays
    EXPECT_TRUE(report.requests.isEmpty());
    // Ends the header edit, which lets the same command go through on the second run.
    w.cancelHeader();
    dialogs.messages.clear();
    EXPECT_TRUE(w.runCommand("Pick List"));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("; ").toStdString();
    EXPECT_EQ(printed(), QStringList{"P1/pick_list/false"});
}

} // namespace
