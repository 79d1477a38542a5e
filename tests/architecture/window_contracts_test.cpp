// Every window another window reaches by its class name for a contract
// (`contractOf<Contract>(win::TfrmX)`) is registered and offers that contract:
// the sources are scanned for the calls, with the name written in the call or
// in the variable the call is given (`cls = tip == "AVZ_C" ? win::TfrmAVZ_C_ :
// ...`: each name it may hold), and each window is made through the registry
// and asked for the contract. A contract the table below does not know fails
// the test, so that a new contract is checked too.
#include "app/DocumentContracts.h"
#include "app/EInvoiceUpload.h"
#include "app/EdiTransmission.h"
#include "app/SubKindPick.h"
#include "app/WindowContracts.h"
#include "app/WindowRegistry.h"
#include "qir_paths.h"
#include "support/FakeDialogs.h"
#include "support/TestDb.h"
#include "support/TestSession.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>

using namespace qir;

namespace {

struct Lookup {
    QString contract, window, where;
};

// The text without its comments (line comments and block comments), the
// lines kept in place.
QString withoutComments(const QString& text) {
    static const QRegularExpression line(QStringLiteral(R"(//[^\n]*)"));
    static const QRegularExpression block(QStringLiteral(R"(/\*.*?\*/)"), QRegularExpression::DotMatchesEverythingOption);
    QString t = text;
    t.replace(block, QString());
    t.replace(line, QString());
    return t;
}

int lineOf(const QString& text, qsizetype offset) { return int(text.left(offset).count(QLatin1Char('\n'))) + 1; }

// The window names a variable may hold: every "Tfrm..." text assigned to it
// in the function before the call.
QStringList namesHeldBy(const QString& before, const QString& var) {
    QStringList out;
    // the function the call is in starts at the last line opening at column 0
    static const QRegularExpression start(QStringLiteral(R"((?m)^[A-Za-z][^\n;]*\([^\n;]*\)[^\n;]*\{\s*$)"));
    qsizetype from = 0;
    for (auto m = start.globalMatch(before); m.hasNext();) from = m.next().capturedStart();
    const QString body = before.mid(from);
    const QRegularExpression assign(QStringLiteral(R"(\b%1\s*=\s*([^;]*);)").arg(QRegularExpression::escape(var)));
    static const QRegularExpression name(QStringLiteral(R"re("(Tfrm\w+)")re"));
    for (auto a = assign.globalMatch(body); a.hasNext();) {
        const QString rhs = a.next().captured(1);
        for (auto n = name.globalMatch(rhs); n.hasNext();) out << n.next().captured(1);
    }
    return out;
}

std::vector<Lookup> contractLookups() {
    std::vector<Lookup> out;
    static const QRegularExpression call(
        QStringLiteral(R"re(contractOf<\s*(\w+)\s*>\(\s*(?:QStringLiteral\(\s*"(\w+)"|"(\w+)"|(\w+)\s*\)))re"));
    const QDir root(QStringLiteral(QIR_SOURCE_DIR));
    QDirIterator it(root.filePath(QStringLiteral("src")), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << path.toStdString() << ": unreadable";
            continue;
        }
        const QString text = withoutComments(QString::fromUtf8(f.readAll()));
        for (auto m = call.globalMatch(text); m.hasNext();) {
            const auto hit = m.next();
            const QString where = root.relativeFilePath(path) + ":" + QString::number(lineOf(text, hit.capturedStart()));
            QStringList names;
            if (!hit.captured(2).isEmpty()) names << hit.captured(2);
            else if (!hit.captured(3).isEmpty()) names << hit.captured(3);
            else names = namesHeldBy(text.left(hit.capturedStart()), hit.captured(4));
            for (const QString& n : names) out.push_back({hit.captured(1), n, where});
        }
    }
    return out;
}

template <class C> std::function<bool(Form&)> offers() {
    return [](Form& f) { return dynamic_cast<C*>(&f) != nullptr; };
}

