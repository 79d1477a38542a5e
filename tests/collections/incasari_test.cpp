// Collections of a client invoice: the rest to collect and the settlement
// rules of the database as tables of cases, two sessions collecting one
// invoice at once, the cash receipt end to end (invoice -> collect -> receipt
// -> invoice balance, the printed receipt read back with its amount in
// words), the cash ceiling, the settlement, the bank instruments and the
// vouchers with their checks, and the list of an invoice's financial
// documents. Every test ends with the ledger check (DocDbTest).
#include "app/families/CodeListWindow.h"
#include "app/windows/FrmAlegeTipizat.h"
#include "collections/FrmDocFinShow.h"
#include "collections/FrmFactIncas.h"
#include "collections/Incasari.h"
#include "core/Dataset.h"
#include "core/grid/GridWidget.h"
#include "core/report/AmountInWords.h"
#include "core/report/ReportEngine.h"
#include "core/report/ReportLayout.h"
#include "documents/DocFixture.h"
#include "invoices/FrmClientFacturiExterne.h"
#include "invoices/FrmClientFacturiInterne.h"
#include "invoices/InvoiceService.h"
#include "support/PickRoad.h"
#include "support/FakeDialogs.h"
#include "support/MoneyLedger.h"
#include "support/SessionWait.h"
#include "support/Screenshot.h"
#include "support/TestSession.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QFile>
#include <QFocusEvent>
#include <QApplication>
#include <QTest>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeView>

using namespace qir;
using namespace qir::test;

namespace {

const QDate kData(2026, 11, 2);
Decimal D(const char* s) { return Decimal::parse(QString::fromLatin1(s)); }

class CollectionDbTest : public DocDbTest {
protected:
    void SetUp() override {
        DocDbTest::SetUp();
        db().execScript(R"(
insert into partener (partener, da_nu_persoana_juridica, cod_incasare_non_cash) values
  ('Client Firma', true, 'NC-7'), ('Client Persoana', false, null) on conflict (partener) do nothing;
update partener set da_nu_persoana_juridica = true, cod_incasare_non_cash = 'NC-7' where partener = 'Client Firma';
update emitent set casa = 'Casa Lei' where emitent = 'QIR';
insert into curs (data_curs, moneda, curs_bnr) values (current_date, 'EUR', 4.9750), ('2026-11-02', 'EUR', 4.9750)
  on conflict do nothing;
insert into conta (conts, conta, moneda, den_conta) values ('542', '542.01', 'Lei', 'Decontari'),
  ('5112', '5112', 'Lei', 'Cecuri'), ('5113', '5113', 'Lei', 'Efecte'), ('5328', '5328.M', 'Lei', 'Bonuri'),
  ('5328', '5328.X', 'Lei', 'Bonuri') on conflict do nothing;
insert into deb_cred (partener, conts, conta) values ('POPESCU ION', '542', '542.01') on conflict do nothing;
delete from regula_contare where tip_doc in ('BO_INC', 'CEC_INC', 'B_Masa');
insert into regula_contare (tip_doc, moneda, conts_doc, conta_doc) values
  ('BO_INC', 'Lei', '5113', '5113'), ('CEC_INC', 'Lei', '5112', '5112'), ('B_Masa', 'Lei', '5328', '5328.M')
  on conflict do nothing;
)");
    }
    // An invoice of `partener` with the amounts given as its kept totals, at
    // its currency's rate of its day.
    QString invoice(const QString& nr, const QString& valMon, const QString& partener = "Client Firma",
                    const QString& moneda = "Lei", const QString& fel = "Intern", const QString& tva = "0",
                    const QString& tip = "FactCI") {
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, tip_doc_fel, "
                         "eu_punct_lucru, banca_eu, cont_banca_eu, conts_doc, conta_doc) "
                         "values (:d, :tip, :nr, 'QIR', :p, cast(:m as varchar), "
                         "coalesce((select curs_bnr from curs where moneda = cast(:m as varchar) and data_curs = "
                         "cast(:d as date)), 1), :fel, "
                         "'SEDIUL CENTRAL', 'Banca Transilvania', 'RO89BTRL01301202A12345XX', '4111', '4111')",
                         {{"d", Value(kData)},
                          {"tip", Value(tip)},
                          {"nr", Value(nr)},
                          {"p", Value(partener)},
                          {"m", Value(moneda)},
                          {"fel", Value(fel)}});
        // one line whose value (and VAT) gives the total
        const Decimal total = D(valMon.toLatin1().constData());
        const Decimal vat = D(tva.toLatin1().constData());
        db().execCommand(
            "insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
            "values (:d, :tip, :nr, 'A', 'BUC', 1, :pret, :proc)",
            {{"d", Value(kData)},
             {"tip", Value(tip)},
             {"nr", Value(nr)},
             {"pret", Value(total - vat)},
             {"proc", Value(vat.isZero() ? Decimal(0) : Decimal::divide(vat * Decimal(100), total - vat, 6))}});
        return nr;
    }
    Decimal rest(const QString& nr) {
        return db()
            .scalar("select o_incas_rest_factura(:d, 'FactCI', :nr)", {{"d", Value(kData)}, {"nr", Value(nr)}})
            .asDecimal();
    }
    QString inv(const QString& nr, const QString& col) { return head("2026-11-02", "FactCI", nr, col); }
    // One collection written as a window writes it.
    collections::Written collect(Connection& c, const QString& nr, const QString& tip, const QString& val,
                                 const QDate& data = QDate::currentDate(), bool cuPreviz = true) {
        const collections::Invoice i = collections::readInvoice(c, kData, "FactCI", nr);
        collections::Collection col;
        col.dataDoc = data;
        col.tipDoc = tip;
        col.columns = {{"partener", Value(i.partener)},
                       {"moneda", Value("Lei")},
                       {"curs", Value(Decimal(1))},
                       {"val_mon", Value(D(val.toLatin1().constData()))},
                       {"emitent", Value("QIR")}};
        col.valFin = col.valCom = D(val.toLatin1().constData());
        col.dataRepartizare = data;
        col.cuPreviz = cuPreviz;
        return collections::writeCollection(c, i, col);
    }
};

// ----------------------------------------------------------------- the rest to collect

TEST_F(CollectionDbTest, RestToCollectHalfToEvenReverseChargeForeseenAndPayments) {
    struct Case {
        const char *fel, *valMon, *tva, *inc, *previz, *pl, *negru, *rosu;
        bool cuPreviz;
        const char* want;
    };
    for (const Case& c : std::vector<Case>{
             {"Intern", "1.125", "0", "0", "0", "0", "0", "0", true, "1.12"}, // tie to even
             {"Intern", "1.375", "0", "0", "0", "0", "0", "0", true, "1.38"},
             {"Intern", "119", "19", "50", "20", "0", "0", "0", true, "49.00"},
             {"Intern", "119", "19", "50", "20", "0", "0", "0", false, "69.00"}, // settlement: foreseen left out
             {"Taxare Inversa", "119", "19", "0", "0", "0", "0", "0", true, "100.00"},
             {"Intern", "-100", "0", "0", "0", "40", "0", "0", true, "-60.00"}, // a payment still due
             {"Intern", "100", "0", "10", "0", "0", "30", "5", true, "65.00"}, // reduced, reducing
             {"Taxare Inversa", "119.125", "19", "0", "0", "0", "0", "0", true, "100.12"}, // 119.12 - 19
             {"Taxare Inversa", "10.13", "0.005", "0", "0", "0", "0", "0", true, "10.12"}, // 10.125 -> 10.12
             {"Taxare Inversa", "10.14", "0.005", "0", "0", "0", "0", "0", true, "10.14"}, // 10.135 -> 10.14
             {"Taxare Inversa", "10.135", "0.0049", "0", "0", "0", "0", "0", true, "10.14"}}) { // 10.14 - 0.0049
        const QString got =
            db().scalar("select o_incas_rest(:fel, :v::numeric, :t::numeric, :i::numeric, :p::numeric, :pl::numeric, "
                        ":n::numeric, :r::numeric, :cp)::text",
                        {{"fel", Value(c.fel)},
                         {"v", Value(c.valMon)},
                         {"t", Value(c.tva)},
                         {"i", Value(c.inc)},
                         {"p", Value(c.previz)},
                         {"pl", Value(c.pl)},
                         {"n", Value(c.negru)},
                         {"r", Value(c.rosu)},
                         {"cp", Value(c.cuPreviz)}})
                .asString();
        EXPECT_EQ(D(got.toLatin1().constData()), D(c.want)) << c.fel << " " << c.valMon << " " << c.inc;
    }
}

// The rest is its definition: the rest rounded, less what the client does
// not owe, rounded again (o_incas_rest's comment), for every mix of kept
// totals, flags and nulls, VATs with fractions of a cent and halves among
// them; compared as text, so the scale is the same too.
TEST_F(CollectionDbTest, RestIsItsDefinitionOverATableOfValues) {
    const Result r = db().exec(R"(
with fel(f) as (values ('Intern'), ('Taxare Inversa'), (null)),
     vm(v) as (select unnest(array[119, 100.125, -100.135, 0.005, 1000.1250, null]::numeric[])),
     tva(t) as (select unnest(array[19, 0, 19.005, 19.015, -19.005, 0.0001, 19.1234, null]::numeric[])),
     inc(i) as (select unnest(array[0, 50.0049, 0.01]::numeric[])),
     prv(p) as (select unnest(array[0, 20.125]::numeric[])),
     pl(l) as (select unnest(array[0, 0.0050]::numeric[])),
     dn(n) as (select unnest(array[0, 10.135]::numeric[])),
     dr(r) as (select unnest(array[0, 0.0150, null]::numeric[])),
     fl(cp, ft) as (select a, b from unnest(array[true, false, null]) a, unnest(array[true, false, null]) b),
     x as (select o_incas_rest(f, v, t, i, p, l, n, r, cp, ft)::text as got,
                  o_round_half_even(o_round_half_even(v - i - case when cp then p else 0 end + l - n + r, 2)
                                    - case when ft then v - o_fact_valoare_datorata(f, v, t) else 0 end, 2)::text
                    as want,
                  f, t, ft
             from fel, vm, tva, inc, prv, pl, dn, dr, fl)
select count(*), count(*) filter (where got is distinct from want), count(got),
       count(got) filter (where f = 'Taxare Inversa' and ft and t <> trunc(t, 2)),
       string_agg(got || ' <> ' || want, ', ') filter (where got is distinct from want)
  from x)");
    EXPECT_EQ(r.value(0, 0).asInt(), 3 * 6 * 8 * 3 * 2 * 2 * 2 * 3 * 9);
    EXPECT_EQ(r.value(0, 1).asInt(), 0) << r.value(0, 4).asString().toStdString();
    EXPECT_GT(r.value(0, 2).asInt(), 10000); // rests that are not null
    EXPECT_GT(r.value(0, 3).asInt(), 1000); // of them, reverse charge with a VAT of fractions of a cent
}

// A list reads the rest of each of its invoices in its own query: the rest's
// functions are inlined into it, with no function called per invoice (a
// call per row made a list's rests cost twice their arithmetic). The one
// call left is the second rounding of a reverse-charge invoice whose VAT
// has fractions of a cent, and the function counters show it.
TEST_F(CollectionDbTest, RestOfAListIsComputedInItsQueryWithNoCallPerInvoice) {
    const TestCluster& cluster = TestCluster::get();
    ConnectionSettings superuser;
    superuser.host = cluster.socketDir;
    superuser.port = cluster.port;
    superuser.user = cluster.adminUser;
    superuser.database = database().name();
    superuser.sslMode = "disable";
    Connection admin("admin"); // the function counters are a superuser's setting
    admin.configure(superuser);
    admin.begin();
    admin.execScript("set local track_functions = 'all'");
    admin.execScript("create temp table r on commit drop as "
                     "select case when g % 3 = 0 then 'Taxare Inversa' else 'Intern' end as fel, 100 + g / 8.0 as v, "
                     "       g % 19 + 0.01 as t, g % 7 + 0.125 as i, g % 5 * 0.5 as p "
                     "  from generate_series(1, 200) g");
    const auto calls = [&] {
        return admin
            .scalar("select coalesce(string_agg(funcname || '=' || calls, ' ' order by funcname), '') "
                    "from pg_stat_xact_user_functions")
            .asString()
            .toStdString();
    };
    const Result sums = admin.exec(
        "select sum(o_incas_rest(fel, v, t, i, p, 0, 0, 0)), sum(o_incas_rest(fel, v, t, i, p, 0, 0, 0, false, true)), "
        "       sum(o_incas_rest(fel, v, t, i, p, 0, 0, 0, true, false)), "
        "       sum(o_fact_rest_de_incasat(fel, v, v - t, i, p)) "
        "  from r");
    ASSERT_EQ(sums.rowCount(), 1);
    EXPECT_FALSE(sums.value(0, 0).isNull());
    admin.exec("select sum(rest_mon_com) from view_doc_com_rest_curent_cu_previz");
    EXPECT_EQ(calls(), "");
    admin.exec("select o_incas_rest(fel, v, t + 0.005, i, p, 0, 0, 0) from r where fel = 'Taxare Inversa' limit 1");
    EXPECT_EQ(calls(), "o_round_half_even=1");
    admin.rollback();
}

// ----------------------------------------------------------------- the database's refusals

TEST_F(CollectionDbTest, RefusalsLeaveNothingWritten) {
    invoice("F1", "100");
    db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, val_mon, moneda, curs, partener) "
                     "values (current_date, 'Ch_INC', 'EUR1', 10, 'EUR', null, 'Client Firma')");
    struct Case {
        const char* what;
        std::function<void()> run;
        const char* state;
        const char* message;
    };
    const std::vector<Case> cases{
        {"over the rest", [&] { collect(db(), "F1", "Ch_INC", "100.01"); }, "QR004",
         "Valoare incasare mai mare decat restul de incasat!"},
        {"zero", [&] { collect(db(), "F1", "CardINC", "0"); }, "QR002",
         "Valoarea incasarii trebuie sa fie mai mare decat zero!"},
        {"negative", [&] { collect(db(), "F1", "B_Masa", "-5"); }, "QR002",
         "Valoarea incasarii trebuie sa fie mai mare decat zero!"},
        {"closed period", [&] { collect(db(), "F1", "Ch_INC", "10", QDate(2026, 10, 30)); }, "QR003",
         "Data incasarii nu poate fi mai mica decat data Contabilitatii!"},
        {"currency without a rate",
         [&] {
             db().exec(
                 "select o_incas_repartizeaza(current_date, 'Ch_INC', 'EUR1', '2026-11-02', 'FactCI', 'F1', 10, 10, "
                 "current_date)");
         },
         "QR005", "Nu aveti completat cursul BNR!"},
    };
    const long long settlements = count("select count(*) from doc_fin");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.run();
            ADD_FAILURE() << "accepted";
        } catch (const DbError& e) {
            EXPECT_EQ(e.sqlState(), c.state);
            EXPECT_EQ(e.message(), c.message);
        }
    }
    EXPECT_EQ(count("select count(*) from doc_fin"), settlements);
    EXPECT_EQ(
        count("select count(*) from doc where tip_doc in ('Ch_INC', 'CardINC', 'B_Masa') and data_doc = current_date"),
        1);
    EXPECT_EQ(inv("F1", "val_mon_inc"), "0.0000");
    // the closing date itself is accepted; the whole rest too, and nothing more after it
    collect(db(), "F1", "Ch_INC", "40", QDate(2026, 10, 31));
    EXPECT_EQ(collect(db(), "F1", "Ch_INC", "60").rest, D("0"));
    EXPECT_THROW(collect(db(), "F1", "Ch_INC", "0.01"), DbError);
    EXPECT_EQ(inv("F1", "val_mon_inc"), "100.0000");
    // one currency, two amounts: 100 lei at the lei desk settling 200 of a lei invoice is refused, with both
    // documents rolled back; 20 EUR at the EUR desk settling 99.50 lei (its rate) goes through
    invoice("F2", "300");
    const auto twoAmounts = [&](const char* moneda, const char* fin, const char* com) {
        const collections::Invoice i = collections::readInvoice(db(), kData, "FactCI", "F2");
        collections::Collection col;
        col.dataDoc = QDate::currentDate();
        col.tipDoc = "Ch_INC";
        col.columns = {{"partener", Value(i.partener)},
                       {"moneda", Value(moneda)},
                       {"curs", Value(QString(moneda) == "Lei" ? D("1") : D("4.9750"))},
                       {"val_mon", Value(D(fin))},
                       {"emitent", Value("QIR")}};
        col.valFin = D(fin);
        col.valCom = D(com);
        col.dataRepartizare = col.dataDoc;
        return collections::writeCollection(db(), i, col);
    };
    const long long docs = count("select count(*) from doc where tip_doc = 'Ch_INC'");
    try {
        twoAmounts("Lei", "100", "200");
        ADD_FAILURE() << "100 lei settled 200 lei";
    } catch (const DbError& e) {
        EXPECT_EQ(e.sqlState(), "QR010");
        EXPECT_EQ(e.message(), QString("Documentul financiar Ch_INC %1 si factura FactCI F2 sunt amandoua in Lei: "
                                       "echivalentul in moneda facturii (200,00) este suma incasata (100,00)!")
                                   .arg(e.detail().section(' ', 2, 2)));
    }
    EXPECT_EQ(count("select count(*) from doc where tip_doc = 'Ch_INC'"), docs);
    EXPECT_EQ(inv("F2", "val_mon_inc"), "0.0000");
    EXPECT_EQ(twoAmounts("EUR", "20", "99.50").rest, D("200.50"));
    EXPECT_EQ(twoAmounts("Lei", "100", "100").rest, D("100.50"));
    EXPECT_EQ(moneyViolations(db()), QStringList());
}

