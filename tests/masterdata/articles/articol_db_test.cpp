// Articles in the database: the company's bar codes (check digit, never a
// used code, an exhausted range refused, one article per code), the article
// groups' tree, the take-over from a supplier catalogue, and the key's length
// limit.
#include "core/DbErrorTexts.h"
#include "core/report/Barcode.h"
#include "support/TestDb.h"
#include <set>

using namespace qir;

namespace {

// GS1 check digit computed independently of the database.
int checkDigit(const QString& payload12) {
    // Weights go by position: 1 at even indexes, 3 at odd ones. For the payload 000000000125 the
    // sum is 1*3 + 2*1 + 5*3 = 20. The outer % 10 then matters, because 10 - 0 would otherwise
    // give 10 instead of the digit 0. The caller must pass at least 12 digits, since the loop
    // indexes them without checking the length.
    int sum = 0;
    for (int i = 0; i < 12; ++i) sum += payload12[i].digitValue() * (i % 2 == 0 ? 1 : 3);
    return (10 - sum % 10) % 10;
}

class ArticolDb : public qir::test::DbTest {
protected:
    // Asking for a code does not reserve it. Until an article is stored with it, another call can
    // return the same code, so a test that needs different codes must save between calls. A
    // refusal by the database arrives as a DbError.
    QString nextCode() { return db().scalar("select o_gen_generare_cod_bare_firma()").asString(); }
    // The update has no where clause, so it sets the range on whatever rows config_qir holds. The
    // tests pass both 13-digit bounds and short payload bounds such as 123 to 125.
    void setRange(qlonglong lo, qlonglong hi) {
        db().execCommand("update config_qir set cod_bare_nr_incep = :lo, cod_bare_nr_sf = :hi",
                         {{"lo", Value(lo)}, {"hi", Value(hi)}});
    }
    // Fills in just the name and the bar code, which leaves the other columns to the database.
    // Texts are bound as parameters, so blanks around a code reach the database as written.
    void addArticle(const QString& name, const QString& code) {
        db().execCommand("insert into articol (articol, cod_bare) values (:a, :c)",
                         {{"a", Value(name)}, {"c", Value(code)}});
    }
};

} // namespace

// Hands out 25 codes in a row and stores each one, then frees one in the middle to see where the
// generator looks next.
TEST_F(ArticolDb, BarCodesAreValidEan13FromTheRangeAndNeverReused) {
    setRange(5940000000000LL, 5940000099999LL);
    // A std::set keeps the codes sorted as well as unique. They have equal length, so text order
    // is also numeric order, which the gap check below relies on.
    std::set<QString> seen;
    // codes already on articles: the demo's, and one typed by hand at the range start
    addArticle("Cod manual inceput", "5940000000004");
    for (int i = 0; i < 25; ++i) {
        const QString code = nextCode();
        SCOPED_TRACE(code.toStdString());
        // This has to be an ASSERT: checkDigit below indexes twelve characters, so a shorter code
        // must end the test first.
        ASSERT_EQ(code.size(), 13);
        EXPECT_TRUE(code.startsWith("59400000"));
        EXPECT_EQ(code.right(1).toInt(), checkDigit(code.left(12)));
        EXPECT_TRUE(seen.insert(code).second) << "code handed out twice";
        // A code can also sit in cod_bare_um_coresp, so both columns must be free of it, not just
        // the article's main code.
        EXPECT_EQ(db().scalar("select count(*) from articol where cod_bare = :c or cod_bare_um_coresp = :c",
                              {{"c", Value(code)}})
                      .asInt(),
                  0);
        // Storing the code is what moves the generator on. Without this insert the next round
        // would get the same code and the seen check would fail.
        addArticle(QStringLiteral("Articol cod bare %1").arg(i), code);
    }
    // The payload 594000000000 has the sum 5 + 27 + 4 = 36 and so the check digit 4. The code
    // typed by hand is therefore a valid one at the very start of the range, which the generator
    // has to step over.
    EXPECT_EQ(seen.count(QStringLiteral("5940000000004")), 0u);
    // a gap left by a deleted article is filled before the range grows
    const QString gap = *std::next(seen.begin(), 3);
    // This frees the fourth lowest of the 25 codes while 21 higher ones stay in use. A generator
    // that just continued after the highest code would not return it.
    db().execCommand("delete from articol where cod_bare = :c", {{"c", Value(gap)}});
    EXPECT_EQ(nextCode(), gap);
}

