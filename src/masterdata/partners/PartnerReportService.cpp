/*
 * Runs fixed SQL statements for reports over partners on the connection the service holds, each
 * text also registered in the SQL catalogue. Only the export hands rows back; the client sheet
 * gives a single number, and the other methods return nothing.
 */
#include "masterdata/partners/PartnerReportService.h"
#include "core/Connection.h"
#include "core/Params.h"
#include "core/Result.h"
#include "core/SqlCatalog.h"

namespace qir {

namespace {
using S = QString;
const QString kReportingCurrency = S("update data_list set moneda_raportare = :pmoneda, curs_raportare = :pcurs");
const QString kClientSheet = S("select o_fisa_client(:ppartener) as nr");
const QString kLegalPersonCorrection = S("select o_corectare_da_nu_persoana_juridica(:pdata_incep, :pdata_sf)");
const QString kClearLegalPerson = S("update partener set da_nu_persoana_juridica = false where partener = :partener");
// The left join keeps a partner without bank accounts as one row with null bank columns; a partner
// with two accounts comes out twice.
const QString kPartnersWithBanks = S("select p.*, b.banca, b.cont_banca, b.moneda from partener p "
                                     "left join partener_banca b on b.partener = p.partener "
                                     "where not p.discontinued order by p.partener, b.banca, b.moneda");

QIR_SQL_STATEMENT("masterdata", "partners/reportingCurrency", kReportingCurrency)
QIR_SQL_STATEMENT("masterdata", "partners/o_fisa_client", kClientSheet, "o_fisa_client")
QIR_SQL_STATEMENT("masterdata", "partners/o_corectare_da_nu_persoana_juridica", kLegalPersonCorrection,
                  "o_corectare_da_nu_persoana_juridica")
QIR_SQL_STATEMENT("masterdata", "partners/clearLegalPerson", kClearLegalPerson)
QIR_SQL_STATEMENT("masterdata", "partners/dsExport", kPartnersWithBanks)
} // namespace

void PartnerReportService::setReportingCurrency(const QString& moneda, const Value& curs) {
    m_c.exec(kReportingCurrency, {{S("pmoneda"), Value(moneda)}, {S("pcurs"), curs}});
}

int PartnerReportService::fillClientSheet(const Value& partener) {
    return m_c.exec(kClientSheet, {{S("ppartener"), partener}}).value(0, 0).asInt();
}

void PartnerReportService::fillLegalPersonCorrection(const QDate& from, const QDate& to) {
    Params p;
    // An invalid date, on either side, is sent as SQL null, and its meaning is left to the
    // database function.
    p.set(S("pdata_incep"), from.isValid() ? Value(from) : Value());
    p.set(S("pdata_sf"), to.isValid() ? Value(to) : Value());
    m_c.exec(kLegalPersonCorrection, p);
}

void PartnerReportService::clearLegalPersonFlag(const QStringList& partners, QString* failed) {
    Transaction t(m_c);
    for (const QString& p : partners) {
        // Noted before the update, so that when it throws the caller already has the partner: with
        // A, B, C and an error at B, `failed` is B and A's update is not committed.
        if (failed) *failed = p;
        m_c.exec(kClearLegalPerson, {{S("partener"), Value(p)}});
    }
    // `failed` is emptied only after this, so an error in the commit itself leaves the last
    // partner's name there.
    t.commit();
    if (failed) failed->clear();
}

Result PartnerReportService::partnersWithBankAccounts() { return m_c.exec(kPartnersWithBanks); }

} // namespace qir
