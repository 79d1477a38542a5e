/*
 * Implements the look-up dialog shared by both sources, then the two sources themselves. On show
 * the values are emptied and, for the partner card, cautaPentruCard runs the look-up through
 * cautaCodCard and fills the widgets; OK calls aplica, which reads the widgets back into a Valori
 * list and passes it to the card in one call. The widgets and data6_3 are thus the only state
 * carried from look-up to copy. OK is disabled by goleste and enabled as the last step of a
 * successful look-up, so aplica is not reached from the button with a half-filled dialog.
 */
#include "masterdata/partners/FrmCuiPreluare.h"

#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"
#include "integrations/WebService.h"
#include "masterdata/partners/PartnerCardRow.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace qir {

// With `localitate` false the two Localitate pointers stay null, so code shared by both dialogs
// has to test them before use.
TCuiPreluareWindow::TCuiPreluareWindow(const QString& name, const QString& title, bool localitate, QWidget* parent)
    : Form(name, parent) {
    setWindowTitle(title);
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
    if (localitate) {
        cxCheckBox3Localitate = box("cxCheckBox3Localitate", "Localitate", false);
        cxTextEdit3Localitate = value("cxTextEdit3Localitate");
    }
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
    // Unlike the other boxes this one is a found value, not a choice: it shows whether the company
    // pays VAT, and is disabled so the operator cannot change it.
    cxCheckBox9DaNuPlatitoareTVA = box("cxCheckBox9DaNuPlatitoareTVA", "PlatitoareTVA", false);
    cxCheckBox9DaNuPlatitoareTVA->setEnabled(false);
    cxCheckBox10CodPostal = box("cxCheckBox10CodPostal", "CodPostal", true);
    cxTextEdit10CodPostal = value("cxTextEdit10CodPostal");
    int row = 1;
    // Order of the rows on screen. `row` advances only when something is placed, so a missing pair
    // leaves no gap: Telefon is on row 4 with Localitate and on row 3 without it.
    for (auto [b, e] : QList<QPair<QCheckBox*, QWidget*>>{{cxCheckBox4Nume, cxTextEdit4Nume},
                                                          {cxCheckBox2Adresa, cxTextEdit2Adresa},
                                                          {cxCheckBox3Localitate, cxTextEdit3Localitate},
                                                          {cxCheckBox5Telefon, cxTextEdit5Telefon},
                                                          {cxCheckBox6NrInmatriculare, cxTextEdit6NrInmatriculare},
                                                          {cxCheckBox7NrAutorizatie, cxTextEdit7NrAutorizatie},
                                                          {cxCheckBox8Judet, cxTextEdit8Judet},
                                                          {cxCheckBox9PlatitoareTVA, cxCheckBox9DaNuPlatitoareTVA},
                                                          {cxCheckBox10CodPostal, cxTextEdit10CodPostal}}) {
        if (!b) continue;
        g->addWidget(b, row, 0);
        g->addWidget(e, row++, 1);
        // The two parts of the number take an extra row of their own, under the whole number.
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
        // accept is inside the guarded call, so an exception from aplica skips it and the dialog
        // stays open. The card is fetched again at the click, not remembered from the show; if
        // none is open, the dialog closes without copying.
        runGuarded([this] {
            if (auto* card = openPartnerCardRow()) aplica(*card);
            accept();
        });
    });
}

// codCard comes before the wait cursor, so its "Completati CUI-ul!" error leaves no override
// behind. Override cursors stack in Qt, hence one restore on the failure path and one on the
// normal path. The service's error is rethrown as a UserError carrying its text, which also keeps
// the caller from filling the values.
QString TCuiPreluareWindow::cautaCodCard(PartnerCardRow& card, const std::function<void(const QString&)>& lookUp) {
    goleste();
    const QString c = codCard(card);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        lookUp(c);
    } catch (const WebServiceError& e) {
        QGuiApplication::restoreOverrideCursor();
        throw UserError(e.text());
    }
    QGuiApplication::restoreOverrideCursor();
    return c;
}

