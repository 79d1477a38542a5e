#pragma once
// The copy of a validated printing-house order into the printing house's
// database.
//
// The chief editor's or the supervisor's validation stamps the order
// (`redactor_sef` / `supervisor` and the moment) and sends it to the
// printing house with o_comanda_tipografie_ins (41 inputs, nulls as nulls),
// all or nothing: the printing house's database is reached and the operator
// known there before anything changes; the stamp is written in a
// transaction of the main connection, the function runs in a transaction of
// the second one; the second commits only after everything succeeded, then
// the main one. Any failure leaves both databases as they were and comes
// back as the operator's text.
#include "core/Connection.h"
#include "production/tipografie/TipografieReguli.h"
#include <QDateTime>
#include <QString>

namespace qir {

struct RezultatTransferTipografie {
    bool ok = false;
    QString eroare; // the operator's text when not ok
};

class TransferComandaTipografie {
public:
    // `main`: the connection of the order (pgConn); `tipografie`: how to reach
    // the printing house's database (see setariBazaTipografie).
    TransferComandaTipografie(Connection& main, ConnectionSettings tipografie);

    // Stamps the order with the role's validation (only the chief editor and
    // the supervisor stamp; another role is refused) and copies it.
    RezultatTransferTipografie trimite(const QString& comInt, RolTipografie rol, const QString& emitent,
                                       const QDateTime& acum);

    // The statement sent to the printing house (tests).
    static const QString& sqlInsert();

private:
    Connection& m_main;
    ConnectionSettings m_tipografie;
};

} // namespace qir
