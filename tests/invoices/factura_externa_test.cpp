// The export invoice editor: the new invoice numbered by the database, the
// posting accounts derived on save, the partner's price in the invoice's
// currency, the values beside the totals, and the showing on one invoice
// from another window.
#include "app/families/CodeListWindow.h"
#include "app/door/WindowContracts.h"
#include "app/door/keys/StockKeys.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "documents/DocFixture.h"
#include "invoices/FacturaDetalii.h"
#include "invoices/FacturaWindows.h"
#include "invoices/FrmContareListe.h"
#include "invoices/FrmClientFacturiExterne.h"
#include "support/PickRoad.h"
#include "support/LedgerCheck.h"
#include "support/WindowFixture.h"
#include <gtest/gtest.h>

using namespace qir;
using namespace qir::test;

namespace {

Decimal D(const char* s) { return Decimal::parse(QString::fromLatin1(s)); }

TEST(ExportInvoiceValues, RestsAsTheWindowShowsThem) {
    struct Case {
        const char *val, *inc, *previz, *pl, *negru, *rosu;
        const char *dimin, *incpl, *rest, *restDeIncasat;
    };
    const Case cases[] = {
        {"100", "0", "0", "0", "0", "0", "0", "0", "100", "100"},
        // payments count in the rest, the forecast only in the list's rest
        {"100", "30", "20", "5", "0", "0", "0", "25", "75", "50"},
        // black reductions lower both rests, red ones raise them
        {"100", "10", "0", "0", "15", "4", "11", "10", "79", "79"},
        {"-50.25", "-50.25", "0", "0", "0", "0", "0", "-50.25", "0", "0"},
    };
    for (const Case& c : cases) {
        const ExportInvoiceValues v =
            calculValoriFactCE({D(c.val), D(c.inc), D(c.previz), D(c.pl), D(c.negru), D(c.rosu)});
        EXPECT_EQ(v.valDimin, D(c.dimin)) << c.val << " " << c.inc;
        EXPECT_EQ(v.valIncpl, D(c.incpl)) << c.val << " " << c.inc;
        EXPECT_EQ(v.valRest, D(c.rest)) << c.val << " " << c.inc;
        EXPECT_EQ(v.restDeIncasat, D(c.restDeIncasat)) << c.val << " " << c.inc;
    }
}

class ExportInvoiceTest : public WindowTest<DocDbTest> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        db().execScript(R"(
insert into moneda (moneda) values ('EUR'), ('USD') on conflict do nothing;
insert into conta (conts, conta, den_conta, moneda) values
  ('4111', '4111.EUR', 'Clienti EUR', 'EUR'), ('4111', '4111.USD', 'Clienti USD', 'USD'),
  ('4111', '4111.EXT1', 'Client Extern 1', 'EUR'), ('4427', '4427', 'TVA colectata', 'Lei')
on conflict do nothing;
insert into regula_contare (tip_doc, moneda, conts_doc, conta_doc, conts_doc_tva, conta_doc_tva)
values ('FactCE', 'EUR', '4111', '4111.EUR', '4427', '4427') on conflict do nothing;
insert into jurnal (jurnal) values ('JV') on conflict do nothing;
update tip_doc set jurnal = 'JV' where tip_doc = 'FactCE';
insert into partener (partener) values ('Client Extern'), ('Client Simplu') on conflict do nothing;
insert into part_mon_conta (partener, moneda, conts_client, conta_client) values ('Client Extern', 'EUR', '4111', '4111.EXT1')
on conflict do nothing;
insert into curs (data_curs, moneda, curs_bnr, curs_contabil, curs_vinzare, curs_vama)
values (current_date, 'EUR', 4.9750, 4.9750, 4.9750, 4.9750) on conflict do nothing;
insert into partener_articol (partener, articol, moneda, pret_la_client) values ('Client Extern', 'A', 'EUR', 12.5)
on conflict do nothing;
)");
    }
    TfrmClientFacturiExterne& editor() {
        auto& w = form<TfrmClientFacturiExterne>();
        if (!w.isVisible()) w.showForm();
        return w;
    }
    // A new EUR invoice of `partener` with the accounts given, saved.
    TfrmClientFacturiExterne& saved(const QString& partener, const QString& moneda, const QString& conts,
                                    const QString& conta) {
        TfrmClientFacturiExterne& w = editor();
        w.newDocument();
        Dataset& h = w.header();
        h.setValue("partener", partener);
        h.setValue("moneda", moneda);
        h.setValue("curs", D("4.975"));
        h.setValue("conts_doc", conts.isEmpty() ? Value() : Value(conts));
        h.setValue("conta_doc", conta.isEmpty() ? Value() : Value(conta));
        w.saveHeader();
        return w;
    }
};

