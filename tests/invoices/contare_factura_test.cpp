// The accounting note of a client invoice (view_contab_client) on a table of
// invoices whose entries were worked out by hand, and the two posting
// dialogs of the invoice editors: the default posting (rule, then the
// partner's account), the picks, the save with its refusals, the report
// period of the invoice's month and the editor's re-reading.
#include "app/families/CodeListWindow.h"
#include "documents/DocFixture.h"
#include "invoices/FrmClientFacturiExterne.h"
#include "invoices/FrmClientFacturiInterne.h"
#include "invoices/FrmClientiContare.h"
#include "support/PickRoad.h"
#include "support/WindowFixture.h"
#include "core/report/ReportEngine.h"
#include "core/report/ReportLayout.h"
#include <QDialog>
#include <QTemporaryDir>
#include <QCheckBox>
#include <QTest>

using namespace qir;
using namespace qir::test;

namespace {

const QDate kData(2026, 3, 15);

class InvoicePostingTest : public DocDbTest {
protected:
    void SetUp() override {
        DocDbTest::SetUp();
        db().execScript(R"(
insert into moneda (moneda) values ('EUR') on conflict do nothing;
insert into conta (conts, conta, den_conta, moneda) values
  ('4111', '4111.01', 'Clienti', 'Lei'), ('4111', '4111.02', 'Client Contare', 'Lei'),
  ('4111', '4111.E', 'Clienti EUR', 'EUR'), ('4427', '4427', 'TVA colectata', 'Lei'),
  ('4428', '4428', 'TVA neexigibila', 'Lei'), ('707', '707.01', 'Venituri din marfuri', 'Lei'),
  ('419', '419.01', 'Clienti creditori', 'Lei'), ('267', '267.01', 'Garantii', 'Lei'),
  ('2678', '2678', 'TVA garantii', 'Lei')
on conflict do nothing;
insert into jurnal (jurnal) values ('JV') on conflict do nothing;
update tip_doc set jurnal = 'JV' where tip_doc = 'FactCI';
delete from regula_contare where tip_doc = 'FactCI';
insert into regula_contare (tip_doc, moneda, conts_doc, conta_doc, conts_doc_tva, conta_doc_tva, conts_gar, conta_gar,
                            conts_gar_tva, conta_gar_tva, conts_avans, conta_avans)
values ('FactCI', 'Lei', '4111', '4111.01', '4427', '4427', '267', '267.01', '2678', '2678', '419', '419.01'),
       ('FactCI', 'EUR', '4111', '4111.E', '4427', '4427', null, null, null, null, '419', '419.01');
insert into partener (partener) values ('Client Contare'), ('Client Fara Cont') on conflict do nothing;
insert into part_mon_conta (partener, moneda, conts_client, conta_client) values
  ('Client Contare', 'Lei', '4111', '4111.02'), ('Client Fara Cont', 'Lei', null, null);
)");
    }

    struct Line {
        const char* articol;
        const char *cant, *pret, *tva;
        bool avans = false;
        const char* tratare = nullptr;
    };
    // An invoice of kData with the rule's accounts of "Lei" on its header
    // (its own settings in `set`, written after the lines).
    void invoice(const QString& nr, const QString& moneda, const QString& curs, const std::vector<Line>& lines,
                 const QString& set = {}, const char* fel = nullptr) {
        db().execCommand(
            "insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, conts_doc, conta_doc, "
            "conts_doc_tva, conta_doc_tva, tip_doc_fel) values (:d, 'FactCI', :nr, qir_emitent(), 'Client Contare', "
            ":m, :c::numeric, '4111', '4111.01', '4427', '4427', :fel)",
            {{"d", kData}, {"nr", nr}, {"m", moneda}, {"c", curs}, {"fel", fel ? Value(QString(fel)) : Value()}});
        int scv = 0;
        for (const Line& l : lines)
            db().execCommand(
                "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, "
                "da_nu_avans, tip_tratare_tva, conts_venit, conta_venit) values (:d, 'FactCI', :nr, :scv, :a, "
                "'BUC', :cant::numeric, :pret::numeric, :tva::numeric, :avans, :tr, '707', '707.01')",
                {{"d", kData},
                 {"nr", nr},
                 {"scv", ++scv},
                 {"a", QString(l.articol)},
                 {"cant", QString(l.cant)},
                 {"pret", QString(l.pret)},
                 {"tva", QString(l.tva)},
                 {"avans", l.avans},
                 {"tr", l.tratare ? Value(QString(l.tratare)) : Value()}});
        if (!set.isEmpty())
            db().execCommand("update doc set " + set + " where data_doc = :d and tip_doc = 'FactCI' and nr_doc = :nr",
                             {{"d", kData}, {"nr", nr}});
    }

