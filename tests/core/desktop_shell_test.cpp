// The desktop shell starting a program with a file as its argument (the
// cash-register program started on its receipt file), and the argument
// list handed to the desktop's mail program.
#include "core/Shell.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qir;

namespace {

TEST(DesktopShellProgramTest, AProgramIsStartedWithThePathAsItsOneArgument) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("raspuns");
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    // the "cash-register program": writes the argument it got, and their count
    const QString program = dir.filePath("casa marcat.sh");
    QFile f(program);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" > '%1'\n").arg(fifo).toUtf8());
    f.close();
    ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    const int fd = ::open(fifo.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    const QString receipt = dir.filePath("date casa/casa.txt");
    DesktopShell sh;
    EXPECT_EQ(sh.execute("open", program, receipt), shell_answer::Success);
    // wait for the program's answer (at most 20 s)
    QByteArray got;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20000) <= 0) break;
        char buf[512];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break; // the writer closed
        got.append(buf, int(n));
        if (got.endsWith('\n')) break;
    }
    ::close(fd);
    EXPECT_EQ(QString::fromUtf8(got), "1|" + receipt + "\n");

    // a program that is not there
    EXPECT_EQ(sh.execute("open", dir.filePath("lipsa/program"), receipt), shell_answer::PathNotFound);
}

TEST(DesktopShellProgramTest, TheMailProgramGetsTheMessageAsArguments) {
    MailDraft m;
    m.subject = "Factura nr 12 din 02.11.2026";
    m.body = "Buna ziua";
    m.toAddress = "client@exemplu.ro";
    m.attachment = "/tmp/a b/FactCI_12_CLIENT.pdf";
    EXPECT_EQ(DesktopShell::mailCommand(m),
              QStringList({"xdg-email", "--utf8", "--subject", "Factura nr 12 din 02.11.2026", "--body", "Buna ziua",
                           "--attach", "/tmp/a b/FactCI_12_CLIENT.pdf", "client@exemplu.ro"}));
    EXPECT_EQ(DesktopShell::mailCommand(MailDraft{}), QStringList({"xdg-email", "--utf8"}));
}

} // namespace
