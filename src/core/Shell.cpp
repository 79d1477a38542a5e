/*
 * Hands files and mail drafts to desktop programs and maps numeric answers to messages. execute()
 * starts a program, opens a document with its default application or prints it through lp.
 * printCommand and mailCommand only build argument lists with the program in first place;
 * execute() and composeMail() take it off before starting the process. Callers reach the shell
 * through instance(), which setInstance() can redirect to another implementation.
 */
#include "core/Shell.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace qir {

namespace {
// Not owned: whoever sets an override must keep it alive, and call setInstance(nullptr) before
// destroying it to bring the desktop shell back.
Shell* g_override = nullptr;
}

Shell& Shell::instance() {
    static DesktopShell desktop;
    return g_override ? *g_override : desktop;
}

void Shell::setInstance(Shell* s) { g_override = s; }

QStringList DesktopShell::printCommand(const QString& file, const QString& parameters) {
    QStringList cmd{QStringLiteral("lp")};
    // "27 &l1S" is the printer-language escape for two-sided printing.
    if (parameters.contains(QLatin1String("&l1S")))
        cmd << QStringLiteral("-o") << QStringLiteral("sides=two-sided-long-edge");
    // The `--` ends the options, so a file name that begins with a dash is not read as one.
    cmd << QStringLiteral("--") << file;
    return cmd;
}

int DesktopShell::execute(const QString& verb, const QString& file, const QString& parameters) {
    using namespace shell_answer;
    const QString v0 = verb.toLower();
    // Only an executable file is started here. Anything else, such as a document, falls through to
    // the checks below and is opened by its default application.
    if (v0.isEmpty() || v0 == QLatin1String("open")) {
        // a program (a path, or a name found on the PATH) is started with the
        // parameters as its one argument (a file path may hold blanks)
        QString program = file;
        // The PATH is searched only for a bare name that does not exist in the current directory.
        // If nothing is found, `program` is empty and the start is skipped.
        if (!file.contains(QLatin1Char('/')) && !QFileInfo::exists(file))
            program = QStandardPaths::findExecutable(file);
        const QFileInfo pi(program);
        if (!program.isEmpty() && pi.isFile() && pi.isExecutable()) {
            const QStringList args = parameters.isEmpty() ? QStringList() : QStringList{parameters};
            return QProcess::startDetached(pi.absoluteFilePath(), args) ? Success : NoAssociation;
        }
    }
    const QFileInfo fi(file);
    // The folder is tested before the file, so a missing folder is not reported as a missing file.
    // These tests also precede the verb, so an unknown verb on a missing file answers
    // FileNotFound.
    if (!fi.absoluteDir().exists()) return PathNotFound;
    if (!fi.exists()) return FileNotFound;
    if (!fi.isReadable()) return AccessDenied;

    const QString v = verb.toLower();
    if (v.isEmpty() || v == QLatin1String("open")) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(fi.absoluteFilePath())) ? Success : NoAssociation;
    }
    if (v == QLatin1String("print")) {
        QStringList cmd = printCommand(fi.absoluteFilePath(), parameters);
        const QString program = cmd.takeFirst();
        QProcess p;
        p.start(program, cmd);
        // Printing blocks the caller, for up to ten seconds until lp starts and then for up to
        // printWaitMs until it ends. lp ends once the job is queued, so Success does not mean that
        // the pages are out.
        if (!p.waitForStarted(10000)) return NoAssociation;
        if (!p.waitForFinished(printWaitMs)) {
            p.kill();
            // Gives the killed process a moment to end, since QProcess should not be destroyed
            // while its process is running.
            p.waitForFinished(1000);
            return DdeTimeout;
        }
        // The exit code means something only after a normal exit, so the status is tested first.
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return NoAssociation;
        return Success;
    }
    // No application offers this verb for the file.
    return NoAssociation;
}

