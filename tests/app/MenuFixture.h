#pragma once
// A database test with the data module configured on the test's own
// database, for operator "QIR", as the start-up does it.
#include "app/services/DataModule.h"
#include "app/windows/FrmMenuProductie.h"
#include "support/TestSession.h"
#include "core/Dialogs.h"
#include "core/Window.h"
#include "support/TestDb.h"
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>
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
    // A click on a menu entry, as the operator makes it (the node chosen, the mouse released on it).
    void clickMenu(TfrmMenuProductie& menu, const QString& id) {
        QTreeWidgetItem* item = nullptr;
        for (QTreeWidgetItemIterator it(menu.TreeView1); *it; ++it)
            if (TfrmMenuProductie::idMenu(*it).ID == id) item = *it;
        ASSERT_NE(item, nullptr) << id.toStdString();
        menu.TreeView1->setCurrentItem(item);
        const QPoint p = menu.TreeView1->visualItemRect(item).center();
        QMouseEvent release(QEvent::MouseButtonRelease, p, menu.TreeView1->viewport()->mapToGlobal(p), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(menu.TreeView1->viewport(), &release);
    }
    Session& session() { return ts->session; }
    OperatorProfile& profile() { return ts->profile(); }
    std::unique_ptr<TestSession> ts;
    std::unique_ptr<TdmQIR> dm;
};

} // namespace qir::test
