#include "masterdata/partners/FrmPartener_LimitaCreditare.h"
#include "app/door/WindowRegistry.h"

namespace qir {

TfrmPartener_LimitaCreditare::TfrmPartener_LimitaCreditare(QWidget* parent)
    : TPartenerSatelit(QStringLiteral("frmPartener_LimitaCreditare"), QStringLiteral("Limita de Creditare"),
                       {{QStringLiteral("LimitaCreditareFurnizor"), QStringLiteral("limita_creditare_de_la_furnizor")},
                        {QStringLiteral("LimitaCreditareClient"), QStringLiteral("limita_creditare_la_client")},
                        {QStringLiteral("NrZileIntarziereAdmise"), QStringLiteral("nr_zile_intirz_admise")},
                        {QStringLiteral("ValoareAsigurareNeplata"), QStringLiteral("val_asig_neplata")}},
                       parent) {}

QIR_REGISTER_WINDOW(TfrmPartener_LimitaCreditare)

} // namespace qir
