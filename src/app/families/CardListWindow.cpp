/*
 * Lets the operator choose a row from a list and hands it back as read through a card window, or
 * opens that card for viewing or editing. A derived window supplies the list and the card first,
 * then builds its search box, filter edit and menu from the helpers here. pickRow() shows the
 * window and waits; pressOk() opens the card on the current key, stores its row in m_picked and
 * closes the window, after which pickRow() returns that row. rowWhere() gets a row through the
 * same card without showing the list.
 */
#include "app/families/CardListWindow.h"
#include "core/Dialogs.h"
#include "core/grid/GridView.h"
#include <QBoxLayout>
#include "core/grid/OperatorHeaders.h"
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

namespace qir {

TCardListWindow::TCardListWindow(const QString& name, QWidget* parent) : Form(name, parent) {}

void TCardListWindow::setList(Dataset* list, const QString& keyField) {
    m_list = list;
    m_key = keyField;
}

void TCardListWindow::setCard(Card card) { m_card = std::move(card); }

// Null when there is no list, or it is closed or empty; pressOk() takes null as no row chosen.
Value TCardListWindow::currentKey() const {
    return m_list && m_list->isActive() && !m_list->isEmpty() ? m_list->value(m_key) : Value();
}

void TCardListWindow::pressOk() {
    const Value chosen = currentKey();
    if (chosen.isNull()) {
        dialogs().message(QStringLiteral("Nu ati ales nici un rand din lista!"), MessageKind::Warning);
        return;
    }
    BusyCursor busy;
    CardWindow& card = m_card(); // the card exists before its row is used
    try {
        card.openOn(chosen);
    } catch (...) {
        // never hand the caller a row that is not the chosen one
        const QString text = currentExceptionText(std::current_exception());
        card.closeCard();
        dialogs().message(text, MessageKind::Error);
        // m_picked was cleared by pickRow(), so a rejected window gives its caller no row.
        done(QDialog::Rejected);
        return;
    }
    m_picked = card.cardRow();
    done(QDialog::Accepted);
}

void TCardListWindow::openCardModally(bool mayEdit) {
    CardWindow& card = m_card();
    // The key is read before the card opens, and the refresh comes after showCard() returns. When
    // opening fails, the list is left as it was.
    const Value chosen = currentKey();
    {
        BusyCursor busy; // while the card opens, not while the operator works in it
        try {
            card.setCardEditable(mayEdit);
            card.openOn(chosen);
        } catch (...) {
            dialogs().message(currentExceptionText(std::current_exception()), MessageKind::Error);
            return;
        }
    }
    showCard(card.cardForm());
    // the list shows what the card changed
    if (m_list && m_list->isActive()) m_list->refresh();
}

void TCardListWindow::searchOnEnter(QLineEdit* edit) {
    // One edit at a time: eventFilter() compares with m_search, so a later call takes over the
    // Enter key.
    m_search = edit;
    edit->installEventFilter(this);
}

// Fills m_box, which searchStare() and setSearchBox() read without a null check, so call this
// before them. The reference returned is to that member.
const TCardListWindow::SearchBox& TCardListWindow::addSearchBox(QBoxLayout* top, const SearchBoxSpec& spec) {
    auto* gbCauta = new QGroupBox(spec.title, this);
    auto* lc = new QHBoxLayout(gbCauta);
    m_box.column = new QComboBox(gbCauta);
    m_box.column->setObjectName(spec.columnBox);
    // the columns' headers shown, their fields kept as the items' data
    for (const QString& field : spec.columns) m_box.column->addItem(grid::operatorHeader(field), field);
    m_box.match = new QComboBox(gbCauta);
    m_box.match->setObjectName(spec.matchBox);
    m_box.match->addItems(ServerSearch::potriviri());
    m_box.text = new QLineEdit(gbCauta);
    m_box.text->setObjectName(spec.textBox);
    searchOnEnter(m_box.text);
    lc->addWidget(m_box.column);
    lc->addWidget(m_box.match);
    lc->addWidget(m_box.text, 1);
    if (spec.button) {
        m_box.button = new QPushButton(QStringLiteral("Cauta"), gbCauta);
        m_box.button->setObjectName(QStringLiteral("btnCauta"));
        // Keeps Enter from pressing this button through the dialog; in the text edit,
        // eventFilter() starts the search instead.
        m_box.button->setAutoDefault(false);
        connect(m_box.button, &QPushButton::clicked, this, [this] { runGuarded([this] { cauta(); }); });
        lc->addWidget(m_box.button);
    }
    top->addWidget(gbCauta, 2);

    auto* gbStare = new QGroupBox(spec.stareTitle, this);
    gbStare->setObjectName(spec.stareName);
    auto* ls = new QHBoxLayout(gbStare);
    // value() gives an empty caption when the list has fewer than three.
    m_box.active = new QRadioButton(spec.stareCaptions.value(0), gbStare);
    m_box.inactive = new QRadioButton(spec.stareCaptions.value(1), gbStare);
    m_box.all = new QRadioButton(spec.stareCaptions.value(2), gbStare);
    m_box.active->setChecked(true);
    for (QRadioButton* rb : {m_box.active, m_box.inactive, m_box.all}) {
        ls->addWidget(rb);
        // clicked comes from the operator only, so setChecked() in setSearchBox() does not move
        // the focus.
        if (spec.focusTextOnStare) connect(rb, &QRadioButton::clicked, this, [this] { m_box.text->setFocus(); });
    }
    top->addWidget(gbStare);
    return m_box;
}

ServerSearch::Stare TCardListWindow::searchStare() const {
    if (m_box.inactive->isChecked()) return ServerSearch::Stare::Inactive;
    if (m_box.all->isChecked()) return ServerSearch::Stare::Toate;
    return ServerSearch::Stare::Active;
}

void TCardListWindow::setSearchBox(const QString& text, const QString& column, ServerSearch::Potrivire mod,
                                   ServerSearch::Stare s) {
    // The column is found by its field name, kept as item data; an unknown field gives -1 and
    // leaves no column selected.
    m_box.column->setCurrentIndex(m_box.column->findData(column));
    // The enum value serves as the index, so the order of potriviri() must follow the enum.
    // Niciuna clears the selection.
    m_box.match->setCurrentIndex(mod == ServerSearch::Potrivire::Niciuna ? -1 : int(mod));
    (s == ServerSearch::Stare::Active     ? m_box.active
     : s == ServerSearch::Stare::Inactive ? m_box.inactive
                                          : m_box.all)
        ->setChecked(true);
    m_box.text->setText(text);
}

// The list is closed while prepare() changes it and reopened only after the grid's filter is off,
// so the new rows are not narrowed by the previous filter.
void TCardListWindow::runSearch(grid::GridView& g, const std::function<void(Dataset&)>& prepare) {
    BusyCursor busy;
    m_list->close();
    prepare(*m_list);
    // a new search drops the local filter
    g.filter().setActive(false);
    g.applyFilter();
    m_list->open();
    keepInterfaceAlive();
}

// Replaces the grid's whole filter with one case-insensitive condition and returns its id. The
// text is trimmed and wrapped: " ab " becomes "%ab%", while blank text becomes "%". A % typed by
// the operator goes in unescaped and acts as a wildcard.
int TCardListWindow::applyContainsFilter(grid::GridView& g, const QString& field, const QString& text) {
    BusyCursor busy;
    const QString t = text.trimmed();
    grid::GridFilter& f = g.filter();
    f.clear();
    const int id = f.add(field, grid::FilterOp::Like,
                         Value(t.isEmpty() ? QStringLiteral("%") : QLatin1Char('%') + t + QLatin1Char('%')));
    f.setCaseInsensitive(true);
    f.setActive(true);
    // Stored before applyFilter(), so that followGridFilter() finds the new condition if the grid
    // reports the change.
    m_filtruCond = id;
    if (m_filtruGrid != &g) {
        // Drops every connection from the former grid to this window, not only filterChanged.
        if (m_filtruGrid) disconnect(m_filtruGrid, nullptr, this, nullptr);
        m_filtruGrid = &g;
        connect(&g, &grid::GridView::filterChanged, this, [this] { followGridFilter(); });
    }
    g.applyFilter();
    return id;
}

void TCardListWindow::followGridFilter() {
    // Goes on only when the condition made by applyContainsFilter() has gone from the grid's
    // filter, for instance because it was removed in the grid itself. An id of 0 means there is
    // none to follow.
    if (!m_filtru || !m_filtruCond || !m_filtruGrid || m_filtruGrid->filter().find(m_filtruCond)) return;
    m_filtruCond = 0;
    // With signals blocked, clearing the edit does not reach setFiltru() and set a filter again.
    const QSignalBlocker quiet(m_filtru);
    m_filtru->clear();
}

QLineEdit* TCardListWindow::addFiltru(QBoxLayout* top, const QString& objectName) {
    auto* box = new QGroupBox(QStringLiteral(" Filtru "), this);
    auto* layout = new QHBoxLayout(box);
    auto* edit = new QLineEdit(box);
    edit->setObjectName(objectName);
    m_filtru = edit;
    layout->addWidget(edit);
    top->addWidget(box, 1);
    // Runs at each change of the text, whether typed or set by code.
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& t) { runGuarded([&] { setFiltru(t); }); });
    return edit;
}

