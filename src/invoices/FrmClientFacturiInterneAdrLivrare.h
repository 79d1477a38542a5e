#pragma once
// The delivery details of one document: the delivery address with its
// country, county and locality codes, the contact person, the customer's
// goods-receipt reference, the customer's code for the own company, a
// transport temperature, a note and a shipping-container code (SSCC). It
// keeps no document: its caller (DeliveryDetailsDialog) loads the controls
// from the document's header and stores them back after "Ok".
#include "app/door/DocumentContracts.h"
#include "core/Dataset.h"
#include "core/Window.h"
#include <QList>
#include <QPair>

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;

namespace qir {

class TfrmClientFacturiInterneAdrLivrare : public Form, public DeliveryDetailsDialog {
    Q_OBJECT
public:
    TfrmClientFacturiInterneAdrLivrare();
    QString paramPartener;
    QString paramNrCmdC;

    bool editDeliveryDetails(QHash<QString, Value>& values, const QString& partener, const QString& nrCmdC) override;
    // The controls by the header column they stand for ("sscc" for the SSCC).
    void load(const QHash<QString, Value>& values);
    QHash<QString, Value> values() const;
    QLineEdit* edit(const QString& column) const;
    // The look-up buttons: "Cod ISO Tara", "Cod ISO Judet", "Localitate"
    // (also the country and county codes), "CodLaPartenerEu"; true when chosen.
    bool alege(const QString& control);
    // Leaving the SSCC: a code of another length than 18 is named (it stays).
    void verificaSscc();
    // The partner's latest reception advice for the order (read-only).
    Dataset& dsEdiRecAdv() { return *m_recAdv; }
    QLineEdit* recAdvEdit(const QString& field, int which = 0) const;

protected:
    void FormShow() override;

private:
    void showRecAdv();
    Dataset* m_recAdv = nullptr;
    QList<QPair<QString, QLineEdit*>> m_recAdvEdits;
    QHash<QString, QLineEdit*> m_edits;
    QPlainTextEdit* m_adresa = nullptr;
    QDateEdit* m_dataNir = nullptr;
};

} // namespace qir
