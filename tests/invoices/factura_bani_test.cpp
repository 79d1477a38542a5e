// The money of a client invoice on its second roads: reverse charge has one
// marker (an "AE" VAT treatment carries VAT only on a "Taxare Inversa"
// invoice, so the rest, the posting and the e-invoice read one amount),
// and a collected or compensated invoice is not cancelled, in SQL, by two
// operators at once, or through the editor's "Anulare Document Fiscal".
// Every case ends with the money ledger; every test with the ledger check.
#include "documents/DocFixture.h"
#include "invoices/FrmClientFacturiInterne.h"
#include "support/MoneyLedger.h"
#include "support/SessionWait.h"
#include "support/WindowFixture.h"
#include <gtest/gtest.h>

using namespace qir;
using namespace qir::test;

namespace {

const QDate kData(2026, 11, 2);
Decimal D(const char* s) { return Decimal::parse(QString::fromLatin1(s)); }

class InvoiceMoneyTest : public WindowTest<DocDbTest> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        db().execScript(R"(
insert into partener (partener) values ('Client Bani') on conflict do nothing;
insert into articol (articol, um, proc_tva) values ('Lucrare', 'BUC', 21) on conflict do nothing;
insert into conta (conts, conta, den_conta, moneda) values ('4111', '4111.01', 'Clienti', 'Lei') on conflict do nothing;
)");
    }
    // A header of `fel` (and the header's VAT treatment), without lines.
    void header(const QString& nr, const QString& fel, const QString& tratare = {}, const QString& tip = "FactCI") {
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, "
                         "tip_doc_fel, tip_tratare_tva, conts_doc, conta_doc) values (:d, :t, :n, 'QIR', 'QIR', "
                         "'Client Bani', 'Lei', 1, :fel, nullif(:tr, ''), '4111', '4111.01')",
                         {{"d", Value(kData)}, {"t", Value(tip)}, {"n", Value(nr)}, {"fel", Value(fel)},
                          {"tr", Value(tratare)}});
    }
    static QString line(const QString& nr, const QString& tva, const QString& tratare, const QString& tip = "FactCI",
                        const QString& cant = "1") {
        return QStringLiteral("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, "
                              "tip_tratare_tva) values ('2026-11-02', '%1', '%2', 1, 'Lucrare', 'BUC', %5, 100, %3, %4)")
            .arg(tip, nr, tva, tratare.isEmpty() ? QStringLiteral("null") : "'" + tratare + "'", cant);
    }
    QString run(const QString& sql) {
        try {
            db().exec(sql);
            return {};
        } catch (const DbError& e) {
            EXPECT_TRUE(e.sqlState().startsWith("QR")) << e.message().toStdString();
            return e.message();
        }
    }
    // What the invoice asks its client: its rest, and the posting's debit of the client.
    QString owed(const QString& nr, const QString& tip = "FactCI") {
        return db()
            .scalar("select o_incas_rest_factura(:d, :t, :n)::numeric(18,2) || '/' || "
                    "coalesce((select sum(v.val_poz_lei) from view_contab_client v where (v.data_doc, v.tip_doc, "
                    "v.nr_doc) = (:d, :t, :n) and v.conta_doc = '4111.01'), 0)::numeric(18,2)",
                    {{"d", Value(kData)}, {"t", Value(tip)}, {"n", Value(nr)}})
            .asString();
    }
    long long lines(const QString& nr) {
        return count(QString("select count(*) from doc_poz where tip_doc in ('FactCI', 'FactCE') and nr_doc = '%1'")
                         .arg(nr));
    }
};

const char* kMixed = "Pozitia 1 (Lucrare): tratarea TVA TaxInv este taxare inversa; cu TVA 21% se foloseste numai pe "
                     "facturi de tipul Taxare Inversa!";

