#pragma once
// A document printed by the report service and handed, as a PDF attachment,
// to the workstation's mail program (Shell::composeMail), which shows the
// message to the operator to send or discard: the delivery note's
// "ClientMail" and the order's proforma mail use it. The print is not
// marked as a listing and opens nothing; the mail program's answer is
// returned, not judged.
#include "core/DocumentKey.h"
#include "core/Shell.h"
#include <QString>

namespace qir {

class Connection;
class Session;

// The operator's text for the mail program's answer to a message with
// `file` attached: empty when it was handed over (0); "e-Mail netransmis"
// (1); without a mail program (-1), that none was found and where the file
// was saved, so that the operator can send it another way; any other
// answer, its code.
QString mailAnswerText(int answer, const QString& file);

// The own company's e-mail address (`eu.email_adr`; empty when none).
QString ownCompanyMailAddress(Connection& c);

struct PrintedMail {
    QString attachment; // the PDF written into the temporary folder
    int answer = -1; // the mail program's answer (0: handed over)
};

// `tpl` of the report service printed into the temporary folder under
// `fileName` (cleaned, ".pdf" appended as printDocNume does), then `draft`
// with that file attached handed to the mail program. A failure of the
// report service is raised with its text; no mail is composed then.
PrintedMail mailPrintedDocument(Session& s, const DocumentKey& k, const QString& tpl, const QString& fileName,
                                MailDraft draft);

} // namespace qir