// Every bar code of the demo articles that is typed as an EAN code (8 or 13
// digits) carries its check digit, so every demo article prints its label.
TEST_F(ArticolDb, DemoBarCodesAreValidEanCodes) {
    // The pattern keeps codes of exactly 8 or 13 digits; other lengths and codes with letters are
    // left out. Supplier catalogue rows are checked too, because their codes are copied to
    // articles on take-over.
    const Result r = db().exec("select articol, cod_bare from articol where cod_bare ~ '^([0-9]{8}|[0-9]{13})$' "
                               "union all select articol, cod_bare from catalog_pret_furn "
                               "where cod_bare ~ '^([0-9]{8}|[0-9]{13})$'");
    // Guards against an empty pass: with no rows the loop below would check nothing and still
    // succeed.
    ASSERT_GT(r.rowCount(), 100);
    for (int i = 0; i < r.rowCount(); ++i)
        EXPECT_EQ(report::eanCheckDigitError(r.value(i, 1).asString()), QString())
            << r.value(i, 0).asString().toStdString();
    // Pins one known demo code: 5 + 27 + 4 + 1 + 3 = 40, so its check digit is 0.
    EXPECT_EQ(db().scalar("select cod_bare from articol where articol = 'Compresor frigider 1/4 CP'").asString(),
              "5940001000010");
}

TEST_F(ArticolDb, ShortRangesPadAndExhaustedRangeIsRefusedClearly) {
    // a 12-digit payload range of three codes
    setRange(123, 125);
    // The bound 123 is padded to 000000000123, whose sum is 3 + 2 + 9 = 14, which gives the check
    // digit 6. This call reserves nothing, so the same code can still be inserted by the next
    // line.
    EXPECT_EQ(nextCode(), QStringLiteral("0000000001236"));
    // These are the payloads 123, 124 and 125 with their check digits 6, 3 and 0. Together they
    // use up the whole range.
    for (const char* c : {"0000000001236", "0000000001243", "0000000001250"}) addArticle(QString("Ep %1").arg(c), c);
    const int before = db().scalar("select count(*) from articol").asInt();
    try {
        nextCode();
        // FAIL reports and leaves the test, and it is not a DbError, so the catch below sees
        // nothing but the database's refusal.
        FAIL() << "an exhausted range gave a code";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains("Domeniul de coduri de bare este epuizat")) << e.message().toStdString();
    }
    EXPECT_EQ(db().scalar("select count(*) from articol").asInt(), before);

    // Clearing just the start is enough to make the range unusable: the generator must refuse
    // instead of picking a start of its own.
    db().execCommand("update config_qir set cod_bare_nr_incep = null");
    EXPECT_THROW(nextCode(), DbError);
    // The right check digit for this payload is 4, so the final 5 must be rejected.
    EXPECT_FALSE(db().scalar("select o_ean13_valid('5940000000005')").asBool());
    EXPECT_TRUE(db().scalar("select o_ean13_valid('4006381333931')").asBool()); // a real EAN-13
}

