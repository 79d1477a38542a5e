// Stock documents issued for production in one database call: the
// collective vouchers of a target date's launches, the voucher of a day's
// handover notes, the disassembly report's receipts and voucher (issued and
// deleted together), the vouchers and invoices of metered-device readings,
// and the structures of a matrix sheet. Every scenario that moves stock ends
// with the ledger check.
#include "production/StructureImport.h"
#include "documents/DocFixture.h"
#include "support/SessionWait.h"
#include "core/Connection.h"
#include "core/Dialogs.h"
#include "core/Params.h"
#include "core/Result.h"
#include <gtest/gtest.h>
#include <functional>
#include <optional>

namespace qir::test {
namespace {

// Fixture behind the database tests here: SetUp() seeds a small workshop, launches() adds the
// launches for the tests that need them, rows() flattens a result into one comparable string and
// refusal() turns a rejected call into its message. DezasamblareDb and ContorDb seed their own
// rows on top, so a change to a quantity, warehouse or structure here moves expected numbers in
// those tests too.
class EmitereDb : public LedgerDbTest {
protected:
    void SetUp() override {
        // The base goes first because the script relies on the issuer QIR being there: it only
        // updates that row. An update that matched nothing would raise no error and leave the
        // default warehouses S and P unset.
        LedgerDbTest::SetUp();
        // S: materials, P: production floor (transfer target), B/D: good and defective parts.
        // P1 = 2 M1 + 0.5 M2 (location L1); P2 = 1 M1 + 0.25 SF (location L2); SF semi-finished = 3 M2;
        // OP labour is no material.
        db().execScript(R"(
insert into magazie (magazie, den_magazie) values ('S', 'Sursa'), ('P', 'Productie'), ('B', 'Bune'), ('D', 'Defecte');
update emitent set magazie_sursa_default = 'S', magazie_dest_default = 'P' where emitent = 'QIR';
insert into loc (loc) values ('L1'), ('L2');
insert into articol (articol, um, da_nu_stocabil, da_nu_semifabricat, cod_art) values
  ('M1', 'BUC', true, false, 'M-1'), ('M2', 'KG', true, false, '1002'), ('OP', 'ORA', false, false, 'OP'),
  ('SF', 'BUC', true, true, 'SF'), ('P1', 'BUC', true, false, 'P1'), ('P2', 'BUC', true, false, 'P2'),
  ('P3', 'BUC', true, false, 'P3');
insert into produs (produs, um, loc) values ('P1', 'BUC', 'L1'), ('P2', 'BUC', 'L2'), ('SF', 'BUC', null);
insert into structura (produs, scv, articol_component, cant, um) values
  ('P1', 1, 'M1', 2, 'BUC'), ('P1', 2, 'M2', 0.5, 'KG'), ('P1', 3, 'OP', 0.1, 'ORA'),
  ('P2', 1, 'M1', 1, 'BUC'), ('P2', 2, 'SF', 0.25, 'BUC'), ('SF', 1, 'M2', 3, 'KG');
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) values ('2026-12-01', 'NIR', 'I1', 'S', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret) values
  ('2026-12-01', 'NIR', 'I1', 1, 'M1', 'BUC', 100, 2.5), ('2026-12-01', 'NIR', 'I1', 2, 'M2', 'KG', 50, 8),
  ('2026-12-01', 'NIR', 'I1', 3, 'SF', 'BUC', 10, 20);
select o_stoc_scad('2026-12-01', 'NIR', 'I1');
)");
    }
    // The rows of a query, columns joined by "/", rows by ";", decimals without trailing zeros.
    QString rows(const QString& sql, const Params& p = {}) {
        // Row order comes from the SQL alone, so a query that can return several rows needs an
        // "order by" to compare reliably.
        const Result r = db().exec(sql, p);
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i) {
            QStringList row;
            for (int c = 0; c < r.columnCount(); ++c) {
                QString v = r.value(i, c).asString();
                // Zeros are cut only from values with a decimal point and no dash, so "100" keeps
                // its zeros and ISO dates stay whole. A negative decimal also stays as the
                // database prints it.
                if (v.contains('.') && !v.contains('-')) {
                    while (v.endsWith('0')) v.chop(1);
                    // Cutting the zeros can leave a bare point: "2.000" becomes "2." and then "2",
                    // while "0.500" stops at "0.5".
                    if (v.endsWith('.')) v.chop(1);
                }
                row << v;
            }
            out << row.join('/');
        }
        // A query without rows gives an empty string, which is how tests check that nothing was
        // issued. A single row holding one empty text gives the same, so nullable columns are
        // wrapped in coalesce where the difference matters.
        return out.join(';');
    }
    // Runs a statement that is expected to be rejected and returns the message of the rejection.
    // Comparing the result with a text also fails when the statement was accepted, because an
    // empty optional equals no string.
    std::optional<QString> refusal(const QString& sql) {
        try {
            db().exec(sql);
            return std::nullopt;
        } catch (const DbError& e) {
            // Application refusals carry a state beginning with "QR". Any other database error,
            // such as a broken constraint or a mistyped query, fails the test here, though its
            // message is still returned for the caller's comparison.
            EXPECT_TRUE(e.sqlState().startsWith("QR"))
                << e.sqlState().toStdString() << " " << e.message().toStdString();
            return e.message();
        }
    }
    // Two launches for 2026-12-06 and one for 2026-12-07, four lines in all. The first date adds
    // up to 3 + 1 = 4 P1 and 4 P2, so its P1 need can only be right if it is summed across
    // launches; the second date needs just 2 P2.
    void launches() {
        db().execScript(R"(
insert into lans (data_lansare, data_pentru_care_se_lanseaza) values
  ('2026-12-05 08:00', '2026-12-06'), ('2026-12-05 09:00', '2026-12-06'), ('2026-12-05 10:00', '2026-12-07');
insert into lans_prod (data_lansare, scv, produs, cant_lans) values
  ('2026-12-05 08:00', 1, 'P1', 3), ('2026-12-05 09:00', 1, 'P1', 1), ('2026-12-05 09:00', 2, 'P2', 4),
  ('2026-12-05 10:00', 1, 'P2', 2);
)");
    }
};