// An "AE" treatment (on the line or on the header) with VAT above 0 is
// refused on an invoice that is not of the reverse-charge kind; accepted on
// one that is, or with VAT 0. What is accepted asks the client one amount:
// its rest is what the posting debits it with.
TEST_F(InvoiceMoneyTest, AReverseChargeTreatmentCarriesVatOnlyOnAReverseChargeInvoice) {
    struct Case {
        const char *tip, *fel;
        bool onHeader;
        const char* tva;
        bool refused;
        const char* owed; // rest / client debit when accepted
    };
    const std::vector<Case> cases{
        {"FactCI", "Intern", false, "21", true, ""},
        {"FactCI", "Intern", true, "21", true, ""},
        {"FactCI", "Custodie", false, "21", true, ""},
        {"FactCE", "Extern", false, "21", true, ""},
        {"FactCI", "Intern", false, "0", false, "100.00/100.00"},
        {"FactCI", "Intern", true, "0", false, "100.00/100.00"},
        {"FactCI", "Taxare Inversa", false, "21", false, "100.00/100.00"},
        {"FactCI", "Taxare Inversa", true, "21", false, "100.00/100.00"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString nr = QString("TV%1").arg(++n);
        SCOPED_TRACE((nr + " " + c.tip + " " + c.fel + (c.onHeader ? " antet " : " pozitie ") + c.tva).toStdString());
        header(nr, c.fel, c.onHeader ? "TaxInv" : "", c.tip);
        EXPECT_EQ(run(line(nr, c.tva, c.onHeader ? "" : "TaxInv", c.tip)), c.refused ? kMixed : "");
        EXPECT_EQ(lines(nr), c.refused ? 0 : 1);
        if (!c.refused) EXPECT_EQ(owed(nr, c.tip), c.owed);
        EXPECT_EQ(moneyViolations(db()), QStringList());
    }
}

// Lines written in one statement are checked each by its own number: the
// first mixed line of the statement is named (not the invoice's first line,
// nor the statement's first), on an invoice that had lines before too; the
// same statement on a reverse-charge invoice writes every line.
TEST_F(InvoiceMoneyTest, LinesWrittenInOneStatementNameTheirFirstMixedLine) {
    const auto statement = [](const QString& nr, int from) {
        // five lines: the third and the fifth carry the reverse-charge treatment with VAT
        return QStringLiteral("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva, "
                              "tip_tratare_tva) select '2026-11-02', 'FactCI', '%1', 'Lucrare', 'BUC', 1, 100, 21, "
                              "case when i in (%2, %3) then 'TaxInv' end from generate_series(%4, %5) i order by i")
            .arg(nr)
            .arg(from + 2)
            .arg(from + 4)
            .arg(from)
            .arg(from + 4);
    };
    const auto mixed = [](int scv) { return QString::fromLatin1(kMixed).replace("Pozitia 1", QString("Pozitia %1").arg(scv)); };
    header("MS", "Intern");
    EXPECT_EQ(run(statement("MS", 1)), mixed(3));
    EXPECT_EQ(lines("MS"), 0);
    // three lines first (none mixed), then the statement: its lines are 4..8, the sixth and the eighth mixed
    ASSERT_EQ(run("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
                  "select '2026-11-02', 'FactCI', 'MS', 'Lucrare', 'BUC', 1, 100, 21 from generate_series(1, 3)"),
              "");
    EXPECT_EQ(run(statement("MS", 1)), mixed(6));
    EXPECT_EQ(lines("MS"), 3);
    // the mixed lines last of a longer statement: the first of them named
    EXPECT_EQ(run("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva, "
                  "tip_tratare_tva) select '2026-11-02', 'FactCI', 'MS', 'Lucrare', 'BUC', 1, 100, 21, "
                  "case when i >= 5 then 'TaxInv' end from generate_series(1, 6) i order by i"),
              mixed(8));
    EXPECT_EQ(lines("MS"), 3);
    header("MT", "Taxare Inversa");
    EXPECT_EQ(run(statement("MT", 1)), "");
    EXPECT_EQ(lines("MT"), 5);
    EXPECT_EQ(owed("MT"), "500.00/500.00");
    EXPECT_EQ(owed("MS"), "363.00/363.00");
    // one statement over several documents (a voucher's line, a line of the
    // reverse-charge invoice, then one of an internal invoice, each with the
    // treatment and VAT): the internal invoice's line is named and nothing is
    // written; its twin without the treatment writes all three
    header("MU", "Intern");
    db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, moneda, curs) "
                     "values (:d, 'BC', 'MV', 'QIR', 'Lei', 1)", {{"d", Value(kData)}});
    const auto several = [](const char* tratareMU) {
        return QStringLiteral("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva, "
                              "tip_tratare_tva) select '2026-11-02', t, nr, 'Lucrare', 'BUC', 1, 100, 21, tr "
                              "from (values (1, 'BC', 'MV', 'TaxInv'), (2, 'FactCI', 'MT', 'TaxInv'), "
                              "(3, 'FactCI', 'MU', %1)) v (k, t, nr, tr) order by k")
            .arg(QLatin1String(tratareMU));
    };
    EXPECT_EQ(run(several("'TaxInv'")), kMixed);
    EXPECT_EQ(lines("MT"), 5);
    EXPECT_EQ(lines("MU"), 0);
    EXPECT_EQ(count("select count(*) from doc_poz where tip_doc = 'BC' and nr_doc = 'MV'"), 0);
    EXPECT_EQ(run(several("null")), "");
    EXPECT_EQ(lines("MT"), 6);
    EXPECT_EQ(lines("MU"), 1);
    EXPECT_EQ(count("select count(*) from doc_poz where tip_doc = 'BC' and nr_doc = 'MV'"), 1);
    EXPECT_EQ(owed("MT"), "600.00/600.00");
    EXPECT_EQ(owed("MU"), "121.00/121.00");
    EXPECT_EQ(moneyViolations(db()), QStringList());
}

