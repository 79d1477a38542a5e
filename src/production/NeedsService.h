#pragma once
// The statements of the needs per internal order (TfrmNecesarComanda and its
// satellites) that are not their grid queries: the needs computed, the
// materials reserved by a goods receipt, the consumption voucher, the
// reservation cancelled, the products of the needs. Each runs on the connection it is given (the one of the
// window's dataset). The database functions' refusals are DbErrors with the
// operator's text (db/ERRORS.md).
#include "core/DocumentKey.h"
#include "core/Value.h"
#include <QDate>
#include <QString>

namespace qir {

class Connection;

class NeedsService {
public:
    explicit NeedsService(Connection& c) : m_c(c) {}

    // o_productie_calcul_necesar: the needs' lines from the document's products.
    void computeNeeds(const DocumentKey& k, const QString& emitent);
    // o_rezervare_verif: the reservation state of the document brought up to date.
    void checkReservation(const DocumentKey& k);
    // In one transaction: the needs discharged (o_stoc_scad), the goods
    // receipt of what they took (o_gen_generare_nir, numbered nrNir or by the
    // database), the receipt operated. The receipt's number.
    QString reserveMaterials(const DocumentKey& k, const QDate& dataNir, const QString& nrNir, const Value& magazie,
                             const Value& emitent, const Value& operatorName);
    // o_productie_gen_bc_din_necesar, in one transaction: the consumption
    // voucher of the needs; the voucher's number.
    QString issueVoucher(const DocumentKey& k, const QDate& dataBc, const QString& nrBc, const QString& emitent);
    // o_rezervare_anul: the reservation cancelled.
    void cancelReservation(const DocumentKey& k);
    // The highest line number of the document's products (0: none).
    int lastProductScv(const DocumentKey& k);
    // Whether the needs were computed (the document has lines).
    bool hasNeeds(const DocumentKey& k);
    // The products of the client orders (Cmd_C) of the internal order, summed
    // per article, as the document's products.
    void loadProductsFromOrders(const DocumentKey& k, const QString& comInt, const QString& emitent);
    // Whether supplier invoices wait for their goods receipt (view_verif_nir):
    // the needs and consumption analyses warn of them.
    bool invoicesWithoutReceipt();

private:
    // The newest document of the kind and date issued from the needs.
    QString lastIssued(const DocumentKey& k, const QString& tipDoc, const QDate& dataDoc);
    Connection& m_c;
};

} // namespace qir
