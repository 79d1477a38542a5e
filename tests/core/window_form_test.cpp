// The shared window behaviour: one instance per class, refused close,
// edit guard, modal shows in tests, busy cursor and caption prefix.
#include "core/Dataset.h"
#include "core/Window.h"
#include "support/FakeDialogs.h"
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qir;

namespace {

class TfrmProba : public Form {
public:
    TfrmProba() : Form("frmProba") {
        ++created;
        edit = new QLineEdit(this);
        ds.addField("cod", FieldType::Text);
        ds.addField("valoare", FieldType::Int);
        ds.open();
        watchDataset(&ds, edit);
    }
    ~TfrmProba() override { ++destroyed; }
    Dataset ds;
    QLineEdit* edit;
    int closes = 0, shows = 0, activations = 0;
    static inline int created = 0, destroyed = 0;

protected:
    void FormClose() override { ++closes; }
    void FormShow() override { ++shows; }
    void FormActivate() override { ++activations; }
};

class TfrmAltaProba : public Form {
public:
    TfrmAltaProba() : Form("frmAltaProba") {}
};

class WindowTest : public ::testing::Test {
protected:
    void TearDown() override {
        Form::setModalHandler(nullptr);
        destroyAllForms();
    }
    test::FakeDialogs dlg;
};

TEST_F(WindowTest, OneInstancePerClassCreatedOnFirstUse) {
    TfrmProba::created = 0;
    EXPECT_EQ(existingForm<TfrmProba>(), nullptr);
    TfrmProba& a = form<TfrmProba>();
    TfrmProba& b = form<TfrmProba>();
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(TfrmProba::created, 1);
    EXPECT_EQ(existingForm<TfrmProba>(), &a);
    EXPECT_EQ(a.objectName(), "frmProba");
    // another class has its own instance
    EXPECT_NE(static_cast<Form*>(&form<TfrmAltaProba>()), static_cast<Form*>(&a));
    EXPECT_EQ(allForms().size(), 2);
}

TEST_F(WindowTest, ClosedWindowIsHiddenNotDestroyedAndComesBack) {
    TfrmProba::destroyed = 0;
    TfrmProba& f = form<TfrmProba>();
    f.showForm();
    ASSERT_TRUE(f.isVisible());
    EXPECT_TRUE(f.close());
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.closes, 1);
    EXPECT_EQ(TfrmProba::destroyed, 0);
    EXPECT_EQ(existingForm<TfrmProba>(), &f);
    f.showForm();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(&form<TfrmProba>(), &f);
    EXPECT_TRUE(dlg.messages.isEmpty());
}

TEST_F(WindowTest, EscapeClosesOnlyModalWindows) {
    TfrmProba& f = form<TfrmProba>();
    f.showForm();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&f, &esc);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.closes, 0);

    bool closedByEscape = false;
    Form::setModalHandler([&](Form& w) {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &e);
        closedByEscape = !w.isVisible();
        return w.result();
    });
    EXPECT_EQ(f.showModal(), QDialog::Rejected);
    EXPECT_TRUE(closedByEscape);
}

TEST_F(WindowTest, ShowingAWindowActivatesIt) {
    TfrmProba& f = form<TfrmProba>();
    f.showForm();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &f);
    EXPECT_GE(f.activations, 1);
    EXPECT_EQ(f.activations, f.activationCount());
}

struct CloseCase {
    CloseText text;
    const char* expected;
    bool insert; // insert state, otherwise edit
};

class RefusedClose : public WindowTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(RefusedClose, WindowInEditOrInsertRefusesWithItsText) {
    const CloseCase& c = GetParam();
    TfrmProba& f = form<TfrmProba>();
    f.setCloseText(c.text);
    f.showForm();
    if (c.insert) {
        f.ds.append();
    } else {
        f.ds.append();
        f.ds.setValue("cod", "A");
        f.ds.post();
        f.ds.edit();
    }
    ASSERT_TRUE(f.ds.isEditing());

    EXPECT_FALSE(f.close());
    EXPECT_TRUE(f.isVisible());
    // Escape / Cancel / Ok take the same road
    f.reject();
    EXPECT_TRUE(f.isVisible());
    f.accept();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.closes, 0);
    ASSERT_EQ(dlg.messages.size(), 3);
    EXPECT_EQ(dlg.messageAt(0).toStdString(), c.expected);
    EXPECT_EQ(f.focusWidget(), f.edit);

    // once posted the window closes
    f.ds.post();
    EXPECT_TRUE(f.close());
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(dlg.messages.size(), 3);
}

