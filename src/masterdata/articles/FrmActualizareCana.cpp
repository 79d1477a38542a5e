/*
 * Takes a price catalogue from a workbook to the articles by way of one staging table. Choosing a
 * file fills the range box, choosing a range parses and stages its rows, and a separate button
 * copies the staged prices onto the articles. The grid's dataset and the short-lived CanaService
 * objects share one connection, so they see the same session table. hasRows() blocks a new import
 * until the staged rows are deleted, while efectuatImport decides whether prices may be updated.
 */
#include "masterdata/articles/FrmActualizareCana.h"
#include "app/door/WindowRegistry.h"
#include "core/ConnectionRole.h"
#include "core/Dialogs.h"
#include "core/Shell.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "masterdata/articles/CanaService.h"
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qir {

namespace {
using S = QString;
const QString kMinister = S("https://www.ms.ro/ro/informatii-de-interes-public/medicamente/");
} // namespace

// The dataset only receives its statement here. It is opened in FormShow, because the table it
// selects from may not exist until ensureStaging() has run.
TfrmActualizareCana::TfrmActualizareCana(QWidget* parent)
    : Form(S("frmActualizareCana"), parent), dsCana(roleConnection(ConnectionRole::PgConn),
                                                    S("select * from cana_medicamente order by cod_cnpm, rand"), this) {
    setWindowTitle(S("Actualizare CANA"));
    dsCana.setObjectName(S("dsCana"));

    auto* root = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    root->addLayout(bar);
    // fn is captured by value because the click handler outlives this constructor. Auto-default is
    // off so that Enter in a dialog does not press one of these buttons, the deleting one among
    // them.
    auto button = [&](const QString& text, const char* name, auto fn) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, fn] { runGuarded([this, fn] { (this->*fn)(); }); });
        bar->addWidget(b);
    };
    button(S("Stergere"), "btnStergere", &TfrmActualizareCana::stergere);
    button(S("Alege fisier EXCEL"), "btnAlegeFisier", &TfrmActualizareCana::alegeFisier);
    auto* lbl = new QLabel(S("Selectati Sheet-ul excel dorit pentru import"), this);
    bar->addWidget(lbl);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(S("ComboBox1"));
    ComboBox1->setMinimumWidth(180);
    bar->addWidget(ComboBox1);
    // activated fires only when the operator picks an item, not when alegeFisier() clears and
    // refills the box; a signal on index changes would start an import while the box is being
    // filled.
    connect(ComboBox1, &QComboBox::activated, this,
            [this](int i) { runGuarded([this, i] { importa(ComboBox1->itemText(i)); }); });
    button(S("Actualizare preturi in Articole"), "btnActualizarePreturi", &TfrmActualizareCana::actualizarePreturi);
    auto* link = new QLabel(S("<a href=\"%1\">Ministerul Sanatatii - CANA</a>").arg(kMinister), this);
    link->setObjectName(S("lblMinister"));
    link->setToolTip(S("Ministerul Sanatatii - CANA"));
    connect(link, &QLabel::linkActivated, this, [](const QString& url) { shell().execute(S("open"), url); });
    bar->addWidget(link);
    bar->addStretch();

    m_grid = new grid::GridWidget(this);
    m_grid->setObjectName(S("cxGrid1"));
    root->addWidget(m_grid, 1);
    m_grid->setDataset(&dsCana, false);
    for (const char* f : {"cod_cnpm", "cod_cim", "den_produs", "forma", "concentr", "firma", "tara", "dci", "ambalaj",
                          "grupa", "pret_rid", "pret_am"})
        m_grid->grid().addColumn(QString::fromLatin1(f), QString::fromLatin1(f));
    emit m_grid->grid().columnsChanged();
    m_grid->setReadOnly(true);
    resize(1100, 550);
}

// The count is the dataset's own, not a fresh query, so each staging or deletion must be followed
// by a refresh. A closed dataset counts as empty.
bool TfrmActualizareCana::hasRows() const { return dsCana.isActive() && dsCana.recordCount() > 0; }

// Rows staged earlier in the session count as a finished import, so prices can be updated after
// reopening the window without reading the file again.
void TfrmActualizareCana::FormShow() {
    CanaService(*dsCana.connection()).ensureStaging();
    if (dsCana.isActive())
        dsCana.refresh();
    else
        dsCana.open();
    efectuatImport = hasRows();
}

void TfrmActualizareCana::FormClose() { dsCana.close(); }

void TfrmActualizareCana::alegeFisier() {
    efectuatImport = false;
    selectedSheet.clear();
    if (hasRows()) {
        dialogs().message(S("Stergeti datele din tabela, pentru a efectua importul"), MessageKind::Information);
        return;
    }
    const QString path = dialogs().openFileName(S("Alege fisier EXCEL"), QString(), xlsx::workbookFilter());
    if (path.isEmpty()) return;
    const QStringList names = xlsx::rangeNames(path);
    // Assigned only once the range names have been read: a cancelled dialog or a failed read
    // leaves the previous workbook and its ranges in place.
    fisier = path;
    ComboBox1->clear();
    ComboBox1->addItems(names);
    if (names.isEmpty())
        dialogs().message(S("Fisierul %1 nu are nici o zona denumita de importat.").arg(path), MessageKind::Warning);
}

void TfrmActualizareCana::importa(const QString& range) {
    if (fisier.isEmpty()) throw UserError(S("Alegeti intai fisierul EXCEL."));
    if (hasRows()) {
        dialogs().message(S("Stergeti datele din tabela, pentru a efectua importul"), MessageKind::Information);
        return;
    }
    // A descriptive text only, for example "SELECT * FROM [Preturi]" for the range Preturi; the
    // reading below uses fisier and range.
    selectedSheet = S("SELECT * FROM [") + range + S("]");
    QList<CanaRow> rows;
    // Parsing finishes before the database is touched, so a bad cell stages nothing. The error is
    // rethrown after the two general messages because it carries the row and column at fault.
    try {
        BusyCursor busy;
        rows = CanaService::parse(xlsx::readRange(fisier, range));
    } catch (const UserError&) {
        dialogs().message(S("Nu se pot citi datele din sheet-ul EXCEL selectat !"), MessageKind::Warning);
        dialogs().message(S("Nu se poate deschide sheet-ul EXCEL selectat !"), MessageKind::Warning);
        throw;
    }
    {
        BusyCursor busy;
        CanaService svc(*dsCana.connection());
        svc.ensureStaging();
        svc.stage(rows);
    }
    // Reached only when staging succeeded; from here hasRows() sees the new rows and refuses
    // another import.
    dsCana.refresh();
    dialogs().message(S("S-a efectuat importul"), MessageKind::Information);
    efectuatImport = true;
}

void TfrmActualizareCana::actualizarePreturi() {
    if (!efectuatImport) {
        dialogs().message(S("Efectuati importul pentru a actualiza preturile."), MessageKind::Information);
        return;
    }
    {
        BusyCursor busy;
        CanaService(*dsCana.connection()).updatePrices();
    }
    dialogs().message(S("S-au actualizat preturile articolelor."), MessageKind::Information);
}

void TfrmActualizareCana::stergere() {
    if (!hasRows()) return;
    CanaService(*dsCana.connection()).clear();
    dsCana.refresh();
    efectuatImport = false;
}

QIR_REGISTER_WINDOW(TfrmActualizareCana)

} // namespace qir