// In one currency there is no rate: a collection settles what it brings,
// for every kind a collection window writes, through the function the
// windows call (collections::writeCollection, o_incas_repartizeaza): 100
// lei settling 90 of a lei invoice is refused QR010 with nothing written,
// and its twin, 100 settling 100, passes. The table covers the kinds the
// database holds to the collection checks (o_incas_tip_verificat), each
// with the flags its window passes.
TEST_F(CollectionDbTest, InOneCurrencyEveryKindAWindowWritesSettlesWhatItBrings) {
    struct Row {
        const char* what;
        const char* kind;
        const char* invoiceValue; // the invoice's total: a credit note is paid back
        bool pesteRest, cuPreviz;
        const char* debtor;
        const char* restAfter; // of the twin
    };
    const std::vector<Row> rows{
        {"cash receipt", "Ch_INC", "300", false, true, "", "200.00"},
        {"cash payment of a credit note", "Ch_PL", "-300", false, true, "", "-200.00"},
        {"settlement through a debtor", "Ch_INC", "300", false, false, "POPESCU ION", "200.00"},
        {"promissory note", "BO_INC", "300", false, true, "", "200.00"},
        {"cheque", "CEC_INC", "300", false, true, "", "200.00"},
        {"card", "CardINC", "300", true, true, "", "200.00"},
        {"gift vouchers", "B_Cadou", "300", true, true, "", "200.00"},
        {"meal tickets", "B_Masa", "300", true, true, "", "200.00"},
        {"vouchers", "VOU_INC", "300", true, true, "", "200.00"},
        {"regularisation", "Reg_INC", "300", false, true, "", "200.00"},
    };
    QStringList kinds;
    for (const Row& r : rows)
        if (!kinds.contains(r.kind)) kinds << r.kind;
    kinds.sort();
    EXPECT_EQ(db().scalar("select string_agg(tip_doc, ' ' order by tip_doc collate \"C\") from tip_doc "
                          "where o_incas_tip_verificat(tip_doc)")
                  .asString(),
              kinds.join(' '))
        << "a kind the collection checks hold without its row";
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        for (const bool twin : {false, true}) {
            const QString nr = invoice(QString("U%1%2").arg(++n).arg(twin ? "T" : "R"), r.invoiceValue);
            const collections::Invoice i = collections::readInvoice(db(), kData, "FactCI", nr);
            collections::Collection col;
            col.dataDoc = QDate::currentDate();
            col.tipDoc = r.kind;
            col.nrDoc = nr + "D";
            col.columns = {{"partener", Value(i.partener)},
                           {"moneda", Value("Lei")},
                           {"curs", Value(Decimal(1))},
                           {"val_mon", Value(D("100"))},
                           {"emitent", Value("QIR")}};
            if (*r.debtor) col.columns.append({"deb_cred", Value(r.debtor)});
            col.valFin = D("100");
            col.valCom = twin ? D("100") : D("90");
            col.dataRepartizare = col.dataDoc;
            col.pesteRest = r.pesteRest;
            col.cuPreviz = r.cuPreviz;
            QString state, message;
            try {
                collections::writeCollection(db(), i, col);
            } catch (const DbError& e) {
                state = e.sqlState();
                message = e.message();
            }
            if (twin) {
                EXPECT_EQ(state, QString()) << message.toStdString();
                EXPECT_EQ(rest(nr), D(r.restAfter));
                EXPECT_EQ(count(QString("select count(*) from doc_fin where nr_doc_com = '%1' and val_fin = val_com")
                                    .arg(nr)),
                          1);
            } else {
                EXPECT_EQ(state, "QR010");
                EXPECT_EQ(message, QString("Documentul financiar %1 %2 si factura FactCI %3 sunt amandoua in Lei: "
                                           "echivalentul in moneda facturii (90,00) este suma incasata (100,00)!")
                                       .arg(r.kind, col.nrDoc, nr));
                EXPECT_EQ(rest(nr), D(r.invoiceValue));
                EXPECT_EQ(count(QString("select count(*) from doc where nr_doc = '%1'").arg(col.nrDoc)), 0);
                EXPECT_EQ(count(QString("select count(*) from doc_fin where nr_doc_com = '%1'").arg(nr)), 0);
            }
        }
    }
    EXPECT_EQ(moneyViolations(db()), QStringList());
}

TEST_F(CollectionDbTest, SettledFinancialDocumentKeepsItsAmountUntilDeleted) {
    invoice("F1", "100");
    const QString nr = collect(db(), "F1", "Ch_INC", "30").nrDoc;
    ASSERT_FALSE(nr.isEmpty()); // numbered by the database
    for (const char* set : {"val_mon = 31", "moneda = 'EUR'", "partener = 'Client Persoana'"}) {
        try {
            db().execCommand(QString("update doc set %1 where tip_doc = 'Ch_INC' and nr_doc = :nr").arg(set),
                             {{"nr", Value(nr)}});
            ADD_FAILURE() << set;
        } catch (const DbError& e) {
            EXPECT_EQ(e.sqlState(), "QR006") << set;
        }
    }
    db().execCommand("update doc set obs_txt = 'ok' where tip_doc = 'Ch_INC' and nr_doc = :nr", {{"nr", Value(nr)}});
    db().execCommand("delete from doc where tip_doc = 'Ch_INC' and nr_doc = :nr", {{"nr", Value(nr)}});
    EXPECT_EQ(inv("F1", "val_mon_inc"), "0.0000");
}

// A foreseen collection (promissory note, cheque) counts in the rest a
// collection is checked against: 80 is refused against a rest of 70, 70 is
// accepted.
TEST_F(CollectionDbTest, ForeseenCollectionsCountInTheCheckedRest) {
    struct Case {
        const char* foreseen; // kind of the foreseen collection of 30 on an invoice of 100
        const char* kind; // then this collection
        const char* amount;
        bool cuPreviz;
        const char* refusal; // "" accepted
        const char* restAfter;
    };
    const std::vector<Case> cases{
        {"BO_INC", "Ch_INC", "80", true, "Valoare incasare mai mare decat restul de incasat!", "70.00"},
        {"CEC_INC", "CardINC", "70.01", true, "Valoare incasare mai mare decat restul de incasat!", "70.00"},
        {"BO_INC", "Ch_INC", "70", true, "", "0.00"},
        {"CEC_INC", "B_Masa", "70", true, "", "0.00"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString nr = invoice(QString("P%1").arg(++n), "100");
        SCOPED_TRACE((nr + " " + c.kind + " " + c.amount).toStdString());
        collect(db(), nr, c.foreseen, "30");
        ASSERT_EQ(inv(nr, "val_mon_inc_previz"), "30.0000");
        ASSERT_EQ(rest(nr), D("70.00"));
        QString got;
        try {
            collect(db(), nr, c.kind, c.amount, QDate::currentDate(), c.cuPreviz);
        } catch (const DbError& e) {
            got = e.message();
            EXPECT_EQ(e.sqlState(), "QR004");
        }
        EXPECT_EQ(got, QString(c.refusal));
        EXPECT_EQ(rest(nr), D(c.restAfter));
        if (*c.refusal) EXPECT_EQ(count(QString("select count(*) from doc_fin where nr_doc_com = '%1'").arg(nr)), 1);
    }
}

// A receipt marked cancelled no longer counts as collected on its invoice,
// as a deleted one does not: the invoice's totals and rest follow its
// cancellation and its restoring, and its deletion changes nothing more.
TEST_F(CollectionDbTest, CancelledReceiptNoLongerCountsAsCollected) {
    invoice("F1", "100");
    const QString cash = collect(db(), "F1", "Ch_INC", "30").nrDoc;
    const QString note = collect(db(), "F1", "BO_INC", "20").nrDoc;
    auto mark = [&](const QString& tip, const QString& nr, bool cancelled) {
        db().execCommand(QString("update doc set data_anulare = %1 where tip_doc = :t and nr_doc = :n")
                             .arg(cancelled ? "localtimestamp" : "null"),
                         {{"t", Value(tip)}, {"n", Value(nr)}});
    };
    struct Step {
        const char* what;
        std::function<void()> run;
        const char *inc, *previz, *rest;
    };
    const std::vector<Step> steps{
        {"collected 30, foreseen 20", [] {}, "30.0000", "20.0000", "50.00"},
        {"the cash receipt cancelled", [&] { mark("Ch_INC", cash, true); }, "0.0000", "20.0000", "80.00"},
        {"cancelled again: nothing more", [&] { mark("Ch_INC", cash, true); }, "0.0000", "20.0000", "80.00"},
        {"the foreseen note cancelled", [&] { mark("BO_INC", note, true); }, "0.0000", "0.0000", "100.00"},
        // a restored note would count again next to what is collected after its cancellation
        {"the note's cancellation undone: refused",
         [&] {
             try {
                 mark("BO_INC", note, false);
                 ADD_FAILURE() << "a cancellation was undone";
             } catch (const DbError& e) {
                 EXPECT_EQ(e.message(), QString("Documentul BO_INC %1 din %2 este anulat! Nu se poate reveni asupra "
                                                "anularii.")
                                            .arg(note, QDate::currentDate().toString("dd.MM.yyyy")));
             }
         },
         "0.0000", "0.0000", "100.00"},
        {"the rest collected again", [&] { collect(db(), "F1", "CardINC", "100"); }, "100.0000", "0.0000", "0.00"},
        {"the cancelled receipt deleted",
         [&] {
             db().execCommand("delete from doc where tip_doc = 'Ch_INC' and nr_doc = :n", {{"n", Value(cash)}});
         },
         "100.0000", "0.0000", "0.00"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.run();
        EXPECT_EQ(inv("F1", "val_mon_inc"), s.inc);
        EXPECT_EQ(inv("F1", "val_mon_inc_previz"), s.previz);
        EXPECT_EQ(rest("F1"), D(s.rest));
        const QStringList bad = ledgerViolations(db());
        EXPECT_TRUE(bad.isEmpty()) << bad.join("; ").toStdString();
    }
    // nothing is left to collect: the cancelled receipt does not make room twice
    EXPECT_THROW(collect(db(), "F1", "Ch_INC", "0.01"), DbError);

    // a receipt already cancelled takes no settlement
    invoice("F2", "100");
    db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, data_anulare) "
                     "values (:d, 'Ch_INC', 'CXA', 'QIR', 'Client Firma', 'Lei', 1, localtimestamp)",
                     {{"d", Value(kData)}});
    try {
        db().scalar("select o_incas_repartizeaza(:d, 'Ch_INC', 'CXA', :d, 'FactCI', 'F2', 10, 10, :d)",
                    {{"d", Value(kData)}});
        ADD_FAILURE() << "a cancelled receipt took a settlement";
    } catch (const DbError& e) {
        EXPECT_EQ(e.sqlState(), "QR001");
        EXPECT_EQ(e.message(), "Documentul financiar este anulat!");
    }
    EXPECT_EQ(inv("F2", "val_mon_inc"), "0.0000");
    EXPECT_EQ(rest("F2"), D("100.00"));
}

// A red invoice (a credit note: the client is owed) is settled in its own
// sign, to 0 and never past it: by a payment, or by a regularisation of a
// negative amount (the rest the regularisation window proposes). A
// collection on it, a regularisation of the wrong sign or past 0, and a
// payment on a black invoice are refused, whether written by the collection
// function or straight in doc_fin, and write nothing; each beside its twin
// that passes.
TEST_F(CollectionDbTest, ACreditNoteIsSettledInItsOwnSignToZero) {
    const QString past = "Valoare incasare mai mare decat restul de incasat!";
    const QString zero = "Valoarea incasarii trebuie sa fie mai mare decat zero!";
    const QString red = "Factura FactCI %1 este in rosu (-205.70): %2 %3 de %4 ar mari ce i se datoreaza clientului; "
                        "se stinge cu o plata sau cu o regularizare negativa, pana la 0!";
    const QString black = "Factura FactCI %1 nu este in rosu (100.00): plata %2 %3 de %4 ar mari ce datoreaza "
                          "clientul; pe ea se fac numai incasari!";
    struct Case {
        const char* what;
        const char* total; // the invoice's
        const char *tip, *amount;
        const char* state; // "" passes
        const char* restAfter;
    };
    const std::vector<Case> cases{
        {"a regularisation of the whole credit note, in its sign", "-205.70", "Reg_INC", "-205.70", "", "0.00"},
        {"a regularisation of a part, in its sign", "-205.70", "Reg_INC", "-100", "", "-105.70"},
        {"a regularisation past 0", "-205.70", "Reg_INC", "-205.71", "QR004", "-205.70"},
        {"a regularisation of the wrong sign", "-205.70", "Reg_INC", "205.70", "QR009", "-205.70"},
        {"a cash payment of the credit note", "-205.70", "Ch_PL", "205.70", "", "0.00"},
        {"a cash payment past 0", "-205.70", "Ch_PL", "205.71", "QR004", "-205.70"},
        {"a negative cash payment", "-205.70", "Ch_PL", "-10", "QR002", "-205.70"},
        {"a collection on the credit note", "-205.70", "Ch_INC", "50", "QR009", "-205.70"},
        {"a card payment on the credit note, let past the rest", "-205.70", "CardINC", "50", "QR009", "-205.70"},
        {"a payment on a black invoice", "100", "Ch_PL", "10", "QR009", "100.00"},
        {"a collection on the black invoice", "100", "Ch_INC", "10", "", "90.00"},
        {"a negative regularisation of a black invoice", "100", "Reg_INC", "-10", "QR002", "100.00"},
        {"a regularisation of a black invoice", "100", "Reg_INC", "100", "", "0.00"},
    };
    // the two roads: the collection function (as the windows write), a row straight in doc_fin
    const auto function = [&](const QString& nr, const Case& c) { return collect(db(), nr, c.tip, c.amount).nrDoc; };
    const auto straight = [&](const QString& nr, const Case& c) {
        Transaction tx(db());
        const QString fin = db().scalar("insert into doc (data_doc, tip_doc, nr_doc, val_mon, moneda, curs, partener, "
                                        "emitent) values (current_date, :t, null, :v::numeric, 'Lei', 1, "
                                        "'Client Firma', 'QIR') returning nr_doc",
                                        {{"t", Value(c.tip)}, {"v", Value(c.amount)}})
                                .asString();
        db().execCommand(
            "insert into doc_fin (data_doc_com, tip_doc_com, nr_doc_com, data_doc_fin, tip_doc_fin, "
            "nr_doc_fin, val_fin, val_com, data_repartizare) values (:d, 'FactCI', :n, current_date, :t, "
            ":f, :v::numeric, :v::numeric, current_date)",
            {{"d", Value(kData)}, {"n", Value(nr)}, {"t", Value(c.tip)}, {"f", Value(fin)}, {"v", Value(c.amount)}});
        tx.commit();
        return fin;
    };
    int n = 0;
    for (const bool direct : {false, true}) {
        for (const Case& c : cases) {
            const QString nr = invoice(QString("CN%1").arg(++n), c.total);
            SCOPED_TRACE((nr + " " + c.what + (direct ? " (doc_fin)" : " (function)")).toStdString());
            ASSERT_EQ(inv(nr, "val_mon"), QString(c.total).startsWith("-") ? "-205.7000" : "100.0000");
            const long long docs = count("select count(*) from doc where tip_doc in ('Reg_INC', 'Ch_PL', 'Ch_INC', "
                                         "'CardINC')");
            QString state, message;
            try {
                direct ? straight(nr, c) : function(nr, c);
            } catch (const DbError& e) {
                state = e.sqlState();
                message = e.message();
            }
            EXPECT_EQ(state, QString(c.state)) << message.toStdString();
            EXPECT_EQ(rest(nr), D(c.restAfter));
            if (*c.state) {
                EXPECT_EQ(count(QString("select count(*) from doc_fin where nr_doc_com = '%1'").arg(nr)), 0);
                EXPECT_EQ(count("select count(*) from doc where tip_doc in ('Reg_INC', 'Ch_PL', 'Ch_INC', 'CardINC')"),
                          docs);
                if (state == "QR004") EXPECT_EQ(message, past);
                if (state == "QR002") EXPECT_EQ(message, zero);
                if (state == "QR009")
                    EXPECT_TRUE(message.startsWith(QString(c.total).startsWith("-") ? red.arg(nr).section(':', 0, 0)
                                                                                    : black.arg(nr).section(':', 0, 0)))
                        << message.toStdString();
            }
        }
    }
    // the texts in full, with their numbers
    const QString r1 = invoice("CNR", "-205.70");
    try {
        collect(db(), r1, "Reg_INC", "205.7");
        ADD_FAILURE() << "a regularisation of the wrong sign";
    } catch (const DbError& e) {
        const QString fin = e.detail().section(' ', 2, 2);
        EXPECT_EQ(e.message(), red.arg(r1, "Reg_INC", fin, "205.70"));
    }
    const QString b1 = invoice("CNB", "100");
    try {
        collect(db(), b1, "Ch_PL", "10");
        ADD_FAILURE() << "a payment on a black invoice";
    } catch (const DbError& e) {
        const QString fin = e.detail().section(' ', 2, 2);
        EXPECT_EQ(e.message(), black.arg(b1, "Ch_PL", fin, "10.00"));
    }
    // a settled credit note's regularisation raised past 0 straight in doc_fin: refused; lowered toward 0: kept
    const QString r2 = invoice("CNL", "-205.70");
    const QString reg = collect(db(), r2, "Reg_INC", "-100").nrDoc;
    EXPECT_THROW(db().execCommand("update doc_fin set val_com = -205.71, val_fin = -205.71 where nr_doc_fin = :f",
                                  {{"f", Value(reg)}}),
                 DbError);
    EXPECT_EQ(rest(r2), D("-105.70"));
    db().execCommand("update doc_fin set val_com = -205.70, val_fin = -205.70 where nr_doc_fin = :f",
                     {{"f", Value(reg)}});
    db().execCommand("update doc_fin set val_com = -50, val_fin = -50 where nr_doc_fin = :f", {{"f", Value(reg)}});
    EXPECT_EQ(rest(r2), D("-155.70"));
    EXPECT_EQ(moneyViolations(db()), QStringList());
}

// The rest of an invoice collected with a fraction of a ban is one rest,
// however it is read: the storno links' (InvoiceService::documentRestSql)
// and the collections' (o_incas_rest, half to even) agree.
TEST_F(CollectionDbTest, ARestWithAFractionOfABanIsOneRest) {
    struct Case {
        const char *total, *collected, *rest;
    };
    int n = 0;
    for (const Case& c : std::vector<Case>{{"100", "99.995", "0.00"}, // 0.005: half to even
                                           {"100", "10.015", "89.98"}, // 89.985
                                           {"100", "10.025", "89.98"}, // 89.975
                                           {"100", "30", "70.00"}}) {
        const QString nr = invoice(QString("FB%1").arg(++n), c.total);
        SCOPED_TRACE((nr + " " + c.collected).toStdString());
        collect(db(), nr, "Ch_INC", c.collected);
        const std::optional<Decimal> links =
            invoices::InvoiceService(db()).documentRest({Value(kData), Value("FactCI"), Value(nr)});
        ASSERT_TRUE(links.has_value());
        EXPECT_EQ(*links, rest(nr));
        EXPECT_EQ(rest(nr), D(c.rest));
    }
}

// Two operators collect the same invoice at once: the second waits for the
// first and is then refused, so the invoice is never collected past its total.
TEST_F(CollectionDbTest, ConcurrentCollectionsNeverExceedTheInvoice) {
    invoice("F1", "100");
    auto a = newConnection();
    auto b = newConnection();
    const collections::Invoice i = collections::readInvoice(*a, kData, "FactCI", "F1");
    a->begin();
    a->execCommand("insert into doc (data_doc, tip_doc, nr_doc, val_mon, moneda, curs, partener) "
                   "values (current_date, 'Ch_INC', 'A1', 70, 'Lei', 1, 'Client Firma')");
    a->exec("select o_incas_repartizeaza(current_date, 'Ch_INC', 'A1', :d, 'FactCI', 'F1', 70, 70, current_date)",
            {{"d", Value(kData)}});
    const int pidB = backendPid(*b);
    SessionThread other([&] { collect(*b, "F1", "CardINC", "60"); });
    ASSERT_TRUE(waitsForLock(db(), pidB, other.finished()));
    a->commit();
    const std::optional<QString> refused = other.join();
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(*refused, "Valoare incasare mai mare decat restul de incasat!");
    EXPECT_EQ(other.state(), "QR004");
    EXPECT_EQ(inv("F1", "val_mon_inc"), "70.0000");
    EXPECT_EQ(rest("F1"), D("30.00"));
    EXPECT_EQ(count("select count(*) from doc where tip_doc = 'CardINC'"), 0);
    (void)i;
}

