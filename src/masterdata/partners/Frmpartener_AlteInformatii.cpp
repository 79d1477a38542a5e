/*
 * Lists the seven partner columns edited in this satellite window and registers it.
 */
#include "masterdata/partners/Frmpartener_AlteInformatii.h"
#include "app/door/WindowRegistry.h"

namespace qir {

// The third value of an entry chooses the kind of field, Date or Pick; entries without it take the
// default kind. partener_corect is also the column edited by TfrmPartenerRaportare, so both
// windows change the same value.
Tfrmpartener_AlteInformatii::Tfrmpartener_AlteInformatii(QWidget* parent)
    : TPartenerSatelit(
          QStringLiteral("frmpartener_AlteInformatii"), QStringLiteral("Alte Informatii"),
          {{QStringLiteral("Data  Nastere"), QStringLiteral("data_nastere_autor"), SatelitField::Date},
           {QStringLiteral("Data  Deces"), QStringLiteral("data_moarte_autor"), SatelitField::Date},
           {QStringLiteral("Cod non cash"), QStringLiteral("cod_incasare_non_cash")},
           {QStringLiteral("Partener Corect"), QStringLiteral("partener_corect")},
           {QStringLiteral("Tip benef taxe"), QStringLiteral("tip_benef_taxe"), SatelitField::Pick},
           {QStringLiteral("Gr_art_contare_cl"), QStringLiteral("gr_art_contare_client_default"), SatelitField::Pick},
           {QStringLiteral("Gr_art_contare_furn"), QStringLiteral("gr_art_contare_furnizor_default"),
            SatelitField::Pick}},
          parent) {}

QIR_REGISTER_WINDOW(Tfrmpartener_AlteInformatii)

} // namespace qir