    // The note as the dialogs read it: "debit/credit explanation value", sorted.
    QStringList note(const QString& nr) {
        const Result r =
            db().exec(invoices::accountingNoteSql(), {{"data_doc", kData}, {"tip_doc", "FactCI"}, {"nr_doc", nr}});
        QStringList rows;
        for (int i = 0; i < r.rowCount(); ++i)
            rows << r.value(i, "conta_db").asString() + "/" + r.value(i, "conta_cr").asString() + " " +
                        r.value(i, "explicatie").asString() + " " +
                        r.value(i, "valoare_lei").asDecimal().rounded(2).toString();
        rows.sort();
        return rows;
    }
};

TEST_F(InvoicePostingTest, TheAccountingNoteOfATableOfInvoices) {
    struct Case {
        const char* what;
        const char *nr, *moneda, *curs;
        std::vector<Line> lines;
        const char* set;
        QStringList want;
        const char* fel = nullptr; // the invoice's kind (none when null)
    };
    const std::vector<Case> cases = {
        // 3 x 33.335 = 100.005 -> 100.00 and its VAT 19.00095 -> 19.00 (half to even, as the invoice)
        {"lei",
         "C1",
         "Lei",
         "1",
         {{"A", "3", "33.335", "19"}, {"B", "1", "20", "9"}},
         "",
         {"4111.01/4427 TVA A 19.00", "4111.01/4427 TVA B 1.80", "4111.01/707.01 Venit A 100.00",
          "4111.01/707.01 Venit B 20.00"}},
        // 125.00 EUR x 4.975 = 621.875 -> 621.88; VAT 23.75 x 4.975 = 118.15625 -> 118.16;
        // 0.01 EUR -> 0.04975 -> 0.05 lei, its VAT 0.0019 EUR is 0.00: no entry
        {"valuta",
         "C2",
         "EUR",
         "4.975",
         {{"A", "10", "12.5", "19"}, {"B", "1", "0.01", "19"}},
         "conts_doc = '4111', conta_doc = '4111.E'",
         {"4111.E/4427 TVA A 118.16", "4111.E/707.01 Venit A 621.88", "4111.E/707.01 Venit B 0.05"}},
        // red storno: the same entries with a minus sign
        {"storno",
         "C3",
         "Lei",
         "1",
         {{"A", "-2", "50", "19"}},
         "",
         {"4111.01/4427 TVA A -19.00", "4111.01/707.01 Venit A -100.00"}},
        // a reverse-charge invoice whose line carries the reverse-charge treatment: revenue only for that
        // line; the other line's VAT self-assessed (an "AE" treatment with VAT belongs to that kind alone)
        {"taxare inversa",
         "C4",
         "Lei",
         "1",
         {{"A", "1", "1000", "19", false, "TaxInv"}, {"B", "1", "100", "19"}},
         "",
         {"4426/4427 TVA taxare inversa B 19.00", "4111.01/707.01 Venit A 1000.00", "4111.01/707.01 Venit B 100.00"},
         "Taxare Inversa"},
        // reverse charge of the whole invoice (the header's treatment)
        {"taxare inversa antet",
         "C5",
         "Lei",
         "1",
         {{"A", "2", "250", "19"}},
         "tip_doc_fel = 'Taxare Inversa', tip_tratare_tva = 'TaxInv'",
         {"4111.01/707.01 Venit A 500.00"}},
        // an advance invoice: the advance account of the rule, its VAT on the document's VAT account
        {"avans",
         "C6",
         "Lei",
         "1",
         {{"Avans", "1", "500", "19", true}},
         "",
         {"4111.01/419.01 Avans Avans 500.00", "4111.01/4427 TVA avans Avans 95.00"}},
        // the final invoice settles the advance with a negative advance line
        {"avans stornat",
         "C7",
         "Lei",
         "1",
         {{"A", "1", "1000", "19"}, {"Avans", "-1", "500", "19", true}},
         "",
         {"4111.01/419.01 Avans Avans -500.00", "4111.01/4427 TVA A 190.00", "4111.01/4427 TVA avans Avans -95.00",
          "4111.01/707.01 Venit A 1000.00"}},
        // the header's own advance account wins over the rule's
        {"avans cont antet",
         "C8",
         "Lei",
         "1",
         {{"Avans", "1", "100", "0", true}},
         "conts_avans = '4111', conta_avans = '4111.02'",
         {"4111.01/4111.02 Avans Avans 100.00"}},
        // a guarantee retained by the client: the guarantee accounts against the client
        {"garantie",
         "C9",
         "Lei",
         "1",
         {{"A", "1", "1000", "19"}},
         "val_mon_gar = 50, val_mon_gar_tva = 9.5, conts_gar = '267', conta_gar = '267.01', conts_gar_tva = '2678', "
         "conta_gar_tva = '2678'",
         {"2678/4111.01 TVA garantie 9.50", "267.01/4111.01 Garantie 50.00", "4111.01/4427 TVA A 190.00",
          "4111.01/707.01 Venit A 1000.00"}},
        // a cancelled invoice gives no entry
        {"anulata", "C10", "Lei", "1", {{"A", "1", "1000", "19"}}, "data_anulare = localtimestamp", {}},
    };
    for (const Case& c : cases) {
        invoice(c.nr, c.moneda, c.curs, c.lines, c.set, c.fel);
        QStringList want = c.want;
        want.sort();
        EXPECT_EQ(note(c.nr).join(" | ").toStdString(), want.join(" | ").toStdString()) << c.what;
    }
    // extra entries that cancel each other are not shown; the others are
    db().execScript(R"(
insert into doc_contare (data_doc, tip_doc, nr_doc, scv, conts_db, conta_db, conts_cr, conta_cr, valoare_lei, explicatie) values
  ('2026-03-15', 'FactCI', 'C1', 1, '4111', '4111.01', '707', '707.01', 10, 'Corectie'),
  ('2026-03-15', 'FactCI', 'C1', 2, '4111', '4111.01', '707', '707.01', -10, 'Corectie'),
  ('2026-03-15', 'FactCI', 'C1', 3, '4111', '4111.01', '707', '707.01', 0.0005, 'Rest'),
  ('2026-03-15', 'FactCI', 'C1', 4, '4111', '4111.01', '4428', '4428', 3.5, 'Neexigibil');
)");
    EXPECT_EQ(note("C1"),
              QStringList({"4111.01/4427 TVA A 19.00", "4111.01/4427 TVA B 1.80", "4111.01/4428 Neexigibil 3.50",
                           "4111.01/707.01 Venit A 100.00", "4111.01/707.01 Venit B 20.00"}));
    // the note of the invoice's client side equals the invoice's total in lei
    EXPECT_EQ(db().scalar("select val_mon::numeric(18,2)::text from doc where nr_doc = 'C7'").asString(),
              db().scalar("select sum(val_poz_lei)::numeric(18,2)::text from view_contab_client where nr_doc = 'C7' "
                          "and conta_doc = '4111.01'")
                  .asString());
}

// An invoice of the reverse-charge kind asks the client for its value without
// VAT: the client is debited with that (what is left to collect), the VAT
// it shows is self-assessed on its own accounts (the rule's, else 4426)
// against the VAT account; the note balances.
TEST_F(InvoicePostingTest, AReverseChargeInvoiceDebitsTheClientWithWhatTheClientOwes) {
    invoice("TI1", "Lei", "1", {{"A", "1", "1500", "21"}}, "tip_doc_fel = 'Taxare Inversa'");
    EXPECT_EQ(note("TI1"), QStringList({"4111.01/707.01 Venit A 1500.00", "4426/4427 TVA taxare inversa A 315.00"}));
    const auto clientDebit = [&](const QString& nr) {
        return db()
            .scalar("select coalesce(sum(val_poz_lei), 0)::numeric(18,2)::text from view_contab_client "
                    "where tip_doc = 'FactCI' and nr_doc = :nr and conta_doc = '4111.01'",
                    {{"nr", nr}})
            .asString();
    };
    const auto owed = [&](const QString& nr) {
        return db()
            .scalar("select o_incas_rest_factura(:d, 'FactCI', :nr)::numeric(18,2)::text", {{"d", kData}, {"nr", nr}})
            .asString();
    };
    EXPECT_EQ(clientDebit("TI1"), "1500.00");
    EXPECT_EQ(clientDebit("TI1"), owed("TI1"));
    // the rule of the kind and currency names the self-assessment account; in EUR at its rate
    db().execScript(R"(
insert into conta (conts, conta, den_conta, moneda) values ('4426', '4426.TI', 'TVA taxare inversa', 'Lei')
on conflict do nothing;
update regula_contare set conts_tva_inversa = '4426', conta_tva_inversa = '4426.TI' where tip_doc = 'FactCI';
)");
    invoice("TI2", "EUR", "5", {{"A", "2", "100", "21"}}, "tip_doc_fel = 'Taxare Inversa', conta_doc = '4111.01'");
    EXPECT_EQ(note("TI2"), QStringList({"4111.01/707.01 Venit A 1000.00", "4426.TI/4427 TVA taxare inversa A 210.00"}));
    EXPECT_EQ(clientDebit("TI2"), "1000.00");
    EXPECT_EQ(owed("TI2"), "200.00"); // in the invoice's currency: 200 EUR x 5
}

// The demo's client documents carry the accounts a configured company's have:
// every invoice and note that is not cancelled has entries, each with both
// its accounts, and its client is debited with what it asks in lei (a
// reverse-charge invoice without its VAT).
TEST_F(InvoicePostingTest, TheDemoDocumentsArePosted) {
    ASSERT_NE(db().scalar("select count(*)::text from doc d where d.tip_doc in ('FactCI', 'FactCE', 'AVZ_C') "
                          "and d.data_anulare is null and d.tip_doc_fel is distinct from 'Taxare Inversa' "
                          "and d.data_doc <> :d",
                          {{"d", kData}})
                  .asString(),
              "0");
    const QString unposted = db().scalar(R"(
select coalesce(string_agg(d.tip_doc || ' ' || d.nr_doc, ', ' order by d.tip_doc, d.nr_doc), '')
  from doc d
 where d.tip_doc in ('FactCI', 'FactCE', 'AVZ_C') and d.data_anulare is null and d.data_doc <> :d
   and (d.val_mon <> 0 and not exists (select from view_contab_client v
                                        where (v.data_doc, v.tip_doc, v.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc))
        or exists (select from view_contab_client v where (v.data_doc, v.tip_doc, v.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc)
                      and (v.conts_doc is null or v.conta_doc is null or v.conts_coresp is null or v.conta_coresp is null))
        or (select coalesce(sum(v.val_poz_lei), 0) from view_contab_client v
             where (v.data_doc, v.tip_doc, v.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc)
               and (v.conts_doc, v.conta_doc) = (d.conts_doc, d.conta_doc) and v.explicatie not like 'Descarcare%')
           <> round((d.val_mon - case when d.tip_doc_fel = 'Taxare Inversa' then d.val_mon_tva else 0 end)
                    * coalesce(nullif(d.curs, 0), 1), 2)))",
                                         {{"d", kData}})
                                 .asString();
    EXPECT_EQ(unposted.toStdString(), "");
}

