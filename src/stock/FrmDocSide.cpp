/*
 * Shows and edits two lists that hang on one document: the storno links that reduce it, and its
 * extra postings. Each list is a code-list window described by a spec (statement, key, columns,
 * pickers), and the common base adds the document key, which it binds to the statement's
 * parameters. openOn sets that key, and it must be set before rows are read or added, since new
 * records copy the document's fields from it. The postings window also reacts to typed accounts
 * and amounts and prepares each row before it is posted.
 */
#include "stock/FrmDocSide.h"
#include "app/door/WindowRegistry.h"
#include "app/families/CodeListLinks.h"
#include "app/door/keys/StockKeys.h"
#include "app/services/ExtraPostings.h"
#include "core/Connection.h"
#include "core/Decimal.h"
#include "core/Dialogs.h"
#include "core/NextNumber.h"
#include "core/SqlCatalog.h"
#include "core/grid/GridWidget.h"
#include "stock/DocSideService.h"
#include "core/DocumentKeyParams.h"
#include <algorithm>

namespace qir {

namespace {
using S = QString;

// The document is matched on its negru side, so the rows listed are the rosu documents that reduce
// it.
const QString kDimin = S("select * from doc_dimin where data_doc_negru = :data_doc and tip_doc_negru = :tip_doc "
                         "and nr_doc_negru = :nr_doc order by data_doc_rosu, nr_doc_rosu");
// Rows flagged da_nu_view_contab_det are left out, so the largest scv on screen can be lower than
// the largest one stored; the numbering of new rows allows for this.
const QString kContare = S("select * from doc_contare where data_doc = :data_doc and tip_doc = :tip_doc "
                           "and nr_doc = :nr_doc and not (doc_contare.da_nu_view_contab_det) order by scv");
QIR_SQL_STATEMENT("stock", "dsDoc_dimin_Diminuate", kDimin)
QIR_SQL_STATEMENT("stock", "dsDoc_Contare", kContare)

const QString kLei = S("Lei");

// The key has six fields because a link is identified by both of its documents. Only the rosu half
// is shown as columns; the negru half is the same for the whole list and is filled in when a
// record is added.
CodeListSpec diminSpec() {
    CodeListSpec s(S("frmDoc_Diminuate"), S("Documente diminuate"), S("Doc_dimin_Diminuate"), S("doc_dimin"),
                   {S("data_doc_rosu"), S("tip_doc_rosu"), S("nr_doc_rosu"), S("data_doc_negru"), S("tip_doc_negru"),
                    S("nr_doc_negru")});
    s.role = ConnectionRole::ConQIR;
    s.sql = kDimin;
    s.columns = {{S("data_doc_rosu"), S("DataDocRosu")},
                 {S("tip_doc_rosu"), S("TipDocRosu")},
                 {S("nr_doc_rosu"), S("NrDocRosu")},
                 {S("val_dimin"), S("ValDimin")}};
    s.inactiv = InactivFilter::None;
    s.helpLabel = false;
    return s;
}

CodeListSpec contareSpec() {
    CodeListSpec s(S("frmDoc_contare"), S("Contare document"), S("Doc_Contare"), S("doc_contare"),
                   {S("data_doc"), S("tip_doc"), S("nr_doc"), S("scv")});
    s.role = ConnectionRole::ConQIR;
    s.sql = kContare;
    s.columns = {{S("scv"), S("Scv"), 4},
                 {S("explicatie"), S("Explicatie"), 20},
                 {S("jurnal"), S("Jurnal"), 8},
                 {S("conts_db"), S("ContsDB"), 7},
                 {S("conta_db"), S("ContaDB"), 10},
                 {S("conts_cr"), S("ContsCR"), 7},
                 {S("conta_cr"), S("ContaCR"), 10},
                 {S("valoare_db"), S("ValoareDB"), 10},
                 {S("valoare_cr"), S("ValoareCR"), 10},
                 {S("valoare_lei"), S("ValoareLei"), 10},
                 {S("moneda_db"), S("MonedaDB"), 4},
                 {S("moneda_cr"), S("MonedaCR"), 4},
                 {S("curs_db"), S("CursDB"), 8},
                 {S("curs_cr"), S("CursCR"), 8},
                 {S("com_int"), S("ComInt"), 10},
                 {S("gr_chelt_ven_postc"), S("GrCheltVenPostc"), 10},
                 {S("loc"), S("Loc"), 10},
                 {S("aplicatie"), S("Aplicatie"), 10}};
    s.inactiv = InactivFilter::None;
    s.helpLabel = false;
    // One pick fills a whole side of the posting, account and currency together, and leaves the
    // other side alone. The same copies serve both the conts and the conta column, so it makes no
    // difference which of the two "..." is used.
    const QList<PickCopy> db = {
        {S("conta"), S("conta_db")}, {S("conts"), S("conts_db")}, {S("moneda"), S("moneda_db")}};
    const QList<PickCopy> cr = {
        {S("conta"), S("conta_cr")}, {S("conts"), S("conts_cr")}, {S("moneda"), S("moneda_cr")}};
    s.pickers = {
        listPicker(S("jurnal"), win::TfrmJurnal, {{S("jurnal"), S("jurnal")}}),
        listPicker(S("conts_db"), win::TfrmConta, db),
        listPicker(S("conta_db"), win::TfrmConta, db),
        listPicker(S("conts_cr"), win::TfrmConta, cr),
        listPicker(S("conta_cr"), win::TfrmConta, cr),
        listPicker(S("moneda_db"), win::TfrmMoneda, {{S("moneda"), S("moneda_db")}}),
        listPicker(S("moneda_cr"), win::TfrmMoneda, {{S("moneda"), S("moneda_cr")}}),
        listPicker(S("com_int"), win::TfrmCom_int, {{S("com_int"), S("com_int")}, {S("loc"), S("loc")}}),
        listPicker(S("gr_chelt_ven_postc"), win::TfrmGr_Chelt_Ven_Postc,
                   {{S("gr_chelt_ven_postc"), S("gr_chelt_ven_postc")}}),
        listPicker(S("loc"), win::TfrmLoc, {{S("loc"), S("loc")}}),
    };
    return s;
}

} // namespace

// ----------------------------------------------------------------- side lists

TDocSideList::TDocSideList(CodeListSpec spec) : TCodeListWindow(std::move(spec)) {}

// A list that is already open is read again for the new document; a closed one only has its key
// bound.
void TDocSideList::openOn(const DocumentLineRef& ref) {
    m_key = {ref.dataDoc, ref.tipDoc, ref.nrDoc};
    bindDocumentKey(ds(), m_key);
    if (ds().isActive()) reopen();
}

// The key is bound again before the base reads, so the rows follow m_key on every reopening.
void TDocSideList::reopen() {
    bindDocumentKey(ds(), m_key);
    TCodeListWindow::reopen();
}

// ----------------------------------------------------------------- storno links

TfrmDoc_Diminuate::TfrmDoc_Diminuate() : TDocSideList(diminSpec()) {
    // The negru fields have no column, so the operator could not type them; without these values
    // the new link would not belong to the document the list is open on.
    ds().onNewRecord += [this](Dataset& d) {
        d.setValue(S("data_doc_negru"), m_key.dataDoc);
        d.setValue(S("tip_doc_negru"), m_key.tipDoc);
        d.setValue(S("nr_doc_negru"), m_key.nrDoc);
        d.setValue(S("val_dimin"), Decimal(0));
    };
}

// ----------------------------------------------------------------- postings

TfrmDoc_contare::TfrmDoc_contare() : TDocSideList(contareSpec()) {
    gridWidget().setEnterMovesToNextCell(true);
    ds().onNewRecord += [this](Dataset& d) {
        d.setValue(S("data_doc"), m_key.dataDoc);
        d.setValue(S("tip_doc"), m_key.tipDoc);
        d.setValue(S("nr_doc"), m_key.nrDoc);
        // after the largest number of the document's postings, the hidden
        // rows and the rows not saved yet included
        const qint64 saved = DocSideService(*d.connection()).lastPostingNumber(m_key);
        // Takes the higher of two candidates. With 7 as the largest saved number and 5 the largest
        // loaded, 8 beats 6; once an unsaved row holds 8, the next one gets 9, although the
        // database still answers 7.
        d.setValue(S("scv"), std::max(saved + 1, nextAfterLargest(d, S("scv"))));
    };
    // The fields set from here (currency, rate, valoare_lei, valoare_cr) are not among the three
    // watched ones, so a change does not set off a further round. With both currencies Lei, typing
    // 100 in valoare_db puts 100 in valoare_lei and valoare_cr; with only moneda_db Lei,
    // valoare_cr keeps its value.
    ds().onFieldChange += [this](Dataset& d, const QString& field) {
        if (!d.isEditing()) return;
        if (field == QLatin1String("conta_db")) return accountChanged(d, S("db"));
        if (field == QLatin1String("conta_cr")) return accountChanged(d, S("cr"));
        if (field == QLatin1String("valoare_db")) {
            const Value v = d.value(S("valoare_db"));
            if (d.asString(S("moneda_db")) == kLei) d.setValue(S("valoare_lei"), v);
            if (d.asString(S("moneda_cr")) == kLei) d.setValue(S("valoare_cr"), v);
        }
    };
    ds().beforePost += [this](Dataset& d) { beforeRowPost(d); };
}

// `side` is "db" or "cr" and completes the field names, so "db" reads conts_db and conta_db and
// writes moneda_db and curs_db. An emptied account changes nothing else in the row.
void TfrmDoc_contare::accountChanged(Dataset& d, const QString& side) {
    const QString conta = d.asString(S("conta_") + side);
    if (conta.isEmpty()) return;
    const std::optional<Value> moneda =
        DocSideService(*d.connection()).accountCurrency(d.value(S("conts_") + side), Value(conta));
    // No value means the account was not found: the operator is told, and currency and rate keep
    // what they had.
    if (!moneda) {
        dialogs().message(side == QLatin1String("db")
                              ? S("Conturi debitoare inexistente! Folositi butonul de cautare ...Ellipsis sau Cancel")
                              : S("Conturi creditore inexistente! Folositi butonul de cautare ...Ellipsis sau Cancel"));
        return;
    }
    d.setValue(S("moneda_") + side, *moneda);
    // Lei against itself has rate 1; for another currency the rate is left for the operator or a
    // later step.
    if (moneda->asString() == kLei) d.setValue(S("curs_") + side, Decimal(1));
}

void TfrmDoc_contare::beforeRowPost(Dataset& d) {
    // a rate halfway between two cents goes up
    prepareExtraPostingRow(d, Decimal::Rounding::HalfUp);
}

QIR_REGISTER_WINDOW(TfrmDoc_Diminuate)
QIR_REGISTER_WINDOW(TfrmDoc_contare)

} // namespace qir
