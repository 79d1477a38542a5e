/*
 * Ties editor widgets to the fields of a Dataset, in both directions. Dataset signals lead to
 * show(), which writes field values into the widgets; operator input leads either to store() at
 * each change or, for line edits whose value makes sense only when complete, to a pending mark
 * that readBox() resolves when the box is left or the row is posted. Both ways enter edit state
 * through enterEdit() and, unless a lookup fills the row, write through put(). Shared flags keep
 * the directions apart: m_updating mutes widget signals during show(), m_typing protects the box
 * in use, m_storing marks the binder's own write, and m_refusing covers an open refusal dialog.
 */
#include "core/FieldBinder.h"

#include "core/Dataset.h"
#include "core/DbErrorTexts.h"
#include "core/Decimal.h"
#include "core/Dialogs.h"
#include "core/TypedDecimals.h"
#include "core/grid/OperatorHeaders.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <limits>
#include <optional>

namespace qir {

namespace {
// A QDateEdit cannot be empty, so this date stands for null in both directions: show() sets it for
// a null value, and store() turns it back into null.
const QDate kNullDate(1900, 1, 1);
// the box holds a text typed and not read yet
const char* const kPending = "qir_typed_whole";
// readBox's answer for a typed value its list refused (the refusal already said)
const QString& lookupRefused() {
    // Not empty, so a plain isEmpty() test still counts it as a refusal; callers compare with it
    // before showing or throwing the text.
    static const QString said = QStringLiteral("\x01");
    return said;
}

// A label's text as the field's name: without its accelerator and colon.
QString labelText(const QLabel& l) {
    // For example "&Cantitate :" gives "Cantitate": the second trim removes the blank that stood
    // before the colon.
    QString t = l.text();
    t.remove(QLatin1Char('&'));
    t = t.trimmed();
    while (t.endsWith(QLatin1Char(':'))) t.chop(1);
    return t.trimmed();
}

bool isNumber(FieldType t) {
    return t == FieldType::Int || t == FieldType::BigInt || t == FieldType::Decimal || t == FieldType::Double;
}
} // namespace

FieldBinder::FieldBinder(Dataset* ds, QObject* parent) : QObject(parent), m_ds(ds), m_dsAlive(ds) {
    auto all = [this] { refresh(); };
    connect(ds, &Dataset::rowsReset, this, all);
    connect(ds, &Dataset::currentChanged, this, all);
    connect(ds, &Dataset::stateChanged, this, all);
    connect(ds, &Dataset::rowChanged, this, all);
    // a field set by other code (a pick, a computation) replaces what was
    // typed in its box and not read yet
    connect(ds, &Dataset::fieldChanged, this, [this](const QString& field) {
        // put() raises this flag around its write, so only changes from elsewhere discard a
        // pending text.
        if (m_storing) return;
        for (const Binding& b : m_bindings)
            if (b.field.compare(field, Qt::CaseInsensitive) == 0 && isPending(b)) show(b, true);
    });
    // what was typed is read by the post (after the handlers subscribed
    // before the binder: a window whose own handler reads a typed value
    // creates its binder first, or calls readTyped() before posting)
    m_postHook = ds->beforePost.subscribe([this](Dataset&) { readTyped(); });
}

FieldBinder::~FieldBinder() {
    // The hook captures this, so it must be gone before the binder is; a later post would
    // otherwise call into a destroyed object.
    if (m_dsAlive) m_ds->beforePost.unsubscribe(m_postHook);
}

void FieldBinder::bind(QWidget* editor, const QString& field, bool readOnly) {
    Binding b{editor, field, readOnly};
    m_bindings.push_back(b);
    // The handlers keep the position, not a reference, because a later bind() may reallocate the
    // list. Bindings must therefore not be removed or reordered.
    const int idx = int(m_bindings.size()) - 1;
    auto changed = [this, idx] {
        // Without this test a refresh would be taken for operator input, as setting a date or a
        // plain text emits the same signal as typing.
        if (m_updating) return;
        const Binding& bb = m_bindings[idx];
        runGuarded([&] {
            try {
                store(bb);
            } catch (...) {
                // The box goes back to the dataset's value first; the rethrow then lets
                // runGuarded() report the error.
                show(bb, true);
                throw;
            }
        });
    };
    if (auto* e = qobject_cast<QLineEdit*>(editor)) {
        // a number, a date or a yes/no is read when the operator leaves the
        // box, not at every keystroke (half a number is no number)
        connect(e, &QLineEdit::textEdited, this, [this, idx, changed] {
            const Binding& bb = m_bindings[idx];
            if (!isReadOnLeave(bb.field)) {
                changed();
                return;
            }
            runGuarded([&] {
                try {
                    startTyping(bb);
                } catch (...) {
                    show(bb, true);
                    throw;
                }
            });
        });
        connect(e, &QLineEdit::editingFinished, this, [this, idx] {
            const Binding& bb = m_bindings[idx];
            // the refusal's dialog takes the focus: not read twice
            if (!isPending(bb) || m_refusing) return;
            runGuarded([&] {
                if (const QString refusal = readBox(bb); !refusal.isEmpty() && refusal != lookupRefused()) {
                    // Lowers the flag even if the dialog throws; if it stayed up, this binder
                    // would ignore every later editingFinished.
                    struct Flag {
                        bool& f;
                        ~Flag() { f = false; }
                    } refusing{m_refusing};
                    m_refusing = true;
                    dialogs().error(refusal);
                    // The refused text is selected so that typing replaces it. A yes/no box
                    // already shows its stored value by now.
                    if (auto* box = qobject_cast<QLineEdit*>(bb.w)) box->selectAll();
                }
            });
        });
    } else if (auto* c = qobject_cast<QCheckBox*>(editor)) {
        // clicked, unlike toggled, is not emitted by the setChecked() in show().
        connect(c, &QCheckBox::clicked, this, changed);
    } else if (auto* d = qobject_cast<QDateEdit*>(editor)) {
        // QDateEdit displays the special text when its date equals the minimum, so the date that
        // stands for null appears blank.
        d->setMinimumDate(kNullDate);
        d->setSpecialValueText(QStringLiteral(" "));
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        connect(d, &QDateEdit::dateChanged, this, changed);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(editor)) {
        connect(p, &QPlainTextEdit::textChanged, this, changed);
    }
    applyReadOnly(b);
    show(b, true);
}

// Keys are lower case so that the lookup is found whatever the case in which a binding spells the
// field. A second call for the same field replaces the first.
void FieldBinder::setLookup(const QString& field, Lookup take) { m_lookups.insert(field.toLower(), std::move(take)); }

// False leads to store() at each keystroke, as for a text field without a lookup. A lookup makes
// even a text field wait, since a partly typed code would be searched for too early. An inactive
// dataset also gives false, but store() then returns without writing.
bool FieldBinder::isReadOnLeave(const QString& field) const {
    if (!m_ds->isActive() || !m_ds->hasField(field)) return false;
    if (m_lookups.contains(field.toLower())) return true;
    const FieldType t = m_ds->fieldDef(field).type;
    return t == FieldType::Date || t == FieldType::Timestamp || t == FieldType::Bool || isNumber(t);
}

// The mark is a dynamic property on the widget itself, so it needs no place in Binding.
bool FieldBinder::isPending(const Binding& b) const { return b.w && b.w->property(kPending).toBool(); }

void FieldBinder::setPending(const Binding& b, bool on) {
    if (b.w) b.w->setProperty(kPending, on);
}

void FieldBinder::setReadOnly(bool on) {
    m_readOnly = on;
    for (const Binding& b : m_bindings) applyReadOnly(b);
}

// A binding made read-only stays so when setReadOnly(false) lifts the common lock. QCheckBox has
// no read-only mode and is disabled instead.
void FieldBinder::applyReadOnly(const Binding& b) {
    if (!b.w) return;
    const bool ro = m_readOnly || b.readOnly;
    if (auto* e = qobject_cast<QLineEdit*>(b.w))
        e->setReadOnly(ro);
    else if (auto* d = qobject_cast<QDateEdit*>(b.w))
        d->setReadOnly(ro);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(b.w))
        p->setReadOnly(ro);
    else if (auto* c = qobject_cast<QCheckBox*>(b.w))
        c->setEnabled(!ro);
}

