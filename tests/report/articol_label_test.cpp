// The article card's local labels: "Cod_Bare" and "Eticheta" of
// rpt_qir/Rv_Retail.rpt written to PDF, read back with poppler (names,
// prices) and zbar (the article's EAN-13 on every label).
#include "support/TestSession.h"
#include "core/Dialogs.h"
#include "masterdata/articles/FrmArticolForma.h"
#include "report_fixture.h"
#include "support/FakeDialogs.h"
#include "support/TestDb.h"
#include <QTemporaryDir>

using namespace qir;

namespace {

class ArticolLabels : public qir::test::DbTest {
protected:
    qir::test::TestSession ts; // first: outlives the windows
    void SetUp() override {
        DbTest::SetUp();
        ts.profile().gDaNuAdaugareArticol = true;
        ts.session.pgConn.configure(settings());
        ts.session.pgConnGrid.configure(settings());
        db().execScript("insert into articol (articol, um, proc_tva, pret_vanz_lei) "
                        "values ('Bec LED E27 9W', 'BUC', 19, 10)");
        db().execCommand(
            "update articol set cod_bare = o_gen_generare_cod_bare_firma() where articol = 'Bec LED E27 9W'");
        code = db().scalar("select cod_bare from articol where articol = 'Bec LED E27 9W'").asString();
    }
    void TearDown() override {
        destroyAllForms();
        ts.session.closeAll();
        DbTest::TearDown();
    }
    qir::test::FakeDialogs dlg;
    QString code;
    QTemporaryDir dir;
};

} // namespace

TEST_F(ArticolLabels, BarCodeLabelsHoldTheNameAndADecodableCode) {
    TfrmArticolForma& card = form<TfrmArticolForma>();
    card.openOn(Value("Bec LED E27 9W"));
    dlg.textAnswers.enqueue(QStringLiteral("3"));
    const QString path = dir.filePath("cod_bare.pdf");
    ASSERT_EQ(card.printCodBareLocal(path), 3);
    const QStringList pages = test::pdfPages(path);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0].count("Bec LED E27 9W"), 3);
    EXPECT_TRUE(pages[0].contains("11,90")) << pages[0].toStdString();
    // zbar reports identical symbols of a page once: one distinct code, the article's
    const auto found = test::decodeBarcodes(path, 0);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].type, "EAN-13");
    EXPECT_EQ(found[0].data, code);
    EXPECT_FALSE(card.dsCod_Bare.isActive());
}

TEST_F(ArticolLabels, PriceLabelsAndABadNumberOfCopies) {
    TfrmArticolForma& card = form<TfrmArticolForma>();
    card.openOn(Value("Bec LED E27 9W"));
    dlg.textAnswers.enqueue(QStringLiteral("2"));
    const QString path = dir.filePath("eticheta.pdf");
    ASSERT_EQ(card.printEtichetaLocal(path), 2);
    const QStringList pages = test::pdfPages(path);
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_EQ(pages.join("\n").count("Bec LED E27 9W"), 2);
    EXPECT_TRUE(pages.join("\n").contains(code));
    const auto found = test::decodeBarcodes(path, 0);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].data, code);

    dlg.textAnswers.enqueue(QStringLiteral("doi"));
    const QString bad = dir.filePath("bad.pdf");
    EXPECT_THROW(card.printEtichetaLocal(bad), UserError);
    EXPECT_FALSE(QFile::exists(bad));
}

// The price with VAT is the sale price times (1 + VAT / 100), exact, rounded
// once to the cent with halves up: 52.095041 at 21% is 63.034999..., 63,03
// (not 63,04 from a rounded VAT); 10.50 at 21% is exactly 12.705, 12,71.
TEST_F(ArticolLabels, PriceWithVatIsRoundedOnceHalfUp) {
    const struct {
        const char* pret;
        int tva;
        const char* shown;
        const char* notShown;
    } cases[] = {{"52.095041", 21, "63,03", "63,04"},
                 {"10.50", 21, "12,71", "12,70"},
                 {"0.125", 0, "0,13", "0,12"},
                 {"1234.5", 19, "1.469,06", "1469"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pret);
        db().exec("update articol set pret_vanz_lei = :p, proc_tva = :t where articol = 'Bec LED E27 9W'",
                  {{"p", Value(Decimal::parse(QString::fromLatin1(c.pret)))}, {"t", Value(c.tva)}});
        TfrmArticolForma& card = form<TfrmArticolForma>();
        card.openOn(Value("Bec LED E27 9W"));
        dlg.textAnswers.enqueue(QStringLiteral("1"));
        const QString path = dir.filePath(QStringLiteral("pret_%1.pdf").arg(QLatin1String(c.pret)));
        ASSERT_EQ(card.printEtichetaLocal(path), 1);
        const QString text = test::pdfPages(path).join("\n");
        EXPECT_TRUE(text.contains(QLatin1String(c.shown))) << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String(c.notShown))) << text.toStdString();
    }
}

// An article whose bar code cannot be written still gets its labels, with
// the code as text, and the operator is told which code it was.
TEST_F(ArticolLabels, ABadCodeStillPrintsItsLabelsAndIsNamed) {
    db().exec("update articol set cod_bare = '5941234567898' where articol = 'Bec LED E27 9W'");
    TfrmArticolForma& card = form<TfrmArticolForma>();
    card.openOn(Value("Bec LED E27 9W"));
    dlg.textAnswers.enqueue(QStringLiteral("2"));
    const QString path = dir.filePath("cod_gresit.pdf");
    ASSERT_EQ(card.printCodBareLocal(path), 2);
    const QStringList pages = test::pdfPages(path);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0].count("Bec LED E27 9W"), 2);
    EXPECT_EQ(pages[0].count("5941234567898"), 2);
    EXPECT_TRUE(test::decodeBarcodes(path, 0).empty());
    ASSERT_EQ(dlg.messages.size(), 1) << dlg.messages.join("; ").toStdString();
    EXPECT_TRUE(dlg.messageAt(0).contains("5941234567898")) << dlg.messageAt(0).toStdString();
}
