// Every entry of both client-invoice editors run on a demo invoice as the
// operator would run it, declining every question, closing every window
// without a choice and cancelling every file choice: the command column, the
// menu (with its sub-menus), the lines' menu of the older editor and every
// "..." of the header and the lines. None of them may answer that its window
// is not in this version. Whatever an entry wrote leaves the ledger whole
// (DocDbTest), the header's totals equal to its lines and what is left to
// collect equal to the total less the collections.
//
// Everything that would leave the machine goes to a closed port of
// 127.0.0.1: the report service, the mail server, the web services of the
// company and every proxied connection.
#include "app/door/NotAvailable.h"
#include "app/families/DocEditorWindow.h"
#include "core/Dialogs.h"
#include "documents/DocFixture.h"
#include "invoices/FrmClientFacturiInterne.h"
#include "support/FakeShell.h"
#include "support/TestSession.h"
#include "support/HandTotals.h"
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qir;
using namespace qir::test;

namespace {

const DocumentKey kInvoice{QDate(2026, 12, 1), QStringLiteral("FactCI"), QStringLiteral("EF000002")};
const char* const kClosedPort = "127.0.0.1:1";

// The operator who says No to every question, cancels every input and file
// choice, and whose every message is kept.
class DecliningDialogs : public Dialogs {
public:
    DecliningDialogs() { Dialogs::setInstance(this); }
    ~DecliningDialogs() override { Dialogs::setInstance(nullptr); }
    QStringList said; // every message, error and question
    void message(const QString& text, MessageKind, const QString&) override { said << text; }
    void error(const QString& text) override { said << text; }
    bool question(const QString& text, const QString&) override {
        said << text;
        return false;
    }
    int questionCancel(const QString& text, const QString&) override {
        said << text;
        return -1;
    }
    std::optional<QString> inputText(const QString&, const QString& prompt, const QString&) override {
        said << prompt;
        return std::nullopt;
    }
    std::optional<double> inputNumber(const QString&, const QString& prompt, double, int) override {
        said << prompt;
        return std::nullopt;
    }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseDirectory(const QString&, const QString&) override { return {}; }
};

class WholeInvoiceMenuTest : public DocDbTest {
protected:
    TestSession ts;
    DecliningDialogs dialogs;
    FakeShell shell;
    QTemporaryDir temp;
    QStringList modals;
    QHash<QByteArray, QByteArray> oldEnv;
    QTimer closer;

    void SetUp() override {
        DocDbTest::SetUp();
        ts.session.configureAll(settings());
        ts.profile().gEmitent = "QIR";
        ts.profile().gJasProtocol = "http";
        ts.profile().gJasIp = kClosedPort;
        ts.profile().gBazaDate = "qir_demo";
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", 1));
        for (const char* v : {"Temp", "http_proxy", "https_proxy", "ftp_proxy", "all_proxy", "HTTP_PROXY",
                              "HTTPS_PROXY", "FTP_PROXY", "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
            oldEnv.insert(v, qgetenv(v));
            const QByteArray value = QByteArray(v) == "Temp"                 ? temp.path().toUtf8()
                                     : QByteArray(v).toLower() == "no_proxy" ? QByteArray()
                                                                             : QByteArray("http://") + kClosedPort;
            qputenv(v, value);
        }
        // what waits for an answer waits one second
        for (const char* v :
             {"QIR_CASA_FISCALA_TIMEOUT", "QIR_DOCPROCESS_TIMEOUT", "QIR_DSV_TIMEOUT", "QIR_PARTNER_FTP_TIMEOUT"}) {
            oldEnv.insert(v, qgetenv(v));
            qputenv(v, "1");
        }
        db().execScript(R"(
update eu set jas_ip = '127.0.0.1:1', jas_ip_ext = '127.0.0.1:1', web_adr = '127.0.0.1';
update emitent set em_outgoing_email_server = '127.0.0.1', em_outgoing_email_port = 1;
update firma_servicii_web set adresa_ip = '127.0.0.1:1';
)");
        // a menu popped up or a dialog of its own is closed as the operator closes it (Esc)
        closer.setInterval(50);
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (QWidget* p = QApplication::activePopupWidget()) p->close();
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
        });
        closer.start();
        Form::setModalHandler([this](Form& f) {
            modals << QString::fromLatin1(f.metaObject()->className()).section("::", -1);
            return int(QDialog::Rejected);
        });
    }
    void TearDown() override {
        closer.stop();
        Form::setModalHandler(nullptr);
        destroyAllForms();
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        for (auto it = oldEnv.cbegin(); it != oldEnv.cend(); ++it) qputenv(it.key().constData(), it.value());
        DocDbTest::TearDown();
    }

    // Back on the demo invoice, nothing pending, no list window left open.
    void reset(TfrmClientFacturiInterne_pg& w) {
        if (w.lines().isActive() && w.lines().isEditing()) w.lines().cancel();
        if (w.header().isActive() && w.header().isEditing()) w.header().cancel();
        if (!w.isVisible()) w.showForm();
        const DocumentKey k = w.hasDocument() ? w.key() : DocumentKey{};
        if (k.dataDoc != kInvoice.dataDoc || k.nrDoc != kInvoice.nrDoc) w.show(kInvoice, OpenMode::Modeless);
        ASSERT_TRUE(w.hasDocument());
        if (!w.lines().isEmpty()) w.lines().first();
    }

