#pragma once
// Handing a file to the desktop: show it in the default viewer or print it
// on the default printer.
//
// Answers follow the desktop-shell convention the windows already map to
// texts: a value above 32 is success, anything else is one of the error
// codes below. Tests replace the service with a fake (setInstance) so that
// no viewer opens and nothing is printed.
#include <QString>
#include <QStringList>

namespace qir {

namespace shell_answer {
inline constexpr int OutOfResources = 0;
inline constexpr int FileNotFound = 2;
inline constexpr int PathNotFound = 3;
inline constexpr int AccessDenied = 5;
inline constexpr int OutOfMemory = 8;
inline constexpr int BadFormat = 11;
inline constexpr int Share = 26;
inline constexpr int AssociationIncomplete = 27;
inline constexpr int DdeTimeout = 28;
inline constexpr int DdeFail = 29;
inline constexpr int DdeBusy = 30;
inline constexpr int NoAssociation = 31;
inline constexpr int DllNotFound = 32;
inline constexpr int Success = 42; // any value above 32
} // namespace shell_answer

// A message handed to the workstation's mail program, which shows it to the
// operator to edit and send.
struct MailDraft {
    QString subject, body;
    QString toAddress, toName; // empty address: no recipient
    QString fromAddress, fromName; // empty address: the mail program's own
    QString attachment; // a file path, or empty
};

class Shell {
public:
    virtual ~Shell() = default;
    // Verb "open" / "Open" / empty: the default viewer, or, for a program,
    // the program started with `parameters` as its argument; "Print" / "print":
    // the default printer. `parameters` are the verb's extra arguments
    // ("27 &l1S" asks for two-sided printing). Returns the shell's answer.
    virtual int execute(const QString& verb, const QString& file, const QString& parameters = {}) = 0;

    // Hands `m` to the desktop's mail program; 0 when handed over, -1 when
    // there is no mail program (the base class has none).
    virtual int composeMail(const MailDraft& m) {
        (void)m;
        return -1;
    }

    static Shell& instance();
    // Replaces the service (tests); nullptr restores the desktop shell.
    static void setInstance(Shell* s);
};

inline Shell& shell() { return Shell::instance(); }

// The desktop implementation: the viewer through the desktop services
// (xdg-open on Linux), printing through the system's print service (`lp`,
// started with an argument list, never through a command shell).
class DesktopShell : public Shell {
public:
    int execute(const QString& verb, const QString& file, const QString& parameters) override;
    // Through xdg-email (an argument list, never a command shell).
    int composeMail(const MailDraft& m) override;
    static QStringList mailCommand(const MailDraft& m);
    // The program and arguments used to print (exposed for tests).
    static QStringList printCommand(const QString& file, const QString& parameters);
    // Milliseconds to wait for the print service to take the job.
    int printWaitMs = 60000;
};

// The operator's text for a shell answer: the fixed message of an error
// code, or empty for success and for codes without a message.
QString shellAnswerText(int answer);
// The same for a file the program wrote and handed over (a local print, an
// exported XML): the text also says where the file is, so that the operator
// can open it another way.
QString shellAnswerText(int answer, const QString& file);
// The shorter texts with which the lists' "Deschide" (and the cards' open
// buttons) report a failed open; empty for success and for other codes.
QString shellOpenAnswerText(int answer);

} // namespace qir
