#pragma once
// The statements of the repair sheet (TfrmProdReparatiiInService) that are
// not its grid or print queries: what the sheet already has, the documents
// its database functions make (the sheet's voucher or receipt, a line's
// invoice, the lines from its warranty certificate), the link to a voucher
// issued elsewhere, the workshop's configuration and the client's address.
// Each runs on the connection it is given (the suite's conQIR for the
// documents, the sheet's own connection for the look-ups); the functions'
// refusals are DbErrors with the operator's text.
#include "core/DocumentKey.h"
#include "core/Value.h"
#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace qir {

class Connection;

class RepairSheetService {
public:
    explicit RepairSheetService(Connection& c) : m_c(c) {}

    // Whether the sheet's materials hold an article that is no operation.
    bool hasMaterials(const DocumentKey& sheet);
    // Whether the sheet has its own document of the kind (generated or
    // linked, not cancelled); the documents of single lines do not count.
    bool hasDocument(const DocumentKey& sheet, const QString& tipDoc);
    // o_productie_generare_doc_service: the sheet's voucher (BC, of its
    // materials) or receipt (NIR, of the replaced parts), operated.
    struct IssuedDocument {
        DocumentKey doc;
        Value magazie, emitent, operatorName, comInt, loc, euPunctLucru;
    };
    void issueDocument(const DocumentKey& sheet, const IssuedDocument& d);
    // o_productie_generare_factci_din_repserv: the invoice of a line; the function's message.
    QString invoiceLine(const DocumentKey& sheet, const Value& scv, const QString& emitent);
    // o_service_componente_fara_pret: the invoiceable materials and labour
    // of a line (every line: a null scv) whose article has no sale price,
    // each named once, in line order.
    QStringList componentsWithoutPrice(const DocumentKey& sheet, const Value& scv);
    // The invoice of a line (empty: none).
    std::optional<DocumentKey> lineInvoice(const DocumentKey& sheet, const Value& scv);
    // In one transaction: the lines of the base document (the warranty
    // certificate) copied to the sheet (o_gen_generare_pozitii_document_negru)
    // and their repair started today.
    void linesFromCertificate(const DocumentKey& sheet, const Value& dataBaza, const Value& tipBaza,
                              const Value& nrBaza, const QString& emitent);
    // A voucher issued elsewhere linked to the sheet (doc_creare).
    void linkVoucher(const DocumentKey& sheet, const Value& dataBc, const Value& tipBc, const Value& nrBc);
    // The workshop's mail settings (service_config): the couriers' and the support address by key.
    QHash<QString, QString> courierMailSettings();
    // The sheet's client and its address as the prints show it (dspartener).
    static QString partnerAddressSql();
    // The client and its locality (empty: the sheet has no client row).
    std::optional<QPair<QString, QString>> partnerAndLocality(const DocumentKey& sheet);

private:
    Connection& m_c;
};

} // namespace qir
