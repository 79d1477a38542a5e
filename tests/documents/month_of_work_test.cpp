// A month of a small manufacturer and workshop on one database, through the
// functions its windows call, in the windows' order: receipts from two
// suppliers, transfers and their receipts on every road, a reserved client
// order delivered in parts, notes and their invoices, credit notes, reverse
// charge, a return by lots, a repair sheet, a product's needs and launch, a
// metered device and a stock take. Each step is named; after each, the stock
// ledger and the money ledger are read. Every step is expected to pass; the
// refusals the month meets on purpose are steps that expect their text. A
// step runs in one transaction: a refused step leaves nothing behind, the
// steps that need it are skipped, and every other step still runs, so one run
// names every step that fails and the database's text.
#include "app/services/AppService.h"
#include "collections/Incasari.h"
#include "core/Connection.h"
#include "core/Decimal.h"
#include "core/Dialogs.h"
#include "core/DocumentKey.h"
#include "core/Result.h"
#include "delivery/DeliveryService.h"
#include "delivery/generation/AvzGenerationService.h"
#include "invoices/InvoiceGenerationService.h"
#include "invoices/InvoiceService.h"
#include "orders/ClientOrderService.h"
#include "production/CostingService.h"
#include "production/LaunchService.h"
#include "production/NeedsService.h"
#include "production/service/MeteredDeviceService.h"
#include "production/service/RepairSheetService.h"
#include "stock/nir/ReceiptService.h"
#include "support/LedgerCheck.h"
#include "support/MoneyLedger.h"
#include "support/TestDb.h"
#include <QDateTime>
#include <QSet>
#include <functional>
#include <stdexcept>
#include <vector>

using namespace qir;
using namespace qir::test;

namespace {

Decimal D(const char* s) { return Decimal::parse(QString::fromLatin1(s)); }
// The whole month is November 2026, so d runs from 1 to 30; day(31) would give an invalid QDate.
// Where the expected refusal texts quote a document's date, it is one of these days written as
// dd.MM.yyyy, for example 03.11.2026 for day(3).
QDate day(int d) { return QDate(2026, 11, d); }

// A check of a step that did not hold: the step fails with this text.
struct StepFailed : std::runtime_error {
    // Being a std::runtime_error, it passes through the DbError handler of expectRefused and is
    // caught by the last handler of attempt. A check that fails inside a refused action therefore
    // fails the step and is not taken for the expected refusal.
    explicit StepFailed(const QString& what) : std::runtime_error(what.toStdString()) {}
};

// Holds the step runner and the operator actions the steps are built from. The actions do not
// handle errors themselves: a database refusal or a failed check leaves them as an exception, and
// attempt turns it into the step's text. Only expectRefused takes a DbError for itself.
class MonthOfWork : public DbTest {
protected:
    // One step of the month: its name, the steps whose documents it uses,
    // and what the operator does.
    struct Step {
        // The name is also the step's identity: other steps list it in their needs, letter for
        // letter, and it is what the failure report prints. It must be unique, or one step passing
        // would count for its namesake as well.
        QString name;
        // Compared with the names of the steps that have already passed, so a misspelt name or a
        // step placed further down the list is never found. The step is then skipped, and the
        // final expectation of runMonth reports it.
        QStringList needs;
        // Runs inside the transaction opened by attempt and reports failure by throwing; returning
        // normally means the step passed.
        std::function<void()> run;
    };

    // The operator name, the same 'QIR' that header writes as emitent and operator on the
    // documents typed by hand.
    const QString op = QStringLiteral("QIR");

    void SetUp() override {
        // The base fixture goes first, since the script below already uses db(). The article
        // prices and the 21 % VAT set here are the source of many figures expected later: Luna
        // Montaj at 100 gives 121 with VAT. Luna Montaj is also the one article with
        // da_nu_stocabil false, and the steps bill it without operating stock.
        DbTest::SetUp();
        // the own warehouses and master rows of the month; the workshop uses
        // the demo's parts, appliances and client
        db().execScript(R"(
insert into magazie (magazie, den_magazie) values
  ('LM1', 'Depozit luna'), ('LM2', 'Atelier luna'), ('LMR', 'Rezervari luna');
insert into articol (articol, um, da_nu_stocabil, pret_vanz_lei, proc_tva, pret_intrare_lei, magazie_implicita_lansare)
values ('Luna Tabla', 'BUC', true, 50, 21, 20, 'LM1'), ('Luna Profil', 'M', true, 30, 21, 8, 'LM1'),
       ('Luna Surub', 'BUC', true, 2, 21, 0.5, 'LM1'), ('Luna Cafea', 'BUC', true, 2.5, 21, 1, null),
       ('Luna Raft', 'BUC', true, 400, 21, null, null), ('Luna Montaj', 'ORA', false, 100, 21, null, null);
insert into partener (partener, da_nu_persoana_juridica) values
  ('Furnizor Luna Unu', true), ('Furnizor Luna Doi', true), ('Client Luna', true), ('Client Luna TI', true);
)");
    }

    // ---- the step runner ----------------------------------------------------------

    QStringList m_failed, m_skipped;

    // Steps run in list order, not in order of their document dates: LFR1 of the 24th is made
    // before LF7 of the 12th. A step counts as done only when attempt returned null, so a failure
    // spreads through needs to everything built on it, while unrelated steps go on.
    void runMonth(const std::vector<Step>& steps) {
        const QStringList before = ledgers();
        // Violations present before the first step would be blamed on that step, so the run stops
        // here. ASSERT_TRUE returns from runMonth and no step is run.
        ASSERT_TRUE(before.isEmpty()) << before.join("\n").toStdString();
        QSet<QString> done;
        for (const Step& s : steps) {
            QStringList missing;
            // All missing needs are gathered, not just the first, so the skip line names
            // everything that held the step back. A skipped step is itself never added to done,
            // which makes the steps that depend on it skip in turn.
            for (const QString& n : s.needs)
                if (!done.contains(n)) missing << n;
            if (!missing.isEmpty()) {
                m_skipped << s.name + " (needs: " + missing.join(", ") + ")";
                // Leaves before the ledgers are read: a skipped step has written nothing, so they
                // stand as they were after the previous step.
                continue;
            }
            // Tested with isNull, not isEmpty: success is a null QString, while an exception with
            // an empty text still gives a non-null string and counts as a failure.
            const QString refusal = attempt(s.run);
            if (!refusal.isNull()) {
                m_failed << s.name;
                // A non-fatal failure, so the loop goes on to the next step; an ASSERT here would
                // end the month at its first problem.
                ADD_FAILURE() << "step \"" << s.name.toStdString() << "\": " << refusal.toStdString();
            } else {
                // Recorded before the ledgers are read. A step that went through but left a ledger
                // violation still counts as done, since its documents exist and later steps can
                // work with them.
                done.insert(s.name);
            }
            // Read after a failed step too, which also shows that its rollback left stock and
            // money in balance. A violation that stays in the data is reported again after each
            // later step that is attempted; the first report points at the step that caused it.
            const QStringList v = ledgers();
            EXPECT_TRUE(v.isEmpty()) << "after step \"" << s.name.toStdString() << "\":\n"
                                     << v.join("\n").toStdString();
        }
        // The closing summary lists failed and skipped steps together. It is also what makes the
        // test fail when a step was merely skipped, for example through a wrong name in needs.
        EXPECT_TRUE(m_failed.isEmpty() && m_skipped.isEmpty())
            << "failed: " << m_failed.join("; ").toStdString() << "\nskipped: " << m_skipped.join("; ").toStdString();
    }

    // The step in one transaction; null when it went through, else the
    // database's text (and its detail) or the check that did not hold.
    QString attempt(const std::function<void()>& run) {
        // Any exception leaves this block before the commit and the step's writes are undone.
        // Variables of the test body that the step assigned, such as avz1, are not undone; this
        // does no harm because the steps that read them need this one and are skipped.
        try {
            Transaction t(db());
            run();
            // Inside the try on purpose: constraints deferred to the end of the transaction are
            // checked by the commit, and their refusal has to be reported as this step's text like
            // any other.
            t.commit();
            return {};
        } catch (const DbError& e) {
            // DbError has its own handler ahead of the general one so that the detail is kept next
            // to the message.
            return e.message() + (e.detail().isEmpty() ? QString() : " [" + e.detail() + "]");
        } catch (const UserError& e) {
            return QString::fromUtf8(e.what());
        } catch (const std::exception& e) {
            // Catches StepFailed from check and checkEq, and any other standard exception, so that
            // one broken step cannot end the whole run.
            return QString::fromUtf8(e.what());
        }
    }

    QStringList ledgers() {
        // Both ledgers are always read and their violations joined in one list; an empty list
        // means that neither found anything.
        QStringList v = ledgerViolations(db());
        v << moneyViolations(db());
        return v;
    }

    // ---- what the steps share -------------------------------------------------------

    static void check(bool ok, const QString& what) {
        if (!ok) throw StepFailed(what);
    }
    // Both values must have the same type T, which is why callers write QStringLiteral(...) and
    // D("..."): a bare string literal would not match the other argument. T also needs a str
    // overload below, which exists for QString and Decimal.
    template <typename T>
    static void checkEq(const T& actual, const T& want, const QString& what) {
        if (!(actual == want))
            throw StepFailed(QStringLiteral("%1: %2, expected %3").arg(what, str(actual), str(want)));
    }
    static QString str(const QString& s) { return s; }
    static QString str(const Decimal& d) { return d.toString(); }

    // A refusal the month meets on purpose: the statement must be refused
    // with this text, and writes nothing (its own savepoint).
    void expectRefused(const std::function<void()>& run, const QString& text) {
        // Stays empty when the action went through, and that is how acceptance is told from
        // refusal further down.
        QString got;
        try {
            // Nested in the step's own transaction. PostgreSQL accepts no further statement after
            // an error until it is rolled back, so without this inner level the checks that follow
            // a refusal could not query anything.
            Transaction t(db());
            run();
            // Ending the inner level does not run deferred constraints; they wait for the outer
            // commit. Actions whose refusal comes from such a constraint therefore end with "set
            // constraints all immediate", so that the error is raised inside this try.
            t.commit();
        } catch (const DbError& e) {
            // Only the message is kept, without the detail, because the expected texts are
            // compared with it word for word. Exceptions that are not DbError pass on to attempt
            // and fail the step.
            got = e.message();
        }
        // Acceptance is checked before the text is compared, so that a missing refusal gets its
        // own clear report and not a comparison with an empty string.
        check(!got.isEmpty(), "accepted; expected the refusal \"" + text + "\"");
        checkEq(got, text, "the refusal");
    }

    QString text(const QString& sql, const Params& p = {}) {
        // A null result, such as string_agg over no lines, becomes an empty string and can be
        // compared like any other text.
        const Value v = db().scalar(sql, p);
        return v.isNull() ? QString() : v.asString();
    }
    // Unlike text, this has no branch for null. Queries that may sum over no rows wrap the sum in
    // coalesce(..., 0).
    Decimal number(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).asDecimal(); }