// A settlement written or changed straight in doc_fin is checked as the
// collection windows' function checks it: an amount raised past what a
// reverse-charge invoice's client owes, a row put on another partner's
// invoice, a row inserted over the rest (by a ban too), on a cancelled
// receipt or for nothing are refused with the function's texts and change
// nothing; the same change within the rest (exactly the rest too), on an
// invoice of the same partner, lowered or kept as a guarantee goes through.
// The money ledger holds after every step.
TEST_F(CollectionDbTest, SettlementsWrittenStraightInDocFinAreCheckedAsTheWindowsCheckThem) {
    invoice("TI", "1815", "Client Firma", "Lei", "Taxare Inversa", "315");
    invoice("TJ", "1815", "Client Firma", "Lei", "Taxare Inversa", "315");
    invoice("PP", "500", "Client Persoana");
    const QString a = collect(db(), "TI", "Ch_INC", "1000").nrDoc;
    db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, val_mon, moneda, curs, partener, data_anulare) "
                     "values (current_date, 'Ch_INC', 'DX', 600, 'Lei', 1, 'Client Firma', null), "
                     "(current_date, 'Ch_INC', 'DY', 100, 'Lei', 1, 'Client Persoana', null), "
                     "(current_date, 'Ch_INC', 'DZ', 500, 'Lei', 1, 'Client Persoana', null), "
                     "(current_date, 'Ch_INC', 'DW', 100, 'Lei', 1, 'Client Firma', localtimestamp)");
    const auto insertRow = [](const char* fin, const char* com, const char* val) {
        return QString("insert into doc_fin (data_doc_com, tip_doc_com, nr_doc_com, data_doc_fin, tip_doc_fin, "
                       "nr_doc_fin, val_fin, val_com, data_repartizare) values ('2026-11-02', 'FactCI', '%2', "
                       "current_date, 'Ch_INC', '%1', %3, %3, current_date)")
            .arg(fin, com, val);
    };
    const QString overRest = "Valoare incasare mai mare decat restul de incasat!";
    const struct {
        QString what, sql;
        const char* state;
        QString refusal;
        const char* settlements; // nr_doc_fin>nr_doc_com=val_com, the rows of these invoices
    } steps[] = {
        {"raised past what the client owes",
         QString("update doc_fin set val_com = 1815, val_fin = 1815 where "
                 "nr_doc_fin = '%1'")
             .arg(a),
         "QR004", overRest, "A>TI=1000"},
        {"raised within it",
         QString("update doc_fin set val_com = 1500, val_fin = 1500 where nr_doc_fin = '%1'").arg(a), "", "",
         "A>TI=1500"},
        {"put on another partner's invoice",
         QString("update doc_fin set nr_doc_com = 'PP' where nr_doc_fin = '%1'").arg(a), "QR008",
         QString("Documentul financiar Ch_INC %1 este al partenerului Client Firma, factura FactCI PP a partenerului "
                 "Client Persoana: se incaseaza numai facturi ale aceluiasi partener!")
             .arg(a),
         "A>TI=1500"},
        {"put on an invoice of the same partner",
         QString("update doc_fin set nr_doc_com = 'TJ' where nr_doc_fin = "
                 "'%1'")
             .arg(a),
         "", "", "A>TJ=1500"},
        {"inserted over the rest", insertRow("DX", "TJ", "600"), "QR004", overRest, "A>TJ=1500"},
        {"inserted within the rest", insertRow("DX", "TI", "600"), "", "", "A>TJ=1500 DX>TI=600"},
        {"another partner's receipt", insertRow("DY", "TI", "100"), "QR008",
         "Documentul financiar Ch_INC DY este al partenerului Client Persoana, factura FactCI TI a partenerului "
         "Client Firma: se incaseaza numai facturi ale aceluiasi partener!",
         "A>TJ=1500 DX>TI=600"},
        {"a cancelled receipt", insertRow("DW", "TI", "100"), "QR001", "Documentul financiar este anulat!",
         "A>TJ=1500 DX>TI=600"},
        {"nothing", insertRow("DX", "TJ", "0"), "QR002", "Valoarea incasarii trebuie sa fie mai mare decat zero!",
         "A>TJ=1500 DX>TI=600"},
        {"moved onto the invoice it already fills", "update doc_fin set nr_doc_com = 'TJ' where nr_doc_fin = 'DX'",
         "QR004", overRest, "A>TJ=1500 DX>TI=600"},
        {"lowered", "update doc_fin set val_com = 500, val_fin = 500 where nr_doc_fin = 'DX'", "", "",
         "A>TJ=1500 DX>TI=500"},
        // in one currency what is settled is what the receipt brings
        {"only its settled amount lowered", "update doc_fin set val_com = 400 where nr_doc_fin = 'DX'", "QRH01",
         QString("Factura FactCI nr TI din 02.11.2026 in Lei este incasata prin Ch_INC nr DX din %1 tot in Lei cu "
                 "doua sume: 500,00 incasat, 400,00 stins pe factura; intr-o singura moneda echivalentul este suma "
                 "incasata!")
             .arg(QDate::currentDate().toString("dd.MM.yyyy")),
         "A>TJ=1500 DX>TI=500"},
        {"lowered to nothing", "update doc_fin set val_com = 0, val_fin = 0 where nr_doc_fin = 'DX'", "QR002",
         "Valoarea incasarii trebuie sa fie mai mare decat zero!", "A>TJ=1500 DX>TI=500"},
        {"kept as a guarantee", "update doc_fin set da_nu_garantie = true where nr_doc_fin = 'DX'", "", "",
         "A>TJ=1500 DX>TI=500"},
        {"inserted for 100 settling 50 in one currency",
         "insert into doc_fin (data_doc_com, tip_doc_com, nr_doc_com, data_doc_fin, tip_doc_fin, nr_doc_fin, "
         "val_fin, val_com, data_repartizare) values ('2026-11-02', 'FactCI', 'PP', current_date, 'Ch_INC', 'DZ', 100, "
         "50, current_date)",
         "QR010",
         "Documentul financiar Ch_INC DZ si factura FactCI PP sunt amandoua in Lei: echivalentul in moneda facturii "
         "(50,00) este suma incasata (100,00)!",
         "A>TJ=1500 DX>TI=500"},
        // the rest of PP is 500.00: a ban over it, then exactly it
        {"inserted for the rest and a ban", insertRow("DZ", "PP", "500.01"), "QR004", overRest, "A>TJ=1500 DX>TI=500"},
        {"inserted for exactly the rest", insertRow("DZ", "PP", "500"), "", "", "A>TJ=1500 DX>TI=500 DZ>PP=500"},
    };
    const auto rows = [&] {
        return db()
            .scalar("select string_agg(case when nr_doc_fin = :a then 'A' else nr_doc_fin end || '>' || nr_doc_com "
                    "|| '=' || trim_scale(val_com), ' ' order by nr_doc_fin <> :a, nr_doc_fin) from doc_fin "
                    "where nr_doc_com in ('TI', 'TJ', 'PP')",
                    {{"a", Value(a)}})
            .asString();
    };
    const auto totals = [&] {
        return db()
            .scalar("select string_agg(nr_doc || ':' || trim_scale(val_mon_inc + val_mon_inc_gar), ' ' order by "
                    "nr_doc) from doc where tip_doc = 'FactCI' and nr_doc in ('TI', 'TJ', 'PP')")
            .asString();
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(st.what.toStdString());
        const QString before = totals();
        QString got, state;
        try {
            db().execCommand(st.sql);
        } catch (const DbError& e) {
            got = e.message();
            state = e.sqlState();
        }
        EXPECT_EQ(got, st.refusal);
        EXPECT_EQ(state, QString(st.state));
        EXPECT_EQ(rows(), st.settlements);
        if (!st.refusal.isEmpty()) EXPECT_EQ(totals(), before);
        EXPECT_EQ(moneyViolations(db()), QStringList());
    }
    EXPECT_EQ(rest("TI"), D("1500.00")); // the guarantee is not collected
    EXPECT_EQ(rest("TJ"), D("0.00"));
    EXPECT_EQ(rest("PP"), D("0.00"));
}

// Two operators settle the last rest of one invoice at once, through the
// collection function or straight in doc_fin: the second waits on the
// invoice's row (seen in pg_stat_activity), then is refused when the first
// commits and goes through when it rolls back.
TEST_F(CollectionDbTest, TwoSettlementsOfTheLastRestAtOnceOneGoesThrough) {
    const QString direct = "insert into doc_fin (data_doc_com, tip_doc_com, nr_doc_com, data_doc_fin, tip_doc_fin, "
                           "nr_doc_fin, val_fin, val_com, data_repartizare) values ('2026-11-02', 'FactCI', '%1', "
                           "current_date, 'Ch_INC', '%2', 100, 100, current_date)";
    const QString function = "select o_incas_repartizeaza(current_date, 'Ch_INC', '%2', '2026-11-02', 'FactCI', '%1', "
                             "100, 100, current_date)";
    struct Case {
        const char* what;
        QString first, second;
        bool commit;
        const char* refusal;
    };
    const std::vector<Case> cases{
        {"both straight in doc_fin", direct, direct, true, "Valoare incasare mai mare decat restul de incasat!"},
        {"the function, then straight", function, direct, true, "Valoare incasare mai mare decat restul de incasat!"},
        {"straight, then the function", direct, function, true, "Valoare incasare mai mare decat restul de incasat!"},
        {"the first rolled back", direct, direct, false, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString nr = invoice(QString("L%1").arg(++n), "100");
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, val_mon, moneda, curs, partener) values "
                         "(current_date, 'Ch_INC', 'SA' || :n, 100, 'Lei', 1, 'Client Firma'), "
                         "(current_date, 'Ch_INC', 'SB' || :n, 100, 'Lei', 1, 'Client Firma')",
                         {{"n", Value(n)}});
        auto a = newConnection();
        auto b = newConnection();
        const int pidB = backendPid(*b);
        a->begin();
        a->exec(c.first.arg(nr, QString("SA%1").arg(n)));
        SessionThread other([&] { b->exec(c.second.arg(nr, QString("SB%1").arg(n))); });
        const bool waited = waitsForLock(db(), pidB, other.finished());
        if (c.commit)
            a->commit();
        else
            a->rollback();
        const std::optional<QString> refused = other.join();
        EXPECT_TRUE(waited) << "the second did not wait for the first";
        EXPECT_EQ(refused.value_or(QString()), QString(c.refusal));
        if (*c.refusal) EXPECT_EQ(other.state(), "QR004");
        EXPECT_EQ(inv(nr, "val_mon_inc"), "100.0000");
        EXPECT_EQ(count(QString("select count(*) from doc_fin where nr_doc_com = '%1'").arg(nr)), 1);
        EXPECT_EQ(moneyViolations(db()), QStringList());
    }
}

// A number typed for a cash receipt or payment that the other kind of the
// one cash series already has in the year is refused, naming that document,
// whether typed on the day it was numbered or later, or given by a
// renumbering; nothing is stored. A free number of the series, and the same
// number in another year, go through.
TEST_F(CollectionDbTest, ATypedCashNumberTheSeriesAlreadyHasIsRefused) {
    const QString insert = "insert into doc (data_doc, tip_doc, nr_doc, val_mon, moneda, curs, emitent) "
                           "values (:d, :t, nullif(:n, ''), 1, 'Lei', 1, 'QIR') returning nr_doc";
    const QString numbered =
        db().scalar(insert, {{"d", Value(kData)}, {"t", Value("Ch_INC")}, {"n", Value("")}}).asString();
    const QString next =
        db().scalar("select vser_nr_doc from o_gen_calc_nr_doc('Ch_PL', 'QIR', null, :d)", {{"d", Value(kData)}})
            .asString();
    ASSERT_NE(numbered, next);
    ASSERT_NE(numbered.toLower(), numbered) << "the series has letters";
    // a free number of the series, ten after the next
    const QString serie = numbered.left(numbered.indexOf(QRegularExpression("[0-9]+$")));
    const QString digits = next.mid(serie.size());
    const QString otherLower =
        (serie + QString::number(digits.toLongLong() + 10).rightJustified(digits.size(), '0')).toLower();
    const QString usedBy = QString("Numarul %1 este deja folosit de %2 %3 din 02.11.2026 (aceeasi serie de numere): "
                                   "alegeti alt numar!");
    struct Case {
        const char* what;
        QDate data;
        const char* tip;
        QString typed, refusal;
    };
    const std::vector<Case> cases{
        {"a payment on the day the receipt was numbered", kData, "Ch_PL", numbered,
         usedBy.arg(numbered, "Ch_INC", numbered)},
        {"a payment later in the year", QDate(2026, 12, 1), "Ch_PL", numbered,
         usedBy.arg(numbered, "Ch_INC", numbered)},
        {"a payment at the next free number", kData, "Ch_PL", next, ""},
        // the series typed in lower case is the same series
        {"a payment at the receipt's number in lower case", kData, "Ch_PL", numbered.toLower(),
         usedBy.arg(numbered.toLower(), "Ch_INC", numbered)},
        {"a payment at another number in lower case", kData, "Ch_PL", otherLower, ""},
        {"a receipt at the payment's number", QDate(2026, 11, 3), "Ch_INC", next, usedBy.arg(next, "Ch_PL", next)},
        {"a payment in another year", QDate(2025, 12, 30), "Ch_PL", numbered, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const long long before = count("select count(*) from doc where tip_doc in ('Ch_INC', 'Ch_PL')");
        QString got;
        try {
            EXPECT_EQ(
                db().scalar(insert, {{"d", Value(c.data)}, {"t", Value(c.tip)}, {"n", Value(c.typed)}}).asString(),
                c.typed);
        } catch (const DbError& e) {
            got = e.message();
            EXPECT_EQ(e.sqlState(), "QR001");
        }
        EXPECT_EQ(got, c.refusal);
        EXPECT_EQ(count("select count(*) from doc where tip_doc in ('Ch_INC', 'Ch_PL')"),
                  before + (c.refusal.isEmpty() ? 1 : 0));
    }
    // renumbered onto the receipt's number
    try {
        db().execCommand("update doc set nr_doc = :n where tip_doc = 'Ch_PL' and nr_doc = :p and data_doc = :d",
                         {{"n", Value(numbered)}, {"p", Value(next)}, {"d", Value(kData)}});
        ADD_FAILURE() << "renumbered onto a number of the series";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), usedBy.arg(numbered, "Ch_INC", numbered));
    }
    EXPECT_EQ(count(QString("select count(*) from doc where tip_doc = 'Ch_PL' and nr_doc = '%1' and data_doc = "
                            "'2026-11-02'")
                        .arg(next)),
              1);
    EXPECT_TRUE(ledgerViolations(db()).isEmpty());
}

// A reverse-charge invoice asks its client for its value without the VAT
// (1,815.00 of which VAT 315.00: 1,500.00): cash, a settlement through a
// debtor, a promissory note and a cheque take no more than that, in one
// collection or in two; a card payment may still be taken past it. An
// ordinary invoice of the same total takes up to its total. Every refusal
// writes nothing; the money ledger holds after every case.
TEST_F(CollectionDbTest, AReverseChargeInvoiceIsCollectedNoMoreThanItsClientOwes) {
    struct Instrument {
        const char* name;
        const char* kind;
        bool cuPreviz, pesteRest;
    };
    const Instrument instruments[] = {{"cash", "Ch_INC", true, false},
                                      {"settlement", "Ch_INC", false, false},
                                      {"promissory note", "BO_INC", true, false},
                                      {"cheque", "CEC_INC", true, false},
                                      {"card", "CardINC", true, true}};
    struct Case {
        const char* fel;
        std::vector<const char*> amounts; // collected one after the other
        bool lastRefused; // for every instrument but the card
        const char* restAfter;
    };
    const std::vector<Case> cases{
        {"Taxare Inversa", {"1500"}, false, "0.00"},
        {"Taxare Inversa", {"1500.01"}, true, "1500.00"},
        {"Taxare Inversa", {"1815"}, true, "1500.00"},
        {"Taxare Inversa", {"1500", "315"}, true, "0.00"},
        {"Taxare Inversa", {"1000", "500.01"}, true, "500.00"},
        {"Intern", {"1815"}, false, "0.00"},
        {"Intern", {"1500", "315"}, false, "0.00"},
        {"Intern", {"1815.01"}, true, "1815.00"},
    };
    auto collectBy = [&](const Instrument& in, const QString& nr, const char* amount) {
        const collections::Invoice i = collections::readInvoice(db(), kData, "FactCI", nr);
        collections::Collection col;
        col.dataDoc = QDate::currentDate();
        col.tipDoc = in.kind;
        col.columns = {{"partener", Value(i.partener)},
                       {"moneda", Value("Lei")},
                       {"curs", Value(Decimal(1))},
                       {"val_mon", Value(D(amount))},
                       {"emitent", Value("QIR")}};
        col.valFin = col.valCom = D(amount);
        col.dataRepartizare = col.dataDoc;
        col.cuPreviz = in.cuPreviz;
        col.pesteRest = in.pesteRest;
        return collections::writeCollection(db(), i, col);
    };
    int n = 0;
    for (const Case& c : cases) {
        for (const Instrument& in : instruments) {
            const QString nr = invoice(QString("TI%1").arg(++n), "1815", "Client Firma", "Lei", c.fel, "315");
            SCOPED_TRACE((QString("%1 %2 %3 ").arg(c.fel, in.name, nr) + QStringList(c.amounts.begin(), c.amounts.end())
                                                                              .join("+"))
                             .toStdString());
            for (size_t k = 0; k + 1 < c.amounts.size(); ++k) collectBy(in, nr, c.amounts[k]);
            const long long settlements = count("select count(*) from doc_fin");
            const long long documents = count("select count(*) from doc");
            const bool refused = c.lastRefused && !in.pesteRest;
            QString got;
            try {
                collectBy(in, nr, c.amounts.back());
            } catch (const DbError& e) {
                got = e.message();
                EXPECT_EQ(e.sqlState(), "QR004");
            }
            EXPECT_EQ(got, refused ? QString("Valoare incasare mai mare decat restul de incasat!") : QString());
            if (refused) {
                EXPECT_EQ(count("select count(*) from doc_fin"), settlements);
                EXPECT_EQ(count("select count(*) from doc"), documents);
                EXPECT_EQ(db().scalar("select o_incas_rest_factura(:d, 'FactCI', :nr, :p)",
                                      {{"d", Value(kData)}, {"nr", Value(nr)}, {"p", Value(in.cuPreviz)}})
                              .asDecimal(),
                          D(c.restAfter));
            }
            EXPECT_EQ(moneyViolations(db()), QStringList());
        }
    }
}