// An unticked field is not added at all, so the list carries nothing for it; a ticked one with an
// empty text is added as null.
void TCuiPreluareWindow::Valori::ticked(QCheckBox* tick, const char* field, QLineEdit* e) {
    if (tick->isChecked()) set(field, text(e));
}

Value TCuiPreluareWindow::Valori::text(QLineEdit* e) { return e->text().isEmpty() ? Value() : Value(e->text()); }

// The parts are written even when empty, as null. The date has three outcomes: valid, it is
// written; invalid, it is written as null; and with `dataFaraJudet` false and no county part, it
// is not in the list at all.
void TCuiPreluareWindow::registruComert(Valori& v, bool dataFaraJudet) const {
    if (!cxCheckBox6NrInmatriculare->isChecked()) return;
    v.set("reg_comert_jud", Valori::text(cxTextEdit6_1J));
    v.set("reg_comert_nr", Valori::text(cxTextEdit6_2Nr));
    if (dataFaraJudet || !cxTextEdit6_1J->text().isEmpty())
        v.set("reg_comert_data", data6_3.isValid() ? Value(data6_3) : Value());
}

// Built from the text on screen: 123 gives "RO123" for a VAT payer and "123" otherwise.
Value TCuiPreluareWindow::codFiscal(bool platitorTva) const {
    return Value((platitorTva ? QStringLiteral("RO") : QString()) + cxTextEdit1Cui->text());
}

// Clears the line edits by searching the children, so the optional Localitate needs no null test
// here. The tick boxes are left alone, which is how the operator's choices last from one use to
// the next.
void TCuiPreluareWindow::goleste() {
    for (QLineEdit* e : findChildren<QLineEdit*>()) e->clear();
    cxCheckBox9DaNuPlatitoareTVA->setChecked(false);
    data6_3 = QDate();
    btnOk->setEnabled(false);
}

// For any other caller the dialog just stays open and empty, with OK disabled.
void TCuiPreluareWindow::FormShow() {
    goleste();
    if (frm != QLatin1String("frmPartenerForma")) return;
    auto* card = openPartnerCardRow();
    bool found = false;
    // `found` keeps its false when there is no card or when the look-up throws before returning,
    // so both cases end in the close below.
    if (card) runGuarded([&] { found = cautaPentruCard(*card); });
    // nothing to choose from: the dialog closes by itself
    if (!found) QTimer::singleShot(0, this, [this] { reject(); });
}

// A null or blank code stops here, before the service is contacted.
QString TCuiPreluareWindow::codCard(PartnerCardRow& card) {
    const Value cod = card.cardRowValue(QStringLiteral("cod_cci"));
    if (cod.isNull() || cod.asString().trimmed().isEmpty()) throw UserError(QStringLiteral("Completati CUI-ul!"));
    return card.bareFiscalCode(cod.asString());
}

// QStringList::value gives an empty string for a part that is not there, so a short number is
// accepted: "J08/1234" fills J08 and 1234 and leaves no date, while "J08/1234/2010" also gives 1
// January 2010.
void TCuiPreluareWindow::nrInmatriculare(const QString& whole) {
    cxTextEdit6NrInmatriculare->setText(whole);
    const QStringList parts = whole.split(QLatin1Char('/'));
    cxTextEdit6_1J->setText(parts.value(0).trimmed());
    cxTextEdit6_2Nr->setText(parts.value(1).trimmed());
    bool ok = false;
    const int year = parts.value(2).trimmed().toInt(&ok);
    // The third part must be a plain integer above 1900; 1900 itself, or a full date such as
    // 12.03.2010, leaves the date invalid.
    data6_3 = ok && year > 1900 ? QDate(year, 1, 1) : QDate();
}

// ---------------------------------------------------------------- the ministry's page

MfinClient& mfinClient() {
    // Created on the first call and shared by later ones; cauta takes the client as a parameter,
    // so it can also run with another.
    static MfinClient c;
    return c;
}