INSTANTIATE_TEST_SUITE_P(Texts, RefusedClose,
                         ::testing::Values(CloseCase{CloseText::ApasatiCommit, "Apasati Commit sau RollBack..", false},
                                           CloseCase{CloseText::TastatiCommit, "Tastati Commit sau RollBack..", true},
                                           CloseCase{CloseText::TastatiComit, "Tastati Comit sau RollBack..", false},
                                           CloseCase{CloseText::TastatiCommit3, "Tastati Commit sau RollBack...",
                                                     true}));

TEST_F(WindowTest, EditGuardRefusesCommandAndFocusesTheEdit) {
    TfrmProba& f = form<TfrmProba>();
    f.setCloseText(CloseText::ApasatiCommit);
    f.requireBrowse(f.ds, f.edit); // browse: nothing happens
    EXPECT_TRUE(dlg.messages.isEmpty());

    f.ds.append();
    bool ranRest = false;
    const bool completed = runGuarded([&] {
        f.requireBrowse(f.ds, f.edit);
        ranRest = true;
    });
    EXPECT_FALSE(completed);
    EXPECT_FALSE(ranRest);
    ASSERT_EQ(dlg.messages.size(), 1); // the window's text only, no error dialog
    EXPECT_EQ(dlg.messageAt(0), "Apasati Commit sau RollBack..");
    EXPECT_TRUE(dlg.errors.isEmpty());
    EXPECT_EQ(f.focusWidget(), f.edit);
}

