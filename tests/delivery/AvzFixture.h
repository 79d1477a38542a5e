/*
 * Seeds each test's data, then offers short helpers that write documents straight to the database
 * and read the stored results back. A test usually calls receipt() to bring stock in, note() to
 * write an undischarged note, open() to run the editor's commands on it, then takes() and
 * operated() to see what was stored. The company lists and the report runner are static state that
 * outlives a test, so both ends of the fixture take care of it.
 */
#pragma once
// The fixture of the delivery-note tests: the demo's articles, partners,
// warehouses and posting rule for the note, operated receipts and notes
// written directly, and the editors opened on a note. Every test ends with
// the ledger check (DocDbTest).
#include "documents/DocFixture.h"
#include "delivery/FrmAVZ_C.h"
#include "support/PickRoad.h"
#include "support/WindowFixture.h"
#include <QDateTime>

namespace qir::test {
// headAvz() spells this date out as text, so the two change together. Receipts are dated a day
// earlier, so their stock is there when the note is discharged.
const QDate kData(2026, 11, 2);
const QDate kIntrare(2026, 11, 1);
inline Decimal D(const char* s) { return Decimal::parse(QString::fromLatin1(s)); }

class AvzTest : public WindowTest<DocDbTest> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ts.profile().gDaNuSchimbarePL = true;
        ts.profile().gMagazieSursaDefault = "S1";
        // Tests switch a company feature on by listing RO123, the code the script below gives to
        // the own company.
        AvzCompanyLists::get() = {};
        // "On conflict do nothing" keeps a row that already exists, so the updates force the
        // values the tests count on. S1A lies under S1, which lets a note of S1 take a lot from
        // it. Client Gol has the 'client' policy but no prices.
        db().execScript(R"(
insert into magazie (magazie, den_magazie, magazie_sup) values ('S1', 'Sursa', null), ('S1A', 'Sub sursa', 'S1'),
  ('S2', 'Alta', null) on conflict do nothing;
update articol set um = 'BUC', proc_tva = 19, pret_vanz_lei = 25, da_nu_stocabil = true, conts_cump = '371',
       conta_cump = '371', conts_chelt = '607', conta_chelt = '607', conts_venit = '707', conta_venit = '707'
 where articol in ('A', 'B');
insert into articol (articol, um, proc_tva, pret_vanz_lei, da_nu_stocabil) values ('RABAT', 'BUC', 19, 0, false)
on conflict do nothing;
insert into partener (partener, politica_pret) values ('Client Avz', null), ('Client Stoc', 'clprstoc'),
  ('Client Negociat', 'client'), ('Client Gol', 'client') on conflict do nothing;
update partener set politica_pret = null where partener = 'Client Avz';
insert into partener_articol (partener, articol, moneda, pret_la_client_lei, cod_art_la_client, cod_bare)
values ('Client Negociat', 'A', 'Lei', 21.5, 'CA', '99');
insert into regula_contare (tip_doc, moneda, conts_doc, conta_doc, conts_doc_tva, conta_doc_tva)
values ('AVZ_C', 'Lei', '4111', '4111', '4428', '4428') on conflict (tip_doc, moneda) do update
   set conts_doc = '4111', conta_doc = '4111', conts_doc_tva = '4428', conta_doc_tva = '4428';
update eu set cod_cci = 'RO123';
update aplicatie set data_co = null where aplicatie = 'Contabilitate';
update aplicatie set data_blocare = null where aplicatie = 'Clienti';
)");
    }
    void TearDown() override {
        // A test's runner may capture its local variables by reference, so it must not outlive the
        // test.
        TfrmAVZ_C_::setReportRunner(nullptr);
        WindowTest::TearDown();
        AvzCompanyLists::get() = {};
    }
    // An operated receipt of one line in the warehouse, with its lot.
    void receipt(const QString& nr, const QString& mag, const QString& articol, const char* cant, const char* pret,
                 const QString& lot = {}) {
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) "
                         "values (:d, 'NIR', :n, :m, 'Lei', 1)",
                         {{"d", kIntrare}, {"n", nr}, {"m", mag}});
        // An empty lot is stored as null, with no expiry date. The 12 percent discount is what the
        // lot-picking test expects as the line's markup.
        db().execCommand(
            "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, lot, "
            "data_expirare, proc_discont_emitent) values (:d, 'NIR', :n, 1, :a, 'BUC', :c::numeric, "
            ":p::numeric, 19, nullif(:l, ''), case when :l <> '' then date '2027-05-01' end, 12)",
            {{"d", kIntrare}, {"n", nr}, {"a", articol}, {"c", QString(cant)}, {"p", QString(pret)}, {"l", lot}});
        // Runs last, since it gets only the document's key and needs the line already stored.
        db().scalar("select o_stoc_scad(:d, 'NIR', :n)", {{"d", kIntrare}, {"n", nr}});
    }
    // A note written directly, with lines "articol:cant[:lot]" priced 30.
    void note(const QString& nr, const QString& partener, const QStringList& linii,
              const QString& fel = "Urmeaza factura", const QString& mag = "S1") {
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, magazie_sursa, moneda, curs, "
                         "tip_doc_fel) values (:d, 'AVZ_C', :n, 'QIR', :p, :m, 'Lei', 1, :f)",
                         {{"d", kData}, {"n", nr}, {"p", partener}, {"m", mag}, {"f", fel}});
        int scv = 0;
        for (const QString& l : linii) {
            const QStringList p = l.split(':');
            db().execCommand(
                "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, lot, "
                "proc_discont_emitent) values (:d, 'AVZ_C', :n, :s, :a, 'BUC', :c::numeric, 30, 19, :l, 10)",
                {{"d", kData},
                 {"n", nr},
                 {"s", ++scv},
                 {"a", p.value(0)},
                 {"c", p.value(1)},
                 {"l", p.size() > 2 ? Value(p.value(2)) : Value()}});
        }
    }
    template <class T = TfrmAVZ_C_>
    T& editor() {
        // An open window is reused, so a reference kept from an earlier open() shows whichever
        // note was opened last.
        auto& w = form<T>();
        if (!w.isVisible()) w.showForm();
        return w;
    }
    TfrmAVZ_C_& open(const QString& nr) {
        auto& w = editor();
        // A number with no note behind it leaves the editor on a new, unsaved note.
        w.show({kData, "AVZ_C", nr}, OpenMode::Modeless);
        return w;
    }
    // "lot_nr/scv=cant" of every take of the note's line.
    QStringList takes(const QString& nr, int scv) {
        QStringList out;
        // trim_scale drops trailing zeros, so 3 taken from R1 reads "R1/1=3". Sorting is by
        // receipt number as text. The list is empty before a discharge and after its cancellation.
        const Result r =
            db().exec("select s.nr_doc_i || '/' || s.scv_i || '=' || trim_scale(s.cant) from doc_poz_stoc s "
                      "where s.data_doc_e = :d and s.tip_doc_e = 'AVZ_C' and s.nr_doc_e = :n and s.scv_e = :s "
                      "order by s.nr_doc_i",
                      {{"d", kData}, {"n", nr}, {"s", scv}});
        for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).asString();
        return out;
    }
    QString headAvz(const QString& nr, const QString& col) { return head("2026-11-02", "AVZ_C", nr, col); }
    // Asks the database, not the editor's header, so it holds even if the window was not re-read.
    bool operated(const QString& nr) { return !headAvz(nr, "data_stoc").isEmpty(); }
};

} // namespace qir::test
