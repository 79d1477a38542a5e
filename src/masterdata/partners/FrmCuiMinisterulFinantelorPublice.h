#pragma once
// The partner card's look-up on the Ministry of Finance's company page
// ("M. FinanteVechi"): shown by the card, it reads the card's fiscal code,
// asks the page, shows the values found beside a tick box each, and on "OK"
// copies the ticked ones into the card, left in edit for the operator to
// save. A code without digits, a page that cannot be reached or read, a
// code the ministry does not know: the message, the card unchanged.
#include "core/Window.h"
#include "integrations/MfinPage.h"
#include <QDate>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qir {

class TfrmPartenerForma;

MfinClient& mfinClient();

class TfrmCuiMinisterulFinantelorPublice : public Form {
    Q_OBJECT
    Q_PROPERTY(QString frm MEMBER frm)
public:
    explicit TfrmCuiMinisterulFinantelorPublice(QWidget* parent = nullptr);
    QString frm; // the caller's name; only "frmPartenerForma" fills the dialog

    // Looks the card's code up and fills the values (the show does it).
    // False, after the message, when nothing was found.
    bool cauta(TfrmPartenerForma& card, MfinClient& client = mfinClient());
    // "OK": copies the ticked values into the card.
    void aplica(TfrmPartenerForma& card);

    QCheckBox *cxCheckBox4Nume, *cxCheckBox2Adresa, *cxCheckBox5Telefon, *cxCheckBox6NrInmatriculare,
        *cxCheckBox7NrAutorizatie, *cxCheckBox8Judet, *cxCheckBox9PlatitoareTVA, *cxCheckBox10CodPostal;
    QCheckBox* cxCheckBox9DaNuPlatitoareTVA;
    QLineEdit *cxTextEdit1Cui, *cxTextEdit4Nume, *cxTextEdit2Adresa, *cxTextEdit5Telefon, *cxTextEdit6NrInmatriculare,
        *cxTextEdit6_1J, *cxTextEdit6_2Nr, *cxTextEdit7NrAutorizatie, *cxTextEdit8Judet, *cxTextEdit10CodPostal;
    QDate data6_3; // the registration date (1 January of the number's year)
    QPushButton* btnOk;

protected:
    void FormShow() override;

private:
    void goleste();
};

} // namespace qir
