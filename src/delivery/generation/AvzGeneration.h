#pragma once
// The documents a delivery note issues in the company's own books, from the
// note's editors (both generations): the receipt in the destination
// warehouse ("Emitere NIR", confirmed in TfrmNIRdinAVZ_C), the consumption
// voucher of the finished products' materials ("Emitere BC din Aviz"), the
// handover note with that voucher ("Emitere NP, BC") and the transfer into
// the destination warehouse. The database makes each document (delivery/
// generation/AvzGenerationService.h); the editor asks, calls and reports.
#include "core/Window.h"
#include <QDateTime>
#include <QString>

class QDateEdit;
class QLineEdit;

namespace qir {

class TDocEditorWindow;

// "frmNIRdinAVZ_C": the receipt's date and number, proposed by the opener
// (gNrNir, gDataNir) and put into the editors each time it is shown.
class TfrmNIRdinAVZ_C : public Form {
    Q_OBJECT
public:
    TfrmNIRdinAVZ_C();
    QString gNrNir;
    QDateTime gDataNir;
    QDateEdit* dataDoc() const { return m_data; }
    QLineEdit* nrDoc() const { return m_nr; }

protected:
    void FormShow() override;

private:
    QDateEdit* m_data = nullptr;
    QLineEdit* m_nr = nullptr;
};

namespace avzgen {
// "Emitere NIR": the note discharged, a destination warehouse, the number
// proposed for the note's issuer, destination and date and confirmed in the
// dialog; the receipt (with markup 0 in a point of sale) and its discharge in
// one transaction.
void emitereNir(TDocEditorWindow& w);
// "Emitere BC din Aviz", "Emitere NP, BC", "Emitere Transfer in Magazia Destinatie".
void emitereBc(TDocEditorWindow& w);
void emitereNpBc(TDocEditorWindow& w);
void emitereTransfer(TDocEditorWindow& w);
} // namespace avzgen

} // namespace qir