// Per target date: one voucher per location of the products, materials
// cumulated over all the date's launches, operated; the lines are stamped
// and the date is no longer offered; the other date is untouched.
TEST_F(EmitereDb, CollectiveVouchersPerTargetDateAndLocation) {
    launches();
    // A date is open while at least one line of its launches has no data_emitere_bon. One
    // unstamped line is therefore enough to keep the whole date in this list.
    const QString dates = "select distinct data_pentru_care_se_lanseaza from lans where data_lansare in "
                          "(select data_lansare from lans_prod where data_emitere_bon is null) order by 1";
    EXPECT_EQ(rows(dates), "2026-12-06;2026-12-07");
    // The call returns a row for each voucher. The products of this date belong to two locations,
    // P1 to L1 and P2 to L2, hence two rows, although M1 is needed by both.
    const Result r = db().exec("select * from o_productie_lansare_bc_cumulat_loc('2026-12-06', 'QIR')");
    ASSERT_EQ(r.rowCount(), 2);
    // L1: P1 x 4 = 8 M1 + 2 M2; L2: P2 x 4 = 4 M1 + 1 SF (the semi-finished consumed as it is)
    EXPECT_EQ(
        rows("select d.loc, d.magazie_sursa, p.articol, p.cant, d.data_stoc is not null from doc d "
             "join doc_poz p using (data_doc, tip_doc, nr_doc) where d.tip_doc = 'BC' and d.obs_txt like 'Lansari%' "
             "order by d.loc, p.articol"),
        "L1/S/M1/8/true;L1/S/M2/2/true;L2/S/M1/4/true;L2/S/SF/1/true");
    // Three of the four lines belong to the issued date and are now stamped; the one left is the
    // P2 line of 2026-12-07.
    EXPECT_EQ(rows("select count(*) from lans_prod where data_emitere_bon is null"), "1");
    EXPECT_EQ(rows(dates), "2026-12-07");
    // The stamps are what stops a repeated call from consuming the materials again. The stock
    // check that follows would show it: M1 must stand at 100 - 8 - 4 = 88, M2 at 50 - 2 = 48 and
    // SF at 10 - 1 = 9.
    EXPECT_EQ(refusal("select * from o_productie_lansare_bc_cumulat_loc('2026-12-06', 'QIR')"),
              "Nu exista lansari fara bon emis pentru data 06.12.2026");
    // the stock went down by what the vouchers took
    EXPECT_EQ(rows("select articol, sum(cant) from view_stoc_curent_ma_simplu where articol in ('M1', 'M2', 'SF') "
                   "group by articol order by 1"),
              "M1/88;M2/48;SF/9");
}

// The transfer counterpart of the consumption voucher, on the date with a single line: 2 P2 need 2
// x 1 = 2 M1 and 2 x 0.25 = 0.5 SF. Source S and destination P are the issuer's defaults set in
// SetUp().
TEST_F(EmitereDb, CollectiveTransferGoesToTheDestinationWarehouse) {
    launches();
    ASSERT_EQ(db().exec("select * from o_productie_lansare_bt_cumulat_loc('2026-12-07', 'QIR')").rowCount(), 1);
    EXPECT_EQ(rows("select d.tip_doc, d.magazie_sursa, d.magazie_dest, d.loc, p.articol, p.cant from doc d "
                   "join doc_poz p using (data_doc, tip_doc, nr_doc) where d.tip_doc = 'BT' and d.obs_txt like "
                   "'Lansari%' order by p.articol"),
              "BT/S/P/L2/M1/2;BT/S/P/L2/SF/0.5");
    // The transfer stamps the same column as the consumption voucher, so a date served by one is
    // closed for the other. One of the four lines is stamped here, and the three of 2026-12-06
    // stay open.
    EXPECT_EQ(rows("select count(*) from lans_prod where data_emitere_bon is null"), "3");
}

// The refusals are provoked one after another on the same launches, so each step either undoes the
// previous cause or moves to a date it does not touch. Otherwise an earlier cause could answer for
// a later one.
TEST_F(EmitereDb, CollectiveRefusalsIssueNothing) {
    launches();
    // a product without structure on the date refuses the whole date
    db().execCommand(
        "insert into lans_prod (data_lansare, scv, produs, cant_lans) values ('2026-12-05 09:00', 3, 'P3', 1)");
    // P3 is an article without any structura row. The number in the message is the line's scv
    // within its launch, here 3, and the valid P1 and P2 lines of the same date do not go through
    // without it.
    EXPECT_EQ(refusal("select * from o_productie_lansare_bc_cumulat_loc('2026-12-06', 'QIR')"),
              "Produsul P3 (pozitia 3) nu are cantitate sau structura");
    db().execCommand("delete from lans_prod where produs = 'P3'");
    // a shortage refuses everything: no voucher, no stamp
    db().execCommand("update lans_prod set cant_lans = 1000 where scv = 1 and data_lansare = '2026-12-05 08:00'");
    // With 1000 + 1 = 1001 P1 the date needs 2002 M1 for L1 alone, against 100 in stock. Only the
    // fact of a refusal is checked, not its wording.
    ASSERT_TRUE(refusal("select * from o_productie_lansare_bc_cumulat_loc('2026-12-06', 'QIR')").has_value());
    // The needs of L2, 4 M1 and 1 SF, would fit the stock on their own. A count of 0 therefore
    // shows that the vouchers of a date stand or fall together and not location by location.
    EXPECT_EQ(rows("select count(*) from doc where tip_doc = 'BC' and obs_txt like 'Lansari%'"), "0");
    EXPECT_EQ(rows("select count(*) from lans_prod where data_emitere_bon is null"), "4");
    // The transfer reads its destination from the issuer at the time of the call. The date used is
    // 2026-12-07, which has both stock and structures, so the missing warehouse is the only reason
    // left to refuse.
    db().execCommand("update emitent set magazie_dest_default = null where emitent = 'QIR'");
    EXPECT_EQ(refusal("select * from o_productie_lansare_bt_cumulat_loc('2026-12-07', 'QIR')"),
              "Completati magazie_dest_default pentru emitent");
}

// One voucher for the day's unlinked handover notes; those notes (only) are
// linked to it; a second call finds nothing left.
TEST_F(EmitereDb, VoucherFromTheDaysHandoverNotes) {
    // N1 and N2 are the notes that count. N3 belongs to another day and N4 already has a base
    // document; the SQL comment below explains N5 to N7. The excluded notes carry the quantities
    // 7, 9, 5, 4 and 6, so including one by mistake would change the voucher's totals visibly.
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) values
  ('2026-12-07', 'NP', 'N1', 'P', 'Lei', 1), ('2026-12-07', 'NP', 'N2', 'P', 'Lei', 1),
  ('2026-12-08', 'NP', 'N3', 'P', 'Lei', 1);
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs, data_doc_baza, tip_doc_baza, nr_doc_baza)
values ('2026-12-07', 'NP', 'N4', 'P', 'Lei', 1, '2026-12-01', 'NIR', 'I1');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant) values
  ('2026-12-07', 'NP', 'N1', 1, 'P1', 'BUC', 2), ('2026-12-07', 'NP', 'N1', 2, 'P2', 'BUC', 1),
  ('2026-12-07', 'NP', 'N2', 1, 'P1', 'BUC', 1), ('2026-12-08', 'NP', 'N3', 1, 'P1', 'BUC', 7),
  ('2026-12-07', 'NP', 'N4', 1, 'P1', 'BUC', 9);
select o_stoc_scad('2026-12-07', 'NP', 'N1'), o_stoc_scad('2026-12-07', 'NP', 'N2'), o_stoc_scad('2026-12-08', 'NP', 'N3');
-- not counted: the note of a launch (its launch's vouchers consumed its materials), an
-- unoperated note and a cancelled one
insert into lans (data_lansare, data_pentru_care_se_lanseaza) values ('2026-12-07 06:00', '2026-12-07');
insert into lans_prod (data_lansare, scv, produs, cant_lans) values ('2026-12-07 06:00', 1, 'P1', 5);
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs, data_expediere, data_anulare) values
  ('2026-12-07', 'NP', 'N5', 'P', 'Lei', 1, '2026-12-07 06:00', null), ('2026-12-07', 'NP', 'N6', 'P', 'Lei', 1, null, null),
  ('2026-12-07', 'NP', 'N7', 'P', 'Lei', 1, null, '2026-12-07');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant) values
  ('2026-12-07', 'NP', 'N5', 1, 'P1', 'BUC', 5), ('2026-12-07', 'NP', 'N6', 1, 'P1', 'BUC', 4),
  ('2026-12-07', 'NP', 'N7', 1, 'P2', 'BUC', 6);
