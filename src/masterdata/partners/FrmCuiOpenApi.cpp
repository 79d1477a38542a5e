#include "masterdata/partners/FrmCuiOpenApi.h"

#include "app/WindowRegistry.h"
#include "core/Dialogs.h"
#include "masterdata/partners/FrmPartenerForma.h"
#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>

namespace qir {

OpenApiClient& openApiClient() {
    static OpenApiClient c;
    return c;
}

TfrmCuiOpenApi::TfrmCuiOpenApi(QWidget* parent)
    : TCuiPreluareWindow(QStringLiteral("frmCuiOpenApi"), QStringLiteral("OpenApi"), true, parent) {}

bool TfrmCuiOpenApi::cauta(TfrmPartenerForma& card, OpenApiClient& client) {
    goleste();
    const QString c = codCard(card);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    OpenApiFirma f;
    try {
        f = client.cauta(c);
    } catch (const WebServiceError& e) {
        QGuiApplication::restoreOverrideCursor();
        throw UserError(e.text());
    }
    QGuiApplication::restoreOverrideCursor();
    cxTextEdit1Cui->setText(f.cui.isEmpty() ? c : f.cui);
    cxTextEdit2Adresa->setText(f.adresa);
    cxTextEdit3Localitate->setText(f.localitate);
    cxTextEdit4Nume->setText(f.nume);
    cxTextEdit5Telefon->setText(f.telefon);
    cxTextEdit6NrInmatriculare->setText(f.nrInmatriculare);
    cxTextEdit6_1J->setText(f.j);
    cxTextEdit6_2Nr->setText(f.nr);
    data6_3 = f.j.isEmpty() ? QDate() : f.data;
    cxTextEdit7NrAutorizatie->setText(f.nrAutorizatie);
    cxTextEdit8Judet->setText(f.judet);
    cxCheckBox9DaNuPlatitoareTVA->setChecked(f.platitoareTva.value_or(false));
    cxTextEdit10CodPostal->setText(f.codPostal);
    btnOk->setEnabled(true);
    return true;
}

void TfrmCuiOpenApi::aplica(TfrmPartenerForma& card) {
    Dataset& ds = card.dsPartener;
    if (!ds.isEditing()) card.modifica();
    auto text = [](QLineEdit* e) { return e->text().isEmpty() ? Value() : Value(e->text()); };
    for (const char* f : {"da_nu_persoana_juridica", "da_nu_client", "da_nu_furnizor"})
        ds.setValue(QLatin1String(f), Value(true));
    const bool tva = cxCheckBox9DaNuPlatitoareTVA->isChecked();
    ds.setValue(QStringLiteral("cod_cci"), Value((tva ? QStringLiteral("RO") : QString()) + cxTextEdit1Cui->text()));
    if (cxCheckBox2Adresa->isChecked()) ds.setValue(QStringLiteral("adresa"), text(cxTextEdit2Adresa));
    if (cxCheckBox3Localitate->isChecked()) ds.setValue(QStringLiteral("localit"), text(cxTextEdit3Localitate));
    if (cxCheckBox4Nume->isChecked()) ds.setValue(QStringLiteral("partener"), text(cxTextEdit4Nume));
    if (cxCheckBox5Telefon->isChecked()) ds.setValue(QStringLiteral("telefon"), text(cxTextEdit5Telefon));
    if (cxCheckBox6NrInmatriculare->isChecked()) {
        ds.setValue(QStringLiteral("reg_comert_jud"), text(cxTextEdit6_1J));
        ds.setValue(QStringLiteral("reg_comert_nr"), text(cxTextEdit6_2Nr));
        if (!cxTextEdit6_1J->text().isEmpty())
            ds.setValue(QStringLiteral("reg_comert_data"), data6_3.isValid() ? Value(data6_3) : Value());
    }
    if (cxCheckBox7NrAutorizatie->isChecked())
        ds.setValue(QStringLiteral("nr_autorizatie_alcool"), text(cxTextEdit7NrAutorizatie));
    if (cxCheckBox8Judet->isChecked()) ds.setValue(QStringLiteral("judet_ro"), text(cxTextEdit8Judet));
    if (cxCheckBox9PlatitoareTVA->isChecked()) ds.setValue(QStringLiteral("da_nu_platitor_tva"), Value(tva));
    if (cxCheckBox10CodPostal->isChecked()) ds.setValue(QStringLiteral("cod_postal_adresa"), text(cxTextEdit10CodPostal));
    card.binder().refresh();
}

QIR_REGISTER_WINDOW(TfrmCuiOpenApi)

} // namespace qir
