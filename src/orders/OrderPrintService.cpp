#include "orders/OrderPrintService.h"
#include "core/Connection.h"
#include "core/Params.h"
#include "core/SqlCatalog.h"

namespace qir {

namespace {

const QString kPartnerEmail = QStringLiteral("select email_adr from partener where partener = :p");
const QString kOwnCompanyEmail = QStringLiteral("select email_adr from eu order by cod_cci limit 1");
const QString kOwnCompanyIn = QStringLiteral("select o_eu_in_lista(:lista)");
const QString kContractAnnex = QStringLiteral(
    "select text_html from views_marevolanta_anexa_contract_vanzare_produse_html where nr_doc = :pNrDoc limit 1");
const QString kCheckBeforePrint =
    QStringLiteral("select * from o_cl_doc_verif_list(pdata_doc => :d, ptip_doc => :t, pnr_doc => :n)");

} // namespace

QIR_SQL_STATEMENT("orders", "cmdprint/partnerEmail", kPartnerEmail)
QIR_SQL_STATEMENT("orders", "cmdprint/ownCompanyEmail", kOwnCompanyEmail)
QIR_SQL_STATEMENT("orders", "cmdprint/o_eu_in_lista", kOwnCompanyIn)
QIR_SQL_STATEMENT("orders", "cmdprint/contractAnnex", kContractAnnex)
QIR_SQL_STATEMENT("orders", "cmdprint/o_cl_doc_verif_list", kCheckBeforePrint)

QString OrderPrintService::partnerEmail(const Value& partener) {
    return m_c.scalar(kPartnerEmail, {{QStringLiteral("p"), partener}}).asString().trimmed();
}

QString OrderPrintService::ownCompanyEmail() { return m_c.scalar(kOwnCompanyEmail).asString().trimmed(); }

bool OrderPrintService::ownCompanyIn(const QString& lista) {
    return m_c.scalar(kOwnCompanyIn, {{QStringLiteral("lista"), lista}}).asBool();
}

std::optional<Value> OrderPrintService::contractAnnexHtml(const QString& nrDoc) {
    const Result r = m_c.exec(kContractAnnex, {{QStringLiteral("pNrDoc"), nrDoc}});
    if (r.rowCount() == 0) return std::nullopt;
    return r.value(0, 0);
}

void OrderPrintService::checkBeforePrint(const DocumentKey& order) {
    m_c.exec(kCheckBeforePrint, {{QStringLiteral("d"), order.dataDoc},
                                 {QStringLiteral("t"), order.tipDoc},
                                 {QStringLiteral("n"), order.nrDoc}});
}

} // namespace qir
