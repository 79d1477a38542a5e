/*
 * Lists the source documents recorded for one generated document, through a query window whose
 * spec supplies the statement, its parameters and the columns. openOn binds the document's key,
 * which has to happen before the rows are loaded.
 */
#include "stock/FrmDoc_creare.h"
#include "app/door/WindowRegistry.h"
#include "core/SqlCatalog.h"
#include "core/DocumentKeyParams.h"

namespace qir {

namespace {
using S = QString;
const QString kDocCreare = S("select * from doc_creare where data_doc = :data_doc and tip_doc = :tip_doc "
                             "and nr_doc = :nr_doc order by data_doc_sursa, tip_doc_sursa, nr_doc_sursa");
QIR_SQL_STATEMENT("stock", "dsDocCreare", kDocCreare)

QueryWindowSpec docCreareSpec() {
    QueryWindowSpec s(S("frmDoc_Creare"), S("Documente create"), S("DocCreare"));
    s.role = ConnectionRole::ConQIR;
    s.sql = kDocCreare;
    // These names must match the placeholders in kDocCreare, which filter on the generated
    // document; the columns below show the source side.
    s.params = {S("data_doc"), S("tip_doc"), S("nr_doc")};
    s.columns = {{S("data_doc_sursa"), S("DataDocSursa")},
                 {S("tip_doc_sursa"), S("TipDocSursa")},
                 {S("nr_doc_sursa"), S("NrDocSursa")}};
    return s;
}
} // namespace

TfrmDoc_creare::TfrmDoc_creare() : TQueryWindow(docCreareSpec()) {}

QString TfrmDoc_creare::docCreareSql() { return kDocCreare; }

void TfrmDoc_creare::openOn(const DocumentLineRef& ref) {
    bindDocumentKey(*this, ref);
    if (ds().isActive()) load(); // an open list follows the new document; a closed one loads at the showing
}

QIR_REGISTER_WINDOW(TfrmDoc_creare)

} // namespace qir
