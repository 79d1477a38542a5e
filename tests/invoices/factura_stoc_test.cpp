// The client invoice in stock and after it: the whole-invoice discharge with
// its steps (rebate lines, destination receipt, price check) and its
// cancellation, the re-operation of one line on chosen lots, the documents
// issued from the invoice, the red copy and the storno links, the fiscal
// cancellation under the lock dates, the due dates and the invoice search.
// Every test ends with the ledger check (DocDbTest).
#include "documents/DocFixture.h"
#include "app/windows/FrmMenuProductie.h"
#include "app/door/WindowRegistry.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "invoices/FacturaDetalii.h"
#include "invoices/FacturaWindows.h"
#include "invoices/FrmClientFacturiInterne.h"
#include "stock/FrmOfertaStocFIFO.h"
#include "stock/FrmQZStocCurent.h"
#include "stock/StockWindows.h"
#include "stock/FrmVerifStocTerminaleMobile.h"
#include "stock/nir/FrmNIRScanari.h"
#include "support/MoneyLedger.h"
#include "support/PickRoad.h"
#include "support/WindowFixture.h"
#include "support/Screenshot.h"
#include "support/WindowGeometry.h"
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace qir;
using namespace qir::test;


namespace {

const QDate kData(2026, 11, 2);
Decimal D(const char* s) { return Decimal::parse(QString::fromLatin1(s)); }

class FacturaStocTest : public WindowTest<DocDbTest> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ts.profile().gDaNuSchimbarePL = true;
        db().execScript(R"(
insert into magazie (magazie, den_magazie) values ('S1', 'Sursa'), ('D1', 'Destinatie') on conflict do nothing;
insert into articol (articol, um, proc_tva, da_nu_stocabil) values ('Marfa', 'BUC', 19, true), ('Serviciu', 'BUC', 19, false)
on conflict do nothing;
insert into articol (articol, um, proc_tva, da_nu_stocabil) values ('RABAT', 'BUC', 19, false) on conflict do nothing;
update articol set da_nu_stocabil = false where articol = 'RABAT';
insert into partener (partener) values ('Client General') on conflict do nothing;
insert into eu (eu, cod_cci) select 'Firma test', '123' where not exists (select from eu);
update eu set cod_cci = '123';
-- three lots of Marfa in S1: L2 expires first
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) values
  ('2026-11-01', 'NIR', 'R1', 'S1', 'Lei', 1), ('2026-11-01', 'NIR', 'R2', 'S1', 'Lei', 1),
  ('2026-11-01', 'NIR', 'R3', 'S1', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, lot, data_expirare) values
  ('2026-11-01', 'NIR', 'R1', 1, 'Marfa', 5, 10, 'L1', '2027-01-01'),
  ('2026-11-01', 'NIR', 'R2', 1, 'Marfa', 5, 12, 'L2', '2026-12-01'),
  ('2026-11-01', 'NIR', 'R3', 1, 'Marfa', 1, 9, 'L3', '2027-02-01');
select o_stoc_scad('2026-11-01', 'NIR', 'R1'), o_stoc_scad('2026-11-01', 'NIR', 'R2'), o_stoc_scad('2026-11-01', 'NIR', 'R3');
)");
    }

    // An invoice of 'Client General' in lei from S1 (lines: article, quantity, price, %disc).
    void invoice(const QString& nr, const QList<QStringList>& lines, const QString& dest = {},
                 const QDate& data = kData, const QString& magazie = "S1") {
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, "
                         "tip_doc_fel, magazie_sursa, magazie_dest) values (:d, 'FactCI', :nr, 'QIR', 'QIR', "
                         "'Client General', 'Lei', 1, 'Intern', nullif(:m, ''), nullif(:dest, ''))",
                         {{"d", data}, {"nr", nr}, {"m", magazie}, {"dest", dest}});
        for (const QStringList& l : lines)
            db().execCommand(
                "insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva, "
                "proc_discont_emitent) values (:d, 'FactCI', :nr, :a, 'BUC', :c::numeric, :p::numeric, 19, "
                "nullif(:disc, '')::numeric)",
                {{"d", data},
                 {"nr", nr},
                 {"a", l.value(0)},
                 {"c", l.value(1)},
                 {"p", l.value(2)},
                 {"disc", l.value(3)}});
    }
    QString fci(const QString& nr, const QString& col, const QDate& data = kData) {
        return head(data.toString(Qt::ISODate), "FactCI", nr, col);
    }
    // "lot nr/scv=cant" of every take of the line, in lot order.
    QStringList takes(const QString& nr, int scv) {
        QStringList out;
        const Result r =
            db().exec("select s.nr_doc_i || '/' || s.scv_i || '=' || trim_scale(s.cant) from doc_poz_stoc s "
                      "where s.data_doc_e = :d and s.tip_doc_e = 'FactCI' and s.nr_doc_e = :nr "
                      "and s.scv_e = :scv order by s.nr_doc_i, s.scv_i",
                      {{"d", kData}, {"nr", nr}, {"scv", scv}});
        for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).asString();
        return out;
    }
    QString call(const QString& sql) {
        try {
            db().exec(sql);
            return {};
        } catch (const DbError& e) {
            return e.message();
        }
    }
    void stamp(const QString& nr, const QString& set) {
        db().execScript(
            QString("begin; select set_config('qir.stoc_operare', 'da', true); "
                    "update doc set %1 where data_doc = '2026-11-02' and tip_doc = 'FactCI' and nr_doc = '%2'; "
                    "commit;")
                .arg(set, nr));
    }
    TfrmClientFacturiInterne_pg& open(const QString& nr, const QDate& data = kData) {
        auto& w = form<TfrmClientFacturiInterne_pg>();
        w.show({data, "FactCI", nr}, OpenMode::Modeless);
        return w;
    }
};

// ----------------------------------------------------------------- re-operation of one line

TEST_F(FacturaStocTest, LineReoperatedOnChosenLotsUnderItsRefusals) {
    invoice("F1", {{"Marfa", "4", "20"}});
    EXPECT_EQ(call("select o_stoc_scad('2026-11-02', 'FactCI', 'F1')"), "");
    const QStringList before = takes("F1", 1);
    ASSERT_FALSE(before.isEmpty());
    // the work rows: every lot of S1 with its balance, the lots the line took as needed and available again
    db().exec("select o_oferta_stoc_pe_lot_pregatire('S1', '2026-11-02', 'FactCI', 'F1', 1, 'Marfa')");
    EXPECT_EQ(
        db().scalar("select string_agg(lot || ':' || trim_scale(cant_sold) || ':' || trim_scale(cant_necesar), ' ' "
                    "order by data_expirare) from aoferta_stoc_pe_lot where session_key = qir_session_key()")
            .asString(),
        db().scalar(
                "select string_agg(lot || ':' || trim_scale(s + coalesce(t, 0)) || ':' || trim_scale(coalesce(t, 0)), "
                "' ' "
                "order by data_expirare) from (select i.lot, i.data_expirare, o_stoc_lot_sold(i.data_doc, i.tip_doc, "
                "i.nr_doc, i.scv) as s, (select sum(x.cant) from doc_poz_stoc x where x.data_doc_i = i.data_doc "
                "and x.nr_doc_i = i.nr_doc and x.scv_i = i.scv and x.nr_doc_e = 'F1') as t from doc_poz i "
                "where i.tip_doc = 'NIR' and i.articol = 'Marfa' and i.data_doc = '2026-11-01') z")
            .asString());
    EXPECT_EQ(
        db().scalar("select sum(cant_necesar)::int from aoferta_stoc_pe_lot where session_key = qir_session_key()")
            .asInt(),
        4);
    auto choose = [&](const QString& l1, const QString& l2, const QString& l3) {
        db().execCommand("update aoferta_stoc_pe_lot set cant_necesar = case lot when 'L1' then :a::numeric "
                         "when 'L2' then :b::numeric else :c::numeric end where session_key = qir_session_key()",
                         {{"a", l1}, {"b", l2}, {"c", l3}});
    };
    const QString reop = "select o_oferta_stoc_pe_scv_lot_data_expirare('2026-11-02', 'FactCI', 'F1', 1)";
    struct Case {
        const char *l1, *l2, *l3, *refusal;
    };
    for (const Case& c : std::vector<Case>{{"1", "1", "1", "Suma cantitatilor pe loturi difera de cantitatea pozitiei"},
                                           {"0", "0", "4", "Stoc insuficient la pozitia 1 (Marfa)"}, // L3 holds 1
                                           {"5", "0", "-1", "Cantitatea pe lot nu poate fi negativa"}}) {
        choose(c.l1, c.l2, c.l3);
        EXPECT_EQ(call(reop), c.refusal) << c.l1 << c.l2 << c.l3;
        EXPECT_EQ(takes("F1", 1), before); // nothing written
    }
    choose("0", "3", "1");
    EXPECT_EQ(call(reop), "");
    EXPECT_EQ(takes("F1", 1), QStringList({"R2/1=3", "R3/1=1"}));
    EXPECT_EQ(fci("F1", "da_nu_scazut_total_stoc"), "true");
    // a cancelled invoice and an unoperated one are refused (the cancellation,
    // final once committed, is tried in a transaction rolled back)
    db().begin();
    db().execCommand("select set_config('qir.stoc_operare', 'da', true)");
    db().execCommand("update doc set data_anulare = now() where data_doc = '2026-11-02' and tip_doc = 'FactCI' "
                     "and nr_doc = 'F1'");
    EXPECT_EQ(call(reop), "Document anulat, nu se opereaza in stoc");
    db().rollback();
    EXPECT_EQ(call("select o_stoc_scad_anul('QIR'::text, '2026-11-02', 'FactCI', 'F1')"), "");
    EXPECT_EQ(call(reop), "Operatiune refuzata! Documentul nu este operat");
    EXPECT_TRUE(takes("F1", 1).isEmpty());
}

TEST_F(FacturaStocTest, ReoperationWindowRefusesAPendingRowThenOperates) {
    invoice("F2", {{"Marfa", "2", "20"}});
    auto& w = open("F2");
    w.runCommand("Scad Stoc");
    ASSERT_EQ(fci("F2", "data_stoc").isEmpty(), false);
    w.runMenuItem("Reoperare in stoc a unei pozitii din factura");
    auto& r = form<TfrmReoperareInStocPozitieAvzC>();
    ASSERT_TRUE(r.isVisible());
    EXPECT_EQ(r.windowTitle(), "Reoperare in stoc pozitie factura");
    Dataset& ds = r.dsOferta();
    ASSERT_TRUE(ds.locate("lot", Value("L3")));
    ds.edit();
    ds.setValue("cant_necesar", D("1"));
    dialogs.messages.clear();
    EXPECT_FALSE(r.operareCorectii());
    EXPECT_EQ(dialogs.messages, QStringList({"Tastati Commit pentru cantitatea aleasa"}));
    ds.post();
    // every other lot down to what makes the line's 2
    for (ds.first(); !ds.eof(); ds.next()) {
        const QString lot = ds.asString("lot");
        ds.edit();
        ds.setValue("cant_necesar", lot == "L3" ? D("1") : lot == "L1" ? D("1") : D("0"));
        ds.post();
    }
    dialogs.messages.clear();
    EXPECT_TRUE(r.operareCorectii());
    EXPECT_EQ(dialogs.messages, QStringList({"Succes!"}));
    EXPECT_EQ(takes("F2", 1), QStringList({"R1/1=1", "R3/1=1"}));
    // over the line's quantity: the database's text after "Err = "
    ASSERT_TRUE(ds.locate("lot", Value("L2")));
    ds.edit();
    ds.setValue("cant_necesar", D("5"));
    ds.post();
    dialogs.messages.clear();
    EXPECT_FALSE(r.operareCorectii());
    EXPECT_EQ(dialogs.messages, QStringList({"Err = Suma cantitatilor pe loturi difera de cantitatea pozitiei"}));
    r.close();
}

// ----------------------------------------------------------------- "Scad Stoc" and its cancellation

TEST_F(FacturaStocTest, ScadStocWithRebateReceiptAndPriceCheckThenCancelled) {
    // the own company is in the rebate-and-receipt list under its "RO" form
    db().execCommand("insert into firma_lista (lista, cod_cci) values ('FactCI_rabat_NIR', 'RO123')");
    invoice("F3", {{"Marfa", "4", "5", "10"}, {"Serviciu", "1", "50"}}, "D1");
    auto& w = open("F3");
    dialogs.messages.clear();
    ASSERT_TRUE(w.runCommand("Scad Stoc"));
    // the rebate line came first; the discharge took 4 (L2 at 12 and others); no success message
    EXPECT_EQ(count("select count(*) from doc_poz where nr_doc = 'F3' and articol = 'RABAT'"), 1);
    EXPECT_FALSE(w.header().isNull("data_stoc")); // the header re-read
    EXPECT_EQ(w.header().asBool("da_nu_scazut_total_stoc"), true);
    // the receipt in D1 dated and sourced by the invoice, operated
    const Result nir = db().exec("select nr_doc, data_stoc is not null, magazie_sursa from doc where tip_doc = 'NIR' "
                                 "and nr_doc_baza = 'F3' and tip_doc_baza = 'FactCI' and data_doc = '2026-11-02'");
    ASSERT_EQ(nir.rowCount(), 1);
    EXPECT_TRUE(nir.value(0, 1).asBool());
    EXPECT_EQ(nir.value(0, 2).asString(), "D1");
    // 5 is below the price of every lot: the check's message, and only it
    EXPECT_EQ(dialogs.messages, QStringList({"Aveti articole cu preturi sub/la pretul de stoc (diferenta_pret<0)! "}));
    EXPECT_TRUE(findWindow(win::TfrmVerifScadStoc)->isVisible());

    // a second discharge: the database's refusal
    dialogs.messages.clear();
    w.runCommand("Scad Stoc");
    EXPECT_EQ(dialogs.messages.value(dialogs.messages.size() - 1), "Document operat total in stoc");
    // while the receipt holds the goods in D1 they cannot come back to the
    // source too: the cancellation names the receipt, nothing changes
    const QString nirNr = nir.value(0, 0).asString();
    dialogs.messages.clear();
    w.runMenuItem("Anulare Operare Stoc");
    EXPECT_EQ(dialogs.messages, QStringList({"Operatiune refuzata! Marfa a fost receptionata in magazia D1 prin NIR " +
                                             nirNr + " din 02.11.2026: anulati intai operarea in stoc a acestuia"}));
    EXPECT_FALSE(w.header().isNull("data_stoc"));
    EXPECT_GT(count("select count(*) from doc_poz_stoc where nr_doc_e = 'F3'"), 0);
    // the receipt's operation cancelled first, the invoice's gives the lots back
    db().execCommand("select o_stoc_scad_anul('2026-11-02', 'NIR', :n)", {{"n", nirNr}});
    dialogs.messages.clear();
    w.runMenuItem("Anulare Operare Stoc");
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("|").toStdString();
    EXPECT_TRUE(w.header().isNull("data_stoc"));
    EXPECT_EQ(count("select count(*) from doc_poz_stoc where nr_doc_e = 'F3'"), 0);
    EXPECT_EQ(count("select count(*) from actiuni_doc where nr_doc = 'F3' and ce = 'anulare operare stoc'"), 1);
    // cancelling again: the database's text
    w.runMenuItem("Anulare Operare Stoc");
    EXPECT_EQ(dialogs.messages, QStringList({"Operatiune refuzata! Documentul nu este operat"}));
}

