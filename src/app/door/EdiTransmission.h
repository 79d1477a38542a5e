#pragma once
// The typed contract of the EDI sending of documents (the integrations area's
// hidden window TfrmProcEdi), reached by the document editors through
// contractOf<EdiTransmission>(win::TfrmProcEdi) (app/door/WindowContracts.h). Every
// operation reads and writes through the caller's connection and raises a
// UserError with the operator's text on any failure: then nothing was sent.
//
// The DocProcess XML preview is the registered window
// TfrmVizualizareFisierXMLDocProcess (a DocumentSideWindow: openOn sets the
// document, then the caller shows it without waiting).
#include "core/DocumentKey.h"
#include <QString>

namespace qir {

class Connection;
struct DocCommand;

class EdiTransmission {
public:
    virtual ~EdiTransmission() = default;
    // The EDINET XML of the invoice written into the EDINET folder
    // (config_edi) under "facturi"; the path written.
    virtual QString edinetInvoice(Connection& c, const DocumentKey& k) = 0;
    // The ExpertSupp XML of the invoice written into the connector's folder
    // (config_edi_exp_sup), in the own firm's sub-folder; the path written.
    virtual QString expertSupplierInvoice(Connection& c, const DocumentKey& k) = 0;
    // The ExpertSupp XML of the invoice posted to the provider's upload address.
    virtual void expertSupplierUpload(Connection& c, const DocumentKey& k) = 0;
    // The invoice (FactCI) or delivery note (AVZ_C) sent to the DocProcess
    // exchange of its partner; the name of the file sent.
    virtual QString docProcess(Connection& c, const DocumentKey& k) = 0;
    // The retailer invoice file `localPath` put on the FTP server of the
    // partner (partener.ftp_adr, its first partener_ftp_user account), under
    // its own name in the account's start folder.
    virtual void retailerInvoiceFtp(Connection& c, const QString& partener, const QString& localPath) = 0;
    // The invoice sent to the TECNET portal with the firma_servicii_web
    // account 'TECNET' of `clientId` (upload, then the confirmation); its
    // data_edi set. False, with "Factura a fost deja transmisa! Nu este
    // permisa retransmiterea!" shown, when it was sent before (nothing sent).
    virtual bool tecnetInvoice(Connection& c, const DocumentKey& k, const QString& clientId) = 0;

    // A document editor's command that sends its document to DocProcess: on
    // success the header's data_edi is set to now and saved, and "Am scris
    // fisierul <name>" shown; a failure is shown as "err=<text>" and changes
    // nothing.
    static DocCommand docProcessCommand(const QString& caption);
    // A document editor's command that shows the DocProcess XML preview on
    // its document, without waiting.
    static DocCommand docProcessPreviewCommand(const QString& caption);
};

} // namespace qir