// Cash receipts and cash payments share one series: whichever kind is
// stored, with its number left to the database or typed, the next number of
// the series is the one after the largest of both kinds, proposed as stored.
TEST_F(CollectionDbTest, CashReceiptsAndPaymentsAreNumberedInOneSeries) {
    struct Case {
        const char* tip;
        const char* typed; // empty: numbered by the database
        const char *proposed, *stored;
    };
    for (const Case& c : std::vector<Case>{{"Ch_INC", "", "CHQ0002", "CHQ0002"},
                                           {"Ch_PL", "", "CHQ0003", "CHQ0003"},
                                           {"Ch_PL", "", "CHQ0004", "CHQ0004"},
                                           {"Ch_INC", "CHQ0007", "CHQ0005", "CHQ0007"},
                                           {"Ch_PL", "", "CHQ0008", "CHQ0008"},
                                           {"Ch_INC", "", "CHQ0009", "CHQ0009"}}) {
        SCOPED_TRACE(QString("%1 %2").arg(c.tip, c.stored).toStdString());
        // either kind is proposed the next number of the one series
        for (const char* kind : {"Ch_INC", "Ch_PL"})
            EXPECT_EQ(db().scalar("select vser_nr_doc from o_gen_calc_nr_doc(:t, 'QIR', null, :d)",
                                  {{"t", Value(kind)}, {"d", Value(kData)}})
                          .asString(),
                      c.proposed)
                << kind;
        const QString nr = db().scalar("insert into doc (data_doc, tip_doc, nr_doc, val_mon, moneda, curs, emitent) "
                                       "values (:d, :t, nullif(:n, ''), 1, 'Lei', 1, 'QIR') returning nr_doc",
                                       {{"d", Value(kData)}, {"t", Value(c.tip)}, {"n", Value(c.typed)}})
                               .asString();
        EXPECT_EQ(nr, c.stored);
        EXPECT_TRUE(ledgerViolations(db()).isEmpty());
    }
    EXPECT_EQ(count("select count(*) from (select nr_doc from doc where tip_doc in ('Ch_INC', 'Ch_PL') "
                    "group by nr_doc having count(*) > 1) x"),
              0);
}

// Two operators store a cash receipt and a cash payment of one series at
// once, both numbered by the database: the payment waits for the receipt's
// transaction and then takes the next number.
TEST_F(CollectionDbTest, ConcurrentReceiptAndPaymentTakeConsecutiveNumbers) {
    auto a = newConnection();
    auto b = newConnection();
    const QString insert = "insert into doc (data_doc, tip_doc, val_mon, moneda, curs, emitent) "
                           "values (:d, :t, 1, 'Lei', 1, 'QIR') returning nr_doc";
    a->begin();
    const QString first = a->scalar(insert, {{"d", Value(kData)}, {"t", Value("Ch_INC")}}).asString();
    EXPECT_EQ(first, "CHQ0002");
    const int pidB = backendPid(*b);
    QString second;
    SessionThread other([&] { second = b->scalar(insert, {{"d", Value(kData)}, {"t", Value("Ch_PL")}}).asString(); });
    ASSERT_TRUE(waitsForLock(db(), pidB, other.finished()));
    a->commit();
    EXPECT_FALSE(other.join().has_value());
    EXPECT_EQ(second, "CHQ0003");
    EXPECT_EQ(count("select count(*) from doc where tip_doc in ('Ch_INC', 'Ch_PL') and nr_doc in ('CHQ0002', "
                    "'CHQ0003')"),
              2);
}

TEST_F(CollectionDbTest, CashCeilingByPartnerKindAndDay) {
    invoice("F1", "20000");
    invoice("F2", "20000", "Client Persoana");
    struct Case {
        const char *nr, *val;
        bool corect;
    };
    int n = 0;
    for (const Case& c : std::vector<Case>{{"F1", "4000", true},
                                           {"F1", "1000", true},
                                           {"F1", "0.01", false},
                                           {"F2", "10000", true},
                                           {"F2", "1", false}}) {
        SCOPED_TRACE(QString("%1 %2").arg(c.nr, c.val).toStdString());
        const QString nr = QString("C%1").arg(++n);
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, val_mon, moneda, curs, partener) "
                         "select :d, 'Ch_INC', :nr, :v::numeric, 'Lei', 1, partener from doc where nr_doc = :f and "
                         "tip_doc = 'FactCI'",
                         {{"d", Value(kData)}, {"nr", Value(nr)}, {"v", Value(c.val)}, {"f", Value(c.nr)}});
        const Result r = db().exec("select corect, mesaj_err from o_verif_plafon_casa(:d, 'Ch_INC', :nr)",
                                   {{"d", Value(kData)}, {"nr", Value(nr)}});
        EXPECT_EQ(r.value(0, 0).asBool(), c.corect);
        EXPECT_EQ(r.value(0, 1).isNull(), c.corect);
    }
}

// ----------------------------------------------------------------- the windows

class CollectionWindowTest : public CollectionDbTest {
protected:
    TestSession ts;
    FakeDialogs dialogs;
    int written = 0;
    std::function<int(Form&)> onModal;

    void SetUp() override {
        CollectionDbTest::SetUp();
        ts.session.configureAll(settings());
        ts.profile().gEmitent = "QIR";
        ts.profile().gEuPunctLucru = Value("SEDIUL CENTRAL");
        ts.profile().gDataCOContabilitate = QDate(2026, 10, 31);
        Form::setModalHandler([this](Form& f) { return onModal ? onModal(f) : int(QDialog::Rejected); });
    }
    void TearDown() override {
        Form::setModalHandler(nullptr);
        TfrmDoc_fin_show::setReportRunner({});
        destroyAllForms();
        CollectionDbTest::TearDown();
    }
    template <class W>
    W& open(const QString& nr) {
        W& w = form<W>();
        EXPECT_TRUE(w.prepareOn({kData, "FactCI", nr, 0, {}}, [this] { ++written; }));
        return w;
    }
    Result finDoc(const QString& tip) {
        return db().exec("select d.*, f.val_fin, f.val_com, f.data_repartizare from doc d join doc_fin f "
                         "on f.data_doc_fin = d.data_doc and f.tip_doc_fin = d.tip_doc and f.nr_doc_fin = d.nr_doc "
                         "where d.tip_doc = :t order by d.data_crono desc limit 1",
                         {{"t", Value(tip)}});
    }
};

TEST_F(CollectionWindowTest, CashReceiptEndToEndWithThePrintedReceipt) {
    invoice("F1", "1234.56");
    auto& w = open<TfrmFactIncasCh_INC_pg>("F1");
    EXPECT_EQ(w.valoare->text(), "1234.56");
    EXPECT_EQ(w.casa->text(), "Casa Lei");
    EXPECT_EQ(w.moneda->text(), "Lei");
    EXPECT_EQ(w.conta->text(), "5311");
    EXPECT_EQ(w.cursChitanta->text(), "1");
    EXPECT_EQ(w.cursFactura->text(), "1");
    EXPECT_EQ(w.cursIntermonede->text(), "1");
    const QString proposed = w.nr->text();
    EXPECT_FALSE(proposed.isEmpty());
    // a part now, typed in the amount box: the equivalent follows in lei
    w.valoare->setText("1000");
    w.amountLeft();
    EXPECT_EQ(w.echivalent->text(), "1000");
    w.Genereaza();
    ASSERT_EQ(dialogs.messages, QStringList{"S-a generat chitanta!"});
    EXPECT_EQ(written, 1);
    EXPECT_EQ(w.nr->text(), proposed); // the database gave the proposed number
    const Result r = finDoc("Ch_INC");
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, "nr_doc").asString(), proposed);
    EXPECT_EQ(r.value(0, "casa").asString(), "Casa Lei");
    EXPECT_EQ(r.value(0, "jurnal").asString(), "Casa");
    EXPECT_EQ(r.value(0, "conta_direct_coresp").asString(), "4111");
    EXPECT_EQ(r.value(0, "reprezentind").asString(), "FactCI F1/02.11.2026");
    EXPECT_EQ(r.value(0, "val_mon").asDecimal(), D("1000"));
    EXPECT_EQ(r.value(0, "val_com").asDecimal(), D("1000"));
    EXPECT_EQ(r.value(0, "data_repartizare").asDate(), QDate::currentDate());
    EXPECT_TRUE(r.value(0, "da_nu_contare").asBool());
    EXPECT_EQ(rest("F1"), D("234.56"));
    EXPECT_EQ(w.invoice().rest, D("234.56"));

    // the receipt printed and read back: the amount and its words
    QTemporaryDir dir;
    const QString file = dir.filePath("chitanta.txt");
    TfrmDoc_fin_show::setReportRunner([&](const report::Report& rep, const report::ReportData& data) {
        report::writeReport(rep, data, report::OutputFormat::Text, file);
    });
    w.Print();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString printed = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(printed.contains("CHITANTA"));
    EXPECT_TRUE(printed.contains("Nr. " + proposed)) << printed.toStdString();
    EXPECT_TRUE(printed.contains("omie Lei 00 %")) << printed.toStdString();
    EXPECT_TRUE(printed.contains("Client Firma"));
    EXPECT_TRUE(printed.contains("reprezentind FactCI F1/02.11.2026"));
}

// A client typed into "*Client" of "Factura Client" (the box left with Tab,
// then Commit) fills the invoice as picking it does: the partner's currency
// (Lei), its receivable account (4111) and its term (30 days). A client with
// no currency of its own gives an invoice in lei, the kind's currency, at the
// rate 1. Either invoice is then collected in cash, and its rest is what is
// left after the receipt.
TEST_F(CollectionWindowTest, AClientTypedIntoTheInvoiceGivesItsCurrencyAccountAndTermAndItIsCollected) {
    db().execScript(R"(
insert into conta (conts, conta, moneda, den_conta) values ('4111', '4111.T', 'Lei', 'Clienti') on conflict do nothing;
update partener set moneda_default = 'Lei', nr_zile_scadenta_default = 30 where partener = 'Client Firma';
update partener set moneda_default = null, nr_zile_scadenta_default = 10 where partener = 'Client Persoana';
insert into part_mon_conta (partener, moneda, conts_client, conta_client) values
  ('Client Firma', 'Lei', '4111', '4111.T'), ('Client Persoana', 'Lei', '4111', '4111.T')
  on conflict do nothing;
)");
    struct Case {
        const char *nr, *partener, *scadenta;
    };
    for (const Case& c : std::vector<Case>{{"TP1", "Client Firma", "2026-12-02"},
                                           {"TP2", "Client Persoana", "2026-11-12"}}) {
        SCOPED_TRACE(c.partener);
        auto& f = form<TfrmClientFacturiInterne_pg>();
        if (!f.isVisible()) f.showForm();
        f.show({kData, "FactCI", c.nr}, OpenMode::Modeless);
        Dataset& h = f.header();
        ASSERT_EQ(h.state(), DsState::Insert);
        h.setValue("nr_doc", c.nr);
        h.setValue("data_doc", kData);
        auto* client = qobject_cast<QLineEdit*>(f.headerEditor("partener"));
        ASSERT_NE(client, nullptr);
        EXPECT_EQ(client->accessibleName(), "*Client");
        client->setFocus();
        client->selectAll();
        QTest::keyClicks(client, c.partener);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(client, &out);
        dialogs.messages.clear();
        ASSERT_TRUE(runGuarded([&] { f.saveHeader(); }));
        ASSERT_EQ(h.state(), DsState::Browse) << dialogs.messages.join("; ").toStdString();
        keepScreenshot(f, QStringLiteral("factura_client_tastat_") + c.nr);
        EXPECT_EQ(inv(c.nr, "partener"), c.partener);
        EXPECT_EQ(inv(c.nr, "moneda"), "Lei");
        EXPECT_EQ(Decimal::parse(inv(c.nr, "curs")), D("1"));
        EXPECT_EQ(inv(c.nr, "conts_doc") + "/" + inv(c.nr, "conta_doc"), "4111/4111.T");
        EXPECT_EQ(inv(c.nr, "data_scadenta"), c.scadenta);
        db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
                         "values (:d, 'FactCI', :nr, 'A', 'BUC', 2, 50, 0)",
                         {{"d", Value(kData)}, {"nr", Value(c.nr)}});
        f.refreshHeader();
        destroyAllForms();

        // collected in cash: the desk of the invoice's currency, its rate 1
        dialogs.messages.clear();
        auto& w = open<TfrmFactIncasCh_INC_pg>(c.nr);
        EXPECT_EQ(w.moneda->text(), "Lei");
        EXPECT_EQ(w.cursFactura->text(), "1");
        w.valoare->setText("60");
        w.amountLeft();
        w.Genereaza();
        EXPECT_EQ(dialogs.messages, QStringList{"S-a generat chitanta!"});
        EXPECT_EQ(rest(c.nr), D("40"));
        destroyAllForms();
    }
}

// A cash receipt in another currency than its invoice's settles what its
// amount is worth at the day's rates: {EUR invoice, lei invoice} x {a desk in
// the invoice's currency, in the other} x {the whole rest, a part}. The
// equivalent follows the desk and the amount, in either order: a part typed
// first at the proposed desk follows the desk changed after it (to the
// other currency's, and back). The stored equivalent times the invoice's
// rate is the amount times the receipt's, to the ban (the whole rest paid in
// a currency whose cent is worth several bani of the invoice's settles the
// rest itself, within half that cent).
TEST_F(CollectionWindowTest, CashReceiptInAnotherCurrencySettlesAtTheDayRates) {
    struct Desk {
        const char *casa, *moneda, *conts, *conta;
    };
    const Desk lei{"Casa Lei", "Lei", "5311", "5311"}, eur{"Casa Valuta", "EUR", "5314", "5314.EUR"};
    struct Case {
        const char *moneda, *total;
        bool otherDesk, whole;
        const char* part; // the amount typed when not the whole rest, in the desk's currency
        bool amountFirst = false; // the part typed before the desk is changed
        bool back = false; // the desk changed to the other currency's, then back to the invoice's
    };
    const std::vector<Case> cases{
        {"EUR", "315.81", false, true, ""},
        {"EUR", "315.81", false, false, "100"},
        {"EUR", "315.81", true, true, ""},
        {"EUR", "315.81", true, false, "300"},
        {"Lei", "1379.50", false, true, ""},
        {"Lei", "1379.50", false, false, "1000"},
        {"Lei", "1379.50", true, true, ""},
        {"Lei", "1379.50", true, false, "100"},
        {"Lei", "1379.50", true, false, "100", true},
        {"Lei", "1379.50", true, false, "100", true, true},
        {"EUR", "315.81", true, false, "100", true},
        {"EUR", "315.81", true, false, "100", true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString nr = invoice(QString("CV%1").arg(++n), c.total, "Client Persoana", c.moneda);
        SCOPED_TRACE((nr + " " + c.moneda + (c.otherDesk ? " other desk" : " own desk") +
                      (c.whole ? " whole rest" : " a part") + (c.amountFirst ? ", amount first" : "") +
                      (c.back ? ", desk back" : ""))
                         .toStdString());
        auto& w = open<TfrmFactIncasCh_INC_pg>(nr);
        // the desk of the invoice's currency is proposed, its equivalent the rest
        EXPECT_EQ(w.moneda->text(), c.moneda);
        EXPECT_EQ(Decimal::parse(w.echivalent->text()), D(c.total));
        const bool invoiceEur = QString(c.moneda) == "EUR";
        const Desk& own = invoiceEur ? eur : lei;
        const Desk& other = invoiceEur ? lei : eur;
        if (c.amountFirst) {
            w.valoare->setText(c.part);
            w.amountLeft();
            EXPECT_EQ(Decimal::parse(w.echivalent->text()), D(c.part));
        }
        if (c.otherDesk) {
            w.setCasa(other.casa, other.moneda, other.conts, other.conta);
            // the part typed before follows the new desk: lei -> EUR x 4.975, EUR -> lei / 4.975
            if (c.amountFirst)
                EXPECT_EQ(Decimal::parse(w.echivalent->text()),
                          invoiceEur ? Decimal::divide(D(c.part), D("4.975"), 2, Decimal::Rounding::HalfEven)
                                     : D(c.part) * D("4.975"));
        }
        if (c.back) {
            w.setCasa(own.casa, own.moneda, own.conts, own.conta);
            EXPECT_EQ(Decimal::parse(w.echivalent->text()), D(c.part));
        }
        const bool otherDesk = c.otherDesk && !c.back;
        const bool eurDesk = invoiceEur != otherDesk;
        const Desk& desk = eurDesk ? eur : lei;
        EXPECT_EQ(w.moneda->text(), desk.moneda);
        const Decimal rr = Decimal::parse(w.cursChitanta->text());
        const Decimal ir = Decimal::parse(w.cursFactura->text());
        EXPECT_EQ(rr, D(eurDesk ? "4.975" : "1"));
        EXPECT_EQ(ir, D(invoiceEur ? "4.975" : "1"));
        // the amount: the whole rest in the desk's currency, or a part
        const Decimal amount =
            c.whole ? Decimal::divide(D(c.total) * ir, rr, 2, Decimal::Rounding::HalfEven) : D(c.part);
        if (!c.amountFirst) {
            w.valoare->setText(amount.toString());
            w.amountLeft();
        }
        const Decimal equivalent = Decimal::parse(w.echivalent->text());
        if (c.whole)
            EXPECT_EQ(equivalent, D(c.total));
        else if (!otherDesk)
            EXPECT_EQ(equivalent, amount);
        else
            EXPECT_EQ(equivalent, Decimal::divide(amount * rr, ir, 2, Decimal::Rounding::HalfEven));
        // the box is the operator's only in two currencies
        EXPECT_EQ(w.echivalent->isReadOnly(), !otherDesk);
        w.Genereaza();
        ASSERT_EQ(dialogs.takeLastMessage(), "S-a generat chitanta!");
        EXPECT_TRUE(dialogs.questions.isEmpty()) << dialogs.questions.join("; ").toStdString();
        const Result r =
            db().exec("select d.moneda, d.curs, d.val_mon, f.val_fin, f.val_com from doc d join doc_fin f "
                      "on (f.data_doc_fin, f.tip_doc_fin, f.nr_doc_fin) = (d.data_doc, d.tip_doc, d.nr_doc) "
                      "where f.nr_doc_com = :n",
                      {{"n", Value(nr)}});
        ASSERT_EQ(r.rowCount(), 1);
        EXPECT_EQ(r.value(0, "moneda").asString(), desk.moneda);
        EXPECT_EQ(r.value(0, "curs").asDecimal(), rr);
        EXPECT_EQ(r.value(0, "val_mon").asDecimal(), amount);
        EXPECT_EQ(r.value(0, "val_fin").asDecimal(), amount);
        EXPECT_EQ(r.value(0, "val_com").asDecimal(), equivalent);
        // val_com x invoice rate = val_fin x receipt rate, in the invoice's currency to the ban
        const Decimal atRates = Decimal::divide(amount * rr, ir, 6);
        const Decimal diff = r.value(0, "val_com").asDecimal() - atRates;
        const Decimal tolerance = D("0.005") + (c.whole ? Decimal::divide(D("0.005") * rr, ir, 6) : Decimal(0));
        EXPECT_LE(diff.sign() < 0 ? -diff : diff, tolerance) << atRates.toString().toStdString();
        EXPECT_EQ(rest(nr), c.whole ? D("0") : D(c.total) - equivalent);
    }
    EXPECT_EQ(moneyViolations(db()), QStringList());
}

// The equivalent box stays the operator's: an agreed rate typed in it is
// asked once, with both amounts and both rates, before anything is written;
// "No" writes nothing, "Yes" writes the agreed equivalent. One within a ban
// of the day's is not asked. The equivalent follows the date's rates.
TEST_F(CollectionWindowTest, CashReceiptAgreedRateIsAskedThenWritten) {
    invoice("E1", "315.81", "Client Persoana", "EUR");
    auto& w = open<TfrmFactIncasCh_INC_pg>("E1");
    w.setCasa("Casa Lei", "Lei", "5311", "5311");
    w.valoare->setText("300");
    w.amountLeft();
    EXPECT_EQ(w.echivalent->text(), "60.3"); // 300 x 1 / 4.975 = 60.301
    // another day, another rate: the equivalent follows
    db().execCommand("insert into curs (data_curs, moneda, curs_bnr) values (current_date - 1, 'EUR', 5) "
                     "on conflict (data_curs, moneda) do update set curs_bnr = 5");
    w.data->setDate(QDate::currentDate().addDays(-1));
    w.dateEditing();
    EXPECT_EQ(w.cursFactura->text(), "5");
    EXPECT_EQ(w.echivalent->text(), "60");
    w.data->setDate(QDate::currentDate());
    w.dateEditing();
    EXPECT_EQ(w.echivalent->text(), "60.3");
    const auto receipts = [&] { return count("select count(*) from doc where tip_doc = 'Ch_INC'"); };
    const long long before = receipts();
    // an agreed equivalent: asked; "No" writes nothing
    w.echivalent->setText("60.50");
    w.equivalentLeft();
    dialogs.answers.enqueue(false);
    w.Genereaza();
    ASSERT_EQ(dialogs.questions.size(), 1);
    const QString asked = dialogs.takeFirstQuestion();
    for (const char* part : {"60.50 EUR", "300.00 Lei", "4.975", "60.30 EUR"})
        EXPECT_TRUE(asked.contains(part)) << part << ": " << asked.toStdString();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("; ").toStdString();
    EXPECT_EQ(receipts(), before);
    EXPECT_EQ(rest("E1"), D("315.81"));
    // "Yes": the agreed equivalent is written
    dialogs.answers.enqueue(true);
    w.Genereaza();
    EXPECT_EQ(dialogs.questions.size(), 1);
    EXPECT_EQ(dialogs.takeLastMessage(), "S-a generat chitanta!");
    const Result r = finDoc("Ch_INC");
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, "val_fin").asDecimal(), D("300"));
    EXPECT_EQ(r.value(0, "val_com").asDecimal(), D("60.50"));
    EXPECT_EQ(rest("E1"), D("255.31"));
    // within a ban of the day's: not asked
    dialogs.questions.clear();
    auto& again = open<TfrmFactIncasCh_INC_pg>("E1");
    again.setCasa("Casa Lei", "Lei", "5311", "5311");
    again.valoare->setText("100");
    again.amountLeft();
    EXPECT_EQ(again.echivalent->text(), "20.1"); // 100 / 4.975 = 20.1005
    again.echivalent->setText("20.11");
    again.Genereaza();
    EXPECT_TRUE(dialogs.questions.isEmpty()) << dialogs.questions.join("; ").toStdString();
    EXPECT_EQ(dialogs.takeLastMessage(), "S-a generat chitanta!");
    EXPECT_EQ(rest("E1"), D("235.20"));
    EXPECT_EQ(moneyViolations(db()), QStringList());
}