select o_stoc_scad('2026-12-07', 'NP', 'N5');
)");
    const QString nr =
        db().scalar("select vnr_bc from o_productie_lansare_bc_din_np('2026-12-07 00:00', 'QIR')").asString();
    // The following checks search by this number, and with an empty one their failures would say
    // nothing about the real cause, so the test stops here.
    ASSERT_FALSE(nr.isEmpty());
    // P1 x 3 = 6 M1 + 1.5 M2; P2 x 1 = 1 M1 + 0.25 SF
    EXPECT_EQ(rows("select p.articol, p.cant from doc_poz p where tip_doc = 'BC' and nr_doc = :n order by 1",
                   Params{{"n", Value(nr)}}),
              "M1/7;M2/1.5;SF/0.25");
    // A note without a base document has a null number; the coalesce to '-' makes the comparison
    // false instead of null. N4 also reads false because it keeps its earlier base, I1, and is not
    // relinked.
    EXPECT_EQ(rows("select nr_doc, coalesce(nr_doc_baza, '-') = :n from doc where tip_doc = 'NP' order by 1",
                   Params{{"n", Value(nr)}}),
              "N1/true;N2/true;N3/false;N4/false;N5/false;N6/false;N7/false");
    // The voucher has two doc_creare rows, matching the two notes it was built from.
    EXPECT_EQ(rows("select count(*) from doc_creare where tip_doc = 'BC' and nr_doc = :n", Params{{"n", Value(nr)}}),
              "2");
    // N5, N6 and N7 of this day still have no voucher, yet the call finds nothing to do. They must
    // be left out of the search itself, not merely out of the totals.
    EXPECT_EQ(refusal("select vnr_bc from o_productie_lansare_bc_din_np('2026-12-07', 'QIR')"),
              "Nu exista note de predare fara bon de consum in 07.12.2026");
}

// ----------------------------------------------------------------- structures

// A component line consumes a positive quantity of another article. A
// negative or zero quantity, or the product as its own component, would
// make its vouchers put goods into stock: refused on every road that writes
// a structure (the window's grid, the pasted structure), naming the line.
TEST_F(EmitereDb, StructuresRefuseInvertedConsumptionOnEveryRoad) {
    // One attempt to write a bad structure. The write is kept as a function so that it runs inside
    // the transaction opened by the loop and not while the table is being built; road labels the
    // failure output.
    struct Case {
        const char* road;
        std::function<void()> write;
        const char* text;
    };
    // Returns a deferred statement. Only the pointer to the SQL is captured, which is enough
    // because the texts passed in are string literals and outlive the table.
    auto grid = [this](const char* sql) { return [this, sql] { db().execCommand(sql); }; };
    // The pasted road has two steps, staging the lines and then importing them, and either may
    // raise the refusal. The lines are captured by value, since the parameter is gone by the time
    // the write runs.
    auto pasted = [this](QList<production::PastedLine> lines) {
        return [this, lines] {
            production::stagePasted(db(), lines);
            production::importPasted(db(), "QIR", "");
        };
    };
    // The two roads identify the culprit differently: a direct write names the component and the
    // product, a pasted structure gives the line counted from 1. Pasted components are given by
    // article code, so "M-1" is M1 and "1002" is M2. Two of the pasted cases put a valid line
    // before the bad one, to show that it is not kept.
    const Case cases[] = {
        {"grid, negative",
         grid("insert into structura (produs, scv, articol_component, cant, um) "
              "values ('P1', 9, 'M2', -5, 'KG')"),
         "Cantitatea componentei M2 a produsului P1 trebuie sa fie mai mare decat 0 (-5)"},
        {"grid, zero",
         grid("insert into structura (produs, scv, articol_component, cant, um) "
              "values ('P1', 9, 'M2', 0, 'KG')"),
         "Cantitatea componentei M2 a produsului P1 trebuie sa fie mai mare decat 0 (0)"},
        {"grid, own component",
         grid("insert into structura (produs, scv, articol_component, cant, um) "
              "values ('P1', 9, 'P1', 1, 'BUC')"),
         "Produsul P1 nu poate fi propria componenta"},
        {"grid, quantity edited", grid("update structura set cant = -0.5 where produs = 'P1' and scv = 2"),
         "Cantitatea componentei M2 a produsului P1 trebuie sa fie mai mare decat 0 (-0.5)"},
        {"grid, component edited",
         grid("update structura set articol_component = 'P2' where produs = 'P2' and scv = 1"),
         "Produsul P2 nu poate fi propria componenta"},
        {"pasted, negative", pasted({{"P3", "M-1", Decimal::parse("2")}, {"P3", "1002", Decimal::parse("-5")}}),
         "Linia 2: cantitatea componentei trebuie sa fie mai mare decat 0 (-5)"},
        {"pasted, zero", pasted({{"P3", "M-1", Decimal::parse("0")}}),
         "Linia 1: cantitatea componentei trebuie sa fie mai mare decat 0 (0)"},
        {"pasted, own component", pasted({{"P3", "M-1", Decimal::parse("1")}, {"P3", "P3", Decimal::parse("1")}}),
         "Linia 2: produsul nu poate fi propria componenta"},
    };
    // The snapshot holds the quantities as well as the keys, because two of the cases edit
    // existing lines; a row count would not notice those.
    const QString before = rows("select produs, scv, articol_component, cant from structura order by 1, 2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road);
        try {
            // Each case has its own transaction. A refusal throws past the commit, so what was
            // staged or written before it must not survive into the next case or into the
            // comparison after the loop.
            Transaction t(db());
            c.write();
            t.commit();
            // Reached only when the write and its commit both went through, which is the failure
            // this test looks for.
            ADD_FAILURE() << "written";
        } catch (const DbError& e) {
            // Stricter than refusal(), which accepts any state beginning with "QR": these cases
            // must all end with exactly QR001.
            EXPECT_EQ(e.sqlState(), "QR001");
            EXPECT_EQ(e.message().toStdString(), std::string(c.text));
        }
    }
    EXPECT_EQ(rows("select produs, scv, articol_component, cant from structura order by 1, 2"), before);
    // P3 has no produs row at the start, and an import that created the product before checking
    // its lines would leave one behind.
    EXPECT_EQ(rows("select count(*) from produs where produs = 'P3'"), "0");
    // a positive quantity of another article passes
    db().execCommand(
        "insert into structura (produs, scv, articol_component, cant, um) values ('P1', 9, 'M2', 0.001, 'KG')");
}

// ----------------------------------------------------------------- matrix import

xlsx::Sheet sheet(const QList<QStringList>& rows) { return xlsx::Sheet{"Sheet1", rows}; }

