#pragma once
// The code lists shared by every area, grouped by subject: units of measure,
// VAT rates and VAT treatments (with the split-VAT views of an invoice and
// its discount dialog), occupations and job functions, the payroll lists,
// stock methods, kinds of guarantee and of tax beneficiary, the air
// tickets, the standard remarks, the geography of addresses and the
// cost-tracking objects. Each list is a `TCodeListWindow` over one table
// that doubles as its pick list; callers read the list's key unless said
// otherwise.
#include "app/door/WindowContracts.h"
#include "app/families/CodeListWindow.h"
#include <QDate>

class QDateEdit;
class QLineEdit;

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

// ---------------------------------------------------------------- VAT treatments

// VAT treatments with their exemption reason (VATEX) and superior treatment,
// the VATEX pick list of the central database, the split-VAT views of a
// client invoice and its discount dialog.

class TfrmTipTratareTVA : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmTipTratareTVA(QWidget* parent = nullptr);
};

class TfrmTipTratareTVAsup : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmTipTratareTVAsup(QWidget* parent = nullptr);

protected:
    void reopen() override; // read again at every showing
};

// The exemption codes of the central database. "Ok" keeps the row's code in
// vVatexCode (emptied at every showing); closing the window, any way,
// closes the central connection.
class TfrmVatexEU : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmVatexEU(QWidget* parent = nullptr);

protected:
    void reopen() override;
    void FormClose() override;
};

// The split-VAT remainder of one invoice, per VAT rate.
class TfrmSplitTVA : public TCodeListWindow, public SplitVatWindow {
    Q_OBJECT
public:
    explicit TfrmSplitTVA(QWidget* parent = nullptr);
    void showSplitVat(Connection* conn, const Value& dataDoc, const Value& tipDoc, const Value& nrDoc,
                      const Value& dataIncepSplitTva) override;

protected:
    void FormClose() override;
};

// The payments of one invoice split between base and VAT.
class TfrmPlatiDetaliat_SplitTVA : public TCodeListWindow, public SplitVatWindow {
    Q_OBJECT
public:
    explicit TfrmPlatiDetaliat_SplitTVA(QWidget* parent = nullptr);
    void showSplitVat(Connection* conn, const Value& dataDoc, const Value& tipDoc, const Value& nrDoc,
                      const Value& dataIncepSplitTva) override;

protected:
    void FormClose() override;
};

// The discount of a client invoice: initial percentage (read only) and the
// applied one.
class TfrmClientDiscount : public Form, public DiscountDialog {
    Q_OBJECT
public:
    explicit TfrmClientDiscount(QWidget* parent = nullptr);
    std::optional<Decimal> editDiscount(const Value& procInitial, const Value& procAplicat) override;
    QLineEdit* edInitial = nullptr;
    QLineEdit* edAplicat = nullptr;

protected:
    TfrmClientDiscount(const QString& name, QWidget* parent);
};

// The newer invoice editor's discount window: the same dialog under its own name.
class TfrmClientDiscount_pg : public TfrmClientDiscount {
    Q_OBJECT
public:
    explicit TfrmClientDiscount_pg(QWidget* parent = nullptr);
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

// ---------------------------------------------------------------- standard remarks

// Standard remarks (`obs`) printed on documents, per document kind; edited
// in place and used as a pick list (callers read `cod_obs` of `dsObs`).

class TfrmObs : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmObs(QWidget* parent = nullptr);
};

// ---------------------------------------------------------------- geography

// Geography of addresses: sales zones, counties, localities, countries (ISO
// 3166-1), the postal localities that fill a whole address at once (read
// only, with the letter code of the county) and the official register of
// localities (SIRUTA, read only).

class TfrmZona : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmZona(QWidget* parent = nullptr);
};

class TfrmJudet : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmJudet(QWidget* parent = nullptr);
};

class TfrmLocalitate : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmLocalitate(QWidget* parent = nullptr);
};

class TfrmTara : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmTara(QWidget* parent = nullptr);
    // " Codificare ISO a tarilor ": the public reference of the codes, in the browser.
    static QUrl isoReferenceUrl();
    void openIsoReference();
};

class Tfrmlocalitate_judet_tara : public TCodeListWindow {
    Q_OBJECT
public:
    explicit Tfrmlocalitate_judet_tara(QWidget* parent = nullptr);
};

class TfrmSIRUTA : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmSIRUTA(QWidget* parent = nullptr);
};

// ---------------------------------------------------------------- cost-tracking objects

// The cost-tracking objects (vehicles, machines, metered devices...: the
// `nr_obiect` of document lines), their list, editor and pick list; and the
// pick lists of an object's columns: its class (with tariff and currency,
// stamped with who changed it last and when), its group, its subgroup, and
// the fixed assets still in use (read only; an asset with an exit document
// is not offered). Inactive rows are hidden in each list.

class TfrmObiect_urm_chelt : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmObiect_urm_chelt(QWidget* parent = nullptr);
};

class TfrmTip_obiect_urm_chelt : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmTip_obiect_urm_chelt(QWidget* parent = nullptr);
};

class TfrmTip_obiect_urm_chelt_grupa : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmTip_obiect_urm_chelt_grupa(QWidget* parent = nullptr);
};

class TfrmTip_obiect_urm_chelt_subgrupa : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmTip_obiect_urm_chelt_subgrupa(QWidget* parent = nullptr);
};

class TfrmMifix : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmMifix(QWidget* parent = nullptr);
};

} // namespace qir