// If a field is bound to several editors, the first one bound is returned.
QWidget* FieldBinder::editor(const QString& field) const {
    for (const Binding& b : m_bindings)
        if (b.field.compare(field, Qt::CaseInsensitive) == 0) return b.w;
    return nullptr;
}

QString FieldBinder::fieldOf(const QWidget* editor) const {
    for (const Binding& b : m_bindings)
        if (b.w == editor) return b.field;
    return {};
}

QStringList FieldBinder::fields() const {
    QStringList out;
    for (const Binding& b : m_bindings) out << b.field;
    return out;
}

// Finds the name used for the field in refusals, from what the operator sees to what is stored:
// accessible name, label on the window, dataset label, caption of the database column, and last a
// caption built from the field name. Texts that grid::bareName() flags are passed over, so that a
// better source gets its turn.
QString FieldBinder::captionOf(const QString& field) const {
    if (QWidget* w = editor(field)) {
        if (!w->accessibleName().trimmed().isEmpty()) return w->accessibleName().trimmed();
        const QWidget* top = w->window();
        const QList<QLabel*> labels = top->findChildren<QLabel*>();
        // the label the editor is the buddy of (a form layout's row), else
        // the label named after the editor
        for (const QLabel* l : labels)
            if (l->buddy() == w && !labelText(*l).isEmpty()) return labelText(*l);
        // An editor with object name "edtNr" is matched by a label named "lbl_edtNr".
        const QString named = QStringLiteral("lbl_") + w->objectName();
        for (const QLabel* l : labels)
            if (!w->objectName().isEmpty() && l->objectName() == named && !labelText(*l).isEmpty())
                return labelText(*l);
    }
    if (m_ds->hasField(field)) {
        const FieldDef& f = m_ds->fieldDef(field);
        if (!grid::bareName(f.label, f.name)) return f.label;
    }
    if (!m_ds->updateTable().isEmpty()) {
        const QString c = DbErrorTexts::instance().columnCaption(m_ds->updateTable(), field);
        if (!grid::bareName(c, field)) return c;
    }
    return grid::operatorCaption(QString(), field);
}

