#include "core/FieldBinder.h"

#include "core/Dataset.h"
#include "core/Dialogs.h"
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
        connect(e, &QLineEdit::textEdited, this, changed);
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

void FieldBinder::setReadOnly(bool on) {
    m_readOnly = on;
    for (const Binding& b : m_bindings) applyReadOnly(b);
}

void FieldBinder::applyReadOnly(const Binding& b) {
    if (!b.w) return;
    const bool ro = m_readOnly || b.readOnly;
    if (auto* e = qobject_cast<QLineEdit*>(b.w)) e->setReadOnly(ro);
    else if (auto* d = qobject_cast<QDateEdit*>(b.w)) d->setReadOnly(ro);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(b.w)) p->setReadOnly(ro);
    else if (auto* c = qobject_cast<QCheckBox*>(b.w)) c->setEnabled(!ro);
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
    if (!b.w) return;
    m_updating = true;
    const bool has = m_ds->isActive() && !m_ds->isEmpty() && m_ds->hasField(b.field);
    const Value v = has || (m_ds->isEditing() && m_ds->hasField(b.field)) ? m_ds->value(b.field) : Value();
    if (auto* e = qobject_cast<QLineEdit*>(b.w)) {
        const QString t = v.isNull() ? QString() : v.asString();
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
        if (!e->text().isEmpty()) v = Value(e->text());
    } else if (auto* c = qobject_cast<QCheckBox*>(b.w)) {
        v = Value(c->isChecked());
    } else if (auto* d = qobject_cast<QDateEdit*>(b.w)) {
        if (d->date() != kNullDate) v = Value(d->date());
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(b.w)) {
        if (!p->toPlainText().isEmpty()) v = Value(p->toPlainText());
    }
    if (!m_ds->isEditing()) {
        if (beforeChange) beforeChange();
        if (m_ds->isEmpty()) m_ds->append();
        else m_ds->edit();
    }
    m_ds->setValue(b.field, v);
}

} // namespace qir
