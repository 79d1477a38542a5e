/*
 * Runs a list window whose rows are opened on a separate card window. The selected row's key goes
 * from the list dataset to the card's openOn, either to pick that row and close, or to show the
 * card modally and then refresh the list. After a pick the caller reads fields from the card, not
 * from the list. setCard must therefore come before any of these paths, while a list that is
 * unset, closed or empty just yields a null key.
 */
#include "app/CardListWindow.h"
#include "core/Dialogs.h"
#include <QBoxLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

namespace qir {

TCardListWindow::TCardListWindow(const QString& name, QWidget* parent) : Form(name, parent) {}

void TCardListWindow::setList(Dataset* list, const QString& keyField) {
    m_list = list;
    m_key = keyField;
}

void TCardListWindow::setCard(Card card) { m_card = std::move(card); }

Value TCardListWindow::currentKey() const {
    return m_list && m_list->isActive() && !m_list->isEmpty() ? m_list->value(m_key) : Value();
}

// Accepted is reported only once the card stands on the chosen row, because pickedValue reads from
// that card. An exception from openOn closes the card, shows the message and ends as Rejected.
void TCardListWindow::pressOk() {
    BusyCursor busy;
    CardWindow& card = m_card(); // the card exists before its row is used
    const Value chosen = currentKey();
    try {
        card.openOn(chosen);
    } catch (...) {
        // never hand the caller a row that is not the chosen one
        const QString text = currentExceptionText(std::current_exception());
        card.closeCard();
        dialogs().message(text, MessageKind::Error);
        done(QDialog::Rejected);
        return;
    }
    done(QDialog::Accepted);
}

void TCardListWindow::openCardModally(bool mayEdit) {
    CardWindow& card = m_card();
    const Value chosen = currentKey();
    {
        BusyCursor busy; // while the card opens, not while the operator works in it
        try {
            // Set before openOn, so the card already knows its mode while it loads the row.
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
    m_search = edit;
    edit->installEventFilter(this);
}

QLineEdit* TCardListWindow::addFiltru(QBoxLayout* top, const QString& objectName) {
    auto* box = new QGroupBox(QStringLiteral(" Filtru "), this);
    auto* layout = new QHBoxLayout(box);
    auto* edit = new QLineEdit(box);
    edit->setObjectName(objectName);
    layout->addWidget(edit);
    top->addWidget(box, 1);
    // textChanged also fires on setText from code, so filling the edit that way runs setFiltru
    // too.
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& t) { runGuarded([&] { setFiltru(t); }); });
    return edit;
}

QLabel* TCardListWindow::addAlteFunctiuni(QBoxLayout* bar, const QStringList& captions) {
    m_meniu = new QLabel(QStringLiteral(" Meniu Alte Functiuni"), this);
    m_meniu->setObjectName(QStringLiteral("lblMeniuAlteFunctiuni"));
    m_meniu->setCursor(Qt::PointingHandCursor);
    m_meniu->setStyleSheet(QStringLiteral("color: #0000cc; text-decoration: underline;"));
    m_meniu->installEventFilter(this);
    bar->addWidget(m_meniu);
    m_menu = new QMenu(this);
    // Each action copies its caption, since the list passed in may be gone when the menu is used.
    for (const QString& cap : captions)
        m_menu->addAction(cap, this, [this, cap] { runGuarded([&] { runAlteFunctiuni(cap); }); });
    return m_meniu;
}

bool TCardListWindow::eventFilter(QObject* o, QEvent* e) {
    if (m_search && o == m_search && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            runGuarded([this] { cauta(); });
            // Consuming the key keeps Enter from also reaching the dialog's default button.
            return true;
        }
    }
    if (m_meniu && o == m_meniu && e->type() == QEvent::MouseButtonRelease) {
        m_menu->popup(mapToGlobal(QPoint(500, m_meniu->y())));
        return true;
    }
    return Form::eventFilter(o, e);
}

bool TCardListWindow::pickRow() { return showModal() == QDialog::Accepted; }

// Meaningful after pickRow returned true.
Value TCardListWindow::pickedValue(const QString& field) {
    return m_card().cardValue(field);
}

} // namespace qir