// Follows one good sheet through both steps, stageMatrix and then importMatrix, and checks what
// becomes of headers, empty cells, decimal commas and rounding.
TEST_F(EmitereDb, MatrixSheetBuildsEveryProductsStructure) {
    // P2 must lose its structure first, because a product that already has one is refused by the
    // import. The structure lines are deleted before the product they belong to.
    db().execScript("delete from structura where produs = 'P2'; delete from produs where produs = 'P2';");
    // components by code ("M-1" heads as m1, the numeric code 1002 as _1002); empty and 0 cells skipped
    const int n = production::stageMatrix(db(), sheet({{"Cod Produs", "M-1", "_1002", "OP"},
                                                       {"P2", "1", "0.33335", ""},
                                                       {"", "", "", ""},
                                                       {"P3", "2,5", "0", "1"}}));
    // The count covers the product rows alone: neither the header nor the blank row between P2 and
    // P3 is included.
    EXPECT_EQ(n, 2);
    production::importMatrix(db(), "QIR");
    EXPECT_EQ(rows("select produs, scv, articol_component, cant, um from structura where produs in ('P2', 'P3') "
                   "order by produs, scv"),
              "P2/1/M1/1/BUC;P2/2/M2/0.3334/KG;P3/1/M1/2.5/BUC;P3/2/OP/1/ORA");
    // The import also creates the missing produs rows, for P2 deleted above and for P3 which never
    // had one.
    EXPECT_EQ(rows("select produs, um from produs where produs in ('P2', 'P3') order by 1"), "P2/BUC;P3/BUC");
}

// One bad sheet with the complete message it must produce. The name becomes part of the test's
// name, so it has to be unique and made of characters googletest accepts there, without spaces or
// dashes.
struct MatrixCase {
    const char* name;
    QList<QStringList> rows;
    const char* error;
};

// Joins the seeded database with the table of sheets. Every sheet runs as a test of its own and
// goes through SetUp() again.
class MatrixRefusals : public EmitereDb, public ::testing::WithParamInterface<MatrixCase> {};

// Staging and import share one try block because the table mixes errors of the header with errors
// of the cells, and the operator sees a single message whichever step raises it.
TEST_P(MatrixRefusals, NameTheRowAndColumnAndImportNothing) {
    const MatrixCase& c = GetParam();
    const QString before = rows("select count(*) from structura");
    try {
        production::stageMatrix(db(), sheet(c.rows));
        production::importMatrix(db(), "QIR");
        ADD_FAILURE() << "imported";
    } catch (const UserError& e) {
        EXPECT_EQ(e.text().toStdString(), std::string(c.error));
    }
    EXPECT_EQ(rows("select count(*) from structura"), before);
    // Every sheet in the table has a row for P3, often a perfectly valid one placed before the bad
    // row. Finding no P3 product shows that the good rows are not imported on their own.
    EXPECT_EQ(rows("select count(*) from produs where produs = 'P3'"), "0");
}

// Row numbers are those seen in the sheet: the header is row 1 and blank rows count, so "doi"
// below a blank third row is reported in row 4. Header errors give the column's letter, cell
// errors its normalised name. "M-1" and "m1" collide because both normalise to m1, and a code that
// starts with a digit needs the underscore, as in "_1002".
INSTANTIATE_TEST_SUITE_P(
    Sheets, MatrixRefusals,
    ::testing::Values(
        MatrixCase{"UnknownComponent",
                   {{"cod_produs", "M-1", "ZZ"}, {"P3", "1", "2"}},
                   "Nu s-a generat structura , eroare : Coloana zz: nu exista in nomenclator un articol cu acest cod"},
        MatrixCase{"UnknownProduct",
                   {{"cod_produs", "M-1"}, {"P3", "1"}, {"NUEXISTA", "2"}},
                   "Nu s-a generat structura , eroare : Randul 3, coloana cod_produs: codul NUEXISTA nu exista in "
                   "nomenclator"},
        MatrixCase{"DuplicatedColumn",
                   {{"cod_produs", "M-1", "_1002", "m1"}, {"P3", "1", "2", "3"}},
                   "Coloanele B si D au acelasi antet m1"},
        MatrixCase{"NonNumeric",
                   {{"cod_produs", "M-1", "_1002"}, {"P3", "1", "2"}, {"", "", ""}, {"OP", "", "doi"}},
                   "Nu s-a generat structura , eroare : Randul 4, coloana _1002: cantitatea \"doi\" nu este un numar"},
        MatrixCase{"ProductWithStructure",
                   {{"cod_produs", "M-1"}, {"P3", "1"}, {"P1", "2"}},
                   "Nu s-a generat structura , eroare : Randul 3, coloana cod_produs: produsul P1 are deja structura"},
        MatrixCase{
            "ProductTwice",
            {{"cod_produs", "M-1"}, {"P3", "1"}, {"P3", "2"}},
            "Nu s-a generat structura , eroare : Randul 3, coloana cod_produs: produsul P3 apare si pe randul 2"},
        MatrixCase{"NoProductColumn",
                   {{"produs", "M-1"}, {"P3", "1"}},
                   "Nu s-a generat structura , eroare : Fisierul nu are coloana cod_produs"},
        MatrixCase{"HeaderNotAName",
                   {{"cod_produs", "1002"}, {"P3", "1"}},
                   "Coloana B: antetul \"1002\" nu poate fi nume de coloana"},
        MatrixCase{"EmptyHeaderCell", {{"cod_produs", "", "M-1"}, {"P3", "1", "1"}}, "Coloana B: antetul este gol"}),
    [](const ::testing::TestParamInfo<MatrixCase>& i) { return std::string(i.param.name); });

// Needs no database. Names are trimmed and lowercased, inner spaces and commas become underscores,
// and dashes, brackets and percent signs are dropped: "Pret (%)" loses its last three characters
// but keeps the underscore made from the space.
TEST(MatrixHeader, NamesAsTheSheetShowsThem) {
    EXPECT_EQ(production::matrixColumnName(" Cod Produs "), "cod_produs");
    EXPECT_EQ(production::matrixColumnName("Pret (%)"), "pret_");
    EXPECT_EQ(production::matrixColumnName("A-B,C"), "ab_c");
    // The index starts at 0 and the letters have no zero digit: 26 single letters take 0 to 25 and
    // 676 pairs take 26 to 701, so 702 is the first with three letters. The values sit on those
    // borders, where an error of one would show.
    EXPECT_EQ(production::columnLetters(0), "A");
    EXPECT_EQ(production::columnLetters(25), "Z");
    EXPECT_EQ(production::columnLetters(27), "AB");
    EXPECT_EQ(production::columnLetters(701), "ZZ");
    EXPECT_EQ(production::columnLetters(702), "AAA");
}

// ----------------------------------------------------------------- disassembly

class DezasamblareDb : public EmitereDb {
protected:
    void SetUp() override {
        // The base creates the warehouses B and D and gives the issuer S and P as defaults. The
        // script then replaces those defaults, so that recovered parts go to B when good and to D
        // when defective, while the product itself is taken from S.
        EmitereDb::SetUp();
        // PROD (group G) disassembles into 2 PA (30% of its value) and 1 PB (20%); 3 PROD received in S
        db().execScript(R"(
update emitent set magazie_sursa_default = 'B', magazie_dest_default = 'D' where emitent = 'QIR';
insert into grupa_articol (grupa_articol) values ('G');
insert into articol (articol, um, da_nu_stocabil, grupa_articol, pret_vanz_lei) values
  ('PROD', 'BUC', true, 'G', 100), ('PA', 'BUC', true, null, null), ('PB', 'BUC', true, null, null),
  ('RA', 'BUC', true, null, null), ('RB', 'BUC', true, null, null);
insert into grupa_articol_dezasamblare (grupa_articol, articol, cant, proc_din_val_articol) values
  ('G', 'PA', 2, 30), ('G', 'PB', 1, 20);
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) values ('2026-12-01', 'NIR', 'I2', 'S', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret) values
  ('2026-12-01', 'NIR', 'I2', 1, 'PROD', 'BUC', 3, 100);
select o_stoc_scad('2026-12-01', 'NIR', 'I2');
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs, emitent)
values ('2026-12-02', 'PVD', 'PV1', 'S', 'Lei', 1, 'QIR');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant) values
  ('2026-12-02', 'PVD', 'PV1', 1, 'PROD', 'BUC', 3), ('2026-12-02', 'PVD', 'PV1', 2, 'PROD', 'BUC', 1);
)");
    }
    // Lists the documents generated from one line of PV1, found through their base document and
    // the line number kept in doc.scv. Each entry gives type, warehouse and whether it was
    // operated in stock; the string is empty when the line has produced nothing.
    QString issued(int scv) {
        return rows(
            QString("select tip_doc, magazie_sursa, data_stoc is not null from doc "
                    "where tip_doc_baza = 'PVD' and nr_doc_baza = 'PV1' and scv = %1 order by tip_doc, magazie_sursa")
                .arg(scv));
    }
};