// The other roads to the same mix: a line's treatment or rate changed, the
// header's treatment set, the header's kind changed from "Taxare Inversa";
// each refused and nothing changed.
TEST_F(InvoiceMoneyTest, EveryRoadToAReverseChargeTreatmentWithVatOnAnotherKindIsRefused) {
    header("RI", "Intern");
    ASSERT_EQ(run(line("RI", "21", "")), "");
    header("RZ", "Intern");
    ASSERT_EQ(run(line("RZ", "0", "TaxInv")), "");
    header("RT", "Taxare Inversa");
    ASSERT_EQ(run(line("RT", "21", "TaxInv")), "");
    const struct {
        QString sql;
        const char* refusal;
    } steps[] = {
        {"update doc_poz set tip_tratare_tva = 'TaxInv' where nr_doc = 'RI'", kMixed},
        {"update doc set tip_tratare_tva = 'TaxInv' where tip_doc = 'FactCI' and nr_doc = 'RI'", kMixed},
        {"update doc_poz set proc_tva = 21 where nr_doc = 'RZ'", kMixed},
        {"update doc set tip_doc_fel = 'Intern' where tip_doc = 'FactCI' and nr_doc = 'RT'", kMixed},
        {"update doc set tip_doc_fel = 'Custodie' where tip_doc = 'FactCI' and nr_doc = 'RT'", kMixed},
        // what keeps one marker goes through
        {"update doc set tip_doc_fel = 'Taxare Inversa' where tip_doc = 'FactCI' and nr_doc = 'RZ'", ""},
        {"update doc_poz set proc_tva = 21 where nr_doc = 'RZ'", ""},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.sql.toStdString());
        EXPECT_EQ(run(s.sql), s.refusal);
        EXPECT_EQ(db().scalar("select string_agg(d.nr_doc || ' ' || d.tip_doc_fel || ' ' || coalesce(d.tip_tratare_tva, "
                              "'-') || ' ' || coalesce(p.tip_tratare_tva, '-') || ' ' || trim_scale(p.proc_tva), ', ' "
                              "order by d.nr_doc) from doc d join doc_poz p using (data_doc, tip_doc, nr_doc) "
                              "where d.nr_doc in ('RI', 'RT')")
                      .asString(),
                  "RI Intern - - 21, RT Taxare Inversa - TaxInv 21");
        EXPECT_EQ(moneyViolations(db()), QStringList());
    }
    EXPECT_EQ(owed("RZ"), "100.00/100.00");
    EXPECT_EQ(owed("RT"), "100.00/100.00");
    EXPECT_EQ(owed("RI"), "121.00/121.00");
}

