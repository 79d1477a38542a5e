/*
 * Lists the files attached to one document, lets the user load a file into a row, and opens a
 * stored one on the desktop. Everything goes through the dataset PgQueryDoc_Text: openOn binds the
 * document key and opens it, the button column calls alegeFisier, and a double click calls
 * deschide. The key bound by openOn is also what new rows copy, so the window must be opened on a
 * document before rows are added.
 */
#include "orders/FrmContinut_Doc.h"
#include "app/windows/FrmProcedures.h"
#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/Shell.h"
#include "core/SqlCatalog.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "core/DocumentKeyParams.h"
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTreeView>
#include <QVBoxLayout>

namespace qir {

namespace {
// The inner join supplies partener for display, so a document without its row in doc lists no
// attachments even if doc_text has some.
const QString kDocText = QStringLiteral(
    "select doc_text.*, doc.partener from doc_text inner join doc on doc_text.data_doc = doc.data_doc and "
    "doc_text.tip_doc = doc.tip_doc and doc_text.nr_doc = doc.nr_doc where doc_text.data_doc = :pdata_doc and "
    "doc_text.tip_doc = :ptip_doc and doc_text.nr_doc = :pnr_doc order by doc_text.data_doc, doc_text.tip_doc, "
    "doc_text.nr_doc, doc_text.data_text");
QIR_SQL_STATEMENT("orders", "PgQueryDoc_Text", kDocText)
} // namespace

TfrmContinut_Doc::TfrmContinut_Doc() : Form(QStringLiteral("frmContinut_Doc")) {
    setWindowTitle(QStringLiteral("Continut document"));
    setTranslated(false); // its captions stay as designed in every language
    auto& d = PgQueryDoc_Text;
    d.setParent(this);
    d.setObjectName(QStringLiteral("PgQueryDoc_Text"));
    d.setConnection(roleConnection(ConnectionRole::PgConn));
    d.setSql(kDocText);
    // Writes go to doc_text alone, because partener belongs to doc; the three document fields
    // together with data_text identify the row to change.
    d.setUpdateTable(QStringLiteral("doc_text"), {QStringLiteral("data_doc"), QStringLiteral("tip_doc"),
                                                  QStringLiteral("nr_doc"), QStringLiteral("data_text")});
    // A new row takes its key from the parameters the list was opened with, so it belongs to the
    // document shown. The current time in data_text completes the key and tells apart several
    // attachments of one document.
    d.onNewRecord += [this](Dataset& r) {
        r.setValue(QStringLiteral("data_doc"), PgQueryDoc_Text.param(QStringLiteral("pdata_doc")));
        r.setValue(QStringLiteral("tip_doc"), PgQueryDoc_Text.param(QStringLiteral("ptip_doc")));
        r.setValue(QStringLiteral("nr_doc"), PgQueryDoc_Text.param(QStringLiteral("pnr_doc")));
        r.setValue(QStringLiteral("data_text"), QDateTime::currentDateTime());
    };
    auto* root = new QVBoxLayout(this);
    root->addWidget(new QLabel(QStringLiteral("DoubleClick pe extensie, pentru vizualizarea documentului"), this));
    m_grid = new grid::GridWidget(this);
    m_grid->setObjectName(QStringLiteral("gridDocText"));
    m_grid->setDataset(&d, false);
    grid::GridView& g = m_grid->grid();
    g.addColumn(QStringLiteral("data_text"), QStringLiteral("DataText"));
    g.addColumn(QStringLiteral("descriere"), QStringLiteral("Descriere")).width = 240;
    g.addColumn(QStringLiteral("extensie"), QStringLiteral("Extensie"));
    grid::GridColumn& c = g.addColumn(QStringLiteral("continut"), QStringLiteral("Continut"));
    c.kind = grid::ColumnKind::Button;
    c.onButton = [this](grid::GridView& v, int row) {
        // The row of the clicked button is focused first, because alegeFisier writes to the
        // dataset's current row and takes no row number.
        v.setFocusedRow(row);
        runGuarded([this] { alegeFisier(); });
    };
    g.addColumn(QStringLiteral("partener"), QStringLiteral("Partener")).readOnly = true;
    emit g.columnsChanged();
    root->addWidget(m_grid, 1);
    // The signal comes from the whole tree view and its index is ignored, so a double click on a
    // cell of another column than the extension opens the file too.
    if (auto* view = m_grid->findChild<QTreeView*>())
        connect(view, &QTreeView::doubleClicked, this, [this] { runGuarded([this] { deschide(); }); });
    watchDataset(&d, m_grid);
    resize(760, 360);
}

void TfrmContinut_Doc::openOn(const DocumentLineRef& ref) {
    auto& d = PgQueryDoc_Text;
    d.close();
    bindDocumentKey(d, ref, kProcDocKeyNames);
    d.open();
    showForm();
}

bool TfrmContinut_Doc::alegeFisier() {
    auto& d = PgQueryDoc_Text;
    if (!d.isActive()) return false;
    const QString file = dialogs().openFileName(QStringLiteral("Continut"));
    if (file.isEmpty()) return false;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) throw UserError(QStringLiteral("Fisierul %1 nu se poate citi.").arg(file));
    const QByteArray bytes = f.readAll();
    // A row already in edit or insert is kept, with what was typed in it; otherwise an empty list
    // gets a new row and a filled one has its current row changed. The row is left in edit, as
    // nothing here posts it.
    if (!d.isEditing()) d.isEmpty() ? d.append() : d.edit();
    d.setValue(QStringLiteral("extensie"), Value(file.right(3)));
    d.setValue(QStringLiteral("continut"), Value(bytes));
    return true;
}

bool TfrmContinut_Doc::deschide() {
    auto& d = PgQueryDoc_Text;
    if (!d.isActive() || d.isEmpty() || d.isNull(QStringLiteral("extensie"))) return false;
    const QString file =
        QDir(TfrmProcedures::tempFolder()).filePath(QStringLiteral("temp.") + d.asString(QStringLiteral("extensie")));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw UserError(QStringLiteral("Fisierul %1 nu se poate scrie.").arg(file));
    f.write(d.value(QStringLiteral("continut")).asBytes());
    // Closing flushes the bytes to disk before another program is asked to read the file.
    f.close();
    // An empty answer text means the desktop accepted the file; other text is raised as the error
    // shown to the user.
    const QString msg = shellOpenAnswerText(Shell::instance().execute(QStringLiteral("open"), file));
    if (!msg.isEmpty()) throw UserError(msg);
    return true;
}

QIR_REGISTER_WINDOW(TfrmContinut_Doc)

} // namespace qir