// In one currency there is no rate to agree on: the cash receipt's
// equivalent is its amount. The box follows the amount typed and the date,
// and takes no typing; another equivalent put in it (left, or still in it at
// "Genereaza") goes back to the amount, and the receipt settles what it is
// worth, asking nothing: {a lei invoice at the lei desk, a EUR one at the EUR
// desk} x {the newer window, the older}. The twins in two currencies keep
// their box: the amount at the day's rates, or what the operator typed.
TEST_F(CollectionWindowTest, CashReceiptInOneCurrencyTheEquivalentIsTheAmount) {
    struct Case {
        bool older;
        const char* moneda; // the invoice's
        bool otherDesk; // the desk of the other currency
        const char* typed; // put in the equivalent box after the amount ("": nothing)
        bool leave; // the box left before "Genereaza"
        const char *day, *settles; // the equivalent of 100 at the day's rates; the val_com written
    };
    const std::vector<Case> cases{
        {false, "Lei", false, "200", true, "100", "100"},        {false, "Lei", false, "200", false, "100", "100"},
        {true, "Lei", false, "200", true, "100", "100"},         {false, "EUR", false, "200", true, "100", "100"},
        {true, "EUR", false, "200", false, "100", "100"},        {false, "Lei", true, "", false, "497.5", "497.5"},
        {false, "Lei", true, "497.51", true, "497.5", "497.51"}, // within a ban: not asked
        {true, "EUR", true, "", false, "20.1", "20.1"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString nr = invoice(QString("OC%1").arg(++n), "1000", "Client Persoana", c.moneda);
        SCOPED_TRACE((nr + (c.older ? " older " : " newer ") + c.moneda + (c.otherDesk ? " other desk" : "") +
                      " typed " + c.typed + (c.leave ? " left" : ""))
                         .toStdString());
        TfrmFactIncasCh_INC_pg& w = c.older ? static_cast<TfrmFactIncasCh_INC_pg&>(open<TfrmFactIncasare>(nr))
                                            : open<TfrmFactIncasCh_INC_pg>(nr);
        const bool one = !c.otherDesk;
        if (c.otherDesk) {
            if (QString(c.moneda) == "Lei")
                w.setCasa("Casa Valuta", "EUR", "5314", "5314.EUR");
            else
                w.setCasa("Casa Lei", "Lei", "5311", "5311");
        }
        EXPECT_EQ(w.echivalent->isReadOnly(), one);
        w.valoare->setText("100");
        w.amountLeft();
        EXPECT_EQ(Decimal::parse(w.echivalent->text()), D(c.day));
        // another day (with its rates): the box follows
        w.data->setDate(kData);
        w.dateEditing();
        EXPECT_EQ(Decimal::parse(w.echivalent->text()), D(c.day));
        EXPECT_EQ(w.echivalent->isReadOnly(), one);
        if (*c.typed) {
            w.echivalent->setText(c.typed);
            if (c.leave) {
                w.equivalentLeft();
                EXPECT_EQ(Decimal::parse(w.echivalent->text()), one ? D("100") : D(c.typed));
            }
        }
        w.Genereaza();
        EXPECT_TRUE(dialogs.questions.isEmpty()) << dialogs.questions.join("; ").toStdString();
        ASSERT_EQ(dialogs.takeLastMessage(), "S-a generat chitanta!");
        // the box shows what was written
        EXPECT_EQ(Decimal::parse(w.echivalent->text()), D(c.settles));
        const Result r = db().exec("select d.moneda, d.val_mon, f.val_fin, f.val_com from doc d join doc_fin f "
                                   "on (f.data_doc_fin, f.tip_doc_fin, f.nr_doc_fin) = (d.data_doc, d.tip_doc, "
                                   "d.nr_doc) where f.nr_doc_com = :n",
                                   {{"n", Value(nr)}});
        ASSERT_EQ(r.rowCount(), 1);
        EXPECT_EQ(r.value(0, "moneda").asString() == c.moneda, one);
        EXPECT_EQ(r.value(0, "val_mon").asDecimal(), D("100"));
        EXPECT_EQ(r.value(0, "val_fin").asDecimal(), D("100"));
        EXPECT_EQ(r.value(0, "val_com").asDecimal(), D(c.settles));
        EXPECT_EQ(rest(nr), D("1000") - D(c.settles));
    }
    EXPECT_EQ(count("select count(*) from doc_fin f join doc d on (d.data_doc, d.tip_doc, d.nr_doc) = "
                    "(f.data_doc_fin, f.tip_doc_fin, f.nr_doc_fin) join doc i on (i.data_doc, i.tip_doc, i.nr_doc) = "
                    "(f.data_doc_com, f.tip_doc_com, f.nr_doc_com) where d.moneda = i.moneda and f.val_fin <> "
                    "f.val_com"),
              0);
    EXPECT_EQ(moneyViolations(db()), QStringList());
}

// The newer card window the same way: on an account in the invoice's
// currency the commercial value is the card amount, follows it and takes no
// typing, and the payment settles the amount itself with no question; on an
// account in another currency it converts at the day's rates and stays the
// operator's (a typed value within a ban of the day's is written, unasked).
TEST_F(CollectionWindowTest, CardInOneCurrencyTheCommercialValueIsTheAmount) {
    struct Case {
        const char *moneda, *total; // the invoice's (the terminal's account is in lei)
        const char *card, *day; // the card amount typed, its commercial value at the day's rates
        const char *typed, *settles; // typed in the commercial value; val_com written
    };
    const std::vector<Case> cases{
        {"Lei", "150", "120", "120", "200", "120"},
        {"EUR", "100", "248.75", "50", "", "50"},
        {"EUR", "100", "248.75", "50", "50.01", "50.01"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString nr = invoice(QString("OK%1").arg(++n), c.total, "Client Firma", c.moneda);
        SCOPED_TRACE((nr + " " + c.moneda + " typed " + c.typed).toStdString());
        auto& card = open<TfrmFactIncasCard_pg>(nr);
        ASSERT_EQ(card.monedaCont->text(), "Lei");
        const bool one = QString(c.moneda) == "Lei";
        EXPECT_EQ(card.valComerciala->isReadOnly(), one);
        EXPECT_EQ(Decimal::parse(card.valComerciala->text()), D(c.total));
        card.valoareCard->setText(c.card);
        card.valoareCard->editingFinished();
        EXPECT_EQ(Decimal::parse(card.valComerciala->text()), D(c.day));
        if (*c.typed) card.valComerciala->setText(c.typed);
        card.Genereaza();
        EXPECT_TRUE(dialogs.questions.isEmpty()) << dialogs.questions.join("; ").toStdString();
        ASSERT_EQ(dialogs.takeLastMessage(), "S-a emis Card_INC!");
        EXPECT_EQ(Decimal::parse(card.valComerciala->text()), D(c.settles));
        const Result r = db().exec("select d.moneda, f.val_fin, f.val_com from doc d join doc_fin f "
                                   "on (f.data_doc_fin, f.tip_doc_fin, f.nr_doc_fin) = (d.data_doc, d.tip_doc, "
                                   "d.nr_doc) where f.nr_doc_com = :n",
                                   {{"n", Value(nr)}});
        ASSERT_EQ(r.rowCount(), 1);
        EXPECT_EQ(r.value(0, "moneda").asString(), "Lei");
        EXPECT_EQ(r.value(0, "val_fin").asDecimal(), D(c.card));
        EXPECT_EQ(r.value(0, "val_com").asDecimal(), D(c.settles));
        EXPECT_EQ(rest(nr), D(c.total) - D(c.settles));
    }
    EXPECT_EQ(moneyViolations(db()), QStringList());
}

// The other windows where the two currencies can differ convert the same
// way: a lei promissory note and a card on a lei terminal account, on EUR
// invoices, are proposed the rest in lei and settle it in EUR at the day's
// rates.
TEST_F(CollectionWindowTest, LeiInstrumentsOnACurrencyInvoiceSettleAtTheDayRates) {
    invoice("E1", "315.81", "Client Firma", "EUR");
    invoice("E2", "100", "Client Firma", "EUR");
    auto& bo = open<TfrmFactIncasBO_INC_pg>("E1");
    EXPECT_EQ(bo.valoare->text(), "1571.15"); // 315.81 x 4.975 = 1571.15475
    bo.nr->setText("BO-E1");
    bo.codNonCash->setText("NC-7");
    bo.Genereaza();
    EXPECT_EQ(dialogs.takeLastMessage(), "S-a generat BO_INC!");
    auto& card = open<TfrmFactIncasCard_pg>("E2");
    EXPECT_EQ(card.monedaCont->text(), "Lei");
    EXPECT_EQ(card.valoareCard->text(), "497.5");
    EXPECT_EQ(card.valComerciala->text(), "100");
    card.valoareCard->setText("248.75"); // a part: 50 EUR
    card.valoareCard->editingFinished();
    EXPECT_EQ(card.valComerciala->text(), "50");
    card.Genereaza();
    EXPECT_EQ(dialogs.takeLastMessage(), "S-a emis Card_INC!");
    EXPECT_TRUE(dialogs.questions.isEmpty()) << dialogs.questions.join("; ").toStdString();
    const Result r = db().exec("select f.nr_doc_com, d.moneda, d.curs, f.val_fin, f.val_com from doc_fin f join doc d "
                               "on (d.data_doc, d.tip_doc, d.nr_doc) = (f.data_doc_fin, f.tip_doc_fin, f.nr_doc_fin) "
                               "where f.nr_doc_com in ('E1', 'E2') order by f.nr_doc_com");
    ASSERT_EQ(r.rowCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(r.value(i, "moneda").asString(), "Lei");
        EXPECT_EQ(r.value(i, "curs").asDecimal(), D("1"));
    }
    EXPECT_EQ(r.value(0, "val_fin").asDecimal(), D("1571.15"));
    EXPECT_EQ(r.value(0, "val_com").asDecimal(), D("315.81"));
    EXPECT_EQ(r.value(1, "val_fin").asDecimal(), D("248.75"));
    EXPECT_EQ(r.value(1, "val_com").asDecimal(), D("50"));
    EXPECT_EQ(rest("E1"), D("0"));
    EXPECT_EQ(rest("E2"), D("50"));
    EXPECT_EQ(moneyViolations(db()), QStringList());
}

// The receipt's template: none listed prints the project's receipt, one is
// taken without asking, among several the operator's choice, cancelled
// prints nothing.
TEST_F(CollectionWindowTest, ReceiptTemplateNoneOneSeveralOrCancelled) {
    invoice("F1", "100");
    const QString nr = collect(db(), "F1", "Ch_INC", "30").nrDoc;
    QString printed;
    TfrmDoc_fin_show::setReportRunner([&](const report::Report& r, const report::ReportData&) { printed = r.name; });
    int shown = 0, pick = 0, answer = QDialog::Rejected;
    QStringList offered;
    onModal = [&](Form& f) {
        auto* t = dynamic_cast<TfrmAlegeTipizat*>(&f);
        if (!t) return int(QDialog::Rejected);
        ++shown;
        QAbstractItemModel* m = t->cxGrid1->view()->model();
        for (int r = 0; r < m->rowCount(); ++r) offered << m->index(r, 1).data().toString();
        t->cxGrid1->view()->setCurrentIndex(m->index(pick, 0));
        return answer;
    };
    const auto print = [&] {
        printed.clear();
        shown = 0;
        offered.clear();
        TfrmDoc_fin_show::printReceipt(db(), QDate::currentDate(), "Ch_INC", nr, {kData, "FactCI", "F1", 0, {}},
                                       nullptr);
    };
    db().execCommand("delete from raport_tipizate where tipizat = 'Ch_INC'");
    print();
    EXPECT_EQ(printed, "CH_INC");
    EXPECT_EQ(shown, 0);

    // the only one is taken as it is: its report is looked up in the project
    db().execCommand("insert into raport_tipizate (tipizat, raport, den_raport) values ('Ch_INC', 'Lipsa', 'A alta')");
    try {
        print();
        ADD_FAILURE() << "the only template was not taken";
    } catch (const report::ReportError& e) {
        EXPECT_TRUE(e.message().contains("Lipsa")) << e.message().toStdString();
    }
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(printed.isEmpty());

    db().execCommand(
        "insert into raport_tipizate (tipizat, raport, den_raport) values ('Ch_INC', 'CH_INC', 'B chitanta')");
    pick = 1;
    answer = QDialog::Accepted;
    print();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(offered, (QStringList{"Lipsa", "CH_INC"}));
    EXPECT_EQ(printed, "CH_INC");

    answer = QDialog::Rejected;
    print();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("|").toStdString();
}

TEST_F(CollectionWindowTest, CashReceiptRefusalsAndTheCeilingQuestion) {
    invoice("F1", "8000");
    invoice("N1", "-250.5", "Client Persoana");
    auto& w = open<TfrmFactIncasCh_INC_pg>("F1");
    // a date in the closed period: refused before anything is written
    {
        const QSignalBlocker b(w.data);
        w.data->setDate(QDate(2026, 10, 30));
    }
    w.Genereaza();
    EXPECT_EQ(dialogs.takeLastMessage(), "Data incasarii nu poate fi mai mica decat data Contabilitatii!");
    {
        const QSignalBlocker b(w.data);
        w.data->setDate(QDate::currentDate());
    }
    // over the ceiling of a legal person (5,000 lei a day): refused at the question
    dialogs.answers.enqueue(false);
    w.Genereaza();
    EXPECT_EQ(dialogs.questions, QStringList{collections::kIntrebarePlafon});
    EXPECT_EQ(dialogs.takeLastMessage(), "Err : Operation aborted");
    EXPECT_TRUE(dialogs.takeLastMessage().startsWith("Plafonul de numerar"));
    EXPECT_EQ(count("select count(*) from doc where tip_doc = 'Ch_INC' and partener = 'Client Firma'"), 0);
    EXPECT_EQ(written, 0);
    // confirmed: written
    dialogs.answers.enqueue(true);
    w.Genereaza();
    EXPECT_EQ(dialogs.takeLastMessage(), "S-a generat chitanta!");
    EXPECT_EQ(rest("F1"), D("0.00"));
    // a second generation of the same whole amount is refused by the database
    w.nr->setText("ALT1");
    w.Genereaza();
    EXPECT_EQ(dialogs.takeLastMessage(), "Valoare incasare mai mare decat restul de incasat!");

    // a negative invoice: the amount proposed positive, both rows Ch_PL
    auto& p = open<TfrmFactIncasCh_INC_pg>("N1");
    EXPECT_EQ(p.valoare->text(), "250.5");
    p.Genereaza();
    EXPECT_EQ(dialogs.takeLastMessage(), "S-a generat chitanta!");
    const Result r = finDoc("Ch_PL");
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, "val_com").asDecimal(), D("250.5"));
    EXPECT_EQ(inv("N1", "val_mon_pl"), "250.5000");
    EXPECT_EQ(rest("N1"), D("0.00"));
}

// A cancelled invoice is collected nothing: the cash receipt opened before
// the cancellation is refused by the database when the operator generates
// it, and no collection window opens on it afterwards; its rest is 0.
TEST_F(CollectionWindowTest, ACancelledInvoiceIsNotCollected) {
    invoice("F1", "238");
    auto& w = open<TfrmFactIncasCh_INC_pg>("F1");
    EXPECT_EQ(w.valoare->text(), "238");
    db().execCommand("update doc set data_anulare = localtimestamp where tip_doc = 'FactCI' and nr_doc = 'F1'");
    dialogs.messages.clear();
    w.Genereaza();
    EXPECT_EQ(dialogs.messages.value(dialogs.messages.size() - 1),
              "Documentul FactCI F1 din 02.11.2026 este anulat: nu se mai incaseaza!")
        << dialogs.messages.join("|").toStdString();
    EXPECT_EQ(written, 0);
    EXPECT_EQ(count("select count(*) from doc where tip_doc = 'Ch_INC' and partener = 'Client Firma'"), 0);
    EXPECT_EQ(count("select count(*) from doc_fin where nr_doc_com = 'F1'"), 0);
    EXPECT_EQ(inv("F1", "val_mon_inc"), "0.0000");
    EXPECT_EQ(rest("F1"), D("0"));
    dialogs.messages.clear();
    EXPECT_FALSE(form<TfrmFactIncasCh_INC_pg>().prepareOn({kData, "FactCI", "F1", 0, {}}));
    EXPECT_FALSE(form<TfrmFactIncasCard_pg>().prepareOn({kData, "FactCI", "F1", 0, {}}));
    EXPECT_EQ(dialogs.messages, QStringList({"Factura este anulata !", "Factura este anulata !"}));
}

