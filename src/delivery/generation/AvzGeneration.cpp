/*
 * Turns a delivery note open in the editor into other documents: a receipt, a consumption voucher,
 * a handover note with voucher, or a transfer. Each command returns silently when the editor has
 * no document, then passes the note's key and an issuer to the delivery service and shows the
 * outcome. The receipt alone asks for a date and number first, in a small dialog that is filled
 * from the proposal when shown and read back after it is accepted. The other three show the text
 * the database answers with.
 */
#include "delivery/generation/AvzGeneration.h"
#include "app/door/WindowRegistry.h"
#include "app/families/DocEditorWindow.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "delivery/generation/AvzGenerationService.h"
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qir {

TfrmNIRdinAVZ_C::TfrmNIRdinAVZ_C() : Form(QStringLiteral("frmNIRdinAVZ_C")) {
    setWindowTitle(QStringLiteral("NIR din aviz client"));
    auto* root = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    m_data = new QDateEdit(this);
    m_data->setObjectName(QStringLiteral("cxDateEdit_DataDoc"));
    m_data->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_data->setCalendarPopup(true);
    m_nr = new QLineEdit(this);
    m_nr->setObjectName(QStringLiteral("cxTextEdit_NrDoc"));
    g->addWidget(new QLabel(QStringLiteral("DataDoc"), this), 0, 0);
    g->addWidget(m_data, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("NrDoc"), this), 1, 0);
    g->addWidget(m_nr, 1, 1);
    root->addLayout(g);
    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    root->addWidget(ok, 0, Qt::AlignRight);
}

// Runs when the dialog is shown, so the opener must set gNrNir and gDataNir before showModal; text
// left from an earlier showing is overwritten.
void TfrmNIRdinAVZ_C::FormShow() {
    m_nr->setText(gNrNir);
    m_data->setDate(gDataNir.date());
}

namespace avzgen {

namespace {
// A warehouse of spaces alone counts as missing, just like null.
bool empty(const Value& v) { return v.isNull() || v.asString().trimmed().isEmpty(); }
} // namespace

void emitereNir(TDocEditorWindow& w) {
    if (!w.hasDocument()) return;
    const Dataset& h = w.header();
    if (h.isNull(QStringLiteral("data_stoc"))) {
        dialogs().message(QStringLiteral("Operati Avizul in Stoc!"));
        return;
    }
    const Value dest = h.value(QStringLiteral("magazie_dest"));
    if (empty(dest)) {
        dialogs().message(QStringLiteral("Completati magazie destinatie!"));
        return;
    }
    const DocumentKey k = w.key();
    const Value emitent = h.value(QStringLiteral("emitent"));
    auto& dlg = form<TfrmNIRdinAVZ_C>();
    // The proposal uses the note's own date, not today's; that same date is offered as the
    // receipt's date.
    dlg.gNrNir = delivery::nextNumber(w.conn(), QStringLiteral("NIR"), emitent, dest, k.dataDoc);
    dlg.gDataNir = QDateTime(k.dataDoc, QTime(0, 0));
    if (dlg.showModal() != QDialog::Accepted) return;
    const QString nr = dlg.nrDoc()->text().trimmed();
    if (nr.isEmpty()) {
        // a receipt without a number is not made: the operator types one and asks again
        dialogs().message(QStringLiteral("Numar NIR necompletat!"));
        return;
    }
    const QDate data = dlg.dataDoc()->date();
    {
        // The inner block ends the busy cursor before the success message opens.
        BusyCursor busy;
        delivery::issueReceipt(w.conn(), k, data, nr, dest, emitent, h.value(QStringLiteral("operator")),
                               delivery::pointOfSale(w.conn(), dest));
    }
    dialogs().message(QStringLiteral("S-a generat si operat NIR-ul ") + nr);
}

void emitereBc(TDocEditorWindow& w) {
    if (!w.hasDocument()) return;
    QString mesaj;
    try {
        BusyCursor busy;
        // The issuer comes from the editor's profile here, while the receipt and the transfer take
        // it from the note's header.
        mesaj = delivery::issueMaterialsVoucher(w.conn(), w.key(), w.profile().gEmitent);
    } catch (const DbError& e) {
        dialogs().message(QStringLiteral("BC nu a fost generat, eroare: ") + e.message(), MessageKind::Error);
        return;
    }
    dialogs().message(mesaj);
}

namespace {
// The busy cursor lives inside the try block, so it is gone before either message appears, also
// when the call throws. The database's error text is shown without a prefix, unlike in emitereBc.
void answerOrError(const std::function<QString()>& call) {
    QString mesaj;
    try {
        BusyCursor busy;
        mesaj = call();
    } catch (const DbError& e) {
        dialogs().message(e.message(), MessageKind::Error);
        return;
    }
    dialogs().message(mesaj);
}
} // namespace

void emitereNpBc(TDocEditorWindow& w) {
    if (!w.hasDocument()) return;
    answerOrError([&] { return delivery::issueHandoverAndVoucher(w.conn(), w.key(), w.profile().gEmitent); });
}

void emitereTransfer(TDocEditorWindow& w) {
    if (!w.hasDocument()) return;
    // the transfer is the note issuer's
    answerOrError(
        [&] { return delivery::issueTransfer(w.conn(), w.key(), w.header().value(QStringLiteral("emitent"))); });
}

} // namespace avzgen

} // namespace qir
