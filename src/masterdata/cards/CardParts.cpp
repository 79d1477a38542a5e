/*
 * Helpers for card windows that rest on one convention: an editor's object name is the name of the
 * field it shows. Editors are found or created by that name and bound through a FieldBinder, and
 * pick buttons are found by a prefix plus the field. The other helpers look up entries in the
 * definition lists and handle the states of a card's datasets.
 */
#include "masterdata/cards/CardParts.h"
#include "core/ConnectionRole.h"
#include "core/DbErrorTexts.h"
#include "core/Dialogs.h"
#include "core/FieldBinder.h"
#include "core/grid/OperatorHeaders.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolButton>

namespace qir::card {

QStringList fieldsOf(const QList<PickDef>& defs) {
    QStringList out;
    for (const PickDef& p : defs) out << QString::fromUtf8(p.field);
    return out;
}

QStringList captionsOf(const QList<WindowEntry>& entries) {
    QStringList out;
    for (const WindowEntry& e : entries) out << QString::fromUtf8(e.caption);
    return out;
}

// The result points into the list passed in, so the list must outlive it and stay unchanged; null
// means no such field.
const PickDef* findPick(const QList<PickDef>& defs, const QString& field) {
    for (const PickDef& p : defs)
        if (field == QLatin1String(p.field)) return &p;
    return nullptr;
}

const WindowEntry* findEntry(const QList<WindowEntry>& entries, const QString& caption) {
    for (const WindowEntry& e : entries)
        if (caption == QString::fromUtf8(e.caption)) return &e;
    return nullptr;
}

void bindColumnEditors(QWidget* root, FieldBinder& binder, const QString& readOnlyField, const QStringList& skip) {
    static const QRegularExpression fieldName(QStringLiteral("^[a-z][a-z0-9_]*$"));
    for (QWidget* w : root->findChildren<QWidget*>()) {
        const QString n = w->objectName();
        // Qt's inner widgets are found too: the line edit inside a QDateEdit is called
        // qt_spinbox_lineedit, which fits the pattern and would be bound as a field.
        if (!fieldName.match(n).hasMatch() || n.startsWith(QLatin1String("qt_")) || skip.contains(n)) continue;
        if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QCheckBox*>(w) && !qobject_cast<QDateEdit*>(w)) continue;
        binder.bind(w, n, n == readOnlyField);
    }
}

void nameColumnsByLabels(const FieldBinder& binder, const QString& table) {
    for (const QString& field : binder.fields()) {
        const QString caption = binder.captionOf(field);
        // A caption that is no more than the field's bare name is not registered.
        if (!grid::bareName(caption, field)) DbErrorTexts::instance().registerColumnCaption(table, field, caption);
    }
}

void connectPickButtons(QWidget* root, const QList<PickDef>& defs, const QString& prefix,
                        const std::function<void(const QString&)>& onPick) {
    for (const PickDef& p : defs) {
        const QString field = QString::fromUtf8(p.field);
        // A definition without a button on this card is passed over. The field name is copied into
        // the handler because the loop variable is gone by the time of a click.
        if (auto* b = root->findChild<QToolButton*>(prefix + field))
            QObject::connect(b, &QToolButton::clicked, root, [onPick, field] { runGuarded([&] { onPick(field); }); });
    }
}

void editOrAppend(Dataset& row) {
    // An edit under way is left alone, so values already typed stay.
    if (row.isEditing()) return;
    if (row.isEmpty())
        row.append();
    else
        row.edit();
}

void showEntry(Form& window, const WindowEntry& entry) {
    if (entry.modal)
        window.showModal();
    else
        window.showForm();
}

bool refreshRow(Dataset& row) {
    // A refresh during an edit would put the typed values at risk; false tells the caller that
    // nothing was read.
    if (!row.isActive() || row.isEditing()) return false;
    row.refresh();
    return true;
}

Dataset* sideRow(Form* owner, const QString& table, const QString& objectName, std::function<void()> saveCard,
                 std::function<void()> refreshCard) {
    // The table's name also serves as key column and parameter: "articol" gives `select * from
    // articol where articol = :articol`. The dataset belongs to the owner window and is returned
    // unopened.
    auto* ds = new Dataset(owner->roleConnection(ConnectionRole::PgConn),
                           QStringLiteral("select * from %1 where %1 = :%1").arg(table), owner);
    ds->setObjectName(objectName);
    ds->setUpdateTable(table, {table});
    // The card is saved before its side row is written, and refreshed once that row is stored.
    ds->beforePost += [saveCard](Dataset&) { saveCard(); };
    ds->afterPost += [refreshCard](Dataset&) { refreshCard(); };
    return ds;
}

QWidget* boundEditor(QWidget* parent, FieldBinder& binder, const QString& field, EditorKind kind, bool readOnly) {
    QWidget* w = nullptr;
    if (kind == EditorKind::Date)
        w = new QDateEdit(parent);
    else if (kind == EditorKind::Check)
        w = new QCheckBox(parent);
    else
        w = new QLineEdit(parent);
    // A later bindColumnEditors() on the same root would find this editor by its name as well,
    // unless the field is in its skip list.
    w->setObjectName(field);
    binder.bind(w, field, readOnly);
    return w;
}

} // namespace qir::card