TEST_F(CollectionWindowTest, OperatorWithoutCashDeskIsRefused) {
    invoice("F1", "100");
    db().execCommand("update emitent set casa = null where emitent = 'QIR'");
    EXPECT_FALSE(form<TfrmFactIncasCh_INC_pg>().prepareOn({kData, "FactCI", "F1", 0, {}}));
    EXPECT_EQ(dialogs.messages, QStringList{"QIR nu aveti definita o casa implicita!"});
}

TEST_F(CollectionWindowTest, SettlementThroughADebtor) {
    invoice("F1", "100");
    invoice("E1", "100", "Client Firma", "EUR");
    EXPECT_FALSE(form<TfrmFactIncasDecont_pg>().prepareOn({kData, "FactCI", "E1", 0, {}}));
    EXPECT_EQ(dialogs.takeLastMessage(), "Functia este permisa numai pe documente in Lei");
    // a promissory note only foreseen does not lower the settlement's rest
    collect(db(), "F1", "BO_INC", "30");
    auto& w = open<TfrmFactIncasDecont_pg>("F1");
    EXPECT_EQ(w.valoare->text(), "100");
    w.Genereaza();
    EXPECT_EQ(dialogs.takeLastMessage(), "Completati Nume Debitor!");
    // the debtor from the register: a cancelled list leaves the boxes, "Ok" fills all three
    db().execScript("insert into partener (partener) values ('ALTUL') on conflict do nothing;"
                    "insert into deb_cred (partener, conts, conta) values ('ALTUL', '461', '461') on conflict do nothing;");
    w.pickDebitor();
    EXPECT_TRUE(w.debitor->text().isEmpty());
    onModal = [](Form& f) {
        auto& l = dynamic_cast<TCodeListWindow&>(f);
        EXPECT_EQ(QString::fromLatin1(f.metaObject()->className()), "qir::TfrmDeb_Cred");
        return test::chooseRow("partener", "POPESCU ION", l.okButton()->text())(f);
    };
    w.pickDebitor();
    onModal = nullptr;
    EXPECT_EQ(w.debitor->text(), "POPESCU ION");
    EXPECT_EQ(w.conts->text(), "542");
    EXPECT_EQ(w.conta->text(), "542.01");
    w.valoare->setText("100.004"); // 4 decimals, then 2 half to even: 100.00
    w.Genereaza();
    EXPECT_EQ(dialogs.takeLastMessage(), "S-a Emis Decontul!");
    const Result r = finDoc("Ch_INC");
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, "deb_cred").asString(), "POPESCU ION");
    EXPECT_EQ(r.value(0, "conts_doc").asString(), "542");
    EXPECT_EQ(r.value(0, "reprezentind").asString(), "Incasare Factura F1 din 02.11.2026");
    EXPECT_EQ(inv("F1", "val_mon_inc"), "100.0000");
    auto& again = open<TfrmFactIncasDecont_pg>("F1");
    again.debitor->setText("POPESCU ION");
    again.valoare->setText("0.01");
    again.Genereaza();
    EXPECT_EQ(dialogs.takeLastMessage(), "Valoare incasare mai mare decat restul de incasat!");
}

// Each collection window proposes what the client of a reverse-charge
// invoice owes (its value without the VAT) and refuses the VAT typed on
// top of it, writing nothing; the amount proposed is then taken.
TEST_F(CollectionWindowTest, AReverseChargeInvoiceIsCollectedWhatItsClientOwesThroughItsWindows) {
    struct Window {
        const char* name;
        std::function<TFactIncasWindow&()> window;
        std::function<void(TFactIncasWindow&, const QString&)> type;
        const char* written;
    };
    const std::vector<Window> windows{
        {"cash", []() -> TFactIncasWindow& { return form<TfrmFactIncasCh_INC_pg>(); },
         [](TFactIncasWindow& f, const QString& v) {
             auto& w = static_cast<TfrmFactIncasCh_INC_pg&>(f);
             w.valoare->setText(v);
             emit w.valoare->editingFinished(); // the equivalent follows a lei amount
         },
         "S-a generat chitanta!"},
        {"settlement", []() -> TFactIncasWindow& { return form<TfrmFactIncasDecont_pg>(); },
         [](TFactIncasWindow& f, const QString& v) {
             auto& w = static_cast<TfrmFactIncasDecont_pg&>(f);
             w.debitor->setText("POPESCU ION");
             w.valoare->setText(v);
         },
         "S-a Emis Decontul!"},
        {"promissory note", []() -> TFactIncasWindow& { return form<TfrmFactIncasBO_INC_pg>(); },
         [](TFactIncasWindow& f, const QString& v) {
             auto& w = static_cast<TfrmFactIncasBO_INC_pg&>(f);
             w.nr->setText("BO-TI");
             w.codNonCash->setText("NC-7");
             w.valoare->setText(v);
         },
         "S-a generat BO_INC!"},
        {"cheque", []() -> TFactIncasWindow& { return form<TfrmFactIncasCEC_INC_pg>(); },
         [](TFactIncasWindow& f, const QString& v) {
             auto& w = static_cast<TfrmFactIncasCEC_INC_pg&>(f);
             w.nr->setText("CEC-TI");
             w.codNonCash->setText("NC-7");
             w.valoare->setText(v);
         },
         "S-a generat CEC_INC!"},
    };
    int n = 0;
    for (const Window& win : windows) {
        SCOPED_TRACE(win.name);
        const QString nr = invoice(QString("TW%1").arg(++n), "1815", "Client Firma", "Lei", "Taxare Inversa", "315");
        TFactIncasWindow& w = win.window();
        ASSERT_TRUE(w.prepareOn({kData, "FactCI", nr, 0, {}}, [this] { ++written; }));
        EXPECT_EQ(w.findChild<QLineEdit*>("cxTextEditValoare")->text(), "1500");
        for (const char* typed : {"1815", "1500.01"}) {
            win.type(w, typed);
            dialogs.messages.clear();
            w.Genereaza();
            EXPECT_EQ(dialogs.messages.value(dialogs.messages.size() - 1),
                      "Valoare incasare mai mare decat restul de incasat!")
                << typed << " " << dialogs.messages.join("|").toStdString();
            EXPECT_EQ(count(QString("select count(*) from doc_fin where nr_doc_com = '%1'").arg(nr)), 0) << typed;
            EXPECT_EQ(rest(nr), D("1500.00"));
        }
        EXPECT_EQ(written, 0);
        ASSERT_TRUE(w.prepareOn({kData, "FactCI", nr, 0, {}}, [this] { ++written; }));
        win.type(w, "1500");
        dialogs.messages.clear();
        w.Genereaza();
        EXPECT_EQ(dialogs.messages.value(dialogs.messages.size() - 1), win.written)
            << dialogs.messages.join("|").toStdString();
        EXPECT_EQ(rest(nr), D("0.00"));
        EXPECT_EQ(moneyViolations(db()), QStringList());
        written = 0;
    }
}

TEST_F(CollectionWindowTest, PromissoryNoteAndChequeChecks) {
    invoice("N1", "-10");
    struct Case {
        const char* code;
        const char* value;
        const char* message;
    };
    for (const char* kind : {"BO_INC", "CEC_INC"}) {
        SCOPED_TRACE(kind);
        const QString nr = invoice(QString("F-%1").arg(kind), "100");
        db().execCommand("update doc set banca = 'BRD', cont_banca = 'RO49BRDE0000000000000001' "
                         "where tip_doc = 'FactCI' and nr_doc = :n",
                         {{"n", nr}});
        TFactIncasEfect& w = QString(kind) == "BO_INC" ? static_cast<TFactIncasEfect&>(form<TfrmFactIncasBO_INC_pg>())
                                                       : form<TfrmFactIncasCEC_INC_pg>();
        EXPECT_FALSE(w.prepareOn({kData, "FactCI", "N1", 0, {}}));
        EXPECT_TRUE(dialogs.takeLastMessage().startsWith("QIR nu puteti face incasari cu"));
        for (const Case& c : std::vector<Case>{{"", "10", "Cod Incasare Eronat!"},
                                               {"NC-7", "100.01", "Valoare incasare mai mare decat restul de incasat!"},
                                               {"NC-7", "100.004", nullptr}}) { // 100.00 after rounding: accepted
            ASSERT_TRUE(w.prepareOn({kData, "FactCI", nr, 0, {}}));
            EXPECT_EQ(w.valoare->text(), "100");
            // " Banci/Scadenta": the invoice's own bank and account and its client's, read-only
            auto* g = w.findChild<QGroupBox*>("cxGroupBox_Banci");
            ASSERT_NE(g, nullptr);
            EXPECT_EQ(g->title(), " Banci/Scadenta");
            const Result b = db().exec("select banca_eu, cont_banca_eu, banca, cont_banca from doc "
                                       "where tip_doc = 'FactCI' and nr_doc = :n",
                                       {{"n", nr}});
            EXPECT_EQ(w.bancaEu->text(), b.value(0, 0).asString());
            EXPECT_EQ(w.contBancaEu->text(), b.value(0, 1).asString());
            EXPECT_EQ(w.banca->text(), b.value(0, 2).asString());
            EXPECT_EQ(w.contBanca->text(), b.value(0, 3).asString());
            EXPECT_EQ(w.bancaEu->text() + "|" + w.banca->text(), "Banca Transilvania|BRD");
            EXPECT_TRUE(w.bancaEu->isReadOnly() && w.contBanca->isReadOnly());
            QStringList labels;
            for (QLabel* l : g->findChildren<QLabel*>()) labels << l->text();
            EXPECT_EQ(labels, (QStringList{"Banca", "Cont", "Client"}));
            w.nr->setText(QString("%1-1").arg(kind));
            w.codNonCash->setText(c.code);
            w.valoare->setText(c.value);
            w.Genereaza();
            EXPECT_EQ(dialogs.takeLastMessage(),
                      c.message ? QString(c.message) : QString("S-a generat %1!").arg(kind));
        }
        // foreseen until cashed
        EXPECT_EQ(inv(nr, "val_mon_inc_previz"), "100.0000"); // stored with two decimals, as compared
        EXPECT_EQ(inv(nr, "val_mon_inc"), "0.0000");
        EXPECT_EQ(rest(nr), D("0"));
        const Result r = finDoc(kind);
        EXPECT_EQ(r.value(0, "conta_direct_coresp").asString(), QString(kind) == "BO_INC" ? "5113" : "5112");
        EXPECT_EQ(r.value(0, "banca_eu").asString(), "Banca Transilvania");
    }
}

TEST_F(CollectionWindowTest, CardFromTheInvoiceEditorMenu) {
    invoice("F1", "150");
    auto& editor = form<TfrmClientFacturiInterne_pg>();
    editor.showForm();
    editor.show({kData, "FactCI", "F1"}, OpenMode::Modeless);
    QString shown;
    onModal = [&](Form& f) {
        shown = f.metaObject()->className();
        auto& card = dynamic_cast<TfrmFactIncasCard_pg&>(f);
        EXPECT_EQ(card.iban->text(), "RO79RNCB0082004567890001"); // the terminal's account
        EXPECT_EQ(card.valComerciala->text(), "150");
        card.valoareCard->setText("120");
        card.valComerciala->setText("120");
        card.risc->setChecked(true);
        card.genereazaButton()->click();
        return int(QDialog::Accepted);
    };
    ASSERT_TRUE(editor.runMenuItem("Carduri"));
    EXPECT_EQ(shown, "qir::TfrmFactIncasCard_pg");
    EXPECT_EQ(dialogs.takeLastMessage(), "S-a emis Card_INC!");
    const Result r = finDoc("CardINC");
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, "banca_eu").asString(), "BCR");
    EXPECT_TRUE(r.value(0, "risc_evaziune_fiscala").asBool());
    EXPECT_EQ(r.value(0, "data_repartizare").asDate(), QDate::currentDate());
    // the editor shows the invoice re-read
    EXPECT_EQ(editor.header().value("rest_de_incasat").asDecimal(), D("30"));
    // the list of the invoice's financial documents, from the same menu
    ASSERT_TRUE(editor.runMenuItem("Documente financiare"));
    Dataset& list = form<TfrmDoc_fin_show>().dsDoc_fin_show();
    ASSERT_EQ(list.recordCount(), 1);
    EXPECT_EQ(list.asString("tip_doc_fin"), "CardINC");
    EXPECT_EQ(list.value("val_incasata").asDecimal(), D("120"));
    EXPECT_EQ(list.asString("banca_eu"), "BCR");
}

TEST_F(CollectionWindowTest, VouchersTheirChecksAndTexts) {
    invoice("F1", "100");
    invoice("E1", "100", "Client Firma", "EUR");
    EXPECT_FALSE(form<TfrmFactIncasB_Masa_pg>().prepareOn({kData, "FactCI", "E1", 0, {}}));
    EXPECT_EQ(dialogs.takeLastMessage(), "Se accepta bonuri de masa, doar pentru facturi in Lei !");
    EXPECT_FALSE(form<TfrmFactIncasB_Cadou_pg>().prepareOn({kData, "FactCI", "E1", 0, {}}));
    EXPECT_EQ(dialogs.takeLastMessage(), "Se accepta tichete cadou, doar pentru facturi in Lei !");

    auto& v = open<TfrmFactIncasVOU_INC_pg>("F1");
    v.nr->clear();
    v.Genereaza();
    EXPECT_EQ(dialogs.takeLastMessage(), "Trebuie sa completati numarul documentului VOU_INC !");
    v.nr->setText("V-1");
    v.data->setDate(QDate(2026, 11, 1));
    v.Genereaza();
    EXPECT_EQ(dialogs.takeLastMessage(), "Data incasarii nu poate fi mai mica decat data Facturii!");
    v.data->setDate(kData); // the same day is accepted
    v.valoare->setText("10");
    v.contare->setChecked(false);
    v.Genereaza();
    EXPECT_EQ(dialogs.takeLastMessage(), "S-a generat incasare prin VOU_INC!");
    Result r = finDoc("VOU_INC");
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_FALSE(r.value(0, "da_nu_contare").asBool());
    EXPECT_EQ(r.value(0, "reprezentind").asString(), "IncasVOU_INC.Fact.F1 din 02.11.2026");

    auto& m = open<TfrmFactIncasB_Masa_pg>("F1");
    EXPECT_EQ(m.valoare->text(), "90");
    EXPECT_EQ(m.conta->text(), "5328.M");
    m.conta->setText("5328.X"); // overtyped: stored in the document only
    m.valoare->setText("20");
    m.Genereaza();
    EXPECT_EQ(dialogs.takeLastMessage(), "S-a generat incasaere prin B_Masa!");
    r = finDoc("B_Masa");
    EXPECT_EQ(r.value(0, "conta_doc").asString(), "5328.X");
    EXPECT_TRUE(r.value(0, "da_nu_contare").asBool());
    EXPECT_EQ(open<TfrmFactIncasB_Masa_pg>("F1").conta->text(), "5328.M");

    auto& g = open<TfrmFactIncasB_Cadou_pg>("F1");
    EXPECT_EQ(g.valoare->text(), "70");
    g.valoare->setText("70.01"); // over the rest: taken as the client paid
    g.Genereaza();
    EXPECT_EQ(dialogs.takeLastMessage(), "S-a emis incasare prin B_Cadou!");
    r = finDoc("B_Cadou");
    EXPECT_EQ(r.value(0, "reprezentind").asString(), "FactCIF1/02.11.2026");
    EXPECT_EQ(r.value(0, "val_com").asDecimal(), D("70.01"));
    EXPECT_EQ(rest("F1"), D("-0.01"));
    EXPECT_EQ(written, 3);
}

// Pressed twice with the boxes unchanged, the cash receipt is written once:
// the second press sends the stored number again and the database refuses
// the key. The invoice keeps the one collection.
TEST_F(CollectionWindowTest, CashReceiptPressedTwiceIsWrittenOnce) {
    invoice("F1", "100");
    auto& w = open<TfrmFactIncasCh_INC_pg>("F1");
    w.valoare->setText("30");
    w.amountLeft();
    w.Genereaza();
    ASSERT_EQ(dialogs.takeLastMessage(), "S-a generat chitanta!");
    const QString stored = w.nr->text();
    w.Genereaza();
    ASSERT_FALSE(dialogs.messages.isEmpty());
    EXPECT_NE(dialogs.takeLastMessage(), "S-a generat chitanta!");
    EXPECT_EQ(w.nr->text(), stored);
    EXPECT_EQ(count("select count(*) from doc_fin where nr_doc_com = 'F1' and tip_doc_fin = 'Ch_INC'"), 1);
    EXPECT_EQ(count("select count(*) from doc where tip_doc = 'Ch_INC' and partener = 'Client Firma'"), 1);
    EXPECT_EQ(inv("F1", "val_mon_inc"), "30.0000");
    EXPECT_EQ(rest("F1"), D("70.00"));
    EXPECT_EQ(written, 1);
}

// The proposed number is only a proposal: left as proposed, the receipt is
// numbered when it is stored (another operator may have taken the number
// meanwhile); a number typed over it is stored as typed.
TEST_F(CollectionWindowTest, CashReceiptNumberProposedIsNumberedWhenStoredTypedIsKept) {
    invoice("F1", "100");
    auto& w = open<TfrmFactIncasCh_INC_pg>("F1");
    const QString proposed = w.nr->text();
    ASSERT_FALSE(proposed.isEmpty());
    // another cash receipt takes the proposed number first
    db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, val_mon, moneda, curs, partener, emitent) "
                     "values (current_date, 'Ch_INC', :nr, 5, 'Lei', 1, 'Client Persoana', 'QIR')",
                     {{"nr", Value(proposed)}});
    w.valoare->setText("30");
    w.amountLeft();
    w.Genereaza();
    ASSERT_EQ(dialogs.takeLastMessage(), "S-a generat chitanta!");
    EXPECT_NE(w.nr->text(), proposed);
    Result r = finDoc("Ch_INC");
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, "nr_doc").asString(), w.nr->text());
    EXPECT_EQ(r.value(0, "partener").asString(), "Client Firma");
    EXPECT_EQ(r.value(0, "val_com").asDecimal(), D("30"));

    auto& t = open<TfrmFactIncasCh_INC_pg>("F1");
    t.nr->setText("CH-TASTAT");
    t.valoare->setText("20");
    t.amountLeft();
    t.Genereaza();
    ASSERT_EQ(dialogs.takeLastMessage(), "S-a generat chitanta!");
    EXPECT_EQ(t.nr->text(), "CH-TASTAT");
    EXPECT_EQ(count("select count(*) from doc_fin where nr_doc_com = 'F1' and nr_doc_fin = 'CH-TASTAT' "
                    "and val_com = 20"),
              1);
    EXPECT_EQ(rest("F1"), D("50.00"));
}

