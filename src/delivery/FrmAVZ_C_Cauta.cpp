/*
 * Builds both note searches from one flag. cautaSpec turns the flag into the settings the query
 * window runs on: connection, statement, loading, columns and commands. The period fills two of
 * the statement's parameters, and beforeLoad must supply the third, the work point. A change of
 * the current row goes through followRow, which moves an editor that already exists, while
 * editeaza is the path that brings up the newer editor from a row.
 */
#include "delivery/FrmAVZ_C_Cauta.h"
#include "app/door/RowChosen.h"
#include "core/Session.h"
#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"
#include "delivery/FrmAVZ_C.h"

namespace qir {

namespace {

// The flag chooses the statement as well as the columns, so the two must be changed together:
// ce_cine, data_fact, tip_fact, nr_fact and termen_aviz are computed by the newer statement under
// exactly these names.
QueryWindowSpec cautaSpec(bool older) {
    QueryWindowSpec s(older ? "frmAVZ_C_Cauta" : "frmAVZ_C_Cauta_", "Cautare Avize Client", "AVZ_C");
    s.role = older ? ConnectionRole::ConQIR : ConnectionRole::PgConn;
    s.sql = TAvzCauta::listStatement(older);
    s.period.kind = PeriodKind::Range;
    s.period.fromParam = QStringLiteral("pDataInceput");
    s.period.toParam = QStringLiteral("pDataSfarsit");
    s.period.toCaption = QStringLiteral("Pana la :");
    s.filterRow = true;
    s.exportOpen = true;
    // shown again once read: read again for the operator's period, on its note
    s.readAgainWhenShown = true;
    if (older) {
        s.filterFields = {"nr_doc", "data_doc", "partener", "magazie_sursa", "moneda"};
    } else {
        s.load = LoadOn::Search;
        s.columns = {{"data_doc"},
                     {"tip_doc"},
                     {"nr_doc"},
                     {"partener"},
                     {"partener_punct_lucru"},
                     {"tip_doc_fel"},
                     {"val_mon"},
                     {"val_mon_marfa"},
                     {"val_mon_tva"},
                     {"moneda"},
                     {"magazie_sursa"},
                     {"magazie_dest"},
                     {"data_stoc"},
                     {"data_anulare"},
                     {"eu_punct_lucru"},
                     {"emitent"},
                     {"ce_cine", "Blocat"},
                     {"data_fact"},
                     {"tip_fact"},
                     {"nr_fact"},
                     {"termen_aviz"},
                     {"obs_txt"}};
        // The casts hold because this spec is built only in the TAvzCauta constructor, so the
        // window handed to a command is a TAvzCauta. Reusing the spec for another kind of query
        // window would break them.
        s.commands = {
            {QStringLiteral("Editeaza"), [](TQueryWindow& w) { static_cast<TAvzCauta&>(w).editeaza(); }},
            {QStringLiteral("e-Transport"), [](TQueryWindow& w) { static_cast<TAvzCauta&>(w).eTransport(); }}};
    }
    return s;
}

} // namespace

// The lock state and the first invoice made from the note are each looked up
// by the note's key (an index each): the list costs what its notes cost.
QString TAvzCauta::listStatement(bool older) {
    // Both statements take the same three parameters, so beforeLoad needs no branch. Coalesce
    // turns a missing work point into empty text, which '%' matches and a named work point does
    // not. The newer statement takes the latest lock or unlock action, the higher id deciding
    // between equal times, and the earliest invoice. The left join with limit 1 keeps one row per
    // note, with nulls where there is no invoice. A note of 3 May first invoiced on 10 May gives
    // termen_aviz 7.
    return older ? QStringLiteral(R"(
select doc.* from doc
 where doc.tip_doc = 'AVZ_C' and doc.data_doc between :pDataInceput and :pDataSfarsit
   and coalesce(doc.eu_punct_lucru, '') ilike :pEuPunctLucru
 order by doc.data_doc, doc.tip_doc, doc.nr_doc)")
                 : QStringLiteral(R"(
select doc.*,
       (select a.ce || ' ' || coalesce(a.cine, '') from actiuni_doc a
         where a.data_doc = doc.data_doc and a.tip_doc = doc.tip_doc and a.nr_doc = doc.nr_doc
           and a.ce in ('blocatG', 'deblocatG')
         order by a.cand desc, a.actiuni_doc_id desc limit 1) as ce_cine,
       f.data_fact, f.tip_fact, f.nr_fact, f.data_fact - doc.data_doc as termen_aviz
  from doc
  left join lateral (select c.data_doc as data_fact, c.tip_doc as tip_fact, c.nr_doc as nr_fact
                       from doc_creare c
                      where c.data_doc_sursa = doc.data_doc and c.tip_doc_sursa = doc.tip_doc
                        and c.nr_doc_sursa = doc.nr_doc and c.tip_doc = 'FactCI'
                      order by c.data_doc, c.nr_doc limit 1) f on true
 where doc.tip_doc = 'AVZ_C' and doc.data_doc between :pDataInceput and :pDataSfarsit
   and coalesce(doc.eu_punct_lucru, '') ilike :pEuPunctLucru
 order by doc.data_doc, doc.tip_doc, doc.nr_doc)");
}

QIR_REGISTER_WINDOW(TfrmAVZ_C_Cauta_)
QIR_REGISTER_WINDOW(TfrmAVZ_C_Cauta)

TAvzCauta::TAvzCauta(bool older) : TQueryWindow(cautaSpec(older)), m_older(older) {
    setWindowTitle(QStringLiteral("Cautare Avize Client"));
    // The index sent with the signal is ignored, because followRow reads the dataset's current row
    // itself.
    connect(&ds(), &Dataset::currentChanged, this, [this](int) { runGuarded([this] { followRow(); }); });
}

void TAvzCauta::beforeLoad() {
    // an operator bound to a work point sees only its notes
    const OperatorProfile& p = profile();
    // Three conditions together bind the operator: a work point that is set, that is not empty,
    // and gDaNuSchimbarePL off. If one of them fails the pattern is '%', which also lists the
    // notes that have no work point.
    const bool bound = !p.gEuPunctLucru.isNull() && !p.gEuPunctLucru.asString().isEmpty() && !p.gDaNuSchimbarePL;
    setParam(QStringLiteral("pEuPunctLucru"), bound ? p.gEuPunctLucru : Value(QStringLiteral("%")));
}

void TAvzCauta::followRow() {
    // read again by a showing: the editor stays on its note
    if (readingAgain() || !ds().isActive() || ds().isEmpty()) return;
    const QDate data = ds().value(QStringLiteral("data_doc")).asDate();
    const QString nr = ds().value(QStringLiteral("nr_doc")).asString();
    if (m_older) {
        // the older editor shows the note of the focused row
        if (TfrmAVZ_C* e = existingForm<TfrmAVZ_C>()) e->openDocument({data, QStringLiteral("AVZ_C"), nr});
        return;
    }
    // once the newer editor exists, it follows the list
    TfrmAVZ_C_* e = existingForm<TfrmAVZ_C_>();
    // A missing editor is not created here, so moving through the list opens no window.
    if (!e) return;
    e->openOnKey({data, ds().value(QStringLiteral("tip_doc")).asString(), nr});
}

void TAvzCauta::editeaza() {
    if (!rowChosen(ds())) return; // the row drawn as current, or a word that none is
    // Unlike existingForm in followRow, this asks for the editor whether or not it is already
    // there. The key is read from the row before the editor comes to the front.
    TfrmAVZ_C_& e = form<TfrmAVZ_C_>();
    e.show({ds().value(QStringLiteral("data_doc")).asDate(), ds().value(QStringLiteral("tip_doc")).asString(),
            ds().value(QStringLiteral("nr_doc")).asString()},
           OpenMode::Modeless);
    e.raise();
    e.activateWindow();
}

// The command ends in this refusal whatever row is focused; the list and the note are not touched.
void TAvzCauta::eTransport() {
    throw UserError(QStringLiteral("Nu aveti drepturi de acces pentru a utiliza aplicatia e-Transport."));
}

} // namespace qir
