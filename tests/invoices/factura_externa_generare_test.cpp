// The export invoice's lines generated from its sources through the editor's
// " Menu": the partner's delivery notes listed and generated one call each (a
// refused one shown, the next generated), refused once linked or with lines,
// the sources shown, the generation taken back (not in a closed period); the
// rest of a client order appended in the invoice's currency, once. Two
// invoices generated from one note or one order at once: the source is
// locked first, the second waits and is refused. The local prints: the
// invoice's amounts are the invoice's own, the "Castelvorina" template with
// the translated names, the materials consumption. Every test ends with the
// ledger check (DocDbTest).
#include "core/report/ReportEngine.h"
#include "documents/DocFixture.h"
#include "invoices/FacturaGenerare.h"
#include "invoices/FrmClientFacturiExterne.h"
#include "support/PickRoad.h"
#include "support/SessionWait.h"
#include "support/WindowFixture.h"
#include <QDialog>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace qir;
using namespace qir::test;

namespace {

const QDate kData(2026, 11, 2);

class ExportGenerationTest : public WindowTest<DocDbTest> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        db().execScript(R"(
insert into moneda (moneda) values ('EUR') on conflict do nothing;
insert into partener (partener) values ('Client Extern'), ('Alt Client') on conflict do nothing;
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, tip_doc_fel) values
  ('2026-11-02', 'FactCE', 'E1', 'QIR', 'QIR', 'Client Extern', 'EUR', 4.975, 'Extern'),
  ('2026-11-02', 'FactCE', 'E2', 'QIR', 'QIR', 'Client Extern', 'EUR', 4.975, 'Extern'),
  ('2026-11-01', 'AVZ_C', 'N1', 'QIR', 'QIR', 'Client Extern', 'EUR', 4.975, 'Urmeaza factura'),
  ('2026-11-01', 'AVZ_C', 'N2', 'QIR', 'QIR', 'Client Extern', 'EUR', 4.975, 'Urmeaza factura'),
  ('2026-11-01', 'AVZ_C', 'N3', 'QIR', 'QIR', 'Alt Client', 'EUR', 4.975, 'Urmeaza factura'),
  ('2026-11-01', 'Cmd_C', 'O1', 'QIR', 'QIR', 'Client Extern', 'Lei', 1, null);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values
  ('2026-11-01', 'AVZ_C', 'N1', 1, 'A', 'BUC', 2, 10, 0),
  ('2026-11-01', 'AVZ_C', 'N1', 2, 'B', 'BUC', 1, 12.5, 0),
  ('2026-11-01', 'AVZ_C', 'N2', 1, 'A', 'BUC', 1, 10, 0),
  ('2026-11-01', 'AVZ_C', 'N3', 1, 'A', 'BUC', 5, 10, 0),
  ('2026-11-01', 'Cmd_C', 'O1', 1, 'A', 'BUC', 3, 49.75, 0),
  ('2026-11-01', 'Cmd_C', 'O1', 2, 'B', 'BUC', 2, 24.875, 0);
)");
    }
    TfrmClientFacturiExterne& open(const QString& nr = "E1") {
        auto& w = form<TfrmClientFacturiExterne>();
        w.show({kData, "FactCE", nr}, OpenMode::Modeless);
        return w;
    }
    QStringList lines(const QString& nr) {
        QStringList out;
        const Result r = db().exec("select articol, cant, pret, nr_doc_initial from doc_poz "
                                   "where data_doc = '2026-11-02' and tip_doc = 'FactCE' and nr_doc = :n order by scv",
                                   {{"n", Value(nr)}});
        for (int i = 0; i < r.rowCount(); ++i)
            out << r.value(i, "articol").asString() + " " + r.value(i, "cant").asDecimal().normalized().toString() +
                       " x " + r.value(i, "pret").asDecimal().normalized().toString() + " " +
                       r.value(i, "nr_doc_initial").asString();
        return out;
    }
    QStringList links(const QString& nr) {
        QStringList out;
        const Result r = db().exec("select tip_doc_sursa || ' ' || nr_doc_sursa as s from doc_creare "
                                   "where data_doc = '2026-11-02' and tip_doc = 'FactCE' and nr_doc = :n order by 1",
                                   {{"n", Value(nr)}});
        for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, "s").asString();
        return out;
    }
};