// A cash payment (the receipt window on a negative invoice) kept at the
// proposed number is stored under that number, in the series of the cash
// receipts the window proposed it from; the next receipt is proposed and
// numbered after it, never the same number again.
TEST_F(CollectionWindowTest, CashPaymentKeptAtTheProposedNumberIsStoredInTheProposedSeries) {
    invoice("N1", "-40", "Client Persoana");
    invoice("F1", "100");
    auto& p = open<TfrmFactIncasCh_INC_pg>("N1");
    const QString proposed = p.nr->text();
    ASSERT_TRUE(proposed.startsWith("CHQ")) << proposed.toStdString();
    p.Genereaza();
    ASSERT_EQ(dialogs.takeLastMessage(), "S-a generat chitanta!");
    EXPECT_EQ(p.nr->text(), proposed);
    const Result r = finDoc("Ch_PL");
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, "nr_doc").asString(), proposed);
    EXPECT_EQ(r.value(0, "val_com").asDecimal(), D("40"));
    EXPECT_EQ(rest("N1"), D("0.00"));
    // the next receipt comes after it in the same series
    auto& w = open<TfrmFactIncasCh_INC_pg>("F1");
    EXPECT_NE(w.nr->text(), proposed);
    EXPECT_TRUE(w.nr->text().startsWith("CHQ"));
    const QString next = w.nr->text();
    w.Genereaza();
    ASSERT_EQ(dialogs.takeLastMessage(), "S-a generat chitanta!");
    EXPECT_EQ(finDoc("Ch_INC").value(0, "nr_doc").asString(), next);
    EXPECT_EQ(count("select count(*) from doc where tip_doc in ('Ch_INC', 'Ch_PL') and nr_doc = '" + proposed + "'"),
              1);
    EXPECT_TRUE(ledgerViolations(db()).isEmpty());
}

// Card payments, gift vouchers, meal tickets and vouchers are recorded as
// the client paid them, also above the rest to collect; cash, promissory
// notes and cheques keep their refusal, and the database lets none of those
// past the rest whatever a client asks.
TEST_F(CollectionWindowTest, CardAndVouchersAboveTheRestAreRecordedOthersRefused) {
    const QString over = "Valoare incasare mai mare decat restul de incasat!";
    struct Case {
        const char* tip;
        std::function<TFactIncasWindow&()> window;
        std::function<void(TFactIncasWindow&)> fill; // 120 on a rest of 70
        QString message; // empty: refused as over the rest
    };
    const auto bon = [](const char* nr) {
        return [nr](TFactIncasWindow& w) {
            auto& b = static_cast<TFactIncasBon&>(w);
            if (*nr) b.nr->setText(nr);
            b.valoare->setText("120");
        };
    };
    const auto efect = [](const char* nr) {
        return [nr](TFactIncasWindow& w) {
            auto& e = static_cast<TFactIncasEfect&>(w);
            e.nr->setText(nr);
            e.codNonCash->setText("NC-7");
            e.valoare->setText("120");
        };
    };
    const std::vector<Case> cases{
        {"B_Cadou", []() -> TFactIncasWindow& { return form<TfrmFactIncasB_Cadou_pg>(); }, bon(""),
         "S-a emis incasare prin B_Cadou!"},
        {"B_Masa", []() -> TFactIncasWindow& { return form<TfrmFactIncasB_Masa_pg>(); }, bon(""),
         "S-a generat incasaere prin B_Masa!"},
        {"VOU_INC", []() -> TFactIncasWindow& { return form<TfrmFactIncasVOU_INC_pg>(); }, bon("V-9"),
         "S-a generat incasare prin VOU_INC!"},
        {"B_Masa", []() -> TFactIncasWindow& { return form<TfrmFactIncasareB_Masa>(); }, bon(""), ""},
        {"CardINC", []() -> TFactIncasWindow& { return form<TfrmFactIncasCard_pg>(); },
         [](TFactIncasWindow& w) {
             auto& c = static_cast<TfrmFactIncasCard_pg&>(w);
             c.valoareCard->setText("120");
             c.valComerciala->setText("120");
         },
         "S-a emis Card_INC!"},
        {"BO_INC", []() -> TFactIncasWindow& { return form<TfrmFactIncasBO_INC_pg>(); }, efect("BO-9"), {}},
        {"CEC_INC", []() -> TFactIncasWindow& { return form<TfrmFactIncasCEC_INC_pg>(); }, efect("CEC-9"), {}},
        {"Ch_INC",
         []() -> TFactIncasWindow& { return form<TfrmFactIncasCh_INC_pg>(); },
         [](TFactIncasWindow& w) {
             auto& c = static_cast<TfrmFactIncasCh_INC_pg&>(w);
             c.valoare->setText("120");
             c.amountLeft();
         },
         {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString nr = QString("F%1").arg(++n);
        SCOPED_TRACE(QString("%1 %2").arg(c.tip, nr).toStdString());
        invoice(nr, "100");
        collect(db(), nr, "Ch_INC", "30");
        TFactIncasWindow& w = c.window();
        ASSERT_TRUE(w.prepareOn({kData, "FactCI", nr, 0, {}}, [this] { ++written; }));
        c.fill(w);
        dialogs.messages.clear();
        w.Genereaza();
        // the older meal-ticket window says nothing after a stored collection
        const bool silent = w.older();
        if (!c.message.isEmpty() || silent) {
            if (silent) {
                EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("; ").toStdString();
            } else {
                ASSERT_FALSE(dialogs.messages.isEmpty());
                EXPECT_EQ(dialogs.takeLastMessage(), c.message);
            }
            EXPECT_EQ(count(QString("select count(*) from doc_fin where nr_doc_com = '%1' and tip_doc_fin = '%2' "
                                    "and val_com = 120")
                                .arg(nr, c.tip)),
                      1);
            EXPECT_EQ(rest(nr), D("-50.00"));
        } else {
            ASSERT_FALSE(dialogs.messages.isEmpty());
            EXPECT_EQ(dialogs.takeLastMessage(), over);
            EXPECT_EQ(count(QString("select count(*) from doc_fin where nr_doc_com = '%1' and tip_doc_fin <> 'Ch_INC'")
                                .arg(nr)),
                      0);
            EXPECT_EQ(count(QString("select count(*) from doc_fin where nr_doc_com = '%1'").arg(nr)), 1);
            EXPECT_EQ(rest(nr), D("70.00"));
        }
    }
    // asked of the database directly: cash is held to the rest even when let past it
    invoice("G1", "100");
    db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, val_mon, moneda, curs, partener) "
                     "values (current_date, 'Ch_INC', 'G-CH', 120, 'Lei', 1, 'Client Firma')");
    try {
        db().exec("select o_incas_repartizeaza(current_date, 'Ch_INC', 'G-CH', :d, 'FactCI', 'G1', 120, 120, "
                  "current_date, true, true)",
                  {{"d", Value(kData)}});
        ADD_FAILURE() << "cash over the rest accepted";
    } catch (const DbError& e) {
        EXPECT_EQ(e.sqlState(), "QR004");
    }
    EXPECT_EQ(rest("G1"), D("100.00"));
}

// ----------------------------------------------------------------- the older set and the regularisation

// Each older window writes what its twin writes; it proposes its date as the
// older editor did and says nothing after a stored collection.
TEST_F(CollectionWindowTest, OlderWindowsDatedAsTheyWereAndSilent) {
    struct Case {
        const char* tip;
        std::function<TFactIncasWindow&()> window;
        std::function<QDate(TFactIncasWindow&)> proposed;
        std::function<void(TFactIncasWindow&)> fill;
        QDate want;
    };
    auto dateBox = [](QLineEdit* e) { return QDate::fromString(e->text(), "dd.MM.yyyy"); };
    const QDate today = QDate::currentDate();
    const std::vector<Case> cases{
        {"Ch_INC", []() -> TFactIncasWindow& { return form<TfrmFactIncasare>(); },
         [](TFactIncasWindow& w) { return static_cast<TfrmFactIncasCh_INC_pg&>(w).data->date(); },
         [](TFactIncasWindow& w) {
             auto& c = static_cast<TfrmFactIncasCh_INC_pg&>(w);
             c.valoare->setText("10");
             c.amountLeft();
         },
         today},
        {"Ch_INC", []() -> TFactIncasWindow& { return form<TfrmFactIncasDecont>(); },
         [](TFactIncasWindow& w) { return static_cast<TfrmFactIncasDecont_pg&>(w).data->date(); },
         [](TFactIncasWindow& w) {
             auto& d = static_cast<TfrmFactIncasDecont_pg&>(w);
             d.debitor->setText("POPESCU ION");
             d.valoare->setText("10");
         },
         kData},
        {"BO_INC", []() -> TFactIncasWindow& { return form<TfrmFactIncasareBO_INC>(); },
         [dateBox](TFactIncasWindow& w) { return dateBox(static_cast<TFactIncasEfect&>(w).data); },
         [](TFactIncasWindow& w) {
             auto& e = static_cast<TFactIncasEfect&>(w);
             e.nr->setText("BO-1");
             e.codNonCash->setText("NC-7");
             e.valoare->setText("10");
         },
         kData},
        {"CEC_INC", []() -> TFactIncasWindow& { return form<TfrmFactIncasareCEC_INC>(); },
         [dateBox](TFactIncasWindow& w) { return dateBox(static_cast<TFactIncasEfect&>(w).scadenta); },
         [](TFactIncasWindow& w) {
             auto& e = static_cast<TFactIncasEfect&>(w);
             e.nr->setText("CEC-1");
             e.codNonCash->setText("NC-7");
             e.valoare->setText("10");
         },
         kData},
        {"B_Cadou", []() -> TFactIncasWindow& { return form<TfrmFactIncasareB_Cadou>(); },
         [](TFactIncasWindow& w) { return static_cast<TFactIncasBon&>(w).data->date(); },
         [](TFactIncasWindow& w) { static_cast<TFactIncasBon&>(w).valoare->setText("10"); }, kData},
        {"B_Masa", []() -> TFactIncasWindow& { return form<TfrmFactIncasareB_Masa>(); },
         [](TFactIncasWindow& w) { return static_cast<TFactIncasBon&>(w).data->date(); },
         [](TFactIncasWindow& w) { static_cast<TFactIncasBon&>(w).valoare->setText("10"); }, kData},
        {"VOU_INC", []() -> TFactIncasWindow& { return form<TfrmFactIncasareVOU_INC>(); },
         [](TFactIncasWindow& w) { return static_cast<TFactIncasBon&>(w).data->date(); },
         [](TFactIncasWindow& w) {
             auto& b = static_cast<TFactIncasBon&>(w);
             b.nr->setText("V-1");
             b.valoare->setText("10");
         },
         kData},
    };
    invoice("F1", "100");
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tip);
        TFactIncasWindow& w = c.window();
        EXPECT_TRUE(w.older());
        ASSERT_TRUE(w.prepareOn({kData, "FactCI", "F1", 0, {}}, [this] { ++written; }));
        EXPECT_EQ(c.proposed(w), c.want);
        c.fill(w);
        w.Genereaza();
        EXPECT_TRUE(dialogs.messages.isEmpty() || (QString(c.tip) == "Ch_INC" && c.want == today))
            << dialogs.messages.join("; ").toStdString();
        dialogs.messages.clear();
        EXPECT_EQ(written, ++i);
        EXPECT_EQ(
            count(QString("select count(*) from doc_fin where nr_doc_com = 'F1' and tip_doc_fin = '%1'").arg(c.tip)),
            QString(c.tip) == "Ch_INC" ? (c.want == today ? 1 : 2) : 1);
    }
    EXPECT_EQ(rest("F1"), D("30.00"));
}

// The older cash receipt commits over the cash ceiling without asking; the
// older card posts on the invoice's own bank account, refuses more than the rest.
TEST_F(CollectionWindowTest, OlderCashAndCardDifferFromTheirTwins) {
    invoice("F1", "8000");
    auto& cash = open<TfrmFactIncasare>("F1");
    cash.Genereaza();
    EXPECT_TRUE(dialogs.questions.isEmpty());
    EXPECT_EQ(dialogs.takeLastMessage(), "S-a generat chitanta!");
    EXPECT_EQ(rest("F1"), D("0.00"));

    invoice("F2", "150");
    db().execScript(R"(
insert into conta (conts, conta, moneda, den_conta) values ('5121', '5121.BT', 'Lei', 'Banca BT') on conflict do nothing;
insert into jurnal (jurnal) values ('BT') on conflict do nothing;
insert into banca (banca) values ('Banca Transilvania') on conflict do nothing;
insert into eu_banca (banca, cont_banca, moneda, conts, conta, jurnal)
values ('Banca Transilvania', 'RO89BTRL01301202A12345XX', 'Lei', '5121', '5121.BT', 'BT')
on conflict (banca, cont_banca) do update set conts = '5121', conta = '5121.BT', jurnal = 'BT';
)");
    auto& card = open<TfrmFactIncasareCard>("F2");
    EXPECT_EQ(card.valoareCard->text(), "150");
    EXPECT_TRUE(card.iban->isHidden());
    card.valoareCard->setText("150.01");
    card.Genereaza();
    EXPECT_EQ(dialogs.takeLastMessage(), "Valoare incasare mai mare decat restul de incasat!");
    EXPECT_EQ(written, 1);
    card.valoareCard->setText("150");
    card.Genereaza();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("; ").toStdString();
    const Result r = finDoc("CardINC");
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, "banca_eu").asString(), "Banca Transilvania");
    EXPECT_EQ(r.value(0, "conta_doc").asString(), "5121.BT");
    EXPECT_EQ(r.value(0, "jurnal").asString(), "BT");
    EXPECT_EQ(r.value(0, "val_com").asDecimal(), D("150"));
    EXPECT_EQ(rest("F2"), D("0.00"));
}

// The older invoice editor opens the older set from its menu, the newer editor its own.
TEST_F(CollectionWindowTest, EachEditorOpensItsOwnSet) {
    invoice("F1", "100");
    QStringList shown;
    onModal = [&](Form& f) {
        shown << QString::fromLatin1(f.metaObject()->className()).section("::", -1);
        return int(QDialog::Rejected);
    };
    const QStringList captions{"Chitante", "Deconturi", "Bilete la Ordin", "CEC-uri",
                               "Carduri",  "B_Cadou",   "B_Masa",          "VOU_INC"};
    auto& newer = form<TfrmClientFacturiInterne_pg>();
    newer.show({kData, "FactCI", "F1"}, OpenMode::Modeless);
    for (const QString& c : captions + QStringList{"Diverse Incasari"})
        EXPECT_TRUE(newer.runMenuItem(c)) << c.toStdString();
    EXPECT_EQ(shown, (QStringList{win::TfrmFactIncasCh_INC_pg.className(), win::TfrmFactIncasDecont_pg.className(),
                                  win::TfrmFactIncasBO_INC_pg.className(), win::TfrmFactIncasCEC_INC_pg.className(),
                                  win::TfrmFactIncasCard_pg.className(), win::TfrmFactIncasB_Cadou_pg.className(),
                                  win::TfrmFactIncasB_Masa_pg.className(), win::TfrmFactIncasVOU_INC_pg.className(),
                                  win::TfrmFactIncasReg_INC_pg.className()}));
    newer.close();
    shown.clear();
    auto& older = form<TfrmClientFacturiInterne>();
    older.show({kData, "FactCI", "F1"}, OpenMode::Modeless);
    for (const QString& c : captions + QStringList{"DiverseIncasari"})
        EXPECT_TRUE(older.runMenuItem(c)) << c.toStdString();
    EXPECT_EQ(shown, (QStringList{win::TfrmFactIncasare.className(), win::TfrmFactIncasDecont.className(),
                                  win::TfrmFactIncasareBO_INC.className(), win::TfrmFactIncasareCEC_INC.className(),
                                  win::TfrmFactIncasareCard.className(), win::TfrmFactIncasareB_Cadou.className(),
                                  win::TfrmFactIncasareB_Masa.className(), win::TfrmFactIncasareVOU_INC.className(),
                                  win::TfrmFactIncasare_Reg.className()}));
}

// The older meal-ticket window's "..." buttons: the account from the chart
// (in the invoice's currency) and the journal go into this showing's boxes,
// a cancelled list leaves them, nothing is written until the generation,
// whose document carries them; the rule and the kind keep theirs, so the
// next showing reads them again. The older gift-voucher and voucher windows
// have the buttons, which do nothing.
TEST_F(CollectionWindowTest, OlderMealTicketPicksItsAccountAndJournal) {
    db().execScript(R"(
insert into jurnal (jurnal) values ('BM'), ('VECHI') on conflict do nothing;
update tip_doc set jurnal = 'VECHI' where tip_doc = 'B_Masa';
)");
    invoice("F1", "100");
    QStringList shown;
    QString pickField, pickValue; // empty: the list is cancelled
    onModal = [&](Form& f) {
        shown << QString::fromLatin1(f.metaObject()->className()).section("::", -1);
        if (pickField.isEmpty()) return test::closeWithoutChoosing()(f);
        auto* l = dynamic_cast<TCodeListWindow*>(&f);
        return test::chooseRow(pickField, pickValue, l ? l->okButton()->text() : QStringLiteral("Ok"))(f);
    };
    auto button = [](Form& w, const char* name) {
        auto* b = w.findChild<QPushButton*>(QString::fromLatin1(name));
        EXPECT_NE(b, nullptr) << name;
        return b;
    };
    const int docs = count("select count(*) from doc");
    auto& m = open<TfrmFactIncasareB_Masa>("F1");
    ASSERT_EQ(m.conta->text(), "5328.M");
    ASSERT_EQ(m.jurnal->text(), "VECHI");
    QPushButton* cont = button(m, "btnCont");
    QPushButton* jurnal = button(m, "btnJurnal");
    ASSERT_TRUE(cont && jurnal);
    cont->click();
    jurnal->click();
    EXPECT_EQ(shown, (QStringList{win::TfrmConta_part.className(), win::TfrmJurnal.className()}));
    EXPECT_EQ(m.conts->text() + "/" + m.conta->text() + " " + m.jurnal->text(), "5328/5328.M VECHI");
    pickField = "conta";
    pickValue = "5328.X";
    cont->click();
    pickField = "jurnal";
    pickValue = "BM";
    jurnal->click();
    EXPECT_EQ(m.conts->text() + "/" + m.conta->text() + " " + m.jurnal->text(), "5328/5328.X BM");
    EXPECT_EQ(count("select count(*) from doc"), docs);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("; ").toStdString();

    m.valoare->setText("25");
    m.Genereaza();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("; ").toStdString();
    const Result r = finDoc("B_Masa");
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, "conts_doc").asString() + "/" + r.value(0, "conta_doc").asString(), "5328/5328.X");
    EXPECT_EQ(r.value(0, "jurnal").asString(), "BM");
    EXPECT_EQ(r.value(0, "val_fin").asDecimal(), D("25"));
    EXPECT_EQ(rest("F1"), D("75.00"));
    // never saved: the rule and the kind keep theirs, the next showing reads them
    EXPECT_EQ(
        db().scalar("select conta_doc from regula_contare where tip_doc = 'B_Masa' and moneda = 'Lei'").asString(),
        "5328.M");
    EXPECT_EQ(db().scalar("select jurnal from tip_doc where tip_doc = 'B_Masa'").asString(), "VECHI");
    auto& again = open<TfrmFactIncasareB_Masa>("F1");
    EXPECT_EQ(again.conta->text() + " " + again.jurnal->text(), "5328.M VECHI");

    // the other older vouchers: the buttons stand there and do nothing
    shown.clear();
    for (TFactIncasBon* w : std::initializer_list<TFactIncasBon*>{&open<TfrmFactIncasareB_Cadou>("F1"),
                                                                  &open<TfrmFactIncasareVOU_INC>("F1")}) {
        const QString before = w->conta->text() + " " + w->jurnal->text();
        for (const char* b : {"btnCont", "btnJurnal"})
            if (QPushButton* p = button(*w, b)) p->click();
        EXPECT_EQ(w->conta->text() + " " + w->jurnal->text(), before);
    }
    EXPECT_TRUE(shown.isEmpty()) << shown.join(", ").toStdString();
    // the newer meal-ticket window has no such buttons
    EXPECT_EQ(open<TfrmFactIncasB_Masa_pg>("F1").findChild<QPushButton*>("btnCont"), nullptr);
}

