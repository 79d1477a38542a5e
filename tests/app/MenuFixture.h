#pragma once
// A database test with the data module configured on the test's own
// database, for operator "QIR", as the start-up does it.
#include "app/DataModule.h"
#include "app/FrmMenuProductie.h"
#include "support/TestSession.h"
#include "core/Dialogs.h"
#include "core/Window.h"
#include "support/TestDb.h"
#include <memory>

namespace qir::test {

class MenuDbTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        ts = std::make_unique<TestSession>();
        const ConnectionSettings s = settings();
        dm = std::make_unique<TdmQIR>(ts->session);
        DeploymentSettings dep;
        dep.roleUser = s.user;
        dep.rolePassword = s.password;
        dep.sslMode = s.sslMode;
        dm->configure(s.host, s.port, s.database, QStringLiteral("QIR"), dep);
        profile().gEmitent = QStringLiteral("QIR");
        profile().gBazaDate = s.database;
    }
    void TearDown() override {
        Form::setModalHandler(nullptr);
        CaptionHook::uninstall();
        destroyAllForms();
        dm->closeAll();
        dm.reset();
        ts.reset();
        DbTest::TearDown();
    }
    // The menu window, created as the start-up does it.
    TfrmMenuProductie& openMenu() {
        TfrmMenuProductie& m = form<TfrmMenuProductie>();
        runGuarded([&] { m.create(); });
        return m;
    }
    Session& session() { return ts->session; }
    OperatorProfile& profile() { return ts->profile(); }
    std::unique_ptr<TestSession> ts;
    std::unique_ptr<TdmQIR> dm;
};

} // namespace qir::test
