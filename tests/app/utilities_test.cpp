// The shared utility routines: edge cases as tables.
#include "app/services/Utilities.h"
#include "core/Dataset.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using namespace qir;

// A text with n delimiters gives n + 1 fields: "a;;b;" has three and yields four, the last one
// empty, and an empty text yields one empty field. NUL characters are dropped, so "a", NUL, "b;c"
// splits into "ab" and "c".
TEST(UtilitiesTest, SplitStringKeepsEmptyFields) {
    // The NUL is appended as a QChar because a QString built from a plain literal would end at an
    // embedded one.
    const QChar nul(u'\0');
    const QList<std::tuple<QString, QChar, QStringList>> cases{
        {"a;;b;", u';', {"a", "", "b", ""}},
        {"", u';', {""}},
        {";", u';', {"", ""}},
        {"abc", u';', {"abc"}},
        {"1\t2\t3", u'\t', {"1", "2", "3"}},
        {QString("a") + nul + "b;c", u';', {"ab", "c"}},
        {"x;y", u',', {"x;y"}},
    };
    for (const auto& [text, delim, expected] : cases)
        EXPECT_EQ(fncSplitString(text, delim), expected) << text.toStdString();
}

// A star stands for any run of characters, even an empty one, and a question mark for exactly one,
// so "?*?" needs at least two characters and rejects "A". Case counts. Empty text matches an empty
// pattern and a single star, but not "**".
TEST(UtilitiesTest, WildcardMatch) {
    const QList<std::tuple<QString, QString, bool>> cases{
        {"ABC", "A*", true},   {"ABC", "A?C", true},   {"ABC", "*C", true},  {"ABC", "AB", false},
        {"", "*", true},       {"", "**", false},      {"", "", true},       {"A", "", false},
        {"ABC", "ABC", true},  {"ABC", "abc", false},  {"ABC", "*", true},   {"ABC", "A*B*C", true},
        {"ABC", "A*D", false}, {"ABC", "????", false}, {"ABC", "???", true}, {"AXBXC", "A*X*C", true},
        {"A", "A*", true},     {"AB", "*B*", true},    {"ABC", "?*?", true}, {"A", "?*?", false},
    };
    for (const auto& [text, pattern, expected] : cases)
        EXPECT_EQ(fncWildcardMatch(text, pattern), expected) << text.toStdString() << " ~ " << pattern.toStdString();
    // many stars against a long text answer at once
    EXPECT_FALSE(fncWildcardMatch(QString(200, u'A'), QString(30, u'*') + "B"));
}

// Red lands in the lowest byte and blue in the highest: "102030" gives 16 + 32 * 256 + 48 * 65536
// = 3153936. Five digits are accepted, with the last one as the whole blue value, while four leave
// blue empty and throw.
TEST(UtilitiesTest, HexToColorUsesTheRedGreenBlueLayout) {
    const QList<std::pair<QString, int>> cases{
        {"FF0000", 255},
        {"00FF00", 65280},
        {"0000FF", 16711680},
        {"ffffff", 16777215},
        {"000000", 0},
        {"102030", 0x10 + 0x20 * 256 + 0x30 * 65536},
        {"12345", 0x12 + 0x34 * 256 + 0x5 * 65536}, // a short last pair is read as it is
    };
    for (const auto& [hex, value] : cases) EXPECT_EQ(fncHexToColor(hex), value) << hex.toStdString();
    // Several of these have six characters but hold a sign, a prefix or a space. A lenient number
    // parser would take the pair "-1" or " 4", so the digits themselves have to be checked.
    for (const QString bad : {"GG0000", "1234", "", "-10000", "0x1234", "12 456"})
        EXPECT_THROW(fncHexToColor(bad), std::invalid_argument) << bad.toStdString();
}