TEST_F(ExportInvoiceTest, NewInvoiceIsNumberedByTheDatabaseWithItsDefaults) {
    ts.profile().gMagazieSursaDefault = "";
    TfrmClientFacturiExterne& w = editor();
    w.newDocument();
    Dataset& h = w.header();
    ASSERT_EQ(h.state(), DsState::Insert);
    const QDate today = QDate::currentDate();
    EXPECT_EQ(h.asString("tip_doc"), "FactCE");
    EXPECT_EQ(h.asString("tip_doc_fel"), "Extern");
    EXPECT_EQ(h.asDate("data_doc"), today);
    EXPECT_EQ(h.asDate("data_scadenta"), today);
    EXPECT_EQ(h.asDate("data_emitere"), today);
    EXPECT_TRUE(h.asBool("da_nu_contare"));
    EXPECT_TRUE(h.asBool("da_nu_jurnal_tva"));
    EXPECT_TRUE(h.asBool("da_nu_dvi"));
    EXPECT_FALSE(h.asBool("da_nu_emis_calculator"));
    EXPECT_EQ(h.asString("emitent"), "QIR");
    const QString proposed = h.asString("nr_doc");
    EXPECT_FALSE(proposed.isEmpty());
    h.setValue("partener", "Client Simplu");
    w.saveHeader();
    EXPECT_EQ(w.key().nrDoc, proposed);
    // not issued by computer: listed on its date
    EXPECT_EQ(h.value("data_listare").asDateTime().date(), today);
    // the next invoice takes the next number
    w.newDocument();
    EXPECT_NE(w.header().asString("nr_doc"), proposed);
    w.cancelHeader();
}

