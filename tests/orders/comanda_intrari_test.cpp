// Every entry of the client order's editor (its commands, the price menu, the
// header and line "...", the line buttons) and of the order search (its
// buttons), run on the demo order as the operator clicks them, with every
// modal window closed at once: none answers that its window is missing in
// this version or does not offer what the order asks of it. The stock-offer
// commands show their windows on the order's source warehouse, and the
// delivery note and the invoice reach the credit window of the order's area.
// The test ends with the ledger check (DocDbTest).
#include "app/door/WindowKeys.h"
#include "app/door/keys/StockKeys.h"
#include "app/families/QueryWindow.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "documents/DocFixture.h"
#include "orders/FrmCmd_C.h"
#include "orders/credit/FrmInformatiiCreditare.h"
#include "support/FakeDialogs.h"
#include "support/FakeShell.h"
#include "support/OperatorSteps.h"
#include "support/TestSession.h"
#include "support/WindowFixture.h"
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace qir;
using namespace qir::test;

namespace {

const DocumentKey kDemo{QDate(2026, 11, 10), QStringLiteral("Cmd_C"), QStringLiteral("CMD100")};

class OrderEntriesTest : public DocDbTest {
protected:
    TestSession ts;
    FakeDialogs dialogs;
    FakeShell shell;
    QStringList modalsShown;

