#pragma once
// The e-mail of a validated printing-house order: the order rendered as a
// PDF by the report server (the first active template of kind ComTip), sent
// through the operator's outgoing mail server to the people its role
// writes to (see mesajComandaTipografie).
#include "production/tipografie/TipografieReguli.h"
#include <QDate>
#include <QString>
#include <QStringList>

namespace qir {

class Session;

struct ComandaPentruEmail {
    QString comInt;
    QDate dataEmitere;
    QString titlu;
    bool validataDeRedactor = false;
};

struct RezultatEmailTipografie {
    bool incercat = false; // a message was due and sent to the server
    bool trimis = false; // the server accepted it
    QString destinatari;
    QString fisier; // the PDF attached
    QStringList jurnal; // the server's lines after a failure
};

// Raises UserError when there is no template or the report server fails.
RezultatEmailTipografie trimiteEmailComandaTipografie(Session& s, RolTipografie rol, const ComandaPentruEmail& c);

} // namespace qir
