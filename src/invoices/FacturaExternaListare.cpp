// The export invoice printed on the workstation: the invoice itself
// (Rv_Clienti_Facturi_Externe, the report of the chosen FactCE template,
// "Report1" without one) and its materials consumption
// (Rv_Clienti_Facturi_Externe_Consum). The datasets are opened for the print
// and dropped afterwards, also after a failure.
#include "app/door/Pick.h"
#include "app/services/AppService.h"
#include "app/families/PendingEdits.h"
#include "app/door/WindowKeys.h"
#include "app/windows/FrmAlegeTipizat.h"
#include "core/Connection.h"
#include "core/Dataset.h"
#include "core/Dialogs.h"
#include "core/SqlCatalog.h"
#include "core/grid/GridWidget.h"
#include "core/report/ReportLayout.h"
#include "invoices/ExportInvoiceWork.h"
#include "invoices/FrmClientFacturiExterne.h"
#include "core/DocumentKeyParams.h"
#include <memory>

namespace qir {

namespace {

// Opens each query as a dataset of its own and registers it in a ReportData under a connection
// name. Both print methods build a PrintData on the invoice's key, open sets into it and pass its
// data to runReport, which hands over to runLocalReport with the class's report runner. The
// partner and bank parameters come from the editor's header, not from the sets just opened. The
// PrintData has to outlive the report call, because the bindings are plain pointers to its
// datasets.
const QString kProject = QStringLiteral("Rv_Clienti_Facturi_Externe");
const QString kConsum = QStringLiteral("Rv_Clienti_Facturi_Externe_Consum");
const QString kCastelvorina = QStringLiteral("Castelvorina");

// The datasets of one print, each opened on the invoice.
struct PrintData {
    Connection& c;
    DocumentKey k;
    // Owns the datasets that data points to. Members are destroyed in reverse order, so data goes
    // before the sets; keep it declared after them.
    std::vector<std::unique_ptr<Dataset>> sets;
    report::ReportData data;

    // The invoice key is bound when the SQL text holds ":data_doc"; other queries get just the
    // extra parameters. The returned reference stays valid while sets grows, since the vector
    // moves the unique_ptr and not the dataset.
    Dataset& open(const QString& connection, const QString& sql, const Params& extra = {}) {
        auto ds = std::make_unique<Dataset>(&c, sql);
        const bool key = sql.contains(QStringLiteral(":data_doc"));
        if (key) bindDocumentKey(*ds, k);
        for (const auto& [n, v] : extra.items()) ds->setParam(n, v);
        ds->open();
        data.bind(connection, ds.get());
        sets.push_back(std::move(ds));
        return *sets.back();
    }
};

} // namespace

void TfrmClientFacturiExterne::runReport(const QString& project, const QString& name, const report::ReportData& data) {
    qir::runLocalReport(project, name, data, TfrmClientFacturiExterne::reportRunner(), this);
}

void TfrmClientFacturiExterne::printLocal() {
    if (!hasDocument()) return;
    // The queries read the database, so an edit still pending in the editor would be missing from
    // the paper.
    if (!noPendingEdit(*this, QStringLiteral("Tastati Commit sau RollBack"))) return;
    using W = invoices::ExportInvoiceWork;
    const Dataset& h = header();
    const Value partener = h.value(QStringLiteral("partener"));
    PrintData d{conn(), key(), {}, {}};
    d.open(QStringLiteral("RvDSCDoc_ext"), W::headerSql());
    d.open(QStringLiteral("RvDSCDoc_poz_ext"), W::linesSql());
    d.open(QStringLiteral("RvDSCPartener_ext"), W::partnerSql(), {{QStringLiteral("partener"), partener}});
    d.open(QStringLiteral("RvDSCEu_ext"), W::ownCompanySql());
    d.open(QStringLiteral("RvDSCBanca_ext"), W::bankSql(),
           {{QStringLiteral("banca"), h.value(QStringLiteral("banca"))}});
    d.open(QStringLiteral("RvDSCTara_ext"), W::countrySql(), {{QStringLiteral("partener"), partener}});
    d.open(QStringLiteral("RvDSC_AntetFactura"), W::invoiceHeadSql(),
           {{QStringLiteral("partener"), partener},
            {QStringLiteral("banca_mea"), h.value(QStringLiteral("banca_eu"))},
            {QStringLiteral("banca_lui"), h.value(QStringLiteral("banca"))}});
    // With no template rows at all, "Report1" is printed without the two view datasets. Rows
    // present but none chosen ends the command without printing.
    const AlegereTipizat t = TfrmAlegeTipizat::alege(QStringLiteral("FactCE"), true, false);
    if (t.randuri == 0) {
        runReport(kProject, QStringLiteral("Report1"), d.data);
        return;
    }
    if (!t.ales) return;
    const QString raport = t.ales->raport;
    // This one template takes its line texts in a language. The language stays empty when there
    // are no article translations or the choice is dismissed, and the print still goes on.
    if (raport == kCastelvorina) {
        QString lang;
        if (AppService::hasArticleTranslations(conn())) {
            const auto row = pick({win::TfrmAleg_Lang, {}});
            if (row) lang = row->value(QStringLiteral("lang")).asString();
        }
        d.open(QStringLiteral("RvDSCview_doc_poz_ext"), W::viewLinesSql(true), {{QStringLiteral("plang"), lang}});
    } else {
        d.open(QStringLiteral("RvDSCview_doc_poz_ext"), W::viewLinesSql(false), {{QStringLiteral("plang"), QString()}});
    }
    d.open(QStringLiteral("RvDSCview_doc_poz_sum_ext"), W::viewLinesSumSql());
    runReport(kProject, raport, d.data);
}

void TfrmClientFacturiExterne::consumMateriale() {
    if (!hasDocument()) return;
    using W = invoices::ExportInvoiceWork;
    PrintData d{conn(), key(), {}, {}};
    d.open(QStringLiteral("RvDSCDoc_ext"), W::headerSql());
    d.open(QStringLiteral("RvDSCDoc_poz_ext"), W::linesSql());
    runReport(kConsum, QStringLiteral("Report1"), d.data);
}

} // namespace qir
