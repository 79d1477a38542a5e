// The client invoice's commands around stock, the documents it issues, its
// storno and the side windows it opens (the editor's own code continued).
#include "core/Dialogs.h"
#include "invoices/FacturaWindows.h"
#include "invoices/FrmClientFacturiInterne.h"
#include <QCoreApplication>

namespace qir {

namespace {
const QString kListaBcDinNp = QStringLiteral("FactCI_BC_din_NP");
const QString kListaRabatNir = QStringLiteral("FactCI_rabat_NIR");

// A query window on the invoice: re-read when on screen, else shown (it loads on show).
void showOrReload(TQueryWindow& w) {
    if (w.isVisible()) w.load();
    else w.showForm();
}
} // namespace

Params TfrmClientFacturiInterne_pg::keyParams() const {
    const DocumentKey k = key();
    return {{QStringLiteral("data_doc"), k.dataDoc}, {QStringLiteral("tip_doc"), k.tipDoc}, {QStringLiteral("nr_doc"), k.nrDoc}};
}

bool TfrmClientFacturiInterne_pg::ownCompanyIn(const QString& list) const {
    return conn().scalar(QStringLiteral("select o_eu_in_lista(:lista)"), {{QStringLiteral("lista"), list}}).asBool();
}

// ----------------------------------------------------------------- "Scad Stoc"

bool TfrmClientFacturiInterne_pg::beforeScadStoc() {
    const Params k = keyParams();
    // the finished products' voucher, for the companies that make what they sell
    const long long finished =
        conn()
            .scalar(QStringLiteral("select count(*) from doc_poz p join articol a on a.articol = p.articol "
                                   "where p.data_doc = :data_doc and p.tip_doc = 'FactCI' and p.nr_doc = :nr_doc "
                                   "and a.da_nu_produs_finit"),
                    k)
            .asInt64();
    if (finished != 0 && ownCompanyIn(kListaBcDinNp)) {
        QCoreApplication::processEvents();
        const Value nr = conn().scalar(
            QStringLiteral("select vnr_bc from o_productie_generare_bc_din_np(:data_doc, :tip_doc, :nr_doc)"), k);
        dialogs().message(nr.asString());
    }
    // the rebate lines, once
    if (ownCompanyIn(kListaRabatNir)) {
        const bool hasRabat =
            conn()
                .scalar(QStringLiteral("select exists (select from doc_poz where data_doc = :data_doc and tip_doc = :tip_doc "
                                       "and nr_doc = :nr_doc and articol = 'RABAT')"),
                        k)
                .asBool();
        if (!hasRabat) {
            BusyCursor busy;
            conn().exec(QStringLiteral("select * from o_generare_pozitii_rabat(:data_doc, :tip_doc, :nr_doc)"), k);
            if (lines().isActive() && !lines().isEditing()) lines().refresh();
        }
    }
    return true;
}

void TfrmClientFacturiInterne_pg::afterScadStoc(bool succeeded) {
    QString failure;
    if (succeeded && ownCompanyIn(kListaRabatNir)) {
        // the receipt in the destination warehouse, dated and sourced by the invoice
        const Dataset& h = header();
        const DocumentKey k = key();
        try {
            BusyCursor busy;
            const QString nr = conn()
                                   .scalar(QStringLiteral("select vser_nr_doc from o_gen_calc_nr_doc('NIR', :emitent, "
                                                          ":magazie, :data_doc)"),
                                           {{QStringLiteral("emitent"), h.value(QStringLiteral("emitent"))},
                                            {QStringLiteral("magazie"), h.value(QStringLiteral("magazie_dest"))},
                                            {QStringLiteral("data_doc"), k.dataDoc}})
                                   .asString();
            Transaction t(conn());
            conn().exec(QStringLiteral("select o_gen_generare_nir(:data_doc, 'NIR', :nr, :mag, :emitent, :operator, "
                                       ":data_doc, :tip_doc, :nr_doc)"),
                        {{QStringLiteral("data_doc"), k.dataDoc}, {QStringLiteral("nr"), nr},
                         {QStringLiteral("mag"), h.value(QStringLiteral("magazie_dest"))},
                         {QStringLiteral("emitent"), h.value(QStringLiteral("emitent"))},
                         {QStringLiteral("operator"), h.value(QStringLiteral("operator"))},
                         {QStringLiteral("tip_doc"), k.tipDoc}, {QStringLiteral("nr_doc"), k.nrDoc}});
            t.commit();
            conn().exec(QStringLiteral("select o_stoc_scad(:data_doc, 'NIR', :nr)"),
                        {{QStringLiteral("data_doc"), k.dataDoc}, {QStringLiteral("nr"), nr}});
        } catch (const DbError& e) {
            failure = e.message();
        }
    }
    RefreshDoc();
    verificarePretStoc();
    if (invoiceChanged) invoiceChanged(*this);
    if (!failure.isEmpty()) dialogs().message(failure, MessageKind::Error);
}

bool TfrmClientFacturiInterne_pg::verificarePretStoc() {
    if (!hasDocument()) return false;
    const DocumentKey k = key();
    return contractOf<BelowStockPriceCheck>(QStringLiteral("TfrmVerifScadStoc"))
        .checkBelowStockPrice({k.dataDoc, k.tipDoc, k.nrDoc, 0, {}});
}

// ----------------------------------------------------------------- availability and lots

void TfrmClientFacturiInterne_pg::ofertaStoc() {
    if (!hasDocument()) return;
    const DocumentKey k = key();
    contractOf<StockAvailabilityWindow>(QStringLiteral("TfrmOfertaStoc"))
        .showAvailability({k.dataDoc, k.tipDoc, k.nrDoc, 0, {}}, header().asString(QStringLiteral("magazie_sursa")));
}

void TfrmClientFacturiInterne_pg::ofertaStocCumulatPeLot() {
    if (!hasDocument()) return;
    const DocumentKey k = key();
    auto& w = form<TfrmOfertaStocCumulatPeLotDataExpirare>();
    w.setDocument(k.dataDoc, k.tipDoc, k.nrDoc, header().asString(QStringLiteral("magazie_sursa")));
    showOrReload(w);
}

void TfrmClientFacturiInterne_pg::reoperarePozitie() {
    if (!hasDocument() || lines().isEmpty()) return;
    const DocumentKey k = key();
    auto& w = form<TfrmReoperareInStocPozitieAvzC>();
    w.pMag = header().asString(QStringLiteral("magazie_sursa"));
    w.pDataDoc = k.dataDoc;
    w.pTipDoc = k.tipDoc;
    w.pNrDoc = k.nrDoc;
    w.pScv = lines().value(QStringLiteral("scv")).asInt();
    w.pArticol = lines().asString(QStringLiteral("articol"));
    w.setWindowTitle(QStringLiteral("frmReoperareInStocPozitieFactCI"));
    if (w.isVisible()) w.hide();
    w.showForm();
}

void TfrmClientFacturiInterne_pg::verificareRetur() {
    if (!hasDocument()) return;
    const DocumentKey k = key();
    auto& w = form<TfrmVerificariReturFacturi>();
    w.setDocument(k.dataDoc, k.tipDoc, k.nrDoc, header().asString(QStringLiteral("partener")));
    showOrReload(w);
}

// ----------------------------------------------------------------- documents issued from the invoice

void TfrmClientFacturiInterne_pg::emitereNir() {
    if (!hasDocument()) return;
    const Dataset& h = header();
    if (h.asString(QStringLiteral("magazie_dest")).trimmed().isEmpty()) {
        dialogs().message(QStringLiteral("Magazie destinatie nu este completata"));
        return;
    }
    const DocumentKey k = key();
    QString nr;
    try {
        BusyCursor busy;
        nr = conn()
                 .scalar(QStringLiteral("select vser_nr_doc from o_gen_calc_nr_doc('NIR', :emitent, :magazie, :data_doc)"),
                         {{QStringLiteral("emitent"), h.value(QStringLiteral("emitent"))},
                          {QStringLiteral("magazie"), h.value(QStringLiteral("magazie_dest"))},
                          {QStringLiteral("data_doc"), k.dataDoc}})
                 .asString();
        conn().exec(QStringLiteral("select o_gen_generare_nir(:data_doc, 'NIR', :nr, :mag, :emitent, :operator, "
                                   ":data_doc, :tip_doc, :nr_doc)"),
                    {{QStringLiteral("data_doc"), k.dataDoc}, {QStringLiteral("nr"), nr},
                     {QStringLiteral("mag"), h.value(QStringLiteral("magazie_dest"))},
                     {QStringLiteral("emitent"), h.value(QStringLiteral("emitent"))},
                     {QStringLiteral("operator"), h.value(QStringLiteral("operator"))},
                     {QStringLiteral("tip_doc"), k.tipDoc}, {QStringLiteral("nr_doc"), k.nrDoc}});
        conn().exec(QStringLiteral("select o_stoc_scad(:data_doc, 'NIR', :nr)"),
                    {{QStringLiteral("data_doc"), k.dataDoc}, {QStringLiteral("nr"), nr}});
    } catch (const DbError& e) {
        dialogs().message(e.message(), MessageKind::Error);
        return;
    }
    dialogs().message(QStringLiteral("S-a generat si operat in stoc NIR-ul ") + nr);
}

void TfrmClientFacturiInterne_pg::emitereTransfer() {
    if (!hasDocument()) return;
    QString mesaj;
    QString failure;
    try {
        BusyCursor busy;
        mesaj = conn()
                    .scalar(QStringLiteral("select mesaj from o_generare_bt_nir_din_factci(:data_doc, :tip_doc, :nr_doc, "
                                           ":emitent)"),
                            [&] {
                                Params p = keyParams();
                                p.set(QStringLiteral("emitent"), header().value(QStringLiteral("emitent")));
                                return p;
                            }())
                    .asString();
    } catch (const DbError& e) {
        failure = e.message();
    }
    if (!failure.isEmpty()) dialogs().message(failure, MessageKind::Error);
    dialogs().message(mesaj);
}

// ----------------------------------------------------------------- storno

void TfrmClientFacturiInterne_pg::copiereRosu() {
    if (!hasDocument()) return;
    auto& cop = form<TfrmClientFactCop>();
    if (cop.showModal() != QDialog::Accepted) return;
    Dataset& c = cop.dsCop();
    if (c.isEditing()) c.post();
    const QDate data = c.asDate(QStringLiteral("data_doc"));
    const QString nr = c.asString(QStringLiteral("nr_doc")).trimmed();
    if (!data.isValid() || nr.isEmpty()) {
        dialogs().message(QStringLiteral("Data/Numar Factura necompletat"));
        return;
    }
    const DocumentKey k = key();
    conn().exec(QStringLiteral("select o_fact_copiere_doc_rosu_negru(:data_doc, 'FactCI', :nr_doc, :data_doc_sursa, "
                               "'FactCI', :nr_doc_sursa, :emitent, :eu_punct_lucru, true)"),
                {{QStringLiteral("data_doc"), data}, {QStringLiteral("nr_doc"), nr},
                 {QStringLiteral("data_doc_sursa"), k.dataDoc}, {QStringLiteral("nr_doc_sursa"), k.nrDoc},
                 {QStringLiteral("emitent"), profile().gEmitent},
                 {QStringLiteral("eu_punct_lucru"), header().value(QStringLiteral("eu_punct_lucru"))}});
    SyncDataDoc = data;
    SyncNrDoc = nr;
    Sync();
    if (invoiceChanged) invoiceChanged(*this);
}

void TfrmClientFacturiInterne_pg::diminueaza() {
    if (!hasDocument()) return;
    RefreshDoc();
    const Dataset& h = header();
    if (!h.isNull(QStringLiteral("data_anulare"))) {
        dialogs().message(QStringLiteral("Factura este anulata !"));
        return;
    }
    if (h.value(QStringLiteral("val_mon")).asDecimal().sign() >= 0) {
        dialogs().message(QStringLiteral("Trebuie sa fiti pe o factura in rosu ! Doar facturile in rosu diminueaza!"));
        return;
    }
    const DocumentKey k = key();
    auto& w = form<TfrmDoc_Dimin_pg>();
    w.pDataDocApelant = k.dataDoc;
    w.pTipDocApelant = k.tipDoc;
    w.pNrDocApelant = k.nrDoc;
    w.showModal();
    RefreshDoc();
    if (invoiceChanged) invoiceChanged(*this);
}

void TfrmClientFacturiInterne_pg::esteDiminuata() {
    if (!hasDocument()) return;
    const DocumentKey k = key();
    auto& w = form<TfrmDocDiminuate>();
    w.setDocument(k.dataDoc, k.tipDoc, k.nrDoc);
    showOrReload(w);
}

void TfrmClientFacturiInterne_pg::anulareDocumentFiscal() {
    if (!hasDocument()) return;
    if (!dialogs().question(QStringLiteral("Aceasta functie este ireversibila! Sunteti sigur ca doriti anularea facturii?")))
        return;
    RefreshDoc();
    Dataset& h = header();
    for (const char* f : {"val_mon_inc", "val_mon_pl", "val_mon_dimin_negru", "val_mon_dimin_rosu"}) {
        const Value v = h.value(QString::fromLatin1(f));
        if (!v.isNull() && !v.asDecimal().isZero()) {
            dialogs().message(QStringLiteral("Operatiune nepermisa pe facturi incasate/compensate"));
            return;
        }
    }
    if (!h.isNull(QStringLiteral("data_stoc"))) {
        dialogs().message(QStringLiteral("Operatiune nepermisa pe facturi operate in stoc si/sau perioade inchise"));
        return;
    }
    const OperatorProfile& p = profile();
    const QDate data = h.asDate(QStringLiteral("data_doc"));
    if ((p.gDataCOContabilitate.isValid() && data < p.gDataCOContabilitate) ||
        (p.gDataBlocareClienti.isValid() && data < p.gDataBlocareClienti)) {
        dialogs().message(QStringLiteral("Operatiune nepermisa pt perioade inchise Data_client:") +
                          p.gDataBlocareClienti.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" Data_co:") +
                          p.gDataCOContabilitate.toString(QStringLiteral("dd.MM.yyyy")));
        return;
    }
    if (!h.isNull(QStringLiteral("data_anulare"))) {
        dialogs().message(QStringLiteral("Documentul este deja anulat..."));
        return;
    }
    const DocumentKey k = key();
    h.edit();
    h.setValue(QStringLiteral("data_anulare"), QDateTime(QDate::currentDate(), QTime(0, 0)));
    h.setValue(QStringLiteral("data_listare"), QDateTime(QDate::currentDate(), QTime(0, 0)));
    saveHeader();
    stergereLegaturiGenerare();
    conn().execCommand(QStringLiteral("insert into actiuni_baza_date (actiune, emitent, eu_punct_lucru, obs, data_doc, "
                                      "tip_doc, nr_doc) values ('Anulare FactCI', :emitent, :pl, '', :data_doc, "
                                      ":tip_doc, :nr_doc)"),
                       {{QStringLiteral("emitent"), p.gEmitent},
                        {QStringLiteral("pl"), h.value(QStringLiteral("eu_punct_lucru"))},
                        {QStringLiteral("data_doc"), k.dataDoc},
                        {QStringLiteral("tip_doc"), k.tipDoc},
                        {QStringLiteral("nr_doc"), k.nrDoc}});
    rereadAll();
}

