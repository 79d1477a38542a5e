#include "masterdata/partners/FrmCuiMinisterulFinantelorPublice.h"

#include "app/WindowRegistry.h"
#include "core/Dialogs.h"
#include "masterdata/FrmPartenerForma.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace qir {

MfinClient& mfinClient() {
    static MfinClient c;
    return c;
}

TfrmCuiMinisterulFinantelorPublice::TfrmCuiMinisterulFinantelorPublice(QWidget* parent)
    : Form(QStringLiteral("frmCuiMinisterulFinantelorPublice"), parent) {
    setWindowTitle(QStringLiteral("Ministerul Finantelor Publice"));
    auto* g = new QGridLayout(this);
    auto value = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(true);
        return e;
    };
    auto box = [this](const char* name, const char* caption, bool on) {
        auto* b = new QCheckBox(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        b->setChecked(on);
        return b;
    };
    cxTextEdit1Cui = value("cxTextEdit1Cui");
    g->addWidget(new QLabel(QStringLiteral("CUI"), this), 0, 0);
    g->addWidget(cxTextEdit1Cui, 0, 1);
    cxCheckBox4Nume = box("cxCheckBox4Nume", "Nume", true);
    cxTextEdit4Nume = value("cxTextEdit4Nume");
    cxCheckBox2Adresa = box("cxCheckBox2Adresa", "Adresa", true);
    cxTextEdit2Adresa = value("cxTextEdit2Adresa");
    cxCheckBox5Telefon = box("cxCheckBox5Telefon", "Telefon", true);
    cxTextEdit5Telefon = value("cxTextEdit5Telefon");
    cxCheckBox6NrInmatriculare = box("cxCheckBox6NrInmatriculare", "NrInmatriculare", true);
    cxTextEdit6NrInmatriculare = value("cxTextEdit6NrInmatriculare");
    cxTextEdit6_1J = value("cxTextEdit6_1J");
    cxTextEdit6_2Nr = value("cxTextEdit6_2Nr");
    cxCheckBox7NrAutorizatie = box("cxCheckBox7NrAutorizatie", "NrAutorizatie", false);
    cxTextEdit7NrAutorizatie = value("cxTextEdit7NrAutorizatie");
    cxCheckBox8Judet = box("cxCheckBox8Judet", "Judet", false);
    cxTextEdit8Judet = value("cxTextEdit8Judet");
    cxCheckBox9PlatitoareTVA = box("cxCheckBox9PlatitoareTVA", "PlatitoareTVA", true);
    cxCheckBox9DaNuPlatitoareTVA = box("cxCheckBox9DaNuPlatitoareTVA", "PlatitoareTVA", false);
    cxCheckBox9DaNuPlatitoareTVA->setEnabled(false);
    cxCheckBox10CodPostal = box("cxCheckBox10CodPostal", "CodPostal", true);
    cxTextEdit10CodPostal = value("cxTextEdit10CodPostal");
    int row = 1;
    for (auto [b, e] : QList<QPair<QCheckBox*, QWidget*>>{{cxCheckBox4Nume, cxTextEdit4Nume},
                                                          {cxCheckBox2Adresa, cxTextEdit2Adresa},
                                                          {cxCheckBox5Telefon, cxTextEdit5Telefon},
                                                          {cxCheckBox6NrInmatriculare, cxTextEdit6NrInmatriculare},
                                                          {cxCheckBox7NrAutorizatie, cxTextEdit7NrAutorizatie},
                                                          {cxCheckBox8Judet, cxTextEdit8Judet},
                                                          {cxCheckBox9PlatitoareTVA, cxCheckBox9DaNuPlatitoareTVA},
                                                          {cxCheckBox10CodPostal, cxTextEdit10CodPostal}}) {
        g->addWidget(b, row, 0);
        g->addWidget(e, row++, 1);
        if (b == cxCheckBox6NrInmatriculare) {
            auto* parts = new QHBoxLayout;
            parts->addWidget(cxTextEdit6_1J);
            parts->addWidget(cxTextEdit6_2Nr);
            g->addLayout(parts, row++, 1);
        }
    }
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    g->addWidget(btnOk, row, 1, Qt::AlignRight);
    connect(btnOk, &QPushButton::clicked, this, [this] {
        runGuarded([this] {
            if (auto* card = existingForm<TfrmPartenerForma>()) aplica(*card);
            accept();
        });
    });
}

