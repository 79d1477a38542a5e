#pragma once
// The statements of the partner list's report windows that are not their
// grid queries: the reporting currency and rate of the operator's report
// period, the client sheet, the legal-person correction and the export of
// partners with their bank accounts.
#include "core/Value.h"
#include <QDate>
#include <QString>
#include <QStringList>

namespace qir {

class Connection;
class Result;

class PartnerReportService {
public:
    explicit PartnerReportService(Connection& c) : m_c(c) {}

    // The operator's reporting currency and rate (data_list), by which the
    // open balances are revalued.
    void setReportingCurrency(const QString& moneda, const Value& curs);
    // o_fisa_client: the client sheet of the partner staged for this session; its row count.
    int fillClientSheet(const Value& partener);
    // o_corectare_da_nu_persoana_juridica: the partners to correct staged for this session.
    void fillLegalPersonCorrection(const QDate& from, const QDate& to);
    // The legal-person flag cleared for the partners, all in one transaction:
    // on an error nothing changes and `failed` names the partner it stopped at.
    void clearLegalPersonFlag(const QStringList& partners, QString* failed = nullptr);
    // The active partners with their bank accounts (one row per account).
    Result partnersWithBankAccounts();

private:
    Connection& m_c;
};

} // namespace qir
