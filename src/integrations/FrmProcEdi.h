#pragma once
// TfrmProcEdi: the hidden window of the EDI sending (EdiTransmission), one
// instance for the process, created on first use by a document editor.
// TfrmVizualizareFisierXMLDocProcess: the DocProcess XML of a FactCI or AVZ_C
// shown and saved ("Genereaza XML"); the editors set the document with
// openOn and show it without waiting.
#include "app/door/EdiTransmission.h"
#include "app/door/WindowContracts.h"
#include "core/Window.h"
#include <QByteArray>

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;

namespace qir {

class TfrmProcEdi : public Form, public EdiTransmission {
    Q_OBJECT
public:
    explicit TfrmProcEdi(QWidget* parent = nullptr);
    QString edinetInvoice(Connection& c, const DocumentKey& k) override;
    QString expertSupplierInvoice(Connection& c, const DocumentKey& k) override;
    void expertSupplierUpload(Connection& c, const DocumentKey& k) override;
    QString docProcess(Connection& c, const DocumentKey& k) override;
    void retailerInvoiceFtp(Connection& c, const QString& partener, const QString& localPath) override;
    bool tecnetInvoice(Connection& c, const DocumentKey& k, const QString& clientId) override;
};

class TfrmVizualizareFisierXMLDocProcess : public Form, public DocumentSideWindow {
    Q_OBJECT
public:
    explicit TfrmVizualizareFisierXMLDocProcess(QWidget* parent = nullptr);
    void openOn(const DocumentLineRef& ref) override;

    QDate pDataDoc;
    QString pTipDoc, pNrDoc;

    // "Genereaza XML": the XML in the memo, then the save dialog (the proposed
    // name the file's); false when nothing was saved.
    bool genereazaXml();
    QString memoText() const;
    QDateEdit* cxDateEdit1 = nullptr;
    QLineEdit* cxTextEdit1 = nullptr;
    QLineEdit* cxTextEdit2 = nullptr;

protected:
    void FormShow() override;
    void FormClose() override;

private:
    QPlainTextEdit* cxMemo1 = nullptr;
};

} // namespace qir
