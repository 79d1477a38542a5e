#pragma once
// The partner card: one row of `partener`, laid out in FrmPartenerForma.ui.
//
// Its dataset `dsPartener` ("select * from partener where partener = :ppartener")
// is the hand-over point of the partner picker: the list (or any caller)
// re-opens it on the chosen partner with openOn(), and callers read the
// chosen row from it whether or not the card is shown.
//
// - The fiscal code's validity is computed (codFiscalStare()): a code with
//   "RO" in front, or the code of a Romanian legal person, is checked as a
//   company code; a Romanian natural person's code as a personal numeric
//   code; the code of a foreign partner is not checked. The card shows it in
//   words beside the code and in red when invalid.
// - After a new partner is saved, once: a supplier with a valid code gets its
//   VAT-at-collection status recorded (o_partener_aplic_tva_la_incas_mf_qir)
//   when the own company does not apply VAT at collection itself.
// - Pick buttons and detail windows open through the window registry; those
//   not in this build say that they are not available yet.
// - Web links are configurable addresses handed to the desktop shell.
#include "app/families/CardListWindow.h"
#include "core/Dataset.h"
#include "core/FieldBinder.h"
#include "core/Window.h"
#include "masterdata/cards/CardParts.h"
#include "masterdata/partners/PartnerCardRow.h"
#include <QHash>
#include <QPair>
#include <QString>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Ui {
class TfrmPartenerForma;
}

namespace qir {

class TfrmPartenerForma : public Form, public card::DatasetCard, public PartnerCardRow {
    Q_OBJECT
public:
    explicit TfrmPartenerForma(QWidget* parent = nullptr);
    ~TfrmPartenerForma() override;

    Dataset dsPartener;

    // Whether a partner with this bare fiscal code (with or without "RO") exists.
    bool existaPartener(const QString& cui);
    // The fiscal attribute ("RO") and the bare code of a typed fiscal code
    // (o_cui_atribut_fiscal; the text is upper-cased first).
    QPair<Value, Value> cuiAtributFiscal(const QString& typed);

    // Closes the dataset, sets its parameter and opens it on that partner
    // (null: opens empty). Errors propagate, the dataset then stays closed.
    void openOn(const Value& partener) override;

    // --- the card of its list (card::DatasetCard) ----------------------------
    // The key of the partner the card shows; nothing when it shows none.
    std::optional<Value> shownPartner() const {
        if (!dsPartener.isActive() || dsPartener.isEmpty()) return std::nullopt;
        return dsPartener.value(QStringLiteral("partener"));
    }
    // Whether the partner is shown read-only (the windows beside the card follow it).
    bool cardReadOnly() const { return lockType(dsPartener) == LockType::ReadOnly; }

    // --- the row as the windows beside the card edit it (PartnerCardRow) ------
    bool cardRowReadOnly() const override { return cardReadOnly(); }
    Value cardRowValue(const QString& field) const override;
    void setCardRowValues(const QList<QPair<QString, Value>>& values) override;
    void saveCardRow() override { salveaza(); }
    void refreshCardRow() override;
    std::optional<QList<QPair<QString, Value>>> pickCardValues(const QString& field) override;
    QString bareFiscalCode(const QString& typed) override {
        return cuiAtributFiscal(typed.toUpper()).second.asString();
    }

    enum class CodFiscal { Necompletat, Valid, Invalid, Neverificat };
    // Recomputes the validity of the current row's fiscal code and shows it.
    CodFiscal recoloreaza();
    CodFiscal codFiscalStare() const { return m_stare; }
    static QString codFiscalText(CodFiscal s);

    // The after-save step runs once after a new partner is saved; a lookup
    // that changed the row may ask for it after the next save by setting this.
    bool vda_nu_partener_insert = false;
    bool da_nu_thread_partener_in_executie = false;
    // Number of times the after-save step called the VAT-at-collection function.
    int aplicTvaIncasareCalls() const { return m_aplicCalls; }

    // The navigator, as the operator uses it.
    void adauga();
    void modifica();
    void salveaza();
    void renunta();
    void sterge();
    void reimprospateaza();

    // The "QIR" label of " Verificare plata TVA la incasare ".
    void verificaTvaIncasareQIR();

    // The pick buttons ("..."), by the card field they fill.
    void pick(const QString& field);
    static QStringList pickFields();
    // The detail windows, by button caption.
    void openDetail(const QString& caption);
    static QStringList detailCaptions();

    // Web links: name -> address (configurable; see setLinkAddress).
    void openLink(const QString& name);
    static QString linkAddress(const QString& name);
    static void setLinkAddress(const QString& name, const QString& address);
    static QStringList linkNames();

    QWidget* editor(const QString& field) const { return m_binder->editor(field); }
    FieldBinder& binder() { return *m_binder; }
    QLabel* lblCodFiscalStare() const;

public slots:
    void done(int r) override;

protected:
    void FormShow() override;

private:
    void afterSave();
    void afterSaveStep();
    bool readOnlyLock() const;

    Ui::TfrmPartenerForma* ui;
    FieldBinder* m_binder = nullptr;
    CodFiscal m_stare = CodFiscal::Necompletat;
    int m_aplicCalls = 0;
    bool m_insertSaving = false;
};

} // namespace qir