// Walks one line through its whole life, and each step needs the previous one: proposal, real
// parts, issue, a blocked deletion, then the deletion that succeeds. The line uses all 3 PROD
// received, so the stock of the product goes to zero and must come back in full.
TEST_F(DezasamblareDb, ReceiptAndVoucherIssuedAndDeletedTogether) {
    // the recipe proposes the standard parts for 3 products, into the issuer's warehouses
    EXPECT_EQ(rows("select * from o_productie_pvd_propunere('2026-12-02', 'PVD', 'PV1', 1, 'QIR')"), "2");
    // Quantities are the recipe's per-unit figures times the 3 products of the line: 2 x 3 = 6 PA
    // and 1 x 3 = 3 PB.
    EXPECT_EQ(rows("select piesa_recuperata, cant_recuperata, cant_unitara, magazie_consum, magazie_defecte "
                   "from doc_poz_piese_recuperate where scv = 1 order by 1"),
              "PA/6/2/B/D;PB/3/1/B/D");
    // A second proposal is refused instead of adding to the first, so parts already corrected by
    // hand are neither doubled nor overwritten.
    EXPECT_EQ(refusal("select * from o_productie_pvd_propunere('2026-12-02', 'PVD', 'PV1', 1, 'QIR')"),
              "Pozitia 1 are deja piese recuperate");
    // The proposal fills in standard parts, which only stand for what is expected. Issuing waits
    // until each is replaced by the article actually recovered, and the message names the first
    // one still open.
    EXPECT_EQ(
        refusal(
            "select * from o_productie_generare_nir_dezasamblare('2026-12-02', 'PVD', 'PV1', 1, 'S', 3, 'QIR', true)"),
        "Inlocuiti piesa standard cu piesa reala la pozitia PA");
    // the real parts; one RA of the six is defective
    db().execScript(R"(
update doc_poz_piese_recuperate set piesa_recuperata = 'RA', cant_recuperata = 5, cant_defecta = 1 where piesa_standard = 'PA';
update doc_poz_piese_recuperate set piesa_recuperata = 'RB' where piesa_standard = 'PB';
)");
    // Three documents are announced: the voucher that consumes the product, the receipt of the
    // good parts and the receipt of the defective ones. Without a defective part the last would
    // have nothing to hold.
    EXPECT_EQ(
        rows("select * from o_productie_generare_nir_dezasamblare('2026-12-02', 'PVD', 'PV1', 1, 'S', 3, 'QIR', true)")
            .count("S-a emis"),
        3);
    EXPECT_EQ(issued(1), "BC/S/true;NIR/B/true;NIR/D/true");
    // The six RA are divided into 5 good in B and 1 defective in D. PROD is missing from the
    // result because its sum is zero and the having clause drops it.
    EXPECT_EQ(rows("select articol, magazie_sursa, sum(cant) from view_stoc_curent_ma_simplu where articol in ('PROD', "
                   "'RA', 'RB') "
                   "group by articol, magazie_sursa having sum(cant) <> 0 order by 1, 2"),
              "RA/B/5;RA/D/1;RB/B/3");

    // a good part taken by another voucher: the deletion is refused, nothing goes
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) values ('2026-12-03', 'BC', 'X1', 'B', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant) values ('2026-12-03', 'BC', 'X1', 1, 'RA', 'BUC', 2);
select o_stoc_scad('2026-12-03', 'BC', 'X1');
)");
    const std::optional<QString> r =
        refusal("select mesaj from o_productie_stergere_doc_dezasamblare('2026-12-02', 'PVD', 'PV1', 1)");
    // The value is dereferenced on the next line, so an accepted deletion has to stop the test
    // here.
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->contains("au fost consumate de alte documente")) << r->toStdString();
    // Voucher X1 touched only the good RA, yet the defective receipt and the consumption voucher
    // also stay. Deleting part of the set would leave the product and its parts in stock at the
    // same time, or neither of them.
    EXPECT_EQ(issued(1), "BC/S/true;NIR/B/true;NIR/D/true");

    // the other voucher gone, everything the line produced goes, and the product is back in stock
    db().execScript("select o_stoc_scad_anul('2026-12-03', 'BC', 'X1'); delete from doc where nr_doc = 'X1';");
    const QString m = rows("select mesaj from o_productie_stergere_doc_dezasamblare('2026-12-02', 'PVD', 'PV1', 1)");
    EXPECT_EQ(m.count("S-a sters NIR"), 2);
    EXPECT_EQ(m.count("S-a sters BC"), 1);
    EXPECT_EQ(issued(1), "");
    EXPECT_EQ(rows("select articol, sum(cant) from view_stoc_curent_ma_simplu where articol in ('PROD', 'RA', 'RB') "
                   "group by articol having sum(cant) <> 0 order by 1"),
              "PROD/3");
    // Deleting again is not an error: the function answers with a message row, so the call goes
    // through rows() and not through refusal().
    EXPECT_EQ(rows("select mesaj from o_productie_stergere_doc_dezasamblare('2026-12-02', 'PVD', 'PV1', 1)"),
              "Nu exista documente generate din acest PVD");
}

// The salvaged parts carry the stock value the voucher took for the product
// (2 PROD2 at 50, sold at 120), split by the parts' shares for all their
// units: RA 30% (3 good, 1 defective), RB 20%, weighed against their sum. A
// unit value typed on a part does not count: it starts at 0.
TEST_F(DezasamblareDb, PartsCarryTheStockValueTheVoucherTook) {
    db().execScript(R"(
insert into articol (articol, um, da_nu_stocabil, grupa_articol, pret_vanz_lei) values ('PROD2', 'BUC', true, 'G', 120);
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) values ('2026-12-01', 'NIR', 'I3', 'S', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret) values
  ('2026-12-01', 'NIR', 'I3', 1, 'PROD2', 'BUC', 2, 50);
select o_stoc_scad('2026-12-01', 'NIR', 'I3');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant) values ('2026-12-02', 'PVD', 'PV1', 3, 'PROD2', 'BUC', 2);
select * from o_productie_pvd_propunere('2026-12-02', 'PVD', 'PV1', 3, 'QIR');
update doc_poz_piese_recuperate set piesa_recuperata = 'RA', cant_recuperata = 3, cant_defecta = 1,
       val_unitara_recuperata = 99
 where scv = 3 and piesa_standard = 'PA';
