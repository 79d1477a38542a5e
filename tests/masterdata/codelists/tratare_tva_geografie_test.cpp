// VAT treatments and geography: the split-VAT distribution of an invoice's
// payments (exact amounts), its two views, the VATEX pick list on the
// central connection, the discount dialog, the postal localities' county
// codes and the country search.
#include "core/DbErrorTexts.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "masterdata/codelists/CodeLists.h"
#include "support/PickRoad.h"
#include "support/FakeDialogs.h"
#include "support/CodeListFixture.h"
#include <QLineEdit>

using namespace qir;
using qir::test::FakeDialogs;

namespace {

// Gives the VAT tests one invoice and four payments that are not yet tied to it. makeInvoice
// writes the documents and pay links a payment to the invoice, so a test decides which payments
// count by the links it makes. The remaining tests do without the invoice and work on the code
// lists.
class TvaGeografieTest : public qir::test::CodeListDbTest {
protected:
    FakeDialogs dlg;
    void SetUp() override {
        CodeListDbTest::SetUp();
        // The central connection gets the settings of the test's own database. This is why
        // dropping a table locally is enough to make a central list fail, and why the VATEX codes
        // can be picked without another server.
        ts.session.pgConQirGen.configure(settings());
    }
    // Invoice F1 of 2030-05-01: 1000 at 21 % and 500 at 11 % (1765 with VAT);
    // payments P0 (100, before the split-VAT date), P1 (300), P2 (1000), P3 (600).
    void makeInvoice() {
        // The second line is 2 pieces at 250, so the bases are 1000 and 500, the VAT 210 and 55,
        // and the total 1765. P0 and P1 carry a bank account while P2 and P3 have none, which the
        // account check after the cases relies on.
        db().execScript(R"(
            insert into articol (articol) values ('A'), ('B') on conflict do nothing;
            insert into doc (data_doc, tip_doc, nr_doc, moneda, curs) values ('2030-05-01', 'FactCI', 'F1', 'Lei', 1);
            insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) values
              ('2030-05-01', 'FactCI', 'F1', 'A', 'BUC', 1, 1000, 21),
              ('2030-05-01', 'FactCI', 'F1', 'B', 'BUC', 2, 250, 11);
            insert into doc (data_doc, tip_doc, nr_doc, val_mon, cont_banca) values
              ('2030-04-30', 'Ch_INC', 'P0', 100, 'RO49AAAA1B31007593840000'),
              ('2030-05-10', 'Ch_INC', 'P1', 300, 'RO49AAAA1B31007593840000'),
              ('2030-05-20', 'Ch_INC', 'P2', 1000, null),
              ('2030-05-30', 'Ch_INC', 'P3', 600, null);
        )");
    }
    // Links a payment to invoice F1, so makeInvoice has to run first. The same amount goes into
    // both value columns, and it is passed as text and parsed to a Decimal, so that no binary
    // rounding gets into figures compared to the cent. The date must be in ISO form.
    void pay(const char* date, const char* nr, const char* amount) {
        db().execCommand(
            "insert into doc_fin (data_doc_com, tip_doc_com, nr_doc_com, data_doc_fin, tip_doc_fin, nr_doc_fin, "
            "val_fin, val_com) values ('2030-05-01', 'FactCI', 'F1', :d, 'Ch_INC', :nr, :v, :v)",
            {{"d", Value(QDate::fromString(date, Qt::ISODate))},
             {"nr", Value(QString(nr))},
             {"v", Value(Decimal::parse(amount))}});
    }
};

// ---------------------------------------------------------------- split VAT

