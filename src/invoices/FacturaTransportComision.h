#pragma once
// TfrmSursa_doc_baza: the base-document picker of the invoice's generation
// from a transport order: the open, not cancelled documents of a kind
// (ptip_doc) and sub-kind pattern (ptip_doc_fel, case-insensitive) whose
// consignee (destinatar) is the given partner, newest first; "Ok" chooses.
// The editor's entries built on it ("din ComenziTransport", "Comision in %",
// "Generare factura NIVARO IATA") are members of the invoice editor.
#include "app/families/QueryWindow.h"
#include "core/DocumentKey.h"
#include <optional>

namespace qir {
struct DocEditorSpec;

class TfrmSursa_doc_baza : public TQueryWindow {
    Q_OBJECT
public:
    TfrmSursa_doc_baza();
    Dataset& dsSursa() { return ds(); }
    // Shown modally over the documents of `partener`; the chosen one on "Ok".
    std::optional<DocumentKey> pick(const Value& partener, const QString& tipDoc, const QString& tipDocFel);
};

namespace invoices {
// "Comision in %" (both editors) and "Generare factura NIVARO IATA" (the newer).
void addCommissionCommands(DocEditorSpec& s, bool older);
} // namespace invoices

} // namespace qir