// Unforced, so pending boxes survive it while the row is being edited.
void FieldBinder::refresh() {
    for (const Binding& b : m_bindings) show(b);
}

// Copies the field's value into its widget. With force a pending text is overwritten too, but the
// box held in m_typing is skipped in either case.
void FieldBinder::show(const Binding& b, bool force) {
    if (!b.w || b.w == m_typing) return;
    // a box typed in keeps its text while the row is edited, until it is
    // read; a cancel, a post or another row shows the stored value
    if (!force && isPending(b) && m_ds->isEditing()) return;
    m_updating = true;
    const bool has = m_ds->isActive() && !m_ds->isEmpty() && m_ds->hasField(b.field);
    // While editing, the value is read even if the dataset counts as empty; otherwise, without a
    // row, the widget is shown as null.
    const Value v = has || (m_ds->isEditing() && m_ds->hasField(b.field)) ? m_ds->value(b.field) : Value();
    if (auto* e = qobject_cast<QLineEdit*>(b.w)) {
        QString t;
        if (!v.isNull()) {
            const FieldType ft = has || m_ds->isEditing() ? m_ds->fieldDef(b.field).type : FieldType::Text;
            if (ft == FieldType::Date)
                t = v.asDate().toString(QStringLiteral("dd.MM.yyyy"));
            else if (ft == FieldType::Timestamp)
                t = v.asDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
            else if (ft == FieldType::Bool)
                t = v.asBool() ? QStringLiteral("Da") : QStringLiteral("Nu");
            else
                t = v.asString();
        }
        setPending(b, false);
        // setText() moves the cursor to the end, so it is called only when the text differs; this
        // matters for fields stored at each keystroke.
        if (e->text() != t) e->setText(t);
    } else if (auto* c = qobject_cast<QCheckBox*>(b.w)) {
        c->setChecked(!v.isNull() && v.asBool());
    } else if (auto* d = qobject_cast<QDateEdit*>(b.w)) {
        d->setDate(v.isNull() ? kNullDate : v.asDate());
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(b.w)) {
        const QString t = v.isNull() ? QString() : v.asString();
        // Same reason as for the line edit: setPlainText() would also reset the cursor and the
        // undo history.
        if (p->toPlainText() != t) p->setPlainText(t);
    }
    m_updating = false;
}

