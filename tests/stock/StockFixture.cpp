/*
 * Gives each stock test a small set of warehouses and articles, then lets it write documents, run
 * the database's stock functions on them and read the outcome back as plain strings and flags.
 * doc() only inserts rows; scad() and anul() take the key it returns and call the SQL functions.
 * The readers query the tables directly through db(). After the test body, the ledger is checked
 * as a whole, so a test can fail there even if its own expectations held.
 */
#include "StockFixture.h"
#include "support/LedgerCheck.h"
#include "core/Params.h"
#include "core/Result.h"

namespace qir::test {

// The base SetUp comes first because the script needs db(). S1, S1A and S1AA form a chain three
// levels deep, S2 stands apart, and SRV is the one article with da_nu_stocabil false.
void StockTest::SetUp() {
    DbTest::SetUp();
    db().execScript(R"(
insert into magazie (magazie, den_magazie, magazie_sup) values
  ('S1', 'Sursa', null), ('S1A', 'Sub sursa', 'S1'), ('S1AA', 'Sub sub sursa', 'S1A'), ('S2', 'Alta', null);
insert into articol (articol, um, da_nu_stocabil) values
  ('A', 'BUC', true), ('B', 'BUC', true), ('SRV', 'BUC', false);
)");
}

void StockTest::TearDown() {
    // A fatal failure leaves the test half done, so the ledger check is skipped. It uses EXPECT
    // because an ASSERT would return early and miss the base TearDown, and it runs before that
    // call because it still needs db().
    if (!HasFatalFailure()) {
        const QStringList v = ledgerViolations();
        EXPECT_TRUE(v.isEmpty()) << v.join("\n").toStdString();
    }
    DbTest::TearDown();
}

// Inserts the header, then one doc_poz row per Linie, without calling a stock function. An empty
// magazie is stored as null. A null c means the fixture's own connection; another one runs the
// inserts in that session.
DocumentKey StockTest::doc(const QString& tip, const QDate& data, const QString& nr, const QString& magazie,
                           const std::vector<Linie>& linii, Connection* c) {
    Connection& con = c ? *c : db();
    con.execCommand("insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) "
                    "values (:d, :t, :n, :m, 'Lei', 1)",
                    {{"d", data}, {"t", tip}, {"n", nr}, {"m", magazie.isEmpty() ? Value() : Value(magazie)}});
    int scv = 0;
    for (const Linie& l : linii) {
        // Positions are numbered from 1 in list order, so the third Linie gets scv 3.
        ++scv;
        // nrInitial alone decides the four _initial columns: if it is empty they are all null,
        // whatever the other initial fields hold.
        con.execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, "
                        " data_doc_initial, tip_doc_initial, nr_doc_initial, scv_initial) "
                        "values (:d, :t, :n, :s, :a, :c::numeric, :p::numeric, :di, :ti, :ni, :si)",
                        {{"d", data},
                         {"t", tip},
                         {"n", nr},
                         {"s", scv},
                         {"a", l.articol},
                         {"c", l.cant},
                         {"p", l.pret},
                         {"di", l.nrInitial.isEmpty() ? Value() : Value(l.dataInitial)},
                         {"ti", l.nrInitial.isEmpty() ? Value() : Value(l.tipInitial)},
                         {"ni", l.nrInitial.isEmpty() ? Value() : Value(l.nrInitial)},
                         {"si", l.nrInitial.isEmpty() ? Value() : Value(l.scvInitial)}});
    }
    return {data, tip, nr};
}

// A refusal by scad() is recorded as a non-fatal failure, and the key is returned all the same.
DocumentKey StockTest::receipt(const QDate& data, const QString& nr, const QString& magazie,
                               const std::vector<Linie>& linii) {
    DocumentKey k = doc("NIR", data, nr, magazie, linii);
    auto err = scad(k);
    EXPECT_FALSE(err) << err.value_or("").toStdString();
    return k;
}

