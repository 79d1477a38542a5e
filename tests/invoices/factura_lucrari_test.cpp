// The works window of the invoices (internal order, location, financing
// source, processing work point, vehicle) from the older internal invoice
// editor and from the export invoice editor: it writes into the header of the
// window that opened it, a picked order replaces the location, a cancelled
// list writes nothing, and the vehicle's list leaves the export invoice's
// header in edit whatever the answer. The older editor's "ActAditional" and
// "Pick List" print through the report service (a fake on 127.0.0.1).
#include "app/families/CodeListWindow.h"
#include "documents/DocFixture.h"
#include "invoices/FrmClientFacturiExterne.h"
#include "invoices/FrmClientFacturiInterne.h"
#include "invoices/FrmLucrari.h"
#include "support/FakeReportServer.h"
#include "support/FakeShell.h"
#include "support/LedgerCheck.h"
#include "support/PickRoad.h"
#include "support/WindowFixture.h"
#include <QLineEdit>
#include <QNetworkProxy>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qir;
using namespace qir::test;

namespace {

const QDate kData(2026, 11, 2);

class WorksWindowTest : public WindowTest<DocDbTest> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        db().execScript(R"(
insert into moneda (moneda) values ('EUR') on conflict do nothing;
insert into partener (partener) values ('Client Lucrari') on conflict do nothing;
insert into loc (loc) values ('LOC-A'), ('LOC-B') on conflict do nothing;
insert into com_int (com_int, den_comanda, loc) values ('CI-7', 'Comanda 7', 'LOC-B') on conflict do nothing;
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, tip_doc_fel, loc) values
  ('2026-11-02', 'FactCI', 'L1', 'QIR', 'QIR', 'Client Lucrari', 'Lei', 1, 'Intern', 'LOC-A'),
  ('2026-11-02', 'FactCE', 'E1', 'QIR', 'QIR', 'Client Lucrari', 'EUR', 4.975, 'Extern', 'LOC-A');
)");
        const auto answer = [this](Form& f) {
            if (pickValue.isEmpty()) return test::closeWithoutChoosing()(f);
            // the internal orders' list shows what the operator searched for
            if (auto* cauta = f.findChild<QLineEdit*>(QStringLiteral("edCauta"))) {
                cauta->setText(pickValue);
                if (auto* b = f.findChild<QPushButton*>(QStringLiteral("btnCauta"))) b->click();
            }
            auto* l = dynamic_cast<TCodeListWindow*>(&f);
            return test::chooseRow(pickField, pickValue, l ? l->okButton()->text() : QStringLiteral("Ok"))(f);
        };
        lists[win::TfrmCom_int] = answer;
        lists[win::TfrmLoc] = answer;
        lists[win::TfrmMifAuto] = answer;
    }
    void click(TfrmLucrari& l, const char* field) {
        auto* b = l.findChild<QPushButton*>(QStringLiteral("btn_") + QString::fromLatin1(field));
        ASSERT_NE(b, nullptr) << field;
        b->click();
    }
    QString head(const char* tip, const char* nr, const char* col) {
        return db()
            .scalar(QStringLiteral("select %1 from doc where tip_doc = :t and nr_doc = :n").arg(QLatin1String(col)),
                    {{"t", Value(QString::fromLatin1(tip))}, {"n", Value(QString::fromLatin1(nr))}})
            .asString();
    }
    QString pickField, pickValue; // empty value: the list is closed without a choice
};

TEST_F(WorksWindowTest, TheOlderInvoiceEditorsWorksWindowWritesItsHeader) {
    auto& editor = form<TfrmClientFacturiInterne>();
    if (!editor.isVisible()) editor.showForm();
    editor.show({kData, "FactCI", "L1"}, OpenMode::Modeless);
    ASSERT_TRUE(editor.hasDocument());
    EXPECT_TRUE(editor.runMenuItem("Lucrari/Comenzi"));
    auto& l = form<TfrmLucrari>();
    ASSERT_TRUE(l.isVisible());
    EXPECT_EQ(l.opener(), &editor);
    EXPECT_EQ(l.loc->text(), "LOC-A");

    // a cancelled list writes nothing
    click(l, "com_int");
    EXPECT_EQ(modalsShown, QStringList{win::TfrmCom_int.className()});
    EXPECT_FALSE(editor.header().isEditing());
    // the order and its location, over the location already set
    pickField = "com_int";
    pickValue = "CI-7";
    click(l, "com_int");
    EXPECT_TRUE(editor.header().isEditing());
    EXPECT_EQ(editor.header().asString("com_int") + " " + editor.header().asString("loc"), "CI-7 LOC-B");
    EXPECT_EQ(l.comInt->text() + " " + l.loc->text(), "CI-7 LOC-B");
    // a typed vehicle number goes into the header; saved there
    l.nrInv->setText("12");
    emit l.nrInv->textEdited("12");
    editor.saveHeader();
    EXPECT_EQ(head("FactCI", "L1", "com_int") + " " + head("FactCI", "L1", "loc"), "CI-7 LOC-B");
    EXPECT_EQ(db().scalar("select nr_inv from doc where tip_doc = 'FactCI' and nr_doc = 'L1'").asDecimal(),
              Decimal(12));
    // the vehicles' list cancelled: the internal invoice's header stays as it was
    pickValue.clear();
    click(l, "nr_inv");
    EXPECT_FALSE(editor.header().isEditing());
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("; ").toStdString();
    const QStringList v = ledgerViolations(db());
    EXPECT_TRUE(v.isEmpty()) << v.join("\n").toStdString();
}

