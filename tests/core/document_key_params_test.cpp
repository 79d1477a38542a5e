/*
 * Checks that a document's key (date, type, number) becomes three named statement parameters,
 * whichever spelling of the names a statement uses. The key can be returned as a new parameter set
 * or bound straight onto a target, and both routes must give the same result. The key's source and
 * the target may be other types than the usual ones, as long as they have the expected members.
 */
#include "core/DocumentKeyParams.h"
#include "core/Dataset.h"
#include <gtest/gtest.h>

using namespace qir;

namespace {

const DocumentKey kKey{QDate(2024, 3, 15), QStringLiteral("AVZ_C"), QStringLiteral("A-17")};

// A key carried by another structure (a line reference), not a DocumentKey.
struct LineRef {
    QDate dataDoc;
    QString tipDoc, nrDoc;
    int scv = 0;
};

// Records what a window-like target is given, in order.
struct Recorder {
    QList<QPair<QString, Value>> set;
    // Having this method is enough for bindDocumentKey() to accept a target, so a Dataset is not
    // required.
    void setParam(const QString& name, const Value& v) { set.append({name, v}); }
};

struct NamesCase {
    DocumentKeyNames names;
    const char* date;
    const char* type;
    const char* number;
};

class DocumentKeyNamesTest : public ::testing::TestWithParam<NamesCase> {};

} // namespace

TEST_P(DocumentKeyNamesTest, TheKeyGoesUnderTheStatementsOwnNames) {
    const NamesCase& c = GetParam();
    const Params p = keyParams(kKey, c.names);
    // The exact count shows that no parameter is added under another spelling.
    ASSERT_EQ(p.size(), 3);
    EXPECT_EQ(p.value(c.date).asDate(), kKey.dataDoc);
    EXPECT_EQ(p.value(c.type).asString(), kKey.tipDoc);
    EXPECT_EQ(p.value(c.number).asString(), kKey.nrDoc);

    Dataset ds; // a memory dataset keeps its parameters like any other
    bindDocumentKey(ds, kKey, c.names);
    EXPECT_EQ(ds.params().size(), 3);
    EXPECT_EQ(ds.param(c.date).asDate(), kKey.dataDoc);
    EXPECT_EQ(ds.param(c.type).asString(), kKey.tipDoc);
    EXPECT_EQ(ds.param(c.number).asString(), kKey.nrDoc);
}

INSTANTIATE_TEST_SUITE_P(Spellings, DocumentKeyNamesTest,
                         ::testing::Values(NamesCase{kDocKeyNames, "data_doc", "tip_doc", "nr_doc"},
                                           NamesCase{kShortDocKeyNames, "d", "t", "n"},
                                           NamesCase{kProcDocKeyNames, "pdata_doc", "ptip_doc", "pnr_doc"},
                                           NamesCase{kExportDocKeyNames, "pdatadoc", "ptipdoc", "pnrdoc"}));

TEST(DocumentKeyParams, ALineReferenceBindsAsItsDocumentAndAStatementAddsItsOwnValues) {
    const LineRef line{kKey.dataDoc, kKey.tipDoc, kKey.nrDoc, 4};
    Recorder r;
    bindDocumentKey(r, line);
    // scv is not part of the key, so it is not bound although the source has it. The size is
    // asserted first because the checks below index into the list.
    ASSERT_EQ(r.set.size(), 3);
    EXPECT_EQ(r.set[0].first, QStringLiteral("data_doc"));
    EXPECT_EQ(r.set[0].second.asDate(), kKey.dataDoc);
    EXPECT_EQ(r.set[1].first, QStringLiteral("tip_doc"));
    EXPECT_EQ(r.set[2].first, QStringLiteral("nr_doc"));
    EXPECT_EQ(r.set[2].second.asString(), kKey.nrDoc);

    Params p = keyParams(line);
    // The returned set can be extended: a fourth value joins the key without disturbing it.
    p.set(QStringLiteral("scv"), line.scv);
    EXPECT_EQ(p.size(), 4);
    EXPECT_EQ(p.value(QStringLiteral("scv")).asInt(), 4);
    EXPECT_EQ(p.value(QStringLiteral("nr_doc")).asString(), kKey.nrDoc);
}

// All three parameters are still present for an empty key. The missing date arrives as null, not
// as an absent parameter.
TEST(DocumentKeyParams, ANewDocumentWithoutADateBindsANullDate) {
    const Params p = keyParams(DocumentKey{});
    ASSERT_EQ(p.size(), 3);
    EXPECT_TRUE(p.value(QStringLiteral("data_doc")).isNull());
}
