// The repair sheet's local prints: the estimate of one line ("Deviz") and its
// service sheet ("FisaService"), from the report project Rv_ReparatiiService.
// The print datasets are opened for one print and closed after it.
#include "app/services/LocalReport.h"
#include "app/windows/FrmAlegeTipizat.h"
#include "app/windows/FrmProcedures.h"
#include "app/services/MailUtilities.h"
#include "app/door/WindowContracts.h"
#include "core/Result.h"
#include "core/Dialogs.h"
#include "core/report/ReportEngine.h"
#include <QDir>
#include <QFile>
#include "core/Session.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "production/service/FrmProdReparatiiInService.h"
#include "production/service/RepairSheetService.h"

namespace qir {

namespace {

// A print dataset on the sheet's connection, opened with the key values its query names.
std::unique_ptr<Dataset> openPrintDataset(Connection* c, const Params& key, const QString& name, const QString& sql) {
    // The caller owns the returned dataset and has to keep it alive while a report uses it,
    // because the report data is bound to the bare pointer from get().
    auto d = std::make_unique<Dataset>(c, sql);
    d->setObjectName(name);
    // A key value is set only when the query text contains its placeholder, so one key can serve
    // several queries. With a key of data_doc, tip_doc, nr_doc and scv, "select * from eu" gets
    // none of them, sqlDocListare gets the first three and sqlDocPozListare all four. The test is
    // a plain text search, so a key name must not be the beginning of a different placeholder's
    // name.
    for (const auto& [k, v] : key.items())
        if (sql.contains(QLatin1Char(':') + k)) d->setParam(k, v);
    // The parameters have to be in place by now, since opening runs the query with them.
    d->open();
    return d;
}

// A report of the project Rv_ReparatiiService: to the runner when one is set, else previewed.
void showServiceReport(const QString& name, const report::ReportData& data, QWidget* parent) {
    runLocalReport(QStringLiteral("Rv_ReparatiiService"), name, data, TfrmProdReparatiiInService::reportRunner(),
                   parent);
}

// A report of the sheet for its client: the company, the sheet's client and
// a third part (its products, or its materials and labour) read as
// "ds<subject>" and bound as "RvDSC<subject>".
void showClientReport(Connection* c, const Params& key, const QString& name, const QString& subject,
                      const QString& sql, QWidget* parent) {
    // The three datasets belong to this function and are bound as bare pointers, so they must stay
    // in scope until showServiceReport at the end has returned. All of them are opened with the
    // same key; the queries that use it name their placeholders as repServKey does, pDataDoc and
    // pNrDoc.
    BusyCursor busy;
    auto eu = openPrintDataset(c, key, QStringLiteral("dseu"), QStringLiteral("select * from eu"));
    auto fisa = openPrintDataset(c, key, QStringLiteral("dsrepserv_client"),
                                 TfrmProdReparatiiInService::sqlRepServClient());
    auto third = openPrintDataset(c, key, QStringLiteral("ds") + subject, sql);
    report::ReportData data;
    data.bind(QStringLiteral("RvDSCEu"), eu.get())
        .bind(QStringLiteral("RvDSCrepserv_client"), fisa.get())
        .bind(QStringLiteral("RvDSC") + subject, third.get());
    showServiceReport(name, data, parent);
}

} // namespace

// Returns one row for the document. The weight is summed per document in its own subquery, so
// several lines do not multiply the header row: lines of 2, 3 and 5 give one row with greutate 10.
// Both left joins keep the row when the partner is not found or the document has no lines; those
// columns are then null.
QString TfrmProdReparatiiInService::sqlDocListare() {
    return QStringLiteral(
        "select d.data_doc, d.tip_doc, d.nr_doc, d.titular_contract, d.delegat_nume, d.partener_punct_lucru, "
        "d.transport_nr, d.partener, d.obs_txt, d.eu_punct_lucru, d.emitent, d.operator, d.cine_primeste, "
        "d.cine_preda, d.data_doc_baza, d.tip_doc_baza, d.nr_doc_baza, d.magazie_sursa, d.magazie_dest, "
        "d.data_livrare, p.adresa, p.telefon, p.email_adr, g.greutate from doc d left join partener p on p.partener = "
        "d.partener left join (select data_doc, tip_doc, nr_doc, sum(greutate_bruta) as greutate from doc_poz group "
        "by data_doc, tip_doc, nr_doc) g on g.data_doc = d.data_doc and g.tip_doc = d.tip_doc and g.nr_doc = "
        "d.nr_doc where d.data_doc = :data_doc and d.tip_doc = :tip_doc and d.nr_doc = :nr_doc");
}

// The rows of the estimate: the components of one line that are marked da_nu_facturare, each
// repeated with the line's own data. Two units at 50 with 19 percent tax give valoare 100,
// valoare_tva 19 and valoare_totala 119. Sorting on tip puts "Desfasurator de materiale" before
// "Manopera", and scv_det starts again at 1 in each of these two groups, so the numbering follows
// the printed order.
QString TfrmProdReparatiiInService::sqlDocPozListare() {
    return QStringLiteral(
        "select c.data_doc, c.tip_doc, c.nr_doc, c.scv, c.articol, p.articol as produs, p.cod_rezervare_furn as seria, "
        "p.inf_aq as simptom, p.detaliu_text as continut_colet, p.cine_confirma as depanator, p.data_sf as "
        "data_solutionare, p.detaliu_articol as diagnostic, p.furnizor as obs, p.awb as awb_expeditie, "
        "p.data_confirmare as data_expeditie, cast(p.activitate as varchar(20)) as stare, c.cant, c.um, "
        "c.pret as pret_unitar, c.cant * c.pret as valoare, c.cant * c.pret * c.proc_tva / 100 as valoare_tva, "
        "coalesce(c.cant, 0) * c.pret + coalesce(c.cant, 0) * c.pret * c.proc_tva / 100 as valoare_totala, "
        "cast(case when c.da_nu_operatie then 'Manopera                 ' else 'Desfasurator de materiale' end as "
        "varchar(30)) as tip, row_number() over (partition by c.da_nu_operatie order by c.scv_component, "
        "c.doc_poz_component_id) as scv_det from view_service_componente_pret c join doc_poz p on p.data_doc = "
        "c.data_doc and p.tip_doc = c.tip_doc and p.nr_doc = c.nr_doc and p.scv = c.scv where c.data_doc = :data_doc "
        "and c.tip_doc = :tip_doc and c.nr_doc = :nr_doc and c.scv = :scv and c.da_nu_facturare order by c.data_doc, "
        "c.tip_doc, c.nr_doc, tip, scv_det");
}

// Totals of one line with tax included, split by da_nu_operatie into labour and materials. Labour
// of 2 x 50 and a material of 1 x 100, both at 19 percent, give val_manop 119, val_materiale 119
// and val_totala 238. The query starts from doc_poz with a left join, and the sums are wrapped in
// coalesce, so a line without components still yields a row, with zeros.
QString TfrmProdReparatiiInService::sqlDocPozListareManop() {
    return QStringLiteral(
        "select p.data_doc, p.tip_doc, p.nr_doc, p.scv, "
        "coalesce(sum(c.cant * c.pret * (100 + c.proc_tva) / 100) filter (where c.da_nu_operatie), 0) as val_manop, "
        "coalesce(sum(c.cant * c.pret * (100 + c.proc_tva) / 100) filter (where not c.da_nu_operatie), 0) as "
        "val_materiale, coalesce(sum(c.cant * c.pret * (100 + c.proc_tva) / 100), 0) as val_totala from doc_poz p "
        "left join view_service_componente_pret c on c.data_doc = p.data_doc and c.tip_doc = p.tip_doc and c.nr_doc "
        "= p.nr_doc and c.scv = p.scv where p.data_doc = :data_doc and p.tip_doc = :tip_doc and p.nr_doc = :nr_doc "
        "and p.scv = :scv group by p.data_doc, p.tip_doc, p.nr_doc, p.scv");
}

// `articol` is the line's first material (by its number), empty when it has none.
QString TfrmProdReparatiiInService::sqlDocPozListareFisa() {
    // stare is worked out from the purchase date data_doc_initial and the partner's
    // da_nu_persoana_juridica flag. Without the flag, a purchase on 10.03.2022 gives "Garantie"
    // for a sheet dated up to and including 10.03.2024 and "PostGarantie" from the next day. With
    // the flag, a purchase date gives "PostGarantie" and a missing one "MAGAZIN". "RETUR" is
    // reached only when no earlier case matched, that is without a purchase date and without the
    // flag; anything else leaves stare null.
    return QStringLiteral(
        "select p.data_doc, p.tip_doc, p.nr_doc, p.scv, (select c.articol from doc_poz_component c join articol ca on "
        "ca.articol = c.articol where c.data_doc = p.data_doc and c.tip_doc = p.tip_doc and c.nr_doc = p.nr_doc and "
        "c.scv = p.scv and not ca.da_nu_operatie order by c.scv_component, c.doc_poz_component_id limit 1) as "
        "articol, p.articol as produs, p.lot as seria, p.inf_aq as simptom, left(p.detaliu_text, 100) as "
        "continut_colet, p.cine_confirma as depanator, p.data_sf as data_solutionare, p.detaliu_articol as "
        "diagnostic, o.obs, left(p.awb, 20) as awb_expeditie, p.data_confirmare as data_expeditie, cast(case "
        "when p.data_doc_initial is not null and not coalesce(pa.da_nu_persoana_juridica, false) then case when "
        "(p.data_doc_initial + interval '2 years')::date >= d.data_doc then 'Garantie' else 'PostGarantie' end "
        "when p.data_doc_initial is null and pa.da_nu_persoana_juridica then 'MAGAZIN' when p.data_doc_initial is "
        "not null and pa.da_nu_persoana_juridica then 'PostGarantie' when d.gr_doc = 'RETUR' then 'RETUR' end as "
        "varchar(20)) as stare from doc_poz p join doc d on d.data_doc = p.data_doc and d.tip_doc = p.tip_doc and "
        "d.nr_doc = p.nr_doc left join partener pa on pa.partener = d.partener left join doc_poz_obs o on "
        "o.data_doc = p.data_doc and o.tip_doc = p.tip_doc and o.nr_doc = p.nr_doc and o.scv = p.scv where "
        "p.data_doc = :data_doc and p.tip_doc = :tip_doc and p.nr_doc = :nr_doc and p.scv = :scv");
}

QString TfrmProdReparatiiInService::sqlPartener() { return RepairSheetService::partnerAddressSql(); }

// Shows the courier order, asks for confirmation, then mails it as a PDF and logs the attempt. The
// address, locality and destination checks come first, so incomplete data stops the action before
// a report is built. True is returned only when the mail was transmitted; a missing value, a
// refusal at the question or a failed mail gives false.
bool TfrmProdReparatiiInService::trimiteComandaCurier() {
    if (!hasDocument()) return false;
    Connection* c = header().connection();
    const Params key{{"data_doc", header().value(QStringLiteral("data_doc"))},
                     {"tip_doc", header().value(QStringLiteral("tip_doc"))},
                     {"nr_doc", header().value(QStringLiteral("nr_doc"))}};
    auto open = [&](const QString& name, const QString& sql) { return openPrintDataset(c, key, name, sql); };
    // The partner is read before the other print data because its row decides whether the order
    // can be made at all. The same dataset is later bound to the report, so it is not queried
    // twice.
    auto partener = open(QStringLiteral("dspartener"), sqlPartener());
    if (partener->isEmpty() || partener->isNull(QStringLiteral("adresa_lista"))) {
        dialogs().message(QStringLiteral("Adresa partener lipsa"));
        return false;
    }
    if (partener->isNull(QStringLiteral("localit"))) {
        dialogs().message(QStringLiteral("Localitate partener lipsa"));
        return false;
    }
    // The destination is taken from the sheet header, not from the partner's record. It is trimmed
    // first, so a value made only of spaces counts as missing.
    const QString destinatie = header().asString(QStringLiteral("loc_destinatie")).trimmed();
    if (destinatie.isEmpty()) {
        dialogs().message(QStringLiteral("Adresa email curier lipsa"));
        return false;
    }
    auto docListare = open(QStringLiteral("dsdoc_listare"), sqlDocListare());
    auto eu = open(QStringLiteral("dseu"), QStringLiteral("select * from eu"));
    report::ReportData data;
    // Only pointers are handed over here. The report runs twice on them, once for the screen and
    // once for the PDF, so eu, docListare and partener have to live to the end of the method.
    data.bind(QStringLiteral("RvDSCEu"), eu.get())
        .bind(QStringLiteral("RvDSCdoc_listare"), docListare.get())
        .bind(QStringLiteral("RvDSCpartener"), partener.get());
    const report::ReportProject project = report::loadProject(QStringLiteral("Rv_ReparatiiService"));
    const report::Report& r = project.report(QStringLiteral("Comanda_FanCurier"));
    // The operator sees the order before being asked to send it. The PDF below is written from the
    // same report and the same open datasets, so it is built on the rows already shown.
    qir::runLocalReport(r, data, TfrmProdReparatiiInService::reportRunner(), this);
    // A refusal leaves here, before the PDF is written and before anything is mailed or logged.
    if (!dialogs().question(QStringLiteral("Sunteti sigur ca doriti trimiterea pe email a comenzii ?"))) return false;

    TfrmMailUtilities& mail = mailUtilities();
    {
        BusyCursor busy;
        const QString file = QDir::temp().filePath(QStringLiteral("Comanda.pdf"));
        // The file name is the same for every order, so the PDF of an earlier one is removed
        // before the new one is written and attached.
        QFile::remove(file);
        report::writeReport(r, data, report::OutputFormat::Pdf, file);
        // The mail account is looked up for the current operator, gEmitent, on the session's
        // conQIR connection.
        const MailSettings s = mailSettingsOf(session().conQIR, profile().gEmitent);
        mail.SendMail_New(s.host, s.port, s.secure, s.password, s.user, s.from(), destinatie,
                          QStringLiteral("Comanda ridicare colet - ") + eu->asString(QStringLiteral("eu")) +
                              QLatin1Char(' ') + header().asString(QStringLiteral("nr_doc")),
                          QStringLiteral("Stimate partener, ") + QChar(13) +
                              QStringLiteral("Atasat va transmitem prezenta Comanda de ridicare colet.Va multumim"),
                          file);
    }
    // the log: a mail the server refused is written with its reason and
    // does not count as sent
    mail.InsertDocEmail(session().conQIR, header().asDate(QStringLiteral("data_doc")),
                        header().asString(QStringLiteral("tip_doc")), header().asString(QStringLiteral("nr_doc")),
                        header().asString(QStringLiteral("emitent")), destinatie.left(100));
    // The result is tested only after InsertDocEmail, so that failed attempts are logged as well.
    // The log gets at most the first 100 characters of the destination, while the mail itself went
    // to the full one.
    if (!mail.da_nu_transmis) {
        dialogs().message(QStringLiteral("EroareTransmitere=") + mail.failure(), MessageKind::Error);
        return false;
    }
    dialogs().message(QStringLiteral("Mail transmis la ") + destinatie);
    // The sheet's lists are read again only after a transmitted mail; the failure path above
    // returns without doing so.
    reloadSheetLists();
    return true;
}

bool TfrmProdReparatiiInService::listareDeviz() { return printLine(false); }
bool TfrmProdReparatiiInService::listareFisaService() { return printLine(true); }

// Common path of the two prints of a single line. Both bind the company, the document and the
// line's billed components; the service sheet adds the totals, the line's own data and two lists
// of codes. False means that nothing was printed: no document, not exactly one selected line, or a
// refusal at the question about missing prices.
bool TfrmProdReparatiiInService::printLine(bool fisa) {
    if (!hasDocument()) return false;
    if (!oneSelected(linesGrid(), QStringLiteral("Selectati un singur produs"),
                     QStringLiteral("Nu ati selectat nici un produs")))
        return false;
    // The selected row is made the current one because scv is read from the current line below,
    // both for the price check and for the print key. The check above ensures there is a selected
    // row, so first() has something to return.
    lines().moveTo(linesGrid().grid().selectedRows().first());
    if (!fisa) {
        // the estimate shows a material or labour without a sale price at 0 lei
        const DocumentKey sheet{header().asDate(QStringLiteral("data_doc")), header().asString(QStringLiteral("tip_doc")),
                                header().asString(QStringLiteral("nr_doc"))};
        // Only the estimate asks this question; the service sheet skips the block. The operator
        // may go on with unpriced components, and refusing ends the print before a dataset is
        // opened.
        const QStringList unpriced =
            RepairSheetService(session().conQIR).componentsWithoutPrice(sheet, lines().value(QStringLiteral("scv")));
        if (!unpriced.isEmpty() &&
            !dialogs().question(QStringLiteral("Urmatoarele materiale sau manopere nu au pret de vanzare si apar in "
                                               "deviz cu 0 lei: %1.\nListati devizul?")
                                    .arg(unpriced.join(QStringLiteral(", ")))))
            return false;
    }
    Connection* c = header().connection();
    // scv completes the key down to one line. The company and document queries do not name it, and
    // openPrintDataset then leaves it out.
    const Params key{{"data_doc", header().value(QStringLiteral("data_doc"))},
                     {"tip_doc", header().value(QStringLiteral("tip_doc"))},
                     {"nr_doc", header().value(QStringLiteral("nr_doc"))},
                     {"scv", lines().value(QStringLiteral("scv"))}};
    auto open = [&](const QString& name, const QString& sql) { return openPrintDataset(c, key, name, sql); };
    BusyCursor busy;
    auto eu = open(QStringLiteral("dseu"), QStringLiteral("select * from eu"));
    auto docListare = open(QStringLiteral("dsdoc_listare"), sqlDocListare());
    auto pozListare = open(QStringLiteral("dsdoc_poz_listare"), sqlDocPozListare());
    report::ReportData data;
    data.bind(QStringLiteral("RvDSCEu"), eu.get())
        .bind(QStringLiteral("RvDSCdoc_listare"), docListare.get())
        .bind(QStringLiteral("RvDSCdoc_poz_listare"), pozListare.get());
    // Declared outside the block below so that the two datasets stay alive until the report has
    // run. For the estimate both remain empty pointers and are not bound.
    std::unique_ptr<Dataset> manop, fisaDs;
    if (fisa) {
        manop = open(QStringLiteral("dsdoc_poz_listare_manop"), sqlDocPozListareManop());
        fisaDs = open(QStringLiteral("dsdoc_poz_listare_fisa"), sqlDocPozListareFisa());
        data.bind(QStringLiteral("RVdsdoc_poz_listare_manop"), manop.get())
            .bind(QStringLiteral("Rvdsdoc_poz_listare_fisa"), fisaDs.get());
        // the line's labour and materials as ",code,code"
        auto codes = [](Dataset& d) {
            // Each code is preceded by a comma, the first one too: rows A1 and B2 give ",A1,B2",
            // and a dataset without rows gives an empty text. Rows are read by index, so the
            // current row of the sheet's own datasets is not moved.
            QString t;
            for (int r = 0; r < d.recordCount(); ++r)
                t += QLatin1Char(',') + d.valueAt(r, QStringLiteral("articol")).asString();
            return t;
        };
        // These two texts come from the sheet's own labour and material datasets, not from a print
        // query, so they depend on the line made current above.
        data.param(QStringLiteral("operatii"), codes(*m_manopera));
        data.param(QStringLiteral("materiale"), codes(*m_materiale));
    }
    showServiceReport(fisa ? QStringLiteral("FisaService") : QStringLiteral("Deviz"), data, this);
    return true;
}

// ----------------------------------------------------------------- report-service prints

bool TfrmProdReparatiiInService::listarePVRP() {
    // A line still being edited stops the print, and the operator is told to commit or roll back
    // first. The edit is neither posted nor cancelled here.
    if (lines().isEditing()) {
        dialogs().message(QStringLiteral("Apasati Commit sau RollBack.."));
        return false;
    }
    return printFisaService();
}

// Prints through the document templates instead of the local report project. printDocNume answers
// with an error text, and an empty text means success; that text becomes the message and the false
// result.
bool TfrmProdReparatiiInService::printFisaService() {
    if (!hasDocument()) return false;
    // the sheet's template protocol (serviceTemplate): one report-service
    // template prints at once; none or several print nothing
    const QString t = serviceTemplate(QStringLiteral("RepServ"));
    if (t.isEmpty()) return false;
    QString err;
    {
        // The busy cursor is limited to this block so that it is gone before an error message
        // waits for the operator.
        BusyCursor busy;
        err = ensureFrmProcedures(session()).printDocNume(
            header().asDate(QStringLiteral("data_doc")), header().asString(QStringLiteral("tip_doc")),
            header().asString(QStringLiteral("nr_doc")), true, t, t, QStringLiteral("open"), 1);
    }
    if (!err.isEmpty()) {
        dialogs().message(err, MessageKind::Error);
        return false;
    }
    return true;
}

// ----------------------------------------------------------------- the customer's copy

QString TfrmProdReparatiiInService::sqlRepServClient() {
    // The document type is fixed to RepServ in the text, so the date and the number are the only
    // parameters. A sheet of another type would give no row. The left join keeps the sheet when
    // its partner is not found.
    return QStringLiteral(
        "select d.data_doc, d.tip_doc, d.nr_doc, d.partener, d.partener_punct_lucru, d.delegat_nume, d.gr_doc, "
        "d.transport_nr, d.cine_primeste, d.obs_txt, p.adresa, p.telefon, p.email_adr from doc d left join partener "
        "p on p.partener = d.partener where d.data_doc = :pDataDoc and d.tip_doc = 'RepServ' and d.nr_doc = :pNrDoc");
}

// All products of the sheet in line order, with the package contents cut to 100 characters.
QString TfrmProdReparatiiInService::sqlRepServClientPoz() {
    return QStringLiteral(
        "select scv, articol, cod_rezervare_furn as serie, cod_colet as imei, inf_aq as simptom, "
        "cast(activitate as varchar(20)) as stare, left(detaliu_text, 100) as continut_colet, aspect_fizic, "
        "data_doc_initial as data_achizitie from doc_poz where data_doc = :pDataDoc and tip_doc = 'RepServ' and "
        "nr_doc = :pNrDoc order by scv");
}

// The key of the client prints. Its names match the placeholders :pDataDoc and :pNrDoc, not the
// column names used by the keys of the other prints; a changed name here would leave the
// placeholder unset, because openPrintDataset skips values it does not find in the text.
Params TfrmProdReparatiiInService::repServKey() {
    return {{"pDataDoc", header().value(QStringLiteral("data_doc"))},
            {"pNrDoc", header().value(QStringLiteral("nr_doc"))}};
}

bool TfrmProdReparatiiInService::listareRepServClient() {
    if (!hasDocument()) return false;
    // The subject gives both names of the third dataset: dsrepserv_client_poz as object and
    // RvDSCrepserv_client_poz in the report.
    showClientReport(header().connection(), repServKey(), QStringLiteral("RepServClient"),
                     QStringLiteral("repserv_client_poz"), sqlRepServClientPoz(), this);
    return true;
}

// Within each line the materials come before the labour, because false sorts before true in
// da_nu_operatie. The joins are inner ones, so a component is listed only when its line and its
// article both exist.
QString TfrmProdReparatiiInService::sqlRepServConsum() {
    return QStringLiteral(
        "select c.scv, p.articol as produs, c.scv_component, c.articol, c.um, c.cant, c.detaliu_articol, "
        "case when a.da_nu_operatie then 'Manopera' else 'Material' end as fel "
        "from doc_poz_component c join doc_poz p on p.data_doc = c.data_doc and p.tip_doc = c.tip_doc "
        "and p.nr_doc = c.nr_doc and p.scv = c.scv join articol a on a.articol = c.articol "
        "where c.data_doc = :pDataDoc and c.tip_doc = 'RepServ' and c.nr_doc = :pNrDoc "
        "order by c.scv, a.da_nu_operatie, c.scv_component, c.articol");
}

bool TfrmProdReparatiiInService::listareRepServConsum() {
    if (!hasDocument()) return false;
    // The query reads doc_poz_component from the database, so a row still being edited in the
    // window would be absent from the print.
    if (!canClose()) return false; // a pending material or labour row is saved or undone first
    showClientReport(header().connection(), repServKey(), QStringLiteral("RepServConsum"),
                     QStringLiteral("repserv_consum"), sqlRepServConsum(), this);
    return true;
}

// Asks the transport calculator for a cost and writes it on the sheet's lines. Returns false, with
// no line changed, when there is no document, the lines are not open or the calculator gives no
// cost.
bool TfrmProdReparatiiInService::calculatorTransport() {
    if (!hasDocument() || !lines().isActive()) return false;
    const DocumentKey k = key();
    TransportCostRequest r;
    r.doc = {k.dataDoc, k.tipDoc, k.nrDoc, 0, {}};
    // the selected products, else every product of the sheet
    QList<int> rows = linesGrid().grid().selectedRows();
    if (rows.isEmpty())
        for (int i = 0; i < lines().recordCount(); ++i) rows << i;
    // The codes go out one per row, so an article that stands on two of the chosen lines is put in
    // the request twice.
    for (int i : rows) r.articole << lines().valueAt(i, QStringLiteral("articol")).asString();
    // When no partner is found the request still goes out, with partener and localitate left as
    // they were constructed.
    if (const auto client = RepairSheetService(*header().connection()).partnerAndLocality(k)) {
        r.partener = client->first;
        r.localitate = client->second;
    }
    const std::optional<TransportCost> cost =
        contractOf<TransportCalculator>(win::TfrmCalculatorTransport).calculateTransport(r);
    if (!cost) return false;
    // the whole cost on the first line of each article
    for (const QString& articol : cost->articole) {
        // locate makes the first line with the article current, so a second line with the same
        // article keeps its values. An article that is no longer on the sheet is skipped, and the
        // rest are still written.
        if (!lines().locate(QStringLiteral("articol"), Value(articol), true)) continue;
        lines().edit();
        lines().setValue(QStringLiteral("data_export"), QDateTime::currentDateTime());
        lines().setValue(QStringLiteral("pret_mon"), cost->valTransport);
        // Each line is posted before the next locate moves to another row.
        lines().post();
    }
    // Reads the lines again after the posts above, so the grid shows what was stored.
    lines().refresh();
    return true;
}

} // namespace qir
