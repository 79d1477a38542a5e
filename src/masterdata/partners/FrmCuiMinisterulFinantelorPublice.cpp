/*
 * Fills the shared look-up dialog from the ministry's reply and, on OK, turns what the dialog
 * shows into card values. The reply is not kept after cauta: aplica reads the code, the texts and
 * the VAT state back from the widgets and the date from data6_3, so cauta has to have run first.
 */
#include "masterdata/partners/FrmCuiMinisterulFinantelorPublice.h"

#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"
#include "masterdata/partners/PartnerCardRow.h"
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace qir {

MfinClient& mfinClient() {
    static MfinClient c;
    return c;
}

TfrmCuiMinisterulFinantelorPublice::TfrmCuiMinisterulFinantelorPublice(QWidget* parent)
    : TCuiPreluareWindow(QStringLiteral("frmCuiMinisterulFinantelorPublice"),
                         QStringLiteral("Ministerul Finantelor Publice"), false, parent) {}

bool TfrmCuiMinisterulFinantelorPublice::cauta(PartnerCardRow& card, MfinClient& client) {
    MfinFirma f;
    // A service failure leaves here as a UserError, so nothing below runs and OK stays disabled.
    const QString c = cautaCodCard(card, [&](const QString& cod) { f = client.cauta(cod); });
    cxTextEdit1Cui->setText(c);
    cxTextEdit2Adresa->setText(f.adresa);
    cxTextEdit4Nume->setText(f.partener);
    cxTextEdit5Telefon->setText(f.telefon);
    nrInmatriculare(f.nrRegCom);
    cxTextEdit7NrAutorizatie->setText(f.actAutorizatie);
    cxTextEdit8Judet->setText(f.judetul);
    cxCheckBox9DaNuPlatitoareTVA->setChecked(f.platitorTva());
    cxTextEdit10CodPostal->setText(f.codPostal);
    btnOk->setEnabled(true);
    return true;
}

void TfrmCuiMinisterulFinantelorPublice::aplica(PartnerCardRow& card) {
    Valori v;
    // On this path the VAT flag is written whatever the operator ticked, and the box is set to
    // agree with that.
    cxCheckBox9PlatitoareTVA->setChecked(true);
    const bool tva = cxCheckBox9DaNuPlatitoareTVA->isChecked();
    v.set("cod_cci", codFiscal(tva));
    v.ticked(cxCheckBox2Adresa, "adresa", cxTextEdit2Adresa);
    v.ticked(cxCheckBox4Nume, "partener", cxTextEdit4Nume);
    v.ticked(cxCheckBox5Telefon, "telefon", cxTextEdit5Telefon);
    if (cxCheckBox6NrInmatriculare->isChecked()) {
        v.set("reg_comert_jud", Valori::text(cxTextEdit6_1J));
        v.set("reg_comert_nr", Valori::text(cxTextEdit6_2Nr));
        // Without a usable year the date is written as null, replacing the card's date instead of
        // leaving it.
        v.set("reg_comert_data", data6_3.isValid() ? Value(data6_3) : Value());
    }
    for (const char* f : {"da_nu_persoana_juridica", "da_nu_client", "da_nu_furnizor"}) v.set(f, Value(true));
    v.set("da_nu_platitor_tva", Value(tva));
    v.ticked(cxCheckBox10CodPostal, "cod_postal_adresa", cxTextEdit10CodPostal);
    card.setCardRowValues(v.row);
}

QIR_REGISTER_WINDOW(TfrmCuiMinisterulFinantelorPublice)

} // namespace qir