TEST_F(TvaGeografieTest, SplitVatDistributesPaymentsBetweenBaseAndVatExactly) {
    makeInvoice();
    struct Case {
        const char* name;
        QList<QPair<const char*, const char*>> payments; // (nr, amount)
        const char* since; // null: every payment
        const char* rows; // date:rate:base:vat per payment and rate
        const char* rest; // rate:base:vat per rate
    };
    // For P1, the 21 % rate holds 1210 of the 1765, so it takes 300 * 1210 / 1765 = 205.67, split
    // as 169.98 + 35.69; the other rate takes 94.33 = 84.98 + 9.35. P2 is then shared by the
    // rests, 1004.33 and 460.67 of 1465, which gives 685.55 and 314.45. P3 is linked with 465 of
    // its 600, exactly what is still due, and brings the four rests to zero.
    const QList<Case> cases = {
        {"nothing paid", {}, "2030-05-01", "", "21.00:1000.00:210.00,11.00:500.00:55.00"},
        {"one payment shared by rate and by base/VAT",
         {{"P1", "300"}},
         "2030-05-01",
         "2030-05-10:21.00:169.98:35.69,2030-05-10:11.00:84.98:9.35",
         "21.00:830.02:174.31,11.00:415.02:45.65"},
        {"a payment before the split-VAT date is left out",
         {{"P0", "100"}, {"P1", "300"}},
         "2030-05-01",
         "2030-05-10:21.00:169.98:35.69,2030-05-10:11.00:84.98:9.35",
         "21.00:830.02:174.31,11.00:415.02:45.65"},
        {"without a date every payment counts",
         {{"P0", "100"}},
         nullptr,
         "2030-04-30:21.00:56.66:11.90,2030-04-30:11.00:28.32:3.12",
         "21.00:943.34:198.10,11.00:471.68:51.88"},
        {"the rest is shared in proportion to what is left; the last payment settles exactly",
         {{"P1", "300"}, {"P2", "1000"}, {"P3", "465"}},
         "2030-05-01",
         "2030-05-10:21.00:169.98:35.69,2030-05-10:11.00:84.98:9.35,"
         "2030-05-20:21.00:566.57:118.98,2030-05-20:11.00:283.29:31.16,"
         "2030-05-30:21.00:263.45:55.33,2030-05-30:11.00:131.73:14.49",
         "21.00:0.00:0.00,11.00:0.00:0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the links are removed between cases; the invoice and the payment documents stay.
        // The expected texts list all the session's rows, so they hold only if each call replaces
        // the result of the call before.
        db().execCommand("delete from doc_fin");
        for (const auto& [nr, amount] : c.payments) {
            // The date is read back from the payment document, so a case names the payment by
            // number alone and cannot disagree with makeInvoice.
            const QString date =
                db().scalar("select data_doc::text from doc where nr_doc = :nr", {{"nr", Value(QString(nr))}})
                    .asString();
            pay(date.toLatin1().constData(), nr, amount);
        }
        // A case without a date passes a null parameter, which lifts the date limit: P0 of
        // 2030-04-30 then counts.
        ASSERT_TRUE(db().scalar("select o_repartizare_plati_split_tva('2030-05-01', 'FactCI', 'F1', :d)",
                                {{"d", c.since ? Value(QDate::fromString(c.since, Qt::ISODate)) : Value()}})
                        .asBool());
        // string_agg over no rows gives null, so coalesce turns the unpaid case into the empty
        // text it expects. The order is fixed by date and then by falling rate, since the whole
        // list is compared as one string.
        EXPECT_EQ(db().scalar("select coalesce(string_agg(data_crono::date || ':' || cota_tva || ':' || val_baza || "
                              "':' || val_tva, ',' "
                              "order by data_crono, cota_tva desc), '') from plati_repartizate_split "
                              "where session_key = qir_session_key()")
                      .asString(),
                  c.rows);
        // The casts bring the rests to two decimals. No coalesce is needed here: a rate keeps its
        // row even when nothing was paid.
        EXPECT_EQ(
            db().scalar("select string_agg(proc_tva::numeric(9,2) || ':' || rest_plata_baza::numeric(18,2) || ':' || "
                        "rest_plata_tva::numeric(18,2), ',' order by proc_tva desc) from adoc_poz_tva "
                        "where session_key = qir_session_key()")
                .asString(),
            c.rest);
        // base and VAT of each rate: paid + rest = the invoice's
        EXPECT_EQ(db().scalar("select count(*) from adoc_poz_tva a where session_key = qir_session_key() and "
                              "a.rest_plata_baza + (select coalesce(sum(val_baza), 0) from plati_repartizate_split p "
                              "  where p.session_key = a.session_key and p.cota_tva = a.proc_tva) <> a.val_poz_marfa")
                      .asInt(),
                  0);
    }
    // Looks at what the last case left behind: P1 brings its account, while P2 and P3 have none
    // and collapse into a single "-".
    EXPECT_EQ(db().scalar("select string_agg(distinct coalesce(cont_banca, '-'), ',') from plati_repartizate_split")
                  .asString(),
              "-,RO49AAAA1B31007593840000");
    // An unknown invoice answers false and also clears the two rate rows of the last case, so a
    // caller cannot mistake old figures for the new answer.
    EXPECT_FALSE(db().scalar("select o_repartizare_plati_split_tva('2030-05-01', 'FactCI', 'NUEX', null)").asBool());
    EXPECT_EQ(db().scalar("select count(*) from adoc_poz_tva where session_key = qir_session_key()").asInt(), 0);
}

TEST_F(TvaGeografieTest, SplitVatViewsShowTheInvoiceOfTheirCallWithSums) {
    makeInvoice();
    pay("2030-05-10", "P1", "300");
    auto& w = form<TfrmSplitTVA>();
    // The window is driven through the SplitVatWindow interface, while the checks below use the
    // concrete form for its grid and dataset.
    SplitVatWindow& view = w;
    view.showSplitVat(nullptr, Value(QDate(2030, 5, 1)), Value("FactCI"), Value("F1"), Value(QDate(2030, 5, 1)));
    EXPECT_TRUE(w.isVisible());
    // The rests carry four decimals in this view, unlike the two of the SQL checks.
    EXPECT_EQ(shown(w, "rest_plata_baza"), (QStringList{"830.0200", "415.0200"}));
    ASSERT_EQ(w.grid().footerSummaries().size(), 2);
    // The footers add the two rates: 830.02 + 415.02 = 1245.04 for the base and 174.31 + 45.65 =
    // 219.96 for the VAT.
    EXPECT_EQ(w.grid().footerValue(0).asDecimal(), Decimal::parse("1245.04"));
    EXPECT_EQ(w.grid().footerValue(1).asDecimal(), Decimal::parse("219.96"));
    w.close();
    // Closing the view also closes its dataset, so the next call starts by reading again.
    EXPECT_FALSE(w.ds().isActive());

    auto& p = form<TfrmPlatiDetaliat_SplitTVA>();
    // The second view takes the same call, but lists the payment's own shares and not what is left
    // to pay.
    static_cast<SplitVatWindow&>(p).showSplitVat(nullptr, Value(QDate(2030, 5, 1)), Value("FactCI"), Value("F1"),
                                                 Value(QDate(2030, 5, 1)));
    EXPECT_EQ(shown(p, "val_tva"), (QStringList{"35.69", "9.35"}));
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
}

// ---------------------------------------------------------------- VATEX and treatments

// A central list whose table the connected database lacks: a Romanian text,
// the server's own under "Detalii", never the server's English alone.
TEST_F(TvaGeografieTest, AMissingCentralTableIsReportedInRomanianWithTheServerTextAsDetails) {
    db().execCommand("drop table vatex_eu cascade");
    auto& vatex = form<TfrmVatexEU>();
    // The failure of the query does not leave runGuarded as an exception; it ends as an error
    // dialog, which the fake dialogs keep for the checks below.
    runGuarded([&] { vatex.showForm(); });
    ASSERT_EQ(dlg.errors.size(), 1);
    const QString shown = dlg.firstError();
    EXPECT_TRUE(shown.startsWith("Baza de date la care sunteti conectat nu are tabela ceruta de aceasta fereastra."))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains("\n\nDetalii:\n")) << shown.toStdString();
    // section with 1 takes all that follows the first "Detalii:", and with 0, 0 below all that
    // precedes it. The table's name must be in the server's part, and the English wording must
    // stay out of the operator's part.
    EXPECT_TRUE(shown.section("Detalii:", 1).contains("vatex_eu")) << shown.toStdString();
    EXPECT_FALSE(shown.section("Detalii:", 0, 0).contains("does not exist")) << shown.toStdString();
}

