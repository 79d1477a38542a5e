/*
 * Holds the SQL for filling an export invoice from other documents and for printing it. The
 * generation methods bind document keys and run one database function each, on the connection
 * given at construction. The static methods run nothing: they hand out statement text, and the
 * caller binds the parameters. Statements defined here are registered in the catalogue from the
 * same constants that the methods use, so the registered text and the executed text cannot drift
 * apart.
 */
#include "invoices/ExportInvoiceWork.h"
#include "app/services/AppService.h"
#include "core/Connection.h"
#include "core/Params.h"
#include "core/SqlCatalog.h"
#include "core/DocumentKeyParams.h"

namespace qir::invoices {

namespace {
const QString kCandidates = QStringLiteral("select false as selectat, s.* from o_gen_doc_sursa(:data_doc, :tip_doc, "
                                           ":nr_doc, :tip_sursa) s");
const QString kFromSource = QStringLiteral(
    "select o_gen_generare_factce_din_avz_c(:data_sursa, :tip_sursa, :nr_sursa, :data_doc, :tip_doc, :nr_doc)");
const QString kFromRest = QStringLiteral(
    "select o_gen_factce_din_rest_doc_baza(:data_sursa, :tip_sursa, :nr_sursa, :data_doc, :tip_doc, :nr_doc)");
const QString kCancel = QStringLiteral("select o_gen_anulare_generare_factura(:data_doc, :tip_doc, :nr_doc)");

// The left join keeps the header row when the partner is not found; the p_ columns are then null.
// The prefix keeps them apart from the columns of d.*.
const QString kHeader =
    QStringLiteral("select d.*, p.cod_cci as p_cod_cci, p.adresa as p_adresa, p.localit as p_localit, p.tara as p_tara "
                   "from doc d left join partener p on p.partener = d.partener "
                   "where d.data_doc = :data_doc and d.tip_doc = :tip_doc and d.nr_doc = :nr_doc");
const QString kLines = QStringLiteral(
    "select p.*, o_doc_poz_val(p.cant, p.pret) as val, o_doc_poz_val_tva(p.cant, p.pret, p.proc_tva) as val_tva "
    "from doc_poz p where p.data_doc = :data_doc and p.tip_doc = :tip_doc and p.nr_doc = :nr_doc order by p.scv");
const QString kOwnCompany = QStringLiteral("select * from eu");
// This is an inner join: a partner without a country, or with one that is not in tara, gives no
// row at all.
const QString kCountry =
    QStringLiteral("select t.* from tara t join partener p on p.tara = t.tara where p.partener = :partener");
const QString kBank = QStringLiteral("select swift from banca where banca = :banca");
// Joins three lookups that share no key. Full outer joins on true keep whatever was found: if
// :banca_lui matches nothing while the other two give one row each, the result is one row with the
// banca_lui_ columns null. There is no row when none of the three finds anything, and two matches
// in one lookup would double the rows.
const QString kInvoiceHead = QStringLiteral(R"(
select m.banca as banca_mea_banca, m.swift as banca_mea_swift, m.cod_bic as banca_mea_cod_bic,
       l.banca as banca_lui_banca, l.swift as banca_lui_swift, l.cod_bic as banca_lui_cod_bic,
       t.tara as tara_lui_tara, t.den_tara as tara_lui_den_tara
  from (select banca, swift, cod_bic from banca where banca = :banca_mea) m
  full outer join (select banca, swift, cod_bic from banca where banca = :banca_lui) l on true
  full outer join (select t.tara, t.den_tara from tara t join partener p on p.tara = t.tara
                    where p.partener = :partener) t on true)");
// the value of a line: the rounding every total of the invoice uses (half to
// even), so the printed lines add up to the invoice's value
const QString kViewLinesHead = QStringLiteral(R"(
select p.*, a.cod_art, a.grupa_articol, a.grupa_articol as grupa_articol_tradus, a.nr_timbre_pe_serie,
       a.pret_amanunt, coalesce(nullif(l.articol_lang, ''), p.articol) as articol_tradus,
       o_doc_poz_val(p.cant, p.pret)::numeric(18,2) as val
  from doc_poz p
  left join articol a on a.articol = p.articol
  left join articol_lang l on l.articol = p.articol and l.lang = :plang
 where p.data_doc = :data_doc and p.tip_doc = :tip_doc and p.nr_doc = :nr_doc)");
// The ordering is appended to the shared select, which ends in :nr_doc; the leading line break
// keeps it separate from that parameter name. kViewLinesHead has to be defined above its two
// users, since such constants in one source file are initialised in order of definition.
const QString kViewLinesByScv = kViewLinesHead + QStringLiteral("\n order by p.scv");
const QString kViewLinesByGroup = kViewLinesHead + QStringLiteral("\n order by a.grupa_articol, a.cod_art, p.scv");
// An aggregate without group by returns one row even for an invoice without lines; coalesce then
// turns the null sums into 0.00.
const QString kViewLinesSum = QStringLiteral("select coalesce(sum(greutate_bruta), 0)::numeric(18,2) as gr_bruta, "
                                             "coalesce(sum(greutate_neta), 0)::numeric(18,2) as gr_neta from doc_poz "
                                             "where data_doc = :data_doc and tip_doc = :tip_doc and nr_doc = :nr_doc");

QIR_SQL_STATEMENT("invoices", "exportInvoice/candidates", kCandidates, "o_gen_doc_sursa")
QIR_SQL_STATEMENT("invoices", "exportInvoice/o_gen_generare_factce_din_avz_c", kFromSource,
                  "o_gen_generare_factce_din_avz_c")
QIR_SQL_STATEMENT("invoices", "exportInvoice/o_gen_factce_din_rest_doc_baza", kFromRest,
                  "o_gen_factce_din_rest_doc_baza")
QIR_SQL_STATEMENT("invoices", "exportInvoice/o_gen_anulare_generare_factura", kCancel, "o_gen_anulare_generare_factura")
QIR_SQL_STATEMENT("invoices", "exportInvoice/print/RvDSCDoc_ext", kHeader)
QIR_SQL_STATEMENT("invoices", "exportInvoice/print/RvDSCDoc_poz_ext", kLines)
QIR_SQL_STATEMENT("invoices", "exportInvoice/print/RvDSCEu_ext", kOwnCompany)
QIR_SQL_STATEMENT("invoices", "exportInvoice/print/RvDSCTara_ext", kCountry)
QIR_SQL_STATEMENT("invoices", "exportInvoice/print/RvDSCBanca_ext", kBank)
QIR_SQL_STATEMENT("invoices", "exportInvoice/print/RvDSC_AntetFactura", kInvoiceHead)
QIR_SQL_STATEMENT("invoices", "exportInvoice/print/RvDSCview_doc_poz_ext", kViewLinesByScv)
QIR_SQL_STATEMENT("invoices", "exportInvoice/print/RvDSCview_doc_poz_ext_grupa", kViewLinesByGroup)
QIR_SQL_STATEMENT("invoices", "exportInvoice/print/RvDSCview_doc_poz_sum_ext", kViewLinesSum)

Params sourceAndInvoice(const DocumentKey& s, const DocumentKey& k) {
    // The invoice keeps the ordinary key names and the source gets its own _sursa names, so
    // neither key overwrites the other. Both arguments have the same type, so swapping them would
    // compile and would reverse source and target.
    Params p = keyParams(k);
    p.set(QStringLiteral("data_sursa"), s.dataDoc);
    p.set(QStringLiteral("tip_sursa"), s.tipDoc);
    p.set(QStringLiteral("nr_sursa"), s.nrDoc);
    return p;
}
} // namespace

Result ExportInvoiceWork::candidates(const DocumentKey& invoice, const QString& tipSursa) {
    Params p = keyParams(invoice);
    p.set(QStringLiteral("tip_sursa"), tipSursa);
    return m_c.exec(kCandidates, p);
}

void ExportInvoiceWork::generateFromSource(const DocumentKey& source, const DocumentKey& invoice) {
    m_c.exec(kFromSource, sourceAndInvoice(source, invoice));
}

int ExportInvoiceWork::generateFromRest(const DocumentKey& base, const DocumentKey& invoice) {
    // The function's numeric result goes back to the caller, narrowed from 64 bits to int.
    return int(m_c.scalar(kFromRest, sourceAndInvoice(base, invoice)).asInt64());
}

int ExportInvoiceWork::cancelGeneration(const DocumentKey& invoice) {
    return int(m_c.scalar(kCancel, keyParams(invoice)).asInt64());
}

QString ExportInvoiceWork::headerSql() { return kHeader; }
QString ExportInvoiceWork::linesSql() { return kLines; }
QString ExportInvoiceWork::ownCompanySql() { return kOwnCompany; }
QString ExportInvoiceWork::partnerSql() { return AppService::sqlPartnerRow(); }
QString ExportInvoiceWork::countrySql() { return kCountry; }
QString ExportInvoiceWork::bankSql() { return kBank; }
QString ExportInvoiceWork::invoiceHeadSql() { return kInvoiceHead; }
// The two variants differ in order alone. By group, scv decides between lines with the same group
// and article code. Lines without a matching article have null in both columns and come last, as
// PostgreSQL puts nulls last in ascending order.
QString ExportInvoiceWork::viewLinesSql(bool byGroup) { return byGroup ? kViewLinesByGroup : kViewLinesByScv; }
QString ExportInvoiceWork::viewLinesSumSql() { return kViewLinesSum; }

} // namespace qir::invoices
