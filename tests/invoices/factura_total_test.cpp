// One invoice, one total: invoices with 3-decimal quantities, 4-decimal
// prices and exact halves of a cent, in lei and in EUR, storno, exempt and
// reverse charge. The header the database keeps, the totals check, the
// rest to collect, the printed invoice (its total and the total in words),
// the return's cash-register file and the e-invoice's payable amount are
// one number; every e-invoice passes the schemas, our rule checks and the
// published rule set itself (run by Saxon-HE, once for all the invoices).
// An invoice without a due date is not sent: its e-invoice would break the
// national rules. Every test ends with the ledger check (DocDbTest).
#include "core/report/AmountInWords.h"
#include "core/report/ReportEngine.h"
#include "core/report/ReportLayout.h"
#include "documents/DocFixture.h"
#include "invoices/CasaMarcat.h"
#include "invoices/EFactura.h"
#include "invoices/EFacturaDb.h"
#include "invoices/FacturaListare.h"
#include "invoices/FrmClientFacturiInterne.h"
#include "invoices/InvoiceReceiptService.h"
#include "invoices/InvoiceRules.h"
#include "support/EInvoiceCheck.h"
#include "support/FakeDialogs.h"
#include "support/FakeEInvoiceUpload.h"
#include "support/FakeHttpsServer.h"
#include "support/FakeReportServer.h"
#include "support/FakeShell.h"
#include "support/PdfText.h"
#include "support/TestSession.h"
#include "support/HandTotals.h"
#include <QComboBox>
#include <QFile>
#include <QNetworkProxy>
#include <QTemporaryDir>

using namespace qir;
using namespace qir::test;
namespace ef = qir::efactura;
namespace chk = qir::test::einvoice;

namespace {

const QDate kData(2026, 12, 10);

Decimal D(const char* s) { return Decimal::parse(QString::fromLatin1(s)); }

struct Line {
    const char *articol, *cant, *pret; // the article gives the unit and the VAT rate
};
// The header's figures worked out by hand: each line's value and VAT
// rounded to the cent (an exact half to the even cent), then summed.
struct Case {
    const char *nr, *moneda, *curs, *fel;
    std::vector<Line> lines;
    const char *marfa, *tva, *total;
    const char* deIncasat; // what the client pays: the total, without the VAT under reverse charge
};

const std::vector<Case>& cases() {
    static const std::vector<Case> c{
        // 13.34333 -> 13.34, 8.325 -> 8.32, 0.97125 -> 0.97, at 0 % (exempt)
        {"TU1",
         "Lei",
         "1",
         "Intern",
         {{"Curs instruire autorizat", "1.333", "10.01"},
          {"Curs instruire autorizat", "2.5", "3.33"},
          {"Curs instruire autorizat", "0.125", "7.77"}},
         "22.63",
         "0.00",
         "22.63",
         "22.63"},
        // five times 0.0238 EUR: 0.02 each, VAT 0.004998 -> 0.00 each
        {"TU2",
         "EUR",
         "5.0921",
         "Intern",
         {{"Suport metalic SM-40", "1", "0.0238"},
          {"Suport metalic SM-40", "1", "0.0238"},
          {"Suport metalic SM-40", "1", "0.0238"},
          {"Suport metalic SM-40", "1", "0.0238"},
          {"Suport metalic SM-40", "1", "0.0238"}},
         "0.10",
         "0.00",
         "0.10",
         "0.10"},
        // halves: 0.125 -> 0.12, 10.005 -> 10.00, VAT 0.0525 -> 0.05; 0.135 -> 0.14
        {"TU3",
         "Lei",
         "1",
         "Intern",
         {{"Suport metalic SM-40", "1", "0.125"},
          {"Suport metalic SM-40", "1", "0.135"},
          {"Suport metalic SM-40", "3", "3.335"},
          {"Suport metalic SM-40", "1", "0.25"}},
         "10.51",
         "2.21",
         "12.72",
         "12.72"},
        // 39.7871875 -> 39.79 (VAT 8.355309375 -> 8.36), 7.9920333 -> 7.99 at 11 % (0.8791237 -> 0.88)
        {"TU4",
         "EUR",
         "5.0921",
         "Intern",
         {{"Suport metalic SM-40", "2.375", "16.7525"}, {"Ghid tehnic montaj", "0.333", "24.0001"}},
         "47.78",
         "9.24",
         "57.02",
         "57.02"},
        // a return in lei: -13.34333 -> -13.34 (VAT -2.80), -8.325 -> -8.32 (VAT -1.74825 -> -1.75)
        {"TU5",
         "Lei",
         "1",
         "Intern",
         {{"Suport metalic SM-40", "-1.333", "10.01"}, {"Suport metalic SM-40", "-2.5", "3.33"}},
         "-21.66",
         "-4.55",
         "-26.21",
         "-26.21"},
        // reverse charge: 1543.2793125 -> 1543.28, VAT 324.0886556 -> 324.09 paid by the client
        {"TU6",
         "Lei",
         "1",
         "Taxare Inversa",
         {{"Deseuri feroase", "1250.125", "1.2345"}},
         "1543.28",
         "324.09",
         "1867.37",
         "1543.28"},
        // a return in EUR: -2.0940625 -> -2.09 (VAT -0.4397531 -> -0.44), -0.0238 -> -0.02 (VAT 0.00)
        {"TU7",
         "EUR",
         "5.0921",
         "Intern",
         {{"Suport metalic SM-40", "-0.125", "16.7525"}, {"Suport metalic SM-40", "-1", "0.0238"}},
         "-2.11",
         "-0.44",
         "-2.55",
         "-2.55"},
    };
    return c;
}

class InvoiceTotalTest : public DocDbTest {
protected:
    TestSession ts;
    FakeDialogs dialogs;
    FakeShell shell;
    FakeReportServer report;
    QTemporaryDir temp;
    QByteArray oldTemp;