TEST_F(ExportInvoiceTest, AccountsDerivedOnSaveUnlessTheyMatchTheCurrency) {
    struct Case {
        const char *partener, *moneda, *conts, *conta;
        const char *wantConta, *wantTva, *wantJurnal;
    };
    const Case cases[] = {
        // none set: the FactCE rule of the currency, then the partner's own customer account
        {"Client Extern", "EUR", "", "", "4111.EXT1", "4427", "JV"},
        {"Client Simplu", "EUR", "", "", "4111.EUR", "4427", "JV"},
        // a customer account in another currency is derived again
        {"Client Simplu", "EUR", "4111", "4111.USD", "4111.EUR", "4427", "JV"},
        // an account of the invoice's currency keeps everything as it is
        {"Client Extern", "EUR", "4111", "4111.EUR", "4111.EUR", "", ""},
        // no rule for the currency: only the partner's account, if any
        {"Client Simplu", "USD", "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        TfrmClientFacturiExterne& w = saved(c.partener, c.moneda, c.conts, c.conta);
        const Result r =
            db().exec("select coalesce(conta_doc, ''), coalesce(conta_doc_tva, ''), coalesce(jurnal, '') from doc "
                      "where tip_doc = 'FactCE' and nr_doc = :n",
                      {{"n", Value(w.key().nrDoc)}});
        ASSERT_EQ(r.rowCount(), 1);
        EXPECT_EQ(r.value(0, 0).asString(), c.wantConta) << c.partener << " " << c.conta;
        EXPECT_EQ(r.value(0, 1).asString(), c.wantTva) << c.partener << " " << c.conta;
        EXPECT_EQ(r.value(0, 2).asString(), c.wantJurnal) << c.partener << " " << c.conta;
    }
}

TEST_F(ExportInvoiceTest, CurrencyRateAndPartnerPriceInTheInvoicesCurrency) {
    TfrmClientFacturiExterne& w = saved("Client Extern", "EUR", "", "");
    // the currency list: EUR takes its rate of today; a currency without one
    // leaves the invoice in its currency at its rate, with the message
    struct Case {
        const char* moneda;
        const char* want; // the invoice's currency afterwards
        const char* curs;
        QStringList messages;
    };
    const Case cases[] = {{"EUR", "EUR", "4.975", {}},
                          // no rate: the rates window asks for it (here cancelled), then the editor says so
                          {"USD",
                           "EUR",
                           "4.975",
                           {"Completati cursul valutar al monedei la data documentului!",
                            "Completati cursul monedei facturii la data facturii !"}},
                          {"Lei", "Lei", "1", {}}};
    for (const Case& c : cases) {
        dialogs.messages.clear();
        lists[win::TfrmMoneda.className()] = [&](Form& f) {
            auto& l = dynamic_cast<TCodeListWindow&>(f);
            return test::chooseRow("moneda", QString::fromLatin1(c.moneda), l.okButton()->text())(f);
        };
        ASSERT_TRUE(w.runPicker(DocPart::Header, "moneda")) << c.moneda;
        EXPECT_EQ(w.header().asString("moneda"), c.want) << c.moneda;
        EXPECT_EQ(w.header().value("curs").asDecimal(), D(c.curs)) << c.moneda;
        EXPECT_EQ(dialogs.messages, c.messages) << c.moneda;
        w.cancelHeader();
    }
    // a line: the partner's price in EUR wins over the article's
    w.newLine();
    w.lines().setValue("articol", "A");
    w.partnerPrice();
    EXPECT_EQ(w.lines().value("pret").asDecimal(), D("12.5"));
    EXPECT_EQ(w.lines().value("proc_tva").asDecimal(), D("0"));
    w.lines().setValue("cant", D("2"));
    w.saveLine();
    // an article without a partner price keeps its own
    w.newLine();
    w.lines().setValue("articol", "B");
    w.lines().setValue("pret", D("3"));
    w.partnerPrice();
    EXPECT_EQ(w.lines().value("pret").asDecimal(), D("3"));
    w.lines().setValue("cant", D("1"));
    w.saveLine();
    // the totals kept by the database reach the values shown
    EXPECT_EQ(w.values().valRest, D("28"));
    // "Duplicare pozitie": the line copied, its number included, left in insert
    w.lines().first();
    w.duplicateLine();
    EXPECT_EQ(w.lines().state(), DsState::Insert);
    EXPECT_EQ(w.lines().asString("articol"), "A");
    EXPECT_EQ(w.lines().value("scv").asInt(), 1);
    w.lines().setValue("scv", 3);
    w.saveLine();
    EXPECT_EQ(w.values().valRest, D("53"));
}

TEST_F(ExportInvoiceTest, ShownOnOneInvoiceFromAnotherWindowWithoutWaiting) {
    // two invoices, one older than the list's usual start
    const QDate old = QDate::currentDate().addDays(-400);
    for (const auto& [d, nr] : QList<QPair<QDate, QString>>{{old, "E-OLD"}, {QDate::currentDate(), "E-NEW"}})
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, tip_doc_fel, emitent, partener, moneda, curs) "
                         "values (:d, 'FactCE', :n, 'Extern', 'QIR', 'Client Extern', 'EUR', 4.975)",
                         {{"d", Value(d)}, {"n", Value(nr)}});
    contractOf<DocumentEditorWindow>(win::TfrmClientFacturiExterne).show({old, "FactCE", "E-OLD"}, OpenMode::Modeless);
    auto& w = form<TfrmClientFacturiExterne>();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(modalsShown.isEmpty());
    EXPECT_EQ(w.key().nrDoc, "E-OLD");
    EXPECT_EQ(w.listFrom(), old);
    EXPECT_EQ(w.header().recordCount(), 2);
    // the search lists from its date and keeps the editor's rows
    auto& s = form<TfrmClientFacturiExterne_Cauta>();
    s.showForm();
    s.setFrom(QDate::currentDate());
    s.cauta();
    EXPECT_EQ(w.header().recordCount(), 1);
    EXPECT_EQ(w.key().nrDoc, "E-NEW");
    // a pending edit holds the editor where it is
    w.header().edit();
    w.header().setValue("obs_txt", "in lucru");
    w.show({old, "FactCE", "E-OLD"}, OpenMode::Modeless);
    EXPECT_EQ(w.key().nrDoc, "E-NEW");
    EXPECT_EQ(dialogs.messages.value(0), "Tastati Commit sau RollBack");
    w.cancelHeader();
}