TEST_F(FacturaStocTest, ScadStocReportsItsFailuresAfterThePriceCheck) {
    db().execCommand("insert into firma_lista (lista, cod_cci) values ('FactCI_rabat_NIR', '123')");
    // no destination: the discharge holds, the receipt is refused after the price check's message
    invoice("F4", {{"Marfa", "1", "5"}});
    auto& w = open("F4");
    dialogs.messages.clear();
    w.runCommand("Scad Stoc");
    EXPECT_EQ(dialogs.messages, QStringList({"Aveti articole cu preturi sub/la pretul de stoc (diferenta_pret<0)! ",
                                             "Magazia destinatie necompletata, nu se genereaza NIR"}));
    EXPECT_FALSE(w.header().isNull("data_stoc"));
    // no source warehouse: the discharge's refusal, the header still re-read, silent price check
    invoice("F5", {{"Marfa", "1", "50"}}, {}, kData, {});
    open("F5");
    dialogs.messages.clear();
    w.runCommand("Scad Stoc");
    EXPECT_EQ(dialogs.messages, QStringList({"Magazie necompletata, nu se opereaza in stoc"}));
    // an invoice made from a delivery note: refused before anything is written (no rebate line)
    db().execScript("insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) "
                    "values ('2026-11-01', 'AVZ_C', 'A1', 'S1', 'Lei', 1);");
    invoice("F6", {{"Marfa", "1", "50", "10"}});
    db().execCommand("select o_gen_link('2026-11-02', 'FactCI', 'F6', '2026-11-01', 'AVZ_C', 'A1')");
    open("F6");
    dialogs.messages.clear();
    w.runCommand("Scad Stoc");
    EXPECT_EQ(dialogs.messages, QStringList({"Se opereaza in stoc doar Avizul/Avizele din care provine Factura "}));
    EXPECT_EQ(count("select count(*) from doc_poz where nr_doc = 'F6'"), 1);
    EXPECT_EQ(fci("F6", "data_stoc"), "");
}

TEST_F(FacturaStocTest, FinishedProductsVoucherOnceAndTheLotAndReturnViews) {
    // a company of the voucher list: the materials of the finished products leave stock first, once
    db().execScript(R"(
insert into firma_lista (lista, cod_cci) values ('FactCI_BC_din_NP', 'RO123');
insert into articol (articol, um, proc_tva, da_nu_stocabil, da_nu_produs_finit) values ('Produs', 'BUC', 19, false, true);
insert into produs (produs, um) values ('Produs', 'BUC');
insert into structura (produs, scv, articol_component, cant, um) values ('Produs', 1, 'Marfa', 2, 'BUC');
)");
    invoice("P1", {{"Produs", "3", "100"}});
    auto& w = open("P1");
    dialogs.messages.clear();
    w.runCommand("Scad Stoc");
    ASSERT_EQ(dialogs.messages.size(), 1);
    const QString bc = dialogs.messageAt(0);
    EXPECT_EQ(
        db().scalar(
                "select string_agg(p.articol || ' ' || trim_scale(p.cant), ',') || ' ' || (d.data_stoc is not null) "
                "from doc d join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc) "
                "where d.tip_doc = 'BC' and d.nr_doc = :nr and d.nr_doc_baza = 'P1' group by d.data_stoc",
                {{"nr", bc}})
            .asString(),
        "Marfa 6 true");
    w.runMenuItem("Anulare Operare Stoc");
    dialogs.messages.clear();
    w.runCommand("Scad Stoc");
    EXPECT_EQ(dialogs.messages, QStringList({bc})); // the same voucher again
    EXPECT_EQ(count("select count(*) from doc where tip_doc = 'BC' and nr_doc_baza = 'P1'"), 1);

    // the lots of the invoice's stock articles in S1, with the days left to their expiry
    invoice("P2", {{"Marfa", "2", "20"}, {"Serviciu", "1", "5"}});
    open("P2");
    w.runCommand("Of.StocCumulatPeLot");
    auto& lots = form<TfrmOfertaStocCumulatPeLotDataExpirare>();
    ASSERT_TRUE(lots.isVisible());
    QStringList rows;
    for (int r = 0; r < lots.ds().recordCount(); ++r)
        rows << lots.ds().valueAt(r, "articol").asString() + " " + lots.ds().valueAt(r, "lot").asString() + " " +
                    lots.ds().valueAt(r, "nr_zile_calculate").asString() + " " +
                    lots.ds().valueAt(r, "cant_sold").asDecimal().normalized().toString() + " " +
                    lots.ds().valueAt(r, "rest").asDecimal().normalized().toString();
    // the voucher took 6 of Marfa: L2 and L1 first (by lot order), L3 kept its 1
    const QString left =
        db().scalar("select string_agg(lot || ':' || trim_scale(cant_sold), ',' order by data_expirare) "
                    "from view_stoc_curent_map where magazie_sursa = 'S1' and articol = 'Marfa'")
            .asString();
    EXPECT_EQ(rows.size(), left.count(',') + 1) << rows.join("|").toStdString();
    EXPECT_TRUE(rows.filter("Serviciu").isEmpty());
    ASSERT_TRUE(lots.ds().locate("lot", Value("L3")));
    EXPECT_EQ(lots.ds().value("nr_zile_calculate").asInt(), int(kData.daysTo(QDate(2027, 2, 1))));
    lots.close();

    // a return: the partner's operated invoices of the returned article
    EXPECT_EQ(call("select o_stoc_scad('2026-11-02', 'FactCI', 'P2')"), "");
    invoice("P3", {{"Marfa", "-1", "20"}, {"Serviciu", "-1", "5"}});
    open("P3");
    w.runMenuItem("Verificare documente operate anterior pe articole cu cantitati negative");
    auto& ret = form<TfrmVerificariReturFacturi>();
    ASSERT_TRUE(ret.ds().isActive());
    ASSERT_EQ(ret.ds().recordCount(), 1);
    EXPECT_EQ(ret.ds().valueAt(0, "nr_doc").asString(), "P2");
    EXPECT_EQ(ret.ds().valueAt(0, "cant").asDecimal(), D("2"));
    EXPECT_LT(ret.ds().recNo(), 0); // its group folded: no row drawn as current, no record current
    ret.close();
}

// ----------------------------------------------------------------- documents issued from the invoice

TEST_F(FacturaStocTest, ReceiptAndTransferIssuedIntoTheDestination) {
    invoice("F7", {{"Marfa", "2", "20"}});
    auto& w = open("F7");
    const long long nirs = count("select count(*) from doc where tip_doc = 'NIR'");
    dialogs.messages.clear();
    w.runMenuItem("Emitere NIR ");
    EXPECT_EQ(dialogs.messages, QStringList({"Magazie destinatie nu este completata"}));
    EXPECT_EQ(count("select count(*) from doc where tip_doc = 'NIR'"), nirs);

    // the transfer: a voucher out of S1 and its receipt into D1, both operated
    invoice("F8", {{"Marfa", "3", "20"}, {"Serviciu", "1", "5"}}, "D1");
    open("F8");
    dialogs.messages.clear();
    w.runMenuItem("Emitere Transfer in Magazia Destinatie");
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messageAt(0).startsWith("S-a generat si operat bonul de transfer "))
        << dialogs.messageAt(0).toStdString();
    EXPECT_EQ(db().scalar("select sum(cant_sold)::int from view_stoc_curent_map where magazie_sursa = 'D1' "
                          "and articol = 'Marfa'")
                  .asInt(),
              3);
    dialogs.messages.clear();
    w.runMenuItem("Emitere Transfer in Magazia Destinatie");
    EXPECT_EQ(dialogs.messages, QStringList({"Bonul de transfer pentru magazia D1 a fost deja emis", ""}));

    // the goods moved by the transfer: the invoice's own discharge and a
    // receipt of them into D1 again are refused
    const QString bt = db().scalar("select nr_doc from doc where tip_doc = 'BT' and nr_doc_baza = 'F8'").asString();
    dialogs.messages.clear();
    w.runCommand("Scad Stoc");
    EXPECT_TRUE(dialogs.messages.contains("Marfa a iesit din magazia S1 prin bonul de transfer BT " + bt +
                                          " din 02.11.2026 emis din document, nu se opereaza in stoc"))
        << dialogs.messages.join("\n").toStdString();
    EXPECT_FALSE(db().scalar("select data_stoc is not null from doc where tip_doc = 'FactCI' and nr_doc = 'F8'").asBool());
    dialogs.messages.clear();
    w.runMenuItem("Emitere NIR ");
    EXPECT_EQ(dialogs.messages, QStringList({"Marfa documentului a fost transferata in magazia D1 prin bonul de "
                                             "transfer BT " + bt + ", nu se genereaza NIR"}));
    EXPECT_EQ(db().scalar("select sum(cant_sold)::int from view_stoc_curent_map where magazie_sursa = 'D1' "
                          "and articol = 'Marfa'")
                  .asInt(),
              3);

    // the receipt of what the invoice took, numbered, operated
    invoice("F9", {{"Marfa", "3", "20"}, {"Serviciu", "1", "5"}}, "D1");
    open("F9");
    w.runCommand("Scad Stoc");
    dialogs.messages.clear();
    w.runMenuItem("Emitere NIR ");
    ASSERT_EQ(dialogs.messages.size(), 1);
    ASSERT_TRUE(dialogs.messageAt(0).startsWith("S-a generat si operat in stoc NIR-ul "))
        << dialogs.messageAt(0).toStdString();
    const QString nr = dialogs.messageAt(0).mid(QString("S-a generat si operat in stoc NIR-ul ").size());
    EXPECT_EQ(db().scalar("select data_stoc is not null from doc where tip_doc = 'NIR' and nr_doc = :nr and "
                          "nr_doc_baza = 'F9'",
                          {{"nr", nr}})
                  .asBool(),
              true);
    // and the transfer of an invoice whose goods left and were received already
    dialogs.messages.clear();
    w.runMenuItem("Emitere Transfer in Magazia Destinatie");
    EXPECT_EQ(dialogs.messages.value(0), "Documentul FactCI F9 din 02.11.2026 este operat in stoc, marfa a iesit deja "
                                         "din magazia S1: pentru magazia destinatie emiteti NIR");
    // D1 holds each invoice's 3 once
    EXPECT_EQ(db().scalar("select sum(cant_sold)::int from view_stoc_curent_map where magazie_sursa = 'D1' "
                          "and articol = 'Marfa'")
                  .asInt(),
              6);
}

// ----------------------------------------------------------------- storno