// The last roads to an invoice's money, each refused with its text and
// nothing of it stored, and beside each the same change where nothing holds
// it, which goes through: a reverse-charge line with VAT moved onto an
// "Intern" invoice (as its insert is refused); an instalment due before the
// invoice (as the header's due date is), also when the invoice's date moves
// past it; the VATEX code or upper treatment of a VAT treatment that an
// invoice uses (its postings would read another amount than its rest), and
// the code of one an invoice names (it would name none), while the
// treatment above one in use is renamed (key and name) freely.
TEST_F(InvoiceMoneyTest, TheLastRoadsToAnInvoicesMoneyAreRefusedAndTheirTwinsPass) {
    header("RT", "Taxare Inversa");
    ASSERT_EQ(run(line("RT", "21", "TaxInv")), "");
    header("RI", "Intern");
    header("RU", "Taxare Inversa");
    header("RN", "Intern", "Normal");
    ASSERT_EQ(run(line("RN", "21", "")), "");
    // Copil has no code of its own: it reads Parinte's, which no invoice names
    db().execCommand("insert into tip_tratare_tva (tip_tratare_tva, den_tip_tratare_tva, vatex_code) values "
                     "('Nefolosit', 'x', null), ('Parinte', 'y', 'VATEX-EU-O')");
    db().execCommand("insert into tip_tratare_tva (tip_tratare_tva, den_tip_tratare_tva, tip_tratare_tva_sup) values "
                     "('Copil', 'z', 'Parinte')");
    header("RC", "Intern", "Copil");
    ASSERT_EQ(run(line("RC", "0", "")), "");
    const char* before = "Data Scadentei trebuie sa fie ulterioara Datei Facturii";
    const char* held = "Tratarea TVA Normal este folosita pe factura FactCI RN din 02.11.2026: codul VATEX si tratarea "
                       "superioara nu se mai modifica!";
    const struct {
        QString sql;
        const char* refusal;
        const char* state; // the line of RT, the instalments of RI, the codes of Normal and Nefolosit
    } steps[] = {
        {"update doc_poz set nr_doc = 'RI' where tip_doc = 'FactCI' and nr_doc = 'RT'", kMixed,
         "RT; -; Normal: -/-, Nefolosit: -/-"},
        {"update doc_poz set nr_doc = 'RU' where tip_doc = 'FactCI' and nr_doc = 'RT'", "",
         "RU; -; Normal: -/-, Nefolosit: -/-"},
        {"update doc_poz set nr_doc = 'RT' where tip_doc = 'FactCI' and nr_doc = 'RU'", "",
         "RT; -; Normal: -/-, Nefolosit: -/-"},
        {"insert into doc_scadenta (data_doc, tip_doc, nr_doc, data_scadenta, val_mon_scadenta) values "
         "('2026-11-02', 'FactCI', 'RI', '2026-11-01', 10)",
         before, "RT; -; Normal: -/-, Nefolosit: -/-"},
        {"insert into doc_scadenta (data_doc, tip_doc, nr_doc, data_scadenta, val_mon_scadenta) values "
         "('2026-11-02', 'FactCI', 'RI', '2026-11-02', 10)",
         "", "RT; 02.11.2026; Normal: -/-, Nefolosit: -/-"},
        {"update doc_scadenta set data_scadenta = '2026-10-30' where tip_doc = 'FactCI' and nr_doc = 'RI'", before,
         "RT; 02.11.2026; Normal: -/-, Nefolosit: -/-"},
        {"update doc set data_doc = '2026-11-03' where tip_doc = 'FactCI' and nr_doc = 'RI'", before,
         "RT; 02.11.2026; Normal: -/-, Nefolosit: -/-"},
        {"update doc_scadenta set data_scadenta = '2026-12-02' where tip_doc = 'FactCI' and nr_doc = 'RI'", "",
         "RT; 02.12.2026; Normal: -/-, Nefolosit: -/-"},
        {"update tip_tratare_tva set vatex_code = 'VATEX-EU-AE' where tip_tratare_tva = 'Normal'", held,
         "RT; 02.12.2026; Normal: -/-, Nefolosit: -/-"},
        {"update tip_tratare_tva set tip_tratare_tva_sup = 'TaxInv' where tip_tratare_tva = 'Normal'", held,
         "RT; 02.12.2026; Normal: -/-, Nefolosit: -/-"},
        // the treatment above one an invoice uses, whose code it reads
        {"update tip_tratare_tva set vatex_code = 'VATEX-EU-AE' where tip_tratare_tva = 'Parinte'",
         "Tratarea TVA Parinte este folosita pe factura FactCI RC din 02.11.2026: codul VATEX si tratarea superioara "
         "nu se mai modifica!",
         "RT; 02.12.2026; Normal: -/-, Nefolosit: -/-"},
        // the code an invoice names: that invoice would name no treatment
        {"update tip_tratare_tva set tip_tratare_tva = 'Normal2' where tip_tratare_tva = 'Normal'",
         "Tratarea TVA Normal este folosita pe factura FactCI RN din 02.11.2026: codul ei nu se mai modifica!",
         "RT; 02.12.2026; Normal: -/-, Nefolosit: -/-"},
        // the treatment above one in use renamed (its key, its name) and back: the one below follows, and reads
        // the same code
        {"update tip_tratare_tva set tip_tratare_tva = 'Parinte2' where tip_tratare_tva = 'Parinte'", "",
         "RT; 02.12.2026; Normal: -/-, Nefolosit: -/-"},
        {"update tip_tratare_tva set den_tip_tratare_tva = 'Parintele' where tip_tratare_tva = 'Parinte2'", "",
         "RT; 02.12.2026; Normal: -/-, Nefolosit: -/-"},
        {"update tip_tratare_tva set tip_tratare_tva = 'Parinte' where tip_tratare_tva = 'Parinte2'", "",
         "RT; 02.12.2026; Normal: -/-, Nefolosit: -/-"},
        {"update tip_tratare_tva set den_tip_tratare_tva = 'Normala' where tip_tratare_tva = 'Normal'", "",
         "RT; 02.12.2026; Normal: -/-, Nefolosit: -/-"},
        {"update tip_tratare_tva set vatex_code = 'VATEX-EU-AE', tip_tratare_tva_sup = 'Normal' "
         "where tip_tratare_tva = 'Nefolosit'",
         "", "RT; 02.12.2026; Normal: -/-, Nefolosit: VATEX-EU-AE/Normal"},
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(st.sql.toStdString());
        const QString owedBefore = owed("RN") + " " + owed("RT") + " " + owed("RC");
        EXPECT_EQ(run(st.sql), st.refusal);
        EXPECT_EQ(
            db().scalar("select (select string_agg(nr_doc, ',') from doc_poz where tip_doc = 'FactCI' and nr_doc in "
                        "('RT', 'RI', 'RU')) || '; ' || coalesce((select string_agg(to_char(data_scadenta, "
                        "'DD.MM.YYYY'), ',') from doc_scadenta where tip_doc = 'FactCI' and nr_doc = 'RI'), '-') || "
                        "'; ' || string_agg(tip_tratare_tva || ': ' || coalesce(vatex_code, '-') || '/' || "
                        "coalesce(tip_tratare_tva_sup, '-'), ', ' order by tip_tratare_tva <> 'Normal') "
                        "from tip_tratare_tva where tip_tratare_tva in ('Normal', 'Nefolosit')")
                .asString(),
            st.state);
        if (*st.refusal) EXPECT_EQ(owed("RN") + " " + owed("RT") + " " + owed("RC"), owedBefore);
        EXPECT_EQ(moneyViolations(db()), QStringList());
    }
    EXPECT_EQ(owed("RN"), "121.00/121.00");
    EXPECT_EQ(owed("RT"), "100.00/100.00");
    EXPECT_EQ(db().scalar("select vatex_code || ' ' || den_tip_tratare_tva || ', ' || (select tip_tratare_tva_sup "
                          "from tip_tratare_tva where tip_tratare_tva = 'Copil') from tip_tratare_tva "
                          "where tip_tratare_tva = 'Parinte'")
                  .asString(),
              "VATEX-EU-O Parintele, Parinte");
}

