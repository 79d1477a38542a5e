#pragma once
// A partner's commercial terms, reached from the partner card and list:
// - TfrmPolitica_Pret: the price policies (`politica_pret`), the card's pick;
// - TfrmComis_volum_vinz_client: the volume-commission classes, the card's pick;
// - TfrmComisNrZileInt: the commission scale by days of late payment;
// - TfrmClienti_Nesolvabili: the notes on an insolvent client ("Bonitate"),
//   each stamped by the database with its last writer and date;
// - TfrmPartenerConta: the partner's posting accounts per currency, each
//   pair picked from the analytic accounts of its class and currency;
// - TfrmPartenerCifraAfaceri: the partner's turnover history (VAT at
//   collection), every change audited by the database in the same statement.
#include "app/families/CodeListWindow.h"
#include "masterdata/partners/PartnerListWindows.h"

class QLineEdit;

namespace qir {

class TfrmPolitica_Pret : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmPolitica_Pret(QWidget* parent = nullptr);
};

class TfrmComis_volum_vinz_client : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmComis_volum_vinz_client(QWidget* parent = nullptr);
};

class TfrmComisNrZileInt : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmComisNrZileInt(QWidget* parent = nullptr);
};

// The detail lists of one partner: the card names the partner before
// showing (PartnerRead::AtShow).
class TfrmClienti_Nesolvabili : public TPartnerDetailWindow {
    Q_OBJECT
public:
    explicit TfrmClienti_Nesolvabili(QWidget* parent = nullptr);
};

class TfrmPartenerConta : public TPartnerDetailWindow {
    Q_OBJECT
public:
    explicit TfrmPartenerConta(QWidget* parent = nullptr);
    // The account-class pattern each account column picks from ("411%", "40%").
    static QString accountPattern(const QString& column);
};

class TfrmPartenerCifraAfaceri : public TPartnerDetailWindow {
    Q_OBJECT
public:
    explicit TfrmPartenerCifraAfaceri(QWidget* parent = nullptr);
    void openOnPartner(const Value& partener) override;
    // the read-only box that shows the partner
    QLineEdit* partenerEdit() const { return m_partenerEdit; }

private:
    QLineEdit* m_partenerEdit = nullptr;
};

} // namespace qir
