#pragma once
// The statements of the own company's windows that are not their grid
// queries: the operators' passwords (log-in and e-mail, kept encrypted or
// hashed by the database) and the one row of the program's texts. Each runs
// on the connection it is given (the one of the window's dataset).
#include "core/Value.h"
#include <QList>
#include <QPair>
#include <QString>

namespace qir {

class Connection;

class CompanyService {
public:
    explicit CompanyService(Connection& c) : m_c(c) {}

    // o_emitent_seteaza_parola: the operator's log-in password.
    void setPassword(const QString& emitent, const QString& parola);
    // o_emitent_seteaza_parola_email / o_emitent_parola_email: the operator's
    // e-mail password, encrypted with the deployment's key.
    void setEmailPassword(const QString& emitent, const QString& parola, const QString& key);
    QString emailPassword(const QString& emitent, const QString& key);
    // The own company's fiscal code (eu.cod_cci; empty when none).
    QString ownFiscalCode();
    // The texts of config_qir (column, text), written in one transaction;
    // false when the settings row is missing.
    bool saveConfigTexts(const QList<QPair<QString, QString>>& texts);

private:
    Connection& m_c;
};

} // namespace qir
