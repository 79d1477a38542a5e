#include "stock/NewNumberDialog.h"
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
    buttons->addStretch();
    buttons->addWidget(ok);
    root->addLayout(buttons);
}

void proposeDateAndNumber(QDateEdit* dataDoc, QLineEdit* nrDoc, Connection& c, const QString& tipDoc,
                          const QString& emitent, const Value& magazie, const QDate& date) {
    dataDoc->setDate(date);
    nrDoc->setText(ReceiptService(c).nextNumber(tipDoc, emitent, magazie, date).left(15));
}

} // namespace qir
