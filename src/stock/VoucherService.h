#pragma once
// The statements of the consumption-voucher editor (TfrmBonConsum) other
// than its grid and report queries, on the editor's connection.
#include "core/Connection.h"
#include "core/DocumentKey.h"
#include "core/Value.h"
#include <QString>
#include <QStringList>
#include <vector>

namespace qir {

class VoucherService {
public:
    explicit VoucherService(Connection& c) : m_c(c) {}

    // Whether vouchers are issued on the computer (eu.da_nu_bon_pe_calc).
    bool issuedOnComputer();
    // The server's time, to the second (the listing stamp).
    Value serverTime();
    // o_import_doc_poz_from_excel_bc_np: the voucher's lines from the rows
    // staged on this connection; whether it imported.
    bool importStagedLines(const QString& emitent, const DocumentKey& k);
    // o_import_doc_poz: any document's lines from the rows staged on this
    // connection in temp_importdocpoz (appended; all or none); how many.
    int importDocumentLines(const QString& emitent, const DocumentKey& k);
    // o_gen_copiere_doc: a copy of a voucher; the copy's number.
    struct Copy {
        DocumentKey source;
        QDate data;
        QString nrDoc;
        Value emitent, operatorName, euPunctLucru, magazie, comInt, loc, jurnal;
    };
    QString copy(const Copy& c);
    // A sheet's rows staged in a temporary table of this session (re-created;
    // every column text, empty cells null) for the import function.
    void stageSheet(const QString& table, const QStringList& columns, const std::vector<CopyRow>& rows);

private:
    Connection& m_c;
};

} // namespace qir
