// Windows hand each other values, never datasets: no window contract (an
// abstract interface a window derives from next to Form) takes or returns a
// Dataset or carries one in a struct, and no source reaches a registered
// window's datasets through the registry (`form<TfrmX>().header()`,
// `.lines()`, `.dsX`). A dataset belongs to the window that opened it.
#include "qir_paths.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// A pure virtual function whose signature names Dataset (it may span lines).
const QRegularExpression kDatasetInContract(QStringLiteral(R"(virtual[^;{}]*\bDataset\b[^;{}]*=\s*0\s*;)"));
// A public struct member that is a reference to a dataset (a class's own
// private reference, "m_list", is its business).
const QRegularExpression kDatasetReferenceMember(QStringLiteral(R"((?m)^\s*Dataset\s*&\s*(?!m_)\w+\s*;)"));
// Another window's datasets reached through the window registry.
const QRegularExpression
    kRegistryDataset(QStringLiteral(R"(form<\s*\w+\s*>\(\)\s*(\.|->)\s*(header\(\)|lines\(\)|ds\w*\b))"));
// A registered window held by a name ("auto& t = form<TfrmX>();").
const QRegularExpression
    kHeldWindow(QStringLiteral(R"((?:auto|\w+)\s*&\s*(\w+)\s*=\s*(?:form|existingForm)<\s*(\w+)\s*>\(\))"));
// The first line of a function defined at namespace level: a member defined
// outside its class names the class ("... TfrmX::name("), a free function none.
const QRegularExpression
    kFunctionStart(QStringLiteral(R"((?m)^(?=[^\s}/#])[^\n;={]*?\b(?:(\w+)::)?~?\w+\s*\([^;\n]*$)"));

int lineOf(const QString& text, qsizetype offset) { return int(text.left(offset).count(QLatin1Char('\n'))) + 1; }

QStringList matches(const QRegularExpression& re, const QStringList& filters) {
    QStringList out;
    const QDir root(QStringLiteral(QIR_SOURCE_DIR));
    QDirIterator it(root.filePath(QStringLiteral("src")), filters, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // the data layer defines datasets; it holds no windows
        if (root.relativeFilePath(path).startsWith(QLatin1String("src/core/"))) continue;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            out << path + QStringLiteral(": unreadable");
            continue;
        }
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = re.globalMatch(text); m.hasNext();) {
            const auto hit = m.next();
            out << root.relativeFilePath(path) + ":" + QString::number(lineOf(text, hit.capturedStart())) + ": " +
                       hit.captured(0).simplified();
        }
    }
    return out;
}

// The datasets of a window held by a name, read in the rest of the function
// that holds it, unless that function is the window's own member.
QStringList heldWindowDatasets(const QString& path, const QString& text) {
    QStringList out;
    for (auto m = kHeldWindow.globalMatch(text); m.hasNext();) {
        const auto held = m.next();
        const QString name = held.captured(1), cls = held.captured(2);
        QString owner;
        for (auto d = kFunctionStart.globalMatch(text.left(held.capturedStart())); d.hasNext();)
            owner = d.next().captured(1);
        if (owner == cls) continue;
        qsizetype end = text.indexOf(QStringLiteral("\n}"), held.capturedEnd());
        if (end < 0) end = text.size();
        const QString body = text.mid(held.capturedEnd(), end - held.capturedEnd());
        const QRegularExpression use(QStringLiteral(R"(\b%1\s*(\.|->)\s*(header\(\)|lines\(\)|ds\w*\b))").arg(name));
        for (auto u = use.globalMatch(body); u.hasNext();) {
            const auto hit = u.next();
            out << path + ":" + QString::number(lineOf(text, held.capturedEnd() + hit.capturedStart())) + ": " + cls +
                       " " + hit.captured(0);
        }
    }
    return out;
}