void TfrmClientFacturiInterne_pg::stergereLegaturiGenerare() {
    BusyCursor busy;
    const Params k = keyParams();
    const Result r = conn().exec(QStringLiteral("select tip_doc_sursa, nr_doc_sursa from doc_creare where data_doc = :data_doc "
                                                "and tip_doc = :tip_doc and nr_doc = :nr_doc "
                                                "order by data_doc_sursa, tip_doc_sursa, nr_doc_sursa"),
                                 k);
    if (r.rowCount() == 0) return;
    dialogs().message(QStringLiteral("Se sterge legatura cu documentul din care a fost generata ") +
                      r.value(0, 0).asString() + QLatin1Char(',') + r.value(0, 1).asString());
    Transaction t(conn());
    conn().execCommand(QStringLiteral("delete from doc_creare where data_doc = :data_doc and tip_doc = :tip_doc "
                                      "and nr_doc = :nr_doc"),
                       k);
    conn().execCommand(QStringLiteral("update doc_poz set data_doc_initial = null, tip_doc_initial = null, "
                                      "nr_doc_initial = null, scv_initial = null where data_doc = :data_doc "
                                      "and tip_doc = :tip_doc and nr_doc = :nr_doc"),
                       k);
    t.commit();
}

// ----------------------------------------------------------------- side windows

void TfrmClientFacturiInterne_pg::scadenteMultiple() {
    if (!hasDocument()) return;
    const DocumentKey k = key();
    auto& w = form<TfrmScadenta>();
    w.setDocument(k.dataDoc, k.tipDoc, k.nrDoc);
    if (w.isVisible()) w.hide();
    w.showForm();
}

} // namespace qir
