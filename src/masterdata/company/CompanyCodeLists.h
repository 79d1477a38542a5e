#pragma once
// The code lists of the own company: its turnover and pro-rata histories,
// its work points and their kinds, the workplaces, its bank accounts, the
// warehouses and their kinds, and the nomenclatures of the employee
// register. Each is a `TCodeListWindow` over one table that doubles as its
// pick list; callers read the list's key unless said otherwise.
#include "app/families/CodeListWindow.h"

namespace qir {

// ---------------------------------------------------------------- the own company's histories

// The own company's turnover history (`eu_cifra_afaceri`). Every insert, change
// and deletion is written to `actiuni_baza_date` by the database in the same
// statement, so a refused change leaves no audit row. The partner card reads
// the latest row through `dsEuCifraAfaceri`.
class TfrmEuCifraAfaceri : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmEuCifraAfaceri(QWidget* parent = nullptr);
};

// The VAT deduction pro-rata history (`eu_prorata`), audited like the turnover
// history (see TfrmEuCifraAfaceri).
class TfrmEuPRORATA : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmEuPRORATA(QWidget* parent = nullptr);
};

// ---------------------------------------------------------------- work points and workplaces

// Own work points (`eu_punct_lucru`) and, in a second grid, the special
// periods of the current work point (`eu_punct_lucru_perioade_covid`).
// Callers read `eu_punct_lucru`.
class TfrmEu_punct_lucru : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmEu_punct_lucru(QWidget* parent = nullptr);
    // The periods of the current work point (`dsEu_punct_lucru_perioade_covid`).
    Dataset& dsPerioade() { return *m_perioade; }
    grid::GridWidget& gridPerioade() { return *m_gridPerioade; }

protected:
    void reopen() override;

private:
    Dataset* m_perioade = nullptr;
    grid::GridWidget* m_gridPerioade = nullptr;
};

// Kinds of own work point (`tip_punct_lucru`).
class TfrmTip_punct_lucru : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmTip_punct_lucru(QWidget* parent = nullptr);
};

// The processing work point's pick list of `TfrmEu_punct_lucru`: a plain
// list of work points on the older connection `conQIR`, re-read at each
// showing. Callers read `eu_punct_lucru`.
class TfrmEu_punct_lucru_lookup : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmEu_punct_lucru_lookup(QWidget* parent = nullptr);
};

// Payroll workplaces (`locm`). Callers read `cod_locm`.
class TfrmLocm : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmLocm(QWidget* parent = nullptr);
};

// ---------------------------------------------------------------- own bank accounts

// The right to move an own bank account or a cash desk to another work
// point (`gDaNuSchimbarePL`); without it the operator is told and false
// is returned.
bool dreptSchimbarePunctLucru(const OperatorProfile& profile);

// Own bank accounts (`eu_banca`, keyed by bank and IBAN). An account listed
// for the operator in `emitent_eu_banca_interzis` is neither shown nor
// offered: the query is reopened for the operator at every showing. An IBAN
// typed into `cont_banca` is checked by `o_verif_iban` (a warning only).
// Callers read `banca` and `cont_banca` (two also `moneda`).
class TfrmEu_Banca : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmEu_Banca(QWidget* parent = nullptr);

protected:
    void reopen() override;
};

// ---------------------------------------------------------------- warehouses

// Kinds of warehouse (`tip_mag`).
class TfrmTip_mag : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmTip_mag(QWidget* parent = nullptr);
};

// Warehouses (`magazie`; `magazie_sup` is the superior warehouse, a cycle is
// refused by the database). Callers read `magazie` (a few also `jurnal` and
// `gestionar`).
class TfrmMagazie : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmMagazie(QWidget* parent = nullptr);
};

// ---------------------------------------------------------------- the employee register (REGES), browse only

// Forms of organisation; callers read `reges_cod_forma_organizare`.
class TfrmRegesFormaOrganizare : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmRegesFormaOrganizare(QWidget* parent = nullptr);
};

// Forms of ownership; callers read `reges_cod_forma_proprietate`.
class TfrmRegesFormaProprietate : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmRegesFormaProprietate(QWidget* parent = nullptr);
};

// Company kinds; callers read `reges_cod_tip_societate`.
class TfrmRegesTipSocietate : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmRegesTipSocietate(QWidget* parent = nullptr);
};

} // namespace qir
