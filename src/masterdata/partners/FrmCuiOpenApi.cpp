#include "masterdata/partners/FrmCuiOpenApi.h"

#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"
#include "masterdata/partners/PartnerCardRow.h"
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

bool TfrmCuiOpenApi::cauta(PartnerCardRow& card, OpenApiClient& client) {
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

void TfrmCuiOpenApi::aplica(PartnerCardRow& card) {
    QList<QPair<QString, Value>> row;
    auto set = [&row](const char* field, const Value& v) { row << qMakePair(QString::fromLatin1(field), v); };
    auto text = [](QLineEdit* e) { return e->text().isEmpty() ? Value() : Value(e->text()); };
    for (const char* f : {"da_nu_persoana_juridica", "da_nu_client", "da_nu_furnizor"}) set(f, Value(true));
    const bool tva = cxCheckBox9DaNuPlatitoareTVA->isChecked();
    set("cod_cci", Value((tva ? QStringLiteral("RO") : QString()) + cxTextEdit1Cui->text()));
    if (cxCheckBox2Adresa->isChecked()) set("adresa", text(cxTextEdit2Adresa));
    if (cxCheckBox3Localitate->isChecked()) set("localit", text(cxTextEdit3Localitate));
    if (cxCheckBox4Nume->isChecked()) set("partener", text(cxTextEdit4Nume));
    if (cxCheckBox5Telefon->isChecked()) set("telefon", text(cxTextEdit5Telefon));
    if (cxCheckBox6NrInmatriculare->isChecked()) {
        set("reg_comert_jud", text(cxTextEdit6_1J));
        set("reg_comert_nr", text(cxTextEdit6_2Nr));
        if (!cxTextEdit6_1J->text().isEmpty()) set("reg_comert_data", data6_3.isValid() ? Value(data6_3) : Value());
    }
    if (cxCheckBox7NrAutorizatie->isChecked()) set("nr_autorizatie_alcool", text(cxTextEdit7NrAutorizatie));
    if (cxCheckBox8Judet->isChecked()) set("judet_ro", text(cxTextEdit8Judet));
    if (cxCheckBox9PlatitoareTVA->isChecked()) set("da_nu_platitor_tva", Value(tva));
    if (cxCheckBox10CodPostal->isChecked()) set("cod_postal_adresa", text(cxTextEdit10CodPostal));
    card.setCardRowValues(row);
}

QIR_REGISTER_WINDOW(TfrmCuiOpenApi)

} // namespace qir
