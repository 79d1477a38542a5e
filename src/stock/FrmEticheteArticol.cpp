/*
 * Builds bar code labels for the articles the operator ticks. FormShow reads the articles with a
 * bar code into m_ds and shows them in the grid, where only the tick can be edited. A button calls
 * print, which collects the grid's rows through rows(), lets articleLabelRows turn them into one
 * record per label, and loads those into m_labels for the report. The ticks live only in m_ds, so
 * closing or showing the window again discards them.
 */
#include "stock/FrmEticheteArticol.h"
#include "app/door/WindowRegistry.h"
#include "core/Connection.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/SqlCatalog.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "core/report/ReportLayout.h"
#include "core/report/ReportPreview.h"
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace qir {

namespace {
// nr_perechi and da_nu_listare are constants, so every load starts with one label per article and
// nothing ticked. A non-null pret_amanunt is taken as the price with VAT even when it differs from
// the computed one: pret_amanunt 12.50 gives 12.50 whatever pret_vanz_lei and proc_tva are.
const QString kArtCodBare = QStringLiteral(
    "select articol, cod_bare, cast(1 as int8) as nr_perechi, cast('false' as boolean) as da_nu_listare, "
    "cast(pret_vanz_lei as numeric(18,2)) as pret, coalesce(cast(pret_amanunt as numeric(18,2)), "
    "cast(pret_vanz_lei*(1+proc_tva/100) as numeric(18,2))) as pret_cu_tva, proc_tva, um "
    "from articol where cod_bare is not null order by articol");
QIR_SQL_STATEMENT("stock", "dsArtCodBare", kArtCodBare)

void labelFields(Dataset& d) {
    // Rows reach loadRows as plain value lists without names, so these fields must keep the order
    // in which articleLabelRows writes its values.
    d.addField(QStringLiteral("id"), FieldType::Int);
    d.addField(QStringLiteral("articol"), FieldType::Text);
    d.addField(QStringLiteral("cod_bare"), FieldType::Text);
    d.addField(QStringLiteral("pret"), FieldType::Decimal);
    d.addField(QStringLiteral("pret_cu_tva"), FieldType::Decimal);
    d.addField(QStringLiteral("um"), FieldType::Text);
}
} // namespace

// Keeps the order of the articles and returns an empty list when none is ticked.
std::vector<std::vector<Value>> articleLabelRows(const QList<ArticleLabelRow>& rows) {
    std::vector<std::vector<Value>> out;
    for (const ArticleLabelRow& r : rows) {
        if (!r.print) continue;
        // The id restarts at 1 for each article: copies 3 gives ids 1, 2 and 3, while 0 or a
        // negative number gives no label. Text beyond 20 characters of codBare and 4 of um is cut.
        for (qint64 i = 1; i <= r.copies; ++i)
            out.push_back(
                {Value(int(i)), Value(r.articol), Value(r.codBare.left(20)), r.pret, r.pretCuTva, Value(r.um.left(4))});
    }
    return out;
}

TfrmListareArticol_etichete_cod_bare::TfrmListareArticol_etichete_cod_bare()
    : Form(QStringLiteral("frmListareArticol_etichete_cod_bare")) {
    setWindowTitle(QStringLiteral("Listare etichete si coduri bare pentru articole cu coduri bare"));
    setTranslated(false);
    m_ds = new Dataset(nullptr, this);
    m_ds->setObjectName(QStringLiteral("dsArtCodBare"));
    m_labels = new Dataset(nullptr, this);
    m_labels->setObjectName(QStringLiteral("dsCod_bare"));
    // The label datasets are filled from memory, so their fields are declared here; m_ds is filled
    // by its query instead.
    labelFields(*m_labels);
    m_second = new Dataset(nullptr, this);
    m_second->setObjectName(QStringLiteral("dsEticheta"));
    labelFields(*m_second);

    auto* root = new QVBoxLayout(this);
    m_grid = new grid::GridWidget(this);
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    m_grid->setAppendAllowed(false);
    root->addWidget(m_grid, 1);
    auto* bar = new QHBoxLayout;
    for (const auto& [caption, report] :
         {std::pair{"Listeaza Eticheta", "Eticheta"}, std::pair{"Listeaza CB", "Tamorix"}}) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        // In a dialog, Enter presses an auto-default button, which could start a print while the
        // operator is working in the grid.
        b->setAutoDefault(false);
        // Copied into a QString so that the click handler owns its report name after the loop has
        // ended.
        const QString rep = QString::fromLatin1(report);
        connect(b, &QPushButton::clicked, this, [this, rep] { runGuarded([this, rep] { print(rep); }); });
        bar->addWidget(b);
    }
    bar->addStretch();
    root->addLayout(bar);
}