    // What an entry said that tells its window or step is not in this version
    // (the door's "Fereastra ... nu este (inca) disponibila", the steps' "...
    // nu este disponibil(a) inca"); an outside service that cannot be reached
    // ("reteaua nu este disponibila") is not one of them.
    static QStringList notAvailable(const QStringList& said) {
        static const QRegularExpression missing(
            QStringLiteral("Fereastra .*nu este (inca )?disponibil|nu este inca disponibil|nu este disponibila? inca"),
            QRegularExpression::CaseInsensitiveOption);
        QStringList out;
        for (const QString& s : said)
            if (missing.match(s).hasMatch()) out << s;
        return out;
    }

    // Runs every entry of the editor and the "..." of its header and lines;
    // returns "entry: text" of each answer that the window is missing.
    QStringList runEverything(TfrmClientFacturiInterne_pg& w) {
        QStringList missing;
        auto check = [&](const QString& what) {
            for (const QString& s : notAvailable(dialogs.said)) missing << what + QStringLiteral(": ") + s;
            dialogs.said.clear();
        };
        reset(w);
        check(QStringLiteral("opening"));
        for (const QString& c : w.commandCaptions()) {
            SCOPED_TRACE(c.toStdString());
            w.runCommand(c);
            check(c);
            reset(w);
        }
        for (const QString& c : w.menuCaptions()) {
            SCOPED_TRACE(c.toStdString());
            w.runMenuItem(c);
            check(c);
            reset(w);
        }
        if (auto* older = dynamic_cast<TfrmClientFacturiInterne*>(&w)) {
            for (const QString& c : {QStringLiteral("Aplicare Discount"), QStringLiteral("Componenta")}) {
                SCOPED_TRACE(c.toStdString());
                older->runLineMenuItem(c);
                check(c);
                reset(w);
            }
        }
        for (const DocPicker& p : w.docSpec().pickers) {
            const QString what =
                (p.part == DocPart::Header ? QStringLiteral("... antet ") : QStringLiteral("... pozitii ")) + p.field;
            SCOPED_TRACE(what.toStdString());
            w.runPicker(p.part, p.field);
            check(what);
            reset(w);
        }
        return missing;
    }

    // The demo invoice's totals are those of its lines and what is left to
    // collect is its total less what was collected.
    void expectInvoiceWhole() {
        const Result r = db().exec(
            "select d.val_mon_marfa, d.data_doc, d.val_mon, "
            "d.val_mon_marfa + d.val_mon_tva, o_incas_rest_factura(d.data_doc, d.tip_doc, d.nr_doc, false), "
            "d.val_mon - d.val_mon_inc + d.val_mon_pl from doc d where (d.data_doc, d.tip_doc, d.nr_doc) = (:d, "
            ":t, :n)",
            {{"d", kInvoice.dataDoc}, {"t", kInvoice.tipDoc}, {"n", kInvoice.nrDoc}});
        ASSERT_EQ(r.rowCount(), 1);
        EXPECT_EQ(r.value(0, 0).asDecimal(), test::handGoodsValue(db(), r.value(0, 1).asDate(), kInvoice.tipDoc, kInvoice.nrDoc))
            << "goods value against its lines";
        EXPECT_EQ(r.value(0, 2).asDecimal(), r.value(0, 3).asDecimal()) << "total against goods and VAT";
        EXPECT_EQ(r.value(0, 4).asDecimal(), r.value(0, 5).asDecimal()) << "rest to collect";
    }
};

// The older editor and the newer one it is made from: each menu entry and picker of either has its window.
struct InvoiceEditorCase {
    const char* name;
    TfrmClientFacturiInterne_pg& (*editor)();
};

class WholeInvoiceMenuOfEachEditorTest : public WholeInvoiceMenuTest,
                                         public ::testing::WithParamInterface<InvoiceEditorCase> {};

TEST_P(WholeInvoiceMenuOfEachEditorTest, EveryEntryAndPickerHasItsWindow) {
    auto& w = GetParam().editor();
    const QStringList missing = runEverything(w);
    EXPECT_TRUE(missing.isEmpty()) << missing.join("\n").toStdString();
    EXPECT_GT(w.menuCaptions().size(), 30);
    EXPECT_FALSE(w.docSpec().pickers.isEmpty());
    // the lists and dialogs did open (each closed without a choice)
    EXPECT_GE(modals.size(), 20) << modals.join(", ").toStdString();
    // the door's own text is caught
    EXPECT_EQ(notAvailable({notAvailableText("X"), QStringLiteral("Fereastra TfrmX nu este disponibila."),
                            QStringLiteral("reteaua nu este disponibila")})
                  .size(),
              2);
    expectInvoiceWhole();
}

TfrmClientFacturiInterne_pg& olderEditor() {
    return static_cast<TfrmClientFacturiInterne_pg&>(form<TfrmClientFacturiInterne>());
}
TfrmClientFacturiInterne_pg& newerEditor() { return form<TfrmClientFacturiInterne_pg>(); }

INSTANTIATE_TEST_SUITE_P(Editors, WholeInvoiceMenuOfEachEditorTest,
                         ::testing::Values(InvoiceEditorCase{"OlderEditor", olderEditor},
                                           InvoiceEditorCase{"NewerEditor", newerEditor}),
                         [](const auto& i) { return std::string(i.param.name); });

} // namespace
