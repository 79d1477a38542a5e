/*
 * Shows one article as a grid row with a long list of its columns, in a layout each operator can
 * arrange. openOnArticle sets the article while the dataset is closed, and FormShow then restores
 * the saved layout and reads the row. Edits go through two dataset hooks, one filling the defaults
 * of a new row and one adjusting each row just before it is posted. The layout button passes the
 * same grid and layout name to the grid style window, so both sides work on one layout.
 */
#include "masterdata/articles/FrmArticolUpdate.h"
#include "app/door/WindowRegistry.h"
#include "app/windows/FrmGridStyle.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qir {

namespace {
using S = QString;
} // namespace

// Field names in the order the constructor adds them to the grid. The query selects every field of
// the table, but one that is not named here gets no grid column. The list is built at the first
// call and kept, so the returned reference stays valid.
const QStringList& TfrmArticolUpdate::columns() {
    static const QStringList c = {"articol",
                                  "um",
                                  "proc_tva",
                                  "cod_art",
                                  "cod_cnpm",
                                  "cod_cim",
                                  "cod_ean",
                                  "cod_imagine",
                                  "grupa_articol",
                                  "gr_articol_pret",
                                  "detaliu_articol",
                                  "tip_tratare_tva",
                                  "proc_tva_inclus",
                                  "nr_luni_garantie",
                                  "nr_zile_perisabilitate",
                                  "da_nu_stocabil",
                                  "da_nu_listare_catalog",
                                  "da_nu_operatie",
                                  "da_nu_produs_finit",
                                  "da_nu_component",
                                  "da_nu_serial_no",
                                  "da_nu_discount",
                                  "da_nu_avans",
                                  "da_nu_ambalaj",
                                  "da_nu_subventie",
                                  "da_nu_bun_de_capital",
                                  "da_nu_garantie",
                                  "da_nu_semifabricat",
                                  "da_nu_nec_aprov_st",
                                  "apare_furn",
                                  "da_nu_retur_piese_la_furnizor",
                                  "da_nu_servicii_turism",
                                  "apare_client",
                                  "da_nu_serviciu_anticipat",
                                  "apare_cump_casa",
                                  "da_nu_cod_bare_propriu",
                                  "da_nu_taxare_inversa",
                                  "greutate_neta",
                                  "greutate_bruta",
                                  "grad_alcoolic",
                                  "capacitate_litri",
                                  "packaging",
                                  "volum_colet",
                                  "cod_colet",
                                  "stoc_min",
                                  "stoc_siguranta",
                                  "stoc_max",
                                  "pret_semifabricat",
                                  "pret_intrare_lei",
                                  "pret_intrare_mon",
                                  "pret_fara_adaos_lei",
                                  "pret_fara_adaos_mon",
                                  "pret_vanz_lei",
                                  "pret_vanz_mon",
                                  "pret_ridicata",
                                  "pret_amanunt",
                                  "ordin_pret",
                                  "data_pret",
                                  "rotunjire_lei",
                                  "rotunjire_mon",
                                  "rotunjire_tva",
                                  "timp_unitar",
                                  "proc_adaos",
                                  "moneda",
                                  "curs_de_schimb",
                                  "locatie_linie",
                                  "locatie_coloana",
                                  "locatie_adincime",
                                  "raport_apa_ciment",
                                  "dozaj_kg_mc",
                                  "producator",
                                  "cod_la_producator",
                                  "pret_producator",
                                  "um_coresp",
                                  "coef_um_coresp",
                                  "um_coresp2",
                                  "coef_um_coresp2",
                                  "cod_culoare",
                                  "conts_cump",
                                  "conta_cump",
                                  "conts_chelt",
                                  "conta_chelt",
                                  "conts_venit",
                                  "conta_venit",
                                  "comis_vandabilitate_art",
                                  "poz_tarifara",
                                  "gr_chelt_ven_postc",
                                  "gr_art_contare_furn_cl",
                                  "magazie_implicita_lansare",
                                  "cod_bare",
                                  "den_scurta",
                                  "data_ins",
                                  "data_export",
                                  "data_import",
                                  "emitent",
                                  "proc_subventie",
                                  "tip_deductibilitate",
                                  "nr_timbre_pe_serie",
                                  "proc_comision_la_vinzare_romania",
                                  "proc_comision_la_vinzare_extern",
                                  "data_aparitie",
                                  "gr_art_contare",
                                  "articol_corect",
                                  "cod_cpv",
                                  "taxa_verde",
                                  "discontinued"};
    return c;
}

