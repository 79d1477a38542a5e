#pragma once
// The collection windows of a client invoice, opened by the invoice editor
// through app/WindowContracts.h (InvoiceCollectionWindow): each reads the
// invoice by its key, makes its opening checks, proposes the collection and
// writes it (collections/Incasari.h); after a stored collection the editor
// re-reads the invoice.
//
//   cash receipt (Ch_INC / Ch_PL)   TfrmFactIncasCh_INC_pg   stays open for the print
//   settlement through a debtor     TfrmFactIncasDecont_pg
//   promissory note, cheque         TfrmFactIncasBO_INC_pg, TfrmFactIncasCEC_INC_pg
//   card                            TfrmFactIncasCard_pg
//   gift vouchers, meal tickets,    TfrmFactIncasB_Cadou_pg, TfrmFactIncasB_Masa_pg,
//   vouchers                        TfrmFactIncasVOU_INC_pg
#include "app/WindowContracts.h"
#include "collections/Incasari.h"
#include "core/Window.h"
#include <functional>

class QCheckBox;
class QDateEdit;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qir {

class TFactIncasWindow : public Form, public InvoiceCollectionWindow {
    Q_OBJECT
public:
    TFactIncasWindow(const QString& name, const QString& caption, const QString& buttonCaption);
    void collectInvoice(const DocumentLineRef& invoice, const std::function<void()>& written) override;
    // The opening checks and the showing without the modal loop (tests and collectInvoice).
    bool prepareOn(const DocumentLineRef& invoice, const std::function<void()>& written = {});
    // The generation button.
    virtual void Genereaza() = 0;
    const collections::Invoice& invoice() const { return m_inv; }
    QPushButton* genereazaButton() const { return m_genereaza; }
    Connection& conn() const;

protected:
    // The opening refusals of the invoice editor's entry: a text when refused.
    virtual QString refusal(const collections::Invoice& inv) { return {}; }
    // The showing: the boxes filled for the invoice.
    virtual void prepare() = 0;
    // After a stored collection: the invoice re-read here and in its editor.
    void written();
    QLineEdit* addBox(const QString& caption, const QString& objectName, bool readOnly = false);
    QDateEdit* addDate(const QString& caption, const QString& objectName);
    // A box with a "..." button beside it; the button runs pick.
    QLineEdit* addPickBox(const QString& caption, const QString& objectName, const std::function<void()>& pick,
                          bool readOnly = false, const QString& buttonName = {});
    // The synthetic and analytic account boxes on one row.
    void addAccountRow(const QString& caption, QLineEdit*& conts, QLineEdit*& conta, bool readOnly = false);
    QFormLayout* m_form = nullptr;
    QPushButton* m_genereaza = nullptr;
    collections::Invoice m_inv;
    DocumentLineRef m_ref;
    std::function<void()> m_written;
};

// The cash receipt (or payment, for a negative invoice).
class TfrmFactIncasCh_INC_pg : public TFactIncasWindow {
    Q_OBJECT
public:
    TfrmFactIncasCh_INC_pg();
    void Genereaza() override;
    void Print();
    // the cash-desk button: the picked desk's currency, accounts and rate
    void pickCasa();
    void setCasa(const QString& casa, const QString& moneda, const QString& conts, const QString& conta);
    // leaving the boxes
    void amountLeft();
    void equivalentLeft();
    void dateEditing();
    void dateLeft();

