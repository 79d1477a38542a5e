/*
 * Fills the shared look-up dialog from the company-data service's reply and, on OK, gathers the
 * card values into one list handed over in a single call. The registration number arrives already
 * split, so its parts are copied directly and not parsed from the whole text.
 */
#include "masterdata/partners/FrmCuiOpenApi.h"

#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"
#include "masterdata/partners/PartnerCardRow.h"
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace qir {

OpenApiClient& openApiClient() {
    static OpenApiClient c;
    return c;
}

TfrmCuiOpenApi::TfrmCuiOpenApi(QWidget* parent)
    : TCuiPreluareWindow(QStringLiteral("frmCuiOpenApi"), QStringLiteral("OpenApi"), true, parent) {}

bool TfrmCuiOpenApi::cauta(PartnerCardRow& card, OpenApiClient& client) {
    OpenApiFirma f;
    const QString c = cautaCodCard(card, [&](const QString& cod) { f = client.cauta(cod); });
    // The code in the reply wins; the one looked up is shown only when the reply has none.
    cxTextEdit1Cui->setText(f.cui.isEmpty() ? c : f.cui);
    cxTextEdit2Adresa->setText(f.adresa);
    cxTextEdit3Localitate->setText(f.localitate);
    cxTextEdit4Nume->setText(f.nume);
    cxTextEdit5Telefon->setText(f.telefon);
    cxTextEdit6NrInmatriculare->setText(f.nrInmatriculare);
    cxTextEdit6_1J->setText(f.j);
    cxTextEdit6_2Nr->setText(f.nr);
    // The date counts only together with the first part of the number; without that part it is
    // dropped here.
    data6_3 = f.j.isEmpty() ? QDate() : f.data;
    cxTextEdit7NrAutorizatie->setText(f.nrAutorizatie);
    cxTextEdit8Judet->setText(f.judet);
    // When the service does not say whether the company pays VAT, it is shown as a non-payer, and
    // aplica then adds no "RO".
    cxCheckBox9DaNuPlatitoareTVA->setChecked(f.platitoareTva.value_or(false));
    cxTextEdit10CodPostal->setText(f.codPostal);
    btnOk->setEnabled(true);
    return true;
}

void TfrmCuiOpenApi::aplica(PartnerCardRow& card) {
    Valori v;
    for (const char* f : {"da_nu_persoana_juridica", "da_nu_client", "da_nu_furnizor"}) v.set(f, Value(true));
    const bool tva = cxCheckBox9DaNuPlatitoareTVA->isChecked();
    v.set("cod_cci", codFiscal(tva));
    v.ticked(cxCheckBox2Adresa, "adresa", cxTextEdit2Adresa);
    v.ticked(cxCheckBox3Localitate, "localit", cxTextEdit3Localitate);
    v.ticked(cxCheckBox4Nume, "partener", cxTextEdit4Nume);
    v.ticked(cxCheckBox5Telefon, "telefon", cxTextEdit5Telefon);
    if (cxCheckBox6NrInmatriculare->isChecked()) {
        v.set("reg_comert_jud", Valori::text(cxTextEdit6_1J));
        v.set("reg_comert_nr", Valori::text(cxTextEdit6_2Nr));
        // With an empty first part the date is left out of the list, while the two parts above are
        // still written, null where empty.
        if (!cxTextEdit6_1J->text().isEmpty()) v.set("reg_comert_data", data6_3.isValid() ? Value(data6_3) : Value());
    }
    v.ticked(cxCheckBox7NrAutorizatie, "nr_autorizatie_alcool", cxTextEdit7NrAutorizatie);
    v.ticked(cxCheckBox8Judet, "judet_ro", cxTextEdit8Judet);
    // This tick governs the flag alone: the "RO" prefix set above follows the found VAT state even
    // when the box is unticked.
    if (cxCheckBox9PlatitoareTVA->isChecked()) v.set("da_nu_platitor_tva", Value(tva));
    v.ticked(cxCheckBox10CodPostal, "cod_postal_adresa", cxTextEdit10CodPostal);
    card.setCardRowValues(v.row);
}

QIR_REGISTER_WINDOW(TfrmCuiOpenApi)

} // namespace qir
