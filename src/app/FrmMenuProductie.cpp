/*
 * Builds the module's main window and reads the operator's language. The constructor makes the
 * widgets and publishes the window through frmMenuProductie; create comes afterwards and needs
 * dmQIR and oc().gEmitent to be set.
 */
#include "app/FrmMenuProductie.h"
#include "app/DataModule.h"
#include "app/OperatorContext.h"
#include <QCloseEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTreeWidget>

namespace qir {

namespace {
TfrmMenuProductie* g_menu = nullptr;
}

TfrmMenuProductie* frmMenuProductie() { return g_menu; }

TfrmMenuProductie::TfrmMenuProductie(QWidget* parent) : QMainWindow(parent) {
    g_menu = this;
    setObjectName("frmMenuProductie");
    setWindowTitle(QStringLiteral("Productie"));
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    setCentralWidget(m_tree);
    m_status = new QLabel(this);
    statusBar()->addWidget(m_status);
    resize(420, 640);
}

void TfrmMenuProductie::create() {
    loadLanguage();
}

void TfrmMenuProductie::loadLanguage() {
    Dataset& ds = dmQIR->dsEmitentLang;
    ds.close();
    ds.setParam("emitent", oc().gEmitent);
    ds.open();
    // No row leaves gLang empty, which means no translation; a longer value is cut to 15
    // characters.
    oc().gLang = ds.isEmpty() ? QString() : ds.asString("lang").left(15);
    ds.close();
}

void TfrmMenuProductie::closeEvent(QCloseEvent* e) {
    e->accept();
    if (onClose) onClose();
}

} // namespace qir
