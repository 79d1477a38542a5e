#pragma once
// The lines of an invoice that printing would sell under their stock price:
// the session's rows of tverif_facturi for the invoice, as the price check
// (o_verif_pret_scadere_facturi_din_stoc) left them. Modal; "OK LISTARE CU
// PIERDERE" closes with OK (print anyway).
#include "app/families/QueryWindow.h"
#include <QDate>
#include <QString>

namespace qir {

class TfrmVerifPretScadereFacturaDinStoc : public TQueryWindow {
    Q_OBJECT
public:
    TfrmVerifPretScadereFacturaDinStoc();
    void setDocument(const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc);
    // Shown modally (loaded unless already showing); true when closed with
    // "OK LISTARE CU PIERDERE".
    bool confirmLoss();
};

} // namespace qir