TEST_F(FacturaStocTest, RedCopyAndItsStornoLinksAsATable) {
    ts.profile().gDataCOContabilitate = QDate(2026, 11, 20);
    invoice("B1", {{"Serviciu", "2", "100"}}); // 238
    invoice("B2", {{"Serviciu", "1", "50"}}); // 59.50
    invoice("Z0", {}); // 0
    auto& w = open("B2");
    // the copy's number emptied: refused
    lists[win::TfrmClientFactCop.className()] = [](Form& f) {
        static_cast<TfrmClientFactCop&>(f).dsCop().setValue("nr_doc", QString());
        return int(QDialog::Accepted);
    };
    dialogs.messages.clear();
    w.runMenuItem("Rosu");
    EXPECT_EQ(dialogs.messages, QStringList({"Data/Numar Factura necompletat"}));
    // the red copy of B2 becomes the current invoice
    lists[win::TfrmClientFactCop.className()] = [](Form& f) {
        auto& c = static_cast<TfrmClientFactCop&>(f);
        EXPECT_EQ(c.dsCop().asString("nr_doc"), "0");
        EXPECT_EQ(c.dsCop().asDate("data_doc"), QDate::currentDate());
        c.dsCop().setValue("data_doc", kData);
        c.dsCop().setValue("nr_doc", "R1");
        return int(QDialog::Accepted);
    };
    w.runMenuItem("Rosu");
    EXPECT_EQ(w.key().nrDoc, "R1");
    EXPECT_EQ(w.header().value("val_mon").asDecimal(), D("-59.5"));
    EXPECT_EQ(fci("R1", "nr_doc_baza"), "B2");

    // only a red, valid invoice reduces
    struct Refusal {
        const char *nr, *text;
    };
    for (const Refusal& r :
         std::vector<Refusal>{{"B1", "Trebuie sa fiti pe o factura in rosu ! Doar facturile in rosu diminueaza!"},
                              {"Z0", "Trebuie sa fiti pe o factura in rosu ! Doar facturile in rosu diminueaza!"}}) {
        open(r.nr);
        dialogs.messages.clear();
        w.runMenuItem("Diminueaza");
        EXPECT_EQ(dialogs.messages, QStringList({r.text})) << r.nr;
    }
    EXPECT_FALSE(modalsShown.contains(win::TfrmDoc_Dimin_pg.className()));

    // R1 credits B2's line: it reduces B2 (30.00 typed over the 59.50 proposed, the smaller rest), allocated
    // not before the accounting close; not B1 (B2 would keep what R1 credits of it)
    struct Link {
        const char *black, *typed, *refusal, *blackRest, *redRest;
    };
    const std::vector<Link> links = {
        {"B2", "30", "", "29.50", "-29.50"},
        {"B2", "", "Factura este deja diminuata de aceasta factura in rosu!", "29.50", "-29.50"},
        {"B1", "",
         "Factura in rosu FactCI R1 din 02.11.2026 storneaza pozitii ale facturii FactCI nr B2 din 02.11.2026, nu ale "
         "facturii FactCI B1 din 02.11.2026: diminueaza numai factura ale carei pozitii le storneaza!",
         "238.00", "-29.50"},
    };
    open("R1");
    for (const Link& l : links) {
        lists[win::TfrmDoc_LookUp_pg.className()] = [&](Form& f) {
            auto& q = static_cast<TfrmDoc_LookUp_pg&>(f);
            // the red invoice itself and the documents without a rest are not offered
            EXPECT_FALSE(q.ds().locate("nr_doc", Value("R1")));
            EXPECT_FALSE(q.ds().locate("nr_doc", Value("Z0")));
            return test::chooseRow("nr_doc", QString::fromLatin1(l.black))(f);
        };
        lists[win::TfrmDoc_Dimin_pg.className()] = [&](Form& f) {
            auto& d = static_cast<TfrmDoc_Dimin_pg&>(f);
            d.dsDimin().append();
            EXPECT_TRUE(d.pickBlackDocument());
            if (!std::string(l.refusal).empty()) {
                QString refusal;
                try {
                    d.dsDimin().post();
                } catch (const UserError& e) {
                    refusal = e.text();
                }
                EXPECT_EQ(refusal, l.refusal);
                d.dsDimin().cancel();
                return int(QDialog::Rejected);
            }
            EXPECT_EQ(d.dsDimin().value("val_dimin").asDecimal(), D("59.5"));
            EXPECT_EQ(d.dsDimin().asDate("data_repartizare"), QDate(2026, 11, 20));
            d.dsDimin().setValue("val_dimin", D(l.typed));
            d.dsDimin().post();
            EXPECT_EQ(d.restText(), l.redRest);
            return int(QDialog::Accepted);
        };
        dialogs.messages.clear();
        w.runMenuItem("Diminueaza");
        EXPECT_EQ(db().scalar("select (val_mon - val_mon_dimin_negru)::numeric(18,2)::text from doc where nr_doc = :n",
                              {{"n", Value(l.black)}})
                      .asString(),
                  l.blackRest);
    }
    EXPECT_EQ(count("select count(*) from doc_dimin where nr_doc_rosu = 'R1'"), 1);

    // a red invoice larger than its black one: the amount typed over the black rest is refused
    open("B1");
    lists[win::TfrmClientFactCop.className()] = [](Form& f) {
        auto& c = static_cast<TfrmClientFactCop&>(f);
        c.dsCop().setValue("data_doc", kData);
        c.dsCop().setValue("nr_doc", "R2");
        return int(QDialog::Accepted);
    };
    w.runMenuItem("Rosu");
    ASSERT_EQ(w.key().nrDoc, "R2");
    lists[win::TfrmDoc_LookUp_pg.className()] = [](Form& f) { return test::chooseRow("nr_doc", "B2")(f); };
    lists[win::TfrmDoc_Dimin_pg.className()] = [](Form& f) {
        auto& d = static_cast<TfrmDoc_Dimin_pg&>(f);
        d.dsDimin().append();
        EXPECT_TRUE(d.pickBlackDocument());
        EXPECT_EQ(d.dsDimin().value("val_dimin").asDecimal(), D("29.5")); // B2's rest, not R2's 238
        d.dsDimin().setValue("val_dimin", D("238"));
        EXPECT_THROW(d.dsDimin().post(), UserError);
        d.dsDimin().cancel();
        return int(QDialog::Rejected);
    };
    w.runMenuItem("Diminueaza");
    EXPECT_EQ(count("select count(*) from doc_dimin where nr_doc_rosu = 'R2'"), 0);

    // "Este Diminuata" lists the reductions of B2
    open("B2");
    w.runMenuItem("Este Diminuata");
    auto& dim = form<TfrmDocDiminuate>();
    ASSERT_TRUE(dim.ds().isActive());
    ASSERT_EQ(dim.ds().recordCount(), 1);
    EXPECT_EQ(dim.ds().asString("nr_doc_rosu"), "R1");
    EXPECT_EQ(dim.ds().value("val_dimin").asDecimal(), D("30"));
    dim.close();
}

// "Copiere Factura" ("Rosu" and "Negru") dated after the source's due date,
// in SQL and in the editor: the copy falls due as many days after its own
// date as the source after its own (a source without a due date gives none;
// a copy dated before the source's due date is the twin). Then the credit
// notes for goods returned after the due date: one lowered to what came back,
// operated back into the lots, each reducing its invoice; ledger and money
// ledger clean.
TEST_F(FacturaStocTest, CopiesDatedAfterTheDueDateFallDueOnTheirOwn) {
    invoice("B1", {{"Marfa", "3", "20"}}); // 71.40
    invoice("B2", {{"Marfa", "2", "20"}}); // 47.60
    invoice("B3", {{"Serviciu", "1", "50"}});
    db().execCommand("update doc set data_scadenta = '2026-11-12' where tip_doc = 'FactCI' and nr_doc in ('B1', 'B2')");
    EXPECT_EQ(call("select o_stoc_scad('2026-11-02', 'FactCI', 'B1'), o_stoc_scad('2026-11-02', 'FactCI', 'B2')"), "");
    struct Case {
        const char* source;
        bool window, red;
        QDate data;
        const char* nr;
        const char* due; // "" when none
    };
    const std::vector<Case> cases = {
        {"B1", false, true, QDate(2026, 11, 20), "S1", "2026-11-30"},
        {"B1", false, false, QDate(2026, 11, 20), "N1", "2026-11-30"},
        {"B2", true, true, QDate(2026, 11, 25), "S2", "2026-12-05"},
        {"B2", true, false, QDate(2026, 11, 5), "N2", "2026-11-15"},
        {"B3", false, false, QDate(2026, 11, 20), "N3", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nr);
        if (c.window) {
            auto& w = open(c.source);
            lists[win::TfrmClientFactCop.className()] = [&c](Form& f) {
                auto& cop = static_cast<TfrmClientFactCop&>(f);
                cop.dsCop().setValue("data_doc", c.data);
                cop.dsCop().setValue("nr_doc", QString::fromLatin1(c.nr));
                return int(QDialog::Accepted);
            };
            dialogs.errors.clear();
            w.runMenuItem(c.red ? "Rosu" : "Negru");
            EXPECT_EQ(dialogs.errors, QStringList());
            ASSERT_EQ(w.key().nrDoc, c.nr);
            EXPECT_EQ(w.header().asDate("data_scadenta").toString(Qt::ISODate), c.due);
            EXPECT_EQ(w.dsCalcule().value("zile_scadenta").asInt(), 10);
        } else {
            EXPECT_EQ(call(QStringLiteral("select o_fact_copiere_doc_rosu_negru('%1', 'FactCI', '%2', '2026-11-02', "
                                          "'FactCI', '%3', 'QIR', null, %4)")
                               .arg(c.data.toString(Qt::ISODate), c.nr, c.source, c.red ? "true" : "false")),
                      "");
        }
        EXPECT_EQ(fci(c.nr, "data_scadenta", c.data), c.due);
        EXPECT_EQ(fci(c.nr, "val_mon", c.data), fci(c.source, "val_mon").prepend(c.red ? "-" : ""));
    }
    // S1 lowered to the one unit that came back, S2 whole: back into the lots
    // their invoices took, each reducing its invoice
    db().execCommand("update doc_poz set cant = -1 where data_doc = '2026-11-20' and tip_doc = 'FactCI' "
                     "and nr_doc = 'S1'");
    EXPECT_EQ(call("select o_stoc_scad('2026-11-20', 'FactCI', 'S1'), o_stoc_scad('2026-11-25', 'FactCI', 'S2')"), "");
    EXPECT_EQ(call("insert into doc_dimin (data_doc_rosu, tip_doc_rosu, nr_doc_rosu, data_doc_negru, tip_doc_negru, "
                   "nr_doc_negru, val_dimin) values ('2026-11-20', 'FactCI', 'S1', '2026-11-02', 'FactCI', 'B1', "
                   "23.80), ('2026-11-25', 'FactCI', 'S2', '2026-11-02', 'FactCI', 'B2', 47.60)"),
              "");
    EXPECT_EQ(fci("B1", "val_mon_dimin_negru"), "23.8000");
    EXPECT_EQ(fci("B2", "val_mon_dimin_negru"), "47.6000");
    // the goods came back: 5 sold, 1 + 2 returned
    EXPECT_EQ(db().scalar("select trim_scale(sum(cant_sold)) from view_stoc_curent_map where magazie_sursa = 'S1' "
                          "and articol = 'Marfa'")
                  .asString(),
              "9");
    EXPECT_EQ(ledgerViolations(db()), QStringList());
    EXPECT_EQ(moneyViolations(db()), QStringList());
}

// "Diminueaza" on a red invoice whose lines credit the lines of two
// invoices (RX: -4 x 50 of BX1's line, -2 x 50 of BX2's, 363.00 with VAT)
// proposes for BX1 what its lines credit of BX1, 242.00 (not the whole
// 363.00 of its rest), leaving 121.00 for BX2.
TEST_F(FacturaStocTest, TheDiminutionProposesWhatTheRedInvoiceCreditsOfTheChosenInvoice) {
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, tip_doc_fel) values
  ('2026-11-02', 'FactCI', 'BX1', 'QIR', 'QIR', 'Client General', 'Lei', 1, 'Intern'),
  ('2026-11-02', 'FactCI', 'BX2', 'QIR', 'QIR', 'Client General', 'Lei', 1, 'Intern'),
  ('2026-11-02', 'FactCI', 'RX', 'QIR', 'QIR', 'Client General', 'Lei', 1, 'Intern');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, data_doc_initial,
                     tip_doc_initial, nr_doc_initial, scv_initial) values
  ('2026-11-02', 'FactCI', 'BX1', 1, 'Serviciu', 'BUC', 10, 50, 21, null, null, null, null),
  ('2026-11-02', 'FactCI', 'BX2', 1, 'Serviciu', 'BUC', 10, 50, 21, null, null, null, null),
  ('2026-11-02', 'FactCI', 'RX', 1, 'Serviciu', 'BUC', -4, 50, 21, '2026-11-02', 'FactCI', 'BX1', 1),
  ('2026-11-02', 'FactCI', 'RX', 2, 'Serviciu', 'BUC', -2, 50, 21, '2026-11-02', 'FactCI', 'BX2', 1);
)");
    auto& w = open("RX");
    ASSERT_EQ(w.header().value("val_mon").asDecimal(), D("-363"));
    QString proposed, redRest;
    lists[win::TfrmDoc_LookUp_pg.className()] = [](Form& f) { return test::chooseRow("nr_doc", "BX1")(f); };
    lists[win::TfrmDoc_Dimin_pg.className()] = [&](Form& f) {
        auto& d = static_cast<TfrmDoc_Dimin_pg&>(f);
        d.dsDimin().append();
        if (!d.pickBlackDocument()) return int(QDialog::Rejected);
        proposed = d.dsDimin().value("val_dimin").asDecimal().toString();
        d.dsDimin().post();
        redRest = d.restText();
        return int(QDialog::Accepted);
    };
    w.runMenuItem("Diminueaza");
    EXPECT_EQ(proposed, "242.00");
    EXPECT_EQ(redRest, "-121.00");
    EXPECT_EQ(moneyViolations(db()), QStringList());
}

