// Windows hand each other values, never datasets: no window contract (an
// abstract interface a window derives from next to Form) takes or returns a
// Dataset or carries one in a struct, and no source reaches a registered
// window's datasets through the registry (`form<TfrmX>().header()`,
// `.lines()`, `.dsX`). A dataset belongs to the window that opened it.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// A pure virtual function whose signature names Dataset (it may span lines).
const QRegularExpression kDatasetInContract(QStringLiteral(R"(virtual[^;{}]*\bDataset\b[^;{}]*=\s*0\s*;)"));
// A struct member that is a reference to a dataset.
const QRegularExpression kDatasetReferenceMember(QStringLiteral(R"((?m)^\s*Dataset\s*&\s*\w+\s*;)"));
// Another window's datasets reached through the window registry.
const QRegularExpression kRegistryDataset(
    QStringLiteral(R"(form<\s*\w+\s*>\(\)\s*(\.|->)\s*(header\(\)|lines\(\)|ds\w*\b))"));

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

TEST(WindowDatasets, NoContractHandsOverADataset) {
    const QStringList headers{QStringLiteral("*.h")};
    const QStringList found = matches(kDatasetInContract, headers) + matches(kDatasetReferenceMember, headers);
    EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();
}

TEST(WindowDatasets, NoSourceReadsAnotherWindowsDatasetsThroughTheRegistry) {
    const QStringList found = matches(kRegistryDataset, {QStringLiteral("*.cpp"), QStringLiteral("*.h")});
    EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();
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
        {kRegistryDataset, "m_ds = new Dataset(form<TfrmNIR>().header().connection());", true},
        {kRegistryDataset, "const Value p = form<TfrmArticol>().dsArticol.value(f);", true},
        {kRegistryDataset, "form<TfrmNIR>().showDocument(k);", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.re.match(QString::fromLatin1(c.text)).hasMatch(), c.hit) << c.text;
}

} // namespace
