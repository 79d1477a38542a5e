#pragma once
// Costing windows: TfrmAntecalculatie (the cost of the semi-finished products
// and the cost tree of one product, with VAT and mass, from stock prices),
// TfrmPostcalculatie (the month's products priced from the vouchers issued,
// and the price update of the month's handover notes) and
// TfrmPostcalculatie_Comanda (the month's costs per internal order, the
// handover notes priced from them and restored). The computations are the
// database's (db/production/50_costuri.sql).
#include "app/services/LocalReport.h"
#include "core/Window.h"
#include "core/report/ReportLayout.h"
#include <QDate>
#include <functional>

class QDateEdit;
class QPushButton;
class QLabel;
class QLineEdit;

namespace qir {

class TfrmAntecalculatie : public Form {
    Q_OBJECT
public:
    TfrmAntecalculatie();
    Dataset& dsAntecalculatie() { return *m_semi; }
    Dataset& dscost() { return *m_cost; }
    // "Cautare": the semi-finished costs.
    void cauta();
    // The cost tree of a product (per unit), with VAT and mass.
    void arboreCost(const QString& produs);

private:
    Dataset* m_semi = nullptr;
    Dataset* m_cost = nullptr;
    QLineEdit* m_produs = nullptr;
};

// The price sheet of one product: o_generare_ivoset_calculatie_pret fills
// the session's rows of aantecalc; "Print" lays them out locally (report
// project Rv_CalculatiePret, report rProdCalculatieDePret).
class TfrmCalculatiePret : public Form, public WindowReportRunner<TfrmCalculatiePret> {
    Q_OBJECT
public:
    TfrmCalculatiePret();
    void calculeaza(const QString& produs);
    void print();
    // "Print server": the sheet through the report service, offered only when
    // a report server is configured (the local print stays).
    void printServer();
    bool serverConfigured() const;
    QString serverCondition() const;
    Dataset& dsAantecalc() { return *m_ds; }

protected:
    void FormShow() override;

private:
    Dataset* m_ds = nullptr;
    QString m_produs;
    QPushButton* m_serverPrint = nullptr;
};

class TfrmPostcalculatie : public Form {
    Q_OBJECT
public:
    TfrmPostcalculatie();
    void setMonth(const QDate& anyDay);
    void cauta();
    // "Actualizare preturi pe Notele de Predare"
    void actualizarePreturi();
    Dataset& sdsProduse() { return *m_prod; }
    Dataset& sdsMateriale() { return *m_mat; }
    QString operatorLabel() const;

protected:
    void FormShow() override;

private:
    QDateEdit* m_month = nullptr;
    QLabel* m_operator = nullptr; // Label2
    Dataset* m_prod = nullptr;
    Dataset* m_mat = nullptr;
};

class TfrmPostcalculatie_Comanda : public Form {
    Q_OBJECT
public:
    TfrmPostcalculatie_Comanda();
    void setMonth(const QDate& anyDay);
    void cauta();
    void calculPretPeNP(); // "Calcul Pret pe NP"
    void revenireLaPretInitial(); // "Revenire la Pret initial"
    Dataset& dsPostcalcul() { return *m_cost; }
    Dataset& dspoz_NP() { return *m_np; }

protected:
    void FormShow() override;

private:
    void run(bool fromOrderCosts); // the order costs into the notes, or the initial prices back
    QDateEdit* m_month = nullptr;
    Dataset* m_cost = nullptr;
    Dataset* m_np = nullptr;
};

} // namespace qir
