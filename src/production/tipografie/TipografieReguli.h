#pragma once
// The rules of the printing-house orders that do not need a window: the
// operator's role in the chain (editor, chief editor, supervisor), what each
// role may do with an order in each state of its validations, who gets the
// e-mail of a validation and what it says, and where the printing house's
// database is.
#include "core/Connection.h"
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace qir {

enum class RolTipografie { Redactor, RedactorSef, Supervisor, Altul };

// The role of `emitent.rol_win`: "Redactor", "Redactor Sef", "Supervisor",
// compared without regard to case; anything else is Altul.
RolTipografie rolTipografie(const QString& rolWin);
// The position of a text in a list, compared without regard to case; -1 when absent.
int pozitieInLista(const QStringList& list, const QString& text);
// The first day of a date's month.
QDate primaZiALunii(const QDate& d);

// The state of an order for the operator: whether it is his own (its
// `redactor` is the operator) and which validations it carries.
struct StareComandaTipografie {
    bool own = false;
    bool r = false; // data_validare_redactor
    bool s = false; // data_validare_redactor_sef
    bool p = false; // data_validare_supervisor
};

// What the operator may use on the order; an empty optional leaves the
// control as it was.
struct DrepturiComandaTipografie {
    std::optional<bool> validareRedactor, validareRedactorSef, validareSupervisor;
    std::optional<bool> cautareTitlu;
    bool dateReadOnly = true; // the print data
    std::optional<bool> antetInsert, antetDelete;
    bool antetReadOnly = false; // the header itself (roles outside the chain)
};
DrepturiComandaTipografie drepturiComandaTipografie(RolTipografie rol, const StareComandaTipografie& st);

enum class ValidareTipografie { Redactor, RedactorSef, Supervisor };
// Whether the role may validate the order at this step (its button is on).
bool poateValida(RolTipografie rol, const StareComandaTipografie& st, ValidareTipografie v);
// The refusal shown when it may not.
QString textValidareRefuzata(const QString& rolWin);

// The e-mail of a validation.
struct MesajComandaTipografie {
    QString subject, body, recipients;
    bool send = false; // false: nobody to write to
};
// `distributie`: the distribution list of the own company; `primulRedactorSef`:
// the first chief editor's address; `smtpUser`: the sender's mailbox.
MesajComandaTipografie mesajComandaTipografie(RolTipografie rol, const QString& comInt, const QDate& dataEmitere,
                                              const QString& titlu, const QString& raport,
                                              const QString& primulRedactorSef, const QString& smtpUser,
                                              bool validataDeRedactor, const QString& distributie);
// The distribution list by the own company's fiscal code (with or without "RO").
QString listaDistributieTipografie(const QString& codFiscal);

// The printing house's database: the main connection's server, port, user
// and password, the database of the setting QIR_TIPOGRAFIE_DB ("morvan" when unset).
ConnectionSettings setariBazaTipografie(const ConnectionSettings& main);

} // namespace qir