update doc_poz_piese_recuperate set piesa_recuperata = 'RB' where scv = 3 and piesa_standard = 'PB';
)");
    // The value share stays with the line when the standard part is replaced: RA inherits the 30
    // of PA and RB the 20 of PB. RB keeps its proposed quantity, 1 x 2.
    EXPECT_EQ(rows("select piesa_recuperata, cant_recuperata, proc_din_val_articol from doc_poz_piese_recuperate "
                   "where scv = 3 order by 1"),
              "RA/3/30;RB/2/20");
    EXPECT_EQ(
        rows("select * from o_productie_generare_nir_dezasamblare('2026-12-02', 'PVD', 'PV1', 3, 'S', 2, 'QIR', true)")
            .count("S-a emis"),
        3);
    // 100 taken: RA 45 good + 15 defective (its 60), RB 40
    EXPECT_EQ(rows("select d.magazie_sursa, p.articol, p.cant, p.pret from doc d join doc_poz p using (data_doc, "
                   "tip_doc, nr_doc) "
                   "where d.tip_doc = 'NIR' and d.tip_doc_baza = 'PVD' and d.scv = 3 order by 1, 2"),
              "B/RA/3/15;B/RB/2/20;D/RA/1/15");
    // The shares add up to 50 and not 100, so they are weighed against their sum: RA gets 100 x 30
    // / 50 = 60, or 15 for each of its 4 units, and RB gets 40, or 20 for each of 2. The receipts
    // together return exactly the 100 the voucher took, 45 + 40 + 15.
    EXPECT_EQ(rows("select sum(p.cant * p.pret) from doc d join doc_poz p using (data_doc, tip_doc, nr_doc) "
                   "where d.tip_doc = 'NIR' and d.tip_doc_baza = 'PVD' and d.scv = 3"),
              "100");
    EXPECT_EQ(rows("select distinct val_unitara_recuperata from doc_poz_piese_recuperate where scv = 3"), "0");
}

TEST_F(DezasamblareDb, MoreThanReceivedIsRefused) {
    // The parts are replaced with real ones first, since the check for standard parts would
    // otherwise refuse before the stock is looked at. The line then asks for 4 PROD where 3 were
    // received.
    db().execScript(R"(
select * from o_productie_pvd_propunere('2026-12-02', 'PVD', 'PV1', 1, 'QIR');
update doc_poz_piese_recuperate set piesa_recuperata = case piesa_standard when 'PA' then 'RA' else 'RB' end;
update doc_poz set cant = 4 where tip_doc = 'PVD' and scv = 1;
)");
    EXPECT_EQ(
        refusal(
            "select * from o_productie_generare_nir_dezasamblare('2026-12-02', 'PVD', 'PV1', 1, 'S', 4, 'QIR', true)"),
        "Stoc insuficient la pozitia 1 (PROD)");
    EXPECT_EQ(issued(1), "");
    // issued() looks at one line only; this count covers the whole report, so a receipt attached
    // to another line or to none would also be noticed.
    EXPECT_EQ(rows("select count(*) from doc where tip_doc_baza = 'PVD'"), "0");
}

// ----------------------------------------------------------------- metered devices

class ContorDb : public EmitereDb {
protected:
    void SetUp() override {
        // The base supplies warehouse S and the issuer. The script adds 1000 of each drink, far
        // more than any reading consumes, so no refusal in these tests can come from a shortage,
        // and ties device AP1 to its warehouse and client.
        EmitereDb::SetUp();
        db().execScript(R"(
insert into articol (articol, um, da_nu_stocabil, pret_vanz_lei, proc_tva) values
  ('CAFEA', 'BUC', true, 2, 19), ('CEAI', 'BUC', true, 3, 9);
insert into partener (partener) values ('Client Aparat');
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) values ('2026-12-01', 'NIR', 'I3', 'S', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret) values
  ('2026-12-01', 'NIR', 'I3', 1, 'CAFEA', 'BUC', 1000, 1), ('2026-12-01', 'NIR', 'I3', 2, 'CEAI', 'BUC', 1000, 1);
select o_stoc_scad('2026-12-01', 'NIR', 'I3');
insert into obiect_urm_chelt (nr_obiect, tip_obiect_urm_chelt, magazie, partener)
values ('AP1', 'Aparate cu contor', 'S', 'Client Aparat');
)");
    }
};

// One meter reading with its expected outcome, used by both the voucher loop and the invoice loop.
// The numbers cafea and ceai are meter positions, not quantities. A space in bc marks it as a
// refusal text, since a quantity such as "100/40" has none.
struct Citire {
    const char* spira;
    const char* data;
    bool reset;
    int cafea, probaCafea, ceai;
    const char* bc; // "cafea/ceai" consumed, or the refusal
    const char* factura; // "cafea/ceai" billed
};

// Readings of two spirals, in the order the window walks them: each
// reading's voucher takes the meter difference from the spiral's previous
// reading (the first counts from 0); the invoice bills it less the tests; a
// lower meter is refused unless the reading is marked as a reset.
// The invoice of a reading bills what the reading's voucher took out: a
// warehouse filled in and the discharge run are refused, naming the voucher,
// and nothing moves in stock.
TEST_F(ContorDb, AReadingsInvoiceDoesNotConsumeWhatItsVoucherConsumed) {
    // A first reading counts from 0, so meter 10 means 10 coffees consumed, and with no tests the
    // invoice bills the same 10.
    db().execScript("insert into obiect_urm_chelt_contor (nr_obiect, nr_spira, data_citire) values "
                    "('AP1', 'A', '2026-12-03');"
                    "insert into obiect_urm_chelt_contor_det (nr_obiect, nr_spira, data_citire, scv, articol, contor, "
                    "cant_proba, pret_vanz_lei) values ('AP1', 'A', '2026-12-03', 1, 'CAFEA', 10, 0, 2.5);");
    const QString bc =
        db().scalar("select o_generare_bc_din_citire_contor('AP1', 'A', 'S', 'QIR', '2026-12-03', '')").asString();
    const QString f = db().scalar("select o_generare_factci_din_citire_contor('2026-12-04', '', 'AP1')").asString();
    // Taken after the voucher and the invoice are both issued, so the comparison at the end
    // measures only the attempted discharge.
    const QString stock = rows("select trim_scale(sum(cant)) from view_stoc_curent_ma_simplu where articol = 'CAFEA'");
    // The warehouse is written onto an invoice already issued, which makes it look like a document
    // that takes goods from S itself.
    db().execCommand("update doc set magazie_sursa = 'S' where tip_doc = 'FactCI' and nr_doc = :f", {{"f", f}});
    EXPECT_EQ(refusal(QString("select o_stoc_scad('2026-12-04', 'FactCI', '%1')").arg(f)),
              QString("Articolul CAFEA (pozitia 1) a fost consumat prin bonul de consum BC %1 din 03.12.2026 emis din "
                      "documentul sursa, nu se opereaza in stoc")
                  .arg(bc));
    // No stock link may remain under the invoice's number; an unchanged total alone would not
    // reveal rows that cancel each other out.
    EXPECT_EQ(rows(QString("select count(*) from doc_poz_stoc where nr_doc_e = '%1' and tip_doc_e = 'FactCI'").arg(f)),
              "0");
    EXPECT_EQ(rows("select trim_scale(sum(cant)) from view_stoc_curent_ma_simplu where articol = 'CAFEA'"), stock);
}