// ----------------------------------------------------------------- the dialogs

class InvoicePostingDialogTest : public WindowTest<InvoicePostingTest> {
protected:
    template <class Editor>
    Editor& open(const QString& nr) {
        auto& w = form<Editor>();
        if (!w.isVisible()) w.showForm();
        w.show({kData, "FactCI", nr}, OpenMode::Modeless);
        return w;
    }
    QString head(const QString& nr, const char* field) {
        return db()
            .scalar(QString("select %1::text from doc where data_doc = :d and tip_doc = 'FactCI' and nr_doc = :nr")
                        .arg(field),
                    {{"d", kData}, {"nr", nr}})
            .asString();
    }
    // The chart of accounts answered on one account.
    void chooseAccount(const QString& conta) { lists[win::TfrmConta] = test::chooseRow("conta", conta); }
};

QStringList rowsOf(Dataset& n) {
    QStringList rows;
    for (int i = 0; i < n.recordCount(); ++i)
        rows << n.valueAt(i, "conta_db").asString() + "/" + n.valueAt(i, "conta_cr").asString() + " " +
                    n.valueAt(i, "explicatie").asString() + " " +
                    n.valueAt(i, "valoare_lei").asDecimal().rounded(2).toString();
    rows.sort();
    return rows;
}

TEST_F(InvoicePostingDialogTest, TheNewerDialogProposesPostsAndRefuses) {
    // the rule's client account, no VAT account yet (an invoice is never saved without a client account)
    invoice("P1", "Lei", "1", {{"A", "1", "100", "19"}}, "conts_doc_tva = null, conta_doc_tva = null");
    db().execCommand("update data_list set data_incep = '2020-01-01', data_sf = '2020-12-31'");
    auto& w = open<TfrmClientFacturiInterne_pg>("P1");
    // pending edits refuse the dialog
    w.header().edit();
    w.header().setValue("obs_txt", "x");
    dialogs.messages.clear();
    w.runCommand("Contare Factura");
    EXPECT_EQ(dialogs.messages, QStringList{"Tastati Commit sau RollBack"});
    EXPECT_FALSE(modalsShown.contains("TfrmClienti_Contare_pg"));
    w.header().cancel();

    QStringList before, after;
    QString period, refusal;
    chooseAccount("4428");
    lists[win::TfrmClienti_Contare_pg] = [&](Form& f) {
        auto& d = dynamic_cast<TfrmClienti_Contare_pg&>(f);
        period = db().scalar("select data_incep::text || ' ' || data_sf::text from data_list").asString();
        before = rowsOf(d.ds());
        d.contareImplicita();
        // proposed, not saved: the rule's pairs and journal, the partner's client account
        EXPECT_TRUE(d.header().isEditing());
        EXPECT_EQ(head("P1", "conta_doc"), "4111.01");
        EXPECT_EQ(d.header().asString("conta_doc") + " " + d.header().asString("conta_doc_tva") + " " +
                      d.header().asString("conta_gar") + " " + d.header().asString("conta_gar_tva") + " " +
                      d.header().asString("jurnal"),
                  "4111.02 4427 267.01 2678 JV");
        EXPECT_TRUE(d.pickInto("conta_doc_tva"));
        d.post();
        EXPECT_FALSE(d.header().isEditing());
        after = rowsOf(d.ds());
        // an account missing from the chart: refused with its text, the edit kept, nothing saved
        d.header().edit();
        d.header().setValue("conta_doc", "4111.99");
        dialogs.messages.clear();
        runGuarded([&] { d.post(); });
        refusal = dialogs.messages.join("|");
        EXPECT_TRUE(d.header().isEditing());
        d.cancel();
        return int(QDialog::Accepted);
    };
    ASSERT_TRUE(w.runCommand("Contare Factura")) << (dialogs.messages + modalsShown).join("|").toStdString();
    ASSERT_TRUE(modalsShown.contains("TfrmClienti_Contare_pg"));
    EXPECT_EQ(period, "2026-03-01 2026-03-31");
    EXPECT_EQ(before, QStringList({"4111.01/ TVA A 19.00", "4111.01/707.01 Venit A 100.00"}));
    EXPECT_EQ(after, QStringList({"4111.02/4428 TVA A 19.00", "4111.02/707.01 Venit A 100.00"}));
    // the operator's text first, the server's report under it
    EXPECT_TRUE(refusal.startsWith("Contul documentului nu exista in planul de conturi!\n")) << refusal.toStdString();
    EXPECT_EQ(head("P1", "conta_doc") + " " + head("P1", "conta_doc_tva") + " " + head("P1", "jurnal"),
              "4111.02 4428 JV");
    EXPECT_EQ(w.header().asString("conta_doc_tva"), "4428"); // the editor re-read the invoice
}

