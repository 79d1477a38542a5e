#pragma once
// Partener Raportare: columns of the partner card's current row, edited beside the card.
#include "masterdata/partners/PartenerSatelit.h"

namespace qir {

class TfrmPartenerRaportare : public TPartenerSatelit {
    Q_OBJECT
public:
    explicit TfrmPartenerRaportare(QWidget* parent = nullptr);
};

} // namespace qir
