/*
 * Renders an order as a PDF, works out who must hear about it and mails the file. The report
 * template, the chief editor's address and the own fiscal code are read from the main connection;
 * the wording and the recipients come from mesajComandaTipografie. The PDF has to exist before the
 * mail step, because its path is passed on as the attachment. The result is filled in as the steps
 * pass, so an early return still tells how far things went.
 */
#include "production/tipografie/TipografieEmail.h"
#include "app/windows/FrmProcedures.h"
#include "app/services/MailUtilities.h"
#include "core/Connection.h"
#include "core/Dialogs.h"
#include "core/Params.h"
#include "core/Session.h"
#include "core/SqlCatalog.h"
#include <QDir>

namespace qir {

namespace {
// Ordering by raport before the limit makes the choice repeatable when several templates qualify.
const QString kOrderTemplate =
    QStringLiteral("select r_java_service from raport_tipizate where tipizat = 'ComTip' and not discontinued "
                   "and not da_nu_valuta and da_nu_r_java_service order by raport limit 1");
const QString kChiefEditorMail = QStringLiteral(
    "select em_email_adr from emitent where rol_win = 'Redactor Sef' and not discontinued order by emitent limit 1");
const QString kOwnFiscalCode = QStringLiteral("select cod_cci from eu limit 1");
QIR_SQL_STATEMENT("production", "tipografie/orderTemplate", kOrderTemplate)
QIR_SQL_STATEMENT("production", "tipografie/chiefEditorMail", kChiefEditorMail)
QIR_SQL_STATEMENT("production", "tipografie/ownFiscalCode", kOwnFiscalCode)
} // namespace

RezultatEmailTipografie trimiteEmailComandaTipografie(Session& s, RolTipografie rol, const ComandaPentruEmail& c) {
    RezultatEmailTipografie rez;
    Connection& pg = s.pgConn;
    const Value raportV = pg.scalar(kOrderTemplate);
    if (raportV.isNull()) throw UserError(QStringLiteral("Nu exista tipizat pentru ComTip"));
    const QString raport = raportV.asString();
    // The message body spells out this same "template - order.pdf" name on its own, so both must
    // change together: template T and order 15 give "T - 15.pdf".
    const QString numeFisier = raport + QStringLiteral(" - ") + c.comInt;
    // A non-empty return text is the failure; it becomes the UserError shown to the operator, and
    // no mail is tried.
    const QString err = ensureFrmProcedures(s).printRaportUnParam(c.comInt, raport, numeFisier, QString(), 0);
    if (!err.isEmpty()) throw UserError(err);
    rez.fisier = QDir(TfrmProcedures::tempFolder()).filePath(numeFisier + QStringLiteral(".pdf"));

    const QString emitent = s.profile().gEmitent;
    const MailSettings m = mailSettingsOf(pg, emitent);
    const QString sef = pg.scalar(kChiefEditorMail).asString();
    const QString codFiscal = pg.scalar(kOwnFiscalCode).asString();
    const MesajComandaTipografie msg =
        mesajComandaTipografie(rol, c.comInt, c.dataEmitere, c.titlu, raport, sef, m.user, c.validataDeRedactor,
                               listaDistributieTipografie(codFiscal));
    // With no message due the PDF is already made, so the result carries fisier while incercat
    // stays false.
    if (!msg.send) return rez;
    rez.incercat = true;
    rez.destinatari = msg.recipients;
    TfrmMailUtilities& mail = mailUtilities();
    mail.SendMail(m.host, m.port, m.secure, m.password, m.user, m.user, msg.recipients, msg.subject, msg.body,
                  rez.fisier);
    rez.trimis = mail.da_nu_transmis;
    // The server's lines are copied only after a failure; after a success jurnal stays empty.
    if (!rez.trimis) rez.jurnal = mail.emailServerMessage;
    return rez;
}

} // namespace qir
