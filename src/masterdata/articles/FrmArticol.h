#pragma once
// The article list (`articol`): the modal article picker of the document and
// master-data windows, the hub that opens the article card and the article
// tools, and (for operators who may add articles) an editable grid.
//
// Picker (app/door/Pick.h): `pick({win::TfrmArticol, {.articles = ...}})` shows
// the list modally (finished products or operations only when asked, for
// that pick); the chosen article is the card's row, which "Ok" has just
// re-opened on the list's current row. A failure to re-open the card's
// dataset closes it, is shown, and answers nothing, never a stale row.
//
// The search runs on the server: `<column> ilike <pattern>` on one of six
// columns (the translated name in the operator's language for
// "articol_lang"), the pattern being the typed text at the start, in the
// middle or at the end; over active, inactive or all articles (ServerSearch:
// the text is bound, "%" and "_" are wildcards as typed, a backslash is plain).
#include "masterdata/cards/CardList.h"

namespace qir {

class TfrmArticol : public TMasterListWindow {
    Q_OBJECT
public:
    explicit TfrmArticol(QWidget* parent = nullptr);

    Dataset dsArticol;

    // The columns of the column box, in order.
    static QStringList criterii();
    // The columns of `articol` the list reads (the grid's, the choices', the
    // new-row defaults'); the card reads the rest of its one row.
    static const QStringList& listColumns();
    // The statement of a search (parameters :pattern, and :pLang when
    // `translated`). Throws on a column outside the column box. Without
    // `translated` (an operator without a language) the translated name is
    // left out of the statement: empty, and a search by it finds nothing.
    static QString searchSql(const QString& column, Stare stare, bool translated = true);
    // Sets `ds` up for the server search (statement, bound text and language);
    // the statement stays prepared on the connection from one search to the next.
    static void setSearch(Dataset& ds, const QString& column, Stare stare, const QString& lang, const QString& text,
                          Potrivire mod);
    // The statement of the dataset before any search.
    static QString baseSql(bool translated = true);
    // The name under which the grid's layouts are kept.
    static QString layoutName() { return QStringLiteral("ArticolCautare"); }

    // --- the search box, as the operator uses it -----------------------------
    void setSearch(const QString& text, const QString& column = QStringLiteral("articol"),
                   Potrivire mod = Potrivire::Inceput, Stare stare = Stare::Active);
    // "Cauta" or Enter in the search text.
    void cauta() override;
    // The local filter of the grid (contains, case-insensitive, on `articol`).
    void setFiltru(const QString& text) override;
    // "Ok" (TCardListWindow::pressOk) re-opens the card's dataset on the
    // current row; Accepted on success.

    // A typed article: the card's row of that exact key, as "Ok" answers it;
    // nothing when there is no such article or the pick's ArticleChoice
    // leaves it out.
    bool answersTypedKeys() const override { return true; }
    std::optional<PickedRow> rowOfKey(const PickParams& params, const Value& key) override;

    // The restriction of ArticleChoice::FinishedProducts.
    static bool finishedProducts(const Dataset& d, int sourceRow);
    // "PersonalizareCautare": the layout window on this grid ("ArticolCautare").
    void personalizareCautare();
    // "ActualizarePersonalizata": the customised editor on the current row
    // (no article when the list is empty), modally.
    void actualizarePersonalizata();
    // "..." of `articol_gar_sgr`: the deposit-guarantee article chosen in its
    // list is written into the current row (left in edit).
    void alegeGarantieSGR();
    // "ActualizareDetaliata": opens the card on the current row, modally.
    void actualizareDetaliata();
    // "PrintCodBare": the bar-code label of the current article through the
    // report service (template "CodBareArt").
    void printCodBare();
    // " Meniu Alte Functiuni" by caption; windows of later parts say that
    // they are not available yet.
    void runAlteFunctiuni(const QString& caption) override;
    static QStringList alteFunctiuni();
    // The grid's new-row defaults are the card's (see TfrmArticolForma::setDefaults).
    void setEditable(bool on);

    QComboBox* cxComboBox_Criteriu = nullptr;
    QComboBox* cxComboBox_Cauta = nullptr;
    QLineEdit* cxTextEdit1 = nullptr;
    QLineEdit* cxTextEdit_Filtru = nullptr;
    QRadioButton* rbActive = nullptr;
    QRadioButton* rbInactive = nullptr;
    QRadioButton* rbToate = nullptr;
    QLabel* lblsourceForm = nullptr;

protected:
    void FormShow() override;
    // The card walks this list's rows while it is open from here.
    void showCard(Form& card) override;
    // A pick lists only the rows of its ArticleChoice (until the pick ends).
    void applyPickParams(const PickParams& params) override;
    void endPick() override;

private:
    bool m_restricted = false;
    void buildWidgets();
};

} // namespace qir