// The editor words the same refusal: a line of an "AE" treatment with VAT
// on an "Intern" invoice is not saved.
TEST_F(InvoiceMoneyTest, TheEditorDoesNotSaveAReverseChargeLineWithVatOnAnotherKind) {
    header("ED", "Intern");
    auto& w = form<TfrmClientFacturiInterne_pg>();
    w.show({kData, "FactCI", "ED"}, OpenMode::Modeless);
    w.newLine();
    w.lines().setValue("articol", "Lucrare");
    w.lines().setValue("um", "BUC");
    w.lines().setValue("cant", D("1"));
    w.lines().setValue("pret", D("100"));
    w.lines().setValue("proc_tva", D("21"));
    w.lines().setValue("tip_tratare_tva", "TaxInv");
    dialogs.messages.clear();
    dialogs.errors.clear();
    EXPECT_FALSE(runGuarded([&] { w.saveLine(); }));
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errorAt(0).contains(kMixed)) << dialogs.errorAt(0).toStdString();
    w.lines().cancel();
    EXPECT_EQ(lines("ED"), 0);
    EXPECT_EQ(moneyViolations(db()), QStringList());
}

// ----------------------------------------------------------------- cancelling a collected invoice

// Any settlement (collected, foreseen by a promissory note or cheque, paid by
// card or vouchers, kept as a guarantee, paid back on a negative invoice) or
// storno link keeps the invoice from being cancelled, in SQL and through the
// editor; a settlement whose financial document was cancelled does not.
TEST_F(InvoiceMoneyTest, ACollectedOrCompensatedInvoiceIsNotCancelled) {
    struct Case {
        const char* what;
        const char* cant; // of the invoice's one line of 100, VAT 0
        std::function<void(const QString& nr)> settle;
        bool refused;
    };
    auto fin = [this](const char* kind, const char* val, bool garantie = false) {
        return [this, kind, val, garantie](const QString& nr) {
            const QString f = kind + QString("-") + nr;
            db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, val_mon) "
                             "values ('2026-11-02', :k, :f, 'QIR', 'Client Bani', 'Lei', 1, :v::numeric)",
                             {{"k", Value(kind)}, {"f", Value(f)}, {"v", Value(val)}});
            db().execCommand("insert into doc_fin (data_doc_com, tip_doc_com, nr_doc_com, data_doc_fin, tip_doc_fin, "
                             "nr_doc_fin, val_fin, val_com, da_nu_garantie, data_repartizare) values ('2026-11-02', "
                             "'FactCI', :n, '2026-11-02', :k, :f, :v::numeric, :v::numeric, :g, '2026-11-02')",
                             {{"n", Value(nr)}, {"k", Value(kind)}, {"f", Value(f)}, {"v", Value(val)},
                              {"g", Value(garantie)}});
        };
    };
    auto storno = [this](bool asRed) {
        return [this, asRed](const QString& nr) {
            const QString other = nr + (asRed ? "N" : "R");
            db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs) values "
                             "('2026-11-02', 'FactCI', :n, 'QIR', 'Client Bani', 'Lei', 1)",
                             {{"n", Value(other)}});
            db().execCommand(line(other, "0", "", "FactCI", asRed ? "1" : "-1"));
            db().execCommand("insert into doc_dimin (data_doc_rosu, tip_doc_rosu, nr_doc_rosu, data_doc_negru, "
                             "tip_doc_negru, nr_doc_negru, val_dimin) values ('2026-11-02', 'FactCI', :r, "
                             "'2026-11-02', 'FactCI', :b, 10)",
                             {{"r", Value(asRed ? nr : other)}, {"b", Value(asRed ? other : nr)}});
        };
    };
    const std::vector<Case> cases{
        {"cash", "1", fin("Ch_INC", "10"), true},
        {"promissory note, foreseen", "1", fin("BO_INC", "10"), true},
        {"cheque, foreseen", "1", fin("CEC_INC", "10"), true},
        {"card", "1", fin("CardINC", "10"), true},
        {"meal tickets", "1", fin("B_Masa", "10"), true},
        {"guarantee", "1", fin("Reg_INC", "10", true), true},
        {"paid back", "-1", fin("Ch_PL", "10"), true},
        {"reduced by a red invoice", "1", storno(false), true},
        {"reducing as a red invoice", "-1", storno(true), true},
        {"a cancelled receipt", "1",
         [fin, this](const QString& nr) {
             fin("Ch_INC", "10")(nr);
             db().execCommand("update doc set data_anulare = localtimestamp where tip_doc = 'Ch_INC' and nr_doc = :f",
                              {{"f", Value("Ch_INC-" + nr)}});
         },
         false},
        {"nothing settled", "1", [](const QString&) {}, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        for (const bool throughEditor : {false, true}) {
            const QString nr = QString("AN%1").arg(++n);
            SCOPED_TRACE((nr + " " + c.what + (throughEditor ? " (editor)" : " (SQL)")).toStdString());
            header(nr, "Intern");
            db().execCommand(line(nr, "0", "", "FactCI", c.cant));
            c.settle(nr);
            const QString before = db().scalar("select val_mon_inc + val_mon_inc_previz + val_mon_pl + val_mon_inc_gar "
                                               "+ val_mon_dimin_negru + val_mon_dimin_rosu from doc where tip_doc = "
                                               "'FactCI' and nr_doc = :n",
                                               {{"n", Value(nr)}})
                                       .asString();
            if (throughEditor) {
                auto& w = form<TfrmClientFacturiInterne_pg>();
                w.show({kData, "FactCI", nr}, OpenMode::Modeless);
                dialogs.messages.clear();
                dialogs.answers.enqueue(true);
                w.runMenuItem("Anulare Document Fiscal");
                EXPECT_EQ(dialogs.messages.value(0),
                          c.refused ? QString("Operatiune nepermisa pe facturi incasate/compensate") : QString())
                    << dialogs.messages.join("|").toStdString();
            } else {
                EXPECT_EQ(run(QString("update doc set data_anulare = localtimestamp where tip_doc = 'FactCI' and "
                                      "nr_doc = '%1'")
                                  .arg(nr)),
                          c.refused ? "Operatiune nepermisa pe facturi incasate/compensate" : "");
            }
            EXPECT_EQ(head("2026-11-02", "FactCI", nr, "data_anulare").isEmpty(), c.refused);
            EXPECT_EQ(db().scalar("select val_mon_inc + val_mon_inc_previz + val_mon_pl + val_mon_inc_gar "
                                  "+ val_mon_dimin_negru + val_mon_dimin_rosu from doc where tip_doc = 'FactCI' and "
                                  "nr_doc = :n",
                                  {{"n", Value(nr)}})
                          .asString(),
                      before);
            EXPECT_EQ(moneyViolations(db()), QStringList());
        }
    }
}