    // A header as a window's save writes it.
    void header(const DocumentKey& k, const QString& partener, const QString& mag, const QString& magDest = {},
                const QString& fel = {}, const QDate& scadenta = {}) {
        // Arguments left empty reach the database as null through nullif, so a transfer has no
        // partner and an invoice made from a note has no warehouse. An invalid scadenta is sent as
        // null too. Currency is fixed to Lei at rate 1; the EUR invoice changes both afterwards
        // with an update of its own.
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, "
                         "magazie_dest, moneda, curs, tip_doc_fel, data_scadenta) values (:d, :t, :n, 'QIR', 'QIR', "
                         "nullif(:p, ''), nullif(:m, ''), nullif(:md, ''), 'Lei', 1, nullif(:f, ''), :s)",
                         {{"d", k.dataDoc},
                          {"t", k.tipDoc},
                          {"n", k.nrDoc},
                          {"p", partener},
                          {"m", mag},
                          {"md", magDest},
                          {"f", fel},
                          {"s", scadenta.isValid() ? Value(scadenta) : Value()}});
    }
    // A line typed in the editor's grid (scv, article, quantity, price; the unit and VAT of the article).
    void line(const DocumentKey& k, int scv, const QString& articol, const char* cant, const char* pret,
              const DocumentKey& origine = {}, int scvOrigine = 0) {
        // Inserts by selecting from articol, so an article name that does not exist adds no row
        // and raises no error; the step only notices through a later check. The four origin
        // columns are filled together when origine has a number and are null together otherwise,
        // in which case scvOrigine is ignored.
        db().execCommand(
            "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, "
            "data_doc_initial, tip_doc_initial, nr_doc_initial, scv_initial) select :d, :t, :n, :s, a.articol, a.um, "
            ":c::numeric, :p::numeric, a.proc_tva, :di, :ti, :ni, :si from articol a where a.articol = :a",
            {{"d", k.dataDoc},
             {"t", k.tipDoc},
             {"n", k.nrDoc},
             {"s", scv},
             {"a", articol},
             {"c", QString::fromLatin1(cant)},
             {"p", QString::fromLatin1(pret)},
             {"di", origine.nrDoc.isEmpty() ? Value() : Value(origine.dataDoc)},
             {"ti", origine.nrDoc.isEmpty() ? Value() : Value(origine.tipDoc)},
             {"ni", origine.nrDoc.isEmpty() ? Value() : Value(origine.nrDoc)},
             {"si", origine.nrDoc.isEmpty() ? Value() : Value(scvOrigine)}});
    }
    // A line's quantity (and price) retyped in the grid.
    void retype(const DocumentKey& k, int scv, const char* cant, const char* pret = nullptr) {
        // A null price keeps the one already on the line through coalesce, so retype(k, 1, "15")
        // changes the quantity alone. A line number that does not exist updates nothing without an
        // error, and the steps rely on their later checks to show it.
        db().execCommand("update doc_poz set cant = :c::numeric, pret = coalesce(:p::numeric, pret) "
                         "where data_doc = :d and tip_doc = :t and nr_doc = :n and scv = :s",
                         {{"d", k.dataDoc},
                          {"t", k.tipDoc},
                          {"n", k.nrDoc},
                          {"s", scv},
                          {"c", QString::fromLatin1(cant)},
                          {"p", pret ? Value(QString::fromLatin1(pret)) : Value()}});
    }
    // "Operare Stoc" / "Scad Stoc" of an editor, and "Anulare Operare Stoc".
    void operate(const DocumentKey& k) {
        // Used for transfers, for invoices that move stock themselves, and for handover and stock
        // take documents. Receipts go through AppService::operateNir and delivery notes through
        // delivery::dischargeNote.
        db().exec("select o_stoc_scad(:d, :t, :n)", {{"d", k.dataDoc}, {"t", k.tipDoc}, {"n", k.nrDoc}});
    }
    void cancelOperation(const DocumentKey& k) {
        // Comes before a change to an operated transfer or note: cancel, retype, operate again.
        // The cast gives the database the type of the operator parameter, which it needs to pick
        // the function.
        db().exec("select o_stoc_scad_anul(:e::text, :d, :t, :n)",
                  {{"e", op}, {"d", k.dataDoc}, {"t", k.tipDoc}, {"n", k.nrDoc}});
    }
    bool operated(const DocumentKey& k) {
        // A document counts as operated when its data_stoc is set. PostgreSQL writes a boolean
        // cast to text as 'true' or 'false', hence the comparison.
        return text("select (data_stoc is not null)::text from doc where data_doc = :d and tip_doc = :t "
                    "and nr_doc = :n",
                    {{"d", k.dataDoc}, {"t", k.tipDoc}, {"n", k.nrDoc}}) == "true";
    }
    // "articol cant" of a document's lines, in line order.
    QString lines(const DocumentKey& k) {
        // trim_scale drops trailing zeros, so a stored 10.0000 reads "10" and 0.7500 reads "0.75".
        // The order by scv makes the order of the lines part of what is compared. A document
        // without lines gives an empty string.
        return text("select string_agg(articol || ' ' || trim_scale(cant)::text, ', ' order by scv) from doc_poz "
                    "where data_doc = :d and tip_doc = :t and nr_doc = :n",
                    {{"d", k.dataDoc}, {"t", k.tipDoc}, {"n", k.nrDoc}});
    }
    // The quantity of an article's lots in a warehouse.
    Decimal stock(const QString& mag, const QString& articol) {
        // Sums over all lots of the article in that warehouse. With no lot left the sum would be
        // null, so coalesce makes an emptied warehouse compare equal to D("0").
        return number("select coalesce(sum(cant_sold), 0) from view_stoc_lot where magazie_sursa = :m and articol = :a",
                      {{"m", mag}, {"a", articol}});
    }
    Decimal rest(const DocumentKey& k) {
        // When the service gives no rest, -999999 stands in: no step expects that value, so a
        // comparison fails and prints it, where a plain 0 would pass for a settled invoice.
        return invoices::InvoiceService(db()).documentRest({k.dataDoc, k.tipDoc, k.nrDoc}).value_or(Decimal(-999999));
    }
    // The receipt editor's "Asociere Documente" row, as its grid posts it.
    void associate(const DocumentKey& nir, const DocumentKey& sursa) {
        // Links the receipt to its source document. The header of the receipt must already be
        // written, and generateFromSources is called after this, once the receipt has a source to
        // draw lines from.
        db().execCommand("insert into doc_creare (data_doc, tip_doc, nr_doc, data_doc_sursa, tip_doc_sursa, "
                         "nr_doc_sursa) values (:d, :t, :n, :ds, :ts, :ns)",
                         {{"d", nir.dataDoc},
                          {"t", nir.tipDoc},
                          {"n", nir.nrDoc},
                          {"ds", sursa.dataDoc},
                          {"ts", sursa.tipDoc},
                          {"ns", sursa.nrDoc}});
    }
    // "Diminueaza": the link row the window proposes for the red invoice on
    // the black one picked (the lower of the two rests), posted.
    Decimal reduce(const DocumentKey& rosu, const DocumentKey& negru) {
        const Decimal blackRest = rest(negru);
        // A red invoice has a negative rest, so it is negated to compare the two as positive
        // amounts. LFR1, with 4 Tabla back, has -242 and gives 242.
        const Decimal redRest = -rest(rosu);
        // Neither document may be settled past zero, so the lower amount is taken. For LFR1 on LF6
        // that is the lower of 605 and 242; for LFR2 afterwards both sides stand at 363.
        const Decimal val = blackRest < redRest ? blackRest : redRest;
        // A zero or negative amount means one of the two is already used up. The step stops here
        // with both rests in its text and posts no empty link.
        check(val.sign() > 0, "nothing to reduce: rests " + blackRest.toString() + " / " + redRest.toString());
        // The allocation date is the later of the two document dates, so the reduction is never
        // dated before either invoice exists.
        db().execCommand(
            "insert into doc_dimin (data_doc_rosu, tip_doc_rosu, nr_doc_rosu, data_doc_negru, "
            "tip_doc_negru, nr_doc_negru, val_dimin, data_repartizare, emitent, data_crono, "
            "da_nu_validat_contabil) values (:dr, :tr, :nr, :dn, :tn, :nn, :v, :drep, 'QIR', now(), false)",
            {{"dr", rosu.dataDoc},
             {"tr", rosu.tipDoc},
             {"nr", rosu.nrDoc},
             {"dn", negru.dataDoc},
             {"tn", negru.tipDoc},
             {"nn", negru.nrDoc},
             {"v", val},
             {"drep", std::max(rosu.dataDoc, negru.dataDoc)}});
        // Returned so that the step can compare the amount posted with the one worked out by hand.
        return val;
    }
    // The collection window: the rest proposed, collected in cash.
    collections::Written collectRest(const DocumentKey& f, const QDate& data) {
        // The invoice is read afresh, so the amount collected is the rest of that moment and also
        // follows rules such as reverse charge, where the rest is lower than the invoice total.
        const collections::Invoice i = collections::readInvoice(db(), f.dataDoc, f.tipDoc, f.nrDoc);
        collections::Collection col;
        col.dataDoc = data;
        col.tipDoc = "Ch_INC";
        col.columns = {{"partener", Value(i.partener)},
                       {"moneda", Value("Lei")},
                       {"curs", Value(Decimal(1))},
                       {"val_mon", Value(i.rest)},
                       {"emitent", Value(op)}};
        // The receipt and the invoice are both in lei, so the amount received and the amount
        // settled on the invoice are the same figure. The EUR invoice near the end of the month
        // has two different ones and fills its own Collection.
        col.valFin = col.valCom = i.rest;
        col.dataRepartizare = collections::allocationDate(f.dataDoc, data);
        return collections::writeCollection(db(), i, col);
    }
};

