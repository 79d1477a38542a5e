#pragma once
// The collection windows of a client invoice, opened by the invoice editor
// through app/door/WindowContracts.h (InvoiceCollectionWindow): each reads the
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
//   regularisation (Reg_INC)        TfrmFactIncasReg_INC_pg
//
// The older invoice editor opens the older set (TfrmFactIncasare,
// TfrmFactIncasDecont, TfrmFactIncasareBO_INC, TfrmFactIncasareCEC_INC,
// TfrmFactIncasareCard, TfrmFactIncasareB_Cadou, TfrmFactIncasareB_Masa,
// TfrmFactIncasareVOU_INC, TfrmFactIncasare_Reg): each is its twin built with
// `older` set. They write the same rows; what differs: the cash receipt asks
// nothing about the cash ceiling; the settlement, notes, cheques and vouchers
// are dated on the invoice's date; the card posts on the invoice's own bank
// account; and a stored collection shows no message (the refreshed invoice
// is the sign of it).
#include "app/door/WindowContracts.h"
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
    TFactIncasWindow(const QString& name, const QString& caption, const QString& buttonCaption, bool older = false);
    bool older() const { return m_older; }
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
    // The account pickers of the "..." buttons: an account of the chart in
    // the invoice's currency, a journal; false (boxes untouched) on a cancel.
    bool pickAccountInto(QLineEdit* conts, QLineEdit* conta);
    bool pickJournalInto(QLineEdit* jurnal);
    // The synthetic and analytic account boxes on one row (with a "..."
    // button that runs pick, when given).
    void addAccountRow(const QString& caption, QLineEdit*& conts, QLineEdit*& conta, bool readOnly = false,
                       const std::function<void()>& pick = {}, const QString& buttonName = {});
    QFormLayout* m_form = nullptr;
    QPushButton* m_genereaza = nullptr;
    collections::Invoice m_inv;
    DocumentLineRef m_ref;
    std::function<void()> m_written;
    // A stored collection reported: the newer windows say it, the older ones do not.
    void reportWritten(const QString& text);
    // The date a window proposes: today, or the invoice's own for the older windows that say so.
    QDate proposedDate() const;
    // Stores the collection `build` makes, under a busy cursor, and re-reads
    // the invoice; a refusal or a conversion error is shown (after
    // errorPrefix) and stores nothing.
    std::optional<collections::Written> store(const std::function<collections::Collection()>& build,
                                              const QString& errorPrefix = {});
    // The date checks of the generation: not before the invoice, not before
    // the books' closing date; false (the message shown) when refused.
    bool notBeforeInvoice(const QDate& d);
    // A lei instrument on the invoice: lei and the invoice's currency at the
    // rates of `d`; nothing (said when `say`) when the invoice's currency
    // has no rate that day.
    std::optional<collections::CollectionRates> leiRates(const QDate& d, bool say = true);
    // The rest to collect in lei at the rates of `d` (as it is without a rate).
    Decimal restInLei(const QDate& d);
    bool notBeforeBooks(const QDate& d);

private:
    bool m_older = false;
};

// The cash receipt (or payment, for a negative invoice).
class TfrmFactIncasCh_INC_pg : public TFactIncasWindow {
    Q_OBJECT
public:
    TfrmFactIncasCh_INC_pg(const QString& name = QStringLiteral("frmFactIncasCh_INC_pg"), bool older = false);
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
    QLineEdit *nr = nullptr, *valoare = nullptr, *moneda = nullptr, *casa = nullptr, *conts = nullptr, *conta = nullptr,
              *echivalent = nullptr, *monedaFactura = nullptr, *cursIntermonede = nullptr, *cursChitanta = nullptr,
              *cursFactura = nullptr, *comInt = nullptr;
    QPushButton* print = nullptr;

protected:
    QString refusal(const collections::Invoice& inv) override;
    void prepare() override;

private:
    bool readReceiptRate();
    bool readInvoiceRate();
    // the two currencies with the rates in the boxes; nothing when a rate is missing
    std::optional<collections::CollectionRates> rates() const;
    // the rest to collect as the receipt proposes it (a payment's as a positive amount)
    Decimal absRest() const;
    // the equivalent in the invoice's currency at the day's rates (the desk,
    // the amount or the date changed); in one currency the amount itself
    void recomputeEquivalent();
    void recomputeRate();
    QString m_proposed;
    Decimal m_amount, m_equivalent;
};

// The settlement through a debtor ("Lei" invoices).
class TfrmFactIncasDecont_pg : public TFactIncasWindow {
    Q_OBJECT
public:
    TfrmFactIncasDecont_pg(const QString& name = QStringLiteral("frmFactIncasDecont_pg"), bool older = false);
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
    TFactIncasEfect(const QString& name, const QString& tipDoc, bool older = false);
    void Genereaza() override;
    QLineEdit *data = nullptr, *nr = nullptr, *valoare = nullptr, *scadenta = nullptr, *codNonCash = nullptr,
              *observatii = nullptr;
    // the group " Banci/Scadenta": the invoice's own bank and account, and its client's (read-only)
    QLineEdit *bancaEu = nullptr, *contBancaEu = nullptr, *banca = nullptr, *contBanca = nullptr;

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
    TfrmFactIncasCard_pg(const QString& name = QStringLiteral("frmFactIncasCard_pg"), bool older = false);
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
    // the commercial value at the day's rates (the account, the amount or
    // the day changed); in one currency the card amount itself
    void recomputeCommercial();
    void genereazaOlder();
    QString m_proposed;
};