void TfrmCuiMinisterulFinantelorPublice::goleste() {
    for (QLineEdit* e : findChildren<QLineEdit*>()) e->clear();
    cxCheckBox9DaNuPlatitoareTVA->setChecked(false);
    data6_3 = QDate();
    btnOk->setEnabled(false);
}

void TfrmCuiMinisterulFinantelorPublice::FormShow() {
    goleste();
    if (frm != QLatin1String("frmPartenerForma")) return;
    auto* card = existingForm<TfrmPartenerForma>();
    bool found = false;
    if (card) runGuarded([&] { found = cauta(*card); });
    // nothing to choose from: the dialog closes by itself
    if (!found) QTimer::singleShot(0, this, [this] { reject(); });
}

bool TfrmCuiMinisterulFinantelorPublice::cauta(TfrmPartenerForma& card, MfinClient& client) {
    goleste();
    const Dataset& ds = card.dsPartener;
    const Value cod = ds.isActive() && (ds.isEditing() || !ds.isEmpty()) ? ds.value(QStringLiteral("cod_cci")) : Value();
    if (cod.isNull() || cod.asString().trimmed().isEmpty()) throw UserError(QStringLiteral("Completati CUI-ul!"));
    const QString c = card.cuiAtributFiscal(cod.asString().toUpper()).second.asString();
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
    cxTextEdit6NrInmatriculare->setText(f.nrRegCom);
    const QStringList parts = f.nrRegCom.split(QLatin1Char('/'));
    cxTextEdit6_1J->setText(parts.value(0).trimmed());
    cxTextEdit6_2Nr->setText(parts.value(1).trimmed());
    bool ok = false;
    const int year = parts.value(2).trimmed().toInt(&ok);
    data6_3 = ok && year > 1900 ? QDate(year, 1, 1) : QDate();
    cxTextEdit7NrAutorizatie->setText(f.actAutorizatie);
    cxTextEdit8Judet->setText(f.judetul);
    cxCheckBox9DaNuPlatitoareTVA->setChecked(f.platitorTva());
    cxTextEdit10CodPostal->setText(f.codPostal);
    btnOk->setEnabled(true);
    return true;
}

void TfrmCuiMinisterulFinantelorPublice::aplica(TfrmPartenerForma& card) {
    Dataset& ds = card.dsPartener;
    if (!ds.isEditing()) card.modifica();
    const bool tva = cxCheckBox9DaNuPlatitoareTVA->isChecked();
    auto text = [](QLineEdit* e) { return e->text().isEmpty() ? Value() : Value(e->text()); };
    ds.setValue(QStringLiteral("cod_cci"), Value((tva ? QStringLiteral("RO") : QString()) + cxTextEdit1Cui->text()));
    if (cxCheckBox2Adresa->isChecked()) ds.setValue(QStringLiteral("adresa"), text(cxTextEdit2Adresa));
    if (cxCheckBox4Nume->isChecked()) ds.setValue(QStringLiteral("partener"), text(cxTextEdit4Nume));
    if (cxCheckBox5Telefon->isChecked()) ds.setValue(QStringLiteral("telefon"), text(cxTextEdit5Telefon));
    if (cxCheckBox6NrInmatriculare->isChecked()) {
        ds.setValue(QStringLiteral("reg_comert_jud"), text(cxTextEdit6_1J));
        ds.setValue(QStringLiteral("reg_comert_nr"), text(cxTextEdit6_2Nr));
        ds.setValue(QStringLiteral("reg_comert_data"), data6_3.isValid() ? Value(data6_3) : Value());
    }
    for (const char* f : {"da_nu_persoana_juridica", "da_nu_client", "da_nu_furnizor"})
        ds.setValue(QLatin1String(f), Value(true));
    ds.setValue(QStringLiteral("da_nu_platitor_tva"), Value(tva));
    if (cxCheckBox10CodPostal->isChecked()) ds.setValue(QStringLiteral("cod_postal_adresa"), text(cxTextEdit10CodPostal));
    card.binder().refresh();
}

QIR_REGISTER_WINDOW(TfrmCuiMinisterulFinantelorPublice)

} // namespace qir
