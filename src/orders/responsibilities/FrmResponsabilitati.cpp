/*
 * Lists and edits the persons responsible for one document. The spec gives the query, columns and
 * pickers, while TDocRowsList supplies the document's key; the constructor adds the numbering that
 * completes the key of a new row. A pick fills the row and posts it straight away, so that number
 * has to be set when the row is created.
 */
#include "orders/responsibilities/FrmResponsabilitati.h"
#include "app/door/WindowRegistry.h"
#include "app/families/CodeListLinks.h"
#include "core/Dataset.h"
#include "core/SqlCatalog.h"

namespace qir {

QIR_REGISTER_WINDOW(TfrmResponsabilitati)

namespace {
const QString kRows = QStringLiteral(
    "select * from doc_comisie_receptie where data_doc = :pdata_doc and tip_doc = :ptip_doc and nr_doc = :pnr_doc "
    "order by scv, nume_persoana");
QIR_SQL_STATEMENT("orders", "frmResponsabilitati/dsDoc_comisie_receptie", kRows)

CodeListSpec spec() {
    CodeListSpec s(
        QStringLiteral("frmResponsabilitati"), QStringLiteral("Responsabilitati"),
        QStringLiteral("Doc_comisie_receptie"), QStringLiteral("doc_comisie_receptie"),
        {QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc"), QStringLiteral("scv")});
    s.sql = kRows;
    s.columns = {{QStringLiteral("nume_persoana"), QStringLiteral("NumePersoana"), 25},
                 {QStringLiteral("functie"), QStringLiteral("Functie"), 20},
                 {QStringLiteral("obiect_responsabilitate"), QStringLiteral("ObiectResponsabilitate"), 40}};
    // Each pair reads from the picked row to this one: the operator's emitent goes into
    // nume_persoana, and functie is copied along with it.
    CodeListPicker person = listPicker(QStringLiteral("nume_persoana"), win::TfrmEmitenti,
                                       {{"emitent", "nume_persoana"}, {"functie", "functie"}});
    person.after = [](TCodeListWindow& w, const PickedRow&) { w.ds().post(); };
    CodeListPicker function = listPicker(QStringLiteral("functie"), win::TfrmFunctie, {{"functie", "functie"}});
    function.after = [](TCodeListWindow& w, const PickedRow&) { w.ds().post(); };
    s.pickers = {person, function};
    s.inactiv = InactivFilter::None;
    return s;
}
} // namespace

TfrmResponsabilitati::TfrmResponsabilitati(QWidget* parent) : TDocRowsList(spec(), parent) {
    // a new row follows the largest number (rows may have been deleted)
    ds().onNewRecord += [](Dataset& d) {
        // Starting from 0 gives the first row number 1. With rows 1 and 3 left after a deletion
        // the new row gets 4, whereas the row count plus one would give 3, which is taken.
        int max = 0;
        for (int i = 0; i < d.recordCount(); ++i) max = std::max(max, d.valueAt(i, QStringLiteral("scv")).asInt());
        d.setValue(QStringLiteral("scv"), max + 1);
    };
}

} // namespace qir