TEST_F(InvoicePostingDialogTest, TheDefaultPostingByCurrencyAndPartner) {
    struct Case {
        const char *nr, *moneda, *partener, *want;
    };
    for (const Case& c : std::vector<Case>{
             // only a rule for the currency: its four pairs (an empty guarantee pair clears) and the journal
             {"D1", "EUR", "Client Contare", "4111.E 4427   JV"},
             // the partner's account replaces only the client account
             {"D2", "Lei", "Client Contare", "4111.02 4427 267.01 2678 JV"},
             // a partner row without an account: ignored
             {"D3", "Lei", "Client Fara Cont", "4111.01 4427 267.01 2678 JV"}}) {
        invoice(c.nr, c.moneda, "4.975", {{"A", "1", "10", "19"}},
                QString("partener = '%1', conts_doc = null, conta_doc = null, jurnal = null, conts_gar = '267', "
                        "conta_gar = '267.01'")
                    .arg(c.partener));
        auto& d = form<TfrmClienti_Contare_pg>();
        d.openOnInvoice({kData, "FactCI", c.nr});
        d.contareImplicita();
        EXPECT_EQ(d.header().asString("conta_doc") + " " + d.header().asString("conta_doc_tva") + " " +
                      d.header().asString("conta_gar") + " " + d.header().asString("conta_gar_tva") + " " +
                      d.header().asString("jurnal"),
                  c.want)
            << c.nr;
        d.cancel();
    }
    // no rule for the currency and no partner row: nothing changes (the invoice saved without a
    // client account keeps none, there being none to take)
    db().execCommand("delete from regula_contare where tip_doc = 'FactCI' and moneda = 'EUR'");
    db().execCommand("update doc set conts_doc = null, conta_doc = null where tip_doc = 'FactCI' and nr_doc = 'D1'");
    auto& d = form<TfrmClienti_Contare_pg>();
    d.openOnInvoice({kData, "FactCI", "D1"});
    d.contareImplicita();
    EXPECT_TRUE(d.header().isNull("conta_doc"));
    EXPECT_EQ(d.header().asString("conta_gar"), "267.01");
    d.cancel();
}

