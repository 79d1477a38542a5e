#include "orders/reservations/FrmRezervari.h"
#include "app/door/WindowRegistry.h"
#include "core/SqlCatalog.h"

namespace qir {

QIR_REGISTER_WINDOW(TfrmClientRezervareStoc)
QIR_REGISTER_WINDOW(TfrmRestDeRezervat)

namespace {
const QString kReservations =
    QStringLiteral("select * from doc_poz_rez where data_doc = :pdata_doc and tip_doc = :ptip_doc and "
                   "nr_doc = :pnr_doc order by scv, data_doc_i, nr_doc_i, scv_i");
const QString kRest = QStringLiteral("select distinct * from view_rest_de_rezervat_cmd where data_cmd = :pdata_doc "
                                     "and tip_cmd = :ptip_doc and nr_cmd = :pnr_doc order by scv");
QIR_SQL_STATEMENT("orders", "frmClientRezervareStoc/dsdoc_poz_rez", kReservations)
QIR_SQL_STATEMENT("orders", "frmRestDeRezervat/dsrest_de_rezervat_cmd", kRest)

QHash<QString, Value> keyParams(const DocumentKey& k) {
    return {{QStringLiteral("pdata_doc"), Value(k.dataDoc)},
            {QStringLiteral("ptip_doc"), Value(k.tipDoc)},
            {QStringLiteral("pnr_doc"), Value(k.nrDoc)}};
}
QString keyText(const DocumentKey& k) {
    return k.tipDoc + QStringLiteral(", nr.Doc ") + k.nrDoc + QStringLiteral(" din ") +
           k.dataDoc.toString(QStringLiteral("dd.MM.yyyy"));
}
} // namespace

TfrmClientRezervareStoc::TfrmClientRezervareStoc()
    : TOrderKeyGrid(QStringLiteral("frmClientRezervareStoc"), QStringLiteral("Rezervari curente"), kReservations,
                    {{"articol", "Articol"},
                     {"cant_rez_initial", "CantRezervata"},
                     {"cant_rez_sold", "CantRezervataSold"},
                     {"data_doc_i", "DataDocI"},
                     {"tip_doc_i", "TipDocI"},
                     {"nr_doc_i", "NrDocI"},
                     {"scv_i", "ScvI"}}) {}

void TfrmClientRezervareStoc::setOrder(const DocumentKey& k) {
    setParams(keyParams(k));
    setTitle(keyText(k));
}

TfrmRestDeRezervat::TfrmRestDeRezervat()
    : TOrderKeyGrid(QStringLiteral("frmRestDeRezervat"), QStringLiteral("Produse din Comanda Nerezervate"), kRest,
                    {{"articol", "articol"},
                     {"cant_nerezervata", "nerez"},
                     {"cant_sold", "alte_rez"},
                     {"partener", "client"},
                     {"data_livrare", "data_livrare"},
                     {"data_doc", "data_doc"},
                     {"nr_doc", "nr_doc"},
                     {"scv", "scv"},
                     {"tip_doc", "tip_doc"}}) {
    setTranslated(false);
}

void TfrmRestDeRezervat::setOrder(const DocumentKey& k) {
    setParams(keyParams(k));
    setTitle(keyText(k));
}

} // namespace qir