// "Diminueaza" on the red copy of a reverse-charge invoice (1,815.00 of
// which VAT 315.00, which its client never owes): the black invoice is
// offered with what its client owes still to collect, the link proposed is
// that much and never the VAT, and both rests end at what was collected. A
// black invoice collected in full is not offered, and an amount typed on it
// is refused by the window and, in SQL, by the database.
TEST_F(FacturaStocTest, TheDiminutionOfAReverseChargeCreditNoteTakesWhatItsClientOwes) {
    struct Case {
        const char* collected; // on the black invoice before the link
        const char* offered; // the black invoice's rest in the look-up; empty: not offered
        const char *proposed, *redRestAfter, *blackRest, *redRest;
    };
    const std::vector<Case> cases{
        {"0", "1500.00", "1500", "0.00", "0.00", "0.00"},
        {"1000", "500.00", "500", "-1000.00", "0.00", "-1000.00"},
        {"1500", "", "", "", "0.00", "-1500.00"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("collected ") + c.collected);
        const QString black = QString("TI%1").arg(++n), red = QString("TR%1").arg(n);
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, "
                         "tip_doc_fel) values (:d, 'FactCI', :nr, 'QIR', 'QIR', 'Client General', 'Lei', 1, "
                         "'Taxare Inversa')",
                         {{"d", kData}, {"nr", black}});
        db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
                         "values (:d, 'FactCI', :nr, 'Serviciu', 'BUC', 1, 1500, 21)",
                         {{"d", kData}, {"nr", black}});
        db().exec("select o_fact_copiere_doc_rosu_negru(:d, 'FactCI', :r, :d, 'FactCI', :b, 'QIR', null, true)",
                  {{"d", kData}, {"r", red}, {"b", black}});
        if (QString(c.collected) != "0") {
            db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, val_mon, moneda, curs, partener, emitent) "
                             "values (:d, 'Ch_INC', :nr, :v::numeric, 'Lei', 1, 'Client General', 'QIR')",
                             {{"d", kData}, {"nr", "CI" + black}, {"v", c.collected}});
            db().exec("select o_incas_repartizeaza(:d, 'Ch_INC', :f, :d, 'FactCI', :b, :v::numeric, :v::numeric, :d)",
                      {{"d", kData}, {"f", "CI" + black}, {"b", black}, {"v", c.collected}});
        }
        auto& w = open(red);
        ASSERT_EQ(w.header().value("val_mon").asDecimal(), D("-1815"));
        QString offered, proposed, redRest, refusal;
        lists[win::TfrmDoc_LookUp_pg.className()] = [&](Form& f) {
            auto& q = static_cast<TfrmDoc_LookUp_pg&>(f);
            if (!q.ds().locate("nr_doc", Value(black))) return int(QDialog::Rejected);
            offered = q.ds().value("rest").asDecimal().toString();
            return test::chooseRow("nr_doc", black)(f);
        };
        lists[win::TfrmDoc_Dimin_pg.className()] = [&](Form& f) {
            auto& d = static_cast<TfrmDoc_Dimin_pg&>(f);
            d.dsDimin().append();
            if (d.pickBlackDocument()) {
                proposed = d.dsDimin().value("val_dimin").asDecimal().toString();
                d.dsDimin().post();
                redRest = d.restText();
                return int(QDialog::Accepted);
            }
            // typed as the operator would: the black invoice and the VAT left after the collection
            d.dsDimin().setValue("data_doc_negru", kData);
            d.dsDimin().setValue("tip_doc_negru", "FactCI");
            d.dsDimin().setValue("nr_doc_negru", black);
            d.dsDimin().setValue("data_doc_rosu", kData);
            d.dsDimin().setValue("tip_doc_rosu", "FactCI");
            d.dsDimin().setValue("nr_doc_rosu", red);
            d.dsDimin().setValue("val_dimin", D("315"));
            try {
                d.dsDimin().post();
            } catch (const UserError& e) {
                refusal = e.text();
            }
            d.dsDimin().cancel();
            return int(QDialog::Rejected);
        };
        dialogs.messages.clear();
        w.runMenuItem("Diminueaza");
        EXPECT_EQ(offered, c.offered);
        if (*c.proposed) {
            EXPECT_EQ(D(proposed.toLatin1().constData()), D(c.proposed));
            EXPECT_EQ(D(redRest.toLatin1().constData()), D(c.redRestAfter));
            EXPECT_EQ(refusal, "");
        } else {
            EXPECT_EQ(proposed, "");
            EXPECT_EQ(refusal, "Valoarea diminuata depaseste restul facturii diminuate (0.00)!");
            EXPECT_EQ(call(QString("insert into doc_dimin (data_doc_rosu, tip_doc_rosu, nr_doc_rosu, data_doc_negru, "
                                   "tip_doc_negru, nr_doc_negru, val_dimin) values ('2026-11-02', 'FactCI', '%1', "
                                   "'2026-11-02', 'FactCI', '%2', 315)")
                               .arg(red, black)),
                      QString("Factura FactCI %1 din 02.11.2026 ar fi diminuata cu 315, peste valoarea ei (1500) din "
                              "care s-au incasat deja 1500!")
                          .arg(black));
        }
        EXPECT_EQ(count(QString("select count(*) from doc_dimin where nr_doc_rosu = '%1'").arg(red)),
                  *c.proposed ? 1 : 0);
        EXPECT_EQ(
            db().scalar("select o_incas_rest_factura(:d, 'FactCI', :n)", {{"d", kData}, {"n", black}}).asDecimal(),
            D(c.blackRest));
        EXPECT_EQ(db().scalar("select o_incas_rest_factura(:d, 'FactCI', :n)", {{"d", kData}, {"n", red}}).asDecimal(),
                  D(c.redRest));
        EXPECT_EQ(moneyViolations(db()), QStringList());
    }
}

TEST_F(FacturaStocTest, FiscalCancellationUnderItsRefusalsAndTheLockDates) {
    ts.profile().gDataCOContabilitate = QDate(2026, 11, 1);
    ts.profile().gDataBlocareClienti = QDate(2026, 11, 2);
    const QDate before(2026, 11, 1);
    invoice("C0", {{"Serviciu", "1", "10"}}, {}, before);
    invoice("C1", {{"Serviciu", "1", "10"}});
    invoice("C2", {{"Serviciu", "1", "10"}});
    invoice("C3", {{"Marfa", "1", "10"}});
    // C2 compensated by a red invoice
    invoice("C2R", {{"Serviciu", "-1", "1"}});
    db().execCommand(
        "insert into doc_dimin (data_doc_rosu, tip_doc_rosu, nr_doc_rosu, data_doc_negru, tip_doc_negru, "
        "nr_doc_negru, val_dimin) values ('2026-11-02', 'FactCI', 'C2R', '2026-11-02', 'FactCI', 'C2', 1)");
    EXPECT_EQ(call("select o_stoc_scad('2026-11-02', 'FactCI', 'C3')"), "");
    struct Case {
        const char* nr;
        QDate data;
        const char* text;
    };
    for (const Case& c : std::vector<Case>{
             {"C0", before, "Operatiune nepermisa pt perioade inchise Data_client:02.11.2026 Data_co:01.11.2026"},
             {"C2", kData, "Operatiune nepermisa pe facturi incasate/compensate"},
             {"C3", kData, "Operatiune nepermisa pe facturi operate in stoc si/sau perioade inchise"}}) {
        auto& w = open(c.nr, c.data);
        dialogs.messages.clear();
        dialogs.answers.enqueue(true);
        w.runMenuItem("Anulare Document Fiscal");
        EXPECT_EQ(dialogs.messages, QStringList({c.text})) << c.nr;
        EXPECT_TRUE(w.header().isNull("data_anulare")) << c.nr;
    }
    // "No" changes nothing
    auto& w = open("C1");
    dialogs.answers.enqueue(false);
    w.runMenuItem("Anulare Document Fiscal");
    EXPECT_EQ(fci("C1", "data_anulare"), "");
    // dated on the client lock date: cancelled, its generation links removed, logged
    db().execCommand("select o_gen_link('2026-11-02', 'FactCI', 'C1', '2026-11-02', 'FactCI', 'C2')");
    db().execCommand(
        "update doc_poz set nr_doc_initial = 'C2', data_doc_initial = '2026-11-02', tip_doc_initial = 'FactCI', "
        "scv_initial = 1 where nr_doc = 'C1'");
    open("C1");
    dialogs.messages.clear();
    dialogs.answers.enqueue(true);
    w.runMenuItem("Anulare Document Fiscal");
    EXPECT_EQ(dialogs.messages, QStringList({"Se sterge legatura cu documentul din care a fost generata FactCI,C2"}));
    EXPECT_FALSE(w.header().isNull("data_anulare"));
    EXPECT_EQ(count("select count(*) from doc_creare where nr_doc = 'C1'"), 0);
    EXPECT_EQ(count("select count(*) from doc_poz where nr_doc = 'C1' and nr_doc_initial is not null"), 0);
    EXPECT_EQ(count("select count(*) from actiuni_baza_date where actiune = 'Anulare FactCI' and nr_doc = 'C1'"), 1);
    dialogs.messages.clear();
    dialogs.answers.enqueue(true);
    w.runMenuItem("Anulare Document Fiscal");
    EXPECT_EQ(dialogs.messages, QStringList({"Documentul este deja anulat..."}));
    // a cancelled invoice is no longer reduced
    dialogs.messages.clear();
    w.runMenuItem("Diminueaza");
    EXPECT_EQ(dialogs.messages, QStringList({"Factura este anulata !"}));
}

// In the red invoice's diminution window, the existing link put on a smaller
// black invoice takes from that invoice's rest alone: the proposal is that
// rest, the old amount typed back is refused, the proposal is saved. The
// black invoice, fully reduced, then refuses a lower price typed in its
// editor.
TEST_F(FacturaStocTest, ALinkPutOnASmallerInvoiceAndAReducedInvoicesPriceStayWithinItsValue) {
    invoice("MARE", {{"Serviciu", "1", "80"}}); // 95.20
    invoice("MIC", {{"Serviciu", "1", "20"}}); // 23.80
    invoice("ROSU", {{"Serviciu", "-1", "80"}}); // -95.20
    db().execCommand("insert into doc_dimin (data_doc_rosu, tip_doc_rosu, nr_doc_rosu, data_doc_negru, tip_doc_negru, "
                     "nr_doc_negru, val_dimin) values ('2026-11-02', 'FactCI', 'ROSU', '2026-11-02', 'FactCI', "
                     "'MARE', 95.20)");
    auto& w = open("ROSU");
    lists[win::TfrmDoc_LookUp_pg.className()] = [](Form& f) { return test::chooseRow("nr_doc", "MIC")(f); };
    QString refusal, proposed, restAfter;
    lists[win::TfrmDoc_Dimin_pg.className()] = [&](Form& f) {
        auto& d = static_cast<TfrmDoc_Dimin_pg&>(f);
        EXPECT_EQ(d.dsDimin().recordCount(), 1);
        QPushButton* alege = nullptr;
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b->text() == "Alege factura diminuata ...") alege = b;
        if (!alege) {
            ADD_FAILURE() << "no button to choose the reduced invoice";
            return int(QDialog::Rejected);
        }
        alege->click();
        EXPECT_EQ(d.dsDimin().asString("nr_doc_negru"), "MIC");
        proposed = d.dsDimin().value("val_dimin").asDecimal().toString();
        // the old amount typed back
        d.dsDimin().setValue("val_dimin", D("95.20"));
        try {
            d.dsDimin().post();
        } catch (const UserError& e) {
            refusal = e.text();
        }
        d.dsDimin().cancel();
        alege->click();
        d.dsDimin().post();
        restAfter = d.restText();
        return int(QDialog::Accepted);
    };
    w.runMenuItem("Diminueaza");
    EXPECT_EQ(D(proposed.toLatin1().constData()), D("23.80"));
    EXPECT_EQ(refusal, "Valoarea diminuata depaseste restul facturii diminuate (23.80)!");
    EXPECT_EQ(D(restAfter.toLatin1().constData()), D("-71.40"));
    EXPECT_EQ(fci("MARE", "val_mon_dimin_negru"), "0.0000");
    EXPECT_EQ(fci("MIC", "val_mon_dimin_negru"), "23.8000");
    EXPECT_EQ(db().scalar("select o_incas_rest_factura('2026-11-02', 'FactCI', 'MIC')").asDecimal(), D("0"));

    // the reduced invoice's price lowered in its editor
    auto& b = open("MIC");
    dialogs.errors.clear();
    b.lines().first();
    b.lines().edit();
    b.lines().setValue("pret", D("10"));
    EXPECT_FALSE(runGuarded([&] { b.saveLine(); }));
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errorAt(0).contains(
        "Factura FactCI MIC din 02.11.2026 ar fi diminuata cu 23.8, peste valoarea ei (11.9)!"))
        << dialogs.errorAt(0).toStdString();
    b.lines().cancel();
    EXPECT_EQ(db().scalar("select pret from doc_poz where tip_doc = 'FactCI' and nr_doc = 'MIC'").asDecimal(), D("20"));
    EXPECT_EQ(fci("MIC", "val_mon"), "23.8000");
    EXPECT_EQ(ledgerViolations(db()), QStringList());
}

// ----------------------------------------------------------------- due dates

TEST_F(FacturaStocTest, DueDateInstalmentsMustAddUpToTheTotal) {
    invoice("S1", {{"Serviciu", "1", "100"}}); // 119
    auto& w = open("S1");
    w.runMenuItem("Scadente multiple");
    auto& s = form<TfrmScadenta>();
    ASSERT_TRUE(s.isVisible());
    Dataset& d = s.dsScadenta();
    struct Inst {
        QDate when;
        const char* val;
    };
    for (const Inst& i : std::vector<Inst>{{QDate(2026, 12, 2), "100"}, {QDate(2027, 1, 2), "18.99"}}) {
        d.append();
        d.setValue("data_scadenta", i.when);
        d.setValue("val_mon_scadenta", D(i.val));
        d.post();
    }
    EXPECT_EQ(s.verificare(), "Suma scadentelor (118.99) difera de valoarea documentului (119.00)!");
    d.edit();
    d.setValue("val_mon_scadenta", D("19"));
    d.post();
    EXPECT_EQ(s.verificare(), "");
    EXPECT_EQ(count("select count(*) from doc_scadenta where nr_doc = 'S1'"), 2);
    s.close();
}

// ----------------------------------------------------------------- the invoice search

