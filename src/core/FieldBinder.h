#pragma once
// Editors bound to the fields of a dataset's current row (a data-entry card).
//
// A bound line edit, check box or date edit shows the field of the current
// row and follows every change of the dataset (scroll, open, edit, refresh).
// The first key typed puts the dataset in edit state (a refusal, for example
// a read-only dataset, is shown and the editor shows the field again); the
// box being typed in is not rewritten meanwhile, so its text and cursor stay
// as typed.
//
// A text is stored at every keystroke; an emptied line edit stores null.
// A number, a date or a yes/no typed into a line edit is read whole, when
// the operator leaves the box or when the row is posted (the post reads the
// boxes not left yet): half a number ("-", "1,") or half a date is never stored nor
// refused while it is being typed. Numbers take a comma or a dot before the
// decimals; dates are "dd.MM.yyyy"; an emptied box is null. A text that does
// not read is refused naming the field (its label's text), the typed text
// stays in the box for correction and the stored value is unchanged; the
// post is refused with the same text. "RollBack" (a cancel of the row)
// shows the stored values again.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QWidget;
class QLineEdit;
class QCheckBox;
class QDateEdit;

namespace qir {

class Dataset;
class Value;

class FieldBinder : public QObject {
    Q_OBJECT
public:
    explicit FieldBinder(Dataset* ds, QObject* parent = nullptr);
    ~FieldBinder() override;

    // Binds a QLineEdit, QCheckBox, QDateEdit or QPlainTextEdit to a field.
    void bind(QWidget* editor, const QString& field, bool readOnly = false);
    // Every bound editor read-only (or editable again, except those bound read-only).
    void setReadOnly(bool on);
    bool isReadOnly() const { return m_readOnly; }
    // Shows the current row in every editor (a box typed in and not yet
    // read keeps its text while the row is being edited).
    void refresh();
    QWidget* editor(const QString& field) const;
    QString fieldOf(const QWidget* editor) const;
    // The fields bound, in the order bound.
    QStringList fields() const;
    // The operator's name of a field: its editor's accessible name, else the
    // text of the label beside it (a label whose buddy it is, or named
    // "lbl_" + its name), else the field's caption.
    QString captionOf(const QString& field) const;

    // Reads every box typed in and not read yet, as leaving it would;
    // raises the refusal of the first that does not read. The dataset's
    // post calls it among its handlers in the order they were subscribed: a
    // window whose own check of the row runs before reads the boxes first.
    void readTyped();

    // A box whose text names a row of another list (a "..." beside it): the
    // text is read whole when the operator leaves the box or the row is
    // posted, as a number is, and handed to `take` (the value read by the
    // field's type, null for an emptied box; and the text as typed), which
    // fills the row from it (true) or refuses it after saying why (false:
    // the box shows the stored value again and the post stops).
    using Lookup = std::function<bool(const Value& typed, const QString& text)>;
    void setLookup(const QString& field, Lookup take);

    // Called before a typed change enters the buffer (puts the dataset in edit).
    std::function<void()> beforeChange;

private:
    struct Binding {
        QPointer<QWidget> w;
        QString field;
        bool readOnly = false;
    };
    void show(const Binding& b, bool force = false);
    bool isReadOnLeave(const QString& field) const;
    bool isPending(const Binding& b) const;
    void setPending(const Binding& b, bool on);
    void enterEdit(const Binding& b);
    void startTyping(const Binding& b);
    // Reads a box typed in; the refusal's text when it does not read (empty: stored).
    QString readBox(const Binding& b);
    QString readText(const Binding& b, const QString& text, Value& v) const;
    void store(const Binding& b);
    void put(const Binding& b, const Value& v);
    void applyReadOnly(const Binding& b);

    Dataset* m_ds;
    QPointer<Dataset> m_dsAlive;
    int m_postHook = 0;
    std::vector<Binding> m_bindings;
    QHash<QString, Lookup> m_lookups; // by the field's lower-case name
    bool m_readOnly = false;
    bool m_updating = false;
    bool m_storing = false; // a change of the binder's own
    bool m_refusing = false; // a refusal's dialog is open
    QWidget* m_typing = nullptr; // the editor whose change is being stored
};

} // namespace qir
