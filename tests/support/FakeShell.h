#pragma once
// Shell for tests: records every file handed to it (with the file's bytes
// at that moment) and answers from a queue, so no viewer opens and nothing
// is printed.
#include "core/Shell.h"
#include <QFile>
#include <QList>

namespace qir::test {

class FakeShell : public Shell {
public:
    FakeShell() { Shell::setInstance(this); }
    ~FakeShell() override { Shell::setInstance(nullptr); }

    struct Call {
        QString verb, file, parameters;
        QByteArray content; // the file's bytes when it was handed over (empty if unreadable)
    };
    QList<Call> calls;
    QList<int> answers; // answers in order; then `defaultAnswer`
    int defaultAnswer = shell_answer::Success;

    int execute(const QString& verb, const QString& file, const QString& parameters) override {
        Call c{verb, file, parameters, {}};
        QFile f(file);
        if (f.open(QIODevice::ReadOnly)) c.content = f.readAll();
        calls << c;
        return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
    }

    // Messages handed to the mail program, with the attachment's bytes then,
    // answered with `mailAnswer` (0: handed over; -1: no mail program).
    struct Mail {
        MailDraft draft;
        QByteArray attachment;
    };
    QList<Mail> mails;
    int mailAnswer = 0;
    int composeMail(const MailDraft& m) override {
        Mail x{m, {}};
        QFile f(m.attachment);
        if (f.open(QIODevice::ReadOnly)) x.attachment = f.readAll();
        mails << x;
        return mailAnswer;
    }
};

} // namespace qir::test
