#pragma once
// The code lists about articles, grouped by subject:
// - groups of articles, each a code list that doubles as the pick list of
//   the article card, the partner card and the work-plan model: the group
//   tree (`grupa_articol`): TfrmGrupa_articol edits the active groups,
//   TfrmGrupa_articol_sup picks the superior group, and
//   TfrmGrupa_articol_LookUp (the card's picker) shows each group with two
//   levels above it (the database refuses a superior group that would make
//   a loop); the partners' own groups (`site_gr_art`) and an article's group
//   at each partner (`articol_site_gr_art`, card button "GrLaPartener");
//   price groups, accounting groups (the purchase, expense and sales
//   accounts of their articles) and the product groups of declaration 394.
//   Callers copy the key of the chosen row;
// - the code lists of article columns (colours, VAT, tariffs, brands,
//   activities, CAEN, excise, central nomenclatures, green taxes);
// - detail lists of one article, opened from the article card (which saves
//   the article first and hands it over), and the small code lists they pick
//   from: production cost types, dealer types, languages, components, extra
//   EAN codes (the database refuses a wrong check digit), packing per lot,
//   book authors and the printing orders of a title; and the supplier prices
//   of one article with the suppliers' price catalogue.
#include "app/families/CodeListWindow.h"
#include "app/door/WindowContracts.h"

class QLabel;

namespace qir {

// ---------------------------------------------------------------- groups of articles

class TfrmGrupa_articol : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmGrupa_articol(QWidget* parent = nullptr);
};

class TfrmGrupa_articol_sup : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmGrupa_articol_sup(QWidget* parent = nullptr);
};

class TfrmGrupa_articol_LookUp : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmGrupa_articol_LookUp(QWidget* parent = nullptr);
    // "Actualizari grupa_articol": the group editor, modal; this list is read
    // again only at its next showing.
    void actualizari();
};

class TfrmGrupaLaPartener : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmGrupaLaPartener(QWidget* parent = nullptr);
    // The groups are read afresh at the list's next showing.
    void rereadAtNextShow() { ds().close(); }
};

class TfrmArticolGrupaLaPartener : public TCodeListWindow, public ArticleWindow {
    Q_OBJECT
public:
    explicit TfrmArticolGrupaLaPartener(QWidget* parent = nullptr);
    void openOnArticle(const Value& articol) override;

protected:
    void FormClose() override; // closes the rows: the next opening reads them afresh
};

class TfrmGrArticolPret : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmGrArticolPret(QWidget* parent = nullptr);
};

class TfrmGr_art_contare : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmGr_art_contare(QWidget* parent = nullptr);
};

class TfrmGr_articol_394 : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmGr_articol_394(QWidget* parent = nullptr);
};

// ---------------------------------------------------------------- article codes

// Code lists of article columns, each the pick list of its column on the
// article card: colours (with a panel painted in the row's colour), VAT
// treatments (read only here), VAT deductibility, customs tariff positions,
// sellability commissions, brands, activities (a tree), the CAEN
// nomenclature and the own company's CAEN codes, excise codes, the central
// nomenclatures (SAF-T taxes, combined nomenclature, CPV) and green taxes
// with their values by date. A code written on an article cannot be
// deleted; a duplicate code is refused.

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


// ---------------------------------------------------------------- detail lists of one article

// A detail list of the article handed over by the card: its rows are those
// of parameter `articol`, and a new row belongs to that article.
class TArticolDetaliuWindow : public TCodeListWindow, public ArticleWindow {
    Q_OBJECT
public:
    TArticolDetaliuWindow(CodeListSpec spec, QWidget* parent);
    void openOnArticle(const Value& articol) override;
    Value articol() const { return ds().param(QStringLiteral("articol")); }
};

// --- code lists of the details ---------------------------------------------

class TfrmTip_Chelt_Pr : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmTip_Chelt_Pr(QWidget* parent = nullptr);
};

