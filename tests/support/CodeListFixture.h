#pragma once
// The fixture of the code-list window tests, over the database fixture: the
// session on the test's database (pgConn and pgConnGrid; a test configures
// more connections and the operator's profile in its own SetUp), and the
// windows destroyed before the database fixture ends.
#include "app/families/CodeListWindow.h"
#include "core/Window.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "support/TestDb.h"
#include "support/TestSession.h"
#include <QStringList>

namespace qir::test {

class CodeListDbTest : public DbTest {
protected:
    TestSession ts; // first: outlives the windows
    void SetUp() override {
        DbTest::SetUp();
        ts.session.pgConn.configure(settings());
        ts.session.pgConnGrid.configure(settings());
    }
    void TearDown() override {
        Form::setModalHandler(nullptr);
        destroyAllForms();
        ts.session.closeAll();
        DbTest::TearDown();
    }
    // Values of a field over the rows the grid shows, in the grid's order.
    static QStringList shown(TCodeListWindow& w, const QString& field) {
        QStringList out;
        const int col = w.ds().fieldIndex(field);
        for (int r = 0; r < w.grid().rowCount(); ++r) out << w.ds().valueAt(w.grid().datasetRow(r), col).asString();
        return out;
    }
};

} // namespace qir::test
