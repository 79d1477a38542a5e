#include "app/services/DocumentMail.h"
#include "app/windows/FrmProcedures.h"
#include "core/Connection.h"
#include "core/Dialogs.h"
#include "core/Window.h"
#include "core/SqlCatalog.h"
#include <QDir>

namespace qir {

namespace {
const QString kOwnCompanyMail = QStringLiteral("select email_adr from eu order by cod_cci limit 1");
} // namespace

QIR_SQL_STATEMENT("app", "documentMail/ownCompanyMailAddress", kOwnCompanyMail)

QString ownCompanyMailAddress(Connection& c) { return c.scalar(kOwnCompanyMail).asString().trimmed(); }

PrintedMail mailPrintedDocument(Session& s, const DocumentKey& k, const QString& tpl, const QString& fileName,
                                MailDraft draft) {
    PrintedMail out;
    {
        BusyCursor busy;
        const QString failure =
            ensureFrmProcedures(s).printDocNume(k.dataDoc, k.tipDoc, k.nrDoc, false, tpl, fileName, {}, 0);
        if (!failure.isEmpty()) throw UserError(failure);
    }
    out.attachment =
        QDir(TfrmProcedures::tempFolder()).filePath(TfrmProcedures::cleanFileName(fileName) + QStringLiteral(".pdf"));
    draft.attachment = out.attachment;
    out.answer = shell().composeMail(draft);
    return out;
}

} // namespace qir