TEST_F(InvoicePostingDialogTest, TheOlderDialogIsModelessAndSavesItsPicks) {
    invoice("P3", "Lei", "1", {{"A", "1", "100", "19"}}, "conts_doc_tva = null, conta_doc_tva = null");
    auto& w = open<TfrmClientFacturiInterne>("P3");
    ASSERT_TRUE(w.runCommand("ContareFactura")) << dialogs.messages.join("|").toStdString();
    auto& d = form<TfrmClienti_Contare>();
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(modalsShown.contains("TfrmClienti_Contare"));
    EXPECT_EQ(rowsOf(d.ds()), QStringList({"4111.01/ TVA A 19.00", "4111.01/707.01 Venit A 100.00"}));
    chooseAccount("4428");
    // while the editor holds an edit of its own the dialog saves nothing, and the edit stays
    w.header().edit();
    w.header().setValue("obs_txt", "din editor");
    dialogs.messages.clear();
    runGuarded([&] { d.pickInto("conta_doc_tva"); });
    EXPECT_EQ(dialogs.messages, QStringList{"Tastati Commit sau RollBack"});
    EXPECT_EQ(head("P3", "conta_doc_tva"), "");
    EXPECT_EQ(w.header().asString("obs_txt"), "din editor");
    w.saveHeader();
    // the pick is saved at once, the note and the editor follow
    EXPECT_TRUE(d.pickInto("conta_doc_tva"));
    EXPECT_FALSE(d.header().isEditing());
    EXPECT_EQ(head("P3", "conta_doc_tva"), "4428");
    EXPECT_EQ(w.header().asString("conta_doc_tva"), "4428");
    EXPECT_EQ(head("P3", "obs_txt"), "din editor");
    EXPECT_EQ(rowsOf(d.ds()), QStringList({"4111.01/4428 TVA A 19.00", "4111.01/707.01 Venit A 100.00"}));
    // "Listare": the note printed with the own company
    QTemporaryDir dir;
    QString printed;
    TClientiContare::setReportRunner([&](const report::Report& r, const report::ReportData& data) {
        const QString file = dir.filePath("nota.txt");
        report::writeReport(r, data, report::OutputFormat::Text, file);
        QFile f(file);
        if (f.open(QIODevice::ReadOnly)) printed = QString::fromUtf8(f.readAll());
    });
    d.listare();
    TClientiContare::setReportRunner(nullptr);
    EXPECT_TRUE(printed.contains("NOTA CONTABILA")) << printed.toStdString();
    EXPECT_TRUE(printed.contains("Factura P3 din 15.03.2026")) << printed.toStdString();
    EXPECT_TRUE(printed.contains("4428") && printed.contains("707.01") && printed.contains("Total") &&
                (printed.contains("119,00") || printed.contains("119.00")))
        << printed.toStdString();
    // what is left in edit is saved when the dialog closes
    d.header().edit();
    d.header().setValue("da_nu_decl394", true);
    d.close();
    EXPECT_EQ(head("P3", "da_nu_decl394"), "true");
}

