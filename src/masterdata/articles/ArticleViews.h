#pragma once
// Small windows of the article list's menu and grid: the deposit-guarantee
// article picker, the repricing of currency articles at new rates, the
// history of an article's sale price, its stock entries, the articles whose
// group is not a leaf of the group tree, the last use of every article and
// the animal details of all articles, and the situation of one title with
// each partner.
#include "app/door/WindowContracts.h"
#include "app/families/CodeListWindow.h"
#include "app/families/QueryWindow.h"

class QPushButton;

namespace qir {

// The "Garantie SGR..." articles, chosen for an article's `articol_gar_sgr`.
class TfrmGarantiiSGR : public TQueryWindow {
    Q_OBJECT
public:
    TfrmGarantiiSGR();
};

// The currencies of the articles with the highest rate their articles carry;
// the operator types the new rates, saves them, and "Actualizeaza" reprices
// the articles of each currency with a new rate. The rates live in a work
// table of this window's session, made at every showing and dropped at close.
class Tfrmarticol_act_pret : public TCodeListWindow {
    Q_OBJECT
public:
    explicit Tfrmarticol_act_pret(QWidget* parent = nullptr);
    // "Actualizeaza": refused over an unsaved rate.
    void actualizeaza();
    QPushButton* btnActualizeaza = nullptr;

protected:
    void reopen() override;
    void FormClose() override;
};

// The lei sale-price changes of one article, by work point.
class TfrmArticol_Istoric_Pret : public TQueryWindow, public ArticleWindow {
    Q_OBJECT
public:
    TfrmArticol_Istoric_Pret();
    void openOnArticle(const Value& articol) override;
};

// The stock-entry lines of one article (positive quantities of the document
// kinds that enter stock), with the total balance left.
class TfrmArticolIntrari : public TQueryWindow, public ArticleWindow {
    Q_OBJECT
public:
    TfrmArticolIntrari();
    void openOnArticle(const Value& articol) override;

protected:
    void afterLoad() override;
};

// Articles whose group has subgroups.
class TfrmArticoleCuGrupa_articolNonFrunza : public TQueryWindow {
    Q_OBJECT
public:
    TfrmArticoleCuGrupa_articolNonFrunza();
};

// Every article once (commas of its name made blanks) with the date of the
// newest document line that uses it.
class TfrmExtragereArtUltimaApar : public TQueryWindow {
    Q_OBJECT
public:
    TfrmExtragereArtUltimaApar();
};

// The animal details of all the articles, for analysis.
class TfrmArticoleDetaliiAnimale : public TQueryWindow {
    Q_OBJECT
public:
    TfrmArticoleDetaliiAnimale();
};

// The situation of one title (article) with each partner and work point:
// supplied, delivered, sold, returned, held in custody, and the sales value.
class TfrmQZ_SituatieTitlu_art : public TQueryWindow, public ArticleWindow {
    Q_OBJECT
public:
    TfrmQZ_SituatieTitlu_art();
    void openOnArticle(const Value& articol) override;
};

} // namespace qir
