#pragma once
// The reservation windows of a client order, opened by the order editor for
// its current order:
// - TfrmClientRezervareStoc: the order's reservations (doc_poz_rez), one row
//   per line of its reservation receipts: reserved, still held, the receipt
//   line that holds it;
// - TfrmRestDeRezervat: what each line still has to reserve
//   (view_rest_de_rezervat_cmd), with what other orders hold of the article.
#include "core/DocumentKey.h"
#include "orders/OrderKeyGrid.h"

namespace qir {

class TfrmClientRezervareStoc : public TOrderKeyGrid {
    Q_OBJECT
public:
    TfrmClientRezervareStoc();
    void setOrder(const DocumentKey& k);
};

class TfrmRestDeRezervat : public TOrderKeyGrid {
    Q_OBJECT
public:
    TfrmRestDeRezervat();
    void setOrder(const DocumentKey& k);
};

} // namespace qir
