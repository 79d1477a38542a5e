#pragma once
// The partner list's report windows and its data export:
// - TfrmRestIncPlCrt ("RestDeIncasatCurent"): the partner's open documents,
//   the rest revalued today and expressed in a reference currency and rate
//   typed by the operator (kept as the operator's reporting currency);
// - TfrmFisaClientS ("FisaClient"): the client sheet with its running balance;
// - TfrmProduseVandute ("ProduseVandute"): the stock articles delivered,
//   invoiced and returned by the partner;
// - TfrmCorectareDaNuPersoanaJuridica: partners of the period flagged as
//   legal persons with a personal numeric code; the flag is cleared for the
//   rows chosen, all of them or none;
// - TfrmPartenerExportDate ("Export Date"): active partners with their bank
//   accounts written to an Excel workbook.
#include "app/door/WindowContracts.h"
#include "app/families/QueryWindow.h"
#include "core/Dataset.h"

class QLineEdit;
class QDateEdit;

namespace qir {
namespace grid {
class GridWidget;
}

class TfrmRestIncPlCrt : public TQueryWindow, public PartnerWindow {
    Q_OBJECT
public:
    explicit TfrmRestIncPlCrt(QWidget* parent = nullptr);
    void openOnPartner(const Value& partener) override { setParam(QStringLiteral("ppartener"), partener); }
    QLineEdit* monedaReferinta() const { return m_moneda; }
    QLineEdit* cursReferinta() const { return m_curs; }
    // "...": the currency from the currency list.
    void alegeMoneda();
    // "Cauta": the reference currency and rate checked and kept, the list read again.
    void cauta();

protected:
    void FormShow() override;

private:
    QLineEdit* m_moneda = nullptr;
    QLineEdit* m_curs = nullptr;
};

class TfrmFisaClientS : public TQueryWindow, public PartnerWindow {
    Q_OBJECT
public:
    explicit TfrmFisaClientS(QWidget* parent = nullptr);
    void openOnPartner(const Value& partener) override { setParam(QStringLiteral("ppartener"), partener); }
};

class TfrmProduseVandute : public TQueryWindow, public PartnerWindow {
    Q_OBJECT
public:
    explicit TfrmProduseVandute(QWidget* parent = nullptr);
    void openOnPartner(const Value& partener) override { setParam(QStringLiteral("ppartener"), partener); }
};

class TfrmCorectareDaNuPersoanaJuridica : public TQueryWindow {
    Q_OBJECT
public:
    explicit TfrmCorectareDaNuPersoanaJuridica(QWidget* parent = nullptr);
    // "Modifica": the flag cleared for the selected rows, after the operator's yes.
    void modifica();
};

class TfrmPartenerExportDate : public Form {
    Q_OBJECT
public:
    explicit TfrmPartenerExportDate(QWidget* parent = nullptr);
    // "Export": the workbook chosen in the save dialog written.
    void exporta();
    Dataset dsExport;

private:
    grid::GridWidget* m_grid = nullptr;
};

} // namespace qir
