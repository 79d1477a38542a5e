/*
 * Shows the destinations found on the orders, takes corrected values beside them and applies them
 * in bulk. start() comes first: it has OrderService fill `temp_cordest`, which the grid then
 * edits, and corecteaza() has OrderService apply what was posted there. The dataset and both
 * service calls use `pgConn`, because a temporary table exists only for the session that created
 * it.
 */
#include "masterdata/orders/FrmCorectieDestinatie.h"
#include "masterdata/orders/FrmCom_int.h"
#include "masterdata/orders/OrderService.h"

#include "core/Session.h"
#include "app/door/WindowRegistry.h"
#include "core/Connection.h"
#include "core/Dialogs.h"
#include "core/grid/GridWidget.h"
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace qir {

const char* const TfrmCorectieDestinatie::kMesajIncomplet =
    "Trebuie sa corectati toate informatiile (DestinatieCorectata,TaraCorectata,OrasCorectat) !";

namespace {
// Null, empty and blanks-only values all count as missing, so a town typed as two spaces does not
// pass.
bool filled(const Dataset& d, const char* field) {
    const Value v = d.value(QString::fromLatin1(field));
    return !v.isNull() && !v.asString().trimmed().isEmpty();
}
} // namespace

TfrmCorectieDestinatie::TfrmCorectieDestinatie(QWidget* parent)
    : Form(QStringLiteral("frmCorectieDestinatie"), parent),
      dstemp_cordest(roleConnection(ConnectionRole::PgConn),
                     QStringLiteral("select * from temp_cordest order by scv")) {
    setWindowTitle(QStringLiteral("Corectii Destinatii"));
    setCloseText(CloseText::ApasatiCommit);
    dstemp_cordest.setParent(this);
    dstemp_cordest.setObjectName(QStringLiteral("dstemp_cordest"));
    dstemp_cordest.setRefreshAfterPost(true);
    // A row is posted only with all three corrected fields filled. With group and country typed
    // but no town, the third test fails, the message appears and the exception stops the post.
    dstemp_cordest.beforePost += [](Dataset& d) {
        if (!filled(d, "gr_com_int_corectat") || !filled(d, "tara_destinatie_corectat") ||
            !filled(d, "oras_destinatie_corectat")) {
            dialogs().message(QString::fromLatin1(kMesajIncomplet), MessageKind::Warning);
            throw AbortSilently();
        }
    };

    auto* root = new QVBoxLayout(this);
    m_grid = orderGrid(this, QStringLiteral("gridCorectie"), dstemp_cordest,
                       {{"gr_com_int", "Destinatie", true, 150},
                        {"tara_destinatie", "Tara", true, 150},
                        {"oras_destinatie", "Oras", true, 150},
                        {"gr_com_int_corectat", "DestinatieCorectata", false, 150},
                        {"tara_destinatie_corectat", "TaraCorectata", false, 150},
                        {"oras_destinatie_corectat", "OrasCorectat", false, 150}});
    // Each row stands for a destination already on orders, so rows can be edited but not added;
    // the navigator likewise offers neither insert nor delete.
    m_grid->setAppendAllowed(false);
    m_grid->setNavigatorButtons(grid::NavFirst | grid::NavPrior | grid::NavNext | grid::NavLast | grid::NavEdit |
                                grid::NavPost | grid::NavCancel | grid::NavRefresh);
    root->addWidget(m_grid, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    btnCorecteaza = new QPushButton(QStringLiteral("Corecteaza"), this);
    btnCorecteaza->setObjectName(QStringLiteral("btnCorecteaza"));
    btnCorecteaza->setAutoDefault(false);
    connect(btnCorecteaza, &QPushButton::clicked, this, [this] { runGuarded([this] { corecteaza(); }); });
    bottom->addWidget(btnCorecteaza);
    root->addLayout(bottom);
    watchDataset(&dstemp_cordest, m_grid->view());
    resize(980, 480);
}

grid::GridView& TfrmCorectieDestinatie::grid() { return m_grid->grid(); }

void TfrmCorectieDestinatie::start() {
    requireBrowse(dstemp_cordest, m_grid->view());
    Connection& c = session().pgConn;
    // Closed before the work table is rebuilt and opened again after it, so a second start() shows
    // the new rows and not those of the earlier run.
    dstemp_cordest.close();
    OrderService(c).prepareDestinationCorrections();
    // Posts find their row by `scv`, which the select must therefore keep returning.
    dstemp_cordest.setUpdateTable(QStringLiteral("temp_cordest"), {QStringLiteral("scv")});
    dstemp_cordest.open();
    showForm();
}

void TfrmCorectieDestinatie::corecteaza() {
    // The service works on the table, where a row still being typed is not yet stored, so it is
    // posted first. If the beforePost check refuses it, the exception leaves here: nothing is
    // applied and the window stays open.
    if (dstemp_cordest.isEditing()) dstemp_cordest.post();
    Connection& c = session().pgConn;
    OrderService(c).applyDestinationCorrections();
    done(QDialog::Accepted);
}

QIR_REGISTER_WINDOW(TfrmCorectieDestinatie)

} // namespace qir
