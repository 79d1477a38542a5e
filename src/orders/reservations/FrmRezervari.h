#pragma once
// The reservation windows of a client order, opened by the order editor for
// its current order:
// - TfrmClientRezervareStoc: the order's reservations (doc_poz_rez), one row
//   per line of its reservation receipts: reserved, still held, the receipt
//   line that holds it; its pop-up "Anuleaza Rezervarea pozitiei" cancels the
//   reservation of the current row's order line;
// - TfrmRestDeRezervat: what each line still has to reserve
//   (view_rest_de_rezervat_cmd), with what other orders hold of the article.
#include "core/DocumentKey.h"
#include "orders/OrderKeyGrid.h"
#include <functional>

class QAction;

namespace qir {

class TfrmClientRezervareStoc : public TOrderKeyGrid {
    Q_OBJECT
public:
    TfrmClientRezervareStoc();
    void setOrder(const DocumentKey& k);
    // "Anuleaza Rezervarea pozitiei": the current row's order line gives back
    // what its reservation took (the database's one transaction), the list is
    // re-read; a refusal is shown with its text and changes nothing.
    void anuleazaRezervareaPozitiei();
    QAction* cancelLineAction() const { return m_cancelLine; }
    // Called after a cancellation (the order editor re-reads its order).
    std::function<void()> afterChange;

private:
    DocumentKey m_key;
    QAction* m_cancelLine = nullptr;
};

class TfrmRestDeRezervat : public TOrderKeyGrid {
    Q_OBJECT
public:
    TfrmRestDeRezervat();
    void setOrder(const DocumentKey& k);
};

} // namespace qir
