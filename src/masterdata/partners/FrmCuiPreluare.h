#pragma once
// The twin dialogs with which the partner card copies a company's data
// found by its fiscal code in a public register: for each datum a tick box
// and the value found; on "OK" the ticked values go into the card, left in
// edit for the operator to save. The ticks survive between uses.
// TfrmCuiMinisterulFinantelorPublice (the ministry's page) and
// TfrmCuiOpenApi (the open company-data service) differ in the look-up and
// in which ticks take effect.
#include "core/Value.h"
#include "integrations/MfinPage.h"
#include "integrations/OpenApi.h"
#include "core/Window.h"
#include <QDate>
#include <QList>
#include <QPair>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qir {

class PartnerCardRow;

class TCuiPreluareWindow : public Form {
    Q_OBJECT
    Q_PROPERTY(QString frm MEMBER frm)
public:
    TCuiPreluareWindow(const QString& name, const QString& title, bool localitate, QWidget* parent = nullptr);
    QString frm; // the caller's name; only "frmPartenerForma" fills the dialog

    // Looks the card's code up and fills the values (the show does it).
    virtual bool cautaPentruCard(PartnerCardRow& card) = 0;
    // "OK": copies the ticked values into the card.
    virtual void aplica(PartnerCardRow& card) = 0;

    QCheckBox *cxCheckBox4Nume, *cxCheckBox2Adresa,
        *cxCheckBox3Localitate = nullptr, *cxCheckBox5Telefon, *cxCheckBox6NrInmatriculare, *cxCheckBox7NrAutorizatie,
        *cxCheckBox8Judet, *cxCheckBox9PlatitoareTVA, *cxCheckBox10CodPostal;
    QCheckBox* cxCheckBox9DaNuPlatitoareTVA;
    QLineEdit *cxTextEdit1Cui, *cxTextEdit4Nume, *cxTextEdit2Adresa,
        *cxTextEdit3Localitate = nullptr, *cxTextEdit5Telefon, *cxTextEdit6NrInmatriculare, *cxTextEdit6_1J,
        *cxTextEdit6_2Nr, *cxTextEdit7NrAutorizatie, *cxTextEdit8Judet, *cxTextEdit10CodPostal;
    QDate data6_3; // the registration date (1 January of the number's year)
    QPushButton* btnOk;

protected:
    void FormShow() override;
    void goleste();
    // Empties the values and looks the card's code up (`lookUp`) under the
    // wait cursor; a failure of the service is the operator's message, the
    // values stay empty. The code looked up.
    QString cautaCodCard(PartnerCardRow& card, const std::function<void(const QString& code)>& lookUp);
    // The values "OK" copies into the card, in the order they are added.
    struct Valori {
        QList<QPair<QString, Value>> row;
        void set(const char* field, const Value& v) { row << qMakePair(QString::fromLatin1(field), v); }
        // The text of `e` (empty: null) into `field` when `tick` is set.
        void ticked(QCheckBox* tick, const char* field, QLineEdit* e);
        static Value text(QLineEdit* e);
    };
    // The found code, with "RO" in front for a VAT payer.
    Value codFiscal(bool platitorTva) const;
    // The card's code without its fiscal attribute; "Completati CUI-ul!" when none.
    static QString codCard(PartnerCardRow& card);
    // Fills the registration number and its parts ("J08/1234/2010").
    void nrInmatriculare(const QString& whole);
    // The ticked registration number into the values: its county part, its
    // number and its date (with `dataFaraJudet` false, only when the county
    // part is filled).
    void registruComert(Valori& v, bool dataFaraJudet) const;
};

// ---------------------------------------------------------------- the ministry's page

// The partner card's look-up on the Ministry of Finance's company page
// ("M. FinanteVechi"). A code without digits, a page that cannot be reached
// or read, a code the ministry does not know: the message, the card
// unchanged. On "OK" the VAT payer box is always taken; "NrAutorizatie" and
// "Judet" have no effect on this path.
MfinClient& mfinClient();

class TfrmCuiMinisterulFinantelorPublice : public TCuiPreluareWindow {
    Q_OBJECT
public:
    explicit TfrmCuiMinisterulFinantelorPublice(QWidget* parent = nullptr);
    bool cauta(PartnerCardRow& card, MfinClient& client);
    bool cautaPentruCard(PartnerCardRow& card) override { return cauta(card, mfinClient()); }
    void aplica(PartnerCardRow& card) override;
};

// ---------------------------------------------------------------- the open company-data service

// The partner card's look-up in the open company-data service ("OpenApi"):
// the values found by the card's code, a tick box each; on "OK" the card
// becomes a legal person, client and supplier, its code gets "RO" when the
// company pays VAT, and the ticked values are copied (the registration date
// only with a first part of the number). The card is left in edit.
OpenApiClient& openApiClient();

class TfrmCuiOpenApi : public TCuiPreluareWindow {
    Q_OBJECT
public:
    explicit TfrmCuiOpenApi(QWidget* parent = nullptr);
    bool cauta(PartnerCardRow& card, OpenApiClient& client);
    bool cautaPentruCard(PartnerCardRow& card) override { return cauta(card, openApiClient()); }
    void aplica(PartnerCardRow& card) override;
};

} // namespace qir