TEST_F(ExportGenerationTest, NotesListedGeneratedOneByOneShownAndTakenBack) {
    TfrmClientFacturiExterne& w = open();
    QStringList offered;
    lists[win::TfrmDoc_sursa.className()] = [&](Form& f) {
        auto& s = static_cast<TfrmDoc_sursa&>(f);
        for (int r = 0; r < s.rowCount(); ++r) {
            offered << s.keyAt(r).nrDoc;
            s.setSelected(r, true);
        }
        // N1 cancelled meanwhile: refused with its text, N2 still generated
        db().execCommand("update doc set data_anulare = '2026-11-02' where tip_doc = 'AVZ_C' and nr_doc = 'N1'");
        return int(QDialog::Accepted);
    };
    ASSERT_TRUE(w.runMenuItem("din Avize Clienti"));
    EXPECT_EQ(offered, (QStringList{"N1", "N2"})); // the partner's notes only
    EXPECT_EQ(dialogs.messages, QStringList{"Documentul AVZ_C N1 din 01.11.2026 este anulat!"});
    EXPECT_EQ(lines("E1"), QStringList{"A 1 x 10 N2"});
    EXPECT_EQ(w.lines().recordCount(), 1);
    EXPECT_EQ(w.header().value("val_mon").asDecimal(), Decimal(10)); // the header re-read
    EXPECT_EQ(links("E1"), QStringList{"AVZ_C N2"});

    // linked: both listed generations refused before any list
    dialogs.messages.clear();
    offered.clear();
    ASSERT_TRUE(w.runMenuItem("din Avize Clienti"));
    ASSERT_TRUE(w.runMenuItem("din Facturi de Intocmit"));
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_EQ(dialogs.messages,
              (QStringList{"Factura e deja generata!Lansati meniul de Anulare Generare si apoi reluati Generarea ! ",
                           "Lansati meniul de Anulare Generare si apoi reluati Geanerarea ! "}));

    // the sources of the invoice
    QStringList shown;
    lists[win::TfrmDoc_creare.className()] = [&](Form& f) {
        shown << f.objectName();
        return int(QDialog::Rejected);
    };
    ASSERT_TRUE(w.runMenuItem("Provenienta"));
    EXPECT_EQ(shown.size(), 1);

    // taken back: the lines and the link; a second time there is nothing to take back
    dialogs.messages.clear();
    ASSERT_TRUE(w.runMenuItem("Anulare Generare Factura din FactINT/AVZ_C"));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("; ").toStdString();
    EXPECT_TRUE(lines("E1").isEmpty());
    EXPECT_TRUE(links("E1").isEmpty());
    EXPECT_EQ(w.lines().recordCount(), 0);
    EXPECT_EQ(w.header().value("val_mon").asDecimal(), Decimal(0));
    ASSERT_TRUE(w.runMenuItem("Anulare Generare Factura din FactINT/AVZ_C"));
    EXPECT_EQ(dialogs.takeLastMessage(), "pozitiile acestei facturi nu au fost create prin generare");

    // an invoice with lines is not filled from notes
    db().execScript("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) values "
                    "('2026-11-02', 'FactCE', 'E1', 'C', 'BUC', 1, 3, 0)");
    w.lines().refresh();
    ASSERT_TRUE(w.runMenuItem("din Avize Clienti"));
    EXPECT_EQ(dialogs.takeLastMessage(), "Factura are deja pozitii!");
    EXPECT_TRUE(offered.isEmpty());
}