TEST_F(FacturaStocTest, InvoiceSearchFromTheMenuWithTheWorkPointRestriction) {
    const auto& table = TfrmMenuProductie::dispatchTable();
    const auto entry =
        std::find_if(table.begin(), table.end(), [](const MenuEntry& e) { return e.id == "Factura Client"; });
    ASSERT_NE(entry, table.end());
    EXPECT_TRUE(entry->show.contains(win::TfrmClientFacturiInterne_Cauta.className()));
    for (const QString& w : entry->create) EXPECT_TRUE(WindowRegistry::has(w)) << w.toStdString();

    db().execScript("insert into eu_punct_lucru (eu_punct_lucru) values ('PL1'), ('PL2') on conflict do nothing;");
    const QDate today = QDate::currentDate();
    invoice("121", {{"Serviciu", "1", "100"}}, {}, today);
    invoice("122", {{"Serviciu", "1", "100"}}, {}, today);
    invoice("900", {{"Serviciu", "1", "100"}}, {}, today);
    invoice("OLD", {{"Serviciu", "1", "100"}}, {}, today.addMonths(-2));
    db().execCommand("update doc set eu_punct_lucru = 'PL1' where nr_doc in ('121', '900', 'OLD')");
    db().execCommand("update doc set eu_punct_lucru = 'PL2', tip_doc_fel = 'Taxare Inversa' where nr_doc = '122'");
    auto nrs = [](TQueryWindow& q) {
        QStringList out;
        // (the demo's own invoices left aside)
        for (int r = 0; r < q.grid().rowCount(); ++r) {
            const QString nr = q.ds().valueAt(q.grid().datasetRow(r), "nr_doc").asString();
            if (QStringList({"121", "122", "900", "OLD"}).contains(nr)) out << nr;
        }
        out.sort();
        return out;
    };
    struct Case {
        bool right;
        const char* pl;
        QStringList want;
    };
    for (const Case& c : std::vector<Case>{
             {true, "PL1", {"121", "122", "900"}}, {false, "PL1", {"121", "900"}}, {false, "PL2", {"122"}}}) {
        ts.profile().gDaNuSchimbarePL = c.right;
        ts.profile().gEuPunctLucru = Value(QString::fromLatin1(c.pl));
        destroyAllForms();
        auto& q = form<TfrmClientFacturiInterne_Cauta>();
        q.showForm();
        EXPECT_EQ(q.from(), QDate(today.year(), today.month(), 1));
        EXPECT_EQ(q.to(), today);
        EXPECT_EQ(nrs(q), c.want) << c.right << c.pl << dialogs.messages.join("|").toStdString();
        q.close();
    }
    ts.profile().gDaNuSchimbarePL = true;
    destroyAllForms();
    auto& q = form<TfrmClientFacturiInterne_Cauta>();
    q.showForm();
    // every field a column under its name, the contract and pro-forma references under theirs
    ASSERT_EQ(q.grid().columnCount(), q.ds().fieldCount());
    for (const auto& [field, caption] :
         std::vector<std::pair<QString, QString>>{{"data_doc", "data_doc"},
                                                  {"rest_de_incasat", "rest_de_incasat"},
                                                  {"data_doc_baza", "data_contract"},
                                                  {"nr_doc_baza", "nr_contract"},
                                                  {"nr_aprobare_scutire", "nr_proforma"}}) {
        ASSERT_NE(q.grid().column(field), nullptr) << field.toStdString();
        EXPECT_EQ(q.grid().column(field)->caption, caption);
    }
    // typing in the filter: the numbers beginning with 12
    q.setSearchColumn("nr_doc");
    q.setSearchText("12");
    EXPECT_EQ(nrs(q), QStringList({"121", "122"}));
    q.setSearchText("");
    EXPECT_EQ(nrs(q).size(), 3);
    // the rest: the goods value for reverse charge, the total otherwise
    ASSERT_TRUE(q.ds().locate("nr_doc", Value("122")));
    EXPECT_EQ(q.ds().value("rest_de_incasat").asDecimal(), D("100"));
    ASSERT_TRUE(q.ds().locate("nr_doc", Value("121")));
    EXPECT_EQ(q.ds().value("rest_de_incasat").asDecimal(), D("119"));
    // an older range by "Cauta"
    q.setRange(today.addMonths(-3), today);
    q.cauta();
    EXPECT_EQ(nrs(q).size(), 4);
    // the rest rounded to the cent half to even (a planned collection of
    // 0.015 leaves 118.985: 118.98; set past the kept totals' triggers, which
    // keep cents), and every row's rest the database's own for its invoice
    db().execScript("alter table doc disable trigger user; "
                    "update doc set val_mon_inc_previz = 0.015 where tip_doc = 'FactCI' and nr_doc = '900'; "
                    "alter table doc enable trigger user");
    q.cauta();
    ASSERT_TRUE(q.ds().locate("nr_doc", Value("900")));
    EXPECT_EQ(q.ds().value("rest_de_incasat").asDecimal(), D("118.98"));
    const Result own = db().exec(
        "select nr_doc, o_fact_rest_de_incasat(tip_doc_fel, val_mon, val_mon_marfa, "
        "val_mon_inc - val_mon_pl + val_mon_inc_previz - val_mon_pl_previz, val_mon_dimin_negru - val_mon_dimin_rosu) "
        "from doc where tip_doc = 'FactCI' and data_doc between :a and :b order by data_doc, nr_doc",
        {{"a", today.addMonths(-3)}, {"b", today}});
    ASSERT_EQ(own.rowCount(), q.ds().recordCount());
    for (int r = 0; r < own.rowCount(); ++r) {
        EXPECT_EQ(q.ds().valueAt(r, "nr_doc").asString(), own.value(r, 0).asString());
        EXPECT_EQ(q.ds().valueAt(r, "rest_de_incasat"), own.value(r, 1)) << own.value(r, 0).asString().toStdString();
    }
    // (the kept total put back as its sources have it, for the ledger check)
    db().execScript("alter table doc disable trigger user; "
                    "update doc set val_mon_inc_previz = 0 where tip_doc = 'FactCI' and nr_doc = '900'; "
                    "alter table doc enable trigger user");
    // "Editeaza" opens the invoice in the editor
    ASSERT_TRUE(q.ds().locate("nr_doc", Value("900")));
    q.editeaza();
    auto& ed = form<TfrmClientFacturiInterne_pg>();
    EXPECT_TRUE(ed.isVisible());
    EXPECT_EQ(ed.key().nrDoc, "900");
}

// After a search in the " Filtru " box, the row it leaves is drawn as
// current; clicked, "Editeaza" opens that invoice, not the one current before
// the search. When the search leaves no row, "Editeaza" says none is chosen.
TEST_F(FacturaStocTest, InvoiceSearchEditeazaOpensTheRowTheSearchLeft) {
    const QDate today = QDate::currentDate();
    invoice("EF0001", {{"Serviciu", "1", "100"}}, {}, today);
    invoice("RVZ0005", {{"Serviciu", "1", "200"}}, {}, today);
    auto& q = form<TfrmClientFacturiInterne_Cauta>();
    q.showForm();
    QCoreApplication::processEvents();
    QLineEdit* box = nullptr;
    for (QGroupBox* g : q.findChildren<QGroupBox*>())
        if (g->title() == " Filtru ") box = g->findChild<QLineEdit*>();
    ASSERT_NE(box, nullptr);
    q.setSearchColumn("nr_doc");
    ASSERT_TRUE(clickRow(q.gridWidget(), "nr_doc", "EF0001"));
    QTest::keyClicks(box, "RVZ0005");
    EXPECT_EQ(q.gridWidget().recordCounter(), "Inreg. 1 din 1");
    ASSERT_TRUE(clickRow(q.gridWidget(), "nr_doc", "RVZ0005"));
    ASSERT_TRUE(clickButton(q, "Editeaza"));
    auto& ed = form<TfrmClientFacturiInterne_pg>();
    EXPECT_TRUE(ed.isVisible());
    EXPECT_EQ(ed.key().nrDoc, "RVZ0005");
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("; ").toStdString();
    ed.close();

    // a search that leaves nothing: no invoice opens
    QTest::keyClicks(box, "X");
    EXPECT_EQ(q.gridWidget().recordCounter(), "Inreg. 0 din 0");
    ASSERT_TRUE(clickButton(q, "Editeaza"));
    EXPECT_FALSE(ed.isVisible());
    EXPECT_EQ(dialogs.messages, QStringList{"Nu ati ales nici un rand din lista!"});
}

