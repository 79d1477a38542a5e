/*
 * Sends documents to EDI partners and previews one XML format before saving it. TfrmProcEdi adds
 * no logic: its methods pass the caller's connection and document key to a temporary EdiSend. The
 * preview window keeps the document key in pDataDoc, pTipDoc and pNrDoc, which openOn fills, the
 * editors change and genereazaXml reads. FormShow copies the key into the editors, and their
 * editingFinished signals copy it back.
 */
#include "integrations/FrmProcEdi.h"
#include "app/door/WindowRegistry.h"
#include "core/Connection.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "integrations/EdiSend.h"
#include <QDateEdit>
#include <QDir>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace qir {

TfrmProcEdi::TfrmProcEdi(QWidget* parent) : Form(QStringLiteral("frmProcEdi"), parent) {
    setWindowTitle(QStringLiteral("Transmitere documente EDI"));
}

// A new EdiSend is made for each call and dropped at its end, so nothing is carried from one
// document to the next, and its errors reach the caller unchanged.
QString TfrmProcEdi::edinetInvoice(Connection& c, const DocumentKey& k) { return edi::EdiSend(c).edinetInvoice(k); }
QString TfrmProcEdi::expertSupplierInvoice(Connection& c, const DocumentKey& k) {
    return edi::EdiSend(c).expertSupplierInvoice(k);
}
void TfrmProcEdi::expertSupplierUpload(Connection& c, const DocumentKey& k) { edi::EdiSend(c).expertSupplierUpload(k); }
QString TfrmProcEdi::docProcess(Connection& c, const DocumentKey& k) { return edi::EdiSend(c).docProcess(k); }
void TfrmProcEdi::retailerInvoiceFtp(Connection& c, const QString& partener, const QString& localPath) {
    edi::EdiSend(c).retailerInvoiceFtp(partener, localPath);
}

bool TfrmProcEdi::tecnetInvoice(Connection& c, const DocumentKey& k, const QString& clientId) {
    return edi::EdiSend(c).tecnetInvoice(k, clientId);
}

QIR_REGISTER_WINDOW(TfrmProcEdi)

// ----------------------------------------------------------------- the preview

TfrmVizualizareFisierXMLDocProcess::TfrmVizualizareFisierXMLDocProcess(QWidget* parent)
    : Form(QStringLiteral("frmVizualizareFisierXMLDocProcess"), parent) {
    setWindowTitle(QStringLiteral("Vizualizare fisier XML DocProcess"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    cxDateEdit1 = new QDateEdit(this);
    cxDateEdit1->setObjectName(QStringLiteral("cxDateEdit1"));
    cxDateEdit1->setCalendarPopup(true);
    cxDateEdit1->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    cxTextEdit1 = new QLineEdit(this);
    cxTextEdit1->setObjectName(QStringLiteral("cxTextEdit1"));
    cxTextEdit2 = new QLineEdit(this);
    cxTextEdit2->setObjectName(QStringLiteral("cxTextEdit2"));
    form->addRow(QStringLiteral("Data Doc"), cxDateEdit1);
    form->addRow(QStringLiteral("Tip Doc"), cxTextEdit1);
    form->addRow(QStringLiteral("Nr Doc"), cxTextEdit2);
    root->addLayout(form);
    // leaving an editor copies its value back, so another document may be previewed
    connect(cxDateEdit1, &QDateEdit::editingFinished, this, [this] { pDataDoc = cxDateEdit1->date(); });
    // The signal comes when the editor loses focus or Enter is pressed, not at each key, so the
    // key does not change while a value is half typed.
    connect(cxTextEdit1, &QLineEdit::editingFinished, this, [this] { pTipDoc = cxTextEdit1->text(); });
    connect(cxTextEdit2, &QLineEdit::editingFinished, this, [this] { pNrDoc = cxTextEdit2->text(); });
    auto* button = new QPushButton(QStringLiteral("Genereaza XML"), this);
    button->setObjectName(QStringLiteral("cxButton1"));
    // The bool result is dropped, since a cancelled save needs no message; a failed write arrives
    // as an exception and is left to runGuarded.
    connect(button, &QPushButton::clicked, this, [this] { runGuarded([this] { genereazaXml(); }); });
    root->addWidget(button);
    cxMemo1 = new QPlainTextEdit(this);
    cxMemo1->setObjectName(QStringLiteral("cxMemo1"));
    cxMemo1->setReadOnly(true);
    root->addWidget(cxMemo1, 1);
    resize(720, 520);
}

// The key must be stored before FormShow, which fills the editors from these fields.
void TfrmVizualizareFisierXMLDocProcess::openOn(const DocumentLineRef& ref) {
    pDataDoc = ref.dataDoc;
    pTipDoc = ref.tipDoc;
    pNrDoc = ref.nrDoc;
    FormShow();
}

// Setting the editors from code does not emit editingFinished, so this does not write back into
// the key.
void TfrmVizualizareFisierXMLDocProcess::FormShow() {
    cxDateEdit1->setDate(pDataDoc);
    cxTextEdit1->setText(pTipDoc);
    cxTextEdit2->setText(pNrDoc);
}

// Empties the preview so that the next document does not open with the XML of the last one; the
// key fields are left as they are.
void TfrmVizualizareFisierXMLDocProcess::FormClose() { cxMemo1->clear(); }

QString TfrmVizualizareFisierXMLDocProcess::memoText() const { return cxMemo1->toPlainText(); }

// Builds the XML for the current key, shows it and offers to save it. Returns true only when the
// file has been written; false means there was no content or the user cancelled, and a write
// failure throws.
bool TfrmVizualizareFisierXMLDocProcess::genereazaXml() {
    const edi::DocProcessFile f =
        edi::EdiSend(session().connection(ConnectionRole::PgConn)).docProcessFile({pDataDoc, pTipDoc, pNrDoc});
    // With no content the method stops before the memo is touched, so an earlier preview stays on
    // screen.
    if (f.content.isEmpty()) return false;
    // The text is shown before the file dialog, so the preview remains even if saving is
    // cancelled. The memo gets f.text, while the file below gets f.content.
    cxMemo1->setPlainText(f.text);
    const QString path = dialogs().saveFileName(QStringLiteral("Salvare fisier XML"),
                                                QDir(QDir::tempPath()).filePath(f.name), QStringLiteral("XML (*.xml)"));
    if (path.isEmpty()) return false;
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failure in
    // opening, writing or committing leaves an existing file at that path as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(f.content) < 0 || !out.commit())
        throw UserError(QStringLiteral("Fisierul %1 nu poate fi scris: %2").arg(path, out.errorString()));
    return true;
}

QIR_REGISTER_WINDOW(TfrmVizualizareFisierXMLDocProcess)

} // namespace qir
