/*
 * Supplies the settings of a three-column list of central banks and hands them to the shared
 * code-list window, which does all the work. The constructor adds nothing, so a change to this
 * list belongs in the spec; the macro at the end registers the class.
 */
#include "masterdata/accounts/FrmBanca_centrala.h"
#include "app/door/WindowRegistry.h"

namespace qir {

// `static` keeps this function private to the file: other windows of the namespace define a
// `windowSpec` too, and the names would clash at link time without it.
static CodeListSpec windowSpec() {
    CodeListSpec s(QStringLiteral("frmBancaCentrala"), QStringLiteral("Banci centrale"),
                   QStringLiteral("Banca_centrala"), QStringLiteral("banca_centrala"),
                   {QStringLiteral("banca_centrala")});
    s.columns = {{QStringLiteral("banca_centrala"), QStringLiteral("BancaCentrala"), 40},
                 {QStringLiteral("conta_banca_centrala"), QStringLiteral("ContaBancaCentrala"), 5},
                 {QStringLiteral("format_export_op"), QStringLiteral("FormatExportOP"), 10}};
    s.inactiv = InactivFilter::None;
    s.translate = false;
    s.filterRow = true;
    return s;
}

TfrmBanca_centrala::TfrmBanca_centrala(QWidget* parent) : TCodeListWindow(windowSpec(), parent) {}

QIR_REGISTER_WINDOW(TfrmBanca_centrala)

} // namespace qir
