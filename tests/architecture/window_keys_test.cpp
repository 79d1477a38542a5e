// The one door between windows, as rules:
// - every key of the catalogue resolves: a window of this version is
//   registered, made through the registry and offers every contract of its
//   key; a pending window is not registered (a window that arrived is
//   declared a window of this version);
// - no source names a window by a string outside the menu's dispatch table;
// - the older ways of handing a document or a partner to another window
//   (synchronisation fields, a partner set on a list) appear nowhere;
// - the framework has one picker type.
// Each scan is first shown a text it must flag, so that a scan that sees
// nothing cannot pass.
#include "app/door/WindowKeys.h"
#include "app/door/WindowRegistry.h"
#include "qir_paths.h"
#include "support/FakeDialogs.h"
#include "support/TestDb.h"
#include "support/TestSession.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

using namespace qir;

namespace {

// The text without its comments, the lines kept in place.
QString withoutComments(const QString& text) {
    static const QRegularExpression line(QStringLiteral(R"(//[^\n]*)"));
    static const QRegularExpression block(QStringLiteral(R"(/\*.*?\*/)"),
                                          QRegularExpression::DotMatchesEverythingOption);
    QString t = text;
    t.replace(block, QString());
    t.replace(line, QString());
    return t;
}

int lineOf(const QString& text, qsizetype offset) { return int(text.left(offset).count(QLatin1Char('\n'))) + 1; }

// Where `pattern` occurs in `text` (named `where`), as "where:line: match".
QStringList hits(const QString& text, const QRegularExpression& pattern, const QString& where) {
    QStringList out;
    const QString code = withoutComments(text);
    for (auto m = pattern.globalMatch(code); m.hasNext();) {
        const auto hit = m.next();
        out << QStringLiteral("%1:%2: %3").arg(where).arg(lineOf(code, hit.capturedStart())).arg(hit.captured(0));
    }
    return out;
}

// Every C++ source of src/ (relative path, text), but the files `except`.
void forEachSource(const QStringList& except, const std::function<void(const QString&, const QString&)>& f) {
    const QDir root(QStringLiteral(QIR_SOURCE_DIR));
    QDirIterator it(root.filePath(QStringLiteral("src")), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = root.relativeFilePath(path);
        if (except.contains(rel)) continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << rel.toStdString() << ": unreadable";
            continue;
        }
        f(rel, QString::fromUtf8(file.readAll()));
    }
}

const QRegularExpression& windowNameAsText() {
    static const QRegularExpression r(QStringLiteral(R"re("Tfrm\w*")re"));
    return r;
}

const QRegularExpression& olderHandOvers() {
    static const QRegularExpression r(
        QStringLiteral(R"(\b(SyncDataDoc|SyncNrDoc|vDataDoc|vTipDoc|vNrDoc)\b|\bsetPartener\s*\()"));
    return r;
}

// Types of the framework that choose a row for a caller: only the door's.
const QRegularExpression& pickerTypes() {
    static const QRegularExpression r(QStringLiteral(R"(\b(?:struct|class)\s+(\w*Pick\w*)\b(?!\s*;))"));
    return r;
}
const QStringList& doorPickTypes() {
    static const QStringList t = {"PickList", "PickParams", "PickedRow", "PickRequest", "PickCopy", "Picker"};
    return t;
}