// Entering edit state shows the row again: every other box follows, the one
// typed in keeps its text and cursor.
void FieldBinder::enterEdit(const Binding& b) {
    // Already editing means nothing to do, so beforeChange runs once when an edit starts, not at
    // each keystroke.
    if (m_ds->isEditing()) return;
    struct Typing {
        QWidget*& slot;
        ~Typing() { slot = nullptr; }
    } typing{m_typing};
    // Set before append() or edit(), because their signals run refresh() at once and would replace
    // the typed text with the old value. The guard clears it on any exit.
    m_typing = b.w;
    if (beforeChange) beforeChange();
    // With no row to edit, typing into a bound box starts a new one.
    if (m_ds->isEmpty())
        m_ds->append();
    else
        m_ds->edit();
}

void FieldBinder::startTyping(const Binding& b) {
    if (!b.w || !m_ds->isActive()) return;
    enterEdit(b);
    // Marked only after edit state is reached: until then m_typing protects the text, and from
    // here the pending mark does. If enterEdit() throws, no mark is left behind.
    setPending(b, true);
}

// Turns typed text into a value of the field's type without touching dataset or widget. An empty
// answer means v is valid, with null for blank input; otherwise the answer is the refusal for the
// operator and v is not to be used.
QString FieldBinder::readText(const Binding& b, const QString& typed, Value& v) const {
    const QString text = typed.trimmed();
    v = Value();
    if (text.isEmpty()) return {};
    // A lambda, because captionOf() searches the window's labels and is needed only for a refusal.
    const auto name = [&] { return captionOf(b.field); };
    switch (m_ds->fieldDef(b.field).type) {
        case FieldType::Bool: {
            const QString t = text.toLower();
            if (t == QLatin1String("da") || t == QLatin1String("true") || t == QLatin1String("1"))
                v = Value(true);
            else if (t == QLatin1String("nu") || t == QLatin1String("false") || t == QLatin1String("0"))
                v = Value(false);
            else
                return QStringLiteral("Valoare incorecta in campul \"%1\": \"%2\". Scrieti Da sau Nu.")
                    .arg(name(), typed);
            return {};
        }
        case FieldType::Int:
        case FieldType::BigInt: {
            // The pattern separates two refusals: "12a" is no whole number, while "3000000000"
            // passes it and is then too large for Int (at most 2147483647) but fits BigInt.
            static const QRegularExpression whole(QStringLiteral("^[+-]?\\d+$"));
            if (!whole.match(text).hasMatch())
                return QStringLiteral("Valoarea \"%1\" din campul \"%2\" nu este un numar intreg.").arg(typed, name());
            bool ok = false;
            const long long n = text.toLongLong(&ok);
            const bool fits = ok && (m_ds->fieldDef(b.field).type == FieldType::BigInt ||
                                     (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max()));
            if (!fits) return QStringLiteral("Valoarea \"%1\" din campul \"%2\" este prea mare.").arg(typed, name());
            v = m_ds->fieldDef(b.field).type == FieldType::BigInt ? Value(n) : Value(int(n));
            return {};
        }
        case FieldType::Decimal:
        case FieldType::Double: {
            // a comma or a dot before the decimals; "1," is 1
            QString t = text;
            // "12,5" becomes "12.5" and ",5" becomes ".5". Thousands separators are refused:
            // "1.234,5" turns into "1.234.5", which the pattern below does not match.
            t.replace(QLatin1Char(','), QLatin1Char('.'));
            static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
            std::optional<Decimal> d;
            if (number.match(t).hasMatch()) d = Decimal::tryParse(t);
            if (!d)
                return QStringLiteral("Valoarea \"%1\" din campul \"%2\" nu este un numar. "
                                      "Scrieti zecimalele dupa virgula (de exemplu 12,5).")
                    .arg(typed, name());
            v = m_ds->fieldDef(b.field).type == FieldType::Double ? Value(d->toDouble()) : Value(*d);
            // Checked first without a caption; the caption is looked up only if there is something
            // to say.
            if (typedDecimalsRefusal(*m_ds, b.field, v).isEmpty()) return {};
            return typedDecimalsRefusal(*m_ds, b.field, v, name());
        }
        case FieldType::Date:
        case FieldType::Timestamp:
            try {
                v = Value::fromText(text, m_ds->fieldDef(b.field).type);
            } catch (const std::exception&) {
                v = Value();
                return QStringLiteral("Data \"%1\" din campul \"%2\" nu poate fi citita. Scrieti data ca zz.ll.aaaa "
                                      "(de exemplu 20.12.2026).")
                    .arg(typed, name());
            }
            return {};
        default:
            // The text is kept as typed, outer blanks included; trimming only decides whether it
            // is blank.
            v = Value(typed);
            return {};
    }
}

