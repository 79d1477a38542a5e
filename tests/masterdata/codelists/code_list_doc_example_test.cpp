// The code-list example of docs/reference/window-families.md ("Code lists"), as a reader
// copies it: a builder named spec() beside the window's constructor. The base
// has no member of that name, so the constructor calls the builder and the
// window is built from it.
#include "core/Value.h"
#include "app/families/CodeListWindow.h"
#include "support/TestDb.h"
#include "support/TestSession.h"
#include <gtest/gtest.h>

namespace qir {

class TfrmExempluGarantie : public TCodeListWindow {
public:
    explicit TfrmExempluGarantie(QWidget* parent = nullptr);
};

static CodeListSpec spec() {
    CodeListSpec s("frmTip_Garantie", "Tip garantie", "Tip_Garantie", "tip_garantie", {"tip_garantie"});
    s.columns = {{"tip_garantie", "Tip garantie", 20}, {"discontinued", "Inactiv"}};
    s.newRow = {{"discontinued", Value(false)}};
    return s;
}
TfrmExempluGarantie::TfrmExempluGarantie(QWidget* parent) : TCodeListWindow(spec(), parent) {}

} // namespace qir

using namespace qir;

namespace {
class CodeListDocExample : public test::DbTest {
protected:
    test::TestSession ts;
    void SetUp() override {
        DbTest::SetUp();
        ts.session.pgConn.configure(settings());
        ts.session.pgConnGrid.configure(settings());
    }
    void TearDown() override {
        ts.session.closeAll();
        DbTest::TearDown();
    }
};
} // namespace

TEST_F(CodeListDocExample, TheDocumentedWindowIsBuiltFromItsOwnBuilder) {
    TfrmExempluGarantie w;
    EXPECT_EQ(w.codeListSpec().table, "tip_garantie");
    EXPECT_EQ(w.codeListSpec().key, QStringList{"tip_garantie"});
    EXPECT_EQ(w.windowTitle(), "Tip garantie");
    w.showForm();
    EXPECT_TRUE(w.ds().isActive());
    EXPECT_GT(w.ds().recordCount(), 0);
}