QLabel* TCardListWindow::addAlteFunctiuni(QBoxLayout* bar, const QStringList& captions) {
    m_meniu = new QLabel(QStringLiteral(" Meniu Alte Functiuni"), this);
    m_meniu->setObjectName(QStringLiteral("lblMeniuAlteFunctiuni"));
    m_meniu->setCursor(Qt::PointingHandCursor);
    m_meniu->setStyleSheet(QStringLiteral("color: #0000cc; text-decoration: underline;"));
    // QLabel has no clicked signal, so eventFilter() opens the menu on mouse release. Each caption
    // is both the menu text and the argument by which runAlteFunctiuni() tells the entries apart.
    m_meniu->installEventFilter(this);
    bar->addWidget(m_meniu);
    m_menu = new QMenu(this);
    for (const QString& cap : captions)
        m_menu->addAction(cap, this, [this, cap] { runGuarded([&] { runAlteFunctiuni(cap); }); });
    return m_meniu;
}

bool TCardListWindow::eventFilter(QObject* o, QEvent* e) {
    if (m_search && o == m_search && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            runGuarded([this] { cauta(); });
            // The key stops here, so Enter does not also press the dialog's default button.
            return true;
        }
    }
    if (m_meniu && o == m_meniu && e->type() == QEvent::MouseButtonRelease) {
        m_menu->popup(mapToGlobal(QPoint(500, m_meniu->y())));
        return true;
    }
    return Form::eventFilter(o, e);
}

