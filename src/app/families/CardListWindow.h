#pragma once
// The shape shared by the lists that are both the picker of their subject
// and the hub of its card (articles, partners):
//
// - the server search runs on Enter in the search text (searchOnEnter) and
//   on the window's own button; the subclass says what it does (cauta());
// - "Ok" hands the choice over through the card's dataset: the card's
//   row is re-opened on the list's current row (an empty list: on
//   nothing, so the caller reads a null key) and the list answers Accepted;
//   a failure to re-open it closes it, is shown, and the list answers
//   Rejected, never Accepted over a stale row;
// - the card opens modally on the current row, editable or read-only by the
//   operator's right, and the list is read again when it closes;
// - the clickable label " Meniu Alte Functiuni" pops up the list's other
//   commands (runAlteFunctiuni by caption) at the list's left + 500;
// - the search box (addSearchBox): the column, where the text stands in it
//   (ServerSearch::Potrivire), the text and the rows searched (active,
//   inactive, all); a search (runSearch) reads the list again with the
//   statement the list prepares, dropping the grid's local filter;
// - the local filter (applyContainsFilter): the rows whose column contains
//   the typed text, ignoring case.
#include "app/door/Pick.h"
#include "app/families/ServerSearch.h"
#include "app/door/WindowContracts.h"
#include "core/Dataset.h"
#include "core/Window.h"
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

namespace qir {

namespace grid {
class GridView;
} // namespace grid

// The card of a card list (the article card, the partner card): the list
// opens it on the chosen key and reads the chosen row from it, never from
// its dataset.
class CardWindow {
public:
    virtual ~CardWindow() = default;
    virtual Form& cardForm() = 0;
    // Closes the card's row, sets the key and opens it; throws on failure.
    virtual void openOn(const Value& key) = 0;
    // Closes the card's row (the caller then reads nulls).
    virtual void closeCard() = 0;
    // The next openOn() opens the row editable or read-only.
    virtual void setCardEditable(bool mayEdit) = 0;
    // A field of the card's row; null when it has no such field.
    virtual Value cardValue(const QString& field) const = 0;
    // The card's whole row (every field), as a pick answers it.
    virtual PickedRow cardRow() const = 0;
};

class TCardListWindow : public Form, public PickList {
    Q_OBJECT
public:
    // How the list reaches its card (created on first use, kept).
    using Card = std::function<CardWindow&()>;

    // The server search (the search button, Enter in the search text).
    virtual void cauta() = 0;
    // " Meniu Alte Functiuni": one entry, by caption.
    virtual void runAlteFunctiuni(const QString& caption) = 0;
    // "Ok": the hand-over through the card's dataset; with no row chosen
    // the operator is told so and the list stays open.
    void pressOk();
    // The local filter of the " Filtru " box (as typed).
    virtual void setFiltru(const QString& text) = 0;

    // The choice through the list: the card's row as "Ok" opened it on the
    // chosen key. The list's own parameters go through applyPickParams().
    std::optional<PickedRow> pickRow(const PickParams& params) override;
    // A key typed into a box that has this list's "...": the card's row as
    // "Ok" would open it on that key (the list's key column only; the key as
    // stored), nothing when no row has it.
    bool answersTypedValues() const override { return true; }
    std::optional<PickedRow> rowWhere(const PickParams& params, const QString& column, const Value& value) override;

protected:
    TCardListWindow(const QString& name, QWidget* parent);
    // Set by the subclass's constructor.
    void setList(Dataset* list, const QString& keyField);
    void setCard(Card card);
    // The key of the list's current row; null when there is none.
    Value currentKey() const;
    // Opens the card modally on the current row (read-only unless `mayEdit`),
    // then reads the list again. A failure to open it is shown.
    void openCardModally(bool mayEdit);
    // Narrows the list for one pick (the article list: finished products or
    // operations only); the default ignores the parameters.
    virtual void applyPickParams(const PickParams&) {}
    // Puts back what applyPickParams() narrowed (after the pick, whatever
    // the answer).
    virtual void endPick() {}
    // How the card is shown (the article list lets the card walk its rows).
    virtual void showCard(Form& card) { card.showModal(); }
    // Enter in `edit` runs cauta().
    void searchOnEnter(QLineEdit* edit);
    // Each choice starts its search from the top of the match box
    // ("Inceput"), whatever the last one used.
    void startSearchFromTheTop();

    // The search box of a list: its captions and the object names its
    // widgets are known by (layouts, tests).
    struct SearchBoxSpec {
        QString title; // the group of column, match and text
        QString columnBox, matchBox, textBox; // object names
        QStringList columns; // the column box's items
        QString stareTitle, stareName; // the group of the state buttons
        QStringList stareCaptions; // active, inactive, all
        bool button = false; // a "Cauta" button (btnCauta) after the text
        bool focusTextOnStare = false; // a state button gives the focus back to the text
    };
    struct SearchBox {
        QComboBox* column = nullptr;
        QComboBox* match = nullptr;
        QLineEdit* text = nullptr;
        QRadioButton* active = nullptr;
        QRadioButton* inactive = nullptr;
        QRadioButton* all = nullptr;
        QPushButton* button = nullptr;
    };
    // The search box, added to `top` (the text group with stretch 2, then
    // the state group); Enter in the text (and the button) runs cauta().
    const SearchBox& addSearchBox(QBoxLayout* top, const SearchBoxSpec& spec);
    // The rows the state buttons choose.
    ServerSearch::Stare searchStare() const;
    // The box set as the operator would set it.
    void setSearchBox(const QString& text, const QString& column, ServerSearch::Potrivire mod,
                      ServerSearch::Stare stare);
    // A search: the list closed, `prepare` sets its statement and bound
    // values, the grid's local filter dropped, the list read.
    void runSearch(grid::GridView& g, const std::function<void(Dataset&)>& prepare);
    // The grid's local filter: rows whose `field` contains `text` (all rows
    // for an empty text), ignoring case. The filter's id.
    int applyContainsFilter(grid::GridView& g, const QString& field, const QString& text);
    // The " Filtru " box, added to `top` with stretch 1: its text, named
    // `objectName`, runs setFiltru() as it is typed.
    QLineEdit* addFiltru(QBoxLayout* top, const QString& objectName);
    // The label " Meniu Alte Functiuni" with its menu of `captions`, added to `bar`.
    QLabel* addAlteFunctiuni(QBoxLayout* bar, const QStringList& captions);

    bool eventFilter(QObject* o, QEvent* e) override;

private:
    std::optional<PickedRow> m_picked;
    Dataset* m_list = nullptr;
    QString m_key;
    Card m_card;
    QLineEdit* m_search = nullptr;
    SearchBox m_box;
    QLabel* m_meniu = nullptr;
    QMenu* m_menu = nullptr;
    // The " Filtru " box and the condition its text set: the box is emptied
    // once the grid no longer has that condition.
    QLineEdit* m_filtru = nullptr;
    int m_filtruCond = 0;
    QPointer<grid::GridView> m_filtruGrid;
    void followGridFilter();
};

} // namespace qir
