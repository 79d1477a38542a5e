#include "masterdata/partners/FrmCuiMinisterulFinantelorPublice.h"

#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"
#include "masterdata/partners/PartnerCardRow.h"
#include <QCheckBox>
#include <QGuiApplication>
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
    goleste();
    const QString c = codCard(card);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    MfinFirma f;
    try {
        f = client.cauta(c);
    } catch (const WebServiceError& e) {
        QGuiApplication::restoreOverrideCursor();
        throw UserError(e.text());
    }
    QGuiApplication::restoreOverrideCursor();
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
    QList<QPair<QString, Value>> row;
    auto set = [&row](const char* field, const Value& v) { row << qMakePair(QString::fromLatin1(field), v); };
    cxCheckBox9PlatitoareTVA->setChecked(true);
    const bool tva = cxCheckBox9DaNuPlatitoareTVA->isChecked();
    auto text = [](QLineEdit* e) { return e->text().isEmpty() ? Value() : Value(e->text()); };
    set("cod_cci", Value((tva ? QStringLiteral("RO") : QString()) + cxTextEdit1Cui->text()));
    if (cxCheckBox2Adresa->isChecked()) set("adresa", text(cxTextEdit2Adresa));
    if (cxCheckBox4Nume->isChecked()) set("partener", text(cxTextEdit4Nume));
    if (cxCheckBox5Telefon->isChecked()) set("telefon", text(cxTextEdit5Telefon));
    if (cxCheckBox6NrInmatriculare->isChecked()) {
        set("reg_comert_jud", text(cxTextEdit6_1J));
        set("reg_comert_nr", text(cxTextEdit6_2Nr));
        set("reg_comert_data", data6_3.isValid() ? Value(data6_3) : Value());
    }
    for (const char* f : {"da_nu_persoana_juridica", "da_nu_client", "da_nu_furnizor"}) set(f, Value(true));
    set("da_nu_platitor_tva", Value(tva));
    if (cxCheckBox10CodPostal->isChecked()) set("cod_postal_adresa", text(cxTextEdit10CodPostal));
    card.setCardRowValues(row);
}

QIR_REGISTER_WINDOW(TfrmCuiMinisterulFinantelorPublice)

} // namespace qir