// The body first names the month's documents, then lists the steps as lambdas, then hands them to
// runMonth. The lambdas capture these locals by reference, which holds because they all run before
// this function returns.
TEST_F(MonthOfWork, ASmallManufacturerAndWorkshopRunsAMonth) {
    Connection& c = db();
    const Value emitent(op);
    // the month's documents
    const DocumentKey nir1{day(2), "NIR", "LR1"}, nir2{day(2), "NIR", "LR2"}, nir3{day(2), "NIR", "LR3"};
    const DocumentKey bt1{day(3), "BT", "LT1"}, bt2{day(3), "BT", "LT2"}, bt3{day(3), "BT", "LT3"},
        bt4{day(3), "BT", "LT4"}, bt5{day(3), "BT", "LT5"};
    const DocumentKey nirBt1{day(4), "NIR", "LN1"}, nirBt2{day(4), "NIR", "LN2"}, nirBt3{day(4), "NIR", "LN3"},
        nirBt5{day(5), "NIR", "LN5"};
    const DocumentKey cmd{day(5), "Cmd_C", "LC1"};
    // These keys stay empty until the step that creates the note sets them, because the database
    // gives the number. A step that reads one must therefore need the creating step, directly or
    // through the chain of needs.
    DocumentKey avz1, avz2, avz3; // the order's notes
    const DocumentKey cmd2{day(5), "Cmd_C", "LC2"}, cmd3{day(5), "Cmd_C", "LC3"};
    DocumentKey avzC2, avzC3; // their notes
    const DocumentKey retC3{day(8), "AVZ_C", "LRET3"}, saleC3{day(8), "AVZ_C", "LV3"};
    const DocumentKey cmd4{day(5), "Cmd_C", "LC4"};
    DocumentKey avzC4; // its note
    const DocumentKey f7{day(12), "FactCI", "LF7"}, fr4{day(13), "FactCI", "LFR4"}, fr5{day(14), "FactCI", "LFR5"};
    const DocumentKey nir4{day(2), "NIR", "LR4"};
    const DocumentKey avz5{day(10), "AVZ_C", "LA5"};
    const DocumentKey f1{day(11), "FactCI", "LF1"}, f2{day(11), "FactCI", "LF2"}, f3{day(11), "FactCI", "LF3"},
        f4{day(11), "FactCI", "LF4"}, f5{day(12), "FactCI", "LF5"}, f6{day(12), "FactCI", "LF6"};
    const DocumentKey fr1{day(24), "FactCI", "LFR1"}, fr2{day(26), "FactCI", "LFR2"};
    const DocumentKey ti1{day(13), "FactCI", "LTI1"}, ti2{day(13), "FactCI", "LTI2"}, ti2r{day(16), "FactCI", "LTI2R"};
    const DocumentKey ret{day(17), "AVZ_C", "LRET"}, fret{day(17), "FactCI", "LFR3"}, fr6{day(18), "FactCI", "LFR6"};
    const DocumentKey fisa{day(18), "RepServ", "LS1"};
    const DocumentKey nec{day(19), "NecCom", "LNC1"};
    // The launch is identified by this exact moment, date and time. The same value is used to
    // write its product line and to find its vouchers, whose data_expediere must equal it.
    const QDateTime lans(day(20), QTime(8, 0));
    QString npLansare;
    // The three parts that identify one meter reading: the device, its nr_spira and the reading
    // date. The services for the voucher take it whole, while the direct updates repeat the same
    // values as literals.
    const MeterReading citire{Value("LAP1"), Value("A"), Value(day(21))};

    // Some checks compare a warehouse's whole stock, others the change around an action. The first
    // kind depends on what earlier steps left there, so a step added or moved must keep those
    // figures true or turn the check into a difference.
    const std::vector<Step> month = {
        // ---- receipts from two suppliers
        {"NIR LR1 de la Furnizor Luna Unu",
         {},
         [&] {
             // Brings in 100 Tabla at 20 and 1000 Surub at 0.5, all the Surub this list of
             // receipts buys. The orders, transfers and vouchers further down live on that
             // quantity.
             header(nir1, "Furnizor Luna Unu", "LM1");
             line(nir1, 1, "Luna Tabla", "100", "20");
             line(nir1, 2, "Luna Surub", "1000", "0.5");
             AppService::operateNir(c, nir1.dataDoc, nir1.nrDoc);
         }},
        {"NIR LR2 de la Furnizor Luna Doi",
         {},
         [&] {
             header(nir2, "Furnizor Luna Doi", "LM1");
             // The same article at 22, where LR1 had 20, so values can tell the two lots apart:
             // the later check of 100 for 5 transferred Tabla would read 110 if they came from
             // this receipt.
             line(nir2, 1, "Luna Tabla", "50", "22");
             line(nir2, 2, "Luna Profil", "200", "8");
             line(nir2, 3, "Luna Cafea", "500", "1");
             AppService::operateNir(c, nir2.dataDoc, nir2.nrDoc);
         }},
        {"NIR LR3 de piese service de la Furnizor Luna Doi",
         {},
         [&] {
             // Goes into MP, a warehouse SetUp does not create, and holds the parts of the repair
             // sheet: the voucher later takes 2 Termostat and 1 Freon out of these 10 and 10.
             header(nir3, "Furnizor Luna Doi", "MP");
             line(nir3, 1, "Termostat frigider", "10", "61.25");
             line(nir3, 2, "Freon R600a 420 g", "10", "40");
             AppService::operateNir(c, nir3.dataDoc, nir3.nrDoc);
         }},

        // ---- transfers into the workshop and their receipts on every road
        {"Transferuri LT1..LT5 operate",
         {"NIR LR1 de la Furnizor Luna Unu", "NIR LR2 de la Furnizor Luna Doi"},
         [&] {
             // Five transfers in one step, so that each of the ways to receive one starts from an
             // untouched document. Together they move 15 Tabla, 27 Profil and 150 Surub out of
             // LM1.
             for (const DocumentKey& k : {bt1, bt2, bt3, bt4, bt5}) header(k, {}, "LM1", "LM2");
             // The price is typed as 0 on the transfer. The value still has to come from the lots
             // taken: the receipt of LT3 is later expected to be worth 100.
             line(bt1, 1, "Luna Tabla", "10", "0");
             line(bt1, 2, "Luna Surub", "100", "0");
             line(bt2, 1, "Luna Profil", "20", "0");
             line(bt3, 1, "Luna Tabla", "5", "0");
             line(bt4, 1, "Luna Profil", "7", "0");
             line(bt5, 1, "Luna Surub", "50", "0");
             for (const DocumentKey& k : {bt1, bt2, bt3, bt4, bt5}) operate(k);
         }},
        {"NIR LN1 din transferul LT1 prin \"Emitere NIR\"",
         {"Transferuri LT1..LT5 operate"},
         [&] {
             // There is no header, line or operateNir call around this one. The two checks expect
             // the single call to have made the receipt, copied its lines and brought the goods
             // into LM2.
             delivery::issueReceipt(c, bt1, nirBt1.dataDoc, nirBt1.nrDoc, Value("LM2"), emitent, emitent, false);
             checkEq(lines(nirBt1), QStringLiteral("Luna Tabla 10, Luna Surub 100"), "the receipt's lines");
             // The whole Tabla stock of LM2 is compared, so this step has to run before the
             // receipt of LT3, which adds 5 more.
             checkEq(stock("LM2", "Luna Tabla"), D("10"), "Tabla in LM2");
         }},
        {"NIR LN2 din transferul LT2 prin asociere",
         {"Transferuri LT1..LT5 operate"},
         [&] {
             header(nirBt2, {}, "LM2");
             associate(nirBt2, bt2);
             // generateFromSources returns false when it produced nothing, and the step stops
             // there with a clear text before an empty receipt is operated.
             check(ReceiptService(c).generateFromSources(nirBt2, op), "no line generated");
             AppService::operateNir(c, nirBt2.dataDoc, nirBt2.nrDoc);
             checkEq(stock("LM2", "Luna Profil"), D("20"), "Profil in LM2");
         }},
        {"NIR LN3 din transferul LT3 prin \"Generare NIR dintr-un document sursa\"",
         {"Transferuri LT1..LT5 operate"},
         [&] {
             header(nirBt3, {}, "LM2");
             // The source is passed as an argument here, so no associate row is written first.
             ReceiptService(c).generateFromOneSource(nirBt3, bt3);
             AppService::operateNir(c, nirBt3.dataDoc, nirBt3.nrDoc);
             checkEq(lines(nirBt3), QStringLiteral("Luna Tabla 5"), "the receipt's lines");
             // 5 Tabla at LR1's price of 20 make 100, although the transfer's own line was typed
             // with price 0.
             checkEq(number("select val_mon_marfa from doc where tip_doc = 'NIR' and nr_doc = 'LN3'"), D("100"),
                     "the receipt's value (5 at 20)");
         }},
        {"Transferul LT4 anulat inainte de receptie",
         {"Transferuri LT1..LT5 operate"},
         [&] {
             // The stock operation is undone before the document is marked as cancelled, and that
             // is what puts the 7 Profil back.
             cancelOperation(bt4);
             c.execCommand("update doc set data_anulare = :a where data_doc = :d and tip_doc = 'BT' and nr_doc = :n",
                           {{"a", QDateTime(day(4), QTime(0, 0))}, {"d", bt4.dataDoc}, {"n", bt4.nrDoc}});
             // Of the 200 Profil received, LT2 keeps 20 and LT4 took 7 and gave them back: 200 -
             // 20 - 7 + 7 = 180. The figure is absolute, so it holds only before the first order
             // takes Profil.
             checkEq(stock("LM1", "Luna Profil"), D("180"), "Profil back in LM1");
         }},
        {"NIR LN5 asociat transferului LT5, pozitii generate",
         {"Transferuri LT1..LT5 operate"},
         [&] {
             // The receipt gets its lines but is left without operation on purpose, so that the
             // next step can change the transfer underneath it.
             header(nirBt5, {}, "LM2");
             associate(nirBt5, bt5);
             check(ReceiptService(c).generateFromSources(nirBt5, op), "no line generated");
         }},
        {"Transferul LT5 schimbat: operare anulata, 50 -> 40, operat din nou",
         {"NIR LN5 asociat transferului LT5, pozitii generate"},
         [&] {
             // The line is changed only between cancelling and repeating the operation, so the 40
             // units leave LM1 under the new quantity and the earlier 50 are given back first.
             cancelOperation(bt5);
             retype(bt5, 1, "40");
             operate(bt5);
         }},
        {"NIR LN5 operat dupa schimbarea transferului: refuzat",
         {"Transferul LT5 schimbat: operare anulata, 50 -> 40, operat din nou"},
         [&] {
             // The receipt still carries the 50 generated earlier while the transfer now gives out
             // 40. At 0.5 each that is 25.00 against 20.00, the two values in the expected text.
             expectRefused([&] { AppService::operateNir(c, nirBt5.dataDoc, nirBt5.nrDoc); },
                           "NIR generat incorect! Documentul BT LT5 din 03.11.2026 din care provine scoate acum din "
                           "stoc la pozitia 1 (Luna Surub) 40 (valoare 20.00), NIR-ul aduce 50 (valoare 25.00): "
                           "stergeti pozitiile NIR-ului si reluati generarea !");
             // The refusal alone is not enough: the receipt must also have stayed without a stock
             // date, since the next step generates it again.
             check(!operated(nirBt5), "the receipt is operated");
         }},
        {"NIR LN5: \"Anulare Generare\", asociat si generat din nou, operat",
         {"NIR LN5 operat dupa schimbarea transferului: refuzat"},
         [&] {
             // The cure the refusal asks for: drop the generated lines, associate the transfer
             // again, generate and only then operate. The new line must read 40, the transfer's
             // current quantity.
             ReceiptService svc(c);
             svc.cancelGeneration(nirBt5);
             associate(nirBt5, bt5);
             check(svc.generateFromSources(nirBt5, op), "no line generated");
             AppService::operateNir(c, nirBt5.dataDoc, nirBt5.nrDoc);
             checkEq(lines(nirBt5), QStringLiteral("Luna Surub 40"), "the receipt's lines");
         }},

        // ---- a reserved client order, lowered, delivered in two parts and its rest within stock
        {"Comanda LC1 rezervata",
         {"NIR LR1 de la Furnizor Luna Unu", "NIR LR2 de la Furnizor Luna Doi"},
         [&] {
             // The second warehouse, LMR, is where reserved goods are kept apart from the free
             // stock in LM1. Orders written with only LM1, such as LC2, are delivered without a
             // reservation.
             header(cmd, "Client Luna", "LM1", "LMR");
             line(cmd, 1, "Luna Tabla", "20", "50");
             line(cmd, 2, "Luna Profil", "50", "30");
             ClientOrderService(c).reserve(cmd, op);
             checkEq(stock("LMR", "Luna Tabla"), D("20"), "Tabla reserved");
         }},
        {"Comanda LC1: linia 1 scazuta 20 -> 15 (\"Anulare Rezervare\", \"Rezervare Stoc\")",
         {"Comanda LC1 rezervata"},
         [&] {
             ClientOrderService svc(c);
             // The reservation is given back before the quantity changes and made again
             // afterwards. LMR must then hold 15 Tabla; 35 would mean that the first 20 had stayed
             // there.
             svc.cancelReservation(cmd);
             retype(cmd, 1, "15");
             svc.reserve(cmd, op);
             checkEq(stock("LMR", "Luna Tabla"), D("15"), "Tabla reserved");
             checkEq(stock("LMR", "Luna Profil"), D("50"), "Profil reserved");
         }},
        {"Comanda LC1 livrata partial: avizul 1 (6 Tabla, 20 Profil)",
         {"Comanda LC1: linia 1 scazuta 20 -> 15 (\"Anulare Rezervare\", \"Rezervare Stoc\")"},
         [&] {
             const QString nr =
                 ClientOrderService(c).documentByConversion(cmd, {op, Value(), day(6), "AVZ_C", "Lei", "cursBNR"});
             // The returned text may carry more after a comma, so only the part before the first
             // one is kept, without spaces, as the note's number. The other steps that let the
             // database number a note read it in the same way.
             avz1 = {day(6), "AVZ_C", nr.section(',', 0, 0).trimmed()};
             // The generated note is typed down to 6 and 20 before it is discharged, so only these
             // quantities leave the stock and the order keeps the rest open.
             retype(avz1, 1, "6");
             retype(avz1, 2, "20");
             delivery::dischargeNote(c, avz1, emitent);
             check(operated(avz1), "the note is not operated");
         }},
        {"Comanda LC1 livrata partial: avizul 2 (5 Tabla, 20 Profil)",
         {"Comanda LC1 livrata partial: avizul 1 (6 Tabla, 20 Profil)"},
         [&] {
             const QString nr =
                 ClientOrderService(c).documentByConversion(cmd, {op, Value(), day(9), "AVZ_C", "Lei", "cursBNR"});
             avz2 = {day(9), "AVZ_C", nr.section(',', 0, 0).trimmed()};
             // The first note took 6 of 15 Tabla and 20 of 50 Profil, so the second conversion has
             // to propose 9 and 30. The first note is thus counted as it was typed, not as it was
             // generated.
             checkEq(lines(avz2), QStringLiteral("Luna Tabla 9, Luna Profil 30"), "the rest proposed");
             retype(avz2, 1, "5");
             retype(avz2, 2, "20");
             delivery::dischargeNote(c, avz2, emitent);
         }},
        {"Comanda LC1: \"Generare Document din rest de livrat in limita stocului\"",
         {"Comanda LC1 livrata partial: avizul 2 (5 Tabla, 20 Profil)"},
         [&] {
             const QString nr = ClientOrderService(c).documentFromRest(cmd, op, day(10), Value("AVZ_C"), Value("Lei"));
             avz3 = {day(10), "AVZ_C", nr.section(',', 0, 0).trimmed()};
             // After the second note 9 - 5 = 4 Tabla and 30 - 20 = 10 Profil are left. They are
             // delivered without retyping, which brings the order's rest to 0 and empties its
             // Tabla reservation.
             checkEq(lines(avz3), QStringLiteral("Luna Tabla 4, Luna Profil 10"), "the rest within stock");
             delivery::dischargeNote(c, avz3, emitent);
             checkEq(number("select coalesce(sum(cant_rest), 0) from view_cmdc_poz_rest where nr_doc = 'LC1'"), D("0"),
                     "the order's rest");
             checkEq(stock("LMR", "Luna Tabla"), D("0"), "Tabla left reserved");
         }},

        // ---- an order delivered in part: what is left lowered and repriced, then the order closed
        {"Comanda LC2 livrata partial (4 din 10 Profil)",
         {"NIR LR2 de la Furnizor Luna Doi"},
         [&] {
             // There is no reservation warehouse in this header, so the order is served from LM1
             // directly.
             header(cmd2, "Client Luna", "LM1");
             line(cmd2, 1, "Luna Profil", "10", "30");
             const QString nr = ClientOrderService(c).documentFromRest(cmd2, op, day(7), Value("AVZ_C"), Value("Lei"));
             avzC2 = {day(7), "AVZ_C", nr.section(',', 0, 0).trimmed()};
             retype(avzC2, 1, "4");
             delivery::dischargeNote(c, avzC2, emitent);
         }},
        {"Comanda LC2: restul scazut (10 -> 7) si repretuit (30 -> 32)",
         {"Comanda LC2 livrata partial (4 din 10 Profil)"},
         [&] {
             retype(cmd2, 1, "7", "32");
             // The rest follows the lowered quantity: 7 ordered less the 4 already delivered
             // leaves 3. The delivered note itself is not touched.
             checkEq(number("select cant_rest from view_cmdc_poz_rest where nr_doc = 'LC2'"), D("3"), "the rest");
         }},
        {"Comanda LC2 inchisa (\"Data Inchid\"): restul nu se mai livreaza",
         {"Comanda LC2: restul scazut (10 -> 7) si repretuit (30 -> 32)"},
         [&] {
             // Closing is a plain update of the header. The 3 still open must vanish from the rest
             // without any change to the order's line.
             c.execCommand("update doc set data_inchidere = :i where data_doc = :d and tip_doc = 'Cmd_C' "
                           "and nr_doc = :n",
                           {{"i", day(14)}, {"d", cmd2.dataDoc}, {"n", cmd2.nrDoc}});
             checkEq(number("select cant_rest from view_cmdc_poz_rest where nr_doc = 'LC2'"), D("0"), "the rest");
         }},

        // ---- a reserved order's goods sent back by the client, freed by the reservation's cancellation
        {"Comanda LC3 rezervata (30 Surub) si livrata",
         {"NIR LR1 de la Furnizor Luna Unu"},
         [&] {
             header(cmd3, "Client Luna", "LM1", "LMR");
             line(cmd3, 1, "Luna Surub", "30", "2");
             ClientOrderService svc(c);
             svc.reserve(cmd3, op);
             const QString nr = svc.documentFromRest(cmd3, op, day(7), Value("AVZ_C"), Value("Lei"));
             avzC3 = {day(7), "AVZ_C", nr.section(',', 0, 0).trimmed()};
             delivery::dischargeNote(c, avzC3, emitent);
             // The note takes all 30 reserved Surub. LMR has to be empty of them so that the
             // return in the next step can be measured as exactly 10.
             checkEq(stock("LMR", "Luna Surub"), D("0"), "Surub left reserved");
         }},
        {"\"Generare Aviz de Retur pe Loturi\" din avizul comenzii LC3 (10 Surub)",
         {"Comanda LC3 rezervata (30 Surub) si livrata"},
         [&] {
             // The return is built in a fixed order: list the client's notes, mark the one wanted,
             // load its lots, type the quantities, write the header, generate. Each stage reads
             // what the one before it left in the session's temporary tables.
             delivery::prepareReturnCandidates(c, "AVZ_C", Value("Client Luna"));
             // The update sets selectat to true for the wanted note and to false for the session's
             // other rows, so that no other note of this client slips into the return.
             c.execCommand("update temp_selectie_avize_retur set selectat = (nr_doc = :n) "
                           "where session_key = qir_session_key()",
                           {{"n", avzC3.nrDoc}});
             delivery::prepareReturnLots(c);
             // Every lot row of the session gets 10. This gives a return of 10 only while the
             // chosen note brings a single row; a note with several articles needs a filter, as in
             // the return from LA5.
             c.execCommand("update temp_genavzretur set cant_retur = 10 where session_key = qir_session_key()");
             // The return goes into LMR, the warehouse the goods were delivered from, so they land
             // in the reservation again and not in the free stock.
             header(retC3, "Client Luna", "LMR");
             delivery::generateReturn(c, retC3);
             checkEq(stock("LMR", "Luna Surub"), D("10"), "Surub back in the reservation");
         }},
        {"Comanda LC3: \"Anuleaza Rezervarea pozitiei\" elibereaza ce s-a returnat",
         {"\"Generare Aviz de Retur pe Loturi\" din avizul comenzii LC3 (10 Surub)"},
         [&] {
             const Decimal before = stock("LM1", "Luna Surub");
             // Nothing was left to reserve on this order, so what the cancellation frees is just
             // the 10 returned. They move from LMR to LM1, where another client can buy them.
             ClientOrderService(c).cancelLineReservation(cmd3, 1, op);
             checkEq(stock("LMR", "Luna Surub"), D("0"), "Surub left reserved");
             checkEq(stock("LM1", "Luna Surub") - before, D("10"), "Surub back in LM1");
         }},
        {"Surubul eliberat vandut altui client (avizul LV3)",
         {"Comanda LC3: \"Anuleaza Rezervarea pozitiei\" elibereaza ce s-a returnat"},
         [&] {
             // Sold to the other client straight from LM1. The discharge would have nothing to
             // rely on if the freed goods were still tied to LC3's reservation.
             header(saleC3, "Client Luna TI", "LM1");
             line(saleC3, 1, "Luna Surub", "10", "2");
             delivery::dischargeNote(c, saleC3, emitent);
             check(operated(saleC3), "the note is not operated");
         }},

        // ---- a reserved order delivered in part, lowered and repriced, closed and its reservation freed
        {"Comanda LC4 rezervata (20 Surub) si livrata partial (12)",
         {"NIR LR1 de la Furnizor Luna Unu"},
         [&] {
             header(cmd4, "Client Luna", "LM1", "LMR");
             line(cmd4, 1, "Luna Surub", "20", "2");
             ClientOrderService svc(c);
             // Measured before reserving, because this step does not need the LC3 steps and Surub
             // from a failed one could still be in LMR. Reserving 20 and delivering 12 must leave
             // 8 more than before.
             const Decimal before = stock("LMR", "Luna Surub");
             svc.reserve(cmd4, op);
             const QString nr = svc.documentFromRest(cmd4, op, day(7), Value("AVZ_C"), Value("Lei"));
             avzC4 = {day(7), "AVZ_C", nr.section(',', 0, 0).trimmed()};
             // The note has to be drawn from LMR, where the order's goods lie, and not from the
             // order's own source warehouse LM1.
             checkEq(text("select magazie_sursa from doc where tip_doc = 'AVZ_C' and nr_doc = :n", {{"n", avzC4.nrDoc}}),
                     QStringLiteral("LMR"), "the note's warehouse");
             retype(avzC4, 1, "12");
             delivery::dischargeNote(c, avzC4, emitent);
             checkEq(stock("LMR", "Luna Surub") - before, D("8"), "Surub left reserved");
         }},
        {"Comanda LC4: linia scazuta 20 -> 15 si repretuita (2 -> 2.2): rezervarea pastreaza restul de 3",
         {"Comanda LC4 rezervata (20 Surub) si livrata partial (12)"},
         [&] {
             // Both warehouses are read before the change so that the move can be followed on both
             // sides: what leaves LMR must arrive in LM1.
             const Decimal lm1 = stock("LM1", "Luna Surub"), lmr = stock("LMR", "Luna Surub");
             // No reservation is cancelled first: the update of the line must free the surplus on
             // its own. 8 were still held, 15 - 12 = 3 are still owed, so 5 go back.
             retype(cmd4, 1, "15", "2.2");
             checkEq(lmr - stock("LMR", "Luna Surub"), D("5"), "Surub freed from the reservation");
             checkEq(stock("LM1", "Luna Surub") - lm1, D("5"), "Surub back in LM1");
             // Rest 3, reserved 15 and price 2.2: the reserved figure counts the 12 already
             // delivered together with the 3 still held.
             checkEq(text("select trim_scale(cant_rest) || '/' || trim_scale(cant_rez) || '@' || trim_scale(pret) "
                          "from view_cmdc_poz_rest where nr_doc = 'LC4'"),
                     QStringLiteral("3/15@2.2"), "the line's rest/reserved@price");
         }},
        {"Comanda LC4 inchisa (\"Data Inchid\"): restul rezervat se elibereaza",
         {"Comanda LC4: linia scazuta 20 -> 15 si repretuita (2 -> 2.2): rezervarea pastreaza restul de 3"},
         [&] {
             const Decimal lm1 = stock("LM1", "Luna Surub"), lmr = stock("LMR", "Luna Surub");
             c.execCommand("update doc set data_inchidere = :i where data_doc = :d and tip_doc = 'Cmd_C' "
                           "and nr_doc = :n",
                           {{"i", day(14)}, {"d", cmd4.dataDoc}, {"n", cmd4.nrDoc}});
             // Closing the order frees the 3 still held. The delivered note must stay operated,
             // and the line then reads 12 delivered, 12 reserved and 0 to deliver.
             checkEq(lmr - stock("LMR", "Luna Surub"), D("3"), "Surub freed from the reservation");
             checkEq(stock("LM1", "Luna Surub") - lm1, D("3"), "Surub back in LM1");
             check(operated(avzC4), "the delivered note is no longer operated");
             checkEq(text("select trim_scale(cant_livrata) || '/' || trim_scale(cant_rez) || '/' || "
                          "trim_scale(cant_rest) from view_cmdc_poz_rest where nr_doc = 'LC4'"),
                     QStringLiteral("12/12/0"), "the line's delivered/reserved/rest");
         }},

        // ---- an order with two lines of one article: each line holds its own reservation
        {"Comanda LC5 (Surub 5 la 2 si 5 la 2.2) rezervata, avizul de 4 + 1 ia din lotul liniei 1",
         {"NIR LR1 de la Furnizor Luna Unu"},
         [&] {
             const DocumentKey lc5{day(5), "Cmd_C", "LC5"};
             header(lc5, "Client Luna", "LM1", "LMR");
             // One article on two lines at two prices, so that a count kept per article would not
             // be enough: the steps that follow check what each line holds by itself.
             line(lc5, 1, "Luna Surub", "5", "2");
             line(lc5, 2, "Luna Surub", "5", "2.2");
             ClientOrderService svc(c);
             svc.reserve(lc5, op);
             const QString nr = svc.documentFromRest(lc5, op, day(8), Value("AVZ_C"), Value("Lei"));
             const DocumentKey note{day(8), "AVZ_C", nr.section(',', 0, 0).trimmed()};
             retype(note, 1, "4");
             retype(note, 2, "1");
             delivery::dischargeNote(c, note, emitent);
             check(operated(note), "the note is not operated");
             checkEq(text("select string_agg(scv || ':' || trim_scale(tinut), ' ' order by scv) "
                          "from o_cmdc_rezervare_linii(:d, 'Cmd_C', 'LC5')",
                          {{"d", lc5.dataDoc}}),
                     QStringLiteral("1:1 2:4"), "what each line holds");
         }},
        {"Comanda LC5: linia 1 scazuta la ce s-a livrat (4), unitatea ei se elibereaza",
         {"Comanda LC5 (Surub 5 la 2 si 5 la 2.2) rezervata, avizul de 4 + 1 ia din lotul liniei 1"},
         [&] {
             const DocumentKey lc5{day(5), "Cmd_C", "LC5"};
             const Decimal lm1 = stock("LM1", "Luna Surub"), lmr = stock("LMR", "Luna Surub");
             retype(lc5, 1, "4");
             checkEq(lmr - stock("LMR", "Luna Surub"), D("1"), "Surub freed from the reservation");
             checkEq(stock("LM1", "Luna Surub") - lm1, D("1"), "Surub back in LM1");
         }},
        {"Comanda LC5: \"Anuleaza Rezervarea pozitiei\" 2 elibereaza 4, restul livrat din LM1",
         {"Comanda LC5: linia 1 scazuta la ce s-a livrat (4), unitatea ei se elibereaza"},
         [&] {
             const DocumentKey lc5{day(5), "Cmd_C", "LC5"};
             const Decimal lmr = stock("LMR", "Luna Surub");
             ClientOrderService svc(c);
             svc.cancelLineReservation(lc5, 2, op);
             checkEq(lmr - stock("LMR", "Luna Surub"), D("4"), "Surub freed from the reservation");
             checkEq(svc.reservationState(lc5), QStringLiteral("nerezervat"), "the order's state");
             const QString nr = svc.documentFromRest(lc5, op, day(9), Value("AVZ_C"), Value("Lei"));
             const DocumentKey note{day(9), "AVZ_C", nr.section(',', 0, 0).trimmed()};
             checkEq(text("select magazie_sursa || ' ' || (select string_agg(articol || ' ' || trim_scale(cant), ', ') "
                          "from doc_poz q where q.tip_doc = 'AVZ_C' and q.nr_doc = :n) from doc "
                          "where tip_doc = 'AVZ_C' and nr_doc = :n",
                          {{"n", note.nrDoc}}),
                     QStringLiteral("LM1 Luna Surub 4"), "the note of the rest");
             delivery::dischargeNote(c, note, emitent);
             checkEq(number("select coalesce(sum(cant_rest), 0) from view_cmdc_poz_rest where nr_doc = 'LC5'"), D("0"),
                     "the order's rest");
         }},

        // ---- a note edited and operated again before its invoice
        {"Avizul LA5 operat, operare anulata, linia schimbata, operat din nou",
         {"NIR LR1 de la Furnizor Luna Unu", "NIR LR2 de la Furnizor Luna Doi"},
         [&] {
             header(avz5, "Client Luna", "LM1");
             line(avz5, 1, "Luna Surub", "100", "2");
             line(avz5, 2, "Luna Tabla", "3", "50");
             delivery::dischargeNote(c, avz5, emitent);
             // The first discharge is undone before the line is changed. The invoices made later
             // must see only the second version: 80 Surub at 2.1 and 3 Tabla at 50.
             cancelOperation(avz5);
             retype(avz5, 1, "80", "2.1");
             delivery::dischargeNote(c, avz5, emitent);
             check(operated(avz5), "the note is not operated");
         }},

        // ---- an invoice from each note; one cancelled before any collection and made again
        {"Factura LF1 din avizul 1",
         {"Comanda LC1 livrata partial: avizul 1 (6 Tabla, 20 Profil)"},
         [&] {
             header(f1, "Client Luna", {}, {}, "Intern", day(25));
             invoices::InvoiceGenerationService(c).generateFromDeliveryNote(f1, avz1);
             // 6 x 50 + 20 x 30 = 900, and with 21 % VAT 1089. The invoice follows the note's
             // typed quantities, not the 15 and 50 of the order.
             checkEq(number("select val_mon from doc where tip_doc = 'FactCI' and nr_doc = 'LF1'"), D("1089"),
                     "the invoice's total");
         }},
        {"Factura LF2 din avizul 2",
         {"Comanda LC1 livrata partial: avizul 2 (5 Tabla, 20 Profil)"},
         [&] {
             header(f2, "Client Luna", {}, {}, "Intern", day(25));
             invoices::InvoiceGenerationService(c).generateFromDeliveryNote(f2, avz2);
         }},
        {"Factura LF3 din avizul restului",
         {"Comanda LC1: \"Generare Document din rest de livrat in limita stocului\""},
         [&] {
             header(f3, "Client Luna", {}, {}, "Intern", day(25));
             invoices::InvoiceGenerationService(c).generateFromDeliveryNote(f3, avz3);
         }},
        {"Factura LF4 din avizul LA5",
         {"Avizul LA5 operat, operare anulata, linia schimbata, operat din nou"},
         [&] {
             header(f4, "Client Luna", {}, {}, "Intern", day(25));
             invoices::InvoiceGenerationService(c).generateFromDeliveryNote(f4, avz5);
             checkEq(lines(f4), QStringLiteral("Luna Surub 80, Luna Tabla 3"), "the invoice's lines");
         }},
        {"Factura LF4 anulata inainte de orice incasare",
         {"Factura LF4 din avizul LA5"},
         [&] {
             // the editor's cancellation: the header stamped, the generation links removed, the action logged
             c.execCommand("update doc set data_anulare = :a, data_listare = :a where data_doc = :d "
                           "and tip_doc = 'FactCI' and nr_doc = :n",
                           {{"a", QDateTime(day(12), QTime(0, 0))}, {"d", f4.dataDoc}, {"n", f4.nrDoc}});
             // The links are removed so that the note is free to be invoiced again; the next step
             // makes LF5 from the same LA5.
             invoices::InvoiceService svc(c);
             svc.removeGenerationLinks(f4);
             svc.logCancellation(f4, emitent, Value());
         }},
        {"Factura LF5 din avizul LA5, dupa anularea LF4",
         {"Factura LF4 anulata inainte de orice incasare"},
         [&] {
             header(f5, "Client Luna", {}, {}, "Intern", day(26));
             invoices::InvoiceGenerationService(c).generateFromDeliveryNote(f5, avz5);
             // 80 x 2.1 + 3 x 50 = 318, plus 66.78 VAT, makes 384.78. The later steps split this
             // amount between the return's red invoice and the red copy.
             checkEq(rest(f5), D("384.78"), "the invoice's rest");
         }},

        // ---- a credit note made by "Copiere Factura Rosu" after the due date, then one typed for the rest
        {"Factura LF6 (10 Tabla) operata in stoc, scadenta 20.11",
         {"NIR LR1 de la Furnizor Luna Unu"},
         [&] {
             // This invoice has its own warehouse because it moves the stock itself, with no
             // delivery note behind it. Its due date, the 20th, lies before the red copy of the
             // 24th, which is the case the next step is about.
             header(f6, "Client Luna", "LM1", {}, "Intern", day(20));
             line(f6, 1, "Luna Tabla", "10", "50");
             operate(f6);
         }},
        {"\"Copiere Factura Rosu\" din LF6 pe 24.11, dupa scadenta",
         {"Factura LF6 (10 Tabla) operata in stoc, scadenta 20.11"},
         [&] {
             invoices::InvoiceService(c).copyRedBlack(fr1.dataDoc, fr1.nrDoc, f6, emitent, Value(), true);
             checkEq(lines(fr1), QStringLiteral("Luna Tabla -10"), "the red copy's lines");
             // Both sides are ISO dates in text form, where alphabetical order is also date order.
             // A copy that kept LF6's due date would read 2026-11-20 against 2026-11-24 and fail.
             check(text("select data_scadenta::text from doc where tip_doc = 'FactCI' and nr_doc = 'LFR1'") >=
                       fr1.dataDoc.toString(Qt::ISODate),
                   "the red copy's due date is before its date");
         }},
        {"LFR1 scazuta la ce s-a returnat (4) si operata in stoc",
         {"\"Copiere Factura Rosu\" din LF6 pe 24.11, dupa scadenta"},
         [&] {
             const Decimal before = stock("LM1", "Luna Tabla");
             // The copy proposes all 10; the operator lowers it to the 4 that came back. Operating
             // a negative line adds to the stock, so LM1 gains 4.
             retype(fr1, 1, "-4");
             operate(fr1);
             checkEq(stock("LM1", "Luna Tabla") - before, D("4"), "Tabla come back");
         }},
        {"LFR1 diminueaza LF6",
         {"LFR1 scazuta la ce s-a returnat (4) si operata in stoc"},
         [&] { checkEq(reduce(fr1, f6), D("242"), "the amount proposed"); }},
        {"Factura rosie LFR2 tastata pentru rest (6 Tabla), operata, diminueaza LF6",
         {"Factura LF6 (10 Tabla) operata in stoc, scadenta 20.11"},
         [&] {
             header(fr2, "Client Luna", "LM1", {}, "Intern", day(26));
             line(fr2, 1, "Luna Tabla", "-6", "50", f6, 1);
             operate(fr2);
             // LF6 is worth 10 x 50 x 1.21 = 605. After LFR1's 242 the rest is 363, the same as 6
             // x 50 x 1.21, so this link settles both documents.
             checkEq(reduce(fr2, f6), D("363"), "the amount proposed");
         }},
        {"LF6 stinsa de cele doua facturi rosii",
         {"LFR1 diminueaza LF6", "Factura rosie LFR2 tastata pentru rest (6 Tabla), operata, diminueaza LF6"},
         [&] { checkEq(rest(f6), D("0"), "LF6's rest"); }},

        // ---- a red copy of an invoice reversed in part already proposes the rest
        {"Factura LF7 (10 Tabla) operata, \"Copiere Factura Rosu\" LFR4 scazuta la 3, operata",
         {"NIR LR1 de la Furnizor Luna Unu"},
         [&] {
             header(f7, "Client Luna", "LM1", {}, "Intern", day(27));
             line(f7, 1, "Luna Tabla", "10", "50");
             operate(f7);
             invoices::InvoiceService(c).copyRedBlack(fr4.dataDoc, fr4.nrDoc, f7, emitent, Value(), true);
             // Reversing only 3 of 10 prepares the next step, in which a second copy of the same
             // invoice has to take this one into account.
             retype(fr4, 1, "-3");
             operate(fr4);
         }},
        {"A doua \"Copiere Factura Rosu\" din LF7 (LFR5) propune restul (7), operata",
         {"Factura LF7 (10 Tabla) operata, \"Copiere Factura Rosu\" LFR4 scazuta la 3, operata"},
         [&] {
             invoices::InvoiceService(c).copyRedBlack(fr5.dataDoc, fr5.nrDoc, f7, emitent, Value(), true);
             // 10 sold less the 3 on LFR4 leaves 7. A copy that looked only at the original line
             // would propose 10 again and credit 3 of them twice.
             checkEq(lines(fr5), QStringLiteral("Luna Tabla -7"), "the red copy's lines");
             operate(fr5);
         }},

        // ---- a receipt whose typed supplier invoice number is corrected after its operation
        {"NIR LR4 cu factura furnizorului FL-123 tastata, operat, numarul corectat in FL-132",
         {},
         [&] {
             header(nir4, "Furnizor Luna Unu", "LM1");
             c.execCommand("update doc set nr_doc_baza = 'FL-123' where tip_doc = 'NIR' and nr_doc = 'LR4'");
             line(nir4, 1, "Luna Cafea", "10", "1");
             AppService::operateNir(c, nir4.dataDoc, nir4.nrDoc);
             // The correction comes after the operation on purpose: the supplier's invoice number
             // must stay open to change on an operated receipt, and the ledgers read after the
             // step must still agree.
             c.execCommand("update doc set nr_doc_baza = 'FL-132' where tip_doc = 'NIR' and nr_doc = 'LR4'");
             checkEq(text("select nr_doc_baza from doc where tip_doc = 'NIR' and nr_doc = 'LR4'"),
                     QStringLiteral("FL-132"), "the base");
         }},

        // ---- reverse charge: one invoice collected in full, one reduced in full by its red copy
        {"Facturi \"Taxare Inversa\" LTI1 si LTI2 (1.815,00 cu TVA 315,00) operate",
         {"NIR LR2 de la Furnizor Luna Doi"},
         [&] {
             for (const DocumentKey& k : {ti1, ti2}) {
                 // The fel "Taxare Inversa" is what sets these two apart: 50 x 30 = 1500 plus 315
                 // VAT gives a total of 1815, but the client owes only 1500.
                 header(k, "Client Luna TI", "LM1", {}, "Taxare Inversa", day(27));
                 line(k, 1, "Luna Profil", "50", "30");
                 operate(k);
             }
             checkEq(number("select val_mon from doc where tip_doc = 'FactCI' and nr_doc = 'LTI1'"), D("1815"),
                     "the invoice's total");
         }},
        {"LTI1 incasata integral (1.500,00)",
         {"Facturi \"Taxare Inversa\" LTI1 si LTI2 (1.815,00 cu TVA 315,00) operate"},
         [&] {
             // The total stays at 1815 while the rest to collect leaves out the 315 of VAT. A
             // collection based on val_mon would take too much.
             checkEq(collections::readInvoice(c, ti1.dataDoc, ti1.tipDoc, ti1.nrDoc).rest, D("1500"),
                     "the rest to collect");
             const collections::Written w = collectRest(ti1, day(20));
             checkEq(w.rest, D("0"), "the rest after the collection");
             // The rest is read a second time through InvoiceService, the reader that reduce uses,
             // so the two ways of working out the rest must agree after a collection.
             checkEq(rest(ti1), D("0"), "the rest the storno links read");
         }},
        {"\"Copiere Factura Rosu\" din LTI2 (LTI2R), operata",
         {"Facturi \"Taxare Inversa\" LTI1 si LTI2 (1.815,00 cu TVA 315,00) operate"},
         [&] {
             invoices::InvoiceService(c).copyRedBlack(ti2r.dataDoc, ti2r.nrDoc, ti2, emitent, Value(), true);
             operate(ti2r);
         }},
        {"LTI2R diminueaza integral LTI2 (\"Diminueaza\" propune 1.500,00)",
         {"\"Copiere Factura Rosu\" din LTI2 (LTI2R), operata"},
         [&] {
             // The red copy's rest has to leave out the VAT just as the original's does. Both
             // stand at 1500, and the one link brings both to 0.
             checkEq(reduce(ti2r, ti2), D("1500"), "the amount proposed");
             checkEq(rest(ti2), D("0"), "LTI2's rest");
             checkEq(rest(ti2r), D("0"), "LTI2R's rest");
         }},

        // ---- a collected invoice's line lowered: refused when the transaction ends
        {"Factura LF9 (0,75 ore montaj) incasata integral; linia scazuta la 0,5: refuzat",
         {},
         [&] {
             const DocumentKey f9{day(27), "FactCI", "LF9"};
             header(f9, "Client Luna", {}, {}, "Intern", day(30));
             line(f9, 1, "Luna Montaj", "0.75", "100");
             // 0.75 x 100 with VAT is 90.75, collected in full. Luna Montaj is not kept in stock,
             // so the invoice is collected without any stock operation before it.
             checkEq(collectRest(f9, day(27)).rest, D("0"), "the rest after the collection");
             expectRefused(
                 [&] {
                     // At 0.5 the invoice would be worth 60.50 against 90.75 collected, and the
                     // excess of 30.25 is the figure the refusal names. The update itself passes;
                     // the next line brings the check forward.
                     retype(f9, 1, "0.5");
                     c.execCommand("set constraints all immediate"); // what the commit checks
                 },
                 "Factura FactCI nr LF9 din 27.11.2026 ar ramane cu 30,25 incasat peste valoarea ei (valoarea "
                 "60,50, incasat 90,75, restituit 0,00, diminuat 0,00, diminueaza 0,00)");
             // The rollback to the savepoint must have restored the line to 0.75, so that the
             // invoice is again fully covered by what was collected.
             checkEq(lines(f9), QStringLiteral("Luna Montaj 0.75"), "the invoice's line");
             checkEq(rest(f9), D("0"), "the rest");
         }},

        // ---- a return by lots of a note, and its red invoice
        {"\"Generare Aviz de Retur pe Loturi\" din LA5 (2 Surub)",
         {"Avizul LA5 operat, operare anulata, linia schimbata, operat din nou"},
         [&] {
             delivery::prepareReturnCandidates(c, "AVZ_C", Value("Client Luna"));
             c.execCommand("update temp_selectie_avize_retur set selectat = (nr_doc = 'LA5') "
                           "where session_key = qir_session_key()");
             delivery::prepareReturnLots(c);
             // LA5 has Surub and Tabla, so the quantity is set on the Surub rows only; without the
             // filter 2 Tabla would be returned as well.
             c.execCommand("update temp_genavzretur set cant_retur = 2 where session_key = qir_session_key() "
                           "and articol = 'Luna Surub'");
             header(ret, "Client Luna", "LM1");
             delivery::generateReturn(c, ret);
             checkEq(lines(ret), QStringLiteral("Luna Surub -2"), "the return's lines");
             check(operated(ret), "the return is not operated");
         }},
        {"Factura rosie LFR3 din avizul de retur, diminueaza LF5",
         {"\"Generare Aviz de Retur pe Loturi\" din LA5 (2 Surub)", "Factura LF5 din avizul LA5, dupa anularea LF4"},
         [&] {
             header(fret, "Client Luna", {}, {}, "Intern", day(17));
             invoices::InvoiceGenerationService(c).generateFromDeliveryNote(fret, ret);
             // 2 x 2.1 x 1.21 = 5.082, which rounds to 5.08: the return is credited at the note's
             // price of 2.1, not at the article's 2.
             checkEq(reduce(fret, f5), D("5.08"), "the amount proposed");
         }},
        {"\"Copiere Factura Rosu\" din LF5 dupa returul facturat (LFR6): propune restul, creditat o data",
         {"Factura rosie LFR3 din avizul de retur, diminueaza LF5"},
         [&] {
             invoices::InvoiceService(c).copyRedBlack(fr6.dataDoc, fr6.nrDoc, f5, emitent, Value(), true);
             // 80 billed less the 2 returned and credited on LFR3 leaves 78, while the 3 Tabla are
             // untouched. The copy must see a credit that came through a return note, not just
             // earlier red copies.
             checkEq(lines(fr6), QStringLiteral("Luna Surub -78, Luna Tabla -3"), "the red copy's lines");
             // posted for the whole note line: the 2 Surub would be credited twice
             expectRefused(
                 [&] {
                     // 80 here and 2 on LFR3 would make 82 against 80 billed, the figures in the
                     // refusal.
                     retype(fr6, 1, "-80");
                     c.execCommand("set constraints all immediate"); // what the commit checks
                 },
                 "Pozitia 1 (Luna Surub) a avizului AVZ_C nr LA5 din 10.11.2026 ar fi stornata cu 82, peste "
                 "cantitatea facturata (80): stornata deja prin FactCI nr LFR3 din 17.11.2026!");
             checkEq(lines(fr6), QStringLiteral("Luna Surub -78, Luna Tabla -3"), "the red copy's lines");
             // 78 x 2.1 + 3 x 50 = 313.80, and with VAT 379.70. Together with the 5.08 from the
             // return this is the full 384.78, so the rests of all three invoices come to 0.
             checkEq(reduce(fr6, f5), D("379.70"), "the amount proposed");
             checkEq(rest(f5), D("0"), "LF5's rest");
             checkEq(rest(fr6), D("0"), "LFR6's rest: nothing left to pay back");
             checkEq(rest(fret), D("0"), "LFR3's rest: nothing left to pay back");
         }},

        // ---- a cumulated invoice of two notes, a return of the second and the red copy of the rest
        {"Factura LMC1 cumulata din avizele LMA1 si LMA2, retur din LMA2 facturat, \"Copiere Factura Rosu\" a restului",
         {"NIR LR2 de la Furnizor Luna Doi"},
         [&] {
             const DocumentKey a1{day(19), "AVZ_C", "LMA1"}, a2{day(19), "AVZ_C", "LMA2"};
             const DocumentKey fc{day(19), "FactCI", "LMC1"}, rt{day(20), "AVZ_C", "LMRT1"};
             const DocumentKey fr{day(20), "FactCI", "LMCR1"}, rc{day(21), "FactCI", "LMCR2"};
             for (const DocumentKey& a : {a1, a2}) {
                 // Two notes with the same article, quantity and price, so that the cumulated
                 // invoice can join them in one line of 10 and the return has to be traced to one
                 // of them.
                 header(a, "Client Luna", "LM1", {}, "Urmeaza factura");
                 line(a, 1, "Luna Cafea", "5", "2.5");
                 delivery::dischargeNote(c, a, emitent);
             }
             // "din Avize Cumulat pe Articol,Pret,...": one line of 10 for both notes
             header(fc, "Client Luna", {}, {}, "Intern", day(30));
             invoices::InvoiceGenerationService(c).generateFromSources(
                 fc, "cumulat",
                 QStringLiteral("[{\"data_doc\": \"%1\", \"tip_doc\": \"AVZ_C\", \"nr_doc\": \"LMA1\"}, "
                                "{\"data_doc\": \"%1\", \"tip_doc\": \"AVZ_C\", \"nr_doc\": \"LMA2\"}]")
                     .arg(day(19).toString(Qt::ISODate)));
             checkEq(lines(fc), QStringLiteral("Luna Cafea 10"), "the cumulated invoice's lines");
             // 2 of the second note back, and their red invoice reducing the invoice
             delivery::prepareReturnCandidates(c, "AVZ_C", Value("Client Luna"));
             // Only LMA2 is marked, so the 2 returned belong to one note while the invoice has a
             // single line for both.
             c.execCommand("update temp_selectie_avize_retur set selectat = (nr_doc = 'LMA2') "
                           "where session_key = qir_session_key()");
             delivery::prepareReturnLots(c);
             c.execCommand("update temp_genavzretur set cant_retur = 2 where session_key = qir_session_key()");
             header(rt, "Client Luna", "LM1");
             delivery::generateReturn(c, rt);
             header(fr, "Client Luna", {}, {}, "Intern", day(30));
             invoices::InvoiceGenerationService(c).generateFromDeliveryNote(fr, rt);
             // 2 x 2.5 x 1.21 = 6.05. The invoice was 30.25, so 24.20 stays open for the red copy.
             checkEq(reduce(fr, fc), D("6.05"), "the return's red invoice reduces");
             // the red copy proposes the 8 left (24.20); the whole 10 would credit the 2 twice
             invoices::InvoiceService(c).copyRedBlack(rc.dataDoc, rc.nrDoc, fc, emitent, Value(), true);
             checkEq(lines(rc), QStringLiteral("Luna Cafea -8"), "the red copy's lines");
             expectRefused(
                 [&] {
                     // 10 on this copy and 2 on LMCR1 make 12 against 10 billed. This refusal
                     // counts by the invoice's line, where the one for LFR6 counted by the note's
                     // line.
                     retype(rc, 1, "-10");
                     c.execCommand("set constraints all immediate"); // what the commit checks
                 },
                 "Pozitia 1 (Luna Cafea) a facturii FactCI nr LMC1 din 19.11.2026 ar fi stornata cu 12, peste "
                 "cantitatea facturata (10): stornata deja prin FactCI nr LMCR1 din 20.11.2026!");
             checkEq(reduce(rc, fc), D("24.20"), "the red copy reduces the rest");
             checkEq(rest(fc), D("0"), "the cumulated invoice's rest");
         }},

        // ---- a discounted invoice, a return of part of its note and its red invoice, the red copy of the rest
        {"Factura LMD1 cu discount 10% pe cota de TVA, retur facturat din avizul ei, \"Copiere Factura Rosu\" a "
         "restului",
         {"NIR LR2 de la Furnizor Luna Doi"},
         [&] {
             const DocumentKey a{day(19), "AVZ_C", "LMDA1"}, f{day(19), "FactCI", "LMD1"};
             const DocumentKey rt{day(20), "AVZ_C", "LMDRT1"}, fr{day(20), "FactCI", "LMDR1"};
             const DocumentKey rc{day(21), "FactCI", "LMDR2"};
             header(a, "Client Luna", "LM1", {}, "Urmeaza factura");
             line(a, 1, "Luna Cafea", "10", "5");
             delivery::dischargeNote(c, a, emitent);
             header(f, "Client Luna", {}, {}, "Intern", day(30));
             invoices::InvoiceGenerationService(c).generateFromDeliveryNote(f, a);
             // "Modificare Pret": a discount line per VAT rate, 10 % (6.05 with VAT)
             invoices::InvoiceService(c).discountLinesPerVat(f, D("10"), op);
             // 10 x 5 with VAT is 60.50; less the discount of 6.05 the client owes 54.45. Each
             // unit is therefore worth 4.50 before VAT, not 5.
             checkEq(rest(f), D("54.45"), "what the client owes on LMD1");
             // 4 back, credited at what the invoice billed for them: 4 x 4.50 + VAT
             delivery::prepareReturnCandidates(c, "AVZ_C", Value("Client Luna"));
             c.execCommand("update temp_selectie_avize_retur set selectat = (nr_doc = 'LMDA1') "
                           "where session_key = qir_session_key()");
             delivery::prepareReturnLots(c);
             c.execCommand("update temp_genavzretur set cant_retur = 4 where session_key = qir_session_key()");
             header(rt, "Client Luna", "LM1");
             delivery::generateReturn(c, rt);
             header(fr, "Client Luna", {}, {}, "Intern", day(30));
             invoices::InvoiceGenerationService(c).generateFromDeliveryNote(fr, rt);
             // 4 x 4.50 x 1.21 = 21.78. At the undiscounted price of 5 it would be 24.20, and the
             // client would get back more than was paid for these units.
             checkEq(reduce(fr, f), D("21.78"), "the return's red invoice reduces");
             // the red copy proposes exactly the rest: the 6 left at what their line still owes for them
             // (6 x 4.50 + VAT), no discount line (what the line owes counts its discount)
             invoices::InvoiceService(c).copyRedBlack(rc.dataDoc, rc.nrDoc, f, emitent, Value(), true);
             checkEq(lines(rc), QStringLiteral("Luna Cafea -6"), "the red copy's lines");
             // 6 x 4.50 x 1.21 = 32.67, and 21.78 + 32.67 = 54.45, the whole invoice. A separate
             // discount line in the copy would count the discount a second time.
             checkEq(reduce(rc, f), D("32.67"), "the red copy reduces the rest");
             checkEq(rest(f), D("0"), "LMD1's rest");
             checkEq(rest(rc), D("0"), "LMDR2's rest: nothing left to pay back");
             checkEq(rest(fr), D("0"), "LMDR1's rest: nothing left to pay back");
         }},

        // ---- the workshop: a repair sheet changed before its documents, its voucher and invoice
        {"Fisa de reparatie LS1",
         {"NIR LR3 de piese service de la Furnizor Luna Doi"},
         [&] {
             c.execCommand("insert into doc (data_doc, tip_doc, nr_doc, partener, gr_doc, emitent, operator, "
                           "magazie_sursa, magazie_dest, moneda, curs) values (:d, 'RepServ', :n, 'IONESCU MARIA', "
                           "'Direct', 'QIR', 'QIR', 'MP', 'SRV', 'Lei', 1)",
                           {{"d", fisa.dataDoc}, {"n", fisa.nrDoc}});
             c.execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, activitate) "
                           "values (:d, 'RepServ', :n, 1, 'Frigider Arctic 300 L', '-', 1, 'G')",
                           {{"d", fisa.dataDoc}, {"n", fisa.nrDoc}});
             c.execCommand("insert into doc_poz_component (data_doc, tip_doc, nr_doc, scv, scv_component, articol, "
                           "um, cant, da_nu_facturare) values "
                           "(:d, 'RepServ', :n, 1, 1, 'Inlocuire termostat', '-', 45, true), "
                           "(:d, 'RepServ', :n, 1, 1, 'Termostat frigider', 'BUC', 1, true)",
                           {{"d", fisa.dataDoc}, {"n", fisa.nrDoc}});
         }},
        {"Fisa LS1 modificata inainte de documente (2 termostate, freon adaugat)",
         {"Fisa de reparatie LS1"},
         [&] {
             // The row is chosen by article, because scv_component 1 belongs to the labour row as
             // well and a filter on it would change both quantities.
             c.execCommand("update doc_poz_component set cant = 2 where data_doc = :d and tip_doc = 'RepServ' "
                           "and nr_doc = :n and articol = 'Termostat frigider'",
                           {{"d", fisa.dataDoc}, {"n", fisa.nrDoc}});
             c.execCommand("insert into doc_poz_component (data_doc, tip_doc, nr_doc, scv, scv_component, articol, "
                           "um, cant, da_nu_facturare) values "
                           "(:d, 'RepServ', :n, 1, 2, 'Freon R600a 420 g', 'BUC', 1, true)",
                           {{"d", fisa.dataDoc}, {"n", fisa.nrDoc}});
         }},
        {"Fisa LS1: \"Emitere BC\"",
         {"Fisa LS1 modificata inainte de documente (2 termostate, freon adaugat)"},
         [&] {
             // The voucher takes the sheet as it stands after the change: 2 Termostat and the
             // added Freon. The labour row is left out, since only parts come out of stock, and
             // the call also operates the voucher.
             RepairSheetService(c).issueDocument(
                 fisa, {{day(19), "BC", "LSB1"}, Value("MP"), emitent, emitent, Value(), Value(), Value()});
             checkEq(lines({day(19), "BC", "LSB1"}), QStringLiteral("Freon R600a 420 g 1, Termostat frigider 2"),
                     "the voucher's lines");
             check(operated({day(19), "BC", "LSB1"}), "the voucher is not operated");
         }},
        {"Fisa LS1: \"Emitere Factura\"",
         {"Fisa LS1: \"Emitere BC\""},
         [&] {
             RepairSheetService svc(c);
             svc.invoiceLine(fisa, Value(1), op);
             const std::optional<DocumentKey> f = svc.lineInvoice(fisa, Value(1));
             // Checked before the optional is read in the next line; with no invoice, reading it
             // would be undefined behaviour and not a clean step failure.
             check(f.has_value(), "no invoice");
             checkEq(lines(*f), QStringLiteral("Termostat frigider 2, Freon R600a 420 g 1, Inlocuire termostat 0.75"),
                     "the invoice's lines");
         }},

        {"Fisa LS1: BC LSB1 anulat si emis din nou (LSB2)",
         {"Fisa LS1: \"Emitere Factura\""},
         [&] {
             const DocumentKey bc1{day(19), "BC", "LSB1"}, bc2{day(19), "BC", "LSB2"};
             // Read while the first voucher's 2 Termostat are already out. Cancelling gives 2 back
             // and the new voucher takes 2 again, so the stock must end where it is now; 2 fewer
             // would mean that the part was consumed twice.
             const Decimal before = stock("MP", "Termostat frigider");
             cancelOperation(bc1);
             c.execCommand("update doc set data_anulare = :a where data_doc = :d and tip_doc = 'BC' and nr_doc = :n",
                           {{"a", QDateTime(day(19), QTime(12, 0))}, {"d", bc1.dataDoc}, {"n", bc1.nrDoc}});
             RepairSheetService(c).issueDocument(fisa, {bc2, Value("MP"), emitent, emitent, Value(), Value(), Value()});
             checkEq(lines(bc2), QStringLiteral("Freon R600a 420 g 1, Termostat frigider 2"),
                     "the new voucher's lines");
             check(operated(bc2), "the new voucher is not operated");
             checkEq(stock("MP", "Termostat frigider"), before, "Termostat consumed once");
         }},

        // ---- production: a structure, needs and their reservation, a launch changed before its vouchers
        {"Structura produsului Luna Raft",
         {},
         [&] {
             // One raft takes 2 Tabla, 8 Surub, 4 Profil and half an hour of Montaj. The needs,
             // the vouchers and the price of the product in the later steps are all multiples of
             // these four rows.
             c.execScript(R"(
insert into produs (produs, um) values ('Luna Raft', 'BUC');
insert into structura (produs, scv, articol_component, cant, um) values
  ('Luna Raft', 1, 'Luna Tabla', 2, 'BUC'), ('Luna Raft', 2, 'Luna Surub', 8, 'BUC'),
  ('Luna Raft', 3, 'Luna Profil', 4, 'M'), ('Luna Raft', 4, 'Luna Montaj', 0.5, 'ORA');
)");
         }},
        {"Necesarul LNC1 pentru 3 rafturi calculat",
         {"Structura produsului Luna Raft"},
         [&] {
             header(nec, {}, "LM1", "LMR");
             c.execCommand("insert into doc_necesar_produse (data_doc, tip_doc, nr_doc, scv, produs, cant, emitent) "
                           "values (:d, 'NecCom', :n, 1, 'Luna Raft', 3, 'QIR')",
                           {{"d", nec.dataDoc}, {"n", nec.nrDoc}});
             NeedsService(c).computeNeeds(nec, op);
             // For 3 rafts: 4 x 3 = 12 Profil, 8 x 3 = 24 Surub and 2 x 3 = 6 Tabla. Montaj is
             // missing because labour is not a material to reserve.
             checkEq(lines(nec), QStringLiteral("Luna Profil 12, Luna Surub 24, Luna Tabla 6"), "the needs");
         }},
        {"Necesarul LNC1 rezervat",
         {"Necesarul LNC1 pentru 3 rafturi calculat", "NIR LR1 de la Furnizor Luna Unu",
          "NIR LR2 de la Furnizor Luna Doi"},
         [&] {
             NeedsService svc(c);
             svc.checkReservation(nec);
             svc.reserveMaterials(nec, nec.dataDoc, "LNR1", Value("LMR"), emitent, emitent);
             // An absolute figure: it counts on the Surub orders LC3, LC4 and LC5 having left
             // nothing in LMR. If one of them fails half way, this check can fail too, although it
             // is not among the needs.
             checkEq(stock("LMR", "Luna Surub"), D("24"), "Surub reserved");
         }},
        {"Lansarea din 20.11 (2 rafturi)",
         {"Structura produsului Luna Raft"},
         [&] {
             c.execCommand("insert into lans (data_lansare, data_pentru_care_se_lanseaza, emitent) "
                           "values (:l, :d, 'QIR')",
                           {{"l", lans}, {"d", lans.date()}});
             // The line number comes from the service. The next step updates scv 1, so it relies
             // on the first line of a new launch getting that number.
             c.execCommand("insert into lans_prod (data_lansare, scv, produs, cant_lans) values (:l, :s, "
                           "'Luna Raft', 2)",
                           {{"l", lans}, {"s", LaunchService(c).nextLineScv(Value(lans))}});
         }},
        {"Lansarea modificata inainte de bonuri (3 rafturi)",
         {"Lansarea din 20.11 (2 rafturi)"},
         [&] {
             // Changed before any voucher exists. If the vouchers still followed the first
             // quantity of 2 rafts, they would show 8, 16 and 4 where the step after this expects
             // 12, 24 and 6.
             c.execCommand("update lans_prod set cant_lans = 3 where data_lansare = :l and scv = 1", {{"l", lans}});
         }},
        {"Bonurile de consum ale lansarii",
         {"Lansarea modificata inainte de bonuri (3 rafturi)", "NIR LR1 de la Furnizor Luna Unu",
          "NIR LR2 de la Furnizor Luna Doi"},
         [&] {
             LaunchService svc(c);
             check(svc.hasLinesToIssue(lans), "nothing to issue");
             svc.issueVouchers(lans, op, false, lans.date());
             // The vouchers' numbers are not known here, so they are found by the launch moment in
             // data_expediere. Only operated ones are read, and the lines of all of them are
             // joined in one list by article, however many vouchers were issued.
             checkEq(text("select string_agg(p.articol || ' ' || trim_scale(p.cant)::text, ', ' order by p.articol) "
                          "from doc d join doc_poz p using (data_doc, tip_doc, nr_doc) where d.tip_doc = 'BC' "
                          "and d.data_expediere = :l and d.data_stoc is not null",
                          {{"l", lans}}),
                     QStringLiteral("Luna Profil 12, Luna Surub 24, Luna Tabla 6"), "the vouchers' operated lines");
         }},
        {"Nota de predare a lansarii emisa, pretuita si operata",
         {"Bonurile de consum ale lansarii"},
         [&] {
             npLansare = LaunchService(c).generateHandoverNote(lans, emitent, Value(lans.date())).nr;
             const DocumentKey np{lans.date(), "NP", npLansare};
             // The price is worked out over the whole month and before the operation, so that the
             // rafts enter the stock at their cost. It needs the vouchers, which is why this step
             // comes after them.
             CostingService(c).updateHandoverPrices(day(1), day(30));
             // 2 x 20 + 8 x 0.5 + 4 x 8 + 0.5 x 100
             checkEq(number("select pret from doc_poz where tip_doc = 'NP' and nr_doc = :n", {{"n", npLansare}}),
                     D("126"), "the product's price");
             operate(np);
             checkEq(lines(np), QStringLiteral("Luna Raft 3"), "the note's lines");
         }},

        {"Nota de predare: operare anulata, stearsa, emisa din nou, pretuita si operata",
         {"Nota de predare a lansarii emisa, pretuita si operata"},
         [&] {
             // npLansare keeps the number of the first note and is used here to remove it. The new
             // note's number stays local, since no later step reads it.
             const DocumentKey old{lans.date(), "NP", npLansare};
             cancelOperation(old);
             c.execCommand("delete from doc where data_doc = :d and tip_doc = 'NP' and nr_doc = :n",
                           {{"d", old.dataDoc}, {"n", old.nrDoc}});
             const QString nr = LaunchService(c).generateHandoverNote(lans, emitent, Value(lans.date())).nr;
             const DocumentKey np{lans.date(), "NP", nr};
             CostingService(c).updateHandoverPrices(day(1), day(30));
             operate(np);
             checkEq(lines(np), QStringLiteral("Luna Raft 3"), "the note's lines");
             // Both notes handed over 3 rafts, so 3 in PF shows that the first one's were taken
             // back; 6 would mean that its operation was still counted.
             checkEq(stock("PF", "Luna Raft"), D("3"), "Raft handed over");
         }},

        // ---- a metered device: a reading entered, corrected, its voucher and invoice
        {"Citirea contorului LAP1 introdusa",
         {"NIR LR2 de la Furnizor Luna Doi"},
         [&] {
             // The device carries the warehouse and the client. The reading under it is written in
             // two levels, first the reading itself and then the counter of each article, with the
             // service giving the line number.
             c.execCommand("insert into obiect_urm_chelt (nr_obiect, tip_obiect_urm_chelt, magazie, partener) "
                           "values ('LAP1', 'Aparate cu contor', 'LM1', 'Client Luna')");
             c.execCommand("insert into obiect_urm_chelt_contor (nr_obiect, nr_spira, data_citire) values "
                           "('LAP1', 'A', :d)",
                           {{"d", day(21)}});
             c.execCommand("insert into obiect_urm_chelt_contor_det (nr_obiect, nr_spira, data_citire, scv, articol, "
                           "contor, cant_proba, pret_vanz_lei) values ('LAP1', 'A', :d, :s, 'Luna Cafea', 40, 0, 2.5)",
                           {{"d", day(21)}, {"s", MeteredDeviceService(c).nextArticleScv(citire)}});
         }},
        {"Citirea contorului LAP1 corectata (35, din care 2 probe)",
         {"Citirea contorului LAP1 introdusa"},
         [&] {
             // Corrected before either document is issued. The new figures, 35 counted of which 2
             // are trials, are the ones the voucher and the invoice have to use, not the 40
             // entered first.
             c.execCommand("update obiect_urm_chelt_contor_det set contor = 35, cant_proba = 2 "
                           "where nr_obiect = 'LAP1' and nr_spira = 'A' and data_citire = :d and scv = 1",
                           {{"d", day(21)}});
         }},
        {"Bonul de consum al citirii LAP1",
         {"Citirea contorului LAP1 corectata (35, din care 2 probe)"},
         [&] {
             const Decimal before = stock("LM1", "Luna Cafea");
             MeteredDeviceService(c).issueVoucher(citire, Value("LM1"), emitent, "LCB1");
             // All 35 are consumed, the 2 trials included, because the coffee was used whether or
             // not it is billed.
             checkEq(before - stock("LM1", "Luna Cafea"), D("35"), "Cafea consumed");
         }},
        {"Factura citirii LAP1",
         {"Bonul de consum al citirii LAP1"},
         [&] {
             MeteredDeviceService(c).issueInvoice(day(22), "LCF1", "LAP1");
             const QString nr =
                 text("select nr_doc_factci from obiect_urm_chelt_contor where nr_obiect = 'LAP1' and nr_spira = 'A'");
             check(!nr.isEmpty(), "the reading has no invoice");
             // The client pays for 35 - 2 = 33, so the trials leave the stock through the voucher
             // but do not reach the invoice.
             checkEq(lines({day(22), "FactCI", nr}), QStringLiteral("Luna Cafea 33"), "the invoice's lines");
         }},

        {"Bonul LCB1 al citirii LAP1 sters si emis din nou (LCB2)",
         {"Factura citirii LAP1"},
         [&] {
             // The voucher has the date of the reading, the 21st, not that of the invoice, the
             // 22nd.
             const DocumentKey bc1{day(21), "BC", "LCB1"};
             const Decimal before = stock("LM1", "Luna Cafea");
             cancelOperation(bc1);
             c.execCommand("delete from doc where data_doc = :d and tip_doc = 'BC' and nr_doc = :n",
                           {{"d", bc1.dataDoc}, {"n", bc1.nrDoc}});
             MeteredDeviceService(c).issueVoucher(citire, Value("LM1"), emitent, "LCB2");
             // The reading must point to the new voucher after the old one was deleted. The stock
             // check then compares with the level before the cancellation: 35 given back and 35
             // taken again.
             checkEq(text("select nr_doc_bc from obiect_urm_chelt_contor where nr_obiect = 'LAP1' and nr_spira = 'A'"),
                     QStringLiteral("LCB2"), "the reading's voucher");
             checkEq(stock("LM1", "Luna Cafea"), before, "Cafea consumed once");
         }},

        // ---- a EUR invoice paid in lei cash: settled at the day's rate
        {"Factura LFE1 in EUR (121,00 EUR) incasata in numerar in lei la cursul zilei",
         {},
         [&] {
             const DocumentKey fe{day(23), "FactCI", "LFE1"};
             c.execCommand("insert into curs (data_curs, moneda, curs_bnr) values (:d, 'EUR', 4.9750) "
                           "on conflict do nothing",
                           {{"d", fe.dataDoc}});
             // The header helper writes Lei at rate 1, so the currency and the day's rate are set
             // by the update that follows, before the line is typed.
             header(fe, "Client Luna", {});
             // the editor's currency picker: EUR at the day's rate
             c.execCommand("update doc set moneda = 'EUR', curs = (select curs_bnr from curs where moneda = 'EUR' "
                           "and data_curs = :d) where data_doc = :d and tip_doc = 'FactCI' and nr_doc = 'LFE1'",
                           {{"d", fe.dataDoc}});
             line(fe, 1, "Luna Montaj", "1", "100");
             const collections::Invoice i = collections::readInvoice(c, fe.dataDoc, fe.tipDoc, fe.nrDoc);
             checkEq(i.rest, D("121"), "the rest to collect in EUR");
             const std::optional<collections::CollectionRates> r =
                 collections::collectionRates(c, "Lei", "EUR", fe.dataDoc);
             check(r.has_value(), "the day's rates");
             // the rest in lei, and back: the whole rest
             const Decimal lei = r->toDocument(i.rest);
             // 121 x 4.9750 = 601.975, which rounds to 601.98. This half cent is what makes the
             // way back to EUR worth a check.
             checkEq(lei, D("601.98"), "the rest in lei");
             collections::Collection col;
             col.dataDoc = fe.dataDoc;
             col.tipDoc = "Ch_INC";
             col.columns = {{"partener", Value(i.partener)}, {"moneda", Value("Lei")},    {"curs", Value(Decimal(1))},
                            {"val_mon", Value(lei)},         {"casa", Value("Casa Lei")}, {"emitent", Value(op)}};
             // The two amounts are in different currencies: valFin is what was received in lei,
             // valCom is what it settles on the invoice in EUR.
             col.valFin = lei;
             // Dividing 601.98 by 4.975 gives about 121.001, slightly over the invoice. The rest
             // is passed along as well, and the amount settled has to be exactly 121 so that the
             // invoice closes at 0.
             col.valCom = r->toInvoice(lei, i.rest);
             col.dataRepartizare = fe.dataDoc;
             checkEq(collections::writeCollection(c, i, col).rest, D("0"), "the rest after the receipt");
             checkEq(number("select val_com from doc_fin where nr_doc_com = 'LFE1'"), D("121"),
                     "the equivalent settled in EUR");
         }},

        // ---- the stock take of the workshop: the shortage consumed, the surplus received
        {"Inventarul atelierului LM2",
         {"NIR LN1 din transferul LT1 prin \"Emitere NIR\""},
         [&] {
             // counted: 14 Tabla, 139 Surub, 20 Profil
             const QList<QPair<QString, Decimal>> counted = {
                 {"Luna Tabla", D("14")}, {"Luna Surub", D("139")}, {"Luna Profil", D("20")}};
             const DocumentKey minus{day(30), "BC", "LINV-"}, plus{day(30), "NIR", "LINV+"};
             int nMinus = 0, nPlus = 0;
             for (const auto& [art, cnt] : counted) {
                 // The difference is taken from the book stock of the moment, so the step still
                 // works when one of the other receipts into LM2 failed. After a full run the book
                 // has 15 Tabla, 140 Surub and 20 Profil, which gives -1, -1 and 0.
                 const Decimal diff = cnt - stock("LM2", art);
                 if (diff.sign() < 0) {
                     // The header is written with the first line that needs it, so a count without
                     // shortages leaves no empty document; the surplus side does the same. The
                     // counter also numbers the lines from 1.
                     if (nMinus == 0) header(minus, {}, "LM2");
                     // A shortage is negative and the voucher wants a positive quantity, so the
                     // sign is turned. The pointer from constData stays valid because the
                     // temporary it belongs to lives until the call to line has ended.
                     line(minus, ++nMinus, art, (-diff).toString().toLatin1().constData(), "0");
                 } else if (diff.sign() > 0) {
                     if (nPlus == 0) header(plus, {}, "LM2");
                     // Surplus goods have no supplier price, so the article's own entry price is
                     // used for the receipt line.
                     const QString pret =
                         text("select pret_intrare_lei::text from articol where articol = :a", {{"a", art}});
                     line(plus, ++nPlus, art, diff.toString().toLatin1().constData(), pret.toLatin1().constData());
                 }
             }
             // Operated only after all articles were compared, and only if the document was made;
             // operating inside the loop would be too early, with lines still to come.
             if (nMinus) operate(minus);
             if (nPlus) AppService::operateNir(c, plus.dataDoc, plus.nrDoc);
             // After both documents the book must equal the count for every article, also for
             // those that showed no difference.
             for (const auto& [art, cnt] : counted) checkEq(stock("LM2", art), cnt, "book stock of " + art);
         }},
    };

    // Everything above only describes the month; nothing after the first declarations touches the
    // database until this call.
    runMonth(month);
}

} // namespace
