#pragma once
// "frmEmitBT": the transfer note of an operated receipt into another
// warehouse. The receipt editor prepares it (the receipt, its work point,
// the operator; the next transfer-note number and the receipt's date are
// proposed); the operator chooses the destination warehouse and may give the
// internal order, the location and the transfer account, each with its
// picker; on Ok the editor issues the note (o_gen_generare_bt: every lot of
// the receipt with a balance, moved whole and operated).
#include "core/DocumentKey.h"
#include "core/Value.h"
#include "core/Window.h"

class QDateEdit;
class QLineEdit;

namespace qir {

class Connection;

class TfrmEmitBT : public Form {
    Q_OBJECT
public:
    TfrmEmitBT();
    // The receipt the note is made from; the proposal is read on showing.
    void prepare(Connection& c, const DocumentKey& receipt, const Value& magazieSursa, const Value& euPunctLucru,
                 const QString& emitent);
    // Issues the note with the dialog's values; its number. An empty number
    // or warehouse is refused with a message naming it (nothing is written).
    QString generate();

    QLineEdit* nrDoc = nullptr; // "Numar BT"
    QDateEdit* dataDoc = nullptr; // "Data BT"
    QLineEdit* magazieDest = nullptr; // "Magazie destinatie"
    QLineEdit* comInt = nullptr; // "Comanda"
    QLineEdit* loc = nullptr; // "Loc"
    QLineEdit* contS = nullptr; // "ContTransfer": synthetic
    QLineEdit* contA = nullptr; // and analytic account

protected:
    void FormShow() override;

private:
    Connection* m_c = nullptr;
    DocumentKey m_receipt;
    Value m_magazieSursa, m_euPunctLucru;
    QString m_emitent;
};

} // namespace qir
