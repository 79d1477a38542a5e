#pragma once
// Limita de Creditare: columns of the partner card's current row, edited beside the card.
#include "masterdata/partners/PartenerSatelit.h"

namespace qir {

class TfrmPartener_LimitaCreditare : public TPartenerSatelit {
    Q_OBJECT
public:
    explicit TfrmPartener_LimitaCreditare(QWidget* parent = nullptr);
};

} // namespace qir
