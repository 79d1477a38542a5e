#include "masterdata/partners/FrmPartener_Punct_Lucru_Partener.h"
#include "app/NotAvailable.h"

#include "app/WindowRegistry.h"
#include "core/grid/GridView.h"
#include "masterdata/partners/FrmPartener.h"

namespace qir {

static CodeListSpec punctLucruSpec() {
    CodeListSpec s(QStringLiteral("frmPartener_Punct_Lucru_Partener"), QStringLiteral("Puncte de lucru partener"),
                   QStringLiteral("Partener_punct_lucru"), QStringLiteral("partener_punct_lucru"),
                   {QStringLiteral("partener"), QStringLiteral("partener_punct_lucru")});
    s.sql = QStringLiteral("select * from partener_punct_lucru where partener = :partener order by partener_punct_lucru");
    s.columns = {{QStringLiteral("partener_punct_lucru"), QStringLiteral("PunctLucru"), 30},
                 {QStringLiteral("localit_punct_lucru"), QStringLiteral("Localitate"), 20},
                 {QStringLiteral("adresa_punct_lucru"), QStringLiteral("Adresa"), 40},
                 {QStringLiteral("adr_pl_cod_iso_tara"), QStringLiteral("CodIsoTara"), 4},
                 {QStringLiteral("adr_pl_judet"), QStringLiteral("Judet"), 15},
                 {QStringLiteral("adr_pl_localitate"), QStringLiteral("LocalitateNoua"), 20},
                 {QStringLiteral("adr_pl_strada"), QStringLiteral("Strada"), 20},
                 {QStringLiteral("adr_pl_nr_strada"), QStringLiteral("Nr"), 6},
                 {QStringLiteral("cod_postal_adresa_pl"), QStringLiteral("CodPostal"), 6},
                 {QStringLiteral("telefon_pl"), QStringLiteral("Telefon"), 15},
                 {QStringLiteral("email_adr_pl"), QStringLiteral("Email"), 20},
                 {QStringLiteral("gln_pl"), QStringLiteral("GLN"), 13},
                 {QStringLiteral("magazie_pl"), QStringLiteral("Magazie"), 5},
                 {QStringLiteral("comisionar"), QStringLiteral("AgentVanzari"), 20},
                 {QStringLiteral("gr_partener_pl"), QStringLiteral("GrupaPartener"), 15},
                 {QStringLiteral("orar_receptie_marfa"), QStringLiteral("OrarReceptie"), 15},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    s.newRow = {{QStringLiteral("discontinued"), Value(false)}};
    s.closing = ClosingCheck::ApasatiCommit;
    s.exportOpen = true;
    s.helpLabel = false;
    return s;
}

TfrmPartener_Punct_Lucru_Partener::TfrmPartener_Punct_Lucru_Partener(QWidget* parent)
    : TCodeListWindow(punctLucruSpec(), parent) {
    // new rows belong to the partner of the list (after the list's own defaults)
    ds().onNewRecord += [](Dataset& d) {
        d.setValue(QStringLiteral("partener"), d.param(QStringLiteral("partener")));
    };
    ds().afterPost += [](Dataset& d) { d.refresh(); };
    // the pick lists of these columns belong to other windows
    const QList<QPair<QString, QPair<QString, QString>>> pickers = {
        {"adr_pl_localitate", {"Tfrmlocalitate_judet_tara", "Localitate"}},
        {"localit_punct_lucru", {"TfrmLocalitate", "Localitate"}},
        {"comisionar", {"TfrmEmitenti", "AgentVanzari"}},
        {"gr_partener_pl", {"TfrmGr_Partener", "GrupaPartener"}},
        {"magazie_pl", {"TfrmMagazie", "Magazie"}},
        {"adr_pl_cod_iso_tara", {"TfrmIsoTara", "CodIsoTara"}}};
    grid::GridView& g = grid();
    for (const auto& [column, win] : pickers) {
        grid::GridColumn* col = g.column(column);
        if (!col) continue;
        col->kind = grid::ColumnKind::Button;
        const QString cls = win.first, cap = win.second, field = column;
        col->onButton = [this, cls, cap, field](grid::GridView& gv, int row) {
            gv.setFocusedRow(row);
            Form* f = windowOrNotAvailable(cls, cap);
            if (!f) return;
            auto* list = qobject_cast<TCodeListWindow*>(f);
            if (!list || !list->pick()) return;
            if (!ds().isEditing()) ds().edit();
            const QString src = list->codeListSpec().key.value(0);
            ds().setValue(field, list->value(src));
        };
    }
    emit g.columnsChanged();
}

void TfrmPartener_Punct_Lucru_Partener::openOnPartner(const Value& partener) {
    if (ds().isEditing()) ds().cancel();
    ds().close();
    ds().setParam(QStringLiteral("partener"), partener);
}

bool TfrmPartener_Punct_Lucru_Partener::pickWorkPoint(const Value& partener) {
    openOnPartner(partener);
    return pick();
}

Value TfrmPartener_Punct_Lucru_Partener::pickedValue(const QString& field) {
    return ds().hasField(field) ? ds().value(field) : Value();
}

void TfrmPartener_Punct_Lucru_Partener::reopen() {
    if (ds().isEditing()) return;
    if (ds().isActive()) ds().refresh();
    else ds().open();
}

QIR_REGISTER_WINDOW(TfrmPartener_Punct_Lucru_Partener)

} // namespace qir
