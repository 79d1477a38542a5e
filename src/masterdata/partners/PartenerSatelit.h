#pragma once
// A small window that edits a few columns of the partner card's current row
// (credit limits, reporting partner, other information). Its editors are
// bound to the card's dataset; "Ok" saves the row through the card.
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

class TPartenerSatelit : public Form {
    Q_OBJECT
public:
    TPartenerSatelit(const QString& name, const QString& caption, const QList<SatelitField>& fields,
                     QWidget* parent = nullptr);
    QWidget* editor(const QString& field) const;
    // "Ok": saves the card's row (when edited) and closes.
    void pressOk();

protected:
    void FormShow() override;

private:
    FieldBinder* m_binder = nullptr;
};

} // namespace qir