const std::map<QString, std::function<bool(Form&)>>& contracts() {
    static const std::map<QString, std::function<bool(Form&)>> t = {
        {"CardPickWindow", offers<CardPickWindow>()},
        {"PickListWindow", offers<PickListWindow>()},
        {"PartnerWindow", offers<PartnerWindow>()},
        {"ArticleWindow", offers<ArticleWindow>()},
        {"ArticlePickWindow", offers<ArticlePickWindow>()},
        {"WorkPlanWindow", offers<WorkPlanWindow>()},
        {"GanttPeriodDialog", offers<GanttPeriodDialog>()},
        {"GanttChartWindow", offers<GanttChartWindow>()},
        {"DocumentSideWindow", offers<DocumentSideWindow>()},
        {"DocumentEditorWindow", offers<DocumentEditorWindow>()},
        {"DocumentFromBaseWindow", offers<DocumentFromBaseWindow>()},
        {"DelegatePickWindow", offers<DelegatePickWindow>()},
        {"DelegatePasswordCheck", offers<DelegatePasswordCheck>()},
        {"SheetImportWindow", offers<SheetImportWindow>()},
        {"ClipboardLinesWindow", offers<ClipboardLinesWindow>()},
        {"BelowStockPriceCheck", offers<BelowStockPriceCheck>()},
        {"StockAvailabilityWindow", offers<StockAvailabilityWindow>()},
        {"CurrentStockWindow", offers<CurrentStockWindow>()},
        {"InvoiceCollectionWindow", offers<InvoiceCollectionWindow>()},
        {"WorkPointPickWindow", offers<WorkPointPickWindow>()},
        {"CommissionAgentPickWindow", offers<CommissionAgentPickWindow>()},
        {"PartnerListPickWindow", offers<PartnerListPickWindow>()},
        {"StockPickWindow", offers<StockPickWindow>()},
        {"AccountPickWindow", offers<AccountPickWindow>()},
        {"ConsignmentNotes", offers<ConsignmentNotes>()},
        {"TransportCalculator", offers<TransportCalculator>()},
        {"LaunchVoucherPrint", offers<LaunchVoucherPrint>()},
        {"SplitVatWindow", offers<SplitVatWindow>()},
        {"SplitVatRegister", offers<SplitVatRegister>()},
        {"DiscountDialog", offers<DiscountDialog>()},
        {"DeliveryDetailsDialog", offers<DeliveryDetailsDialog>()},
        {"StockOfferWindow", offers<StockOfferWindow>()},
        {"DocumentLocalPrint", offers<DocumentLocalPrint>()},
        {"EInvoiceUpload", offers<EInvoiceUpload>()},
        {"EdiTransmission", offers<EdiTransmission>()},
        {"SubKindPickWindow", offers<SubKindPickWindow>()},
    };
    return t;
}

class WindowContracts : public test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        ts.session.configureAll(settings());
        ts.profile().gEmitent = "QIR";
    }
    void TearDown() override {
        destroyAllForms();
        DbTest::TearDown();
    }
    test::TestSession ts;
    test::FakeDialogs dialogs;
};

TEST_F(WindowContracts, EveryWindowLookedUpForAContractIsRegisteredAndOffersIt) {
    const std::vector<Lookup> lookups = contractLookups();
    // the scan reads the calls, also those whose name is held by a variable
    const auto found = [&](const QString& contract, const QString& window) {
        return std::any_of(lookups.begin(), lookups.end(),
                           [&](const Lookup& l) { return l.contract == contract && l.window == window; });
    };
    ASSERT_TRUE(found("StockPickWindow", win::TfrmStoc_curent_map));
    ASSERT_TRUE(found("DocumentEditorWindow", win::TfrmAVZ_C_));   // cls = tip == "AVZ_C" ? ...
    ASSERT_TRUE(found("StockOfferWindow", win::TfrmOfertaStocFIFO_Pg));

    QStringList wrong;
    QSet<QString> seen;
    for (const Lookup& l : lookups) {
        const QString pair = l.contract + " " + l.window;
        if (seen.contains(pair)) continue;
        seen.insert(pair);
        const auto c = contracts().find(l.contract);
        if (c == contracts().end()) {
            wrong << l.where + ": contract " + l.contract + " is not in this test's table";
            continue;
        }
        if (!WindowRegistry::has(l.window)) {
            wrong << l.where + ": " + l.window + " is not registered (" + l.contract + ")";
            continue;
        }
        Form* w = WindowRegistry::instance(l.window);
        if (!w || !c->second(*w)) wrong << l.where + ": " + l.window + " does not offer " + l.contract;
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join('\n').toStdString();
}

} // namespace