    void SetUp() override {
        DocDbTest::SetUp();
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        oldTemp = qgetenv("Temp");
        qputenv("Temp", temp.path().toUtf8());
        ts.session.configureAll(settings());
        ts.profile().gEmitent = "QIR";
        ts.profile().gJasProtocol = "http";
        ts.profile().gJasIp = report.hostPort();
        ts.profile().gBazaDate = "qir_demo";
    }
    void TearDown() override {
        destroyAllForms();
        qputenv("Temp", oldTemp);
        DocDbTest::TearDown();
    }

    // An invoice of the demo's e-invoice partner; a return refers to TU3.
    void invoice(const Case& c, bool withDueDate = true) {
        const bool retur = QByteArray(c.lines.front().cant).startsWith('-');
        db().execCommand(
            "insert into doc (data_doc, tip_doc, nr_doc, tip_doc_fel, emitent, operator, partener, moneda, "
            "curs, data_emitere, data_scadenta, da_nu_emis_calculator, nr_doc_baza, data_doc_baza) "
            "values (:d, 'FactCI', :n, :fel, 'QIR', 'QIR', 'GAMA LOGISTIC SRL', :m, :curs::numeric, :d, "
            ":scad, true, :baza, :dbaza)",
            {{"d", Value(kData)},
             {"n", Value(QString(c.nr))},
             {"fel", Value(QString(c.fel))},
             {"m", Value(QString(c.moneda))},
             {"curs", Value(QString(c.curs))},
             {"scad", withDueDate ? Value(kData.addDays(30)) : Value()},
             {"baza", retur ? Value(QString("TU3")) : Value()},
             {"dbaza", retur ? Value(kData) : Value()}});
        for (const Line& l : c.lines)
            db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
                             "select :d, 'FactCI', :n, a.articol, a.um, :c::numeric, :p::numeric, a.proc_tva "
                             "from articol a where a.articol = :a",
                             {{"d", Value(kData)},
                              {"n", Value(QString(c.nr))},
                              {"a", Value(QString(l.articol))},
                              {"c", Value(QString(l.cant))},
                              {"p", Value(QString(l.pret))}});
    }
    TfrmClientFacturiInterne_pg& open(const QString& nr) {
        auto& w = form<TfrmClientFacturiInterne_pg>();
        w.show({kData, "FactCI", nr}, OpenMode::Modeless);
        QComboBox* t = invoices::templateList(w);
        t->clear();
        t->addItem("FacturaCI");
        return w;
    }
    Decimal headerValue(const QString& nr, const QString& column) {
        return db()
            .scalar(QStringLiteral("select %1 from doc where data_doc = :d and tip_doc = 'FactCI' and nr_doc = :n")
                        .arg(column),
                    {{"d", Value(kData)}, {"n", Value(nr)}})
            .asDecimal();
    }
};