class TfrmTip_Dealer : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmTip_Dealer(QWidget* parent = nullptr);
};

class TfrmLang : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmLang(QWidget* parent = nullptr);
};

class TfrmCategorie : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmCategorie(QWidget* parent = nullptr);
};

class TfrmTip_ies_mif : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmTip_ies_mif(QWidget* parent = nullptr);
};

class TfrmDrepturiAutorRegCalcul : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmDrepturiAutorRegCalcul(QWidget* parent = nullptr);
};

// Every article, as the picker of a component (inactive ones hidden). An
// article can be added here: it takes the unit, VAT, group, stock flag, code,
// rounding, subsidy, accounts and publication date of the model article (the
// pick's article: the one whose components are edited).
class TfrmArticolC : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmArticolC(QWidget* parent = nullptr);

protected:
    void applyPickParams(const PickParams& params) override;
    void endPick() override;

private:
    Value m_model;
};

// --- detail lists ----------------------------------------------------------------

class TfrmArticol_chelt_pr : public TArticolDetaliuWindow {
    Q_OBJECT
public:
    explicit TfrmArticol_chelt_pr(QWidget* parent = nullptr);
};

class TfrmArticol_Tip_Dealer : public TArticolDetaliuWindow {
    Q_OBJECT
public:
    explicit TfrmArticol_Tip_Dealer(QWidget* parent = nullptr);
};

class TfrmArticol_lang : public TArticolDetaliuWindow {
    Q_OBJECT
public:
    explicit TfrmArticol_lang(QWidget* parent = nullptr);
};

// A new component gets the number of rows already listed + 1 and quantity 1.
class TfrmArticol_component : public TArticolDetaliuWindow {
    Q_OBJECT
public:
    explicit TfrmArticol_component(QWidget* parent = nullptr);
};

// Closing the window closes its rows: the next opening reads the codes of
// the article then handed over.
class TfrmArticolCodEAN : public TArticolDetaliuWindow {
    Q_OBJECT
public:
    explicit TfrmArticolCodEAN(QWidget* parent = nullptr);

protected:
    void FormClose() override;
};

class TfrmArticol_baxare : public TArticolDetaliuWindow {
    Q_OBJECT
public:
    explicit TfrmArticol_baxare(QWidget* parent = nullptr);
};

// Authors of a book: the author is a partner; choosing one also writes the
// row's article.
class TfrmArtAutoriCarte : public TArticolDetaliuWindow {
    Q_OBJECT
public:
    explicit TfrmArtAutoriCarte(QWidget* parent = nullptr);

protected:
    void FormClose() override;
};

// Printing orders of a title (read only).
class TfrmArticolComInt : public TArticolDetaliuWindow {
    Q_OBJECT
public:
    explicit TfrmArticolComInt(QWidget* parent = nullptr);
};

// --- supplier prices -----------------------------------------------------------

// Supplier prices of one article (`partener_articol`, card button
// "PretLaFurnizor") and the suppliers' price catalogue (`catalog_pret_furn`,
// "Preluare din catalog"). The articles of one partner are listed by the
// invoice editors (TfrmArticolPartener_articol).
//
// Supplier price in lei: a change of `pret_la_furnizor` or `curs` sets
// `pret_la_furnizor_lei` to the price (in "Lei") or to rate x price (another
// currency), rounded to 2 decimals, halves to the even digit. A change of the
// currency alone recomputes nothing.
class TfrmArticolPretLaFurn : public TCodeListWindow, public ArticleWindow {
    Q_OBJECT
public:
    explicit TfrmArticolPretLaFurn(QWidget* parent = nullptr);
    void openOnArticle(const Value& articol) override;

protected:
    void reopen() override; // closed and opened again at every showing
};

class TfrmCatalog_pret_furn : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmCatalog_pret_furn(QWidget* parent = nullptr);
};

} // namespace qir