QStringList DesktopShell::mailCommand(const MailDraft& m) {
    QStringList cmd{QStringLiteral("xdg-email"), QStringLiteral("--utf8")};
    if (!m.subject.isEmpty()) cmd << QStringLiteral("--subject") << m.subject;
    if (!m.body.isEmpty()) cmd << QStringLiteral("--body") << m.body;
    // The path is made absolute because the mail program may run in another working directory.
    if (!m.attachment.isEmpty()) cmd << QStringLiteral("--attach") << QFileInfo(m.attachment).absoluteFilePath();
    // xdg-email takes the recipient as an address only (the sender is the
    // mail program's own account)
    if (!m.toAddress.isEmpty()) cmd << m.toAddress;
    return cmd;
}

int DesktopShell::composeMail(const MailDraft& m) {
    QStringList cmd = mailCommand(m);
    const QString program = cmd.takeFirst();
    // 0 says only that xdg-email was started; whether the user sends the message is not known
    // here.
    return QProcess::startDetached(program, cmd) ? 0 : -1;
}

// An answer without a case gives an empty string, which the overload with a file relies on.
QString shellAnswerText(int answer) {
    switch (answer) {
        case 0:
            return QStringLiteral("Insuficienta memorie sau insuficiente resurse pentru executarea operatiei");
        case 2:
            return QStringLiteral("Fisierul solicitat nu a fost transmis sau nu a fost salvat pe hard sau");
        case 3:
            return QStringLiteral("Calea specificata pentru a gasi fisierul nu exista");
        case 5:
            return QStringLiteral("Accesul la fisier nu este permis");
        case 8:
            return QStringLiteral("Memorie insuficienta pentru completarea operatiei solicitate");
        case 11:
            return QStringLiteral("Executabilul asociat tipului de raport solicitat nu exista");
        case 26:
            return QStringLiteral("Fisierul nu este partajabil intre aplicatii sau utilizatori");
        case 27:
            return QStringLiteral("Asocierea intre fisier si utilitarul ce il deschide este eronata sau incompleta");
        case 28:
            return QStringLiteral("Tranzactia DDE esuata pentru ca timpul in care trebuia sa se desfasoare a expirat");
        case 29:
            return QStringLiteral("Tranzactia DDE a esuat.");
        case 30:
            return QStringLiteral(
                "Tranzactia DDE nu poate fi completata sau este in curs de desfasurare o alta tranzactie");
        case 31:
            return QStringLiteral("Nu exista nici o aplicatie asociata acestui tip de fisier") + QLatin1Char('\r') +
                   QStringLiteral(
                       "Aceasta eroare poate aparea si daca incercati sa tipariti un fisier ce nu este tiparibil");
        case 32:
            return QStringLiteral("DLL-ul asociat utilitarului nu exista");
        default:
            return {};
    }
}

QString shellAnswerText(int answer, const QString& file) {
    const QString text = shellAnswerText(answer);
    // An empty text is returned as it is, without the line about the saved file, so callers can
    // still take it as "no message".
    if (text.isEmpty() || file.isEmpty()) return text;
    return text + QLatin1Char('\n') + QStringLiteral("Fisierul a fost salvat in: ") +
           QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
}

// Covers fewer answers than shellAnswerText: 11, 28, 29, 30 and 32 have no message here and give
// an empty string.
QString shellOpenAnswerText(int answer) {
    switch (answer) {
        case 0:
            return QStringLiteral("Insuficienta memorie sau resurse system!");
        case 2:
            return QStringLiteral("Fisier Inexistent!");
        case 3:
            return QStringLiteral("Director Inexistent!");
        case 5:
            return QStringLiteral("Nu aveti acces asupra fisierului!");
        case 8:
            return QStringLiteral("Insuficienta memorie!");
        case 26:
            return QStringLiteral("Sharing violation!");
        case 27:
            return QStringLiteral("Aplicatie asocitata in mod eronat!");
        case 31:
            return QStringLiteral("Nu exista nici o alplicatie asociata acestui tip de fisier!");
        default:
            return {};
    }
}

} // namespace qir