TEST_F(ContorDb, ReadingsVouchersAndInvoicesAsATable) {
    // the device's client: a term of 14 days and a default bank account beside another one
    db().execScript("update partener set nr_zile_scadenta_default = 14 where partener = 'Client Aparat';"
                    "insert into partener_banca (partener, banca, cont_banca, da_nu_implicit) values "
                    "('Client Aparat', 'BCR', 'RO22AAAA0000000000000001', false), "
                    "('Client Aparat', 'ING Bank', 'RO33ZZZZ0000000000000002', true);");
    // The expected values follow from the previous reading of the same spiral. On A, coffee goes
    // from 100 to 150, so 50 are consumed and 50 - 5 = 45 billed, while tea stays at 40 and yields
    // no line. The reset on 2026-12-05 counts from 0 again, giving 30 and 10. Spiral B starts its
    // own count at 7, and the drop to 5 is refused.
    const QList<Citire> citiri{
        {"A", "2026-12-03", false, 100, 2, 40, "100/40", "98/40"},
        {"A", "2026-12-04", false, 150, 5, 40, "50", "45"},
        {"A", "2026-12-05", true, 30, 0, 10, "30/10", "30/10"},
        {"B", "2026-12-03", false, 7, 0, 0, "7", "7"},
        {"B", "2026-12-04", false, 5, 0, 0,
         "Spira B, citirea din 04.12.2026, articolul CAFEA: contorul 5 este mai mic decat la citirea anterioara (7)",
         ""},
    };
    // All readings are entered before any document is issued, so each voucher has to find its
    // predecessor by spiral and date, with later readings already present.
    for (const Citire& c : citiri) {
        // One set of parameters serves both inserts; the first uses only the spiral, the date and
        // the reset mark.
        Params p{{"s", Value(QString(c.spira))}, {"d", Value(QDate::fromString(c.data, Qt::ISODate))},
                 {"r", Value(c.reset)},          {"a", Value(c.cafea)},
                 {"pa", Value(c.probaCafea)},    {"b", Value(c.ceai)}};
        db().execCommand("insert into obiect_urm_chelt_contor (nr_obiect, nr_spira, data_citire, contor_resetat) "
                         "values ('AP1', :s, :d, :r)",
                         p);
        // Coffee is entered at 2.5 although the article's sale price is 2. The first invoice's
        // total, 98 x 2.5 + 40 x 3 = 365, therefore shows that the price comes from the reading
        // and not from the article.
        db().execCommand(
            "insert into obiect_urm_chelt_contor_det (nr_obiect, nr_spira, data_citire, scv, articol, contor, "
            "cant_proba, pret_vanz_lei) values ('AP1', :s, :d, 1, 'CAFEA', :a, :pa, 2.5), "
            "('AP1', :s, :d, 2, 'CEAI', :b, 0, 3)",
            p);
    }
    for (const Citire& c : citiri) {
        SCOPED_TRACE(std::string(c.spira) + " " + c.data);
        const QString call =
            QString("select o_generare_bc_din_citire_contor('AP1', '%1', 'S', 'QIR', '%2', '')").arg(c.spira, c.data);
        if (QString(c.bc).contains(' ')) {
            EXPECT_EQ(refusal(call), c.bc);
            // The refused reading must stay without a voucher number; otherwise it would count as
            // already served.
            EXPECT_EQ(rows(QString("select coalesce(nr_doc_bc, '-') from obiect_urm_chelt_contor where nr_spira = '%1' "
                                   "and data_citire = '%2'")
                               .arg(c.spira, c.data)),
                      "-");
            // Vouchers are asked for by spiral and date, so one refused reading does not hold up
            // the others and the loop goes on.
            continue;
        }
        const QString nr = db().scalar(call).asString();
        // Quantities are joined in line order, and an article that was not consumed is absent
        // rather than 0: the second reading of A gives "50", not "50/0".
        EXPECT_EQ(rows("select string_agg(trim_scale(cant)::text, '/' order by scv) from doc_poz where tip_doc = 'BC' "
                       "and nr_doc = :n",
                       Params{{"n", Value(nr)}}),
                  c.bc);
        // The number is written back to the reading, and that mark is what a repeated call is
        // refused on further below.
        EXPECT_EQ(
            rows(QString("select nr_doc_bc from obiect_urm_chelt_contor where nr_spira = '%1' and data_citire = '%2'")
                     .arg(c.spira, c.data)),
            nr);
    }
    // the invoices follow the list order, one reading per call, until the refused one
    for (const Citire& c : citiri) {
        SCOPED_TRACE(std::string("factura ") + c.spira + " " + c.data);
        if (QString(c.bc).contains(' ')) {
            // The invoice applies the same meter check as the voucher and gives the same text, so
            // bc is the expectation here too. The reading stays next in line, which means further
            // calls would meet it again; hence the break.
            EXPECT_EQ(refusal("select o_generare_factci_din_citire_contor('2026-12-10', '', 'AP1')"), c.bc);
            break;
        }
        const QString nr =
            db().scalar("select o_generare_factci_din_citire_contor('2026-12-10', '', 'AP1')").asString();
        EXPECT_EQ(
            rows("select string_agg(trim_scale(cant)::text, '/' order by scv) from doc_poz where tip_doc = 'FactCI' "
                 "and nr_doc = :n",
                 Params{{"n", Value(nr)}}),
            c.factura);
        // Checks that the invoice was attached to this very reading, which the quantities alone
        // cannot prove: two readings could bill the same amounts.
        EXPECT_EQ(
            rows(QString(
                     "select nr_doc_factci from obiect_urm_chelt_contor where nr_spira = '%1' and data_citire = '%2'")
                     .arg(c.spira, c.data)),
            nr);
    }
    // the invoice of the first reading: its client, 98 coffees at 2.5 and 40 teas at 3
    EXPECT_EQ(rows("select d.partener, d.nr_obiect, sum(p.cant * p.pret) from doc d join doc_poz p using (data_doc, "
                   "tip_doc, nr_doc) "
                   "where d.tip_doc = 'FactCI' and d.nr_doc = (select nr_doc_factci from obiect_urm_chelt_contor "
                   "where nr_spira = 'A' and data_citire = '2026-12-03') group by 1, 2"),
              "Client Aparat/AP1/365");
    // each invoice's header as the invoice editor's pick of the client gives it: in lei, due 14 days after its
    // date, the default bank account, a receivable account
    EXPECT_EQ(rows("select distinct moneda || ' ' || (data_scadenta - data_doc) || ' ' || cont_banca || ' ' || "
                   "(conts_doc is not null and conta_doc is not null) from doc "
                   "where tip_doc = 'FactCI' and nr_obiect = 'AP1'"),
              "Lei 14 RO33ZZZZ0000000000000002 true");
    // stock: 100 + 50 + 30 + 7 coffees, 40 + 10 teas
    EXPECT_EQ(rows("select articol, sum(cant) from view_stoc_curent_ma_simplu where articol in ('CAFEA', 'CEAI') "
                   "group by articol order by 1"),
              "CAFEA/813;CEAI/950");
    // The message quotes the number of the voucher already issued, read here from the reading
    // itself because the number is not known in advance.
    EXPECT_EQ(
        refusal("select o_generare_bc_din_citire_contor('AP1', 'A', 'S', 'QIR', '2026-12-03', '')"),
        QString("Citirea din 03.12.2026 a spirei A are deja bonul de consum %1")
            .arg(rows(
                "select nr_doc_bc from obiect_urm_chelt_contor where nr_spira = 'A' and data_citire = '2026-12-03'")));
    // This reading would also be refused for its lower meter; getting the warehouse message shows
    // that the missing warehouse is checked first.
    EXPECT_EQ(refusal("select o_generare_bc_din_citire_contor('AP1', 'B', '', 'QIR', '2026-12-04', '')"),
              "Magazie necompletata! Se refuza emiterea bonurilor!");
}

