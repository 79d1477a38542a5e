#pragma once
// The statements of the partner card and its satellites that are not their
// grid queries: the fiscal-code look-ups, the VAT-at-collection status, the
// IBAN check, the delegates' passwords and the public entities. Each runs on
// the connection it is given (the one of the window's dataset, or the
// central database's for the lists read there).
#include "core/Value.h"
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace qir {

class Connection;
class Result;

class PartnerService {
public:
    explicit PartnerService(Connection& c) : m_c(c) {}

    // o_gen_is_valid_cui, s_este_cnp: whether the code passes its control digit.
    bool fiscalCodeValid(const QString& code);
    bool cnpValid(const QString& code);
    // Whether a partner has the fiscal code, with or without "RO".
    bool fiscalCodeExists(const QString& cui);
    // o_cui_atribut_fiscal: the fiscal attribute and the bare code of a typed code.
    QPair<Value, Value> fiscalAttribute(const QString& typed);
    // The own company's VAT at collection at its latest turnover change
    // (empty: the turnover table has no row).
    std::optional<bool> ownCashVat();
    // Whether the own company's turnover table has a row.
    bool turnoverRecorded();
    // o_partener_aplic_tva_la_incas_mf_qir: the partner's VAT at collection recorded.
    void applyCashVat(const Value& codCci);
    // o_verif_iban.
    bool ibanValid(const Value& iban);
    // o_anaf_json_orm: the register's answer staged and the partner inserted or updated.
    Result applyAnafAnswer(const QString& answer);
    // A delegate's password (null: none; the database keeps its hash).
    void setDelegatePassword(const Value& partener, const Value& nume, const Value& parola);
    bool delegateHasPassword(const Value& partener, const Value& nume);
    bool delegatePasswordOk(const Value& partener, const Value& nume, const QString& parola);
    // The public entities (on the central database), cif and publication date.
    Result publicEntities();
    // The partners whose fiscal code is among the entities (a JSON array of
    // {cif}) marked as budget-funded.
    void markBudgetFunded(const QString& entitiesJson);

private:
    Connection& m_c;
};

} // namespace qir