    QDateEdit* data = nullptr;
    QLineEdit *nr = nullptr, *valoare = nullptr, *moneda = nullptr, *casa = nullptr, *conts = nullptr,
              *conta = nullptr, *echivalent = nullptr, *monedaFactura = nullptr, *cursIntermonede = nullptr,
              *cursChitanta = nullptr, *cursFactura = nullptr, *comInt = nullptr;
    QPushButton* print = nullptr;

protected:
    QString refusal(const collections::Invoice& inv) override;
    void prepare() override;

private:
    bool readReceiptRate();
    void recomputeRate();
    QString m_proposed;
    Decimal m_amount, m_equivalent;
};

// The settlement through a debtor ("Lei" invoices).
class TfrmFactIncasDecont_pg : public TFactIncasWindow {
    Q_OBJECT
public:
    TfrmFactIncasDecont_pg();
    void Genereaza() override;
    void pickDebitor();
    QDateEdit* data = nullptr;
    QLineEdit *nr = nullptr, *valoare = nullptr, *debitor = nullptr, *conts = nullptr, *conta = nullptr;

protected:
    QString refusal(const collections::Invoice& inv) override;
    void prepare() override;

private:
    QString m_proposed;
};

// The promissory note (BO_INC) and the cheque (CEC_INC).
class TFactIncasEfect : public TFactIncasWindow {
    Q_OBJECT
public:
    TFactIncasEfect(const QString& name, const QString& tipDoc);
    void Genereaza() override;
    QLineEdit *data = nullptr, *nr = nullptr, *valoare = nullptr, *scadenta = nullptr, *codNonCash = nullptr,
              *observatii = nullptr;

protected:
    QString refusal(const collections::Invoice& inv) override;
    void prepare() override;

private:
    QString m_tip;
    QString m_codClient;
};

class TfrmFactIncasBO_INC_pg : public TFactIncasEfect {
    Q_OBJECT
public:
    TfrmFactIncasBO_INC_pg() : TFactIncasEfect(QStringLiteral("frmFactIncasBO_INC_pg"), QStringLiteral("BO_INC")) {}
};

class TfrmFactIncasCEC_INC_pg : public TFactIncasEfect {
    Q_OBJECT
public:
    TfrmFactIncasCEC_INC_pg() : TFactIncasEfect(QStringLiteral("frmFactIncasCEC_INC_pg"), QStringLiteral("CEC_INC")) {}
};

// The card payment, on the card terminal's own bank account.
class TfrmFactIncasCard_pg : public TFactIncasWindow {
    Q_OBJECT
public:
    TfrmFactIncasCard_pg();
    void Genereaza() override;
    void pickCont();
    QDateEdit* data = nullptr;
    QLineEdit *nr = nullptr, *observatii = nullptr, *iban = nullptr, *banca = nullptr, *monedaCont = nullptr,
              *valoareCard = nullptr, *valComerciala = nullptr;
    QCheckBox* risc = nullptr;

protected:
    QString refusal(const collections::Invoice& inv) override;
    void prepare() override;

private:
    void setCont(const QString& banca, const QString& cont, const QString& moneda);
    QString m_proposed;
};

// Gift vouchers, meal tickets and vouchers of a "Lei" invoice.
class TFactIncasBon : public TFactIncasWindow {
    Q_OBJECT
public:
    TFactIncasBon(const QString& name, const QString& tipDoc);
    void Genereaza() override;
    QDateEdit* data = nullptr;
    QLineEdit *nr = nullptr, *valoare = nullptr, *conts = nullptr, *conta = nullptr, *jurnal = nullptr;
    QCheckBox* contare = nullptr;

protected:
    QString refusal(const collections::Invoice& inv) override;
    void prepare() override;

private:
    QString m_tip;
    QString m_proposed;
};

class TfrmFactIncasB_Cadou_pg : public TFactIncasBon {
    Q_OBJECT
public:
    TfrmFactIncasB_Cadou_pg() : TFactIncasBon(QStringLiteral("frmFactIncasB_Cadou_pg"), QStringLiteral("B_Cadou")) {}
};

class TfrmFactIncasB_Masa_pg : public TFactIncasBon {
    Q_OBJECT
public:
    TfrmFactIncasB_Masa_pg() : TFactIncasBon(QStringLiteral("frmFactIncasB_Masa_pg"), QStringLiteral("B_Masa")) {}
};

class TfrmFactIncasVOU_INC_pg : public TFactIncasBon {
    Q_OBJECT
public:
    TfrmFactIncasVOU_INC_pg() : TFactIncasBon(QStringLiteral("frmFactIncasVOU_INC_pg"), QStringLiteral("VOU_INC")) {}
};

} // namespace qir
