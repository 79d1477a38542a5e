// The client invoice's commands around stock, the documents it issues, its
// storno and the side windows it opens (the editor's own code continued).
#include "app/DocumentContracts.h"
#include "app/NotAvailable.h"
#include "core/Dialogs.h"
#include "invoices/FacturaDetalii.h"
#include "invoices/FacturaWindows.h"
#include "invoices/FrmClientFacturiInterne.h"
#include <QCoreApplication>
#include <QMenu>
#include <QPushButton>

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
    rebateLines();
    return true;
}

// The rebate lines, once, for the companies of the rebate-and-receipt list.
void TfrmClientFacturiInterne_pg::rebateLines() {
    if (!ownCompanyIn(kListaRabatNir)) return;
    const Params k = keyParams();
    const bool hasRabat =
        conn()
            .scalar(QStringLiteral("select exists (select from doc_poz where data_doc = :data_doc and tip_doc = :tip_doc "
                                   "and nr_doc = :nr_doc and articol = 'RABAT')"),
                    k)
            .asBool();
    if (hasRabat) return;
    BusyCursor busy;
    conn().exec(QStringLiteral("select * from o_generare_pozitii_rabat(:data_doc, :tip_doc, :nr_doc)"), k);
    if (lines().isActive() && !lines().isEditing()) lines().refresh();
}

// ----------------------------------------------------------------- "Scad Stoc cu Oferta"