TEST_F(WindowTest, ModalShowIsPlayedByTheHandler) {
    TfrmProba& f = form<TfrmProba>();
    bool wasVisible = false;
    Form::setModalHandler([&](Form& w) {
        wasVisible = w.isVisible();
        EXPECT_TRUE(static_cast<TfrmProba&>(w).isShowingModal());
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(f.showModal(), QDialog::Accepted);
    EXPECT_TRUE(wasVisible);
    EXPECT_EQ(f.shows, 1);
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(f.isShowingModal());

    Form::setModalHandler([](Form&) { return int(QDialog::Rejected); });
    EXPECT_EQ(f.showModal(), QDialog::Rejected);
}

TEST_F(WindowTest, ActivationErrorsReachTheErrorDialog) {
    struct TfrmGreseala : Form {
        TfrmGreseala() : Form("frmGreseala") {}
        void FormActivate() override { throw UserError("Eroare la activare"); }
    };
    TfrmGreseala& f = form<TfrmGreseala>();
    f.activate();
    EXPECT_EQ(f.activationCount(), 1);
    ASSERT_EQ(dlg.errors.size(), 1);
    EXPECT_EQ(dlg.errorAt(0), "Eroare la activare");
}

TEST_F(WindowTest, NamedDatasetsAreFoundByName) {
    struct TfrmCuDate : Form {
        TfrmCuDate() : Form("frmCuDate") {
            dsDoc.setObjectName("dsDoc");
            dsDoc.setParent(this);
        }
        Dataset dsDoc;
    };
    TfrmCuDate& f = form<TfrmCuDate>();
    EXPECT_EQ(f.dataset("dsDoc"), &f.dsDoc);
    EXPECT_EQ(f.dataset("dsLipsa"), nullptr);
}

TEST(BusyCursor, AlwaysRestoresTheCursor) {
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    try {
        BusyCursor busy;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            BusyCursor nested;
            keepInterfaceAlive();
        }
        EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
        throw std::runtime_error("x");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The pause between prints: timers (repaints) run during it, and it lasts
// at least what was asked; none is nothing.
TEST(BusyCursor, PauseKeepsTheInterfaceAlive) {
    bool fired = false;
    QTimer::singleShot(5, [&] { fired = true; });
    QElapsedTimer t;
    t.start();
    pauseKeepingInterfaceAlive(60);
    EXPECT_GE(t.elapsed(), 55);
    EXPECT_TRUE(fired);
    bool again = false;
    QTimer::singleShot(0, [&] { again = true; });
    pauseKeepingInterfaceAlive(0);
    EXPECT_FALSE(again); // no pause asked: nothing ran meanwhile
    keepInterfaceAlive();
    EXPECT_TRUE(again);
}

struct CaptionCase {
    const char* caption;
    const char* db;
    const char* expected;
};

class Caption : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(Caption, PrefixedWithUpperCasedDatabaseName) {
    const CaptionCase& c = GetParam();
    EXPECT_EQ(prefixedCaption(c.caption, c.db).toStdString(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Caption,
                         ::testing::Values(CaptionCase{"Structuri", "qir1", "QIR1 - Structuri"},
                                           CaptionCase{"", "qir1", "QIR1 - "},
                                           CaptionCase{"QIR1 - Structuri", "qir1", "QIR1 - Structuri"},
                                           // already there anywhere in the caption
                                           CaptionCase{"Structuri (QIR1)", "qir1", "Structuri (QIR1)"},
                                           // the search is case-sensitive on the upper-cased name
                                           CaptionCase{"qir1 - Structuri", "qir1", "QIR1 - qir1 - Structuri"},
                                           CaptionCase{"Structuri", "Firma_Demo", "FIRMA_DEMO - Structuri"},
                                           // no database name: nothing to add
                                           CaptionCase{"Structuri", "", "Structuri"}));

TEST(CaptionHookTest, AppliesToTheActiveWindowOnceInstalled) {
    QWidget w;
    w.setWindowTitle("Plan Lansare");
    CaptionHook::apply(&w); // not installed: nothing
    EXPECT_EQ(w.windowTitle(), "Plan Lansare");

    QString db = "demo";
    CaptionHook::install([&] { return db; });
    EXPECT_TRUE(CaptionHook::isInstalled());
    CaptionHook::apply(&w);
    EXPECT_EQ(w.windowTitle(), "DEMO - Plan Lansare");
    CaptionHook::apply(&w); // a second activation keeps it
    EXPECT_EQ(w.windowTitle(), "DEMO - Plan Lansare");
    CaptionHook::apply(nullptr); // no active window: nothing happens

    // the real notification of the window system
    QWidget other;
    other.setWindowTitle("Operatii");
    other.show();
    other.activateWindow();
    QApplication::setActiveWindow(&other);
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &other);
    EXPECT_EQ(other.windowTitle(), "DEMO - Operatii");

    CaptionHook::uninstall();
    EXPECT_FALSE(CaptionHook::isInstalled());
}

} // namespace

TEST_F(WindowTest, UntranslatedWindowStillRunsItsActivation) {
    int translated = 0;
    Form::setTranslationHook([&](Form&) { ++translated; });
    TfrmProba& w = form<TfrmProba>();
    w.activate();
    EXPECT_EQ(translated, 1);
    w.setTranslated(false);
    w.activate();
    EXPECT_EQ(translated, 1);
    EXPECT_EQ(w.activations, 2);
    Form::setTranslationHook(nullptr);
}

TEST_F(WindowTest, ModalShowWithoutHandlerNeverBlocksATest) {
    TfrmAltaProba& w = form<TfrmAltaProba>();
    EXPECT_THROW(w.showModal(), std::logic_error);
    EXPECT_FALSE(w.isShowingModal());
}

// The real modal loop (no test handler): a list already open from the menu,
// then asked for by a picker, comes forward modal; a second "..." while it is
// modal only brings it forward, and a "..." after it closed opens it again.
namespace {
QStringList g_qtMessages;
void keepQtMessage(QtMsgType, const QMessageLogContext&, const QString& m) { g_qtMessages << m; }
} // namespace

TEST_F(WindowTest, AListOpenWithoutModalityComesForwardModalWhenPicked) {
    const QByteArray noLoop = qgetenv("QIR_TEST_NO_MODAL_LOOP");
    qunsetenv("QIR_TEST_NO_MODAL_LOOP");
    g_qtMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepQtMessage);
    struct Restore {
        QByteArray v;
        QtMessageHandler h;
        ~Restore() {
            qputenv("QIR_TEST_NO_MODAL_LOOP", v);
            qInstallMessageHandler(h);
        }
    } restore{noLoop, previous};

    TfrmAltaProba& caller = form<TfrmAltaProba>();
    caller.showForm();
    TfrmProba& list = form<TfrmProba>();
    list.showForm(); // opened from the menu
    ASSERT_TRUE(list.isVisible());
    ASSERT_EQ(QApplication::activeModalWidget(), nullptr);

    for (int pick = 0; pick < 2; ++pick) {
        SCOPED_TRACE(pick);
        bool modalInFront = false;
        int secondPick = -1;
        QTimer::singleShot(0, &list, [&] {
            modalInFront = list.isVisible() && QApplication::activeModalWidget() == &list;
            secondPick = list.showModal(); // a second "..." while the list is modal
            list.accept();
        });
        QTimer::singleShot(20000, &list, [&] { list.reject(); }); // never hang the run
        EXPECT_EQ(list.showModal(), int(QDialog::Accepted));
        EXPECT_TRUE(modalInFront);
        EXPECT_EQ(secondPick, int(QDialog::Rejected));
        EXPECT_FALSE(list.isShowingModal());
    }
    for (const QString& m : g_qtMessages) EXPECT_FALSE(m.contains("Recursive")) << m.toStdString();
}

// A window closing with a cell editor still open in its grid: the typed
// text reaches the row first, so the close is refused for the pending row
// instead of the text being lost.
#include "core/grid/GridWidget.h"
namespace {
class TfrmCuGrila : public Form {
public:
    TfrmCuGrila() : Form("frmCuGrila") {
        ds.addField("cod", FieldType::Text);
        ds.loadRows({{Value("A")}, {Value("B")}});
        grid = new grid::GridWidget(this);
        grid->setDataset(&ds);
        watchDataset(&ds, grid);
    }
    Dataset ds;
    grid::GridWidget* grid;
};
} // namespace

TEST_F(WindowTest, ClosingCommitsTheOpenCellEditorFirst) {
    TfrmCuGrila w;
    w.resize(400, 300);
    w.show();
    QApplication::processEvents();
    const QModelIndex cell = w.grid->model().indexOfDataRow(0, 0);
    w.grid->view()->setCurrentIndex(cell);
    w.grid->view()->edit(cell);
    auto* le = qobject_cast<QLineEdit*>(w.grid->view()->indexWidget(cell));
    ASSERT_NE(le, nullptr);
    le->setText("typed");
    w.close();
    EXPECT_TRUE(w.isVisible()); // refused: the row is pending
    EXPECT_EQ(w.ds.state(), DsState::Edit);
    EXPECT_EQ(w.ds.asString("cod"), "typed");
    w.ds.post();
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.ds.valueAt(0, "cod").asString(), "typed");
}

// A window opens inside its screen's available area: a size larger than the
// area (even than its layout's minimum) is reduced, with the grid taking the
// height the window has; a position past an edge (kept from an earlier show)
// is moved in.
namespace {
class TfrmPrea_Mare : public Form {
public:
    TfrmPrea_Mare() : Form("frmPrea_Mare") {
        auto* root = new QHBoxLayout(this);
        grid = new QWidget(this);
        grid->setMinimumHeight(100);
        root->addWidget(grid, 1);
        auto* column = new QVBoxLayout;
        root->addLayout(column);
        for (int i = 0; i < 80; ++i) column->addWidget(new QLineEdit(this)); // taller than any screen
    }
    QWidget* grid;
};
} // namespace

TEST_F(WindowTest, WindowOpensInsideTheScreensAvailableArea) {
    TfrmPrea_Mare& w = form<TfrmPrea_Mare>();
    ASSERT_NE(w.screen(), nullptr);
    const QRect avail = w.screen()->availableGeometry();
    ASSERT_GT(w.minimumSizeHint().height(), avail.height()); // the layout alone would not fit
    w.resize(avail.width() + 300, avail.height() + 400);
    w.showForm();
    EXPECT_TRUE(avail.contains(w.frameGeometry())) << w.frameGeometry().x() << "," << w.frameGeometry().y() << " "
                                                   << w.frameGeometry().width() << "x" << w.frameGeometry().height();
    EXPECT_GE(w.grid->height(), w.height() * 8 / 10); // the grid has the window's height
    w.hide();

    // shown again where it no longer fits: moved in
    w.resize(avail.width() / 2, avail.height() / 2);
    w.move(avail.right() - 50, avail.bottom() - 40);
    w.showForm();
    EXPECT_TRUE(avail.contains(w.frameGeometry())) << w.frameGeometry().x() << "," << w.frameGeometry().y();
    EXPECT_EQ(w.size(), QSize(avail.width() / 2, avail.height() / 2)); // a size that fits is kept
}
