#include "masterdata/orders/FrmCorectieDestinatie.h"

#include "core/Session.h"
#include "app/WindowRegistry.h"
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
bool filled(const Dataset& d, const char* field) {
    const Value v = d.value(QString::fromLatin1(field));
    return !v.isNull() && !v.asString().trimmed().isEmpty();
}
} // namespace

TfrmCorectieDestinatie::TfrmCorectieDestinatie(QWidget* parent)
    : Form(QStringLiteral("frmCorectieDestinatie"), parent),
      dstemp_cordest(roleConnection(ConnectionRole::PgConn), QStringLiteral("select * from temp_cordest order by scv")) {
    setWindowTitle(QStringLiteral("Corectii Destinatii"));
    setCloseText(CloseText::ApasatiCommit);
    dstemp_cordest.setParent(this);
    dstemp_cordest.setObjectName(QStringLiteral("dstemp_cordest"));
    dstemp_cordest.setRefreshAfterPost(true);
    dstemp_cordest.beforePost += [](Dataset& d) {
        if (!filled(d, "gr_com_int_corectat") || !filled(d, "tara_destinatie_corectat") ||
            !filled(d, "oras_destinatie_corectat")) {
            dialogs().message(QString::fromLatin1(kMesajIncomplet), MessageKind::Warning);
            throw AbortSilently();
        }
    };

    auto* root = new QVBoxLayout(this);
    m_grid = new grid::GridWidget(this);
    m_grid->setObjectName(QStringLiteral("gridCorectie"));
    m_grid->setDataset(&dstemp_cordest, false);
    grid::GridView& g = m_grid->grid();
    const struct {
        const char* field;
        const char* caption;
        bool readOnly;
    } cols[] = {{"gr_com_int", "Destinatie", true},
                {"tara_destinatie", "Tara", true},
                {"oras_destinatie", "Oras", true},
                {"gr_com_int_corectat", "DestinatieCorectata", false},
                {"tara_destinatie_corectat", "TaraCorectata", false},
                {"oras_destinatie_corectat", "OrasCorectat", false}};
    for (const auto& c : cols) {
        grid::GridColumn& col = g.addColumn(QString::fromLatin1(c.field), QString::fromLatin1(c.caption));
        col.readOnly = c.readOnly;
        col.width = 150;
    }
    emit g.columnsChanged();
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
    dstemp_cordest.close();
    // The work table belongs to this session only.
    try {
        c.execCommand(QStringLiteral("drop table if exists pg_temp.temp_cordest"));
    } catch (...) {
        // a failed drop is left to the creation below
    }
    {
        Transaction t(c);
        c.execCommand(QStringLiteral(
            "create temporary table temp_cordest ("
            " scv integer constraint temp_cordest_pkey primary key,"
            " gr_com_int varchar(20), tara_destinatie text, oras_destinatie text,"
            " gr_com_int_corectat varchar(20), tara_destinatie_corectat text, oras_destinatie_corectat text)"));
        c.execCommand(QStringLiteral(
            "insert into temp_cordest (scv, gr_com_int, tara_destinatie, oras_destinatie,"
            " gr_com_int_corectat, tara_destinatie_corectat, oras_destinatie_corectat)"
            " select row_number() over (order by tara_destinatie, oras_destinatie, gr_com_int),"
            " gr_com_int, tara_destinatie, oras_destinatie, null, null, null"
            " from (select distinct gr_com_int, tara_destinatie, oras_destinatie from com_int"
            " where not (tara_destinatie is null and oras_destinatie is null)"
            " and not (tara_destinatie = '' and oras_destinatie = '')) d"));
        t.commit();
    }
    dstemp_cordest.setUpdateTable(QStringLiteral("temp_cordest"), {QStringLiteral("scv")});
    dstemp_cordest.open();
    showForm();
}

void TfrmCorectieDestinatie::corecteaza() {
    if (dstemp_cordest.isEditing()) dstemp_cordest.post();
    Connection& c = session().pgConn;
    {
        // Every corrected triple or none.
        Transaction t(c);
        c.execCommand(QStringLiteral(
            "update com_int set gr_com_int = gr_com_int_corectat, tara_destinatie = tara_destinatie_corectat,"
            " oras_destinatie = oras_destinatie_corectat from pg_temp.temp_cordest"
            " where (com_int.gr_com_int is not distinct from temp_cordest.gr_com_int)"
            " and (com_int.tara_destinatie is not distinct from temp_cordest.tara_destinatie)"
            " and (com_int.oras_destinatie is not distinct from temp_cordest.oras_destinatie)"
            " and (gr_com_int_corectat is not null) and (tara_destinatie_corectat is not null)"
            " and (oras_destinatie_corectat is not null)"));
        t.commit();
    }
    done(QDialog::Accepted);
}

QIR_REGISTER_WINDOW(TfrmCorectieDestinatie)

} // namespace qir