// The invoice's side windows from its menu, each on the invoice shown and
// beside the editor: the guarantee due dates with the guarantee value read
// again from the database, the extra postings and the uncertain-client
// accounts; the two guarantee entries stand under " GarantiiFactura".
TEST_F(ExportInvoiceTest, GuaranteesPostingsAndUncertainClientOpenOnTheInvoiceShown) {
    for (const char* nr : {"E-G1", "E-G2"})
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, tip_doc_fel, emitent, partener, moneda, curs) "
                         "values (current_date, 'FactCE', :n, 'Extern', 'QIR', 'Client Extern', 'EUR', 4.975)",
                         {{"n", Value(QString::fromLatin1(nr))}});
    db().execCommand(
        "insert into doc_contare (data_doc, tip_doc, nr_doc, scv, valoare_db, valoare_cr, valoare_lei) "
        "values (current_date, 'FactCE', 'E-G1', 1, 5, 5, 24.88), "
        "(current_date, 'FactCE', 'E-G2', 1, 7, 7, 34.83), (current_date, 'FactCE', 'E-G2', 2, 1, 1, 4.98)");
    auto& w = editor();
    struct Case {
        const char* nr;
        const char* valMonGar; // written after the editor read the invoice
        int postings; // rows of the extra postings
    };
    for (const Case& c : {Case{"E-G1", "15.5", 1}, Case{"E-G2", "0", 2}}) {
        SCOPED_TRACE(c.nr);
        w.show({QDate::currentDate(), "FactCE", c.nr}, OpenMode::Modeless);
        ASSERT_EQ(w.key().nrDoc, c.nr);
        db().execCommand("update doc set val_mon_gar = cast(:v as numeric) where tip_doc = 'FactCE' and nr_doc = :n",
                         {{"v", Value(QString::fromLatin1(c.valMonGar))}, {"n", Value(QString::fromLatin1(c.nr))}});
        modalsShown.clear();
        ASSERT_TRUE(w.runMenuItem("Scadente Garantii"));
        auto& g = form<TfrmGarantie>();
        EXPECT_TRUE(g.isVisible());
        EXPECT_EQ(g.totalText(), QString::fromLatin1(c.valMonGar)); // the header read again first
        ASSERT_TRUE(w.runMenuItem("Alte Contari"));
        Form* postings = findWindow(win::TfrmDoc_contare);
        ASSERT_TRUE(postings);
        EXPECT_TRUE(postings->isVisible());
        auto* rows = postings->findChild<Dataset*>("dsDoc_Contare");
        ASSERT_TRUE(rows);
        EXPECT_EQ(rows->recordCount(), c.postings);
        ASSERT_TRUE(w.runMenuItem("Client Incert"));
        EXPECT_TRUE(form<TfrmDoc_cl_incert>().isVisible());
        EXPECT_TRUE(modalsShown.isEmpty()) << modalsShown.join('|').toStdString(); // none waits
        for (Form* f : {static_cast<Form*>(&g), postings, static_cast<Form*>(&form<TfrmDoc_cl_incert>())}) f->close();
    }
    for (const char* c : {"Scadente Garantii", "Garantii in Cont"})
        EXPECT_EQ(w.docSpec().menuGroups.value(c), " GarantiiFactura") << c;
    // "Operare in Stoc" only says where the stock is operated
    dialogs.messages.clear();
    ASSERT_TRUE(w.runMenuItem("Operare in Stoc"));
    EXPECT_EQ(dialogs.messages, QStringList{"Scaderea/Anulareaa din Stoc se face la Factura Corespondenta in Lei "});
}