// Each apostrophe is doubled, including those already in pairs, so applying the function twice
// doubles them again. Double quotes pass through.
TEST(UtilitiesTest, DubleazaApostrof) {
    const QList<std::pair<QString, QString>> cases{
        {"fara ghilimele", "fara ghilimele"}, {"O'Brien", "O''Brien"}, {"''", "''''"}, {"", ""}, {"a\"b", "a\"b"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(fncDubleazaApostrof(in), out);
}

// The two flags in each adapter are up and loopback. An adapter that is down, or whose address is
// empty or all zeros, is passed over and the search goes on to the next; with none left the result
// is an empty string.
TEST(UtilitiesTest, MacAddressOfTheFirstRealAdapter) {
    // The explicit length is required because the first byte is zero and would otherwise end the
    // array at once.
    const QByteArray mac("\x00\x1A\x2b\xC3\xd4\xE5", 6);
    const QByteArray zero(6, '\0');
    struct Case {
        QList<NetworkAdapter> adapters;
        QString expected;
    };
    const QList<Case> cases{
        {{}, ""},
        {{{"lo", zero, true, true}}, ""},
        {{{"lo", zero, true, true}, {"eth0", mac, true, false}}, "00-1A-2B-C3-D4-E5"},
        {{{"eth0", mac, false, false}}, ""}, // down
        {{{"tun0", QByteArray(), true, false}, {"eth1", mac, true, false}}, "00-1A-2B-C3-D4-E5"},
        {{{"dummy", zero, true, false}}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(pickMacAddress(c.adapters), c.expected);
    // The result depends on the machine running the test, so an empty string is accepted as well
    // as six upper-case pairs joined by dashes.
    const QString actual = fncGetMacAddress();
    EXPECT_TRUE(actual.isEmpty() || QRegularExpression("^([0-9A-F]{2}-){5}[0-9A-F]{2}$").match(actual).hasMatch())
        << actual.toStdString();
}

namespace {

// The picture loader takes an article code and reads QIR_JPG/<code>.JPG relative to the current
// directory. The fixture therefore moves the process into a temporary directory and puts it back
// afterwards, since that setting is shared by the whole process.
class ArticlePictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        m_oldCwd = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
        ASSERT_TRUE(QDir().mkpath("QIR_JPG"));
        label = new QLabel(&window);
        label->setObjectName("dspImage");
        // The 3 by 3 marker differs in size from the test pictures, so checking the size is enough
        // to tell whether a load replaced it.
        QPixmap marker(3, 3);
        marker.fill(Qt::blue);
        label->setPixmap(marker);
    }
    // Runs before the members are destroyed, so the process has left the temporary directory by
    // the time QTemporaryDir removes it.
    void TearDown() override { QDir::setCurrent(m_oldCwd); }
    void writeFile(const QString& name, const QByteArray& bytes) {
        QFile f(QDir("QIR_JPG").filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Uses EXPECT_TRUE because the ASSERT macros return without a value and cannot stand in a
    // function that returns one.
    static QByteArray jpegOf(const QImage& img) {
        QByteArray out;
        QBuffer buf(&out);
        buf.open(QIODevice::WriteOnly);
        EXPECT_TRUE(img.save(&buf, "JPG", 95));
        return out;
    }

    QTemporaryDir dir;
    QWidget window;
    QLabel* label = nullptr;

private:
    QString m_oldCwd;
};

} // namespace

TEST_F(ArticlePictureTest, LoadsTheJpegIntoThePictureControl) {
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(QColor(200, 30, 40));
    writeFile("ART1.JPG", jpegOf(img));
    EXPECT_EQ(fncIncarcaImagineArticol("ART1", &window), "");
    const QImage shown = label->pixmap().toImage();
    EXPECT_EQ(shown.size(), QSize(40, 30));
    const QColor c = shown.pixelColor(20, 15);
    // JPEG is lossy, so the colour is compared within 8 steps per channel, at a point in the
    // middle of the picture.
    EXPECT_NEAR(c.red(), 200, 8);
    EXPECT_NEAR(c.green(), 30, 8);
    EXPECT_NEAR(c.blue(), 40, 8);

    // A grey JPEG has one component instead of three and must decode too.
    QImage grey(8, 8, QImage::Format_Grayscale8);
    grey.fill(128);
    EXPECT_FALSE(decodeJpeg(jpegOf(grey)).isNull());
}

TEST_F(ArticlePictureTest, FailuresLeaveThePictureAlone) {
    writeFile("BAD.JPG", "this is no picture");
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray cut = jpegOf(img);
    cut.truncate(cut.size() / 3);
    writeFile("CUT.JPG", cut);
    // PNG bytes under a JPG name: the content decides, not the extension.
    writeFile("PNG.JPG", [&] {
        QByteArray out;
        QBuffer b(&out);
        b.open(QIODevice::WriteOnly);
        img.save(&b, "PNG");
        return out;
    }());
    const QList<std::pair<QString, QString>> cases{
        {"LIPSA", "Fisierul nu exista"},
        {"BAD", "Fisierul imagine nu poate fi citi de pe disk"},
        {"PNG", "Fisierul imagine nu poate fi citi de pe disk"},
    };
    for (const auto& [code, text] : cases) {
        EXPECT_EQ(fncIncarcaImagineArticol(code, &window), text) << code.toStdString();
        EXPECT_EQ(label->pixmap().size(), QSize(3, 3)) << "picture changed for " << code.toStdString();
    }
    // a truncated file decodes what is there (libjpeg fills the rest) or fails cleanly
    const QString cutResult = fncIncarcaImagineArticol("CUT", &window);
    // This case stays out of the loop above because a partial decode may replace the marker, and
    // the size check there would then fail.
    EXPECT_TRUE(cutResult.isEmpty() || cutResult == "Fisierul imagine nu poate fi citi de pe disk");
    // a window without the picture control
    QWidget other;
    // The file itself is good, so the error comes from the window having no picture control; it
    // shares the message for unreadable files.
    writeFile("OK.JPG", jpegOf(img));
    EXPECT_EQ(fncIncarcaImagineArticol("OK", &other), "Fisierul imagine nu poate fi citi de pe disk");
}

namespace {
// Builds a dataset in memory, with no database behind it. The line numbers 1 and 5 leave a gap, so
// that "highest plus one" (6) and "count plus one" (3) give different answers.
std::unique_ptr<Dataset> makeLines() {
    auto owned = std::make_unique<Dataset>();
    Dataset& ds = *owned;
    ds.addField("scv", FieldType::Int);
    ds.addField("articol", FieldType::Text);
    ds.addField("cant", FieldType::Decimal);
    ds.addField("data_ins", FieldType::Date);
    ds.open();
    const QList<std::tuple<int, QString, QString>> rows{{1, "SURUB M6", "10"}, {5, "PIULITA", "2.5"}};
    for (const auto& [scv, art, cant] : rows) {
        ds.append();
        ds.setValue("scv", scv);
        ds.setValue("articol", art);
        ds.setValue("cant", Decimal::parse(cant));
        ds.setValue("data_ins", QDate(2024, 1, 1));
        ds.post();
    }
    return owned;
}
} // namespace

TEST(DuplicaInregistrareTest, PgCopiesWritableFieldsAndNumbersAfterTheHighestLine) {
    auto owned = makeLines();
    Dataset& ds = *owned;
    // Set after the rows are filled, because makeLines itself writes data_ins.
    ds.setReadOnly("data_ins");
    ds.first();
    DuplicaInregistrarePg(ds);
    EXPECT_EQ(ds.state(), DsState::Insert);
    EXPECT_EQ(ds.asString("articol"), "SURUB M6");
    EXPECT_EQ(ds.asDecimal("cant"), Decimal::parse("10"));
    EXPECT_TRUE(ds.isNull("data_ins")) << "read-only fields are skipped";
    EXPECT_EQ(ds.asInt("scv"), 6) << "after the highest line (5), not the count (2)";
    ds.post();
    EXPECT_EQ(ds.recordCount(), 3);

    // Without an scv field there is nothing to number, and the copy must still go through.
    Dataset noScv;
    noScv.addField("cod", FieldType::Text);
    noScv.open();
    noScv.append();
    noScv.setValue("cod", "X");
    noScv.post();
    DuplicaInregistrarePg(noScv);
    EXPECT_EQ(noScv.asString("cod"), "X");
}

TEST(DuplicaInregistrareTest, AdoCopiesEveryFieldAndFailsOnReadOnly) {
    auto owned = makeLines();
    Dataset& ds = *owned;
    ds.last();
    DuplicaInregistrareADO(ds);
    EXPECT_EQ(ds.state(), DsState::Insert);
    EXPECT_EQ(ds.asInt("scv"), 5);
    EXPECT_EQ(ds.asString("articol"), "PIULITA");
    EXPECT_EQ(ds.asDate("data_ins"), QDate(2024, 1, 1));
    // Drops the unposted copy, so the second call starts again from a stored record.
    ds.cancel();

    ds.setReadOnly("data_ins");
    EXPECT_ANY_THROW(DuplicaInregistrareADO(ds));
}