TEST_F(InvoicePostingDialogTest, TheExportInvoiceDialogUsesItsOwnRule) {
    db().execScript(R"(
insert into regula_contare (tip_doc, moneda, conts_doc, conta_doc, conts_doc_tva, conta_doc_tva)
values ('FactCE', 'EUR', '4111', '4111.E', '4428', '4428') on conflict do nothing;
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, jurnal, conts_doc, conta_doc)
values ('2026-03-15', 'FactCE', 'E1', qir_emitent(), 'Client Fara Cont', 'EUR', 5, 'JV', '4111', '4111.01');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, conts_venit, conta_venit)
values ('2026-03-15', 'FactCE', 'E1', 1, 'A', 'BUC', 2, 10, 0, '707', '707.01');
)");
    auto& w = form<TfrmClientFacturiExterne>();
    w.show({kData, "FactCE", "E1"}, OpenMode::Modeless);
    ASSERT_EQ(w.header().asString("nr_doc"), "E1");
    ASSERT_TRUE(w.runCommand(" Contare")) << dialogs.messages.join("|").toStdString();
    auto& d = form<TfrmClientiExterni_Contare>();
    EXPECT_TRUE(d.isVisible()); // modeless
    EXPECT_FALSE(modalsShown.contains("TfrmClientiExterni_Contare"));
    // 20 EUR at 5: 100 lei of revenue, on a client account of lei typed by hand
    EXPECT_EQ(rowsOf(d.ds()), QStringList{"4111.01/707.01 Venit A 100.00"});
    // the export invoice's rule, whatever the accounts were; saved when the dialog closes
    d.contareImplicita();
    EXPECT_EQ(d.header().asString("conta_doc") + " " + d.header().asString("conta_doc_tva"), "4111.E 4428");
    d.close();
    EXPECT_EQ(head("E1", "conta_doc").isEmpty(), true); // FactCI's reader: no such invoice
    EXPECT_EQ(db().scalar("select conta_doc || ' ' || conta_doc_tva from doc where nr_doc = 'E1'").asString(),
              "4111.E 4428");
    EXPECT_EQ(w.header().asString("conta_doc"), "4111.E"); // the editor re-read the invoice
}

