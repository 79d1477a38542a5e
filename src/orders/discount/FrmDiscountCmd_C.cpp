/*
 * Asks for one percentage in a small modal dialog and hands it back as a decimal. ask() clears the
 * old value and runs the dialog, done() turns the typed text into m_value before it lets the
 * dialog close, and ask() then returns that member.
 */
#include "orders/discount/FrmDiscountCmd_C.h"
#include "app/families/WindowDataset.h"
#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qir {

QIR_REGISTER_WINDOW(TfrmDiscountCmd_C)

TfrmDiscountCmd_C::TfrmDiscountCmd_C() : Form(QStringLiteral("frmDiscountCmd_C")) {
    setWindowTitle(QStringLiteral("Discount comanda"));
    auto* root = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("  Discount  "), this);
    auto* bl = new QHBoxLayout(box);
    m_proc = new QLineEdit(box);
    m_proc->setObjectName(QStringLiteral("Proc_aplicat"));
    bl->addWidget(m_proc);
    root->addWidget(box);
    auto* row = new QHBoxLayout;
    addOkCancel(*this, row, QStringLiteral("OK"));
    root->addLayout(row);
}

std::optional<Decimal> TfrmDiscountCmd_C::ask() {
    m_value.reset();
    m_proc->clear();
    if (showModal() != QDialog::Accepted) return std::nullopt;
    return m_value;
}

void TfrmDiscountCmd_C::done(int r) {
    if (r == QDialog::Accepted) {
        // Comma and point both work as the decimal separator: " 2,5 " is trimmed and becomes "2.5"
        // before it is parsed.
        const std::optional<Decimal> d =
            Decimal::tryParse(m_proc->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')));
        if (!d) {
            dialogs().message(QStringLiteral("Procentul de discount nu este un numar: ") + m_proc->text());
            // Form::done is not reached here, so the dialog stays open with the typed text still
            // there to correct.
            return;
        }
        m_value = *d;
    }
    Form::done(r);
}

} // namespace qir
