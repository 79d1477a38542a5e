/*
 * Supplies shared pieces for small dialogs: a closing button row, a button that fills boxes from a
 * pick list, and a proposed date and number. The widgets belong to the caller's dialog, which
 * reads the boxes itself.
 */
#include "stock/NewNumberDialog.h"
#include "core/Dialogs.h"
#include "stock/nir/ReceiptService.h"
#include <QDateEdit>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qir {

void addOkRow(QDialog* dialog, QVBoxLayout* root, const QString& caption) {
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(caption, dialog);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    // "Renunta" beside it closes the dialog and makes nothing
    auto* cancel = new QPushButton(QStringLiteral("Renunta"), dialog);
    cancel->setObjectName(QStringLiteral("btnRenunta"));
    cancel->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    root->addLayout(buttons);
}

QPushButton* pickButton(QDialog* dialog, KeyOf<PickList> list, QList<QPair<const char*, QLineEdit*>> into) {
    auto* b = new QPushButton(QStringLiteral("..."), dialog);
    // list and into are copied into the slot because the click comes after this function returns;
    // the boxes themselves must live as long as the button.
    QObject::connect(b, &QPushButton::clicked, dialog, [list, into = std::move(into)] {
        runGuarded([&] {
            // Without a chosen row the boxes keep their text.
            if (const auto r = pick({list}))
                for (const auto& [field, box] : into) box->setText(r->value(QString::fromLatin1(field)).asString());
        });
    });
    return b;
}

void proposeDateAndNumber(QDateEdit* dataDoc, QLineEdit* nrDoc, Connection& c, const QString& tipDoc,
                          const QString& emitent, const Value& magazie, const QDate& date) {
    dataDoc->setDate(date);
    // The number is worked out once, for the date given; a later change in the date box does not
    // renew it.
    nrDoc->setText(ReceiptService(c).nextNumber(tipDoc, emitent, magazie, date).left(15));
}

} // namespace qir
