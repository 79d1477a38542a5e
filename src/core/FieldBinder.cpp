#include "core/FieldBinder.h"

#include "core/Dataset.h"
#include "core/Dialogs.h"
#include "core/TypedDecimals.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace qir {

namespace {
const QDate kNullDate(1900, 1, 1);
} // namespace

FieldBinder::FieldBinder(Dataset* ds, QObject* parent) : QObject(parent), m_ds(ds) {
    auto all = [this] { refresh(); };
    connect(ds, &Dataset::rowsReset, this, all);
    connect(ds, &Dataset::currentChanged, this, all);
    connect(ds, &Dataset::stateChanged, this, all);
    connect(ds, &Dataset::rowChanged, this, all);
}

void FieldBinder::bind(QWidget* editor, const QString& field, bool readOnly) {
    Binding b{editor, field, readOnly};
    m_bindings.push_back(b);
    const int idx = int(m_bindings.size()) - 1;
    auto changed = [this, idx] {
        if (m_updating) return;
        const Binding& bb = m_bindings[idx];
        runGuarded([&] {
            try {
                store(bb);
            } catch (...) {
                show(bb);
                throw;
            }
        });
    };
    if (auto* e = qobject_cast<QLineEdit*>(editor)) {
        // a date or a yes/no is read when the operator leaves the box, not at
        // every keystroke (half a date is no date)
        connect(e, &QLineEdit::textEdited, this, [this, e, changed] {
            if (isReadOnLeave(fieldOf(e)))
                e->setProperty("qir_typed_whole", true);
            else
                changed();
        });
        connect(e, &QLineEdit::editingFinished, this, [e, changed] {
            if (!e->property("qir_typed_whole").toBool()) return;
            e->setProperty("qir_typed_whole", false);
            changed();
        });
    } else if (auto* c = qobject_cast<QCheckBox*>(editor)) {
        connect(c, &QCheckBox::clicked, this, changed);
    } else if (auto* d = qobject_cast<QDateEdit*>(editor)) {
        d->setMinimumDate(kNullDate);
        d->setSpecialValueText(QStringLiteral(" "));
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        connect(d, &QDateEdit::dateChanged, this, changed);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(editor)) {
        connect(p, &QPlainTextEdit::textChanged, this, changed);
    }
    applyReadOnly(b);
    show(b);
}

bool FieldBinder::isReadOnLeave(const QString& field) const {
    if (!m_ds->isActive() || !m_ds->hasField(field)) return false;
    const FieldType t = m_ds->fieldDef(field).type;
    return t == FieldType::Date || t == FieldType::Timestamp || t == FieldType::Bool;
}

void FieldBinder::setReadOnly(bool on) {
    m_readOnly = on;
    for (const Binding& b : m_bindings) applyReadOnly(b);
}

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

void FieldBinder::refresh() {
    for (const Binding& b : m_bindings) show(b);
}

void FieldBinder::show(const Binding& b) {
    if (!b.w || b.w == m_typing) return;
    m_updating = true;
    const bool has = m_ds->isActive() && !m_ds->isEmpty() && m_ds->hasField(b.field);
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
        e->setProperty("qir_typed_whole", false);
        if (e->text() != t) e->setText(t);
    } else if (auto* c = qobject_cast<QCheckBox*>(b.w)) {
        c->setChecked(!v.isNull() && v.asBool());
    } else if (auto* d = qobject_cast<QDateEdit*>(b.w)) {
        d->setDate(v.isNull() ? kNullDate : v.asDate());
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(b.w)) {
        const QString t = v.isNull() ? QString() : v.asString();
        if (p->toPlainText() != t) p->setPlainText(t);
    }
    m_updating = false;
}

void FieldBinder::store(const Binding& b) {
    if (!b.w || !m_ds->isActive()) return;
    // read the editor first: entering edit state shows the row again
    Value v;
    if (auto* e = qobject_cast<QLineEdit*>(b.w)) {
        if (!e->text().trimmed().isEmpty()) v = Value(e->text());
        if (!v.isNull() && isReadOnLeave(b.field)) {
            const FieldType ft = m_ds->fieldDef(b.field).type;
            if (ft == FieldType::Bool) {
                const QString t = e->text().trimmed().toLower();
                if (t == QLatin1String("da") || t == QLatin1String("true") || t == QLatin1String("1")) {
                    v = Value(true);
                } else if (t == QLatin1String("nu") || t == QLatin1String("false") || t == QLatin1String("0")) {
                    v = Value(false);
                } else {
                    dialogs().error(QStringLiteral("Valoare incorecta: \"%1\". Scrieti Da sau Nu.").arg(e->text()));
                    show(b);
                    return;
                }
            } else {
                try {
                    v = Value::fromText(e->text().trimmed(), ft);
                } catch (const std::exception&) {
                    dialogs().error(QStringLiteral("Data \"%1\" nu poate fi citita. Scrieti data ca zz.ll.aaaa "
                                                   "(de exemplu 20.12.2026).")
                                        .arg(e->text()));
                    // the typed text stays in the box for correction, read
                    // again when the box is left; the stored date is unchanged
                    e->setProperty("qir_typed_whole", true);
                    e->selectAll();
                    return;
                }
            }
        }
    } else if (auto* c = qobject_cast<QCheckBox*>(b.w)) {
        v = Value(c->isChecked());
    } else if (auto* d = qobject_cast<QDateEdit*>(b.w)) {
        if (d->date() != kNullDate) v = Value(d->date());
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(b.w)) {
        if (!p->toPlainText().isEmpty()) v = Value(p->toPlainText());
    }
    // more decimals than the column keeps would be lost without a word
    if (const QString lost = typedDecimalsRefusal(*m_ds, b.field, v); !lost.isEmpty()) {
        dialogs().error(lost);
        show(b);
        return;
    }
    // entering edit state and storing show the row again: every other box
    // follows, the one typed in keeps its text and cursor
    struct Typing {
        QWidget*& slot;
        ~Typing() { slot = nullptr; }
    } typing{m_typing};
    m_typing = b.w;
    if (!m_ds->isEditing()) {
        if (beforeChange) beforeChange();
        if (m_ds->isEmpty())
            m_ds->append();
        else
            m_ds->edit();
    }
    m_ds->setValue(b.field, v);
    m_typing = nullptr;
    // a box read when left shows what was read (a date in the operator's format)
    if (qobject_cast<QLineEdit*>(b.w) && isReadOnLeave(b.field)) show(b);
}

} // namespace qir