void TfrmClientFacturiInterne_pg::scadStocCuOferta() {
    BusyCursor busy;
    rebateLines();
    contractOf<StockOfferWindow>(QStringLiteral("TfrmOfertaStocFIFO_Pg"))
        .offerDocument(header(), false, QStringLiteral("TfrmClientFacturiInterne_pg"));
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

QStringList TfrmClientFacturiInterne_pg::qzCaptions() {
    return {QStringLiteral("Fisa Titlu"), QStringLiteral("Stoc Curent"), QStringLiteral("Import facturi QZ")};
}

void TfrmClientFacturiInterne_pg::qzMenu(const QString& item) {
    if (item == QLatin1String("Stoc Curent")) return stocCurent();
    const QString cls = item == QLatin1String("Fisa Titlu") ? QStringLiteral("TfrmQZFisa_mag")
                                                            : QStringLiteral("Tfrm_QZImportDocPozCodExcel");
    if (Form* f = windowOrNotAvailable(cls, item)) f->showForm();
}

void TfrmClientFacturiInterne_pg::stocCurent() {
    if (!hasDocument() || lines().isEmpty()) return;
    const QString dest = header().asString(QStringLiteral("magazie_dest")).trimmed();
    contractOf<CurrentStockWindow>(QStringLiteral("TfrmQZ_Stoc_Curent"))
        .showCurrentStock(lines().value(QStringLiteral("articol")),
                          dest.isEmpty() ? header().asString(QStringLiteral("magazie_sursa")) : dest);
}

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

void TfrmClientFacturiInterne_pg::documenteTva(bool emitere) {
    if (!hasDocument()) return;
    QString mesaj;
    {
        BusyCursor busy;
        Params p = keyParams();
        try {
            if (emitere) {
                p.set(QStringLiteral("emitent"), profile().gEmitent);
                mesaj = conn()
                            .scalar(QStringLiteral("select mesaj from o_generare_factfi_tva_valuta(:data_doc, :tip_doc, "
                                                   ":nr_doc, :emitent)"),
                                    p)
                            .asString();
            } else {
                mesaj = conn()
                            .scalar(QStringLiteral("select mesaj from o_anulare_factfi_tva_valuta(:data_doc, :tip_doc, "
                                                   ":nr_doc)"),
                                    p)
                            .asString();
            }
        } catch (const DbError& e) {
            dialogs().message(e.message(), MessageKind::Error);
        }
    }
    if (mesaj.isEmpty())
        mesaj = emitere ? QStringLiteral("Nu s-a generat niciun document") : QStringLiteral("Nu s-a anulat niciun document");
    dialogs().message(mesaj);
}

void TfrmClientFacturiInterne_pg::listareNir() {
    if (!hasDocument()) return;
    // the receipt listing of the invoice's lines and the own company; what it
    // is to print is not settled, so the rows are read and nothing printed
    Dataset nir(&conn(), QStringLiteral(
        "select p.*, d.partener, (p.cant * p.pret)::numeric(18,2) as val, a.cod_art, a.cod_bare "
        "from doc_poz p join doc d on (d.data_doc, d.tip_doc, d.nr_doc) = (p.data_doc, p.tip_doc, p.nr_doc) "
        "left join articol a on a.articol = p.articol "
        "where p.data_doc = :data_doc and p.tip_doc = :tip_doc and p.nr_doc = :nr_doc "
        "and not coalesce(a.da_nu_subventie, false) order by p.scv"));
    nir.params() = keyParams();
    nir.open();
    Dataset eu(&conn(), QStringLiteral("select * from eu"));
    eu.open();
    nir.close();
    eu.close();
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

void TfrmClientFacturiInterne_pg::garantii() {
    if (!hasDocument()) return;
    RefreshDoc();
    const DocumentKey k = key();
    auto& w = form<TfrmGarantie>();
    w.setDocument(k.dataDoc, k.tipDoc, k.nrDoc, header().value(QStringLiteral("val_mon_gar")));
    if (w.isVisible()) w.hide();
    w.showForm();
}

void TfrmClientFacturiInterne_pg::subcontractare() {
    if (!hasDocument()) return;
    const DocumentKey k = key();
    auto& w = form<TfrmDoc_Subcontractor>();
    w.setDocument(k.dataDoc, k.tipDoc, k.nrDoc, header().value(QStringLiteral("emitent")));
    if (w.isVisible()) w.hide();
    w.showForm();
}

void TfrmClientFacturiInterne_pg::detaliiFactura() {
    if (!hasDocument()) return;
    const DocumentKey k = key();
    BusyCursor busy;
    try {
        auto& w = form<TfrmDetaliiTransport>();
        w.data_doc = k.dataDoc.toString(QStringLiteral("dd.MM.yyyy"));
        w.tip_doc = k.tipDoc;
        w.nr_doc = k.nrDoc;
        if (w.isVisible()) w.load();
        else w.showForm();
    } catch (const std::exception& e) {
        dialogs().message(QString::fromUtf8(e.what()), MessageKind::Error);
    }
}

void TfrmClientFacturiInterne_pg::adaosComercial() {
    if (!hasDocument()) return;
    const DocumentKey k = key();
    auto& w = form<TfrmAdaosFactCI>();
    w.setDocument(k.dataDoc, k.nrDoc);
    showOrReload(w);
}

void TfrmClientFacturiInterne_pg::diferentePoliticaPret() {
    if (!hasDocument()) return;
    const DocumentKey k = key();
    auto& w = form<TfrmDiferentePoliticaPret>();
    w.setDocument(k.dataDoc, k.tipDoc, k.nrDoc);
    showOrReload(w);
}

// ----------------------------------------------------------------- side commands of the editor

void TfrmClientFacturiInterne_pg::addSideCommands(DocEditorSpec& s) {
    auto fci = [](TDocEditorWindow& w) -> TfrmClientFacturiInterne_pg& { return static_cast<TfrmClientFacturiInterne_pg&>(w); };
    auto isSet = [](const TDocEditorWindow& w, const char* f) { return !w.header().isNull(QString::fromLatin1(f)); };
    // the offer: the refusals of the whole discharge (an invoice of delivery
    // notes), the period, then the invoice's state
    s.stock.offerCaption = QStringLiteral("Scad Stoc cu Oferta");
    s.stock.offerRefusals = s.stock.directRefusals;
    s.stock.offerRefusals += QList<DocRefusal>{
        {[](const TDocEditorWindow& w) {
             const OperatorProfile& p = w.profile();
             const QDate d = w.header().asDate(QStringLiteral("data_doc"));
             return (p.gDataCOContabilitate.isValid() && d < p.gDataCOContabilitate) ||
                    (p.gDataBlocareClienti.isValid() && d <= p.gDataBlocareClienti) ||
                    (p.gDataPragDoc.isValid() && d <= p.gDataPragDoc);
         },
         QStringLiteral("Data document anterioara perioadei contabile!")},
        {[isSet](const TDocEditorWindow& w) {
             return isSet(w, "data_stoc") && w.header().asBool(QStringLiteral("da_nu_scazut_total_stoc"));
         },
         QStringLiteral("Document operat total in stoc")},
        {[isSet](const TDocEditorWindow& w) { return isSet(w, "data_anulare"); },
         QStringLiteral("Document anulat, nu se opereaza in stoc")},
        {[](const TDocEditorWindow& w) { return w.header().asString(QStringLiteral("magazie_sursa")).trimmed().isEmpty(); },
         QStringLiteral("Magazie necompletata, nu se opereaza in stoc")}};
    s.stock.offer = [fci](TDocEditorWindow& w) { fci(w).scadStocCuOferta(); };

    s.commands += QList<DocCommand>{
        {QStringLiteral("QZ"), true, [fci](TDocEditorWindow& w) {
             QMenu m(&w);
             for (const QString& item : qzCaptions())
                 m.addAction(item, &w, [&w, fci, item] { runGuarded([&w, fci, item] { fci(w).qzMenu(item); }); });
             m.exec(w.mapToGlobal(w.rect().center()));
         }},
        {QStringLiteral("Incepe"), false, [](TDocEditorWindow& w) {
             if (!w.hasDocument() || !w.header().isNull(QStringLiteral("data_incepe_scanare"))) return;
             if (!w.header().isEditing()) w.header().edit();
             w.header().setValue(QStringLiteral("data_incepe_scanare"), QDate::currentDate());
         }},
        DocumentSideWindow::command(QStringLiteral("Verif cu Terminale Mobile"), QStringLiteral("TfrmVerifStocTerminaleMobile")),
    };
    s.menu += QList<DocCommand>{
        {QStringLiteral("Emitere Documente pentru TVA"), true, [fci](TDocEditorWindow& w) { fci(w).documenteTva(true); }},
        {QStringLiteral("Anulare Documente TVA"), true, [fci](TDocEditorWindow& w) { fci(w).documenteTva(false); }},
        {QStringLiteral("Garantii (Garantii blocate in cont)"), true, [fci](TDocEditorWindow& w) { fci(w).garantii(); }},
        {QStringLiteral("Detalii factura"), true, [fci](TDocEditorWindow& w) { fci(w).detaliiFactura(); }},
        {QStringLiteral("Verificare diferente politica de pret"), true,
         [fci](TDocEditorWindow& w) { fci(w).diferentePoliticaPret(); }},
        {QStringLiteral("Adaos comercial"), true, [fci](TDocEditorWindow& w) { fci(w).adaosComercial(); }},
        {QStringLiteral("Help"), true, [](TDocEditorWindow&) { dialogs().message(QStringLiteral("Functie in curs de elaborare...")); }},
        // "Alte Functiuni"
        {QStringLiteral("Subcontractare"), true, [fci](TDocEditorWindow& w) { fci(w).subcontractare(); }},
        {QStringLiteral("Listare NIR"), true, [fci](TDocEditorWindow& w) { fci(w).listareNir(); }},
    };
}

void TfrmClientFacturiInterne_pg::scadenteMultiple() {
    if (!hasDocument()) return;
    const DocumentKey k = key();
    auto& w = form<TfrmScadenta>();
    w.setDocument(k.dataDoc, k.tipDoc, k.nrDoc);
    if (w.isVisible()) w.hide();
    w.showForm();
}

} // namespace qir
