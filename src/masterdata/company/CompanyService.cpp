/*
 * Sends the database statements of the own company's windows over the connection given at
 * construction. Password work is done by database functions called with bound values, and the
 * fiscal code is a single-value read. The settings texts are saved by an update whose text is put
 * together at run time from the column names passed in; that is the one call here that opens a
 * transaction.
 */
#include "masterdata/company/CompanyService.h"
#include "core/Connection.h"
#include "core/Params.h"
#include "core/Result.h"
#include "core/SqlCatalog.h"
#include <QStringList>

namespace qir {

namespace {
using S = QString;
const QString kSetPassword = S("select o_emitent_seteaza_parola(:pemitent, :pparola)");
const QString kSetEmailPassword = S("select o_emitent_seteaza_parola_email(:pemitent, :pparola, :pcheie)");
const QString kEmailPassword = S("select o_emitent_parola_email(:pemitent, :pcheie)");
// Should `eu` hold several rows, the one with the lowest `eu` value is taken, so the answer stays
// the same from call to call.
const QString kOwnFiscalCode = S("select cod_cci from eu order by eu limit 1");

QIR_SQL_STATEMENT("masterdata", "company/o_emitent_seteaza_parola", kSetPassword, "o_emitent_seteaza_parola")
QIR_SQL_STATEMENT("masterdata", "company/o_emitent_seteaza_parola_email", kSetEmailPassword,
                  "o_emitent_seteaza_parola_email")
QIR_SQL_STATEMENT("masterdata", "company/o_emitent_parola_email", kEmailPassword, "o_emitent_parola_email")
QIR_SQL_STATEMENT("masterdata", "company/ownFiscalCode", kOwnFiscalCode)
} // namespace

void CompanyService::setPassword(const QString& emitent, const QString& parola) {
    m_c.exec(kSetPassword, {{S("pemitent"), Value(emitent)}, {S("pparola"), Value(parola)}});
}

void CompanyService::setEmailPassword(const QString& emitent, const QString& parola, const QString& key) {
    m_c.exec(kSetEmailPassword,
             {{S("pemitent"), Value(emitent)}, {S("pparola"), Value(parola)}, {S("pcheie"), Value(key)}});
}

QString CompanyService::emailPassword(const QString& emitent, const QString& key) {
    return m_c.scalar(kEmailPassword, {{S("pemitent"), Value(emitent)}, {S("pcheie"), Value(key)}}).asString();
}

QString CompanyService::ownFiscalCode() { return m_c.scalar(kOwnFiscalCode).asString(); }

bool CompanyService::saveConfigTexts(const QList<QPair<QString, QString>>& texts) {
    // The settings table has a single row and no key of its own; the
    // columns are the window's text fields, quoted.
    Params p;
    QStringList sets;
    // Each pair gives one assignment: for `text_body_mail_op_pl`, the quoted column, then ` =
    // :text_body_mail_op_pl`. The name becomes part of the SQL and also the parameter's name, so
    // it must be a plain column name; the text itself is bound. The list must not be empty, or
    // `set` would have nothing after it.
    for (const auto& [field, text] : texts) {
        sets << quoteIdent(field) + S(" = :") + field;
        p.set(field, Value(text));
    }
    Transaction t(m_c);
    // The update has no `where`, so the count is the number of rows in the table. Any count but 1
    // returns before the commit.
    if (m_c.execCommand(S("update config_qir set ") + sets.join(S(", ")), p) != 1) return false;
    t.commit();
    return true;
}

} // namespace qir