TEST_F(WorksWindowTest, FromTheExportInvoiceItWritesTheExportInvoice) {
    auto& editor = form<TfrmClientFacturiExterne>();
    editor.show({kData, "FactCE", "E1"}, OpenMode::Modeless);
    ASSERT_TRUE(editor.hasDocument());
    EXPECT_TRUE(editor.runMenuItem("Lucrari/Comenzi"));
    auto& l = form<TfrmLucrari>();
    EXPECT_EQ(l.opener(), &editor);
    pickField = "loc";
    pickValue = "LOC-B";
    click(l, "loc");
    editor.saveHeader();
    EXPECT_EQ(head("FactCE", "E1", "loc"), "LOC-B");
    EXPECT_EQ(head("FactCI", "L1", "loc"), "LOC-A"); // the other invoice untouched
    // the vehicles' list cancelled: the export invoice's header is left in edit for the number
    pickValue.clear();
    click(l, "nr_inv");
    EXPECT_TRUE(editor.header().isEditing());
    editor.cancelHeader();
}

// ----------------------------------------------------------------- report-service prints

class OlderPrintTest : public WindowTest<DocDbTest> {
protected:
    FakeReportServer report;
    FakeShell shell;
    QTemporaryDir temp;
    QByteArray oldTemp;
    void SetUp() override {
        WindowTest::SetUp();
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        oldTemp = qgetenv("Temp");
        qputenv("Temp", temp.path().toUtf8());
        ts.profile().gJasProtocol = "http";
        ts.profile().gJasIp = report.hostPort();
        ts.profile().gBazaDate = "qir_demo";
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
    void TearDown() override {
        qputenv("Temp", oldTemp);
        WindowTest::TearDown();
    }
    TfrmClientFacturiInterne& editor() {
        auto& w = form<TfrmClientFacturiInterne>();
        if (!w.isVisible()) w.showForm();
        w.show({kData, "FactCI", "P1"}, OpenMode::Modeless);
        return w;
    }
    // "document/report" of every print asked, in order.
    QStringList printed() {
        QStringList out;
        for (const ReceivedRequest& r : report.requests) {
            const XmlNode* op = r.operation();
            if (!op) continue;
            const XmlNode* p = op->child("paramsCall");
            const XmlNode* a = op->child("accessPoint");
            out << (p ? p->childText("nrDoc") : QString()) + "/" + (a ? a->childText("reportName") : QString()) + "/" +
                       (p ? p->childText("marcheazaListare") : QString());
        }
        return out;
    }
};

TEST_F(OlderPrintTest, ActAditionalPrintsTheActOfEachContractOfTheLines) {
    auto& w = editor();
    ASSERT_TRUE(w.hasDocument());
    EXPECT_TRUE(w.runCommand("ActAditional"));
    EXPECT_EQ(dialogs.messages, QStringList{"Nu aveti nici un tipizat pentru aditionale!"});
    EXPECT_TRUE(report.requests.isEmpty());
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
    db().execCommand("insert into raport_tipizate (tipizat, den_raport, r_java_service, da_nu_r_java_service, "
                     "da_nu_valuta) values ('PickList', 'Pick list', 'pick_list', true, true)");
    auto& w = editor();
    w.header().edit();
    w.header().setValue("obs_txt", "in lucru");
    EXPECT_TRUE(w.runCommand("Pick List"));
    EXPECT_EQ(dialogs.messages, QStringList{"Tastati Comit sau RollBack.."});
    EXPECT_TRUE(w.header().isEditing()); // the pending edit stays
    EXPECT_TRUE(report.requests.isEmpty());
    w.cancelHeader();
    dialogs.messages.clear();
    EXPECT_TRUE(w.runCommand("Pick List"));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("; ").toStdString();
    EXPECT_EQ(printed(), QStringList{"P1/pick_list/false"});
}

} // namespace