// "din Comenzi": what is left of the order appended to the typed lines, its
// lei prices in the invoice's euro at the invoice's rate; nothing is left
// for a second time. The generation is taken back without the typed line.
TEST_F(ExportGenerationTest, RestOfAnOrderAppendedInTheInvoiceCurrencyOnce) {
    db().execScript("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) values "
                    "('2026-11-02', 'FactCE', 'E1', 'C', 'BUC', 1, 3, 0)");
    TfrmClientFacturiExterne& w = open();
    QStringList offered;
    lists[win::TfrmComanda_Contract.className()] = [&](Form& f) {
        auto& p = static_cast<TfrmComanda_Contract&>(f);
        for (int r = 0; r < p.rowCount(); ++r) offered << p.keyAt(r).nrDoc;
        if (p.rowCount() == 0) return int(QDialog::Rejected);
        p.setSelected(0, true);
        return int(QDialog::Accepted);
    };
    ASSERT_TRUE(w.runMenuItem("din Comenzi"));
    EXPECT_EQ(offered, QStringList{"O1"});
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("; ").toStdString();
    // 49.75 lei / 4.975 = 10 EUR; 24.875 / 4.975 = 5
    EXPECT_EQ(lines("E1"), (QStringList{"C 1 x 3 ", "A 3 x 10 O1", "B 2 x 5 O1"}));
    EXPECT_EQ(w.lines().recordCount(), 3);
    EXPECT_EQ(w.header().value("val_mon").asDecimal(), Decimal(43));
    EXPECT_TRUE(w.header().isNull("nr_doc_baza")); // the invoice's own base document untouched

    ASSERT_TRUE(w.runMenuItem("din Comenzi"));
    EXPECT_EQ(dialogs.takeLastMessage(), "Nu exista cantitati ramase de livrat!");
    EXPECT_EQ(lines("E1").size(), 3);

    ASSERT_TRUE(w.runMenuItem("Anulare Generare Factura din FactINT/AVZ_C"));
    EXPECT_EQ(lines("E1"), QStringList{"C 1 x 3 "});
    EXPECT_EQ(w.header().value("val_mon").asDecimal(), Decimal(3));
}

// "din Contracte": the contract's rest, in its own currency when the invoice's
// is the same; the contract is a source of the invoice.
TEST_F(ExportGenerationTest, RestOfAContract) {
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs)
  values ('2026-10-01', 'Contr_C', 'K1', 'QIR', 'QIR', 'Client Extern', 'EUR', 4.9);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva)
  values ('2026-10-01', 'Contr_C', 'K1', 1, 'B', 'BUC', 4, 6.25, 0);
)");
    TfrmClientFacturiExterne& w = open();
    lists[win::TfrmComanda_Contract.className()] = [&](Form& f) {
        auto& p = static_cast<TfrmComanda_Contract&>(f);
        if (p.rowCount() != 1 || p.keyAt(0).nrDoc != "K1") return int(QDialog::Rejected);
        p.setSelected(0, true);
        return int(QDialog::Accepted);
    };
    ASSERT_TRUE(w.runMenuItem("din Contracte"));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("; ").toStdString();
    EXPECT_EQ(lines("E1"), QStringList{"B 4 x 6.25 K1"});
    EXPECT_EQ(links("E1"), QStringList{"Contr_C K1"});
    EXPECT_EQ(w.header().value("val_mon").asDecimal(), Decimal(25));
    ASSERT_TRUE(w.runMenuItem("din Contracte"));
    EXPECT_EQ(dialogs.takeLastMessage(), "Nu exista pozitii nefacturate pentru documentul solicitat");
}