// The table checks the unique index within one session; the second half plays two sessions that
// were given the same code.
TEST_F(ArticolDb, ABarCodeBelongsToOneArticleEvenWhenTwoSessionsGetItAtOnce) {
    setRange(5940000200000LL, 5940000299999LL);
    struct Case {
        const char* first;
        const char* second;
        // True when storing the second code must fail because it equals the first once surrounding
        // blanks are ignored.
        bool refused;
    };
    const std::vector<Case> cases = {
        {"5940000200008", "5940000200008", true},
        {"5940000200015", " 5940000200015 ", true}, // blanks around it: the same code
        {"5940000200022", "5940000200039", false},
        {"   ", "   ", false}, // blanks are no code
        {"", "", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("[") + c.first + "] [" + c.second + "]");
        // The running number keeps the article names apart, so a refusal can come from the bar
        // code and not from a repeated name.
        addArticle(QStringLiteral("Unic A%1").arg(n), QString::fromLatin1(c.first));
        // Counted after the first article is in, so a refused second insert must leave exactly
        // this number.
        const int before = db().scalar("select count(*) from articol").asInt();
        try {
            addArticle(QStringLiteral("Unic B%1").arg(n), QString::fromLatin1(c.second));
            EXPECT_FALSE(c.refused) << "a second article got the same code";
        } catch (const DbError& e) {
            // Reached for pairs that should pass too, so the flag is checked here as well as after
            // the insert. The constraint's name then shows that the bar code index refused the row
            // and not some other rule, and the operator's text is looked up from that same error.
            EXPECT_TRUE(c.refused) << e.message().toStdString();
            EXPECT_EQ(e.constraint(), "articol_cod_bare_unic");
            EXPECT_EQ(DbErrorTexts::instance().textFor(e), "Codul de bare este deja folosit de alt articol!");
            EXPECT_EQ(db().scalar("select count(*) from articol").asInt(), before);
        }
        ++n;
    }
    // no article without a code was stopped by the index
    EXPECT_NO_THROW(addArticle("Fara cod 1", QString()));
    EXPECT_NO_THROW(addArticle("Fara cod 2", QString()));

    // two sessions ask for a code before either saves: both get the same one;
    // the first save wins, the second is refused and the generator then offers
    // the next code, never the taken one (nor one written with blanks)
    Connection other("articol_other");
    // A second connection with the fixture's settings gives a separate session, which sees what
    // the first one has saved.
    other.configure(settings());
    const QString a = nextCode();
    const QString b = other.scalar("select o_gen_generare_cod_bare_firma()").asString();
    EXPECT_EQ(a, b);
    addArticle("Sesiunea 1", a);
    EXPECT_THROW(
        other.execCommand("insert into articol (articol, cod_bare) values ('Sesiunea 2', :c)", {{"c", Value(b)}}),
        DbError);
    // Session 1 has saved its article by now, so asking again from the other session must lead
    // past the taken code.
    const QString c = other.scalar("select o_gen_generare_cod_bare_firma()").asString();
    EXPECT_NE(c, a);
    // Stored with two blanks at the end. The generator has to compare trimmed codes, or the next
    // call would offer c again and saving it would hit the unique index.
    other.execCommand("insert into articol (articol, cod_bare) values ('Sesiunea 2', :c)", {{"c", Value(c + "  ")}});
    EXPECT_NE(nextCode(), c);
    other.close();
}