// A line from the current stock (the "..." of scv), by the own company's
// lists: the lot's discount as the markup with the lot and its expiry, the
// discount of goods from delivery notes, the packages; then the policy price.
TEST_F(FacturaStocTest, LineFromStockByTheCompanyListsAsATable) {
    // (the receipt's line changed past the guard of operated documents, as the stock functions do)
    db().execScript(R"(
update articol set pret_vanz_lei = 20, conts_venit = '707', conta_venit = '707' where articol = 'Marfa';
begin;
select set_config('qir.stoc_operare', 'da', true);
update doc_poz set proc_discont_emitent = 5 where tip_doc = 'NIR' and nr_doc = 'R1';
commit;
)");
    lists[win::TfrmStoc_curent_map.className()] = [](Form& f) { return test::chooseRow("lot", "L1")(f); };
    // without the lot list: the stock by warehouse
    lists[win::TfrmStoc_curent_ma.className()] = [](Form& f) { return test::chooseRow("articol", "Marfa")(f); };
    struct Case {
        const char* name;
        QStringList companyLists;
        QString fel;
        const char *adaos, *disc, *lot, *pachete;
        QString message;
    };
    const std::vector<Case> cases{
        {"no list: the article, its accounts and the policy price", {}, "Intern", "", "", "", "", {}},
        {"the lot's discount as markup, with the lot",
         {"FactCI_stoc_rabat", "FactCI_stoc_pe_lot"},
         "Intern",
         "5",
         "",
         "L1",
         "",
         {}},
        {"goods from delivery notes: the lot's discount as the line's",
         {"FactCI_stoc_pe_lot"},
         "Marfa din aviz",
         "",
         "5",
         "",
         "",
         {}},
        {"packages unknown in the warehouse: told, the line kept",
         {"FactCI_pachete"},
         "Intern",
         "",
         "",
         "",
         "",
         "Nu s-a gasit nr_colete/loc_colet/week la articolul Marfa"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execCommand("delete from firma_lista where lista like 'FactCI_%'");
        for (const QString& l : c.companyLists)
            db().execCommand("insert into firma_lista (lista, cod_cci) values (:l, '123')", {{"l", l}});
        const QString nr = QString("K%1").arg(++n);
        invoice(nr, {});
        db().execCommand("update doc set tip_doc_fel = :f where tip_doc = 'FactCI' and nr_doc = :nr",
                         {{"f", c.fel}, {"nr", nr}});
        TfrmClientFacturiInterne_pg& w = open(nr);
        dialogs.messages.clear();
        w.newLine();
        w.pickFromStock();
        Dataset& l = w.lines();
        EXPECT_EQ(l.asString("articol"), "Marfa");
        EXPECT_EQ(l.value("pret").asDecimal(), D("20"));
        EXPECT_EQ(l.asString("conts_venit"), "707");
        EXPECT_EQ(l.asString("politica_pret_init"), "general");
        auto text = [&](const char* f) { return l.isNull(f) ? QString() : l.value(f).asString(); };
        EXPECT_EQ(l.isNull("proc_adaos") ? QString() : l.value("proc_adaos").asDecimal().normalized().toString(),
                  c.adaos);
        EXPECT_EQ(l.isNull("proc_discont_emitent")
                      ? QString()
                      : l.value("proc_discont_emitent").asDecimal().normalized().toString(),
                  c.disc);
        EXPECT_EQ(text("lot"), c.lot);
        EXPECT_EQ(QString(c.lot).isEmpty(), l.isNull("data_expirare"));
        EXPECT_EQ(dialogs.messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
        l.setValue("cant", D("1"));
        w.saveLine();
        EXPECT_EQ(count(QString("select count(*) from doc_poz where tip_doc = 'FactCI' and nr_doc = '%1'").arg(nr)), 1);
    }
    // the packages known in the warehouse: their count, place and week on the line
    db().execScript("begin; select set_config('qir.stoc_operare', 'da', true); "
                    "update doc_poz set nr_pachete = 3, locatie_magazie = 'R-1', magazie = 'S1' "
                    "where tip_doc = 'NIR' and nr_doc = 'R1'; commit;");
    invoice("K9", {});
    TfrmClientFacturiInterne_pg& w = open("K9");
    dialogs.messages.clear();
    w.newLine();
    w.pickFromStock();
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(w.lines().value("nr_pachete").asInt(), 3);
    EXPECT_EQ(w.lines().asString("locatie_magazie"), "R-1");
    EXPECT_EQ(w.lines().asString("detaliu_articol"), "44/2026");
    w.lines().cancel();
    // the stock window closed without "Ok": nothing on the line
    lists[win::TfrmStoc_curent_map.className()] = [](Form&) { return int(QDialog::Rejected); };
    lists[win::TfrmStoc_curent_ma.className()] = [](Form&) { return int(QDialog::Rejected); };
    w.newLine();
    w.pickFromStock();
    EXPECT_TRUE(w.lines().isNull("articol"));
    w.lines().cancel();
}

// ----------------------------------------------------------------- "Scad Stoc cu Oferta"

TEST_F(FacturaStocTest, OfferDischargeRefusalsWriteNothingThenTheOfferDischarges) {
    ts.profile().gDataCOContabilitate = QDate(2026, 10, 30);
    ts.profile().gDataBlocareClienti = QDate(2026, 10, 31);
    db().execCommand("insert into firma_lista (lista, cod_cci) values ('FactCI_rabat_NIR', '123')");
    db().execScript("insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) "
                    "values ('2026-11-01', 'AVZ_C', 'A9', 'S1', 'Lei', 1);");
    invoice("O1", {{"Marfa", "1", "50", "10"}}); // from a delivery note
    db().execCommand("select o_gen_link('2026-11-02', 'FactCI', 'O1', '2026-11-01', 'AVZ_C', 'A9')");
    invoice("O2", {{"Marfa", "1", "50", "10"}}, {}, QDate(2026, 10, 31)); // on the client lock date
    invoice("O3", {{"Marfa", "1", "50", "10"}});
    EXPECT_EQ(call("select o_stoc_scad('2026-11-02', 'FactCI', 'O3')"), ""); // operated in full
    invoice("O4", {{"Marfa", "1", "50", "10"}});
    stamp("O4", "data_anulare = now()");
    invoice("O5", {{"Marfa", "1", "50", "10"}}, {}, kData, {}); // no warehouse
    struct Case {
        const char* nr;
        QDate data;
        const char* text;
    };
    for (const Case& c :
         std::vector<Case>{{"O1", kData, "Se opereaza in stoc doar Avizul/Avizele din care provine Factura "},
                           {"O2", QDate(2026, 10, 31), "Data document anterioara perioadei contabile!"},
                           {"O3", kData, "Document operat total in stoc"},
                           {"O4", kData, "Document anulat, nu se opereaza in stoc"},
                           {"O5", kData, "Magazie necompletata, nu se opereaza in stoc"}}) {
        auto& w = open(c.nr, c.data);
        const long long takes = count("select count(*) from doc_poz_stoc");
        dialogs.messages.clear();
        w.runCommand("Scad Stoc cu Oferta");
        EXPECT_EQ(dialogs.messages, QStringList({c.text})) << c.nr;
        EXPECT_EQ(count(QString("select count(*) from doc_poz where nr_doc = '%1' and articol = 'RABAT'").arg(c.nr)), 0)
            << c.nr;
        EXPECT_EQ(count("select count(*) from doc_poz_stoc"), takes) << c.nr;
        EXPECT_FALSE(findWindow(win::TfrmOfertaStocFIFO_Pg)->isVisible()) << c.nr;
    }

    // dated on the accounting-closed day: accepted; the rebate line first, then the offer shown
    ts.profile().gDataCOContabilitate = kData;
    invoice("O6", {{"Marfa", "2", "50", "10"}});
    auto& w = open("O6");
    dialogs.messages.clear();
    w.runCommand("Scad Stoc cu Oferta");
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("|").toStdString();
    EXPECT_EQ(count("select count(*) from doc_poz where nr_doc = 'O6' and articol = 'RABAT'"), 1);
    auto& offer = static_cast<TfrmOfertaStocFIFO_Pg&>(*findWindow(win::TfrmOfertaStocFIFO_Pg));
    ASSERT_TRUE(offer.isVisible());
    EXPECT_TRUE(w.header().isNull("data_stoc")); // nothing taken before the operator's Ok
    // the operator takes both from L3 and L1 instead of the proposal
    Dataset& o = offer.dsOferta_FIFO();
    for (o.first(); !o.eof(); o.next()) {
        if (o.asString("articol") != "Marfa") continue;
        o.edit();
        const QString lot = o.asString("lot");
        o.setValue("cant_propusa", lot == "L3" || lot == "L1" ? D("1") : D("0"));
        o.post();
    }
    offer.cxButton1Click();
    EXPECT_EQ(dialogs.messages, QStringList({"S-a operat scaderea stocului "}));
    EXPECT_FALSE(w.header().isNull("data_stoc")); // the editor's header re-read by the offer
    EXPECT_TRUE(w.header().asBool("da_nu_scazut_total_stoc"));
    EXPECT_EQ(takes("O6", 1), QStringList({"R1/1=1", "R3/1=1"}));
    // operated in full now: refused, the rebate line not repeated
    dialogs.messages.clear();
    w.runCommand("Scad Stoc cu Oferta");
    EXPECT_EQ(dialogs.messages, QStringList({"Document operat total in stoc"}));
    EXPECT_EQ(count("select count(*) from doc_poz where nr_doc = 'O6' and articol = 'RABAT'"), 1);
}

// ----------------------------------------------------------------- "Stoc Curent" and the price-loss window

TEST_F(FacturaStocTest, CurrentStockOfTheLineArticleInTheInvoiceWarehouse) {
    db().execScript(R"(
update articol set pret_vanz_lei = 16, pret_amanunt = 20 where articol = 'Marfa';
insert into partener (partener) values ('Custode') on conflict do nothing;
insert into partener_punct_lucru (partener, partener_punct_lucru, magazie_pl) values ('Custode', 'PL1', 'D1');
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) values ('2026-11-01', 'NIR', 'RD', 'D1', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret) values ('2026-11-01', 'NIR', 'RD', 1, 'Marfa', 7, 12.4);
select o_stoc_scad('2026-11-01', 'NIR', 'RD');
)");
    auto rows = [](TfrmQZ_Stoc_Curent& q) {
        QStringList out;
        for (int r = 0; r < q.ds().recordCount(); ++r)
            out << QStringList{q.ds().valueAt(r, "magazie_sursa").asString(), q.ds().valueAt(r, "custodie").asString(),
                               q.ds().valueAt(r, "cant_sold").asDecimal().normalized().toString(),
                               q.ds().valueAt(r, "rabat").asString(), q.ds().valueAt(r, "val").asString()}
                       .join(' ');
        return out;
    };
    // without a destination: the source warehouse's lots (L1 10, L2 12, L3 9 against 16)
    invoice("Q1", {{"Marfa", "1", "20"}});
    auto& w = open("Q1");
    w.qzMenu("Stoc Curent");
    auto& q = static_cast<TfrmQZ_Stoc_Curent&>(*findWindow(win::TfrmQZ_Stoc_Curent));
    ASSERT_TRUE(q.isVisible());
    EXPECT_EQ(q.magazie(), "S1");
    QStringList s1 = rows(q);
    s1.sort();
    EXPECT_EQ(s1, QStringList({"S1  1 44 9", "S1  5 25 60", "S1  5 38 50"}));
    // with a destination: its lots, with the custody partner of that warehouse
    invoice("Q2", {{"Marfa", "1", "20"}}, "D1");
    open("Q2");
    w.qzMenu("Stoc Curent");
    EXPECT_EQ(rows(q), QStringList({"D1 Custode 7 23 87"}));
    // the article list's entry: every warehouse
    q.openOnArticle(Value("Marfa"));
    q.load();
    EXPECT_EQ(q.ds().recordCount(), 4);
    q.close();
}

TEST_F(FacturaStocTest, LossLinesJudgedByTheLotsTheLineTook) {
    // FIFO by lot: L1 (5 at 10) then L2 (1 at 12): the line's stock price is
    // their weighted 10.333333, above its 9
    invoice("L1", {{"Marfa", "6", "9"}, {"Serviciu", "1", "1"}});
    EXPECT_EQ(call("select o_stoc_scad('2026-11-02', 'FactCI', 'L1')"), "");
    EXPECT_EQ(
        db().scalar("select pnr from o_verif_pret_scadere_facturi_din_stoc('2026-11-02', 'FactCI', 'L1')").asInt(), 1);
    EXPECT_EQ(db().scalar("select string_agg(scv || ' ' || trim_scale(cant) || ' ' || trim_scale(pret_stoc) || ' ' "
                          "|| trim_scale(pierdere), ',') from tverif_facturi where session_key = qir_session_key()")
                  .asString(),
              "1 6 10.333333 8");
    // called again: the rows replaced, not added
    db().exec("select * from o_verif_pret_scadere_facturi_din_stoc('2026-11-02', 'FactCI', 'L1')");
    EXPECT_EQ(count("select count(*) from tverif_facturi"), 1);
    // an invoice above its lots: 0 and no rows of its own
    invoice("L2", {{"Marfa", "1", "30"}});
    EXPECT_EQ(call("select o_stoc_scad('2026-11-02', 'FactCI', 'L2')"), "");
    EXPECT_EQ(
        db().scalar("select pnr from o_verif_pret_scadere_facturi_din_stoc('2026-11-02', 'FactCI', 'L2')").asInt(), 0);
    EXPECT_EQ(count("select count(*) from tverif_facturi where nr_doc = 'L2'"), 0);
}

// ----------------------------------------------------------------- VAT documents and "Listare NIR"

TEST_F(FacturaStocTest, VatDocumentsOfACurrencyInvoiceIssuedOnceAndCancelled) {
    db().execScript(R"(
insert into moneda (moneda) values ('EUR') on conflict do nothing;
insert into articol (articol, um, proc_tva, da_nu_stocabil) values ('Marfa9', 'BUC', 9, false) on conflict do nothing;
)");
    invoice("T1", {{"Serviciu", "2", "10.5"}, {"Marfa9", "1", "3"}, {"Serviciu", "1", "1"}});
    db().execCommand("update doc_poz set proc_tva = 9 where nr_doc = 'T1' and articol = 'Marfa9'");
    db().execCommand("update doc set moneda = 'EUR', curs = 4.9731 where nr_doc = 'T1'");
    invoice("T2", {{"Serviciu", "1", "10"}}); // in lei
    const QString vatDocs = "select count(*) from doc where tip_doc = 'FactFI' and tip_doc_fel = 'TVA_valuta'";
    auto& w = open("T2");
    dialogs.messages.clear();
    w.runMenuItem("Emitere Documente pentru TVA");
    EXPECT_EQ(dialogs.messages, QStringList({"Nu s-a generat niciun document"}));
    // no VAT article yet: refused, nothing written
    open("T1");
    dialogs.messages.clear();
    w.runMenuItem("Emitere Documente pentru TVA");
    EXPECT_EQ(dialogs.messages,
              QStringList({"Articolul TVA nu exista in nomenclator", "Nu s-a generat niciun document"}));
    EXPECT_EQ(count(vatDocs), 0);
    db().execCommand("insert into articol (articol, um, proc_tva, da_nu_stocabil) values ('TVA', 'BUC', 0, false)");
    dialogs.messages.clear();
    w.runMenuItem("Emitere Documente pentru TVA");
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messageAt(0).startsWith("S-a generat documentul pentru TVA FactFI "))
        << dialogs.messageAt(0).toStdString();
    // one line per rate, the base in lei at the invoice's rate: 19% of 22 EUR, 9% of 3 EUR
    EXPECT_EQ(
        db().scalar(
                "select string_agg(trim_scale(p.proc_tva) || ':' || trim_scale(p.pret), ' ' order by p.proc_tva) "
                "from doc d join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc) "
                "where d.tip_doc_fel = 'TVA_valuta' and d.nr_doc_baza = 'T1' and d.moneda = 'Lei'")
            .asString(),
        "9:14.92 19:109.41");
    // a second issue is refused and writes nothing
    dialogs.messages.clear();
    w.runMenuItem("Emitere Documente pentru TVA");
    EXPECT_EQ(dialogs.messages, QStringList({"Documentele pentru TVA ale facturii au fost deja generate",
                                             "Nu s-a generat niciun document"}));
    EXPECT_EQ(count(vatDocs), 1);
    // a locked VAT document is not cancelled
    const QString nr = db().scalar("select nr_doc from doc where tip_doc_fel = 'TVA_valuta'").asString();
    db().execCommand("select o_actiuni_doc_ins('QIR', 'blocatG', '2026-11-02', 'FactFI', :nr)", {{"nr", nr}});
    dialogs.messages.clear();
    w.runMenuItem("Anulare Documente TVA");
    EXPECT_EQ(dialogs.messages, QStringList({QString("Documentul pentru TVA %1 este blocat, nu se anuleaza").arg(nr),
                                             "Nu s-a anulat niciun document"}));
    EXPECT_EQ(count(vatDocs), 1);
    db().execCommand("select o_actiuni_doc_ins('QIR', 'deblocatG', '2026-11-02', 'FactFI', :nr)", {{"nr", nr}});
    dialogs.messages.clear();
    w.runMenuItem("Anulare Documente TVA");
    EXPECT_EQ(dialogs.messages, QStringList({"S-au anulat documentele pentru TVA FactFI " + nr}));
    EXPECT_EQ(count(vatDocs), 0);
    dialogs.messages.clear();
    w.runMenuItem("Anulare Documente TVA");
    EXPECT_EQ(dialogs.messages, QStringList({"Nu s-a anulat niciun document"}));
    // "Listare NIR" reads and prints nothing; "Help" only says so
    const long long docs = count("select count(*) from doc");
    dialogs.messages.clear();
    w.runMenuItem("Listare NIR");
    w.runMenuItem("Help");
    EXPECT_EQ(dialogs.messages, QStringList({"Functie in curs de elaborare..."}));
    EXPECT_EQ(count("select count(*) from doc"), docs);
}

// ----------------------------------------------------------------- guarantees, subcontractors, transport, markup

TEST_F(FacturaStocTest, GuaranteeVatFollowsTheRateAndTheAmount) {
    struct Case {
        const char *amount, *rate, *vat;
    };
    for (const Case& c : std::vector<Case>{{"119", "19", "19"},
                                           {"100", "0", "0"},
                                           {"10.9", "9", "0.9"},
                                           {"0.105", "0", "0"},
                                           {"1.07", "7", "0.07"},
                                           {"2.5", "25", "0.5"},
                                           {"0.21", "5", "0.01"}}) // 0.01 exactly: 0.21 x 5 / 105
        EXPECT_EQ(guaranteeVat(D(c.amount), D(c.rate)), D(c.vat)) << c.amount << " " << c.rate;
    // half to even: 0.0125 -> 0.01, 0.0375 -> 0.04
    EXPECT_EQ(guaranteeVat(D("0.2625"), D("5")), D("0.01"));
    EXPECT_EQ(guaranteeVat(D("0.7875"), D("5")), D("0.04"));

    invoice("G1", {{"Serviciu", "1", "100"}});
    auto& w = open("G1");
    w.runMenuItem("Garantii (Garantii blocate in cont)");
    auto& g = form<TfrmGarantie>();
    ASSERT_TRUE(g.isVisible());
    EXPECT_EQ(g.totalText(), "0");
    Dataset& r = g.dsScadentaGar();
    r.append();
    r.setValue("data_scadenta_gar", QDate(2027, 1, 1));
    r.setValue("val_mon_gar", D("119"));
    EXPECT_TRUE(r.isNull("val_mon_gar_tva")); // no rate yet
    r.setValue("proc_tva", D("19"));
    EXPECT_EQ(r.value("val_mon_gar_tva").asDecimal(), D("19"));
    r.setValue("val_mon_gar", D("59.5")); // the amount changed: the VAT again at the rate
    EXPECT_EQ(r.value("val_mon_gar_tva").asDecimal(), D("9.5"));
    r.setValue("proc_tva", D("0"));
    EXPECT_EQ(r.value("val_mon_gar_tva").asDecimal(), D("0"));
    r.post();
    EXPECT_EQ(db().scalar("select trim_scale(val_mon_gar) || '/' || trim_scale(val_mon_gar_tva) from doc_scadenta_gar "
                          "where nr_doc = 'G1' and tip_doc = 'FactCI'")
                  .asString(),
              "59.5/0");
    g.close();
}

TEST_F(FacturaStocTest, SubcontractorTotalsFollowEveryPostedRow) {
    db().execScript("insert into partener (partener) values ('Sub A'), ('Sub B') on conflict do nothing;");
    invoice("S1", {{"Serviciu", "1", "1000"}});
    auto& w = open("S1");
    w.runMenuItem("Subcontractare");
    auto& s = form<TfrmDoc_Subcontractor>();
    ASSERT_TRUE(s.isVisible());
    EXPECT_EQ(s.totalText("ValoareDoc"), "1190.00");
    EXPECT_EQ(s.totalText("SubContractare"), "0.00 / 0.00 / 0.00");
    Dataset& sub = s.dsSubcontractor();
    sub.append();
    sub.setValue("subcontractor", "Sub A");
    sub.setValue("val", D("300"));
    sub.post();
    EXPECT_EQ(sub.asString("emitent"), "QIR"); // the invoice's issuer
    EXPECT_EQ(s.totalText("Proiectare"), "890.00 / 0.00 / 890.00");
    EXPECT_EQ(s.totalText("SubContractare"), "300.00 / 0.00 / 300.00");
    Dataset& pl = s.dsPlata();
    pl.append();
    pl.setValue("data_programare_plata", QDate(2026, 12, 1));
    pl.setValue("val", D("120"));
    pl.post();
    EXPECT_EQ(s.totalText("SubContractare"), "300.00 / 120.00 / 180.00");
    EXPECT_EQ(s.totalText("Proiectare"), "890.00 / -120.00 / 1010.00");
    // the partner list hands over a subcontractor
    sub.append();
    lists[win::TfrmPartener.className()] = [](Form&) { return int(QDialog::Rejected); };
    EXPECT_FALSE(s.pickSubcontractor());
    sub.cancel();
    s.close();
}