// The export invoice's posting dialog shows the accounting validation mark as
// the invoice has it; unticked by the operator, it is saved when the dialog
// closes.
TEST_F(InvoicePostingDialogTest, TheExportInvoiceDialogShowsAndSavesTheValidationMark) {
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, jurnal, da_nu_validat_contabil)
values ('2026-03-15', 'FactCE', 'E1', qir_emitent(), 'Client Fara Cont', 'EUR', 5, 'JV', true);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, conts_venit, conta_venit)
values ('2026-03-15', 'FactCE', 'E1', 1, 'A', 'BUC', 2, 10, 0, '707', '707.01');
)");
    auto& w = form<TfrmClientFacturiExterne>();
    w.show({kData, "FactCE", "E1"}, OpenMode::Modeless);
    ASSERT_TRUE(w.runCommand(" Contare")) << dialogs.messages.join("|").toStdString();
    auto& d = form<TfrmClientiExterni_Contare>();
    auto* validat = d.findChild<QCheckBox*>("chk_da_nu_validat_contabil");
    ASSERT_NE(validat, nullptr);
    EXPECT_TRUE(validat->isChecked());
    EXPECT_TRUE(validat->isEnabled());
    // a click on the box itself (the widget may be wider than its box and text)
    QTest::mouseClick(validat, Qt::LeftButton, {}, QPoint(6, validat->height() / 2));
    EXPECT_FALSE(validat->isChecked());
    d.close();
    EXPECT_FALSE(
        db().scalar("select da_nu_validat_contabil from doc where tip_doc = 'FactCE' and nr_doc = 'E1'").asBool());
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("|").toStdString();
}

} // namespace
