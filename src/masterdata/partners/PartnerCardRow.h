#pragma once
// The partner card's row as the windows beside the card use it: the small
// satellites (credit limits, reporting partner, other information), which
// read and save the partner themselves by its key, and the fiscal-code
// lookups. They reach the card through this contract, never through its
// dataset.
#include "core/Value.h"
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace qir {

class PartnerCardRow {
public:
    virtual ~PartnerCardRow() = default;
    // Whether the partner is shown read-only (the windows beside the card follow it).
    virtual bool cardRowReadOnly() const = 0;
    // A field of the row; null without a row (or a row being added) or field.
    virtual Value cardRowValue(const QString& field) const = 0;
    // Sets fields of the row in this order, the row put in edit as the card's
    // "Modifica" does, then shows them in the card.
    virtual void setCardRowValues(const QList<QPair<QString, Value>>& values) = 0;
    // Saves the row through the card (its checks) when it is being edited.
    virtual void saveCardRow() = 0;
    // Reads the row again after a satellite saved it (nothing while the
    // card edits it).
    virtual void refreshCardRow() = 0;
    // The card's pick list of a field: the fields to set and their values,
    // nothing when the operator chose none.
    virtual std::optional<QList<QPair<QString, Value>>> pickCardValues(const QString& field) = 0;
    // The bare fiscal code of a typed one (without the fiscal attribute).
    virtual QString bareFiscalCode(const QString& typed) = 0;
};

// The card (created when needed), and the card when it exists (else null).
PartnerCardRow& partnerCardRow();
PartnerCardRow* openPartnerCardRow();

} // namespace qir
