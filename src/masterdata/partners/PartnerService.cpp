/*
 * Puts the questions and updates about partners to the database and turns the answers into plain
 * C++ values. The checks themselves (control digits, IBAN, delegate passwords) are done by
 * database functions; the code here binds the parameters and reads the first row. The methods keep
 * no state between calls and open no transaction, so a caller that needs several of them to stand
 * or fall together must hold one on the same connection.
 */
#include "masterdata/partners/PartnerService.h"
#include "core/Connection.h"
#include "core/Params.h"
#include "core/Result.h"
#include "core/SqlCatalog.h"

namespace qir {

namespace {
using S = QString;
const QString kFiscalCodeValid = S("select * from o_gen_is_valid_cui(:p_cui) as cui_corect");
const QString kCnpValid = S("select * from s_este_cnp(:p_cui) as cnp_corect");
// The prefix is added on one side only, so the parameter should be the bare code: 123 finds both
// 123 and RO123, while RO123 would look for RO123 and RORO123 and miss a partner stored as 123.
const QString kFiscalCodeExists =
    S("select exists(select * from partener where cod_cci = :pcui or cod_cci = 'RO'||:pcui) as exista_partener");
const QString kFiscalAttribute = S("select * from o_cui_atribut_fiscal(:pcuiatributfiscal)");
// Picks the row with the latest change date. On an empty table max() is null, the comparison
// matches nothing and no row comes back, which ownCashVat() relies on.
const QString kOwnCashVat =
    S("select da_nu_tva_la_incasare from eu_cifra_afaceri "
      "where data_schimbare_plafon = (select max(data_schimbare_plafon) from eu_cifra_afaceri)");
const QString kTurnoverRows = S("select count(*) from eu_cifra_afaceri");
const QString kApplyCashVat = S("select * from o_partener_aplic_tva_la_incas_mf_qir(:pcodcci)");
const QString kIbanValid = S("select o_verif_iban(:piban)");
const QString kAnafAnswer = S("select * from o_anaf_json_orm(:praspunsanaf, :pinsupdpartener)");
const QString kSetDelegatePassword =
    S("update partener_delegat set parola = :pparola where partener = :ppartener and nume = :pnume");
const QString kDelegateHasPassword = S("select o_partener_delegat_are_parola(:ppartener, :pnume)");
const QString kDelegatePasswordOk = S("select o_partener_delegat_parola_ok(:ppartener, :pnume, :pparola)");
const QString kPublicEntities = S("select cif, data_publicare from anaf_entitati_publice order by cif");
// Only ever sets the flag: partners missing from the list keep theirs, and those already marked
// are not written again. A null flag is skipped too, because `not null` is not true in SQL. The
// codes are compared as exact text.
const QString kMarkBudgetFunded = S("update partener set da_nu_bugetar = true"
                                    " where not da_nu_bugetar and cod_cci in"
                                    "  (select cif from json_to_recordset(:pentitati::json) as ep(cif text))");

QIR_SQL_STATEMENT("masterdata", "partners/o_gen_is_valid_cui", kFiscalCodeValid, "o_gen_is_valid_cui")
QIR_SQL_STATEMENT("masterdata", "partners/s_este_cnp", kCnpValid, "s_este_cnp")
QIR_SQL_STATEMENT("masterdata", "partners/fiscalCodeExists", kFiscalCodeExists)
QIR_SQL_STATEMENT("masterdata", "partners/o_cui_atribut_fiscal", kFiscalAttribute, "o_cui_atribut_fiscal")
QIR_SQL_STATEMENT("masterdata", "partners/ownCashVat", kOwnCashVat)
QIR_SQL_STATEMENT("masterdata", "partners/turnoverRows", kTurnoverRows)
QIR_SQL_STATEMENT("masterdata", "partners/o_partener_aplic_tva_la_incas_mf_qir", kApplyCashVat,
                  "o_partener_aplic_tva_la_incas_mf_qir")
QIR_SQL_STATEMENT("masterdata", "partners/o_verif_iban", kIbanValid, "o_verif_iban")
QIR_SQL_STATEMENT("masterdata", "partners/o_anaf_json_orm", kAnafAnswer, "o_anaf_json_orm")
QIR_SQL_STATEMENT("masterdata", "partners/setDelegatePassword", kSetDelegatePassword)
QIR_SQL_STATEMENT("masterdata", "partners/o_partener_delegat_are_parola", kDelegateHasPassword,
                  "o_partener_delegat_are_parola")
QIR_SQL_STATEMENT("masterdata", "partners/o_partener_delegat_parola_ok", kDelegatePasswordOk,
                  "o_partener_delegat_parola_ok")
QIR_SQL_STATEMENT("masterdata", "partners/publicEntities", kPublicEntities)
QIR_SQL_STATEMENT("masterdata", "partners/markBudgetFunded", kMarkBudgetFunded)
} // namespace

bool PartnerService::fiscalCodeValid(const QString& code) {
    const Result r = m_c.exec(kFiscalCodeValid, {{S("p_cui"), Value(code)}});
    // An answer without rows counts as not valid, and the row count is tested first so that row 0
    // is not read from an empty result.
    return r.rowCount() > 0 && r.value(0, 0).asBool();
}

bool PartnerService::cnpValid(const QString& code) {
    const Result r = m_c.exec(kCnpValid, {{S("p_cui"), Value(code)}});
    return r.rowCount() > 0 && r.value(0, 0).asBool();
}

bool PartnerService::fiscalCodeExists(const QString& cui) {
    return m_c.scalar(kFiscalCodeExists, {{S("pcui"), Value(cui)}}).asBool();
}

QPair<Value, Value> PartnerService::fiscalAttribute(const QString& typed) {
    // Upper-cased before it is sent, so ro123 and RO123 get the same answer. The two columns are
    // read by name, which makes their order in the function's result irrelevant.
    const Result r = m_c.exec(kFiscalAttribute, {{S("pcuiatributfiscal"), Value(typed.toUpper())}});
    return {r.value(0, S("patributfiscal")), r.value(0, S("pcui"))};
}

std::optional<bool> PartnerService::ownCashVat() {
    const Result r = m_c.exec(kOwnCashVat);
    // No row is kept apart from false: the caller can tell a turnover table still to be filled
    // from a recorded "no".
    if (r.rowCount() == 0) return std::nullopt;
    return r.value(0, 0).asBool();
}

// count(*) without grouping gives exactly one row even for an empty table, so row 0 can be read
// without a check.
bool PartnerService::turnoverRecorded() { return m_c.exec(kTurnoverRows).value(0, 0).asInt64() != 0; }

void PartnerService::applyCashVat(const Value& codCci) { m_c.exec(kApplyCashVat, {{S("pcodcci"), codCci}}); }

bool PartnerService::ibanValid(const Value& iban) { return m_c.scalar(kIbanValid, {{S("piban"), iban}}).asBool(); }

Result PartnerService::applyAnafAnswer(const QString& answer) {
    // The flag is fixed to true, so every call made through here asks the function to write the
    // partner as well as read the answer.
    return m_c.exec(kAnafAnswer, {{S("praspunsanaf"), Value(answer)}, {S("pinsupdpartener"), Value(true)}});
}

void PartnerService::setDelegatePassword(const Value& partener, const Value& nume, const Value& parola) {
    // The row is found by partner and name together. When none matches, the update changes nothing
    // and no error is raised, so the caller gets no sign of it.
    m_c.exec(kSetDelegatePassword, {{S("pparola"), parola}, {S("ppartener"), partener}, {S("pnume"), nume}});
}

bool PartnerService::delegateHasPassword(const Value& partener, const Value& nume) {
    return m_c.scalar(kDelegateHasPassword, {{S("ppartener"), partener}, {S("pnume"), nume}}).asBool();
}

// The typed text goes to the database as a parameter and only a yes or no comes back; the stored
// value is not fetched.
bool PartnerService::delegatePasswordOk(const Value& partener, const Value& nume, const QString& parola) {
    return m_c
        .scalar(kDelegatePasswordOk, {{S("ppartener"), partener}, {S("pnume"), nume}, {S("pparola"), Value(parola)}})
        .asBool();
}

Result PartnerService::publicEntities() { return m_c.exec(kPublicEntities); }

void PartnerService::markBudgetFunded(const QString& entitiesJson) {
    m_c.exec(kMarkBudgetFunded, {{S("pentitati"), Value(entitiesJson)}});
}

} // namespace qir