// Reads a line edit into the dataset. Returns empty when the value was taken or there was nothing
// to read, lookupRefused() when a lookup said no, and otherwise a refusal that the caller must
// show: the editingFinished handler in a dialog, readTyped() by throwing.
QString FieldBinder::readBox(const Binding& b) {
    auto* e = qobject_cast<QLineEdit*>(b.w);
    if (!e || !m_ds->isActive()) return {};
    Value v;
    const QString refusal = readText(b, e->text(), v);
    if (!refusal.isEmpty()) {
        // a yes/no shows the stored value again; a number or a date keeps
        // the typed text for correction, read again when the box is left
        if (m_ds->fieldDef(b.field).type == FieldType::Bool) show(b, true);
        return refusal;
    }
    enterEdit(b);
    if (const auto look = m_lookups.constFind(b.field.toLower()); look != m_lookups.cend()) {
        // the list's row fills the row; a refusal (said) shows the stored value again
        setPending(b, false);
        bool taken = false;
        try {
            taken = (*look)(v, e->text());
        } catch (...) {
            show(b, true);
            throw;
        }
        // Needed for both outcomes: after a success the lookup may have set another value than the
        // typed one, and after a refusal the typed text must go.
        show(b, true);
        return taken ? QString() : lookupRefused();
    }
    put(b, v);
    // Comes after put(), so if the write throws, the text stays pending and is read again later.
    setPending(b, false);
    // what was read, in the operator's format
    show(b, true);
    return {};
}

// Runs from beforePost, where a throw abandons the post. Boxes are read in binding order and the
// first refusal stops the loop; values read before it stay in the row being edited.
void FieldBinder::readTyped() {
    for (const Binding& b : m_bindings) {
        if (!isPending(b)) continue;
        if (const QString refusal = readBox(b); !refusal.isEmpty()) {
            // The lookup has already told the operator, so the post is stopped without a second
            // dialog.
            if (refusal == lookupRefused()) throw AbortSilently();
            if (auto* e = qobject_cast<QLineEdit*>(b.w)) e->selectAll();
            throw UserError(refusal);
        }
    }
}

// Writes the value while keeping the signals it causes away from its own box: m_typing makes
// show() skip the widget, and m_storing mutes the fieldChanged handler. Both guards reset on a
// throw, so the caller's show(b, true) works again afterwards.
void FieldBinder::put(const Binding& b, const Value& v) {
    struct Flag {
        bool& f;
        ~Flag() { f = false; }
    } storing{m_storing};
    m_storing = true;
    struct Typing {
        QWidget*& slot;
        ~Typing() { slot = nullptr; }
    } typing{m_typing};
    m_typing = b.w;
    m_ds->setValue(b.field, v);
}

// The immediate path, for check boxes, date and plain text editors, and line edits not read on
// leave. Blank line edits, empty plain texts and the null date are stored as null.
void FieldBinder::store(const Binding& b) {
    if (!b.w || !m_ds->isActive()) return;
    // read the editor first: entering edit state shows the row again
    Value v;
    if (auto* e = qobject_cast<QLineEdit*>(b.w)) {
        if (!e->text().trimmed().isEmpty()) v = Value(e->text());
    } else if (auto* c = qobject_cast<QCheckBox*>(b.w)) {
        v = Value(c->isChecked());
    } else if (auto* d = qobject_cast<QDateEdit*>(b.w)) {
        if (d->date() != kNullDate) v = Value(d->date());
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(b.w)) {
        if (!p->toPlainText().isEmpty()) v = Value(p->toPlainText());
    }
    // more decimals than the column keeps would be lost without a word
    if (!typedDecimalsRefusal(*m_ds, b.field, v).isEmpty()) {
        // The refused value is not written, and the box returns to what the dataset holds.
        dialogs().error(typedDecimalsRefusal(*m_ds, b.field, v, captionOf(b.field)));
        show(b, true);
        return;
    }
    // Edit state must come before the write, and the value is already in v in case the refresh
    // changes the widget.
    enterEdit(b);
    put(b, v);
}

} // namespace qir
