#pragma once
// The typed contract of the e-invoice upload to the tax authority (the
// integrations area's hidden window TfrmEFacturaAnaf), reached by the invoice
// editor through contractOf<EInvoiceUpload>(win::TfrmEFacturaAnaf)
// (app/door/WindowContracts.h).
#include <QByteArray>
#include <QString>

namespace qir {

class EInvoiceUpload {
public:
    virtual ~EInvoiceUpload() = default;
    // Uploads one e-invoice of the seller with fiscal code `cif` (digits);
    // the answer's upload index. Raises with the operator's text when the
    // service is not configured, unreachable, or refuses the file.
    virtual QString uploadEInvoice(const QByteArray& xml, const QString& cif) = 0;
};

} // namespace qir
