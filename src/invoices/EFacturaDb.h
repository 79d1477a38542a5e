#pragma once
// The e-invoice data of a stored client invoice: the header, the own
// company (seller), the partner (buyer), the own bank account and the
// lines, read on one connection and mapped to the national code lists
// (country, county, unit of measure, currency).
#include "invoices/EFactura.h"
#include <QDate>
#include <QString>

namespace qir {
class Connection;
}

namespace qir::efactura {

// The invoice of the key; raises UserError when there is no such invoice.
Factura citeste(Connection& c, const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc);

// Our currency code as ISO 4217 ("Lei" -> "RON").
QString codMoneda(const QString& moneda);

} // namespace qir::efactura