std::optional<PickedRow> TCardListWindow::pickRow(const PickParams& params) {
    m_picked.reset();
    // The match is reset before applyPickParams(), so the parameters can still choose another.
    startSearchFromTheTop();
    applyPickParams(params);
    // endPick() runs on every way out from here, exceptions included, but not when
    // applyPickParams() itself throws. The returned row is copied before it runs.
    struct End {
        TCardListWindow* w;
        ~End() { w->endPick(); }
    } end{this};
    if (showModal() != QDialog::Accepted || !m_picked || m_picked->value(m_key).isNull()) return std::nullopt;
    return m_picked;
}

std::optional<PickedRow> TCardListWindow::rowWhere(const PickParams& params, const QString& column,
                                                   const Value& value) {
    // The card can be opened only by its key, so any other column gives no row; the name is
    // compared without regard to case.
    if (value.isNull() || !m_card || column.compare(m_key, Qt::CaseInsensitive) != 0) return std::nullopt;
    applyPickParams(params);
    struct End {
        TCardListWindow* w;
        ~End() { w->endPick(); }
    } end{this};
    CardWindow& card = m_card();
    try {
        card.openOn(value);
    } catch (...) {
        // Unlike pressOk(), the error goes on to the caller; the card is closed first, then
        // endPick() runs as the stack unwinds.
        card.closeCard();
        throw;
    }
    // The card opened but holds no row for this key.
    if (card.cardValue(m_key).isNull()) return std::nullopt;
    return card.cardRow();
}

void TCardListWindow::startSearchFromTheTop() {
    // Does nothing in a window built without addSearchBox().
    if (m_box.match) m_box.match->setCurrentIndex(int(ServerSearch::Potrivire::Inceput));
}

} // namespace qir