void TfrmListareArticol_etichete_cod_bare::FormShow() {
    Form::FormShow();
    BusyCursor busy;
    m_ds->close();
    m_ds->loadFromQuery(roleConnection(ConnectionRole::PgConn), kArtCodBare);
    // The columns are built and adjusted on the first showing only; later showings bind the
    // reloaded dataset to the columns already there.
    if (!m_grid->grid().columnCount()) {
        m_grid->setDataset(m_ds, true);
        grid::GridView& g = m_grid->grid();
        for (int c = 0; c < g.columnCount(); ++c)
            g.column(c).readOnly = g.column(c).fieldName != QLatin1String("da_nu_listare");
        if (auto* col = g.column(QStringLiteral("da_nu_listare"))) col->kind = grid::ColumnKind::Check;
        // readOnly and kind were set directly on the columns, so the view is told once, after the
        // last change.
        emit g.columnsChanged();
    } else {
        m_grid->setDataset(m_ds, false);
    }
}

void TfrmListareArticol_etichete_cod_bare::FormClose() { m_ds->close(); }

QList<ArticleLabelRow> TfrmListareArticol_etichete_cod_bare::rows() const {
    // A tick still being edited is posted first, otherwise the article just ticked could be
    // missing from the print.
    if (m_ds->isEditing()) m_ds->post();
    QList<ArticleLabelRow> out;
    for (int i = 0; i < m_ds->recordCount(); ++i) {
        // Reads by record index, so the grid's current row does not move.
        auto v = [&](const char* f) { return m_ds->valueAt(i, QString::fromLatin1(f)); };
        ArticleLabelRow r;
        r.articol = v("articol").asString();
        r.codBare = v("cod_bare").asString();
        r.um = v("um").asString();
        r.copies = v("nr_perechi").asInt64();
        r.print = v("da_nu_listare").asBool();
        r.pret = v("pret");
        r.pretCuTva = v("pret_cu_tva");
        out << r;
    }
    return out;
}

void TfrmListareArticol_etichete_cod_bare::print(const QString& report) {
    m_labels->close();
    m_labels->loadRows(articleLabelRows(rows()));
    m_second->close();
    m_second->loadRows({});
    // A runner that has been set replaces the preview and receives the same label rows.
    if (TfrmListareArticol_etichete_cod_bare::reportRunner()) {
        TfrmListareArticol_etichete_cod_bare::reportRunner()(report, *m_labels);
    } else {
        const report::ReportProject project = report::loadProject(QStringLiteral("Rv_Etichete"));
        report::ReportData d;
        // The same labels are bound under two names, so a report reading either one finds them.
        d.bind(QStringLiteral("RvdsEtichete"), m_labels)
            .bind(QStringLiteral("RvdsNIRCod_Bare"), m_labels)
            .bind(QStringLiteral("RvdsEticheta"), m_second);
        report::ReportPreview::show(project.report(report), d, this);
    }
    // The label rows last only for this call; a runner that needs them later must copy them.
    m_labels->close();
}

void TfrmListareArticol_etichete_cod_bare::listeazaEticheta() { print(QStringLiteral("Eticheta")); }
void TfrmListareArticol_etichete_cod_bare::listeazaCB() { print(QStringLiteral("Tamorix")); }

QIR_REGISTER_WINDOW(TfrmListareArticol_etichete_cod_bare)

} // namespace qir