    void SetUp() override {
        DocDbTest::SetUp();
        ts.session.configureAll(settings());
        ts.profile().gEmitent = "QIR";
        ts.profile().gDaNuSchimbarePL = true;
        // the operator answers no, cancels every choice and closes every modal window
        for (int i = 0; i < 50; ++i) {
            dialogs.answers.enqueue(false);
            dialogs.cancelAnswers.enqueue(0);
            dialogs.textAnswers.enqueue(std::nullopt);
            dialogs.numberAnswers.enqueue(std::nullopt);
            dialogs.fileAnswers.enqueue(QString());
        }
        Form::setModalHandler([this](Form& f) {
            modalsShown << QString::fromLatin1(f.metaObject()->className()).section("::", -1);
            return int(QDialog::Rejected);
        });
    }
    void TearDown() override {
        Form::setModalHandler(nullptr);
        destroyAllForms();
        DocDbTest::TearDown();
    }
    TfrmCmd_C& editorOnDemo() {
        auto& w = form<TfrmCmd_C>();
        if (!w.isVisible()) w.showForm();
        w.openFrom(QDate(2026, 1, 1));
        EXPECT_TRUE(w.openDocument(kDemo));
        return w;
    }
    // The editor back on the demo order with nothing pending, after an entry.
    void settle(TfrmCmd_C& w) {
        if (w.lines().isEditing()) w.lines().cancel();
        if (w.header().isEditing()) w.header().cancel();
        if (w.key().nrDoc != kDemo.nrDoc) w.openDocument(kDemo);
    }
    // The texts of a missing window or of a missing contract, with the entry that gave them.
    QStringList missing(const QString& entry, qsizetype from) const {
        QStringList out;
        for (qsizetype i = from; i < dialogs.messages.size(); ++i) {
            const QString& t = dialogs.messageAt(i);
            if (t.contains(QLatin1String("disponibil"), Qt::CaseInsensitive) ||
                t.contains(QLatin1String("nu ofera legatura")))
                out << entry + QStringLiteral(": ") + t;
        }
        return out;
    }
};

TEST_F(OrderEntriesTest, EveryEntryOfTheOrderEditorAndSearchReachesItsWindow) {
    TfrmCmd_C& w = editorOnDemo();
    ASSERT_EQ(w.key().nrDoc, kDemo.nrDoc);
    ASSERT_FALSE(w.lines().isEmpty());
    QStringList notReached;
    int entries = 0;

    const QStringList commands = w.commandCaptions();
    for (const char* c : {"Oferta Stoc Cumulat", "Oferta Stoc Cumulat pe Lot", "LimitaCreditare", "Cautare",
                          "Rezervare Stoc", "Verifica Rezervari curente", "StocPrevizionat"})
        EXPECT_TRUE(commands.contains(QString::fromLatin1(c))) << c;
    for (const QString& c : commands) {
        const qsizetype from = dialogs.messages.size();
        w.runCommand(c);
        notReached << missing(c, from);
        settle(w);
        ++entries;
    }
    for (const QString& m : w.menuCaptions()) {
        const qsizetype from = dialogs.messages.size();
        w.runMenuItem(m);
        notReached << missing(m, from);
        settle(w);
        ++entries;
    }
    for (const DocPicker& p : w.docSpec().pickers) {
        const qsizetype from = dialogs.messages.size();
        w.runPicker(p.part, p.field);
        notReached << missing(QStringLiteral("... ") + p.field, from);
        settle(w);
        ++entries;
    }
    for (const DocColumn& c : w.docSpec().lineColumns) {
        if (!c.button) continue;
        const qsizetype from = dialogs.messages.size();
        if (c.readOnly) {
            // the button of a read-only column: its click, as the grid runs it
            grid::GridView& g = w.linesGrid().grid();
            const int col = g.columnIndex(c.field);
            ASSERT_GE(col, 0) << c.field.toStdString();
            ASSERT_TRUE(g.column(col).onButton) << c.field.toStdString();
            g.column(col).onButton(g, 0);
        } else {
            EXPECT_TRUE(clickCellButton(w.linesGrid(), 0, c.field)) << c.field.toStdString();
        }
        notReached << missing(QStringLiteral("button ") + c.caption, from);
        settle(w);
        ++entries;
    }

    // the search: every button of its own
    auto& search = form<TfrmCmd_Cauta>();
    search.showForm();
    for (QPushButton* b : search.findChildren<QPushButton*>()) {
        if (!b->isVisible() || !b->isEnabled()) continue;
        const QString caption = b->text();
        const qsizetype from = dialogs.messages.size();
        b->click();
        QApplication::processEvents();
        notReached << missing(QStringLiteral("Cautare: ") + caption, from);
        ++entries;
    }
    EXPECT_GT(entries, 60);
    EXPECT_EQ(notReached, QStringList{});
}

// The stock-offer commands show, without waiting, the order's articles
// against its source warehouse: per warehouse, and per lot and expiry date.
TEST_F(OrderEntriesTest, StockOfferCommandsShowTheOrdersArticlesAgainstItsSourceWarehouse) {
    TfrmCmd_C& w = editorOnDemo();
    const QString mag = w.header().asString("magazie_sursa");
    ASSERT_FALSE(mag.isEmpty());
    struct Case {
        const char* command;
        Form& window;
    };
    const Case cases[] = {
        {"Oferta Stoc Cumulat", windowOf(win::TfrmOfertaStocCumulat)},
        {"Oferta Stoc Cumulat pe Lot", windowOf(win::TfrmOfertaStocCumulatPeLotDataExpirare)},
    };
    for (const Case& c : cases) {
        modalsShown.clear();
        EXPECT_TRUE(w.runCommand(c.command)) << c.command;
        EXPECT_TRUE(c.window.isVisible()) << c.command;
        EXPECT_EQ(modalsShown, QStringList{}) << c.command; // without waiting
        auto& q = static_cast<TQueryWindow&>(c.window);
        Dataset& d = q.ds();
        ASSERT_TRUE(d.isActive()) << c.command;
        QStringList articles;
        for (d.first(); !d.eof(); d.next()) {
            EXPECT_TRUE(d.isNull("magazie_sursa") || d.asString("magazie_sursa") == mag) << c.command;
            if (!articles.contains(d.asString("articol"))) articles << d.asString("articol");
        }
        articles.sort();
        EXPECT_EQ(articles, (QStringList{"Compresor frigider 1/4 CP", "Freon R600a 420 g"})) << c.command;
    }
    // a pending line: refused before anything
    w.lines().edit();
    w.lines().setValue("cant", Decimal(9));
    dialogs.messages.clear();
    EXPECT_TRUE(w.runCommand("Oferta Stoc Cumulat"));
    EXPECT_EQ(dialogs.messages, (QStringList{"Tastati Commit sau RollBack"}));
    w.lines().cancel();
}

// "Limita Creditare" of the delivery note and of the invoice: the client's
// credit position for that document, without waiting; another document
// while it is showing: its own figures.
TEST_F(OrderEntriesTest, DeliveryNoteAndInvoiceShowTheCreditPositionOfTheirDocument) {
    const QString fact = insertDoc("2026-11-12", "FactCI", "FCR1", "MP");
    const QString avz = insertDoc("2026-11-12", "AVZ_C", "ACR1", "MP");
    db().execCommand("update doc set partener = 'MICRO IMPEX SRL' where nr_doc in (:f, :a)",
                     {{"f", Value(fact)}, {"a", Value(avz)}});
    struct Case {
        KeyOf<DocumentEditorWindow> editor;
        const char* tip;
        QString nr;
        const char* command;
    };
    const Case cases[] = {
        {win::TfrmAVZ_C_, "AVZ_C", avz, "Limita Creditare"},
        {win::TfrmClientFacturiInterne_pg, "FactCI", fact, "Limita Creditare"},
    };
    auto& credit = form<TfrmInformatiiCreditare>();
    for (const Case& c : cases) {
        contractOf<DocumentEditorWindow>(c.editor).show({QDate(2026, 11, 12), c.tip, c.nr}, OpenMode::Modeless);
        auto& e = static_cast<TDocEditorWindow&>(windowOf(c.editor));
        ASSERT_EQ(e.key().nrDoc, c.nr) << c.tip;
        modalsShown.clear();
        EXPECT_TRUE(e.runCommand(c.command)) << c.tip;
        EXPECT_TRUE(credit.isVisible()) << c.tip;
        EXPECT_EQ(modalsShown, QStringList{}) << c.tip;
        EXPECT_EQ(credit.title(), "Partener MICRO IMPEX SRL") << c.tip;
        auto* tip = credit.findChild<QLineEdit*>("edTipDoc");
        auto* nr = credit.findChild<QLineEdit*>("edNrDoc");
        ASSERT_TRUE(tip && nr);
        EXPECT_EQ(tip->text(), c.tip); // the document of this editor, also when already showing
        EXPECT_EQ(nr->text(), c.nr);
        ASSERT_TRUE(credit.figures().isActive()) << c.tip;
        EXPECT_EQ(credit.figures().recordCount(), 1) << c.tip;
    }
}

} // namespace