TfrmCuiMinisterulFinantelorPublice::TfrmCuiMinisterulFinantelorPublice(QWidget* parent)
    : TCuiPreluareWindow(QStringLiteral("frmCuiMinisterulFinantelorPublice"),
                         QStringLiteral("Ministerul Finantelor Publice"), false, parent) {}

bool TfrmCuiMinisterulFinantelorPublice::cauta(PartnerCardRow& card, MfinClient& client) {
    MfinFirma f;
    // The lambda stores the reply in `f` while cautaCodCard handles the cursor and the errors;
    // past this line the reply is complete.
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
    // The flag below is written without asking this box, so the box is set to match.
    cxCheckBox9PlatitoareTVA->setChecked(true);
    const bool tva = cxCheckBox9DaNuPlatitoareTVA->isChecked();
    v.set("cod_cci", codFiscal(tva));
    v.ticked(cxCheckBox2Adresa, "adresa", cxTextEdit2Adresa);
    v.ticked(cxCheckBox4Nume, "partener", cxTextEdit4Nume);
    v.ticked(cxCheckBox5Telefon, "telefon", cxTextEdit5Telefon);
    // True: with the number ticked, the date is written even when the county part is empty.
    registruComert(v, true);
    for (const char* f : {"da_nu_persoana_juridica", "da_nu_client", "da_nu_furnizor"}) v.set(f, Value(true));
    v.set("da_nu_platitor_tva", Value(tva));
    v.ticked(cxCheckBox10CodPostal, "cod_postal_adresa", cxTextEdit10CodPostal);
    card.setCardRowValues(v.row);
}

QIR_REGISTER_WINDOW(TfrmCuiMinisterulFinantelorPublice)

// ---------------------------------------------------------------- the open company-data service

OpenApiClient& openApiClient() {
    static OpenApiClient c;
    return c;
}

// True creates the Localitate box and text, which cauta and aplica below use without a null test.
TfrmCuiOpenApi::TfrmCuiOpenApi(QWidget* parent)
    : TCuiPreluareWindow(QStringLiteral("frmCuiOpenApi"), QStringLiteral("OpenApi"), true, parent) {}

bool TfrmCuiOpenApi::cauta(PartnerCardRow& card, OpenApiClient& client) {
    OpenApiFirma f;
    const QString c = cautaCodCard(card, [&](const QString& cod) { f = client.cauta(cod); });
    cxTextEdit1Cui->setText(f.cui.isEmpty() ? c : f.cui);
    cxTextEdit2Adresa->setText(f.adresa);
    cxTextEdit3Localitate->setText(f.localitate);
    cxTextEdit4Nume->setText(f.nume);
    cxTextEdit5Telefon->setText(f.telefon);
    cxTextEdit6NrInmatriculare->setText(f.nrInmatriculare);
    cxTextEdit6_1J->setText(f.j);
    cxTextEdit6_2Nr->setText(f.nr);
    // A date without the first part of the number is discarded, in step with registruComert, which
    // would not write it either.
    data6_3 = f.j.isEmpty() ? QDate() : f.data;
    cxTextEdit7NrAutorizatie->setText(f.nrAutorizatie);
    cxTextEdit8Judet->setText(f.judet);
    // No answer about VAT counts as a non-payer.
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
    // False: without a county part the date is left out of the list.
    registruComert(v, false);
    v.ticked(cxCheckBox7NrAutorizatie, "nr_autorizatie_alcool", cxTextEdit7NrAutorizatie);
    v.ticked(cxCheckBox8Judet, "judet_ro", cxTextEdit8Judet);
    // Unticking leaves out the flag only; the prefix of cod_cci above still follows `tva`.
    if (cxCheckBox9PlatitoareTVA->isChecked()) v.set("da_nu_platitor_tva", Value(tva));
    v.ticked(cxCheckBox10CodPostal, "cod_postal_adresa", cxTextEdit10CodPostal);
    card.setCardRowValues(v.row);
}

QIR_REGISTER_WINDOW(TfrmCuiOpenApi)

} // namespace qir
