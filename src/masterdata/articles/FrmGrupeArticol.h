#pragma once
// The groupings of articles, each a code list that doubles as the pick list
// of the article card, the partner card and the work-plan model:
// - the group tree (`grupa_articol`): TfrmGrupa_articol edits the active
//   groups, TfrmGrupa_articol_sup picks the superior group, and
//   TfrmGrupa_articol_LookUp (the card's picker) shows each group with two
//   levels above it. The database refuses a superior group that would make
//   a loop;
// - the partners' own groups (`site_gr_art`) and an article's group at each
//   partner (`articol_site_gr_art`, card button "GrLaPartener");
// - price groups, accounting groups (the purchase, expense and sales
//   accounts of their articles) and the product groups of declaration 394.
// Callers copy the key of the chosen row.
#include "app/families/CodeListWindow.h"
#include "app/door/WindowContracts.h"

namespace qir {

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

} // namespace qir
