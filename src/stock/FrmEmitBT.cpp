/*
 * Collects what is needed to issue a transfer note from a receipt and passes it to the receipt
 * service. The caller first hands over the connection and the receipt through prepare, then shows
 * the window, which proposes date and number and empties the other boxes, and finally calls
 * generate, which reads the boxes and returns the service's answer. Without prepare, showing
 * proposes nothing and generate returns an empty string.
 */
#include "stock/FrmEmitBT.h"
#include "app/door/Pick.h"
#include "app/door/WindowRegistry.h"
#include "app/door/keys/StockKeys.h"
#include "core/Connection.h"
#include "core/Dialogs.h"
#include "stock/NewNumberDialog.h"
#include "stock/nir/ReceiptService.h"
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qir {

namespace {
QLineEdit* box(QWidget* parent, const char* name, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    return e;
}
// A box left blank, or holding only spaces, becomes a null value rather than an empty string; " A1
// " becomes "A1".
Value text(const QLineEdit* e) {
    const QString t = e->text().trimmed();
    return t.isEmpty() ? Value() : Value(t);
}
} // namespace

TfrmEmitBT::TfrmEmitBT() : Form(QStringLiteral("frmEmitBT")) {
    setWindowTitle(QStringLiteral("Emitere bon de transfer"));
    setTranslated(false);
    auto* root = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    nrDoc = box(this, "edNrDoc", 15);
    nrDoc->setText(QStringLiteral("1"));
    dataDoc = new QDateEdit(this);
    dataDoc->setObjectName(QStringLiteral("dtpDataBT"));
    dataDoc->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    dataDoc->setCalendarPopup(true);
    magazieDest = box(this, "edMagazieDest", 5);
    comInt = box(this, "edComInt", 25);
    loc = box(this, "edLoc", 20);
    contS = box(this, "edContsDoc", 20);
    contA = box(this, "edContaDoc", 20);
    // "...": the list's chosen row copied into the boxes (field, box)
    auto ellipsis = [this](const char* name, KeyOf<PickList> list, QList<QPair<const char*, QLineEdit*>> into) {
        QPushButton* b = pickButton(this, list, std::move(into));
        b->setObjectName(QString::fromLatin1(name));
        // In a Qt dialog an auto-default button can be triggered by Enter, which would open a list
        // while the operator is typing.
        b->setAutoDefault(false);
        return b;
    };
    // `row` advances only with the last widget of each line, so label, box and button share one
    // grid row.
    int row = 0;
    g->addWidget(new QLabel(QStringLiteral("Numar BT"), this), row, 0);
    g->addWidget(nrDoc, row++, 1);
    g->addWidget(new QLabel(QStringLiteral("Data BT"), this), row, 0);
    g->addWidget(dataDoc, row++, 1);
    g->addWidget(new QLabel(QStringLiteral("Magazie destinatie"), this), row, 0);
    g->addWidget(magazieDest, row, 1);
    g->addWidget(ellipsis("btnMagazie", win::TfrmMagazie, {{"magazie", magazieDest}}), row++, 2);
    g->addWidget(new QLabel(QStringLiteral("Comanda"), this), row, 0);
    g->addWidget(comInt, row, 1);
    g->addWidget(ellipsis("btnComInt", win::TfrmCom_int, {{"com_int", comInt}, {"loc", loc}}), row++, 2);
    g->addWidget(new QLabel(QStringLiteral("Loc"), this), row, 0);
    g->addWidget(loc, row, 1);
    g->addWidget(ellipsis("btnLoc", win::TfrmLoc, {{"loc", loc}}), row++, 2);
    g->addWidget(new QLabel(QStringLiteral("ContTransfer"), this), row, 0);
    auto* conturi = new QHBoxLayout;
    conturi->addWidget(contS);
    conturi->addWidget(contA, 1);
    g->addLayout(conturi, row, 1);
    g->addWidget(ellipsis("btnCont", win::TfrmConta, {{"conts", contS}, {"conta", contA}}), row++, 2);
    root->addLayout(g);
    addOkRow(this, root);
}

// Only the connection's address is kept, so the connection must outlive the use of this window.
void TfrmEmitBT::prepare(Connection& c, const DocumentKey& receipt, const Value& magazieSursa,
                         const Value& euPunctLucru, const QString& emitent) {
    m_c = &c;
    m_receipt = receipt;
    m_magazieSursa = magazieSursa;
    m_euPunctLucru = euPunctLucru;
    m_emitent = emitent;
}

void TfrmEmitBT::FormShow() {
    Form::FormShow();
    if (!m_c) return;
    // The source warehouse serves only this numbering; it is not among the values generate sends.
    // Clearing the boxes afterwards keeps a second showing from starting with the previous note's
    // destination or account.
    proposeDateAndNumber(dataDoc, nrDoc, *m_c, QStringLiteral("BT"), m_emitent, m_magazieSursa, m_receipt.dataDoc);
    magazieDest->clear();
    comInt->clear();
    loc->clear();
    contS->clear();
    contA->clear();
}

QString TfrmEmitBT::generate() {
    if (!m_c) return {};
    if (nrDoc->text().trimmed().isEmpty()) throw UserError(QStringLiteral("Completati numarul bonului de transfer!"));
    if (magazieDest->text().trimmed().isEmpty())
        throw UserError(QStringLiteral("Alegeti magazia destinatie a bonului de transfer!"));
    BusyCursor busy;
    // The values are matched by position, so their order must follow the service's parameter
    // structure. Order, location and accounts may be null.
    return ReceiptService(*m_c).generateTransferNote({m_receipt, dataDoc->date(), text(nrDoc), text(magazieDest),
                                                      text(comInt), text(loc), m_euPunctLucru, text(contS), text(contA),
                                                      m_emitent});
}

QIR_REGISTER_WINDOW(TfrmEmitBT)

} // namespace qir
