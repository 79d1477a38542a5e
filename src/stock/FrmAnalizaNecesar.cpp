#include "stock/FrmAnalizaNecesar.h"
#include "app/door/WindowRegistry.h"
#include "app/door/keys/StockKeys.h"
#include "app/families/GridButtons.h"
#include "core/Connection.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "stock/SupplyNeedsService.h"
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace qir {

namespace {
QDateEdit* dateEdit(QWidget* parent, const char* name) {
    auto* d = new QDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    d->setCalendarPopup(true);
    return d;
}

// The grid's columns in order: field, caption, read-only.
struct Col {
    const char* field;
    const char* caption;
    bool readOnly;
};
const Col kCols[] = {{"articol", "Articol", true},
                     {"cod_art", "CodArt", false},
                     {"cant_total", "Vanzari", false},
                     {"stoc_crt_pl", "StocPL", false},
                     {"stoc_crt_sediu", "StocSediu", false},
                     {"cant_statistica", "Statistica", false},
                     {"cant_de_livrat", "DeLivrat", false},
                     {"cant_propus", "Propus", false},
                     {"autori", "Autori", true},
                     {"producator", "Producator", true},
                     {"pret_amanunt", "PretAmanunt", true},
                     {"isbn_carte", "ISBN Carte", false},
                     {"an_aparitie_carte", "AnAparitieCarte", true},
                     {"magazie_sursa", "MagazieSursa", true},
                     {"data_incep_crt", "DataIncepCrt", true},
                     {"data_sf_crt", "DataSfCrt", true}};
} // namespace

TfrmAnalizaNecesar::TfrmAnalizaNecesar() : Form(QStringLiteral("frmAnalizaNecesar")) {
    setWindowTitle(QStringLiteral("frmAnalizaNecesar"));
    m_ds = new Dataset(roleConnection(ConnectionRole::PgConn), SupplyNeedsService::proposalSql(), this);
    m_ds->setObjectName(QStringLiteral("dstempnecesar"));
    m_ds->setUpdateTable(QStringLiteral("tempnecesar"), {QStringLiteral("cheie")});
    auto* root = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral(" Perioada"), this);
    auto* g = new QGridLayout(box);
    m_incepAnaliza = dateEdit(box, "cxDateEdit_DataIncepAnaliza");
    m_sfAnaliza = dateEdit(box, "cxDateEdit_DataSfAnaliza");
    m_incepCrt = dateEdit(box, "cxDateEdit_DataIncepCrt");
    m_sfCrt = dateEdit(box, "cxDateEdit_DataSfCrt");
    m_stoc = dateEdit(box, "cxDateEdit_DataStoc");
    g->addWidget(new QLabel(QStringLiteral("Vanzari in perioada"), box), 0, 0);
    g->addWidget(m_incepAnaliza, 0, 1);
    g->addWidget(m_sfAnaliza, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Aprovizionari in perioada"), box), 1, 0);
    g->addWidget(m_incepCrt, 1, 1);
    g->addWidget(m_sfCrt, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Intrari de la data"), box), 2, 0);
    g->addWidget(m_stoc, 2, 1);
    root->addWidget(box);

    m_grid = new grid::GridWidget(this);
    m_grid->setObjectName(QStringLiteral("cxGridNecesar"));
    m_grid->setAppendAllowed(false);
    m_grid->setDataset(m_ds, false);
    grid::GridView& v = m_grid->grid();
    for (const Col& c : kCols)
        v.addColumn(QString::fromLatin1(c.field), QString::fromLatin1(c.caption)).readOnly = c.readOnly;
    emit v.columnsChanged();
    root->addWidget(m_grid, 1);

    auto* buttons = new QHBoxLayout;
    auto add = [&](const QString& caption, const char* name, std::function<void()> run) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [run] { runGuarded(run); });
        buttons->addWidget(b);
    };
    add(QStringLiteral("Cauta"), "btnCauta", [this] { cauta(); });
    add(QStringLiteral("Generare Pozitii Document"), "btnGenerare", [this] { generarePozitii(); });
    addExportButtons(this, buttons, m_grid, QStringLiteral("lblUltimulFisier"));
    addPrintButton(this, buttons, m_grid, objectName());
    addLayoutButton(this, buttons, m_grid, QStringLiteral("nec"),
                    {QStringLiteral("E&xportGrid"), QStringLiteral("&Deschide"),
                     QStringLiteral("Salvare/Restaurare Mod Prezentare Grid")});
    buttons->addStretch();
    root->addLayout(buttons);
    // an edited proposal is written back at once and read again
    m_ds->afterPost += [](Dataset& d) { d.refresh(); };
}

void TfrmAnalizaNecesar::analyseFor(const DocumentKey& doc, std::function<void()> reread) {
    m_doc = doc;
    m_reread = std::move(reread);
    proposeDates(QDate::currentDate());
    if (m_ds->isActive()) m_ds->close();
    showForm();
}

void TfrmAnalizaNecesar::proposeDates(const QDate& today) {
    m_incepAnaliza->setDate(QDate(today.year() - 1, 1, 1));
    m_sfAnaliza->setDate(today.addDays(-1));
    const QDate in30 = today.addDays(30);
    m_incepCrt->setDate(QDate(in30.year(), in30.month(), 1));
    // to the end of the year, of the next one when the supplies start there
    // (from early December): never a period that ends before it starts
    m_sfCrt->setDate(QDate(std::max(today.year(), in30.year()), 12, 31));
    m_stoc->setDate(today.addDays(-30));
}

void TfrmAnalizaNecesar::cauta() {
    BusyCursor busy;
    if (m_ds->isActive()) m_ds->close();
    // running it again replaces the previous proposal
    SupplyNeedsService(*m_ds->connection())
        .analyse(m_doc, m_incepCrt->date(), m_sfCrt->date(), m_incepAnaliza->date(), m_sfAnaliza->date(),
                 m_stoc->date());
    m_ds->open();
}

void TfrmAnalizaNecesar::generarePozitii() {
    {
        BusyCursor busy;
        // a proposal still being typed is saved before the database reads it
        m_grid->commitEditor();
        if (m_ds->isEditing()) m_ds->post();
        SupplyNeedsService(*m_ds->connection()).writeLines(m_doc);
    }
    close();
    if (m_reread) m_reread();
}

QIR_REGISTER_WINDOW(TfrmAnalizaNecesar)

} // namespace qir