TEST_F(InvoiceTotalTest, PaperRestTotalsCheckAndEInvoiceStateOneAmountAndPassTheOfficialRules) {
    QMap<QString, QByteArray> xmls;
    for (const Case& c : cases()) invoice(c);
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.nr);
        const QString nr = QString::fromLatin1(c.nr);
        const Decimal total = D(c.deIncasat);
        // the header: the sums of the lines rounded to the cent
        EXPECT_EQ(headerValue(nr, "val_mon_marfa"), D(c.marfa));
        EXPECT_EQ(headerValue(nr, "val_mon_tva"), D(c.tva));
        EXPECT_EQ(headerValue(nr, "val_mon"), D(c.total));

        // the editor: three zero differences, the rest to collect and the amount to pay
        auto& w = open(nr);
        w.CalcValFact();
        for (const char* f : {"dif_doc_calc", "dif_marfa_calc", "dif_tva_calc"})
            EXPECT_EQ(w.dsCalcule().value(f).asDecimal(), Decimal(0)) << f;
        EXPECT_EQ(w.header().value("rest_de_incasat").asDecimal(), total);
        EXPECT_EQ(w.header().value("val_mon_1").asDecimal(), total);
        EXPECT_EQ(db().scalar("select o_incas_rest_factura(:d, 'FactCI', :n)", {{"d", Value(kData)}, {"n", Value(nr)}})
                      .asDecimal(),
                  total);

        // the paper: the total to pay and the same amount in words
        const int before = int(shell.calls.size());
        ASSERT_TRUE(w.runCommand("Preview"));
        ASSERT_EQ(int(shell.calls.size()), before + 1);
        const QString text = qir::test::pdfTextOfBytes(shell.calls.last().content);
        const QString printed = report::formatValue(Value(total), ",0.00");
        EXPECT_TRUE(
            text.contains(QRegularExpression("Total de plata\\s+" + QRegularExpression::escape(printed) + "\\s")))
            << printed.toStdString() << "\n"
            << text.toStdString();
        EXPECT_TRUE(text.simplified().contains("Adica: " + NumarInLitere(total, QString(c.moneda)).simplified()))
            << text.toStdString();

        // the e-invoice: the lines as printed, the payable amount as the paper
        const ef::Factura f = ef::citeste(db(), kData, "FactCI", nr);
        ASSERT_EQ(ef::ceLipseste(f), QStringList());
        const QByteArray xml = ef::xml(f);
        xmls.insert(nr + ".xml", xml);
        EXPECT_EQ(chk::schemaErrors(xml), QStringList());
        EXPECT_EQ(chk::brokenRules(xml), QStringList());
        chk::Doc d(xml);
        const QString root = f.notaCredit ? "/cn:CreditNote" : "/ubl:Invoice";
        ASSERT_TRUE(d.exists(root));
        EXPECT_EQ(f.notaCredit, total.sign() < 0);
        const Decimal sign(f.notaCredit ? -1 : 1);
        EXPECT_EQ(d.dec(root + "/cac:LegalMonetaryTotal/cbc:PayableAmount") * sign, total);
        EXPECT_EQ(d.dec(root + "/cac:LegalMonetaryTotal/cbc:TaxExclusiveAmount") * sign, D(c.marfa));
        const Result printedLines =
            db().exec("select cant, pret from doc_poz where data_doc = :d and tip_doc = 'FactCI' "
                      "and nr_doc = :n order by scv",
                      {{"d", Value(kData)}, {"n", Value(nr)}});
        const QStringList lineAmounts =
            d.values(root + (f.notaCredit ? "/cac:CreditNoteLine" : "/cac:InvoiceLine") + "/cbc:LineExtensionAmount");
        ASSERT_EQ(lineAmounts.size(), printedLines.rowCount());
        for (int i = 0; i < printedLines.rowCount(); ++i)
            EXPECT_EQ(Decimal::parse(lineAmounts[i]) * sign,
                      test::handLineValue(printedLines.value(i, 0).asDecimal(), printedLines.value(i, 1).asDecimal()))
                << "line " << i + 1;

        // a return in lei through the cash register: its total record is the same amount
        if (f.notaCredit && f.moneda == "RON") {
            casa::Bon bon;
            bon.nrDoc = nr;
            bon.dataDoc = kData;
            bon.valMon = headerValue(nr, "val_mon");
            bon.emitent = "QIR";
            bon.linii = invoices::InvoiceReceiptService(db()).receiptLines({kData, "FactCI", nr});
            ASSERT_TRUE(bon.retur());
            EXPECT_TRUE(casa::fisierCasa(bon, true).contains(
                ("CVF:" + nr + ";" + total.withScale(2).toString() + ";").toLatin1()));
        }
    }
    // an invoice paid in instalments without a single due date states them as its payment terms
    Case rate{"TU8",    "Lei",   "1",      "Intern", {{"Suport metalic SM-40", "1.5", "100.0001"}},
              "150.00", "31.50", "181.50", "181.50"};
    invoice(rate, false);
    db().execCommand(
        "insert into doc_scadenta (data_doc, tip_doc, nr_doc, data_scadenta, val_mon_scadenta, observatii) "
        "values (:d, 'FactCI', 'TU8', '2026-12-20', 100, 'Avans'), (:d, 'FactCI', 'TU8', '2027-01-10', null, 'Rest')",
        {{"d", Value(kData)}});
    // its single due date emptied: the instalments are its due dates
    db().execCommand("update doc set data_scadenta = null where tip_doc = 'FactCI' and nr_doc = 'TU8'");
    const ef::Factura f8 = ef::citeste(db(), kData, "FactCI", "TU8");
    ASSERT_EQ(ef::ceLipseste(f8), QStringList());
    xmls.insert("TU8.xml", ef::xml(f8));
    chk::Doc d8(xmls["TU8.xml"]);
    EXPECT_FALSE(d8.exists("/ubl:Invoice/cbc:DueDate"));
    EXPECT_EQ(d8.value("/ubl:Invoice/cac:PaymentTerms/cbc:Note"),
              "Scadente: 20.12.2026 100.00 RON (Avans); 10.01.2027 (Rest)");
    // the same invoice without its instalments is refused; its XML is what the rules refuse
    ef::Factura fara = f8;
    fara.termenePlata.clear();
    EXPECT_EQ(ef::ceLipseste(fara),
              QStringList{"Lipseste data scadentei (completati data scadentei sau scadentele multiple)"});
    xmls.insert("TU9.xml", ef::xml(fara));

    // the published rules, one run for all: only the refused invoice breaks one
    const QMap<QString, QStringList> broken = chk::officialFatalRules(xmls);
    EXPECT_FALSE(broken.contains("saxon")) << broken.value("saxon").join("\n").toStdString();
    for (auto it = xmls.begin(); it != xmls.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        ASSERT_TRUE(broken.contains(it.key()));
        if (it.key() == "TU9.xml") {
            ASSERT_EQ(broken[it.key()].size(), 1) << broken[it.key()].join("\n").toStdString();
            EXPECT_TRUE(broken[it.key()][0].startsWith("BR-CO-25: ")) << broken[it.key()][0].toStdString();
        } else {
            EXPECT_EQ(broken[it.key()], QStringList());
        }
    }
}