// The search keeps its own list of the invoices: showing it leaves the editor
// on its invoice; "cauta" lists from its date; the row the operator moves to
// is the editor's invoice (its list read again from the search's date when
// the invoice is not in it); an invoice being edited is neither moved nor lost.
TEST_F(ExportInvoiceTest, SearchMovesTheEditorWithTheRowOfItsOwnList) {
    const QDate today = QDate::currentDate();
    const QDate f1 = today.addDays(-20), f2 = today.addDays(-10);
    for (const auto& [d, nr] : QList<QPair<QDate, QString>>{{f1, "S1"}, {f2, "S2"}, {today, "S3"}})
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, tip_doc_fel, emitent, partener, moneda, curs) "
                         "values (:d, 'FactCE', :n, 'Extern', 'QIR', 'Client Extern', 'EUR', 4.975)",
                         {{"d", Value(d)}, {"n", Value(nr)}});
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) "
                     "values (:d, 'FactCE', 'S2', 1, 'A', 'BUC', 1, 10, 0)",
                     {{"d", Value(f2)}});
    TfrmClientFacturiExterne& w = editor();
    w.openFrom(f1);
    ASSERT_TRUE(w.openDocument({f1, "FactCE", "S1"}));
    auto& s = form<TfrmClientFacturiExterne_Cauta>();
    s.setFrom(f2);
    s.showForm();
    auto listed = [&s] {
        grid::GridView& g = s.gridWidget().grid();
        QStringList out;
        for (int r = 0; r < g.rowCount(); ++r) out << g.cell(r, g.columnIndex("nr_doc")).asString();
        return out;
    };
    auto select = [&](const QString& nr) { s.gridWidget().grid().setFocusedRow(int(listed().indexOf(nr))); };
    // shown: its own list from its date; the editor keeps its list and its invoice
    EXPECT_EQ(listed(), QStringList({"S2", "S3"}));
    EXPECT_EQ(w.key().nrDoc, "S1");
    EXPECT_EQ(w.listFrom(), f1);
    Dataset* own = s.gridWidget().grid().dataset();
    ASSERT_TRUE(own);
    EXPECT_NE(own, &w.header());
    // the row moved to is the editor's invoice, with its lines
    select("S2");
    EXPECT_EQ(w.key().nrDoc, "S2");
    EXPECT_EQ(w.lines().recordCount(), 1);
    w.header().first();
    EXPECT_EQ(own->asString("nr_doc"), "S2"); // the editor moves alone
    // "cauta" from a date: both lists from it, on the last invoice
    s.setFrom(f1);
    s.cauta();
    EXPECT_EQ(listed(), QStringList({"S1", "S2", "S3"}));
    EXPECT_EQ(w.key().nrDoc, "S3");
    w.openFrom(today);
    select("S1");
    EXPECT_EQ(w.key().nrDoc, "S1");
    EXPECT_EQ(w.listFrom(), f1);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();
    // an invoice being edited stays; the double click says the guard's text
    w.header().edit();
    w.header().setValue("obs_txt", "in lucru");
    select("S3");
    EXPECT_EQ(w.key().nrDoc, "S1");
    s.chooseCurrent();
    EXPECT_EQ(dialogs.messages, QStringList({"Tastati Commit sau RollBack"}));
    ASSERT_TRUE(w.header().isEditing());
    EXPECT_EQ(w.header().asString("obs_txt"), "in lucru");
    w.cancelHeader();
    s.chooseCurrent();
    EXPECT_EQ(w.key().nrDoc, "S3");
}

