/*
 * Supplies the building blocks from which posting windows are put together: the specification and
 * SQL of the accounting note, small widget factories, and helpers that settle a header row in
 * edit. Button actions go through runGuarded. The widgets are owned by the parent passed in, while
 * the returned layout still has to be added by the caller.
 */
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
    // These names must match the placeholders in the SQL passed in; the query window refuses to
    // load until the three are set.
    s.params = {"data_doc", "tip_doc", "nr_doc"};
    s.columns = std::move(columns);
    s.translate = older;
    return s;
}

// Both shapes return the same column names, so one column list serves either. The four markers are
// filled by a single arg() call, which does not look for markers inside the inserted text. With
// typed off, %1 to %3 become empty and the accounts and sum keep the types the view gives them.
QString clientNoteSql(ClientNoteShape shape) {
    const auto cast = [&](const char* type) { return shape.typed ? QString::fromLatin1(type) : QString(); };
    return QStringLiteral(R"(
select v.data_doc, v.nr_doc::varchar(15) as nr_doc, v.conts_doc%1 as conts_db, v.conta_doc%2 as conta_db,
       v.conts_coresp%1 as conts_cr, v.conta_coresp%2 as conta_cr, sum(coalesce(v.val_poz_lei, 0))%3 as valoare_lei,
       v.explicatie::varchar(50) as explicatie, v.partener::varchar(100) as partener,
       v.eu_punct_lucru::varchar(50) as eu_punct_lucru, c1.den_conta, c2.den_conta as denumire_conta_coresp
  from view_contab_client v
  left join conta c1 on c1.conts = v.conts_doc and c1.conta = v.conta_doc
  left join conta c2 on c2.conts = v.conts_coresp and c2.conta = v.conta_coresp
 where v.data_doc = :data_doc and v.tip_doc = :tip_doc and v.nr_doc = :nr_doc
 group by v.data_doc, v.nr_doc, v.conts_doc, v.conta_doc, v.conts_coresp, v.conta_coresp, v.explicatie, v.partener,
          v.eu_punct_lucru, c1.den_conta, c2.den_conta
%4 order by conts_db, conts_cr)")
        .arg(cast("::varchar(7)"), cast("::varchar(25)"), cast("::numeric(18,2)"),
             shape.dropSmallSums ? QStringLiteral("having abs(sum(coalesce(v.val_poz_lei, 0))) > 0.001\n") : QString());
}

// A first row still being added can leave the dataset empty, so editing counts as having a row.
bool hasRow(const Dataset& d) { return d.isActive() && (!d.isEmpty() || d.isEditing()); }

QToolButton* dots(QWidget* parent, const QString& name, std::function<void()> run) {
    auto* b = new QToolButton(parent);
    b->setText(QStringLiteral("..."));
    b->setObjectName(QStringLiteral("btn_") + name);
    QObject::connect(b, &QToolButton::clicked, parent, [run = std::move(run)] { runGuarded(run); });
    return b;
}

// The test for an edit lets callers run this unconditionally before reading the header.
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
        // Each connection keeps its own copy of the action, so the list may be a temporary. The
        // connection ends with `context`, which should therefore be the object the actions work
        // on.
        QObject::connect(b, &QPushButton::clicked, context, [run = d.run] { runGuarded(run); });
        bar->addWidget(b);
    }
    bar->addStretch();
    return bar;
}

} // namespace qir::posting
