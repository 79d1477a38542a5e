#pragma once
// Alte Informatii: columns of the partner card's current row, edited beside the card.
#include "masterdata/partners/PartenerSatelit.h"

namespace qir {

class Tfrmpartener_AlteInformatii : public TPartenerSatelit {
    Q_OBJECT
public:
    explicit Tfrmpartener_AlteInformatii(QWidget* parent = nullptr);
};

} // namespace qir