// No value means the call succeeded; otherwise the result is the DbError message. Other exceptions
// pass through.
static std::optional<QString> callStock(Connection& con, const QString& sql, const DocumentKey& k) {
    try {
        con.exec(sql, {{"d", k.dataDoc}, {"t", k.tipDoc}, {"n", k.nrDoc}});
        return std::nullopt;
    } catch (const DbError& e) {
        return e.message();
    }
}

std::optional<QString> StockTest::scad(const DocumentKey& k, Connection* c) {
    return callStock(c ? *c : db(), "select o_stoc_scad(:d, :t, :n)", k);
}

std::optional<QString> StockTest::anul(const DocumentKey& k, Connection* c) {
    return callStock(c ? *c : db(), "select o_stoc_scad_anul('TEST'::text, :d, :t, :n)", k);
}

// Lists the lots used by one position as "nr/scv=quantity": 5.000 from position 1 of N1 reads
// "N1/1=5". The sort by lot key keeps the list stable for comparison.
QStringList StockTest::takes(const DocumentKey& k, int scv) {
    Result r = db().exec("select nr_doc_i || '/' || scv_i || '=' || trim_scale(cant)::text from doc_poz_stoc "
                         "where data_doc_e = :d and tip_doc_e = :t and nr_doc_e = :n and scv_e = :s "
                         "order by data_doc_i, tip_doc_i, nr_doc_i, scv_i",
                         {{"d", k.dataDoc}, {"t", k.tipDoc}, {"n", k.nrDoc}, {"s", scv}});
    QStringList out;
    for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).asString();
    return out;
}

// Returns the first column of the first row. No rows give an empty string, which looks the same as
// an empty text value.
QString StockTest::scalar(const QString& sql, const Params& p) {
    Result r = db().exec(sql, p);
    return r.rowCount() ? r.value(0, 0).asString() : QString();
}

std::optional<QString> StockTest::run(const QString& sql, const Params& p) {
    try {
        db().exec(sql, p);
        return std::nullopt;
    } catch (const DbError& e) {
        return e.message();
    }
}

// Hashes the rows of five tables, so equal results before and after a call show it left them
// unchanged. The letter prefix keeps rows of different tables apart, and sorting makes the hash
// independent of row order.
QString StockTest::snapshot() {
    return scalar("select md5(string_agg(x, E'\\n' order by x)) from ("
                  " select 'd' || d::text as x from doc d"
                  " union all select 'p' || p::text from doc_poz p"
                  " union all select 's' || s::text from doc_poz_stoc s"
                  " union all select 'c' || c::text from doc_creare c"
                  " union all select 'n' || n::text from nir_poz_doc_sursa_poz n) t");
}

// The lot is found by number and position only, so nrLot should be unique within the test across
// dates and document types.
QString StockTest::sold(const QString& nrLot, int scv) {
    return scalar("select trim_scale(o_stoc_lot_sold(p.data_doc, p.tip_doc, p.nr_doc, p.scv))::text "
                  "from doc_poz p where p.nr_doc = :n and p.scv = :s",
                  {{"n", nrLot}, {"s", scv}});
}

bool StockTest::total(const DocumentKey& k) {
    return scalar("select da_nu_scazut_total_stoc::text from doc where data_doc = :d and tip_doc = :t and nr_doc = :n",
                  {{"d", k.dataDoc}, {"t", k.tipDoc}, {"n", k.nrDoc}}) == "true";
}

// False covers both a null data_stoc and a document that doesn't exist, since scalar() then
// returns an empty string.
bool StockTest::operated(const DocumentKey& k) {
    return scalar("select (data_stoc is not null)::text from doc where data_doc = :d and tip_doc = :t and nr_doc = :n",
                  {{"d", k.dataDoc}, {"t", k.tipDoc}, {"n", k.nrDoc}}) == "true";
}

// The full qualification is needed because inside the class the plain name finds this member,
// which takes no argument.
QStringList StockTest::ledgerViolations() { return qir::test::ledgerViolations(db()); }

} // namespace qir::test