TEST_F(TvaGeografieTest, VatexPickCopiesOnlyOnOkAndClosesTheCentralConnection) {
    auto& t = form<TfrmTipTratareTVA>();
    t.showForm();
    // The picker fills the current row, so the treatment has to be located before it runs.
    ASSERT_TRUE(t.ds().locate("tip_tratare_tva", Value("Normal")));
    auto& vatex = form<TfrmVatexEU>();
    // closed without "Ok": nothing changes
    Form::setModalHandler([](Form& f) {
        f.close();
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(t.runPicker("vatex_code"));
    EXPECT_TRUE(t.ds().value("vatex_code").isNull());
    // The central connection is closed after a cancelled pick as well as after a successful one.
    EXPECT_FALSE(ts.session.pgConQirGen.isOpen());
    // "Ok" on VATEX-EU-G
    Form::setModalHandler([&](Form& f) {
        EXPECT_EQ(&f, &vatex);
        // Checked inside the handler because the connection is open only while the list is up: it
        // is closed again as soon as runPicker returns.
        EXPECT_TRUE(ts.session.pgConQirGen.isOpen());
        return test::chooseRow("vatex_code", "VATEX-EU-G")(f);
    });
    ASSERT_TRUE(t.runPicker("vatex_code"));
    EXPECT_EQ(t.ds().asString("vatex_code"), "VATEX-EU-G");
    EXPECT_FALSE(ts.session.pgConQirGen.isOpen());
    // a treatment may be its own superior one
    t.ds().setValue("tip_tratare_tva_sup", Value("Normal"));
    // The pick has changed the dataset only; the VATEX code reaches the table with this post,
    // together with the superior treatment.
    t.ds().post();
    EXPECT_EQ(
        db().scalar(
                "select vatex_code || '/' || tip_tratare_tva_sup from tip_tratare_tva where tip_tratare_tva = 'Normal'")
            .asString(),
        "VATEX-EU-G/Normal");
    // a treatment written on an article is not deleted
    db().execCommand(
        "update articol set tip_tratare_tva = 'Scutit' where articol = (select min(articol) from articol)");
    // ADD_FAILURE marks the test if the delete goes through, as no exception would then reach the
    // catch. The raw database error is turned into the operator's text by DbErrorTexts, and that
    // text is what is compared.
    try {
        db().execCommand("delete from tip_tratare_tva where tip_tratare_tva = 'Scutit'");
        ADD_FAILURE() << "deleted";
    } catch (const DbError& e) {
        EXPECT_EQ(DbErrorTexts::instance().textFor(e), "Codul este folosit si nu poate fi sters!");
    }
}

TEST_F(TvaGeografieTest, DiscountDialogShowsTheHandedPercentagesAndGivesTheTypedOneOnOkOnly) {
    auto& d = form<TfrmClientDiscount>();
    DiscountDialog& dialog = d;
    const Value initial(Decimal::parse("5.5"));
    const Value applied(Decimal(2));
    // One answer of the operator: the text typed, the button that closes the dialog and the value
    // handed back. No value means that the dialog was given up, which differs from a discount of
    // zero.
    struct Case {
        const char* typed;
        int answer;
        std::optional<Decimal> result;
    };
    // The same 7.25 is typed with both answers, so only the button can explain the different
    // results. A blank accepted with "Ok" counts as 0.
    for (const Case& c :
         {Case{"7.25", QDialog::Rejected, std::nullopt}, Case{"7.25", QDialog::Accepted, Decimal::parse("7.25")},
          Case{" ", QDialog::Accepted, Decimal(0)}}) {
        SCOPED_TRACE(std::string(c.typed) + " " + std::to_string(c.answer));
        QString shownApplied;
        // Runs while the dialog is up, the one moment when the handed values can be read before
        // the operator's text replaces them.
        Form::setModalHandler([&](Form&) {
            EXPECT_EQ(d.edInitial->text(), "5.5");
            EXPECT_TRUE(d.edInitial->isReadOnly());
            shownApplied = d.edAplicat->text();
            d.edAplicat->setText(c.typed);
            return c.answer;
        });
        EXPECT_EQ(dialog.editDiscount(initial, applied), c.result);
        // The dialog is reused between passes, so "2" also shows that the 7.25 typed in an earlier
        // pass was not kept.
        EXPECT_EQ(shownApplied, "2");
    }
    // a text that is not a number is refused
    Form::setModalHandler([&](Form&) {
        d.edAplicat->setText("zece");
        return int(QDialog::Accepted);
    });
    // The error is raised only after "Ok", when the text is converted. The applied percentage is
    // null in this call.
    EXPECT_THROW(dialog.editDiscount(initial, Value()), UserError);
}

// ---------------------------------------------------------------- geography

TEST_F(TvaGeografieTest, PostalLocalitiesTakeTheCodeOfOneActiveCountyOfTheSameName) {
    // Sets up counties that a careless match would confuse: the active one is renamed to capitals,
    // a discontinued one has the same name in small letters and the code ZZ, and another only
    // begins with that name. The localities spell the county in still other ways, and one names a
    // county that does not exist.
    db().execScript(R"(
        insert into judet (judet, cod_judet, discontinued) values ('CLUJ VECHI', 'XX', true);
        update judet set judet = 'CLUJ' where judet = 'Cluj';
        insert into judet (judet, cod_judet, discontinued) values ('cluj', 'ZZ', true);
        insert into localitate_judet_tara (localitate, judet, cod_postal_localitate, cod_iso_tara) values
          ('Dej', 'Cluj', '405200', 'RO'), ('Turda', 'cLuJ', '401001', 'RO'), ('Nicaieri', 'Atlantida', '000000', 'RO');
    )");
    auto& w = form<Tfrmlocalitate_judet_tara>();
    w.showForm();
    struct Case {
        const char* localitate;
        const char* cod;
    };
    // An unmatched county leaves the code empty and keeps the locality in the list, as Nicaieri
    // shows.
    for (const Case& c : {Case{"Dej", "CJ"}, Case{"Turda", "CJ"}, Case{"Cluj-Napoca", "CJ"}, Case{"Nicaieri", ""}}) {
        ASSERT_TRUE(w.ds().locate("localitate", Value(c.localitate))) << c.localitate;
        EXPECT_EQ(w.ds().asString("cod_judet"), c.cod) << c.localitate;
    }
    // Two counties now share the name apart from case. If both were joined, the locality would be
    // listed twice.
    EXPECT_EQ(shown(w, "localitate").count("Turda"), 1);
}

TEST_F(TvaGeografieTest, CountriesCarryIsoCodesAndAreFoundByNamePrefixInAnyCase) {
    EXPECT_EQ(
        db().scalar("select tara || '/' || tara_2 || '/' || cod_tara || '/' || da_nu_ue from tara where tara = 'ROU'")
            .asString(),
        "ROU/RO/642/true");
    // The totals catch a missing or doubled row that the look at ROU alone would not.
    EXPECT_EQ(db().scalar("select count(*) from tara where da_nu_ue").asInt(), 27);
    EXPECT_EQ(db().scalar("select count(*) from judet").asInt(), 42);
    auto& w = form<TfrmTara>();
    w.showForm();
    EXPECT_EQ(w.focusTarget(), w.searchEdit());
    w.setSearchColumn("den_tara");
    // The match is on the beginning of the name: "ger" inside a name such as Niger or Algeria must
    // not count.
    w.setSearchText("gER");
    EXPECT_EQ(shown(w, "den_tara"), (QStringList{"Germany"}));
    // The new text replaces the earlier search and still works on den_tara; the code column is
    // read just to identify the row.
    w.setSearchText("rom");
    EXPECT_EQ(shown(w, "tara"), (QStringList{"ROU"}));
    // duplicates are refused with the operator's text
    try {
        // The three-letter code is new and only RO repeats, so the refusal can come from the
        // two-letter code alone.
        db().execCommand("insert into tara (tara, tara_2) values ('XRO', 'RO')");
        ADD_FAILURE() << "accepted";
    } catch (const DbError& e) {
        EXPECT_EQ(DbErrorTexts::instance().textFor(e), "Codul de doua litere al tarii exista deja!");
    }
    // a county in use keeps its zone
    try {
        // The text covers two situations, a missing zone and a zone in use, because both reach the
        // operator with the same wording.
        db().execCommand("delete from zona where zona = 'Banat'");
        ADD_FAILURE() << "deleted";
    } catch (const DbError& e) {
        EXPECT_EQ(DbErrorTexts::instance().textFor(e),
                  "Zona nu exista, sau este folosita de judete si nu poate fi stearsa!");
    }
}

} // namespace