// An invoice lacking what the e-invoice needs (a unit's code) is neither
// saved as an e-invoice nor uploaded, "Vezi XML" neither; written without a
// due date, it was saved due after its partner's term (30 days), and with
// the unit's code it goes, stating that due date.
TEST_F(InvoiceTotalTest, AnInvoiceLackingDataIsNeitherSavedNorUploadedAndFallsDueAfterItsPartnersTerm) {
    FakeEInvoiceUpload upload(temp.path());
    FakeHttpsServer& spv = upload.spv;
    invoice(cases()[2], false);
    EXPECT_EQ(db().scalar("select data_scadenta from doc where tip_doc = 'FactCI' and nr_doc = 'TU3'").asDate(),
              kData.addDays(30));
    db().execScript("insert into um (um) values ('CUTIE') on conflict do nothing;"
                    "update doc_poz set um = 'CUTIE' where tip_doc = 'FactCI' and nr_doc = 'TU3' and scv = 1;");
    auto& w = open("TU3");
    w.runMenuItem("Transmitere e-Factura la ANAF");
    EXPECT_TRUE(spv.requests.isEmpty());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messageAt(0).startsWith("Factura nu poate fi salvata ca e-Factura. Completati:\n"
                                                "Lipseste codul unitatii de masura la pozitia 1 ("))
        << dialogs.messageAt(0).toStdString();
    EXPECT_EQ(db().scalar("select count(*) from anaf_e_fact where nr_doc = 'TU3'").asInt(), 0);
    // "Vezi XML" the same: no file asked for
    dialogs.messages.clear();
    w.runCommand("Vezi XML");
    EXPECT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(shell.calls.isEmpty());
    // with the unit's code it goes, due after the partner's term
    db().execCommand("update um set cod_um_ue = 'XBX' where um = 'CUTIE'");
    dialogs.messages.clear();
    EXPECT_TRUE(w.runMenuItem("Transmitere e-Factura la ANAF"));
    ASSERT_EQ(spv.requests.size(), 1);
    EXPECT_TRUE(spv.requests[0].body.contains("<cbc:DueDate>" + kData.addDays(30).toString(Qt::ISODate).toUtf8() +
                                              "</cbc:DueDate>"));
    EXPECT_EQ(chk::brokenRules(spv.requests[0].body), QStringList());
    EXPECT_EQ(dialogs.messages, QStringList{"Factura a fost incarcata in SPV. Index incarcare: 5001"});
}