// A cancellation and a collection of one invoice at once: whichever comes
// first, the second waits for it (seen on its lock), then is refused.
TEST_F(InvoiceMoneyTest, ACancellationAndACollectionAtOnceNeverLeaveMoneyOnACancelledInvoice) {
    const QString cancel = "update doc set data_anulare = localtimestamp where tip_doc = 'FactCI' and nr_doc = '%1'";
    const QString collect =
        "insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, val_mon) values ('2026-11-02', "
        "'Ch_INC', 'C-%1', 'QIR', 'Client Bani', 'Lei', 1, 10); "
        "select o_incas_repartizeaza('2026-11-02', 'Ch_INC', 'C-%1', '2026-11-02', 'FactCI', '%1', 10, 10, "
        "'2026-11-02')";
    const QString foresee =
        "insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, val_mon) values ('2026-11-02', "
        "'BO_INC', 'B-%1', 'QIR', 'Client Bani', 'Lei', 1, 10); "
        "insert into doc_fin (data_doc_com, tip_doc_com, nr_doc_com, data_doc_fin, tip_doc_fin, nr_doc_fin, val_fin, "
        "val_com, da_nu_garantie, data_repartizare) values ('2026-11-02', 'FactCI', '%1', '2026-11-02', 'BO_INC', "
        "'B-%1', 10, 10, false, '2026-11-02')";
    struct Case {
        const char* what;
        QString first, second;
        const char* refusal;
    };
    const std::vector<Case> cases{
        {"collected, then cancelled", collect, cancel, "Operatiune nepermisa pe facturi incasate/compensate"},
        {"foreseen in plain SQL, then cancelled", foresee, cancel,
         "Operatiune nepermisa pe facturi incasate/compensate"},
        {"cancelled, then collected", cancel, collect, "Documentul FactCI %1 din 02.11.2026 este anulat: nu se mai "
                                                       "incaseaza!"},
        {"cancelled, then foreseen in plain SQL", cancel, foresee,
         "Documentul FactCI %1 din 02.11.2026 este anulat: nu se mai incaseaza!"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString nr = QString("CC%1").arg(++n);
        header(nr, "Intern");
        db().execCommand(line(nr, "0", ""));
        auto first = newConnection();
        auto second = newConnection();
        const int secondPid = backendPid(*second);
        first->execCommand("begin");
        first->execScript(c.first.arg(nr));
        SessionThread other([&] { second->execScript("begin; " + c.second.arg(nr) + "; commit"); });
        const bool waited = waitsForLock(db(), secondPid, other.finished());
        first->execCommand("commit");
        const std::optional<QString> refusal = other.join();
        if (refusal) second->execCommand("rollback");
        EXPECT_TRUE(waited) << "the second did not wait for the first";
        const QString want = QString(c.refusal).contains("%1") ? QString(c.refusal).arg(nr) : QString(c.refusal);
        EXPECT_EQ(refusal.value_or(QString()), want);
        EXPECT_EQ(moneyViolations(db()), QStringList());
    }
}

} // namespace

