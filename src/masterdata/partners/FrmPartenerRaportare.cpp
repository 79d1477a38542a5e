/*
 * Gives the shared satellite window a single field, the partner column partener_corect under the
 * caption PartenerRaportare, and registers the window.
 */
#include "masterdata/partners/FrmPartenerRaportare.h"
#include "app/door/WindowRegistry.h"

namespace qir {

TfrmPartenerRaportare::TfrmPartenerRaportare(QWidget* parent)
    : TPartenerSatelit(QStringLiteral("frmPartenerRaportare"), QStringLiteral("Partener Raportare"),
                       {{QStringLiteral("PartenerRaportare"), QStringLiteral("partener_corect")}}, parent) {}

QIR_REGISTER_WINDOW(TfrmPartenerRaportare)

} // namespace qir
