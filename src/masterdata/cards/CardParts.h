#pragma once
// What the article card and the partner card share: the tables of their "..."
// buttons and detail windows, the binding of the editors named like a column,
// and the card as its list sees it (CardWindow over the card's one dataset).
#include "app/door/Pick.h"
#include "app/door/WindowKey.h"
#include "app/families/CardListWindow.h"
#include "core/Dataset.h"
#include "core/Window.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace qir {

class FieldBinder;

namespace card {

// A "..." button of the card: the card field it stands beside, the pick list
// it opens and what it copies (pick list field, card field).
struct PickDef {
    const char* field;
    KeyOf<PickList> list;
    QList<PickCopy> copy;
};

// A window the card or its list opens, by the caption of its button or menu
// entry (a detail window of the card, an entry of " Meniu Alte Functiuni").
struct WindowEntry {
    const char* caption;
    AnyWindowKey window;
    bool modal;
};

QStringList fieldsOf(const QList<PickDef>& defs);
QStringList captionsOf(const QList<WindowEntry>& entries);
// The definition of `field` / `caption`; null when there is none.
const PickDef* findPick(const QList<PickDef>& defs, const QString& field);
const WindowEntry* findEntry(const QList<WindowEntry>& entries, const QString& caption);

// Binds every line edit, check box and date edit under `root` named like a
// column (lower case, digits and "_"; not Qt's own inner "qt_" editors) to
// that column, except the names in `skip`; `readOnlyField` is shown only.
void bindColumnEditors(QWidget* root, FieldBinder& binder, const QString& readOnlyField, const QStringList& skip = {});
// The database's refusals of a value (a text too long, a number too large)
// name each bound column of `table` as the card's label beside its editor.
void nameColumnsByLabels(const FieldBinder& binder, const QString& table);

// Connects the "..." button `prefix` + field of every definition to `onPick`.
void connectPickButtons(QWidget* root, const QList<PickDef>& defs, const QString& prefix,
                        const std::function<void(const QString&)>& onPick);

// Puts the card's row in edit: the row shown is edited, an empty card gets a new one.
void editOrAppend(Dataset& row);

// Shows an entry's window, modally or not as the entry says.
void showEntry(Form& window, const WindowEntry& entry);

// Re-reads the card's row unless it is being edited; false when it did not.
bool refreshRow(Dataset& row);

// The own reading of the card's row by a window beside the card that edits
// further columns of it ("Alte informatii", the partner's satellites): `table`
// read and updated by its key column of the same name (parameter `:<table>`)
// on the window's pgConn, named `objectName`. Its save saves the card's own
// edit first (`saveCard`), so that the card's re-reading loses nothing, and
// the card reads its row again after (`refreshCard`).
Dataset* sideRow(Form* owner, const QString& table, const QString& objectName, std::function<void()> saveCard,
                 std::function<void()> refreshCard);

// An editor of such a window: a line edit, a date edit or a check box named
// like `field` and bound to it.
enum class EditorKind { Text, Date, Check };
QWidget* boundEditor(QWidget* parent, FieldBinder& binder, const QString& field, EditorKind kind,
                     bool readOnly = false);

// The card as its list sees it: the card form over its one dataset.
class DatasetCard : public CardWindow {
public:
    DatasetCard(Form& form, Dataset& row) : m_form(form), m_row(row) {}
    Form& cardForm() override { return m_form; }
    void closeCard() override { m_row.close(); }
    void setCardEditable(bool mayEdit) override {
        setLockType(m_row, mayEdit ? LockType::Optimistic : LockType::ReadOnly);
    }
    Value cardValue(const QString& field) const override {
        return m_row.isActive() && m_row.hasField(field) ? m_row.value(field) : Value();
    }
    PickedRow cardRow() const override { return PickedRow::of(m_row); }

private:
    Form& m_form;
    Dataset& m_row;
};

} // namespace card
} // namespace qir