// A client invoice written without its receivable account or its due date,
// on any road (an insert of its own, a generation, an update that empties
// them), is saved with its partner's: the partner's own account in the
// invoice's currency, else the company's rule for the kind; the date plus
// the partner's term, else the invoice's date. What was written stands (the
// twin rows). Each invoice's client is debited in the accounting note.
TEST_F(InvoiceMoneyTest, AnInvoiceWrittenWithoutItsAccountOrDueDateTakesItsPartners) {
    db().execScript(R"(
insert into partener (partener, nr_zile_scadenta_default) values ('Client Termen', 30), ('Client Fara Termen', null)
  on conflict do nothing;
insert into conta (conts, conta, den_conta, moneda) values ('4111', '4111.TER', 'Client Termen', 'Lei'),
  ('4111', '4111.EUR.TER', 'Client Termen EUR', 'EUR') on conflict do nothing;
insert into part_mon_conta (partener, moneda, conts_client, conta_client) values
  ('Client Termen', 'Lei', '4111', '4111.TER'), ('Client Termen', 'EUR', '4111', '4111.EUR.TER')
  on conflict (partener, moneda) do update set conts_client = excluded.conts_client, conta_client = excluded.conta_client;
insert into regula_contare (tip_doc, moneda, conts_doc, conta_doc) values ('FactCE', 'EUR', '4111', '4111.EUR')
  on conflict do nothing;
insert into curs (data_curs, moneda, curs_bnr) values ('2026-11-02', 'EUR', 5) on conflict do nothing;
)");
    struct Road {
        const char* name;
        const char* tip;
        const char* partener;
        const char* moneda;
        const char* conta;    // typed, empty: none
        const char* scadenta; // typed, empty: none
        const char* expected; // "conta_doc data_scadenta" saved
    };
    const std::vector<Road> roads{
        {"partner's account and term", "FactCI", "Client Termen", "Lei", "", "", "4111.TER 2026-12-02"},
        {"company's rule, due on its date", "FactCI", "Client Fara Termen", "Lei", "", "", "4111 2026-11-02"},
        {"export invoice in euro", "FactCE", "Client Termen", "EUR", "", "", "4111.EUR.TER 2026-12-02"},
        {"typed account and due date stand", "FactCI", "Client Termen", "Lei", "4111.01", "2026-11-20",
         "4111.01 2026-11-20"},
        {"a typed due date, the account missing", "FactCI", "Client Termen", "Lei", "", "2026-11-10",
         "4111.TER 2026-11-10"},
    };
    auto saved = [&](const QString& tip, const QString& nr) {
        return db()
            .scalar("select coalesce(conta_doc, '-') || ' ' || coalesce(data_scadenta::text, '-') from doc "
                    "where data_doc = :d and tip_doc = :t and nr_doc = :n",
                    {{"d", Value(kData)}, {"t", Value(tip)}, {"n", Value(nr)}})
            .asString();
    };
    int n = 0;
    for (const Road& r : roads) {
        SCOPED_TRACE(r.name);
        const QString nr = QString("AP%1").arg(++n);
        const QString conta = r.conta;
        db().execCommand(
            "insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, conts_doc, "
            "conta_doc, data_scadenta) values (:d, :t, :n, 'QIR', 'QIR', :p, cast(:m as text), "
            "case when cast(:m as text) = 'Lei' then 1 else 5 end, case when cast(:c as text) <> '' then '4111' end, "
            "nullif(cast(:c as text), ''), cast(nullif(cast(:s as text), '') as date))",
            {{"d", Value(kData)}, {"t", Value(QString(r.tip))}, {"n", Value(nr)}, {"p", Value(QString(r.partener))},
             {"m", Value(QString(r.moneda))}, {"c", Value(conta)}, {"s", Value(QString(r.scadenta))}});
        EXPECT_EQ(saved(r.tip, nr), r.expected);
        db().execCommand(line(nr, "21", {}, r.tip));
        EXPECT_EQ(count(QString("select count(*) from view_contab_client where tip_doc = '%1' and nr_doc = '%2' "
                                "and (conts_doc is null or conta_doc is null)")
                            .arg(r.tip, nr)),
                  0);
        // emptied by an update of its own: taken again (what the update wrote besides stands)
        if (!conta.isEmpty()) continue;
        db().execCommand("update doc set conts_doc = null, conta_doc = null, data_scadenta = null, obs_txt = 'x' "
                         "where data_doc = :d and tip_doc = :t and nr_doc = :n",
                         {{"d", Value(kData)}, {"t", Value(QString(r.tip))}, {"n", Value(nr)}});
        const QString again = QString(r.expected).section(' ', 0, 0) + " " +
                              (QString(r.scadenta).isEmpty() ? QString(r.expected).section(' ', 1, 1)
                                                             : QString(r.partener) == "Client Termen"
                                                                   ? QString("2026-12-02")
                                                                   : QString(kData.toString(Qt::ISODate)));
        EXPECT_EQ(saved(r.tip, nr), again);
    }
    EXPECT_EQ(moneyViolations(db()), QStringList());
}