QStringList heldWindowDatasetsInSources() {
    QStringList out;
    const QDir root(QStringLiteral(QIR_SOURCE_DIR));
    QDirIterator it(root.filePath(QStringLiteral("src")), {QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            out << path + QStringLiteral(": unreadable");
            continue;
        }
        out << heldWindowDatasets(root.relativeFilePath(path), QString::fromUtf8(f.readAll()));
    }
    return out;
}

TEST(WindowDatasets, NoContractHandsOverADataset) {
    const QStringList headers{QStringLiteral("*.h")};
    const QStringList found = matches(kDatasetInContract, headers) + matches(kDatasetReferenceMember, headers);
    EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();
}

TEST(WindowDatasets, NoSourceReadsAnotherWindowsDatasetsThroughTheRegistry) {
    const QStringList found =
        matches(kRegistryDataset, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}) + heldWindowDatasetsInSources();
    EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();
}

TEST(WindowDatasets, AHeldWindowsDatasetsAreSeenOutsideItsOwnMembers) {
    const QString caller = QStringLiteral("void TfrmNIR::print() {\n"
                                          "    auto& t = form<TfrmAlegeTipizat>();\n"
                                          "    if (t.showModal() == QDialog::Accepted) use(t.dsTipizat.value(f));\n"
                                          "}\n");
    EXPECT_EQ(heldWindowDatasets(QStringLiteral("a.cpp"), caller).size(), 1);
    const QString own = QStringLiteral("std::optional<TipizatAles> TfrmAlegeTipizat::alegeTipizat(const QString& t) {\n"
                                       "    TfrmAlegeTipizat& f = form<TfrmAlegeTipizat>();\n"
                                       "    return f.dsTipizat.isEmpty() ? std::nullopt : f.randCurent();\n"
                                       "}\n");
    EXPECT_TRUE(heldWindowDatasets(QStringLiteral("b.cpp"), own).isEmpty());
    // a free function after the window's own members is not one of them
    EXPECT_EQ(
        heldWindowDatasets(QStringLiteral("d.cpp"), own + QStringLiteral("void generate(TDocEditorWindow& w) {\n"
                                                                         "    auto& f = form<TfrmAlegeTipizat>();\n"
                                                                         "    if (!f.dsTipizat.isEmpty()) return;\n"
                                                                         "}\n"))
            .size(),
        1);
    const QString typed = QStringLiteral("void TfrmNIR::print() {\n"
                                         "    auto& t = form<TfrmAlegeTipizat>();\n"
                                         "    t.showDocument(k);\n"
                                         "}\n"
                                         "void TfrmNIR::other(Dataset& ds) { ds.open(); }\n");
    EXPECT_TRUE(heldWindowDatasets(QStringLiteral("c.cpp"), typed).isEmpty());
}

TEST(WindowDatasets, TheScansSeeWhatTheyLookFor) {
    struct Case {
        const QRegularExpression& re;
        const char* text;
        bool hit;
    };
    const Case cases[] = {
        {kDatasetInContract, "    virtual void offerDocument(Dataset& header, bool sameDay) = 0;", true},
        {kDatasetInContract, "    virtual Dataset& cardRow() = 0;", true},
        {kDatasetInContract, "    virtual bool editDiscount(const QString& a,\n        Dataset& doc) = 0;", true},
        {kDatasetInContract, "    virtual std::optional<Decimal> editDiscount(const Decimal& initial) = 0;", false},
        {kDatasetInContract, "    Dataset& header() { return *m_header; }", false},
        {kDatasetReferenceMember, "struct WorkPlanDatasets {\n    Dataset& dsUP;\n};", true},
        {kDatasetReferenceMember, "    Dataset* m_ds = nullptr;", false},
        {kDatasetReferenceMember, "    Dataset& m_list;", false},
        {kRegistryDataset, "m_ds = new Dataset(form<TfrmNIR>().header().connection());", true},
        {kRegistryDataset, "const Value p = form<TfrmArticol>().dsArticol.value(f);", true},
        {kRegistryDataset, "form<TfrmNIR>().showDocument(k);", false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.re.match(QString::fromLatin1(c.text)).hasMatch(), c.hit) << c.text;
}

} // namespace