// The e-invoice rounds each line as the invoice does: an exact half goes to
// the even cent, in the line's value and in its VAT, with either sign.
TEST(EFacturaRounding, ALinesHalfCentGoesToTheEvenCentAsOnTheInvoice) {
    struct Tie {
        const char *cant, *pret, *tva, *net, *vat;
    };
    for (const Tie& t : std::vector<Tie>{{"1", "0.125", "21", "0.12", "0.03"},
                                         {"1", "0.135", "21", "0.14", "0.03"},
                                         {"3", "3.335", "21", "10.00", "2.10"},
                                         {"1", "0.25", "21", "0.25", "0.05"},
                                         {"-1", "0.125", "21", "-0.12", "-0.03"},
                                         {"1", "0.0238", "21", "0.02", "0.00"}}) {
        SCOPED_TRACE(std::string(t.cant) + " x " + t.pret);
        EXPECT_EQ(invoices::lineValue(D(t.cant), D(t.pret)), D(t.net));
        EXPECT_EQ(invoices::lineVat(D(t.cant), D(t.pret), D(t.tva)), D(t.vat));
        ef::Factura f;
        f.linii << ef::Linie{"Articol", "", "H87", D(t.cant), D(t.pret), D(t.tva), ef::Categorie::Standard, {}};
        const ef::Totaluri tot = ef::totaluri(f);
        EXPECT_EQ(tot.liniiNet.value(0), D(t.net));
        EXPECT_EQ(tot.tva, D(t.vat));
        EXPECT_EQ(tot.cuTva, D(t.net) + D(t.vat));
    }
}

} // namespace