// The export invoice's " ReglariIncasari" (reached from its editor): the
// whole rest (under reverse charge without the VAT) proposed in the invoice's
// currency at the day's central-bank rate, on the first revenue account and
// the journal of Reg_PL; a date before the invoice's refused, nothing
// written; a cancelled account list changes nothing, a picked account is
// used; the stored document and its settlement, optionally a guarantee.
TEST_F(CollectionWindowTest, ExportInvoiceRegularisationOfTheRest) {
    db().execScript(R"(
insert into jurnal (jurnal) values ('REGPL') on conflict do nothing;
update tip_doc set jurnal = 'REGPL' where tip_doc = 'Reg_PL';
insert into moneda (moneda) values ('USD') on conflict do nothing;
insert into conta (conts, conta, moneda, den_conta) values ('708', '708.EXT', 'EUR', 'Venituri export'),
  ('708', '708.USD', 'USD', 'Venituri export USD') on conflict do nothing;
)");
    // export invoices in EUR
    invoice("E1", "200", "Client Firma", "EUR", "Extern", "0", "FactCE");
    invoice("E2", "119", "Client Firma", "EUR", "Taxare Inversa", "19", "FactCE");
    auto restOf = [this](const char* nr) {
        return db()
            .scalar("select o_incas_rest_factura(:d, 'FactCE', :n, false, false)",
                    {{"d", Value(kData)}, {"n", Value(nr)}})
            .asDecimal();
    };
    const QString firstRevenue =
        db().scalar("select conts || '/' || conta from conta where conts like '7%' order by conts, conta limit 1")
            .asString();
    ASSERT_FALSE(firstRevenue.isEmpty());
    const QString today = QDate::currentDate().toString("dd.MM.yyyy");
    auto regularisations = [this] { return count("select count(*) from doc where tip_doc = 'Reg_INC'"); };

    // the editor's label opens the window on its invoice
    QStringList shown;
    onModal = [&](Form& f) {
        shown << QString::fromLatin1(f.metaObject()->className()).section("::", -1);
        return int(QDialog::Rejected);
    };
    auto& editor = form<TfrmClientFacturiExterne>();
    editor.show({kData, "FactCE", "E1"}, OpenMode::Modeless);
    EXPECT_TRUE(editor.runCommand(" ReglariIncasari"));
    EXPECT_EQ(shown, QStringList{win::TfrmFactIncasare_Reg_Ext.className()});
    editor.close();

    auto& w = form<TfrmFactIncasare_Reg_Ext>();
    ASSERT_TRUE(w.prepareOn({kData, "FactCE", "E1", 0, {}}, [this] { ++written; }));
    EXPECT_EQ(w.data->text(), today);
    EXPECT_EQ(w.moneda->text(), "EUR");
    EXPECT_EQ(w.curs->text(), "4.975");
    EXPECT_EQ(w.conts->text() + "/" + w.conta->text(), firstRevenue);
    EXPECT_EQ(w.jurnal->text(), "REGPL");
    EXPECT_EQ(w.valoare->text(), "200");
    EXPECT_FALSE(w.nr->text().isEmpty());
    EXPECT_FALSE(w.garantie->isChecked());
    EXPECT_TRUE(w.contare->isChecked());

    // a date before the invoice's: refused, nothing written
    const long long before = regularisations();
    w.data->setText("01.11.2026");
    w.Genereaza();
    EXPECT_EQ(dialogs.takeLastMessage(), "Data incasarii nu poate fi mai mica decat data Facturii!");
    EXPECT_EQ(regularisations(), before);

    // the account list: cancelled changes nothing, "Ok" takes the account (the chart unchanged)
    // (the accounts by pattern, in the invoice's currency or in lei)
    QString pick;
    QStringList listedCurrencies;
    shown.clear();
    onModal = [&](Form& f) {
        shown << QString::fromLatin1(f.metaObject()->className()).section("::", -1);
        QCoreApplication::processEvents();
        if (grid::GridWidget* g = test::pickGridOf(f, "moneda")) {
            const int col = g->grid().columnIndex("moneda");
            for (int r = 0; r < g->grid().rowCount(); ++r) listedCurrencies << g->grid().cell(r, col).asString();
        }
        if (pick.isEmpty()) return test::closeWithoutChoosing()(f);
        return test::chooseRow("conta", pick)(f);
    };
    w.pickCont();
    EXPECT_EQ(shown, QStringList{win::TfrmConta_part.className()});
    listedCurrencies.removeDuplicates();
    listedCurrencies.sort();
    EXPECT_EQ(listedCurrencies, (QStringList{"EUR", "Lei"}));
    EXPECT_EQ(w.conts->text() + "/" + w.conta->text(), firstRevenue);
    pick = "708.EXT";
    w.pickCont();
    EXPECT_EQ(w.conts->text() + "/" + w.conta->text(), "708/708.EXT");
    EXPECT_EQ(count("select count(*) from conta where conts = '708'"), 2);
    EXPECT_EQ(regularisations(), before);

    w.data->setText("02.11.2026"); // the invoice's own date is accepted
    w.valoare->setText("150");
    w.Genereaza();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("; ").toStdString();
    EXPECT_EQ(written, 1);
    Result r = finDoc("Reg_INC");
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, "moneda").asString(), "EUR");
    EXPECT_EQ(r.value(0, "curs").asDecimal(), D("4.975"));
    EXPECT_EQ(r.value(0, "val_mon").asDecimal(), D("150"));
    EXPECT_EQ(r.value(0, "conts_doc").asString() + "/" + r.value(0, "conta_doc").asString(), "708/708.EXT");
    EXPECT_EQ(r.value(0, "jurnal").asString(), "REGPL");
    EXPECT_TRUE(r.value(0, "da_nu_contare").asBool());
    EXPECT_EQ(r.value(0, "reprezentind").asString(), "Regl.Incas.Fact. E1 din 02.11.2026");
    EXPECT_EQ(r.value(0, "val_fin").asDecimal(), D("150"));
    EXPECT_EQ(r.value(0, "val_com").asDecimal(), D("150"));
    EXPECT_EQ(restOf("E1"), D("50.00"));

    // under reverse charge the rest leaves the VAT out; kept as a guarantee
    auto& g = form<TfrmFactIncasare_Reg_Ext>();
    ASSERT_TRUE(g.prepareOn({kData, "FactCE", "E2", 0, {}}, [this] { ++written; }));
    EXPECT_EQ(g.valoare->text(), "100");
    g.garantie->setChecked(true);
    g.Genereaza();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("; ").toStdString();
    EXPECT_EQ(written, 2);
    EXPECT_EQ(count("select count(*) from doc_fin where tip_doc_com = 'FactCE' and nr_doc_com = 'E2' and tip_doc_fin = "
                    "'Reg_INC' "
                    "and da_nu_garantie and val_fin = 100"),
              1);
}

// "Diverse Incasari" on a credit note proposes its negative rest and
// settles it to 0; the same amount typed positive is refused with its text
// and writes nothing.
TEST_F(CollectionWindowTest, RegularisationOfACreditNoteInItsOwnSign) {
    invoice("R1", "-205.70");
    invoice("R2", "-205.70");
    auto& w = open<TfrmFactIncasReg_INC_pg>("R2");
    EXPECT_EQ(w.valoare->text(), "-205.7");
    w.valoare->setText("205.7");
    w.Genereaza();
    EXPECT_TRUE(dialogs.takeLastMessage().startsWith("Factura FactCI R2 este in rosu (-205.70): Reg_INC "));
    EXPECT_EQ(count("select count(*) from doc where tip_doc = 'Reg_INC'"), 0);
    EXPECT_EQ(rest("R2"), D("-205.70"));
    auto& again = open<TfrmFactIncasReg_INC_pg>("R1");
    again.Genereaza();
    EXPECT_EQ(dialogs.takeLastMessage(), "S-a generat incasarea prin Reg_INC!");
    EXPECT_EQ(rest("R1"), D("0.00"));
    EXPECT_EQ(moneyViolations(db()), QStringList());
}

// "Diverse Incasari" refused by the database (more than the rest) shows the
// refusal and stays open with what was typed, writing nothing; the amount
// corrected, the next try goes through and closes it: the newer and the
// older invoice editor's button, and an export invoice's regularisation.
TEST_F(CollectionWindowTest, RegularisationRefusedStaysOpenWithWhatWasTyped) {
    invoice("D1", "100");
    invoice("D2", "100");
    invoice("D3", "100", "Client Firma", "EUR", "Extern", "0", "FactCE");
    struct Case {
        const char *nr, *tip, *command;
        std::function<TfrmClientFacturiInterne_pg&()> internal; // null: the export invoice's editor
    };
    const std::vector<Case> cases{
        {"D1", "FactCI", "Diverse Incasari",
         []() -> TfrmClientFacturiInterne_pg& { return form<TfrmClientFacturiInterne_pg>(); }},
        {"D2", "FactCI", "DiverseIncasari",
         []() -> TfrmClientFacturiInterne_pg& { return form<TfrmClientFacturiInterne>(); }},
        {"D3", "FactCE", " ReglariIncasari", {}},
    };
    const auto regularisations = [this](const char* nr) {
        return count(
            QString("select count(*) from doc_fin where nr_doc_com = '%1' and tip_doc_fin = 'Reg_INC'").arg(nr));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const QString typedNr = QString("RG-%1").arg(c.nr);
        int shown = 0;
        onModal = [&](Form& f) {
            ++shown;
            auto* w = dynamic_cast<TFactIncasWindow*>(&f);
            EXPECT_NE(w, nullptr) << f.objectName().toStdString();
            if (!w) return int(QDialog::Rejected);
            QLineEdit *data = nullptr, *nr = nullptr, *valoare = nullptr;
            if (auto* reg = dynamic_cast<TfrmFactIncasReg_INC_pg*>(w)) {
                data = reg->data, nr = reg->nr, valoare = reg->valoare;
            } else if (auto* ext = dynamic_cast<TfrmFactIncasare_Reg_Ext*>(w)) {
                data = ext->data, nr = ext->nr, valoare = ext->valoare;
            }
            EXPECT_NE(valoare, nullptr);
            if (!valoare) return int(QDialog::Rejected);
            EXPECT_EQ(Decimal::parse(valoare->text()), D("100"));
            data->setText("03.11.2026");
            nr->setText(typedNr);
            valoare->setText("150");
            dialogs.messages.clear();
            w->genereazaButton()->click();
            EXPECT_EQ(dialogs.messages.size(), 1) << dialogs.messages.join("; ").toStdString();
            EXPECT_TRUE(dialogs.messages.value(0).startsWith("Valoare incasare mai mare decat restul de incasat!"))
                << dialogs.messages.join("; ").toStdString();
            // still open, with what was typed; nothing written
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(data->text(), "03.11.2026");
            EXPECT_EQ(nr->text(), typedNr);
            EXPECT_EQ(valoare->text(), "150");
            EXPECT_EQ(regularisations(c.nr), 0);
            EXPECT_EQ(count("select count(*) from doc where tip_doc = 'Reg_INC' and nr_doc = '" + typedNr + "'"), 0);
            // corrected, it goes through and closes
            valoare->setText("60");
            w->genereazaButton()->click();
            EXPECT_FALSE(w->isVisible());
            return f.result();
        };
        if (c.internal) {
            TfrmClientFacturiInterne_pg& editor = c.internal();
            editor.show({kData, c.tip, c.nr}, OpenMode::Modeless);
            ASSERT_TRUE(editor.runCommand(c.command));
            editor.close();
        } else {
            auto& editor = form<TfrmClientFacturiExterne>();
            editor.show({kData, c.tip, c.nr}, OpenMode::Modeless);
            ASSERT_TRUE(editor.runCommand(c.command));
            editor.close();
        }
        onModal = nullptr;
        EXPECT_EQ(shown, 1);
        const Result r = db().exec("select d.data_doc, d.nr_doc, f.val_fin, f.val_com from doc d join doc_fin f "
                                   "on (f.data_doc_fin, f.tip_doc_fin, f.nr_doc_fin) = (d.data_doc, d.tip_doc, "
                                   "d.nr_doc) where d.tip_doc = 'Reg_INC' and f.nr_doc_com = :n",
                                   {{"n", Value(c.nr)}});
        ASSERT_EQ(r.rowCount(), 1);
        EXPECT_EQ(r.value(0, "data_doc").asDate(), QDate(2026, 11, 3));
        EXPECT_EQ(r.value(0, "nr_doc").asString(), typedNr);
        EXPECT_EQ(r.value(0, "val_fin").asDecimal(), D("60"));
        EXPECT_EQ(r.value(0, "val_com").asDecimal(), D("60"));
        EXPECT_EQ(db().scalar("select o_incas_rest_factura(:d, :t, :n, false)",
                              {{"d", Value(kData)}, {"t", Value(c.tip)}, {"n", Value(c.nr)}})
                      .asDecimal(),
                  D("40"));
    }
    EXPECT_EQ(moneyViolations(db()), QStringList());
}

TEST_F(CollectionWindowTest, RegularisationInLeiAndOfACurrencyInvoice) {
    db().execScript(R"(
insert into conta (conts, conta, moneda, den_conta) values ('658', '658.01', 'Lei', 'Alte cheltuieli'),
  ('4111', '4111.EUR', 'EUR', 'Clienti EUR') on conflict do nothing;
delete from regula_contare where tip_doc = 'Reg_INC';
insert into regula_contare (tip_doc, moneda, conts_doc, conta_doc) values ('Reg_INC', 'Lei', '658', '658.01');
insert into jurnal (jurnal) values ('REG') on conflict do nothing;
update tip_doc set jurnal = 'REG' where tip_doc = 'Reg_INC';
)");
    invoice("F1", "100");
    invoice("E1", "200", "Client Firma", "EUR");
    invoice("E2", "50", "Client Firma", "EUR");
    invoice("F2", "100");
    struct Case {
        const char* nr;
        std::function<void(TfrmFactIncasReg_INC_pg&)> fill;
        const char* message; // after the generation
        const char *moneda, *curs, *valMon, *valCom; // the stored rows (valMon empty: nothing stored)
        bool garantie;
    };
    const std::vector<Case> cases{
        // a Lei invoice: rate 1, the amount as it is
        {"F1", [](TfrmFactIncasReg_INC_pg& w) { w.valoare->setText("40"); }, "S-a generat incasarea prin Reg_INC!",
         "Lei", "1", "40", "40", false},
        // a guarantee without its due date is refused, nothing written
        {"F1", [](TfrmFactIncasReg_INC_pg& w) { w.garantie->setChecked(true); },
         "Daca este Garantie, completati si data scadentei garantiei, apoi generati reglarea !!", "", "", "", "",
         false},
        // a date before the invoice's is refused
        {"F1", [](TfrmFactIncasReg_INC_pg& w) { w.data->setText("01.11.2026"); },
         "Data incasarii nu poate fi mai mica decat data Facturii!", "", "", "", "", false},
        // the rest kept as a guarantee
        {"F1",
         [](TfrmFactIncasReg_INC_pg& w) {
             w.garantie->setChecked(true);
             w.scadentaGar->setText("31.12.2027");
         },
         "S-a generat incasarea prin Reg_INC!", "Lei", "1", "60", "60", true},
        // a Lei invoice on the Lei account: one currency, the rate box changed converts nothing
        {"F2",
         [](TfrmFactIncasReg_INC_pg& w) {
             w.valoare->setText("10");
             w.curs->setText("2");
         },
         "S-a generat incasarea prin Reg_INC!", "Lei", "1", "10", "10", false},
        // a EUR invoice on the Lei account: the amount at the rate in the document, the EUR amount on the invoice
        {"E1", [](TfrmFactIncasReg_INC_pg& w) { w.valoare->setText("100"); }, "S-a generat incasarea prin Reg_INC!",
         "Lei", "1", "497.5", "100", false},
        // an account in EUR: the amount as it is, the rate kept
        {"E2",
         [](TfrmFactIncasReg_INC_pg& w) {
             w.conts->setText("4111");
             w.conta->setText("4111.EUR");
             w.monedaCont->setText("EUR");
         },
         "S-a generat incasarea prin Reg_INC!", "EUR", "4.975", "50", "50", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nr);
        db().execCommand("update curs set curs_bnr = 4.975 where moneda = 'EUR'");
        auto& w = open<TfrmFactIncasReg_INC_pg>(c.nr);
        EXPECT_EQ(w.data->text(), "02.11.2026");
        EXPECT_EQ(w.conta->text(), "658.01");
        EXPECT_EQ(w.jurnal->text(), "REG");
        EXPECT_EQ(w.curs->text(), QString(c.nr).startsWith("E") ? "4.975" : "1");
        const int before = count("select count(*) from doc where tip_doc = 'Reg_INC'");
        c.fill(w);
        w.Genereaza();
        EXPECT_EQ(dialogs.takeLastMessage(), c.message);
        if (QString(c.valMon).isEmpty()) {
            EXPECT_EQ(count("select count(*) from doc where tip_doc = 'Reg_INC'"), before);
            continue;
        }
        const Result r =
            db().exec("select d.moneda, d.curs, d.val_mon, d.jurnal, d.reprezentind, f.val_fin, f.val_com, "
                      "f.da_nu_garantie, f.data_scadenta_gar from doc d join doc_fin f on f.data_doc_fin = d.data_doc "
                      "and f.tip_doc_fin = d.tip_doc and f.nr_doc_fin = d.nr_doc "
                      "where d.tip_doc = 'Reg_INC' and d.nr_doc = :nr and f.nr_doc_com = :n",
                      {{"n", Value(c.nr)}, {"nr", Value(w.nr->text())}});
        ASSERT_EQ(r.rowCount(), 1);
        EXPECT_EQ(r.value(0, "moneda").asString(), c.moneda);
        EXPECT_EQ(r.value(0, "curs").asDecimal(), D(c.curs));
        EXPECT_EQ(r.value(0, "val_mon").asDecimal(), D(c.valMon));
        EXPECT_EQ(r.value(0, "val_fin").asDecimal(), D(c.valMon));
        EXPECT_EQ(r.value(0, "val_com").asDecimal(), D(c.valCom));
        EXPECT_EQ(r.value(0, "jurnal").asString(), "REG");
        EXPECT_EQ(r.value(0, "reprezentind").asString(), QString("FactCI %1/02.11.2026").arg(c.nr));
        EXPECT_EQ(r.value(0, "da_nu_garantie").asBool(), c.garantie);
        EXPECT_EQ(r.value(0, "data_scadenta_gar").asDate(), c.garantie ? QDate(2027, 12, 31) : QDate());
    }
    // the guarantee retention is kept apart from what was collected
    EXPECT_EQ(inv("F1", "val_mon_inc"), "40.0000");
    EXPECT_EQ(rest("E1"), D("100.00"));
    // the older twin: the same rows, no message
    invoice("F9", "10");
    auto& o = open<TfrmFactIncasare_Reg>("F9");
    EXPECT_TRUE(o.conts->isReadOnly());
    o.Genereaza();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("; ").toStdString();
    EXPECT_EQ(rest("F9"), D("0.00"));
    EXPECT_EQ(moneyViolations(db()), QStringList());
}

} // namespace
