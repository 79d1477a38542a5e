#pragma once
// The persons responsible for a document (doc_comisie_receptie): who, in
// which function, for what. A person is picked from the operators (with the
// operator's function), a function from the function list; the row is saved
// at once. Opened modally by the order editor ("Responsabilitati").
#include "orders/delivery/FrmLocatiiLivrare.h"

namespace qir {

class TfrmResponsabilitati : public TDocRowsList {
    Q_OBJECT
public:
    explicit TfrmResponsabilitati(QWidget* parent = nullptr);
};

} // namespace qir
