#pragma once
// TfrmInformatiiCreditare: the credit position of a document's client (how
// far it is over its credit limit, in money and in days, from the database),
// shown without waiting. The client order, the delivery note and the invoice
// open it on their document and partner.
#include "core/DocumentKey.h"
#include <QString>

namespace qir {

struct DocCommand;

class CreditInformationWindow {
public:
    virtual ~CreditInformationWindow() = default;
    virtual void showCredit(const DocumentKey& doc, const QString& partener) = 0;
    // A document editor's command `caption` that shows the credit position
    // of its document's partner (nothing without a document).
    static DocCommand command(const QString& caption);
};

} // namespace qir