TEST_F(FacturaStocTest, TransportDetailsAndMarkupOfTheInvoiceLines) {
    db().execScript(
        "update articol set greutate_neta = 1.5, greutate_bruta = 2, volum_colet = 0.25 where articol = 'Marfa';");
    invoice("D1", {{"Marfa", "4", "20"}, {"Serviciu", "1", "5"}});
    EXPECT_EQ(call("select o_stoc_scad('2026-11-02', 'FactCI', 'D1')"), "");
    auto& w = open("D1");
    w.runMenuItem("Detalii factura");
    auto& t = form<TfrmDetaliiTransport>();
    ASSERT_TRUE(t.isVisible());
    EXPECT_EQ(t.data_doc, "02.11.2026");
    ASSERT_EQ(t.ds().recordCount(), 2);
    EXPECT_EQ(t.ds().valueAt(0, "total_greutate_bruta").asDecimal(), D("8"));
    EXPECT_TRUE(t.ds().valueAt(1, "total_greutate_bruta").isNull()); // no weights: empty
    EXPECT_EQ(t.grid().footerSummaries().size(), 3);
    t.close();
    // the markup: each lot of Marfa (L1 5 at 10 first), the service once at its whole quantity
    w.runMenuItem("Adaos comercial");
    auto& a = form<TfrmAdaosFactCI>();
    ASSERT_TRUE(a.ds().isActive());
    QStringList rows;
    for (int r = 0; r < a.ds().recordCount(); ++r)
        rows << QStringList{a.ds().valueAt(r, "articol").asString(),
                            a.ds().valueAt(r, "cant").asDecimal().normalized().toString(),
                            a.ds().valueAt(r, "valoare_vinzare").asString(),
                            a.ds().valueAt(r, "valoare_intrare").asString(),
                            a.ds().valueAt(r, "valoare_adaos").asString(),
                            a.ds().valueAt(r, "proc_adaos").asDecimal().normalized().toString()}
                    .join(' ');
    EXPECT_EQ(rows.filter("Serviciu"), QStringList({"Serviciu 1 5.00 0.00 0.00 1"}));
    EXPECT_EQ(rows.filter("Marfa").size(), count("select count(*) from doc_poz_stoc where nr_doc_e = 'D1'"));
    a.close();
}

TEST_F(FacturaStocTest, ReservationKindsEditableOnlyWithTheWorkPointRight) {
    // the kinds and the modes of the demo rows: "Vapor" is no longer used
    db().execScript("delete from to_do_list_tip_op_rezervare; "
                    "insert into to_do_list_tip_op_rezervare (operatie, scv, to_do_list_mod_transport) "
                    "values ('Bilet', 1, 'Avion');");
    auto& k = form<TfrmToDoListTipOpRezervare>();
    for (bool right : {false, true}) {
        ts.profile().gDaNuSchimbarePL = right;
        lists[win::TfrmToDoListTipOpRezervare.className()] = test::chooseRow("operatie", "Bilet");
        const std::optional<PickedRow> row = pick({win::TfrmToDoListTipOpRezervare});
        ASSERT_TRUE(row);
        EXPECT_EQ(row->value("operatie").asString(), "Bilet");
        EXPECT_EQ(k.gridWidget().isReadOnly(), !right);
        EXPECT_EQ(k.gridWidget().grid().column(QStringLiteral("to_do_list_mod_transport"))->items,
                  QStringList({"Autocar", "Avion", "Tren"}));
    }
    lists[win::TfrmToDoListTipOpRezervare.className()] = test::closeWithoutChoosing();
    EXPECT_FALSE(pick({win::TfrmToDoListTipOpRezervare}));
}

// ----------------------------------------------------------------- price policy, scanning, mobile terminals

// The policy window lists the lines of the invoice open in the editor (not of
// another one) with the charged price beside the policy's values, and the
// invoice's applied discount; shown non-modally and re-read for the next invoice.
TEST_F(FacturaStocTest, PricePolicyDifferencesListTheEditorsInvoice) {
    invoice("PP1", {{"Marfa", "2", "18"}, {"Serviciu", "1", "5"}});
    invoice("PP2", {{"Marfa", "1", "20"}});
    // PP1: Marfa sold under its policy price (20 less 10%), the service at its policy price
    db().execScript(
        "update doc_poz set pret_vanz_lei_initial = 20, pret_fara_adaos_lei_init = 12, proc_dealer_init = 40, "
        "proc_discount_init = 10 where nr_doc = 'PP1' and articol = 'Marfa'; "
        "update doc_poz set pret_vanz_lei_initial = 5, pret_fara_adaos_lei_init = 4, proc_dealer_init = 25, "
        "proc_discount_init = 0 where nr_doc = 'PP1' and articol = 'Serviciu'; "
        "update doc_poz set pret_vanz_lei_initial = 20, pret_fara_adaos_lei_init = 12, proc_dealer_init = 40, "
        "proc_discount_init = 0 where nr_doc = 'PP2'; "
        "update doc set proc_discount_aplicat = 7.5 where nr_doc = 'PP1'; "
        "update doc set proc_discount_aplicat = 0 where nr_doc = 'PP2';");
    auto rows = [](TQueryWindow& q) {
        QStringList out;
        for (int r = 0; r < q.ds().recordCount(); ++r) {
            QStringList f;
            for (const char* c : {"scv", "articol", "pret", "pret_vanz_lei_initial", "pret_fara_adaos_lei_init",
                                  "proc_dealer_init", "proc_discount_init", "proc_discount_aplicat"}) {
                const Value v = q.ds().valueAt(r, QString::fromLatin1(c));
                f << (v.isNull()                    ? QStringLiteral("-")
                      : v.type() == FieldType::Text ? v.asString()
                                                    : v.asDecimal().normalized().toString());
            }
            out << f.join(' ');
        }
        return out;
    };
    auto& w = open("PP1");
    modalsShown.clear();
    ASSERT_TRUE(w.runMenuItem("Verificare diferente politica de pret"));
    auto& p = form<TfrmDiferentePoliticaPret>();
    ASSERT_TRUE(p.isVisible());
    EXPECT_TRUE(modalsShown.isEmpty()); // non-modal
    EXPECT_TRUE(p.gridWidget().isReadOnly());
    EXPECT_EQ(rows(p), QStringList({"1 Marfa 18 20 12 40 10 7.5", "2 Serviciu 5 5 4 25 0 7.5"}));
    // the grid's captions
    struct Cap {
        const char *field, *caption;
    };
    for (const Cap& c : std::vector<Cap>{{"pret_vanz_lei_initial", "pret_vanz_initial"},
                                         {"pret_fara_adaos_lei_init", "pret_intrare"},
                                         {"proc_dealer_init", "adaos"},
                                         {"proc_discount_init", "discount"},
                                         {"proc_discount_aplicat", "Discount Factura"}}) {
        const grid::GridColumn* col = p.grid().column(QString::fromLatin1(c.field));
        ASSERT_NE(col, nullptr) << c.field;
        EXPECT_EQ(col->caption, QString::fromLatin1(c.caption)) << c.field;
    }
    // the next invoice, with the window still open: only its own line
    auto& w2 = open("PP2");
    ASSERT_TRUE(w2.runMenuItem("Verificare diferente politica de pret"));
    EXPECT_EQ(rows(p), QStringList({"1 Marfa 20 20 12 40 0 0"}));
    p.close();
    // a menu entry: refused while the header is being edited
    w2.header().edit();
    dialogs.messages.clear();
    w2.runMenuItem("Verificare diferente politica de pret");
    EXPECT_FALSE(p.isVisible());
    EXPECT_EQ(dialogs.messages.count("Tastati Commit sau RollBack"), 1);
    w2.cancelHeader();
}

// "Incepe" stamps the scanning start once, with today's date, leaving the save
// to the operator; a start already set is kept and the header stays as it was.
TEST_F(FacturaStocTest, ScanningStartSetOnceAndSavedByTheOperator) {
    invoice("SC1", {{"Marfa", "1", "20"}});
    invoice("SC2", {{"Marfa", "1", "20"}});
    db().execScript("update doc set data_incepe_scanare = '2026-11-01 08:30' where nr_doc = 'SC2';");
    struct Case {
        const char* nr;
        bool stamped;
        const char* before;
    };
    for (const Case& c : std::vector<Case>{{"SC1", true, ""}, {"SC2", false, "2026-11-01 08:30:00"}}) {
        SCOPED_TRACE(c.nr);
        auto& w = open(c.nr);
        ASSERT_FALSE(w.header().isEditing());
        EXPECT_TRUE(w.runCommand("Incepe"));
        EXPECT_EQ(w.header().isEditing(), c.stamped);
        if (c.stamped) {
            EXPECT_EQ(w.header().asDateTime("data_incepe_scanare").date(), QDate::currentDate());
            // nothing written before the operator saves
            EXPECT_EQ(fci(c.nr, "data_incepe_scanare"), "");
            w.saveHeader();
            EXPECT_FALSE(w.header().isEditing());
            EXPECT_EQ(
                db().scalar("select data_incepe_scanare::date = current_date and data_incepe_scanare::time = '00:00' "
                            "from doc where tip_doc = 'FactCI' and nr_doc = :nr",
                            {{"nr", c.nr}})
                    .asBool(),
                true);
            // a second "Incepe" keeps the first start
            EXPECT_TRUE(w.runCommand("Incepe"));
            EXPECT_FALSE(w.header().isEditing());
        } else {
            EXPECT_EQ(w.header().asDateTime("data_incepe_scanare"), QDateTime(QDate(2026, 11, 1), QTime(8, 30)));
            EXPECT_EQ(db().scalar("select to_char(data_incepe_scanare, 'YYYY-MM-DD HH24:MI:SS') from doc "
                                  "where tip_doc = 'FactCI' and nr_doc = :nr",
                                  {{"nr", c.nr}})
                          .asString(),
                      c.before);
        }
    }
    // with the header already being edited, the stamp joins that edit
    db().execScript("update doc set data_incepe_scanare = null where nr_doc = 'SC2';");
    auto& w = open("SC2");
    w.header().edit();
    w.header().setValue("conditii_plata", QStringLiteral("OP"));
    EXPECT_TRUE(w.runCommand("Incepe"));
    ASSERT_TRUE(w.header().isEditing());
    EXPECT_EQ(w.header().asString("conditii_plata"), "OP");
    EXPECT_EQ(w.header().asDateTime("data_incepe_scanare").date(), QDate::currentDate());
    w.cancelHeader();
}

// "Verif cu Terminale Mobile" opens the mobile-terminal check modally on the
// invoice: its key, its lines against the scans of the invoice.
TEST_F(FacturaStocTest, MobileTerminalCheckOpensOnTheInvoice) {
    invoice("TM1", {{"Marfa", "3", "20"}});
    invoice("TM2", {{"Marfa", "7", "20"}});
    db().execScript("update articol set cod_bare = '5940000000017' where articol = 'Marfa';");
    db().execCommand("insert into doc_poz_marfa_tm (data_doc, tip_doc, nr_doc, cod_bare, cant, emitent, id_terminal) "
                     "values (:d, 'FactCI', 'TM1', '5940000000017', 2, 'QIR', 'T1')",
                     {{"d", kData}});
    QString seen;
    int shown = 0;
    lists[win::TfrmVerifStocTerminaleMobile.className()] = [&](Form& f) {
        auto& m = static_cast<TfrmVerifStocTerminaleMobile&>(f);
        ++shown;
        seen = m.pDataDoc.toString(Qt::ISODate) + " " + m.pTipDoc + " " + m.pNrDoc + ":";
        Dataset& d = m.dsVerifStocTerminaleMobile();
        for (int r = 0; r < d.recordCount(); ++r)
            seen += " " + d.valueAt(r, "articol").asString() + " " +
                    d.valueAt(r, "cant").asDecimal().normalized().toString() + "/" +
                    d.valueAt(r, "cant_scanata").asDecimal().normalized().toString();
        seen += QString(" scans %1").arg(m.dsDocPozMarfaTM().recordCount());
        return int(QDialog::Accepted);
    };
    auto& w = open("TM1");
    modalsShown.clear();
    // not a guarded command: it opens while the header is being edited
    w.header().edit();
    EXPECT_TRUE(w.runCommand("Verif cu Terminale Mobile"));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(modalsShown, QStringList({win::TfrmVerifStocTerminaleMobile.className()}));
    EXPECT_EQ(seen, "2026-11-02 FactCI TM1: Marfa 3/2 scans 1");
    w.cancelHeader();
    // the next invoice: the window re-opened on it
    auto& w2 = open("TM2");
    EXPECT_TRUE(w2.runCommand("Verif cu Terminale Mobile"));
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(seen, "2026-11-02 FactCI TM2: Marfa 7/0 scans 0");
    EXPECT_EQ(fci("TM1", "data_stoc"), ""); // nothing operated
}

} // namespace

