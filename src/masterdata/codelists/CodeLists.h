#pragma once
// The small code lists shared by every area: units of measure, VAT rates,
// occupations and job functions, the payroll lists, stock methods, kinds of
// guarantee and of tax beneficiary, and the air tickets. Each is a `TCodeListWindow` over one
// table that doubles as its pick list; callers read the list's key unless
// said otherwise.
#include "app/families/CodeListWindow.h"
#include <QDate>

class QDateEdit;

namespace qir {

// ---------------------------------------------------------------- units of measure and VAT rates

// Units of measure (`um`).
class TfrmUm : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmUm(QWidget* parent = nullptr);
};

// VAT rates (`tva`, keyed by the percentage). Callers read `proc_tva`.
class TfrmTVA : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmTVA(QWidget* parent = nullptr);
};

// ---------------------------------------------------------------- occupations and job functions

// The occupation nomenclature (`cor`). Callers read `cod_cor`, `den_ocupatie`.
class TfrmCor : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmCor(QWidget* parent = nullptr);
};

// Pick list of the superior function of a job function (over `functie`). Callers read `functie`.
class TfrmFunctie_sup : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmFunctie_sup(QWidget* parent = nullptr);
};

// Job functions (`functie`), with their occupation code and superior function.
class TfrmFunctie : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmFunctie(QWidget* parent = nullptr);
};

// Who holds each function named on printed forms (`functie_tipizat`): the
// rows come with the database, the operator fills in the names. Shown
// without waiting; no "Ok", no insert or delete.
class TfrmFunctie_tipizat : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmFunctie_tipizat(QWidget* parent = nullptr);
};

// ---------------------------------------------------------------- payroll

// Health-insurance houses (`casa_asig_sanatate`).
class TfrmCasa_asig_sanatate : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmCasa_asig_sanatate(QWidget* parent = nullptr);
};

// Advance-pay formulas (`formula_calcul_avans_q`), a browse-only list.
class TfrmFormulaCalcul_Avans : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmFormulaCalcul_Avans(QWidget* parent = nullptr);
};

// Holiday-pay formulas (`formula_calcul_co`), a browse-only list.
class TfrmFormulaCalcul_CO : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmFormulaCalcul_CO(QWidget* parent = nullptr);
};

// ---------------------------------------------------------------- stock methods, guarantees and tax beneficiaries

// Stock-discharge methods (`metoda_stoc`).
class TfrmMetoda_Stoc : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmMetoda_Stoc(QWidget* parent = nullptr);
};

// Kinds of guarantee (`tip_garantie`).
class TfrmTip_Garantie : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmTip_Garantie(QWidget* parent = nullptr);
};

// Kinds of tax beneficiary (`tip_benef_taxe`).
class TfrmTip_Benef_taxe : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmTip_Benef_taxe(QWidget* parent = nullptr);
};

// ---------------------------------------------------------------- air tickets

// Pick list of air tickets issued since a date (on the grid connection).
// Callers copy `ticket` into a line's `lot`.
class TfrmBilete : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmBilete(QWidget* parent = nullptr);
    QDateEdit* deLaData() const { return m_deLaData; }
    // "Cauta": reopens the list with the date in the box.
    void cauta();

protected:
    void reopen() override;
    void FormShow() override;

private:
    QDateEdit* m_deLaData;
};

} // namespace qir
