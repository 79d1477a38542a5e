// "ClientMail" of the delivery note: the printed note as a PDF attachment in
// the workstation's mail program, addressed to the note's partner.
#include "app/services/DocumentMail.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "delivery/DeliveryService.h"
#include "delivery/FrmAVZ_C.h"
#include <QComboBox>

namespace qir {

void TfrmAVZ_C_::clientMail() {
    if (!hasDocument()) return;
    const Dataset& h = header();
    if (h.isNull(QStringLiteral("data_listare"))) {
        dialogs().message(QStringLiteral("Avizul trebuie listat inainte de a fi transmis prin e-mail"));
        return;
    }
    if (delivery::stockCheckBeforePrint(conn()) && !h.asBool(QStringLiteral("da_nu_scazut_total_stoc")))
        throw UserError(QStringLiteral("Avizul nu este operat in stoc ! Nu se poate lista."));
    Dataset& p = dsPartener();
    p.close();
    p.setParam(QStringLiteral("partener"), h.value(QStringLiteral("partener")));
    p.setParam(QStringLiteral("partener_punct_lucru"), h.value(QStringLiteral("partener_punct_lucru")));
    p.open();
    const DocumentKey k = key();
    const QString partener = h.asString(QStringLiteral("partener"));
    QString word = partener;
    word.remove(QLatin1Char(' '));
    word = word.left(6).trimmed().toUpper();
    // the report step appends ".pdf" once more: the file is AVZC_<nr>_<word>.pdf.pdf
    const QString file = QStringLiteral("AVZC_") + k.nrDoc + QLatin1Char('_') + word + QStringLiteral(".pdf");
    const QString date = k.dataDoc.toString(QStringLiteral("dd.MM.yyyy"));
    MailDraft m;
    m.subject = QStringLiteral("Avizul nr ") + k.nrDoc + QStringLiteral(" din ") + date;
    m.body = QStringLiteral("Am trimis Avizul nr ") + k.nrDoc + QStringLiteral(" din ") + date;
    m.fromName = profile().gEmitent;
    m.fromAddress = ownCompanyMailAddress(conn());
    m.toName = p.isEmpty() ? partener : p.asString(QStringLiteral("partener"));
    m.toAddress = p.isEmpty() ? QString() : p.asString(QStringLiteral("email_adr")).trimmed();
    const QString tpl = templateList() ? templateList()->currentText() : QString();
    // the mail program's answer is not examined, except that there is none
    const PrintedMail sent = mailPrintedDocument(session(), k, tpl, file, m);
    if (sent.answer == -1) dialogs().message(mailAnswerText(sent.answer, sent.attachment), MessageKind::Error);
}

} // namespace qir