// Gift vouchers, meal tickets and vouchers of a "Lei" invoice. The older
// windows have "..." buttons beside the account and the journal; only the
// meal-ticket window's act: the account from the chart in the invoice's
// currency, the journal from the journals, into the boxes (this showing's
// rule, never saved).
class TFactIncasBon : public TFactIncasWindow {
    Q_OBJECT
public:
    TFactIncasBon(const QString& name, const QString& tipDoc, bool older = false);
    void Genereaza() override;
    void pickCont();
    void pickJurnal();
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

// The regularisation: what is still open on the invoice closed by a book
// entry (Reg_INC) on the regularisation account, optionally as a guarantee
// retention with its due date.
class TfrmFactIncasReg_INC_pg : public TFactIncasWindow {
    Q_OBJECT
public:
    TfrmFactIncasReg_INC_pg(const QString& name = QStringLiteral("frmFactIncasReg_INC_pg"), bool older = false);
    void Genereaza() override;
    void pickCont();
    void pickJurnal();
    QLineEdit *data = nullptr, *nr = nullptr, *valoare = nullptr, *monedaFactura = nullptr, *curs = nullptr,
              *conts = nullptr, *conta = nullptr, *monedaCont = nullptr, *jurnal = nullptr, *scadentaGar = nullptr;
    QCheckBox *garantie = nullptr, *contare = nullptr;

protected:
    void prepare() override;
};

// The regularisation of an export invoice's rest (its editor's
// " ReglariIncasari"): the whole rest (no foreseen collections; under
// reverse charge without the VAT) in the invoice's currency at the
// central-bank rate of the regularisation date, on the first revenue account
// (class 7) or the one picked, in the journal of Reg_PL or the one picked;
// optionally kept as a guarantee. No message after a stored document (the
// editor's values are the sign of it); the window closes after a stored
// document, a refusal leaves it open with what was typed.
class TfrmFactIncasare_Reg_Ext : public TFactIncasWindow {
    Q_OBJECT
public:
    TfrmFactIncasare_Reg_Ext();
    void Genereaza() override;
    void pickCont();
    void pickJurnal();
    QLineEdit *data = nullptr, *nr = nullptr, *valoare = nullptr, *moneda = nullptr, *curs = nullptr, *conts = nullptr,
              *conta = nullptr, *jurnal = nullptr;
    QCheckBox *garantie = nullptr, *contare = nullptr;

protected:
    void prepare() override;
};

// --- the older set ------------------------------------------------------------

class TfrmFactIncasare : public TfrmFactIncasCh_INC_pg {
    Q_OBJECT
public:
    TfrmFactIncasare() : TfrmFactIncasCh_INC_pg(QStringLiteral("frmFactIncasare"), true) {}
};
class TfrmFactIncasDecont : public TfrmFactIncasDecont_pg {
    Q_OBJECT
public:
    TfrmFactIncasDecont() : TfrmFactIncasDecont_pg(QStringLiteral("frmFactIncasDecont"), true) {}
};
class TfrmFactIncasareBO_INC : public TFactIncasEfect {
    Q_OBJECT
public:
    TfrmFactIncasareBO_INC()
        : TFactIncasEfect(QStringLiteral("frmFactIncasareBO_INC"), QStringLiteral("BO_INC"), true) {}
};
class TfrmFactIncasareCEC_INC : public TFactIncasEfect {
    Q_OBJECT
public:
    TfrmFactIncasareCEC_INC()
        : TFactIncasEfect(QStringLiteral("frmFactIncasareCEC_INC"), QStringLiteral("CEC_INC"), true) {}
};
class TfrmFactIncasareCard : public TfrmFactIncasCard_pg {
    Q_OBJECT
public:
    TfrmFactIncasareCard() : TfrmFactIncasCard_pg(QStringLiteral("frmFactIncasareCard"), true) {}
};
class TfrmFactIncasareB_Cadou : public TFactIncasBon {
    Q_OBJECT
public:
    TfrmFactIncasareB_Cadou()
        : TFactIncasBon(QStringLiteral("frmFactIncasareB_Cadou"), QStringLiteral("B_Cadou"), true) {}
};
class TfrmFactIncasareB_Masa : public TFactIncasBon {
    Q_OBJECT
public:
    TfrmFactIncasareB_Masa() : TFactIncasBon(QStringLiteral("frmFactIncasareB_Masa"), QStringLiteral("B_Masa"), true) {}
};
class TfrmFactIncasareVOU_INC : public TFactIncasBon {
    Q_OBJECT
public:
    TfrmFactIncasareVOU_INC()
        : TFactIncasBon(QStringLiteral("frmFactIncasareVOU_INC"), QStringLiteral("VOU_INC"), true) {}
};
class TfrmFactIncasare_Reg : public TfrmFactIncasReg_INC_pg {
    Q_OBJECT
public:
    TfrmFactIncasare_Reg() : TfrmFactIncasReg_INC_pg(QStringLiteral("frmFactIncasare_Reg"), true) {}
};

} // namespace qir