TfrmArticolUpdate::TfrmArticolUpdate(QWidget* parent)
    : Form(S("frmArticolUpdate"), parent), dsArticolUpdate(roleConnection(ConnectionRole::PgConn),
                                                           S("select * from articol where articol = :pArticol"), this) {
    setWindowTitle(S("Actualizare personalizata articole"));
    setCloseText(CloseText::ApasatiCommit);
    dsArticolUpdate.setObjectName(S("dsArticolUpdate"));
    // Posts go to the table articol, and the field articol tells which row to update.
    dsArticolUpdate.setUpdateTable(S("articol"), {S("articol")});
    // Gives the parameter a value from the start, so the query can be opened even when
    // openOnArticle was not called.
    dsArticolUpdate.setParam(S("pArticol"), Value(QString()));
    // Defaults of a new row. None of the three mandatory columns named in the red label (articol,
    // um, proc_tva) is filled here, so the operator has to enter them.
    dsArticolUpdate.onNewRecord += [](Dataset& d) {
        for (const char* f : {"da_nu_stocabil", "da_nu_listare_catalog", "da_nu_serial_no", "apare_furn",
                              "apare_client", "apare_cump_casa", "da_nu_produs_finit", "da_nu_component"})
            d.setValue(S(f), Value(true));
        // Set explicitly because the grid filter below keeps rows where discontinued equals false;
        // the new row meets that condition at once.
        d.setValue(S("discontinued"), Value(false));
        d.setValue(S("data_ins"), Value(QDateTime::currentDateTime()));
    };
    // Runs before each post, for new and changed rows alike. A cod_bare of blanks only, such as
    // three spaces, is stored as null. emitent is overwritten every time, so it names the operator
    // who saved last, not the one who created the row.
    dsArticolUpdate.beforePost += [this](Dataset& d) {
        if (d.asString(S("cod_bare")).trimmed().isEmpty()) d.setValue(S("cod_bare"), Value());
        d.setValue(S("emitent"), Value(profile().gEmitent));
    };

    auto* root = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    root->addLayout(bar);
    auto* b = new QPushButton(S("PersonalizareActualizare"), this);
    b->setObjectName(S("btnPersonalizareActualizare"));
    // In a Qt dialog, Enter can press an auto-default button; here Enter is meant to move to the
    // next cell.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this] { runGuarded([this] { personalizareActualizare(); }); });
    bar->addWidget(b);
    // Warns because the layout is the operator's own: with one of these columns hidden, a new row
    // offers no cell to type its value in.
    lblAtentie = new QLabel(S("ATENTIE la Personalizare!!! Coloane obligatorii : articol, um, proc_tva"), this);
    lblAtentie->setObjectName(S("lblAtentie"));
    lblAtentie->setStyleSheet(S("color: red; font-weight: bold;"));
    bar->addWidget(lblAtentie);
    bar->addStretch();

    m_grid = new grid::GridWidget(this);
    // The grid carries the layout name that FormShow and personalizareActualizare also use to find
    // the saved layout.
    m_grid->setObjectName(layoutName());
    root->addWidget(m_grid, 1);
    m_grid->setDataset(&dsArticolUpdate, false);
    grid::GridView& g = m_grid->grid();
    // Each column shows its field name as caption, except discontinued, which reads "inactiv".
    // Only the caption differs; the filter and the hooks still use the field name.
    for (const QString& f : columns()) {
        grid::GridColumn& c = g.addColumn(f, f == QLatin1String("discontinued") ? S("inactiv") : f);
        if (f == QLatin1String("articol")) c.width = 280;
    }
    // Sent once after the loop, when the column set is complete, rather than for each column.
    emit g.columnsChanged();
    m_grid->setAppendAllowed(true);
    m_grid->setEnterMovesToNextCell(true);
    m_grid->setNavigatorButtons(grid::NavAll);
    g.setGroupFootersAlwaysVisible(true);
    g.filter().setCaseInsensitive(true);
    // inactive articles out of sight until the operator removes the condition
    g.filter().add(S("discontinued"), grid::FilterOp::Equal, Value(false), S("False"));
    watchDataset(&dsArticolUpdate, m_grid);
    resize(1100, 500);
}

grid::GridView& TfrmArticolUpdate::grid() { return m_grid->grid(); }

// Closes the dataset first so that the new article takes effect at the next open, which FormShow
// does. A null article becomes an empty text, the same value the constructor sets.
void TfrmArticolUpdate::openOnArticle(const Value& articol) {
    if (dsArticolUpdate.isActive()) dsArticolUpdate.close();
    dsArticolUpdate.setParam(S("pArticol"), articol.isNull() ? Value(QString()) : articol);
}

// Runs at each showing: first the layout, then the data, so the rows arrive in a grid already
// arranged.
void TfrmArticolUpdate::FormShow() {
    if (dsArticolUpdate.isEditing()) return; // a refused close keeps the pending row
    TfrmGridStyle* st = frmGridStyle();
    st->v_grid_name = layoutName();
    st->v_grid = &grid();
    // Without a saved layout the operator gets a message and the grid keeps the columns as the
    // constructor built them; the data is still read.
    if (!st->restoreUserLayout(grid(), layoutName()))
        dialogs().message(S("Nu aveti creat Style implicit la ArticolUpdate!"), MessageKind::Information);
    // Still active means the window is shown again with no openOnArticle in between, so the same
    // article is read afresh. After openOnArticle the dataset is closed, and open runs the query
    // with the new parameter.
    if (dsArticolUpdate.isActive())
        dsArticolUpdate.refresh();
    else
        dsArticolUpdate.open();
}

// Sets the name and grid again before showing the style window instead of relying on the values
// left by FormShow. v_grid is a plain pointer into this window's grid, so it must not be used once
// this window is destroyed.
void TfrmArticolUpdate::personalizareActualizare() {
    TfrmGridStyle* st = frmGridStyle();
    st->v_grid_name = layoutName();
    st->v_grid = &grid();
    st->showForm();
}

// Makes the window available through the registry, so callers need not include this class.
QIR_REGISTER_WINDOW(TfrmArticolUpdate)

} // namespace qir
