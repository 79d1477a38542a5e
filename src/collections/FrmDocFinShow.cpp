/*
 * Shows the financial documents recorded against one document in a grid and prints the receipt of
 * the selected one. openOn keeps the document's key and reloads the dataset; printSelected tests
 * the kind of the current row and passes two keys to printReceipt, the row's own and the kept one.
 * printReceipt is static and needs a connection and those keys alone, so it can print without this
 * window being open. The grid and the printed list run the same query text, so a change to its
 * columns reaches both.
 */
#include "collections/FrmDocFinShow.h"
#include "app/services/AppService.h"
#include "app/families/WindowDataset.h"
#include "app/windows/FrmAlegeTipizat.h"
#include "app/door/WindowRegistry.h"
#include "collections/Incasari.h"
#include "core/Connection.h"
#include "core/Dataset.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/SqlCatalog.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "core/report/AmountInWords.h"
#include "core/report/ReportLayout.h"
#include "core/DocumentKeyParams.h"
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace qir {

QIR_REGISTER_WINDOW(TfrmDoc_fin_show)

namespace {

// The grid query (also the printed receipt's list).
const QString kListSql = QStringLiteral(R"(
select v.*, d.casa, d.banca_eu, d.cont_banca_eu, d.deb_cred, d.pos
  from view_doc_fin_dimin_comp v
  left join doc d on d.data_doc = v.data_doc_fin and d.tip_doc = v.tip_doc_fin and d.nr_doc = v.nr_doc_fin
 where v.data_doc = :data_doc and v.tip_doc = :tip_doc and v.nr_doc = :nr_doc
 order by v.data_doc_fin, v.tip_doc_fin, v.nr_doc_fin)");
QIR_SQL_STATEMENT("collections", "frmDoc_fin_show/dsDoc_fin_show", kListSql)

void openFor(Dataset& ds, const DocumentLineRef& ref) {
    // The dataset of the window is reused for one document after another: it is closed first, so
    // that the new key takes effect with a fresh run of the query.
    if (ds.isActive()) ds.close();
    bindDocumentKey(ds, ref);
    ds.open();
}

} // namespace

TfrmDoc_fin_show::TfrmDoc_fin_show() : Form(QStringLiteral("frmDoc_fin_show")) {
    setWindowTitle(QStringLiteral("Documente financiare"));
    m_list = windowDataset(*this, QStringLiteral("dsDoc_fin_show"), kListSql, ConnectionRole::ConQIR);
    auto* v = new QVBoxLayout(this);
    m_grid = readOnlyGrid(this, m_list, QStringLiteral("cxGridDoc_fin_show"),
                          {{"data_repartizare", "DataRepartizare"},
                           {"data_doc_fin", "DataDocFin"},
                           {"tip_doc_fin", "TipDocFin"},
                           {"nr_doc_fin", "NrDocFin"},
                           {"val_incasata", "Valoare"},
                           {"da_nu_garantie", "DaNuGarantie"},
                           {"da_nu_garantie_in_cont", "DaNuGarantieInCont"},
                           {"casa", "Casa"},
                           {"banca_eu", "BancaEu"},
                           {"cont_banca_eu", "ContBancaEu"},
                           {"deb_cred", "DebCred"},
                           {"pos", "POS"},
                           {"data_crono", "DataCrono"},
                           {"emitent", "Emitent"}});
    v->addWidget(m_grid, 1);
    auto* h = new QHBoxLayout;
    h->addWidget(commandButton(this, QStringLiteral("Print Chitanta"), QStringLiteral("btnPrintChitanta"),
                               [this] { printSelected(); }));
    h->addStretch(1);
    v->addLayout(h);
    resize(900, 400);
}

// The key is kept because printSelected needs it later, as the document whose list goes on the
// receipt. The rows are loaded before the form is shown.
void TfrmDoc_fin_show::openOn(const DocumentLineRef& ref) {
    m_ref = ref;
    openFor(*m_list, ref);
    showForm();
}

void TfrmDoc_fin_show::printSelected() {
    if (!m_list->isActive() || m_list->isEmpty()) return;
    const QString tip = m_list->asString(QStringLiteral("tip_doc_fin"));
    // The comparison is exact, letter case included. A row of another kind, such as a bank
    // document, ends in the message and prints nothing.
    if (tip != QLatin1String("Ch_INC") && tip != QLatin1String("CardINC") && tip != QLatin1String("Ch_PL")) {
        dialogs().message(QStringLiteral("Tipul documentului financiar pe care sunteti nu este Ch_INC sau CardINC"));
        return;
    }
    printReceipt(*m_list->connection(), m_list->value(QStringLiteral("data_doc_fin")).asDate(), tip,
                 m_list->asString(QStringLiteral("nr_doc_fin")), m_ref, this);
}

// Collects four one-off datasets (the receipt, its partner, the own company, the list) and runs
// the report on them. They are locals bound by address, so the report has to finish with them
// before this method returns.
void TfrmDoc_fin_show::printReceipt(Connection& c, const QDate& dataFin, const QString& tipFin, const QString& nrFin,
                                    const DocumentLineRef& document, QWidget* parent) {
    Dataset receipt(&c, collections::kSqlReceipt);
    bindDocumentKey(receipt, {dataFin, tipFin, nrFin});
    receipt.open();
    // The check comes before the partner is read, because the partner's parameter is taken from
    // this row.
    if (receipt.isEmpty()) throw UserError(QStringLiteral("Documentul financiar nu exista!"));
    Dataset partener(&c, AppService::sqlPartnerRow());
    partener.setParam(QStringLiteral("partener"), receipt.value(QStringLiteral("partener")));
    partener.open();
    Dataset eu(&c, collections::kSqlOwnCompany);
    eu.open();
    Dataset list(&c, kListSql);
    openFor(list, document);
    report::ReportData data;
    // The receipt's dataset is bound under two names, so both report sources read the same row.
    data.bind(QStringLiteral("RvDSC_Firma"), &eu)
        .bind(QStringLiteral("RvDSC_Ch_INC"), &receipt)
        .bind(QStringLiteral("RvDSC_Doc_Ch_INC"), &receipt)
        .bind(QStringLiteral("RvDSCPartener"), &partener)
        .bind(QStringLiteral("RvDSCdoc_fin_show"), &list)
        .param(QStringLiteral("SumaInLitere"), Value(NumarInLitere(receipt.value(QStringLiteral("val_mon")).asDecimal(),
                                                                   receipt.asString(QStringLiteral("moneda")))));
    // the template: none -> the project's receipt; one -> its report; several -> the operator's choice
    const AlegereTipizat t = TfrmAlegeTipizat::alege(QStringLiteral("Ch_INC"), false, false);
    QString name;
    if (t.randuri == 0)
        name = QStringLiteral("CH_INC");
    else if (t.ales)
        name = t.ales->raport;
    // The name is still empty when templates exist but none was chosen: the operator gave up, and
    // nothing is printed.
    if (name.isEmpty()) return;
    qir::runLocalReport(QStringLiteral("Rv_ListareCh_INC"), name, data, TfrmDoc_fin_show::reportRunner(), parent);
}

} // namespace qir
