/*
 * Prints a document to a PDF through the report service, attaches it to a draft and passes that to
 * the mail program, whose numeric answer mailAnswerText can turn into operator text.
 */
#include "app/services/DocumentMail.h"
#include "app/windows/FrmProcedures.h"
#include "core/Connection.h"
#include "core/Dialogs.h"
#include "core/Window.h"
#include "core/SqlCatalog.h"
#include <QDir>
#include <QFileInfo>

namespace qir {

namespace {
// Ordering by cod_cci picks the same company whose code AppService::ownFiscalCode returns.
const QString kOwnCompanyMail = QStringLiteral("select email_adr from eu order by cod_cci limit 1");
} // namespace

QIR_SQL_STATEMENT("app", "documentMail/ownCompanyMailAddress", kOwnCompanyMail)

QString mailAnswerText(int answer, const QString& file) {
    switch (answer) {
        case 0:
            return {};
        case 1:
            return QStringLiteral("e-Mail netransmis");
        case -1:
            return QStringLiteral("Nu a fost gasit nici un program de e-mail pe acest calculator; mesajul nu a fost "
                                  "trimis.") +
                   QLatin1Char('\n') + QStringLiteral("Fisierul PDF a fost salvat in: ") +
                   QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
        default:
            return QStringLiteral("Error sending mail (%1).").arg(answer);
    }
}

QString ownCompanyMailAddress(Connection& c) { return c.scalar(kOwnCompanyMail).asString().trimmed(); }

PrintedMail mailPrintedDocument(Session& s, const DocumentKey& k, const QString& tpl, const QString& fileName,
                                MailDraft draft) {
    PrintedMail out;
    {
        // The inner block ends the busy cursor before the mail program is called.
        BusyCursor busy;
        const QString failure =
            ensureFrmProcedures(s).printDocNume(k.dataDoc, k.tipDoc, k.nrDoc, false, tpl, fileName, {}, 0);
        if (!failure.isEmpty()) throw UserError(failure);
    }
    // This path must be built exactly as printDocNume names its file, otherwise the attachment
    // would point to nothing.
    out.attachment =
        QDir(TfrmProcedures::tempFolder()).filePath(TfrmProcedures::cleanFileName(fileName) + QStringLiteral(".pdf"));
    // The draft is a by-value copy, so the caller's own draft keeps its attachment unchanged.
    draft.attachment = out.attachment;
    out.answer = shell().composeMail(draft);
    return out;
}

} // namespace qir