// The markup of an invoice is that of the lots it took out: before the
// invoice is operated in stock both editors refuse it and open nothing.
TEST_F(FacturaStocTest, MarkupRefusedUntilTheInvoiceIsOperated) {
    invoice("M1", {{"Marfa", "2", "20"}});
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "older" : "newer");
        TfrmClientFacturiInterne_pg& w =
            older ? static_cast<TfrmClientFacturiInterne_pg&>(form<TfrmClientFacturiInterne>())
                  : form<TfrmClientFacturiInterne_pg>();
        w.show({kData, "FactCI", "M1"}, OpenMode::Modeless);
        if (auto* a = existingForm<TfrmAdaosFactCI>()) a->close();
        dialogs.messages.clear();
        w.runMenuItem("Adaos comercial");
        EXPECT_EQ(dialogs.messages, QStringList({"Document neoperat in stoc"}));
        auto* a = existingForm<TfrmAdaosFactCI>();
        EXPECT_TRUE(!a || !a->isVisible());
        w.close();
    }
    EXPECT_EQ(call("select o_stoc_scad('2026-11-02', 'FactCI', 'M1')"), "");
    auto& w = open("M1");
    dialogs.messages.clear();
    w.runMenuItem("Adaos comercial");
    EXPECT_TRUE(dialogs.messages.isEmpty());
    auto& a = form<TfrmAdaosFactCI>();
    EXPECT_TRUE(a.isVisible());
    ASSERT_TRUE(a.ds().isActive());
    EXPECT_GT(a.ds().recordCount(), 0);
    a.close();
    w.close();
}

// The invoice editor at the sizes the program runs at: the print group's
// template list and its "Catre :" row whole inside the group, and every other
// part of the editor whole inside its parent, none over another.
TEST_F(FacturaStocTest, ThePrintGroupAndTheEditorLieWholeAndApart) {
    db().execScript("update partener set email_adr = 'client@exemplu.ro' where partener = 'Client General';");
    invoice("G1", {{"Serviciu", "1", "5"}});
    auto& w = open("G1");
    auto* print = w.findChild<QGroupBox*>("cxGroupBox_Print");
    auto* catre = w.findChild<QLineEdit*>("cxTextEdit_Catre");
    ASSERT_TRUE(print && catre);
    for (const QSize size : {QSize(1600, 1000), QSize(1280, 800)}) {
        SCOPED_TRACE(size.width());
        w.resize(size);
        QApplication::processEvents();
        EXPECT_TRUE(catre->isVisible());
        EXPECT_TRUE(print->rect().contains(catre->geometry())) << "the \"Catre :\" row passes the group's edge";
        const QStringList faults = test::layoutFaults(w);
        EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    }
    test::keepScreenshot(w, QStringLiteral("invoice_editor"));
    // the check reaches into the scrolled header: a box left out of the
    // header's layout lies over the boxes and is named
    auto* header = w.findChild<QWidget*>("pnlDoc");
    ASSERT_NE(header, nullptr);
    auto* stray = new QLineEdit(header);
    stray->setObjectName("edStray");
    stray->show();
    QApplication::processEvents();
    EXPECT_TRUE(test::layoutFaults(w).join('\n').contains("QLineEdit edStray"))
        << test::layoutFaults(w).join('\n').toStdString();
    delete stray;
    w.close();
}

// "VerifScadStoc" of both editors: refused on an invoice not operated in
// stock; on an operated one the price check always shows its window, with
// its message only when a line is sold below the price of its lots.
TEST_F(FacturaStocTest, VerifScadStocRefusesAnUnoperatedInvoiceAndShowsTheCheckOfAnOperatedOne) {
    invoice("V1", {{"Marfa", "1", "20"}});
    invoice("V2", {{"Marfa", "1", "50"}});
    invoice("V3", {{"Marfa", "1", "5"}});
    for (const char* nr : {"V2", "V3"})
        ASSERT_EQ(call(QString("select o_stoc_scad('2026-11-02', 'FactCI', '%1')").arg(nr)), "") << nr;
    struct Case {
        const char* nr;
        QStringList messages;
        int rows; // of the check's window; -1: not shown
    };
    const std::vector<Case> cases = {
        {"V1", {"Factura nu este operata in STOC ! "}, -1},
        {"V2", {}, 1},
        {"V3", {"Aveti articole cu preturi sub/la pretul de stoc (diferenta_pret<0)! "}, 1},
    };
    for (const bool older : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(older ? "older " : "newer ") + c.nr);
            if (Form* check = findWindow(win::TfrmVerifScadStoc)) check->hide();
            TfrmClientFacturiInterne_pg& w =
                older ? static_cast<TfrmClientFacturiInterne_pg&>(form<TfrmClientFacturiInterne>())
                      : form<TfrmClientFacturiInterne_pg>();
            w.show({kData, "FactCI", c.nr}, OpenMode::Modeless);
            dialogs.messages.clear();
            ASSERT_TRUE(w.runCommand("VerifScadStoc"));
            EXPECT_EQ(dialogs.messages, c.messages);
            auto* check = static_cast<TfrmVerifScadStoc*>(findWindow(win::TfrmVerifScadStoc));
            EXPECT_EQ(check && check->isVisible(), c.rows >= 0);
            if (c.rows >= 0 && check) EXPECT_EQ(check->ds().recordCount(), c.rows);
            w.close();
        }
}

// The various collections' button refuses unsaved invoice edits in its own
// words after the guard's; the collections of the menu only with the
// guard's; none opens its window, the edit stays.
TEST_F(FacturaStocTest, VariousCollectionsRefuseUnsavedInvoiceEditsInTheirOwnWords) {
    invoice("G1", {{"Serviciu", "1", "50"}});
    const QString guardText = "Tastati Commit sau RollBack";
    const QString own = "Acceptati/Refuzati intai modificarile de pe factura!";
    struct Case {
        bool older;
        const char* caption;
        bool button; // the button, else the menu's entry
        bool line; // the pending edit: a line, else the header
        QStringList messages;
    };
    const std::vector<Case> cases = {
        {false, "Diverse Incasari", true, false, {guardText, own}},
        {false, "Diverse Incasari", true, true, {guardText, own}},
        {true, "DiverseIncasari", true, false, {guardText, own}},
        {true, "DiverseIncasari", true, true, {guardText, own}},
        {false, "Diverse Incasari", false, true, {guardText}},
        {true, "Chitante", false, false, {guardText}},
    };
    QStringList modals;
    Form::setModalHandler([&modals](Form& f) {
        modals << f.objectName();
        return int(QDialog::Rejected);
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.older ? "older " : "newer ") + c.caption + (c.button ? " button" : " menu") +
                     (c.line ? " line" : " header"));
        TfrmClientFacturiInterne_pg& w =
            c.older ? static_cast<TfrmClientFacturiInterne_pg&>(form<TfrmClientFacturiInterne>())
                    : form<TfrmClientFacturiInterne_pg>();
        w.show({kData, "FactCI", "G1"}, OpenMode::Modeless);
        Dataset& d = c.line ? w.lines() : w.header();
        d.edit();
        d.setValue(c.line ? "detaliu_articol" : "obs_txt", "in lucru");
        dialogs.messages.clear();
        modals.clear();
        ASSERT_TRUE(c.button ? w.runCommand(c.caption) : w.runMenuItem(c.caption));
        EXPECT_EQ(dialogs.messages, c.messages);
        EXPECT_TRUE(modals.isEmpty()) << modals.join('|').toStdString();
        EXPECT_TRUE(d.isEditing()); // the edit kept
        d.cancel();
        w.close();
    }
    // over saved rows the button opens the regularisation window, waiting for it
    auto& w = form<TfrmClientFacturiInterne_pg>();
    w.show({kData, "FactCI", "G1"}, OpenMode::Modeless);
    dialogs.messages.clear();
    modals.clear();
    ASSERT_TRUE(w.runCommand("Diverse Incasari"));
    EXPECT_EQ(modals.size(), 1) << dialogs.messages.join('|').toStdString();
    Form::setModalHandler(nullptr);
    w.close();
    EXPECT_EQ(fci("G1", "obs_txt"), "");
}

// The older editor's header: the banks and currency, and the dispatch, each
// in its titled box; its print group under its own title.
TEST_F(FacturaStocTest, OlderEditorsHeaderBoxesAndPrintGroup) {
    auto& v = form<TfrmClientFacturiInterne>();
    const struct {
        const char* title;
        QStringList fields;
    } boxes[] = {{" Banci/Conturi/Moneda ", {"banca_eu", "cont_banca_eu", "banca", "cont_banca", "moneda", "curs"}},
                 {" Date privind expeditia ",
                  {"delegat_nume", "delegat_ci_serie", "delegat_ci_nr", "delegat_ci_eliberat", "data_expediere",
                   "transport_mijloc", "transport_nr"}}};
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.title);
        QGroupBox* box = nullptr;
        for (QGroupBox* g : v.headerPanel()->findChildren<QGroupBox*>())
            if (g->title() == b.title) box = g;
        ASSERT_TRUE(box);
        for (const QString& f : b.fields) {
            QWidget* ed = v.headerEditor(f);
            ASSERT_TRUE(ed) << f.toStdString();
            EXPECT_TRUE(box->isAncestorOf(ed)) << f.toStdString();
        }
        EXPECT_FALSE(box->isAncestorOf(v.headerEditor("partener")));
    }
    auto* print = v.findChild<QGroupBox*>("cxGroupBox_Print");
    ASSERT_TRUE(print);
    EXPECT_EQ(print->title(), " FactCI (JavaWebService) ");
    // the newer editor keeps its print group's title and a flat header
    auto& n = form<TfrmClientFacturiInterne_pg>();
    EXPECT_EQ(n.findChild<QGroupBox*>("cxGroupBox_Print")->title(), "FactCI (WebService) ");
    for (QGroupBox* g : n.headerPanel()->findChildren<QGroupBox*>()) EXPECT_NE(g->title(), " Banci/Conturi/Moneda ");
}

// The marks that follow the header and the captions of each editor.
TEST_F(FacturaStocTest, HeaderMarksAndTheCaptionsOfEachEditor) {
    db().execScript("update partener set email_adr = 'client@exemplu.ro' where partener = 'Client General';");
    invoice("T1", {{"Serviciu", "1", "5"}});
    invoice("T2", {{"Serviciu", "1", "5"}});
    db().execScript("update doc set da_nu_tva_la_incasare = true where tip_doc = 'FactCI' and nr_doc = 'T1';");
    auto& w = open("T1");
    QLabel* tva = w.tvaLaIncasareLabel();
    ASSERT_NE(tva, nullptr);
    EXPECT_EQ(tva->text(), "Factura cu TVA la incasare");
    EXPECT_FALSE(tva->isHidden());
    auto* catre = w.findChild<QLineEdit*>("cxTextEdit_Catre");
    ASSERT_NE(catre, nullptr);
    EXPECT_EQ(catre->text(), "client@exemplu.ro");
    EXPECT_TRUE(catre->isReadOnly());
    QStringList labels;
    for (QLabel* l : w.findChildren<QLabel*>()) labels << l->text();
    EXPECT_TRUE(labels.contains("Catre :"));
    // another invoice without VAT on collection hides it; saving the flag shows it again
    w.show({kData, "FactCI", "T2"}, OpenMode::Modeless);
    EXPECT_TRUE(tva->isHidden());
    w.header().edit();
    w.header().setValue("da_nu_tva_la_incasare", true);
    w.saveHeader();
    EXPECT_FALSE(tva->isHidden());
    w.close();

    // the newer editor's buttons, and the older editor's own captions for the same commands
    const QStringList newer = w.commandCaptions();
    for (const char* c : {"ExtragTVA", "Print", "Scad Stoc cu Oferta", "Scanari"}) EXPECT_TRUE(newer.contains(c)) << c;
    auto& v = form<TfrmClientFacturiInterne>();
    const QStringList older = v.commandCaptions();
    for (const char* c : {"ExtragereTVA", "Print Factura", "ScadStocOferta", "Scanari"})
        EXPECT_TRUE(older.contains(c)) << c;
    for (const char* c : {"ExtragTVA", "Scad Stoc cu Oferta"}) EXPECT_FALSE(older.contains(c)) << c;
    // "ExtragereTVA" runs the extraction of the older editor
    v.show({kData, "FactCI", "T2"}, OpenMode::Modeless);
    dialogs.messages.clear();
    ASSERT_TRUE(v.runCommand("ExtragereTVA"));
    EXPECT_FALSE(fci("T2", "data_extragere_tva").isEmpty());
    ASSERT_TRUE(v.runCommand("ExtragereTVA"));
    ASSERT_FALSE(dialogs.messages.isEmpty());
    EXPECT_TRUE(dialogs.lastMessage().startsWith("TVA extras deja la data "))
        << dialogs.lastMessage().toStdString();
    v.close();
    // "Scanari" opens the mobile-terminal scans of the invoice
    auto& n = open("T2");
    QStringList modals;
    Form::setModalHandler([&modals](Form& f) {
        modals << f.objectName();
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(n.runCommand("Scanari"));
    Form::setModalHandler(nullptr);
    auto& sc = form<TfrmVerifStocTerminaleMobile>();
    EXPECT_EQ(modals, QStringList({sc.objectName()}));
    EXPECT_EQ(sc.pTipDoc + " " + sc.pNrDoc, "FactCI T2");
    // "Validare PAD": the portable-scanner check of the invoice, beside the editor (not modal)
    auto& pad = form<TfrmValidareScaner_PAD>();
    modals.clear();
    Form::setModalHandler([&modals](Form& f) {
        modals << f.objectName();
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(n.runCommand("Validare PAD"));
    EXPECT_TRUE(modals.isEmpty()) << modals.join(", ").toStdString();
    EXPECT_TRUE(pad.isVisible());
    EXPECT_EQ(pad.nir().tipDoc + " " + pad.nir().nrDoc, "FactCI T2");
    EXPECT_EQ(pad.nir().dataDoc, kData);
    auto* nrBox = pad.findChild<QLineEdit*>("edNrDoc");
    ASSERT_NE(nrBox, nullptr);
    EXPECT_EQ(nrBox->text(), "T2");
    pad.close();
    n.close();
    // the older editor offers it too, on its own invoice
    ASSERT_TRUE(older.contains("Validare PAD"));
    v.show({kData, "FactCI", "T1"}, OpenMode::Modeless);
    ASSERT_TRUE(v.runCommand("Validare PAD"));
    Form::setModalHandler(nullptr);
    EXPECT_TRUE(pad.isVisible());
    EXPECT_EQ(pad.nir().nrDoc, "T1");
    EXPECT_EQ(nrBox->text(), "T1");
    pad.close();
    v.close();
    // the look-up of the black invoices a red one reduces
    EXPECT_EQ(form<TfrmDoc_LookUp_pg>().windowTitle(), "Facturi in negru disponibile");
}
