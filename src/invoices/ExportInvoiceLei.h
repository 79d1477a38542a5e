#pragma once
// The lei counterpart of an export invoice (its editor's " Generare Lei" and
// " FactLeiCoresp"): the internal invoice in lei issued from it by the
// database (o_cl_gen_factci_din_factce), found again as the document whose
// base document is the export invoice.
//
//   TfrmEmitFactLei     the counterpart's number, proposed by the numbering
//                       rule, confirmed by "Ok"
//   TfrmFactLeiCoresp   the documents based on the export invoice; its
//                       button opens the current one in the internal
//                       invoice editor
#include "core/DocumentKey.h"
#include "core/Window.h"

class QLineEdit;

namespace qir {

class Connection;
class Dataset;
class TDocEditorWindow;

// The statements of the counterpart, on the connection given.
class ExportLeiService {
public:
    explicit ExportLeiService(Connection& c) : m_c(c) {}
    // The counterpart of `exportInvoice`, numbered `nr`, dated on the export
    // invoice's date; its number. The database's refusals as they come.
    QString generate(const DocumentKey& exportInvoice, const QString& nr, const QString& emitent,
                     const QString& operatorName, const QString& tipDocFel, const QString& partener);

private:
    Connection& m_c;
};

class TfrmEmitFactLei : public Form {
    Q_OBJECT
public:
    TfrmEmitFactLei();
    QLineEdit* nr = nullptr;
};

class TfrmFactLeiCoresp : public Form {
    Q_OBJECT
public:
    TfrmFactLeiCoresp();
    // The lookup re-read for the export invoice.
    void load(const DocumentKey& exportInvoice);
    // Whether a document based on the export invoice exists already.
    static bool areCorespondenta(const DocumentKey& exportInvoice);
    Dataset& dsDoc_LookUp() { return *m_lookup; }
    // "Vizualizare FactLeiCoresp": the current row in the internal invoice editor.
    void vizualizare();

private:
    Dataset* m_lookup = nullptr;
};

namespace exportlei {
// " Generare Lei": refused before the accounting date and when a document
// based on the invoice exists; the number asked, then the counterpart issued.
void generate(TDocEditorWindow& editor);
// " FactLeiCoresp": the lookup shown modally on the editor's invoice.
void show(TDocEditorWindow& editor);
} // namespace exportlei

} // namespace qir
