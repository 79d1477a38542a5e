/*
 * Finds the NIR documents linked to one source document in doc_creare and prints one of them.
 * openOn sets the query's three parameters and remembers the source's date, load fetches the
 * links, and printCurrent prints the current row with that date, so openOn has to come before a
 * print.
 */
#include "stock/FrmFurnizorNirAsociat.h"
#include "app/door/WindowRegistry.h"
#include "app/door/keys/StockKeys.h"
#include "core/SqlCatalog.h"

namespace qir {

namespace {
using S = QString;
// The order decides which receipt counts as the first: the one with the earliest data_doc, then
// the lowest nr_doc.
const QString kNirAsociat =
    S("select * from doc_creare where data_doc_sursa = :data_doc_sursa and nr_doc_sursa = :nr_doc_sursa "
      "and tip_doc = 'NIR' and tip_doc_sursa = :tip_doc_sursa order by data_doc, nr_doc");
QIR_SQL_STATEMENT("stock", "dsNirAsociat", kNirAsociat)

QueryWindowSpec spec() {
    QueryWindowSpec s(S("frmFurnizor_Nir_Asociat"), S("NIR asociat furnizor"), S("NirAsociat"));
    s.role = ConnectionRole::ConQIR;
    s.sql = kNirAsociat;
    s.params = {S("data_doc_sursa"), S("nr_doc_sursa"), S("tip_doc_sursa")};
    s.columns = {{S("data_doc"), S("DataDoc")}, {S("nr_doc"), S("NrDoc")}};
    s.closeOnHide = true;
    // The cast holds because this spec is given only to TfrmFurnizor_Nir_Asociat's constructor.
    s.commands = {
        {S("Listare NIR"), [](TQueryWindow& w) { static_cast<TfrmFurnizor_Nir_Asociat&>(w).printCurrent(); }}};
    return s;
}
} // namespace

TfrmFurnizor_Nir_Asociat::TfrmFurnizor_Nir_Asociat() : TQueryWindow(spec()) {}

void TfrmFurnizor_Nir_Asociat::openOn(const DocumentLineRef& ref) {
    m_sourceDate = ref.dataDoc;
    setParam(S("data_doc_sursa"), ref.dataDoc);
    setParam(S("nr_doc_sursa"), ref.nrDoc);
    setParam(S("tip_doc_sursa"), ref.tipDoc);
    // An open list is refreshed at once; a closed one only keeps the new parameters until its next
    // load.
    if (ds().isActive()) load();
}

bool TfrmFurnizor_Nir_Asociat::printCurrent() {
    if (!ds().isActive() || ds().isEmpty()) return false;
    return contractOf<LinkedReceiptReport>(win::TfrmNIR)
        .printLinkedReceipt({ds().value(S("data_doc")).asDate(), S("NIR"), ds().asString(S("nr_doc"))}, m_sourceDate);
}

bool TfrmFurnizor_Nir_Asociat::printFirstReceiptOf(const DocumentKey& source) {
    // On success this has already set m_sourceDate and moved to the first row, which is what
    // printCurrent reads.
    if (!firstReceiptOf(source)) return false;
    return printCurrent();
}

std::optional<DocumentKey> TfrmFurnizor_Nir_Asociat::firstReceiptOf(const DocumentKey& source) {
    openOn({source.dataDoc, source.tipDoc, source.nrDoc, 0, {}});
    // Needed for a list that was closed, since openOn reloads only an open one.
    load();
    if (ds().isEmpty()) return std::nullopt;
    ds().first();
    return DocumentKey{ds().value(S("data_doc")).asDate(), S("NIR"), ds().asString(S("nr_doc"))};
}

QIR_REGISTER_WINDOW(TfrmFurnizor_Nir_Asociat)

} // namespace qir