// A reading's invoice or voucher dated in a closed month is refused before
// anything is written, with the stock functions' text; the reading stays open.
TEST_F(ContorDb, ClosedMonthRefusesTheReadingsDocuments) {
    // The close is set to 2026-12-05, after the reading and after both refused document dates.
    // What counts is the date of the document: the same reading of 2026-12-03 is invoiced at the
    // end with a document dated 2026-12-06. The upsert works whether or not the application
    // already has its row.
    db().execScript(R"(
insert into obiect_urm_chelt_contor (nr_obiect, nr_spira, data_citire) values ('AP1', 'A', '2026-12-03');
insert into obiect_urm_chelt_contor_det (nr_obiect, nr_spira, data_citire, scv, articol, contor, cant_proba, pret_vanz_lei)
values ('AP1', 'A', '2026-12-03', 1, 'CAFEA', 10, 0, 2.5);
insert into aplicatie (aplicatie, data_co) values ('Contabilitate', '2026-12-05')
  on conflict (aplicatie) do update set data_co = excluded.data_co;
)");
    const QString docs = rows("select count(*) from doc");
    EXPECT_EQ(refusal("select o_generare_factci_din_citire_contor('2026-12-04', '', 'AP1')"),
              "Data document anterioara perioadei contabile!");
    EXPECT_EQ(refusal("select o_generare_bc_din_citire_contor('AP1', 'A', 'S', 'QIR', '2026-12-03', '')"),
              "Data document anterioara perioadei contabile!");
    EXPECT_EQ(rows("select count(*) from doc"), docs);
    // There is one reading, and the two dashes stand for its missing voucher and invoice numbers.
    // A number left behind by a refused call would keep the reading from being issued later.
    EXPECT_EQ(rows("select coalesce(nr_doc_bc, '-') || coalesce(nr_doc_factci, '-') from obiect_urm_chelt_contor"),
              "--");
    // dated after the close, the invoice is issued
    EXPECT_FALSE(
        db().scalar("select o_generare_factci_din_citire_contor('2026-12-06', '', 'AP1')").asString().isEmpty());
}

// Two operators issue the same collective or reading document at once: the
// second waits for the first (on the launches of the date, the day's notes,
// the reading or the device) and is then refused; one issue each.
TEST_F(ContorDb, SameIssueTwiceAtOnceGivesOneDocumentAndOneRefusal) {
    // The first two cases below use these launches, each with its own target date, so the vouchers
    // of one do not use up the lines of the other.
    launches();
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) values ('2026-12-08', 'NP', 'NC1', 'P', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant) values ('2026-12-08', 'NP', 'NC1', 1, 'P1', 'BUC', 2);
select o_stoc_scad('2026-12-08', 'NP', 'NC1');
insert into obiect_urm_chelt_contor (nr_obiect, nr_spira, data_citire) values ('AP1', 'A', '2026-12-03');
insert into obiect_urm_chelt_contor_det (nr_obiect, nr_spira, data_citire, scv, articol, contor, cant_proba,
  pret_vanz_lei) values ('AP1', 'A', '2026-12-03', 1, 'CAFEA', 10, 0, 2.5);
)");
    // One call made by two sessions. The expected refusal is a function because one of the
    // messages quotes the number the first session obtained; made is "1" unless a case states
    // otherwise.
    struct Case {
        const char* name;
        const char* sql;
        std::function<QString(const QString& first)> refusal;
        const char* count; // the documents made, counted
        const char* made = "1";
    };
    // The cases share one database and run in this order. The last two work on the same reading,
    // which is possible because its voucher and its invoice are marked separately. The device has
    // only that reading, so the second invoice call finds nothing left to bill.
    const Case cases[] = {
        {"collective vouchers of a date", "select * from o_productie_lansare_bc_cumulat_loc('2026-12-06', 'QIR')",
         [](const QString&) { return QString("Nu exista lansari fara bon emis pentru data 06.12.2026"); },
         "select count(*) from doc where tip_doc = 'BC' and obs_txt like 'Lansari%'", "2"}, // one per location
        {"collective transfer of a date", "select * from o_productie_lansare_bt_cumulat_loc('2026-12-07', 'QIR')",
         [](const QString&) { return QString("Nu exista lansari fara bon emis pentru data 07.12.2026"); },
         "select count(*) from doc where tip_doc = 'BT' and obs_txt like 'Lansari%'"},
        {"voucher of the day's notes", "select vnr_bc from o_productie_lansare_bc_din_np('2026-12-08', 'QIR')",
         [](const QString&) { return QString("Nu exista note de predare fara bon de consum in 08.12.2026"); },
         "select count(distinct nr_doc_baza) from doc where tip_doc = 'NP' and nr_doc = 'NC1'"},
        {"voucher of a reading", "select o_generare_bc_din_citire_contor('AP1', 'A', 'S', 'QIR', '2026-12-03', '')",
         [](const QString& first) {
             return QString("Citirea din 03.12.2026 a spirei A are deja bonul de consum %1").arg(first);
         },
         "select count(*) from doc where tip_doc = 'BC' and nr_obiect = 'AP1'"},
        {"invoice of a device", "select o_generare_factci_din_citire_contor('2026-12-10', '', 'AP1')",
         [](const QString&) { return QString("Toate citirile aparatului sunt facturate"); },
         "select count(*) from doc where tip_doc = 'FactCI' and nr_obiect = 'AP1'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto holder = newConnection();
        auto other = newConnection();
        // Asked before the thread starts, because from then on the connection is busy with the
        // competing call.
        const int otherPid = backendPid(*other);
        // The explicit transaction keeps the locks of the first call after it returns; they are
        // released only at the commit below.
        holder->execCommand("begin");
        const Result first = holder->exec(c.sql);
        // The first cell of this result is read later to build the expected refusal, so an empty
        // result must end the test here.
        ASSERT_GT(first.rowCount(), 0);
        SessionThread second([&] { other->exec(c.sql); });
        // Makes sure the second call is really waiting before the first commits. Without this the
        // second could start after the commit and be refused as an ordinary repeat, and the test
        // would pass without any overlap. The finished flag ends the wait if the second call
        // returns without blocking.
        EXPECT_TRUE(waitsForLock(db(), otherPid, second.finished()));
        holder->execCommand("commit");
        // The second call sees the committed work of the first and is refused with the ordinary
        // text for a repeat. If it was accepted instead, "(accepted)" appears in the comparison.
        EXPECT_EQ(second.join().value_or("(accepted)"), c.refusal(first.value(0, 0).asString()));
        EXPECT_EQ(second.state(), "QR001");
        // Counting the documents covers both ways to go wrong: a duplicate from the second
        // session, or the first session's work lost.
        EXPECT_EQ(rows(c.count), c.made);
    }
}

} // namespace
} // namespace qir::test
