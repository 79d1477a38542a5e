#include "app/families/PostingPanel.h"
#include "core/Dataset.h"
#include "core/FieldBinder.h"
#include "core/Dialogs.h"
#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

namespace qir::posting {

QueryWindowSpec noteSpec(const char* name, const char* caption, bool older, const QString& sql,
                         QList<QueryColumn> columns) {
    QueryWindowSpec s(name, caption, "NotaC");
    s.role = older ? ConnectionRole::ConQIR : ConnectionRole::PgConn;
    s.sql = sql;
    s.params = {"data_doc", "tip_doc", "nr_doc"};
    s.columns = std::move(columns);
    s.translate = older;
    return s;
}

void setKeyParams(Dataset& ds, const DocumentKey& k) {
    ds.setParam(QStringLiteral("data_doc"), k.dataDoc);
    ds.setParam(QStringLiteral("tip_doc"), k.tipDoc);
    ds.setParam(QStringLiteral("nr_doc"), k.nrDoc);
}

bool hasRow(const Dataset& d) { return d.isActive() && (!d.isEmpty() || d.isEditing()); }

QToolButton* dots(QWidget* parent, const QString& name, std::function<void()> run) {
    auto* b = new QToolButton(parent);
    b->setText(QStringLiteral("..."));
    b->setObjectName(QStringLiteral("btn_") + name);
    QObject::connect(b, &QToolButton::clicked, parent, [run = std::move(run)] { runGuarded(run); });
    return b;
}

void postPending(Dataset& head) {
    if (head.isEditing()) head.post();
}

void cancelPending(Dataset& head) {
    if (head.isEditing()) head.cancel();
}

QCheckBox* flag(QWidget* parent, FieldBinder* binder, const QString& caption, const QString& field) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QStringLiteral("chk_") + field);
    binder->bind(c, field);
    return c;
}

QList<Button> editButtons(std::function<void()> post, std::function<void()> cancel, std::function<void()> refresh) {
    return {{QStringLiteral("Post"), QStringLiteral("btnPost"), std::move(post)},
            {QStringLiteral("Cancel"), QStringLiteral("btnCancel"), std::move(cancel)},
            {QStringLiteral("Refresh"), QStringLiteral("btnRefresh"), std::move(refresh)}};
}

QHBoxLayout* buttonBar(QWidget* parent, QObject* context, const QList<Button>& buttons) {
    auto* bar = new QHBoxLayout;
    for (const Button& d : buttons) {
        auto* b = new QPushButton(d.caption, parent);
        b->setObjectName(d.name);
        QObject::connect(b, &QPushButton::clicked, context, [run = d.run] { runGuarded(run); });
        bar->addWidget(b);
    }
    bar->addStretch();
    return bar;
}

} // namespace qir::posting