// The origin of a line from the partner's advance and guarantee lines: what
// the list offers (the partner's other invoices of the same kind and
// currency, on another date and number, advance or guarantee articles only,
// newest first), the four columns a pick writes, and a pick given up.
TEST_F(ExportInvoiceTest, LineOriginFromThePartnersAdvanceAndGuaranteeLines) {
    db().execScript(R"(
insert into articol (articol, um, proc_tva, da_nu_avans, da_nu_garantie) values
  ('Avans S', 'BUC', 0, true, false), ('Garantie S', 'BUC', 0, false, true) on conflict do nothing;
insert into doc (data_doc, tip_doc, nr_doc, tip_doc_fel, emitent, partener, moneda, curs) values
  (current_date - 30, 'FactCE', 'E1', 'Extern', 'QIR', 'Client Extern', 'EUR', 4.975),
  (current_date - 20, 'FactCE', 'E2', 'Extern', 'QIR', 'Client Extern', 'EUR', 4.975),
  (current_date - 10, 'FactCE', 'E3', 'Extern', 'QIR', 'Client Extern', 'USD', 4.5),
  (current_date - 10, 'FactCE', 'E4', 'Extern', 'QIR', 'Client Simplu', 'EUR', 4.975),
  (current_date - 10, 'FactCI', 'I1', 'Extern', 'QIR', 'Client Extern', 'EUR', 4.975),
  (current_date, 'FactCE', 'E5', 'Extern', 'QIR', 'Client Extern', 'EUR', 4.975);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values
  (current_date - 30, 'FactCE', 'E1', 1, 'Avans S', 'BUC', 1, 500, 0),
  (current_date - 30, 'FactCE', 'E1', 2, 'A', 'BUC', 2, 10, 0),        -- an ordinary article
  (current_date - 20, 'FactCE', 'E2', 1, 'Garantie S', 'BUC', 2, 25.5, 0),
  (current_date - 10, 'FactCE', 'E3', 1, 'Avans S', 'BUC', 1, 70, 0),   -- another currency
  (current_date - 10, 'FactCE', 'E4', 1, 'Avans S', 'BUC', 1, 80, 0),   -- another partner
  (current_date - 10, 'FactCI', 'I1', 1, 'Avans S', 'BUC', 1, 90, 0),   -- another kind
  (current_date, 'FactCE', 'E5', 1, 'Avans S', 'BUC', 1, 60, 0);        -- the invoice's own date
)");
    TfrmClientFacturiExterne& w = saved("Client Extern", "EUR", "", "");
    w.newLine();
    w.lines().setValue("articol", "Avans S");
    w.lines().setValue("cant", D("-1"));
    w.lines().setValue("pret", D("500"));
    w.saveLine();
    QStringList offered;
    int answer = QDialog::Accepted;
    lists[win::TfrmDoc_poz_din_avans.className()] = [&](Form& f) {
        Dataset& d = dynamic_cast<TfrmDoc_poz_din_avans&>(f).dsDoc_poz_din_avans();
        offered.clear();
        for (int r = 0; r < d.recordCount(); ++r)
            offered << d.valueAt(r, "tip_doc").asString() + " " + d.valueAt(r, "nr_doc").asString() + "/" +
                           d.valueAt(r, "scv").asString() + " " +
                           d.valueAt(r, "valoare").asDecimal().normalized().toString() + " " +
                           d.valueAt(r, "moneda").asString();
        // the oldest: the advance of E1; an empty list is closed without a choice
        return answer == QDialog::Accepted && !offered.isEmpty() ? test::chooseRow("nr_doc", "E1")(f)
                                                                 : test::closeWithoutChoosing()(f);
    };
    const QStringList want{"FactCE E2/1 51 EUR", "FactCE E1/1 500 EUR"};
    for (const char* column : {"data_doc_initial", "tip_doc_initial", "nr_doc_initial"}) {
        SCOPED_TRACE(column);
        w.lines().first();
        ASSERT_TRUE(w.runPicker(DocPart::Lines, column));
        EXPECT_EQ(offered, want);
        EXPECT_EQ(w.lines().asDate("data_doc_initial"), QDate::currentDate().addDays(-30));
        EXPECT_EQ(w.lines().asString("tip_doc_initial"), "FactCE");
        EXPECT_EQ(w.lines().asString("nr_doc_initial"), "E1");
        EXPECT_EQ(w.lines().value("scv_initial").asInt(), 1);
        w.lines().cancel();
    }
    // given up: the line keeps no origin
    answer = QDialog::Rejected;
    w.lines().first();
    EXPECT_FALSE(w.runPicker(DocPart::Lines, "nr_doc_initial"));
    EXPECT_TRUE(w.lines().value("nr_doc_initial").isNull());
    if (w.lines().isEditing()) w.lines().cancel();
    // a pick taken and saved is the line's origin in the database
    answer = QDialog::Accepted;
    w.lines().first();
    ASSERT_TRUE(w.runPicker(DocPart::Lines, "nr_doc_initial"));
    w.saveLine();
    const Result r =
        db().exec("select tip_doc_initial, nr_doc_initial, scv_initial from doc_poz where tip_doc = 'FactCE' "
                  "and nr_doc = :n",
                  {{"n", Value(w.key().nrDoc)}});
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, 0).asString() + " " + r.value(0, 1).asString() + "/" + r.value(0, 2).asString(),
              "FactCE E1/1");
    // another partner has nothing to offer: nothing is written
    TfrmClientFacturiExterne& other = saved("Client Simplu", "USD", "", "");
    other.newLine();
    other.lines().setValue("articol", "Avans S");
    EXPECT_FALSE(other.runPicker(DocPart::Lines, "nr_doc_initial"));
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_TRUE(other.lines().value("nr_doc_initial").isNull());
    other.lines().cancel();
    EXPECT_EQ(ledgerViolations(db()), QStringList());
}

} // namespace
