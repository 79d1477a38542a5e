#include "masterdata/partners/PartenerSatelit.h"

#include "core/Dataset.h"
#include "core/Dialogs.h"
#include "masterdata/partners/PartnerCardRow.h"
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qir {

TPartenerSatelit::TPartenerSatelit(const QString& name, const QString& caption, const QList<SatelitField>& fields,
                                   QWidget* parent)
    : Form(name, parent) {
    setWindowTitle(caption);
    m_binder = new FieldBinder(&partnerCardRow().cardRow(), this);
    auto* root = new QVBoxLayout(this);
    auto* fl = new QFormLayout;
    root->addLayout(fl);
    for (const SatelitField& f : fields) {
        QWidget* ed = nullptr;
        if (f.kind == SatelitField::Date) ed = new QDateEdit(this);
        else ed = new QLineEdit(this);
        ed->setObjectName(f.field);
        m_binder->bind(ed, f.field);
        if (f.kind == SatelitField::Pick) {
            auto* row = new QHBoxLayout;
            row->addWidget(ed, 1);
            auto* b = new QToolButton(this);
            b->setText(QStringLiteral("..."));
            b->setObjectName(QStringLiteral("btnPick_") + f.field);
            const QString field = f.field;
            connect(b, &QToolButton::clicked, this,
                    [field] { runGuarded([&] { partnerCardRow().pickIntoCardRow(field); }); });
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

QWidget* TPartenerSatelit::editor(const QString& field) const { return m_binder->editor(field); }

void TPartenerSatelit::FormShow() {
    m_binder->setReadOnly(partnerCardRow().cardRowReadOnly());
    m_binder->refresh();
}

void TPartenerSatelit::pressOk() {
    partnerCardRow().saveCardRow();
    done(QDialog::Accepted);
}

} // namespace qir
