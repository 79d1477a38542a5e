#pragma once
// The pieces of the posting windows of the client documents (the note's and
// the invoice's "Contare"): the accounting note's query, the "..." of an
// account box, a flag bound to the header and the row of buttons under the
// header.
#include "app/families/QueryWindow.h"
#include "core/DocumentKey.h"
#include <QList>
#include <QString>
#include <functional>

class QCheckBox;
class QHBoxLayout;
class QObject;
class QToolButton;
class QWidget;

namespace qir {
class Dataset;
class FieldBinder;

namespace posting {

// The window over the document's accounting note ("NotaC"): `sql` read by
// the document's key, on the older connection (its captions translated) or
// the newer one.
QueryWindowSpec noteSpec(const char* name, const char* caption, bool older, const QString& sql,
                         QList<QueryColumn> columns);

// The accounting note of one client document (view_contab_client, its
// entries grouped by accounts, explanation and partner, in lei), read by
// :data_doc, :tip_doc, :nr_doc.
struct ClientNoteShape {
    bool typed = false; // the accounts as varchar(7) / varchar(25), the sum as numeric(18,2)
    bool dropSmallSums = false; // the entries whose sum is under 0.001 left out
};
QString clientNoteSql(ClientNoteShape shape);

// An open dataset on a row (or a row being added).
bool hasRow(const Dataset& d);
// The "..." beside a box ("btn_" + name); `run` runs guarded.
QToolButton* dots(QWidget* parent, const QString& name, std::function<void()> run);
// The header's pending edit saved, or dropped; nothing without one.
void postPending(Dataset& head);
void cancelPending(Dataset& head);
// A check box ("chk_" + field) bound to the header's `field`.
QCheckBox* flag(QWidget* parent, FieldBinder* binder, const QString& caption, const QString& field);

struct Button {
    QString caption;
    QString name;
    std::function<void()> run;
};
// "Post", "Cancel" and "Refresh" (btnPost, btnCancel, btnRefresh).
QList<Button> editButtons(std::function<void()> post, std::function<void()> cancel, std::function<void()> refresh);
// The buttons in a row, left aligned; each runs guarded, in `context`.
QHBoxLayout* buttonBar(QWidget* parent, QObject* context, const QList<Button>& buttons);

} // namespace posting
} // namespace qir
