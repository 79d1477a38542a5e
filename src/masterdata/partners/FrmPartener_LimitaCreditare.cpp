/*
 * Lists the four partner columns edited in this satellite window and registers it. It also
 * registers the message shown for the database error named partener_nr_zile_intirz_admise.
 */
#include "masterdata/partners/FrmPartener_LimitaCreditare.h"
#include "app/door/WindowRegistry.h"
#include "core/DbErrorTexts.h"

namespace qir {

// Each pair is the caption followed by the partner column. No range is checked here; a negative
// nr_zile_intirz_admise is answered by the error text registered below.
TfrmPartener_LimitaCreditare::TfrmPartener_LimitaCreditare(QWidget* parent)
    : TPartenerSatelit(QStringLiteral("frmPartener_LimitaCreditare"), QStringLiteral("Limita de Creditare"),
                       {{QStringLiteral("LimitaCreditareFurnizor"), QStringLiteral("limita_creditare_de_la_furnizor")},
                        {QStringLiteral("LimitaCreditareClient"), QStringLiteral("limita_creditare_la_client")},
                        {QStringLiteral("NrZileIntarziereAdmise"), QStringLiteral("nr_zile_intirz_admise")},
                        {QStringLiteral("ValoareAsigurareNeplata"), QStringLiteral("val_asig_neplata")}},
                       parent) {}

QIR_REGISTER_WINDOW(TfrmPartener_LimitaCreditare)

QIR_DB_ERROR_TEXT(partener_nr_zile_intirz_admise, "Numarul de zile de intarziere admise nu poate fi negativ!")

} // namespace qir
