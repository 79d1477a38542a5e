/*
 * Builds a small form from a list of field descriptions and binds its editors to one partner row
 * read by key. Typed values and the values of the card's pick list land in the same dataset, which
 * pressOk posts and FormClose cancels, so the post must come before the close. The card decides,
 * at each show, whether the editors are read-only.
 */
#include "masterdata/partners/PartenerSatelit.h"

#include "core/Dialogs.h"
#include "masterdata/cards/CardParts.h"
#include "masterdata/partners/PartnerCardRow.h"
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qir {

TPartenerSatelit::TPartenerSatelit(const QString& name, const QString& caption, const QList<SatelitField>& fields,
                                   QWidget* parent)
    : Form(name, parent) {
    setWindowTitle(caption);
    // Both callbacks use the card only if it already exists; saving or refreshing here never
    // creates one.
    m_ds = card::sideRow(
        this, QStringLiteral("partener"), QStringLiteral("dsPartener"),
        [] {
            if (PartnerCardRow* card = openPartnerCardRow()) card->saveCardRow();
        },
        [] {
            if (PartnerCardRow* card = openPartnerCardRow()) card->refreshCardRow();
        });
    m_binder = new FieldBinder(m_ds, this);
    auto* root = new QVBoxLayout(this);
    auto* fl = new QFormLayout;
    root->addLayout(fl);
    for (const SatelitField& f : fields) {
        QWidget* ed = card::boundEditor(this, *m_binder, f.field,
                                        f.kind == SatelitField::Date ? card::EditorKind::Date : card::EditorKind::Text);
        if (f.kind == SatelitField::Pick) {
            auto* row = new QHBoxLayout;
            row->addWidget(ed, 1);
            auto* b = new QToolButton(this);
            b->setText(QStringLiteral("..."));
            b->setObjectName(QStringLiteral("btnPick_") + f.field);
            // The click handler outlives the loop, so it keeps its own copy of the name instead of
            // a reference to f.
            const QString field = f.field;
            connect(b, &QToolButton::clicked, this, [this, field] { runGuarded([&] { pick(field); }); });
            row->addWidget(b);
            fl->addRow(f.caption, row);
        } else {
            fl->addRow(f.caption, ed);
        }
    }
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { runGuarded([this] { pressOk(); }); });
    bottom->addWidget(ok);
    root->addLayout(bottom);
}

void TPartenerSatelit::openOnPartner(const Value& partener) {
    m_ds->close();
    m_ds->setParam(QStringLiteral("partener"), partener);
    m_ds->open();
    m_binder->refresh();
}

QWidget* TPartenerSatelit::editor(const QString& field) const { return m_binder->editor(field); }

void TPartenerSatelit::pick(const QString& field) {
    // The "..." button is not bound by the binder, so the read-only state is checked again here.
    if (!m_ds->isActive() || m_ds->isEmpty() || partnerCardRow().cardRowReadOnly()) return;
    const auto values = partnerCardRow().pickCardValues(field);
    if (!values) return;
    // Edit starts only after a choice was made; a cancelled pick leaves the row untouched.
    if (!m_ds->isEditing()) m_ds->edit();
    for (const auto& [to, v] : *values) m_ds->setValue(to, v);
    m_binder->refresh();
}

void TPartenerSatelit::FormShow() {
    m_binder->setReadOnly(partnerCardRow().cardRowReadOnly());
    m_binder->refresh();
}

void TPartenerSatelit::FormClose() {
    if (m_ds->isEditing()) m_ds->cancel();
}

void TPartenerSatelit::pressOk() {
    // A post that throws skips done, so the window stays open with what was typed.
    if (m_ds->isEditing()) m_ds->post();
    done(QDialog::Accepted);
}

} // namespace qir
