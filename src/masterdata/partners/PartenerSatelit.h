#pragma once
// A small window beside the partner card that edits a few columns of the
// card's partner (credit limits, reporting partner, other information). It
// is handed the partner's key, reads the partner into its own dataset and
// saves it itself ("Ok"; a window closed otherwise saves nothing); the card's
// own edit is saved first (through the card, with its checks and texts) and
// the card reads its row again after.
#include "app/door/WindowContracts.h"
#include "core/Dataset.h"
#include "core/FieldBinder.h"
#include "core/Window.h"
#include <QList>
#include <QPair>
#include <QString>

class QFormLayout;

namespace qir {

struct SatelitField {
    QString caption;
    QString field;
    enum Kind { Text, Date, Pick } kind = Text;
};

class TPartenerSatelit : public Form, public PartnerWindow {
    Q_OBJECT
public:
    TPartenerSatelit(const QString& name, const QString& caption, const QList<SatelitField>& fields,
                     QWidget* parent = nullptr);
    // The partner the window reads (its own row; a null key: none).
    void openOnPartner(const Value& partener) override;
    QWidget* editor(const QString& field) const;
    // The window's own reading of the partner.
    Dataset& partnerRow() { return *m_ds; }
    // The "..." of a Pick field: the card's pick list, the choice put in the row.
    void pick(const QString& field);
    // "Ok": saves the row (when edited) and closes.
    void pressOk();

protected:
    void FormShow() override;
    // Closed without "Ok": what was typed is dropped.
    void FormClose() override;

private:
    Dataset* m_ds = nullptr;
    FieldBinder* m_binder = nullptr;
};

} // namespace qir