class WindowKeys : public test::DbTest {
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

// Every key resolves, in parts (keys dealt out in turn), so that each part
// opens a share of the windows and finishes well inside a test's limit on a
// slow machine.
constexpr int kKeyParts = 4;

class WindowKeysPart : public WindowKeys, public ::testing::WithParamInterface<int> {};

TEST_P(WindowKeysPart, EveryKeyResolvesToAWindowOfferingItsContracts) {
    QStringList wrong;
    int i = 0, tried = 0;
    for (const WindowKeyInfo& k : allWindowKeys()) {
        if (i++ % kKeyParts != GetParam()) continue;
        ++tried;
        const QString name = QString::fromLatin1(k.name);
        if (k.pending) {
            if (WindowRegistry::has(name)) wrong << name + ": registered, but its key is still QIR_PENDING";
            continue;
        }
        if (!WindowRegistry::has(name)) {
            wrong << name + ": a window of this version, not registered";
            continue;
        }
        Form* w = WindowRegistry::instance(name);
        if (!w)
            wrong << name + ": the registry made nothing";
        else if (!k.offersContracts(*w))
            wrong << name + ": does not offer every contract of its key";
    }
    EXPECT_GT(tried, 0);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Part, WindowKeysPart, ::testing::Range(0, kKeyParts));

TEST_F(WindowKeys, TheKeysAreManyAndTheWindowsStillToComeFew) {
    ASSERT_GT(allWindowKeys().size(), 300u);
    int pending = 0;
    for (const WindowKeyInfo& k : allWindowKeys()) pending += k.pending ? 1 : 0;
    EXPECT_LT(pending, 60);
}

TEST_F(WindowKeys, EveryRegisteredWindowHasAKey) {
    QStringList keys;
    for (const WindowKeyInfo& k : allWindowKeys()) keys << QString::fromLatin1(k.name);
    QStringList missing;
    for (const QString& n : WindowRegistry::names())
        if (!keys.contains(n)) missing << n;
    EXPECT_TRUE(missing.isEmpty()) << missing.join('\n').toStdString();
}

TEST(WindowDoor, NoWindowIsNamedByAStringOutsideTheMenuTable) {
    // the scan flags what it forbids
    ASSERT_EQ(
        hits(R"(contractOf<X>(QStringLiteral("TfrmMoneda")); g("TfrmUm"); f("frmAvz_C_");)", windowNameAsText(), "t")
            .size(),
        2);
    ASSERT_TRUE(hits(R"(// "TfrmMoneda" in a comment)", windowNameAsText(), "t").isEmpty());

    QStringList found;
    // the menu's dispatch table is data: the entries the operator sees
    forEachSource({QStringLiteral("src/app/windows/FrmMenuProductie.cpp")},
                  [&](const QString& rel, const QString& text) { found << hits(text, windowNameAsText(), rel); });
    EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();
}

TEST(WindowDoor, NoOlderHandOverOfADocumentOrAPartner) {
    ASSERT_EQ(hits("ed.SyncDataDoc = d; e->vNrDoc = n; l.setPartener (p);", olderHandOvers(), "t").size(), 3);
    QStringList found;
    forEachSource({}, [&](const QString& rel, const QString& text) { found << hits(text, olderHandOvers(), rel); });
    EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();
}

TEST(WindowDoor, TheFrameworkHasOnePickerType) {
    ASSERT_EQ(hits("struct CodeListPicker {\nclass Picker;\nstruct DocPickSource {", pickerTypes(), "t").size(), 2);
    QStringList found;
    forEachSource({}, [&](const QString& rel, const QString& text) {
        if (!rel.startsWith(QLatin1String("src/app/"))) return;
        for (const QString& h : hits(text, pickerTypes(), rel)) {
            const QString type = pickerTypes().match(h.section(QLatin1String(": "), 1)).captured(1);
            if (!doorPickTypes().contains(type)) found << h;
        }
    });
    EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();
}

// A "..." of a grid is a declared picker run by its family (code lists,
// document editors, the grids of a plain window): a column's button wired
// by hand to a callback is refused, but in the windows listed here, still
// wired that way.
const QRegularExpression& bareColumnButton() {
    static const QRegularExpression r(QStringLiteral(R"(\bonButton\s*=(?!=)|\bcolumnButton\s*\()"));
    return r;
}

TEST(WindowDoor, AGridButtonIsADeclaredPicker) {
    ASSERT_EQ(hits("c->onButton = [this](grid::GridView&, int) {};\ncolumnButton(g, f, cb);\nif (c.onButton == x) {}",
                   bareColumnButton(), "t")
                  .size(),
              2);
    const QStringList runners = {"src/app/families/CodeListWindow.cpp", "src/app/families/DocEditorWindow.cpp",
                                 "src/app/families/FormGrid.cpp"};
    const QStringList byHand = {"src/invoices/FacturaDetalii.cpp",
                                "src/invoices/FacturaWindows.cpp",
                                "src/delivery/AvzContare.cpp",
                                "src/orders/FrmContinut_Doc.cpp",
                                "src/production/plan/FrmUP.cpp",
                                "src/production/service/FrmServiceAlegeri.cpp",
                                "src/production/service/FrmServiceNomenclatoare.cpp",
                                "src/production/service/FrmProdReparatiiInService.cpp",
                                "src/masterdata/orders/FrmToDoListAgTurismRezervare.cpp",
                                "src/masterdata/orders/FrmCom_int.cpp",
                                "src/masterdata/articles/FrmArticol.cpp",
                                "src/masterdata/codelists/CodeLists.cpp",
                                "src/masterdata/partners/PartnerListWindows.cpp",
                                "src/stock/FrmBonConsumContare.cpp"};
    QStringList found;
    forEachSource(runners + byHand, [&](const QString& rel, const QString& text) {
        if (rel.startsWith(QLatin1String("src/core/"))) return;
        found << hits(text, bareColumnButton(), rel);
    });
    EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();
    // the production windows declare theirs
    const QDir root(QStringLiteral(QIR_SOURCE_DIR));
    for (const char* rel :
         {"src/production/FrmNecesar.cpp", "src/production/FrmLansare.cpp", "src/production/FrmStructuri.cpp",
          "src/production/service/FrmAparateContor.cpp", "src/production/service/FrmPVD.cpp"}) {
        QFile f(root.filePath(QString::fromLatin1(rel)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << rel;
        EXPECT_TRUE(withoutComments(QString::fromUtf8(f.readAll())).contains(QLatin1String("new FormGridButtons(")))
            << rel;
    }
}

} // namespace