// A generation taken back in a closed period is refused; nothing changes.
TEST_F(ExportGenerationTest, TakingBackRefusedInAClosedPeriod) {
    db().exec("select o_gen_generare_factce_din_avz_c('2026-11-01', 'AVZ_C', 'N2', '2026-11-02', 'FactCE', 'E1')");
    db().execCommand("insert into aplicatie (aplicatie, data_co) values ('Contabilitate', '2026-11-30') "
                     "on conflict (aplicatie) do update set data_co = excluded.data_co");
    TfrmClientFacturiExterne& w = open();
    ASSERT_TRUE(w.runMenuItem("Anulare Generare Factura din FactINT/AVZ_C"));
    EXPECT_EQ(dialogs.takeLastMessage(), "Data document anterioara perioadei contabile!");
    EXPECT_EQ(lines("E1"), QStringList{"A 1 x 10 N2"});
    EXPECT_EQ(links("E1"), QStringList{"AVZ_C N2"});
    // the rest of an order is not written into a closed period either
    db().execCommand("update aplicatie set data_co = '2026-11-30' where aplicatie = 'Contabilitate'");
    EXPECT_THROW(db().exec("select o_gen_factce_din_rest_doc_baza('2026-11-01', 'Cmd_C', 'O1', '2026-11-02', "
                           "'FactCE', 'E2')"),
                 DbError);
    EXPECT_TRUE(lines("E2").isEmpty());
    db().execCommand("update aplicatie set data_co = null where aplicatie = 'Contabilitate'");
}

// Another partner's order, a cancelled note and a kind that is no base are refused.
TEST_F(ExportGenerationTest, RefusedSources) {
    db().execScript("update doc set partener = 'Alt Client' where tip_doc = 'Cmd_C' and nr_doc = 'O1';");
    const struct {
        const char* sql;
        const char* text;
    } cases[] = {
        {"select o_gen_factce_din_rest_doc_baza('2026-11-01', 'Cmd_C', 'O1', '2026-11-02', 'FactCE', 'E1')",
         "Documentul de baza este al altui partener!"},
        {"select o_gen_factce_din_rest_doc_baza('2026-11-01', 'AVZ_C', 'N1', '2026-11-02', 'FactCE', 'E1')",
         "Documentul de baza trebuie sa fie un contract sau o comanda client!"},
    };
    for (const auto& c : cases) {
        try {
            db().exec(c.sql);
            ADD_FAILURE() << "not refused: " << c.sql;
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), c.text);
        }
    }
    EXPECT_TRUE(lines("E1").isEmpty());
}

// Two invoices generated from one source at once: the source's header is
// locked first, so the second waits; then it finds the source taken and is
// refused. One set of lines.
TEST_F(ExportGenerationTest, TwoInvoicesFromOneSourceGetOneAndOneRefusal) {
    const struct {
        const char* name;
        const char* sql;
        const char* refusal;
    } cases[] = {
        {"note", "select o_gen_generare_factce_din_avz_c('2026-11-01', 'AVZ_C', 'N1', '2026-11-02', 'FactCE', :n)",
         "Documentul AVZ_C N1 din 01.11.2026 este deja facturat in E1!"},
        {"order", "select o_gen_factce_din_rest_doc_baza('2026-11-01', 'Cmd_C', 'O1', '2026-11-02', 'FactCE', :n)",
         "Nu exista cantitati ramase de livrat!"},
    };
    for (const auto& c : cases) {
        db().execScript(
            "delete from doc_poz where tip_doc = 'FactCE'; delete from doc_creare where tip_doc = 'FactCE';");
        auto holder = newConnection();
        auto other = newConnection();
        const int otherPid = backendPid(*other);
        holder->execCommand("begin");
        holder->exec(c.sql, {{"n", Value("E1")}});
        SessionThread second([&] { other->exec(c.sql, {{"n", Value("E2")}}); });
        EXPECT_TRUE(waitsForLock(db(), otherPid, second.finished())) << c.name;
        holder->execCommand("commit");
        const std::optional<QString> err = second.join();
        ASSERT_TRUE(err.has_value()) << c.name;
        EXPECT_EQ(*err, c.refusal) << c.name;
        EXPECT_FALSE(lines("E1").isEmpty()) << c.name;
        EXPECT_TRUE(lines("E2").isEmpty()) << c.name;
    }
}

// ----------------------------------------------------------------- local prints