TEST_F(ArticolDb, ArticleGroupsAreATreeThatArticlesMustUse) {
    // Builds a chain of three levels, T-Sus over T-Mijloc over T-Jos, with one article in the
    // lowest group. The refusals and renames below depend on this chain.
    db().execScript(R"(
        insert into grupa_articol (grupa_articol, grupa_articol_sup, den_grupa_articol) values
          ('T-Sus', null, 'Sus'), ('T-Mijloc', 'T-Sus', 'Mijloc'), ('T-Jos', 'T-Mijloc', 'Jos');
        insert into articol (articol, grupa_articol) values ('Articol in T-Jos', 'T-Jos');
    )");
    // a group that does not exist, a group in use deleted, a group its own superior
    const struct {
        const char* sql;
        // Naming the expected constraint makes sure the statement failed for the intended reason
        // and not through a typing error in the SQL.
        const char* constraint;
    } refused[] = {
        {"insert into articol (articol, grupa_articol) values ('Fara grupa buna', 'NU-EXISTA')",
         "articol_grupa_articol_fkey"},
        {"delete from grupa_articol where grupa_articol = 'T-Jos'", "articol_grupa_articol_fkey"},
        {"update grupa_articol set grupa_articol_sup = 'T-Sus' where grupa_articol = 'T-Sus'",
         "grupa_articol_nu_e_propria_sup"},
        {"update grupa_articol set grupa_articol_sup = 'NU-EXISTA' where grupa_articol = 'T-Jos'",
         "grupa_articol_grupa_articol_sup_fkey"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.sql);
        try {
            db().execCommand(QString::fromUtf8(r.sql));
            // ADD_FAILURE does not leave the test, so the remaining statements are still tried
            // after one is wrongly accepted.
            ADD_FAILURE() << "accepted";
        } catch (const DbError& e) {
            EXPECT_EQ(e.constraint(), r.constraint);
        }
    }
    try {
        // The same foreign key is tried through an update, this time to see that the operator gets
        // some text for it.
        db().execCommand("update articol set grupa_articol = 'NU-EXISTA' where articol = 'Articol in T-Jos'");
        ADD_FAILURE() << "accepted";
    } catch (const DbError& e) {
        EXPECT_FALSE(DbErrorTexts::instance().operatorText(e).isEmpty());
    }
    // a renamed group takes its articles and subgroups along
    db().execCommand("update grupa_articol set grupa_articol = 'T-Mijloc2' where grupa_articol = 'T-Mijloc'");
    // The subgroup's reference changed although just the parent row was updated, so the new key is
    // carried down by the database.
    EXPECT_EQ(db().scalar("select grupa_articol_sup from grupa_articol where grupa_articol = 'T-Jos'").asString(),
              "T-Mijloc2");
    db().execCommand("update grupa_articol set grupa_articol = 'T-Jos2' where grupa_articol = 'T-Jos'");
    EXPECT_EQ(db().scalar("select grupa_articol from articol where articol = 'Articol in T-Jos'").asString(), "T-Jos2");
    // the levels the list shows follow every change of the tree
    auto levels = [&](const char* g) {
        // concat_ws skips nulls, so a group with two superiors gives two parts and no trailing
        // slash. The nearest superior comes first.
        return db()
            .scalar("select concat_ws('/', grupa_articol_sup, grupa_articol_sup_sup, grupa_articol_sup_sup_sup) "
                    "from grupa_articol_nivel where grupa_articol = :g",
                    {{"g", Value(QString::fromLatin1(g))}})
            .asString();
    };
    EXPECT_EQ(levels("T-Jos2"), "T-Mijloc2/T-Sus");
    // The change is made on T-Sus, two levels above T-Jos2. The level row of T-Jos2 must follow
    // although neither that group nor its direct superior was touched.
    db().execScript("insert into grupa_articol (grupa_articol) values ('T-Radacina');"
                    "update grupa_articol set grupa_articol_sup = 'T-Radacina' where grupa_articol = 'T-Sus';");
    EXPECT_EQ(levels("T-Jos2"), "T-Mijloc2/T-Sus/T-Radacina");
    EXPECT_EQ(levels("Feronerie"), "Bricolaj/Marfuri");
    // The article has to go first: a group still in use cannot be deleted.
    db().execCommand("delete from articol where articol = 'Articol in T-Jos'");
    db().execCommand("delete from grupa_articol where grupa_articol = 'T-Jos2'");
    EXPECT_EQ(db().scalar("select count(*) from grupa_articol_nivel where grupa_articol = 'T-Jos2'").asInt(), 0);
    // Equal totals show that the inserts, renames and deletes above left no stale or lacking level
    // rows.
    EXPECT_EQ(db().scalar("select count(*) from grupa_articol_nivel").asInt(),
              db().scalar("select count(*) from grupa_articol").asInt());
    // the demo articles, stock and structures all sit in groups of the tree
    EXPECT_EQ(db().scalar("select count(*) from articol a where a.grupa_articol is not null and not exists "
                          "(select from grupa_articol g where g.grupa_articol = a.grupa_articol)")
                  .asInt(),
              0);
    // Without this lower bound the check above would also pass if the demo articles had no group
    // at all, since null groups are skipped there.
    EXPECT_GE(db().scalar("select count(distinct grupa_articol) from articol").asInt(), 9);
}

