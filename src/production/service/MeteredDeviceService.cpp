/*
 * Runs the statements that read and copy the article lines of a meter reading and that issue its
 * voucher and invoice. The statements on obiect_urm_chelt_contor_det all find their rows by
 * device, spiral and reading date, which readingKey binds, so their placeholders must keep the
 * names used there. No method here opens a transaction, so a caller that needs several of these
 * steps to succeed together has to open one itself.
 */
#include "production/service/MeteredDeviceService.h"
#include "core/Connection.h"
#include "core/Params.h"
#include "core/SqlCatalog.h"

namespace qir {

namespace {
const QString kNextArticleScv =
    QStringLiteral("select coalesce(max(scv), 0) + 1 from obiect_urm_chelt_contor_det where nr_obiect = :nr_obiect and "
                   "nr_spira = :nr_spira and data_citire = :data_citire");
const QString kHasArticles = QStringLiteral(
    "select exists (select from obiect_urm_chelt_contor_det where nr_obiect = :nr_obiect and nr_spira = :nr_spira "
    "and data_citire = :data_citire)");
// The statement needs two dates: :data_citire1 is written into the new rows, :data_citire selects
// the rows to copy. scv is copied as it stands, so the copies keep their line numbers.
const QString kCopyArticles = QStringLiteral(
    "insert into obiect_urm_chelt_contor_det (nr_obiect,nr_spira,data_citire,scv,articol,contor,cant_proba,"
    "pret_vanz_lei) (select nr_obiect,nr_spira, :data_citire1,scv,articol,contor,cant_proba,pret_vanz_lei from "
    "obiect_urm_chelt_contor_det where data_citire=:data_citire and nr_obiect=:nr_obiect and nr_spira=:nr_spira)");
const QString kIssueVoucher =
    QStringLiteral("select o_generare_bc_din_citire_contor(:nr_obiect,:nr_spira, :magazie, :emitent,:data,:nrDoc)");
const QString kIssueInvoice = QStringLiteral("select o_generare_factci_din_citire_contor(:data,:nrDoc,:NrObiect)");
QIR_SQL_STATEMENT("production", "contor/scvNou", kNextArticleScv)
QIR_SQL_STATEMENT("production", "contor/areArticole", kHasArticles)
QIR_SQL_STATEMENT("production", "contor/copie", kCopyArticles)
QIR_SQL_STATEMENT("production", "contor/o_generare_bc_din_citire_contor", kIssueVoucher,
                  "o_generare_bc_din_citire_contor")
QIR_SQL_STATEMENT("production", "contor/o_generare_factci_din_citire_contor", kIssueInvoice,
                  "o_generare_factci_din_citire_contor")

Params readingKey(const MeterReading& r) {
    return Params{{QStringLiteral("nr_obiect"), r.nrObiect},
                  {QStringLiteral("nr_spira"), r.nrSpira},
                  {QStringLiteral("data_citire"), r.dataCitire}};
}
} // namespace

Value MeteredDeviceService::nextArticleScv(const MeterReading& r) { return m_c.scalar(kNextArticleScv, readingKey(r)); }

bool MeteredDeviceService::hasArticles(const MeterReading& r) {
    return m_c.scalar(kHasArticles, readingKey(r)).asBool();
}

long long MeteredDeviceService::copyArticles(const MeterReading& r, const Value& fromDate) {
    Params p = readingKey(r);
    // readingKey has put the target's date under data_citire, where this statement expects the
    // source. Copying 1 March to a reading of 1 April must end with data_citire1 = 1 April and
    // data_citire = 1 March.
    p.set(QStringLiteral("data_citire1"), r.dataCitire);
    p.set(QStringLiteral("data_citire"), fromDate);
    return m_c.execCommand(kCopyArticles, p);
}

void MeteredDeviceService::issueVoucher(const MeterReading& r, const Value& magazie, const Value& emitent,
                                        const QString& nrDoc) {
    m_c.exec(kIssueVoucher, Params{{QStringLiteral("nr_obiect"), r.nrObiect},
                                   {QStringLiteral("nr_spira"), r.nrSpira},
                                   {QStringLiteral("magazie"), magazie},
                                   {QStringLiteral("emitent"), emitent},
                                   {QStringLiteral("data"), r.dataCitire},
                                   {QStringLiteral("nrDoc"), Value(nrDoc)}});
}

void MeteredDeviceService::issueInvoice(const QDate& data, const QString& nrDoc, const QString& nrObiect) {
    // The key here has no spiral, and NrObiect is spelled as in the placeholder of kIssueInvoice,
    // unlike nr_obiect elsewhere.
    m_c.exec(kIssueInvoice, Params{{QStringLiteral("data"), Value(data)},
                                   {QStringLiteral("nrDoc"), Value(nrDoc)},
                                   {QStringLiteral("NrObiect"), Value(nrObiect)}});
}

} // namespace qir