class ExportLocalPrintTest : public WindowTest<DocDbTest> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        db().execScript(R"(
insert into moneda (moneda) values ('EUR') on conflict do nothing;
insert into partener (partener) values ('Client Extern') on conflict do nothing;
insert into lang (lang, da_nu_traducere_articol) values ('EN', true) on conflict do nothing;
insert into articol_lang (articol, lang, articol_lang) values ('A', 'EN', 'Apple box') on conflict do nothing;
delete from raport_tipizate where tipizat = 'FactCE';
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, tip_doc_fel)
  values ('2026-11-02', 'FactCE', 'P1', 'QIR', 'QIR', 'Client Extern', 'EUR', 4.975, 'Extern');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, greutate_bruta) values
  ('2026-11-02', 'FactCE', 'P1', 1, 'A', 'BUC', 2, 10, 0, 7.5),
  ('2026-11-02', 'FactCE', 'P1', 2, 'B', 'BUC', 1, 0.125, 0, 1.25);
)");
        TfrmClientFacturiExterne::setReportRunner([this](const report::Report& r, const report::ReportData& d) {
            ++runs;
            texts.clear();
            for (const report::Page& p : report::recordReport(r, d).pages)
                for (const report::PageItem& i : p)
                    if (i.kind == report::PageItem::Text) texts << i.text;
        });
    }
    void TearDown() override {
        TfrmClientFacturiExterne::setReportRunner({});
        WindowTest::TearDown();
    }
    TfrmClientFacturiExterne& open() {
        auto& w = form<TfrmClientFacturiExterne>();
        w.show({kData, "FactCE", "P1"}, OpenMode::Modeless);
        return w;
    }
    static QString money(const char* v) { return report::formatValue(Value(Decimal::parse(v)), ",0.00"); }
    int runs = 0;
    QStringList texts;
};

// Without a template "Report1": the lines' values rounded as the invoice's
// total is (0.125 -> 0.12, half to even), the total the invoice's own.
TEST_F(ExportLocalPrintTest, InvoicePrintedWithTheInvoiceTotal) {
    TfrmClientFacturiExterne& w = open();
    ASSERT_EQ(w.header().value("val_mon").asDecimal(), Decimal::parse("20.12"));
    // the print image beside the report service's group
    auto* image = w.findChild<QToolButton*>("ImagePrint");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->toolTip(), "Print");
    image->click();
    ASSERT_EQ(runs, 1);
    EXPECT_TRUE(texts.contains(money("20.12"))) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains(money("0.12"))) << texts.join(" | ").toStdString();
    EXPECT_FALSE(texts.contains(money("0.13")));
    EXPECT_TRUE(texts.contains(money("20"))); // 2 x 10

    // pending edits: refused, nothing printed
    w.lines().edit();
    w.lines().setValue("cant", Value(Decimal(3)));
    w.printLocal();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(dialogs.takeLastMessage(), "Tastati Commit sau RollBack");
    w.lines().cancel();
}

// The "Castelvorina" template: the language asked, the names translated, the
// weights summed; the total still the invoice's.
TEST_F(ExportLocalPrintTest, CastelvorinaTemplateTranslatesTheLines) {
    db().execScript("insert into raport_tipizate (tipizat, raport, den_raport, da_nu_valuta) values "
                    "('FactCE', 'Castelvorina', 'Castelvorina', true)");
    TfrmClientFacturiExterne& w = open();
    lists[win::TfrmAleg_Lang.className()] = chooseRow("lang", "EN");
    w.printLocal();
    ASSERT_EQ(runs, 1);
    EXPECT_TRUE(texts.contains("Apple box")) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains("B")); // no translation: the article itself
    EXPECT_TRUE(texts.contains(money("20.12")));
    EXPECT_TRUE(texts.join(" ").contains(money("8.75"))); // gross weight 7.5 + 1.25
}

TEST_F(ExportLocalPrintTest, MaterialsConsumption) {
    TfrmClientFacturiExterne& w = open();
    ASSERT_TRUE(w.runCommand(" Consum Materiale"));
    ASSERT_EQ(runs, 1);
    EXPECT_TRUE(texts.contains("CONSUM MATERIALE"));
    EXPECT_TRUE(texts.contains("A"));
    EXPECT_TRUE(texts.contains("B"));
    EXPECT_TRUE(texts.contains(money("8.75")));
}

} // namespace
