// Every window of master data opened on the demo database, with every "..."
// its grids and boxes offer, the article list's further functions and the
// article card's details and pickers: none may answer that it is not
// available, and no server text in English may reach the operator.
#include "qir_paths.h"
#include "support/FakeDialogs.h"
#include "support/FakeShell.h"
#include "support/OperatorSteps.h"
#include "support/PickRoad.h"
#include "support/TestDb.h"
#include "support/TestSession.h"
#include "app/door/WindowRegistry.h"
#include "app/services/HelpSite.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "masterdata/articles/FrmArticol.h"
#include "masterdata/articles/FrmArticolForma.h"
#include <QCoreApplication>
#include <QDialog>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QToolButton>
#include <set>

using namespace qir;

namespace {

// The quiet dialogs ("no" / cancelled: the sweep opens windows, it changes
// nothing) that also note the title of every file choice asked.
class SweepDialogs : public qir::test::QuietDialogs {
public:
    QString openFileName(const QString& t, const QString&, const QString&) override {
        questions << t;
        return {};
    }
    QString saveFileName(const QString& t, const QString&, const QString&) override {
        questions << t;
        return {};
    }
    QString chooseDirectory(const QString& t, const QString&) override {
        questions << t;
        return {};
    }
};

// The windows that the master-data sources register, read from the sources
// themselves so that a window added later is swept too.
QStringList masterdataWindows() {
    static const QRegularExpression reg(
        QStringLiteral(R"(QIR_REGISTER_WINDOW\((\w+)\)|registerNamedWindow<[^>]*>\(\s*win::(\w+))"));
    std::set<QString> names;
    QDirIterator it(QStringLiteral(QIR_SOURCE_DIR "/src/masterdata"), {QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = reg.globalMatch(text); m.hasNext();) {
            const auto hit = m.next();
            names.insert(hit.captured(1).isEmpty() ? hit.captured(2) : hit.captured(1));
        }
    }
    return QStringList(names.begin(), names.end());
}

// Texts that only the server (or a missing window) would say.
const QRegularExpression& badText() {
    static const QRegularExpression re(
        QStringLiteral(R"(nu este (inca )?disponibila|does not exist|relation "|syntax error|column "|ERROR:|)"
                       R"(violates|permission denied|invalid input|could not|cannot |not found)"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

class EveryWindowTest : public qir::test::DbTest {
protected:
    qir::test::TestSession ts; // first: outlives the windows
    void SetUp() override {
        DbTest::SetUp();
        // an outside service reached by mistake answers from nowhere on this machine
        for (const char* v : {"QIR_ANAF_ENTITATI_URL", "QIR_ANAF_URL", "QIR_BNR_URL", "QIR_EFACTURA_URL",
                              "QIR_MFIN_URL", "QIR_OPENAPI_URL", "QIR_POSTAL_SEARCH_URL", "QIR_POSTA_ROMANA_URL"})
            qputenv(v, "http://127.0.0.1:9/");
        ts.profile().gEmitent = "QIR";
        ts.profile().gDaNuAdaugareArticol = true;
        ts.profile().gDaNuAdaugarePartener = true;
        ts.profile().gDaNuAccesLaPoliticaPret = true;
        // the demo's databases are one here: every role reads the same one
        for (Connection* c : {&ts.session.pgConn, &ts.session.pgConnGrid, &ts.session.conQIR, &ts.session.pgConQirGen,
                              &ts.session.conQir_mgm, &ts.session.pgConnMgm, &ts.session.pgConnMgmGrid})
            c->configure(settings());
        setHelpUrlOpener([](const QUrl&) { return true; });
        Form::setModalHandler([this](Form& f) {
            QCoreApplication::processEvents();
            opened << f.metaObject()->className();
            return int(QDialog::Rejected);
        });
    }
    void TearDown() override {
        Form::setModalHandler(nullptr);
        setHelpUrlOpener(nullptr);
        destroyAllForms();
        ts.session.closeAll();
        DbTest::TearDown();
    }
    // Every message since the last call that a window must never show.
    void expectNoBadText(const QString& where) {
        for (const QString& m : dlg.messages)
            EXPECT_FALSE(badText().match(m).hasMatch()) << where.toStdString() << ": " << m.toStdString();
        dlg.messages.clear();
        dlg.errors.clear();
    }
    // Every "..." of the window: the buttons of its grids' columns on the
    // focused row (or the first) and the tool buttons beside its boxes.
    void pressEveryPicker(Form& f, const QString& where) {
        for (grid::GridWidget* gw : f.findChildren<grid::GridWidget*>()) {
            grid::GridView& g = gw->grid();
            for (int c = 0; c < g.columnCount(); ++c) {
                // copies: a list may rebuild its columns while it runs
                const auto onButton = g.column(c).onButton;
                const QString field = g.column(c).name;
                if (!onButton) continue;
                const int row = g.focusedRow() >= 0 ? g.focusedRow() : (g.rowCount() > 0 ? 0 : -1);
                ++pressed;
                runGuarded([&] { onButton(g, row); });
                expectNoBadText(where + " / " + field);
                runGuarded([&] { gw->navigatorAction(grid::NavCancel); });
            }
        }
        for (QToolButton* b : f.findChildren<QToolButton*>()) {
            if (b->text() != QLatin1String("...") && !b->objectName().startsWith(QLatin1String("btn_"))) continue;
            if (!b->isVisible() || !b->isEnabled()) continue;
            const QString name = b->objectName();
            ++pressed;
            runGuarded([&] { b->click(); });
            expectNoBadText(where + " / " + name);
        }
    }
    QStringList opened; // every modal window shown, by class
    int pressed = 0; // every "..." pressed
    SweepDialogs dlg;
    qir::test::FakeShell shellFake; // no page or file opens outside the test
};

TEST_F(EveryWindowTest, EveryMasterDataWindowAndItsPickersOpenWithoutRefusalOrServerText) {
    const QStringList names = masterdataWindows();
    ASSERT_GT(names.size(), 100) << "the sources were not read";
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        Form* f = nullptr;
        runGuarded([&] { f = WindowRegistry::instance(name); });
        ASSERT_TRUE(f) << name.toStdString() << " is not registered";
        runGuarded([&] { f->showForm(); });
        QCoreApplication::processEvents();
        expectNoBadText(name);
        pressEveryPicker(*f, name);
        runGuarded([&] { f->close(); });
        expectNoBadText(name + " (closing)");
    }
    // today: 170 windows, 167 "..." pressed, 162 lists opened
    EXPECT_GT(pressed, 100);
    EXPECT_GT(opened.size(), 100);
}

// The "..." the sweep found answering "not available", each with the list
// it opens now and a row chosen there that reaches the window's row.
TEST_F(EveryWindowTest, PickersFoundMissingOpenTheirListAndCopyTheChoice) {
    struct Case {
        const char* window;
        const char* field; // the grid column with the "..."
        const char* list; // the list that opens
        const char* choice; // the row chosen there (its `field`)
    };
    const Case cases[] = {
        {"TfrmObs", "tip_doc", "qir::TfrmTip_doc", "NIR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        Form* f = WindowRegistry::instance(c.window);
        ASSERT_TRUE(f);
        f->showForm();
        QCoreApplication::processEvents();
        grid::GridWidget* g = nullptr;
        for (grid::GridWidget* gw : f->findChildren<grid::GridWidget*>())
            if (gw->grid().column(c.field)) g = gw;
        ASSERT_TRUE(g);
        ASSERT_GT(g->grid().rowCount(), 0);
        Form* met = nullptr;
        Form::setModalHandler(qir::test::chooseRow(c.field, c.choice, "Ok", &met));
        ASSERT_TRUE(qir::test::clickCellButton(*g, 0, c.field));
        ASSERT_TRUE(met);
        EXPECT_EQ(QString(met->metaObject()->className()), c.list);
        const grid::GridView& gv = g->grid();
        EXPECT_EQ(gv.cell(0, gv.columnIndex(c.field)).asString(), c.choice);
        runGuarded([&] { g->navigatorAction(grid::NavCancel); });
        expectNoBadText(c.window);
        f->close();
    }
}

TEST_F(EveryWindowTest, ArticleListFunctionsAndCardDetailsAndPickersOpenTheirWindows) {
    TfrmArticol& list = form<TfrmArticol>();
    list.setSearch("a", "articol", TfrmArticol::Potrivire::Mijloc, TfrmArticol::Stare::Toate);
    list.cauta();
    ASSERT_GT(list.dsArticol.recordCount(), 0) << "the demo has articles";
    for (const QString& f : TfrmArticol::alteFunctiuni()) {
        runGuarded([&] { list.runAlteFunctiuni(f); });
        expectNoBadText(f);
    }
    pressEveryPicker(list, "frmArticol");
    EXPECT_TRUE(opened.contains("qir::TfrmQZ_SituatieTitlu_art")) << opened.join(",").toStdString();
    EXPECT_TRUE(opened.contains("qir::TfrmGarantiiSGR")) << opened.join(",").toStdString();

    TfrmArticolForma& card = form<TfrmArticolForma>();
    card.openOn(list.dsArticol.value("articol"));
    card.showForm();
    opened.clear();
    for (const QString& d : TfrmArticolForma::detailCaptions()) {
        runGuarded([&] { card.openDetail(d); });
        expectNoBadText(d);
    }
    for (const QString& p : TfrmArticolForma::pickFields()) {
        runGuarded([&] { card.pick(p); });
        expectNoBadText(p);
        if (card.dsArticol.isEditing()) card.dsArticol.cancel();
    }
    pressEveryPicker(card, "frmArticolForma");
    EXPECT_FALSE(opened.isEmpty());
}

} // namespace