TEST_F(ArticolDb, CatalogueImportCreatesOnceAndIgnoresEmptyPicks) {
    // min(partener) borrows an existing partner for the row and, being an aggregate, gives a
    // single row. This entry has its own unit, currency, discount and bar code.
    db().execCommand("insert into catalog_pret_furn (partener, cod_art, articol, articol_romana, um, pret, moneda, "
                     "discount, cod_bare) "
                     "select min(partener), 'TCAT1', 'Widget', 'Dispozitiv test', 'SET', 200, 'EUR', 10, "
                     "'4006381333931' from partener");
    // The counterpart with no unit, currency, discount or Romanian name, to show what the
    // take-over fills in by itself.
    db().execCommand("insert into catalog_pret_furn (partener, cod_art, articol, pret) "
                     "select min(partener), 'TCAT2', 'Piesa lei test', 12.5 from partener");
    const int before = db().scalar("select count(*) from articol").asInt();
    for (const char* empty : {"", "   ", "NU-EXISTA"})
        EXPECT_FALSE(db().scalar("select o_import_articol_din_catalog(:c)", {{"c", Value(QString(empty))}}).asBool());
    // Null is tried apart from the loop, which can pass nothing but texts. It must give false as
    // well, not null or an error.
    EXPECT_FALSE(db().scalar("select o_import_articol_din_catalog(null)").asBool());
    EXPECT_EQ(db().scalar("select count(*) from articol").asInt(), before);

    EXPECT_TRUE(db().scalar("select o_import_articol_din_catalog('TCAT1')").asBool());
    // The row is looked up by its Romanian name, which is thus the one used for the article in
    // place of 'Widget'.
    Result r = db().exec("select um, moneda, pret_intrare_mon, pret_intrare_lei, cod_bare from articol where articol = "
                         "'Dispozitiv test'");
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, "um").asString(), "SET");
    EXPECT_EQ(r.value(0, "moneda").asString(), "EUR");
    // The supplier's discount is taken off first: 200 EUR less 10% is 180. With a foreign currency
    // the lei entry price stays empty.
    EXPECT_EQ(r.value(0, "pret_intrare_mon").asDecimal(), Decimal(180));
    EXPECT_TRUE(r.value(0, "pret_intrare_lei").isNull());
    EXPECT_EQ(r.value(0, "cod_bare").asString(), "4006381333931");
    // a second take-over of the same code changes nothing
    EXPECT_FALSE(db().scalar("select o_import_articol_din_catalog('TCAT1')").asBool());

    EXPECT_TRUE(db().scalar("select o_import_articol_din_catalog('TCAT2')").asBool());
    r = db().exec("select um, moneda, pret_intrare_lei from articol where cod_art = 'TCAT2'");
    // A catalogue row without a unit gets BUC, and one without a currency has its price put in the
    // lei column, here 12.5.
    EXPECT_EQ(r.value(0, "um").asString(), "BUC");
    EXPECT_TRUE(r.value(0, "moneda").isNull());
    EXPECT_EQ(r.value(0, "pret_intrare_lei").asDecimal(), Decimal::parse("12.5"));
    // Two new articles from three calls with valid codes, as the repeated TCAT1 added none.
    EXPECT_EQ(db().scalar("select count(*) from articol").asInt(), before + 2);

    // the supplier's group is kept when it is one of ours, left empty otherwise
    db().execCommand("insert into catalog_pret_furn (partener, cod_art, articol, grupa_articol, pret) "
                     "select min(partener), 'TCAT3', 'Cu grupa noastra', 'Import', 1 from partener union all "
                     "select min(partener), 'TCAT4', 'Cu grupa furnizorului', 'GRUPA-FURNIZOR', 1 from partener");
    EXPECT_TRUE(db().scalar("select o_import_articol_din_catalog('TCAT3')").asBool());
    EXPECT_TRUE(db().scalar("select o_import_articol_din_catalog('TCAT4')").asBool());
    EXPECT_EQ(db().scalar("select grupa_articol from articol where cod_art = 'TCAT3'").asString(), "Import");
    // The unknown group has to be dropped before the insert, or the foreign key on grupa_articol
    // would refuse the whole article.
    EXPECT_TRUE(db().scalar("select grupa_articol from articol where cod_art = 'TCAT4'").isNull());
}

TEST_F(ArticolDb, ArticleNameLongerThan300IsRefused) {
    const int before = db().scalar("select count(*) from articol").asInt();
    try {
        addArticle(QString(301, QChar('A')), QString());
        FAIL() << "a 301-character name was stored";
    } catch (const DbError& e) {
        // 22001 is the standard SQLSTATE for a text too long for its column, so the name is
        // refused and not cut to 300 characters.
        EXPECT_EQ(e.sqlState(), "22001");
        EXPECT_TRUE(e.message().contains("300")) << e.message().toStdString();
    }
    EXPECT_EQ(db().scalar("select count(*) from articol").asInt(), before);
    // The limit itself is allowed: exactly 300 characters are stored, one more is refused.
    addArticle(QString(300, QChar('B')), QString());
    EXPECT_EQ(db().scalar("select count(*) from articol").asInt(), before + 1);
}
