#pragma once
// Code lists of article columns, each the pick list of its column on the
// article card: colours (with a panel painted in the row's colour), VAT
// treatments (read only here), VAT deductibility, customs tariff positions,
// sellability commissions, brands, activities (a tree), the CAEN
// nomenclature and the own company's CAEN codes, excise codes, the central
// nomenclatures (SAF-T taxes, combined nomenclature, CPV) and green taxes
// with their values by date. A code written on an article cannot be
// deleted; a duplicate code is refused.
#include "app/families/CodeListWindow.h"

class QLabel;

namespace qir {

class TfrmCuloare : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmCuloare(QWidget* parent = nullptr);
    // The panel beside the grid, in the current row's colour.
    QLabel* panel() const { return m_panel; }
    // The colour value shown (R + G x 256 + B x 65536); -1: the button face.
    int panelColor() const { return m_color; }

private:
    void paintPanel();
    QLabel* m_panel = nullptr;
    int m_color = -1;
};

class TfrmTip_tratare_tva : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmTip_tratare_tva(QWidget* parent = nullptr);
};

class TfrmTip_deductibilitate : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmTip_deductibilitate(QWidget* parent = nullptr);
};

class TfrmTarif_Vamal : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmTarif_Vamal(QWidget* parent = nullptr);
};

class TfrmComis_vandabilitate_articol : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmComis_vandabilitate_articol(QWidget* parent = nullptr);
};

class TfrmBrand : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmBrand(QWidget* parent = nullptr);
};

class TfrmActivitate : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmActivitate(QWidget* parent = nullptr);
};

class TfrmActivitate_sup : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmActivitate_sup(QWidget* parent = nullptr);
};

class Tfrmcaen : public TCodeListWindow {
    Q_OBJECT
public:
    explicit Tfrmcaen(QWidget* parent = nullptr);
};

// The own company's CAEN codes: a row belongs to the own fiscal code; typing
// another one is refused with "trebuie sa aveti cod_cci declarat in tabela eu".
class TfrmEu_caen : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmEu_caen(QWidget* parent = nullptr);

private:
    QString ownCodCci();
};

// A new excise code gets the largest numeric identifier + 1.
class TfrmAcciza : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmAcciza(QWidget* parent = nullptr);
};

class TfrmSaftTaxe : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmSaftTaxe(QWidget* parent = nullptr);
};

class TfrmCodNC : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmCodNC(QWidget* parent = nullptr);
};

class TfrmCodCPV : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmCodCPV(QWidget* parent = nullptr);
};

// Green taxes; a second grid lists the values of the current one by date.
class TfrmTaxa_verde : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmTaxa_verde(QWidget* parent = nullptr);
    Dataset& dsValori() { return *m_valori; }

protected:
    void reopen() override;

private:
    Dataset* m_valori = nullptr;
};

} // namespace qir
