#pragma once
// The partner card's row as the windows beside the card edit it: the small
// satellites (credit limits, reporting partner, other information) and the
// fiscal-code lookups. They reach the row through this contract of the card,
// never through the card's header or its dataset by name.
#include "core/Value.h"
#include <QList>
#include <QPair>
#include <QString>

namespace qir {

class Dataset;

class PartnerCardRow {
public:
    virtual ~PartnerCardRow() = default;
    // The row the card shows, for editors bound to it: what they change, the
    // card shows, and the card's commit or rollback decides.
    virtual Dataset& cardRow() = 0;
    // Whether the partner is shown read-only (the windows beside the card follow it).
    virtual bool cardRowReadOnly() const = 0;
    // A field of the row; null without a row (or a row being added) or field.
    virtual Value cardRowValue(const QString& field) const = 0;
    // Sets fields of the row in this order, the row put in edit as the card's
    // "Modifica" does, then shows them in the card.
    virtual void setCardRowValues(const QList<QPair<QString, Value>>& values) = 0;
    // Saves the row through the card (its checks) when it is being edited.
    virtual void saveCardRow() = 0;
    // The card's pick list of a field, the choice copied into the row.
    virtual void pickIntoCardRow(const QString& field) = 0;
    // The bare fiscal code of a typed one (without the fiscal attribute).
    virtual QString bareFiscalCode(const QString& typed) = 0;
};

// The card (created when needed), and the card when it exists (else null).
PartnerCardRow& partnerCardRow();
PartnerCardRow* openPartnerCardRow();

} // namespace qir
