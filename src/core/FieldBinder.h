#pragma once
// Editors bound to the fields of a dataset's current row (a data-entry card).
//
// A bound line edit, check box or date edit shows the field of the current
// row and follows every change of the dataset (scroll, open, edit, refresh).
// What the operator types goes into the edit buffer: the dataset enters edit
// state on the first change (a refusal, for example a read-only dataset,
// is shown and the editor shows the field again); the box being typed in is
// not rewritten while its change is stored, so its text and cursor stay as
// typed. An emptied line edit stores
// null. Dates are edited as "dd.MM.yyyy"; an empty date is null.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class QWidget;
class QLineEdit;
class QCheckBox;
class QDateEdit;

namespace qir {

class Dataset;

class FieldBinder : public QObject {
    Q_OBJECT
public:
    explicit FieldBinder(Dataset* ds, QObject* parent = nullptr);

    // Binds a QLineEdit, QCheckBox, QDateEdit or QPlainTextEdit to a field.
    void bind(QWidget* editor, const QString& field, bool readOnly = false);
    // Every bound editor read-only (or editable again, except those bound read-only).
    void setReadOnly(bool on);
    bool isReadOnly() const { return m_readOnly; }
    // Shows the current row in every editor.
    void refresh();
    QWidget* editor(const QString& field) const;
    QString fieldOf(const QWidget* editor) const;

    // Called before a typed change enters the buffer (puts the dataset in edit).
    std::function<void()> beforeChange;

private:
    struct Binding {
        QPointer<QWidget> w;
        QString field;
        bool readOnly = false;
    };
    void show(const Binding& b);
    bool isReadOnLeave(const QString& field) const;
    void store(const Binding& b);
    void applyReadOnly(const Binding& b);

    Dataset* m_ds;
    std::vector<Binding> m_bindings;
    bool m_readOnly = false;
    bool m_updating = false;
    QWidget* m_typing = nullptr; // the editor whose change is being stored
};

} // namespace qir
