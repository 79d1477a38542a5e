// The print operations of the procedures object against the fake report
// server and a fake shell: files written, names cleaned, copies, verbs,
// shell answers turned into texts, failures that stop before the file.
#include "app/windows/FrmProcedures.h"
#include "support/TestSession.h"
#include "core/Dialogs.h"
#include "core/Shell.h"
#include "support/FakeDialogs.h"
#include "support/FakeReportServer.h"
#include "support/FakeShell.h"

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QNetworkProxy>
#include <QPushButton>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace qir;
using qir::test::FakeReportServer;
using qir::test::FakeShell;
using qir::test::XmlNode;

namespace {

// A file that cannot be opened and an empty file both give an empty array, so a test that expects
// an empty file must check separately that the file exists.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test gets its own temporary folder, report server, shell and dialogs, with the "Temp"
// variable and the session's profile pointed at them. The members are built before SetUp runs, so
// procs already exists when the profile is filled in; the tests rely on it reading the server
// address, database and operator at the time of a call.
class ProceduresPrintTest : public ::testing::Test {
protected:
    test::TestSession ts; // first: outlives the windows
    void SetUp() override {
        // The fake server is reached over HTTP, so a proxy configured on the machine must not come
        // between. The setting holds for the whole process.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        ASSERT_TRUE(temp.isValid());
        // qgetenv gives an empty value both for an unset variable and for one set to nothing. The
        // flag keeps the two apart, so that TearDown can put back exactly what was there.
        m_hadTemp = qEnvironmentVariableIsSet("Temp");
        m_oldTemp = qgetenv("Temp");
        qputenv("Temp", temp.path().toUtf8());
        ts.profile().gJasProtocol = "http";
        ts.profile().gJasIp = server.hostPort();
        ts.profile().gBazaDate = "qir_demo";
        ts.profile().gEmitent = "ANA";
        ts.session.setOperatorPassword("pw");
    }
    void TearDown() override {
        if (m_hadTemp)
            qputenv("Temp", m_oldTemp);
        else
            qunsetenv("Temp");
    }
    QString inTemp(const QString& name) const { return QDir(temp.path()).filePath(name); }
    // Looks into the latest request only, so at least one must have been sent. The result is null
    // when the request has no operation or the operation lacks the element; callers assert on it
    // before reading.
    const XmlNode* params(const QString& element) const {
        const XmlNode* op = server.requests.last().operation();
        return op ? op->child(element) : nullptr;
    }

    QTemporaryDir temp;
    FakeReportServer server;
    FakeShell shellFake;
    qir::test::FakeDialogs dialogsFake;
    // Declared after the fakes and therefore destroyed before them, so the server, shell and
    // dialogs still exist while the object goes away.
    TfrmProcedures procs{ts.session};

private:
    bool m_hadTemp = false;
    QByteArray m_oldTemp;
};

} // namespace

TEST_F(ProceduresPrintTest, PrintDocWritesThePdfUnchangedAndOpensItOnce) {
    // An empty result means that there is nothing to tell the operator; a shell answer that has a
    // text would come back here instead.
    const QString result = procs.printDoc(QDate(2024, 5, 17), "FactCI", "FC 100", true, "FactCI_std");
    EXPECT_EQ(result, "");
    EXPECT_EQ(readFile(inTemp("rpt.pdf")), server.pdf);
    ASSERT_EQ(shellFake.calls.size(), 1);
    EXPECT_EQ(shellFake.calls[0].verb, "open");
    // Canonical paths are compared because the temporary folder may be reached through a symbolic
    // link. They are empty for a file that does not exist, so the content check above has to come
    // first for this one to mean something.
    EXPECT_EQ(QFileInfo(shellFake.calls[0].file).canonicalFilePath(), QFileInfo(inTemp("rpt.pdf")).canonicalFilePath());
    EXPECT_EQ(shellFake.calls[0].content, server.pdf) << "the file is complete when handed over";
    EXPECT_EQ(shellFake.calls[0].parameters, "");

    const XmlNode* op = server.requests.last().operation();
    ASSERT_TRUE(op);
    EXPECT_EQ(op->name, "printDoc");
    const XmlNode* ap = op->child("accessPoint");
    ASSERT_TRUE(ap);
    // The access data comes from two places: database and user from the profile, the password from
    // the session, as SetUp stored them.
    EXPECT_EQ(ap->childText("dataBase"), "qir_demo");
    EXPECT_EQ(ap->childText("user"), "ANA");
    EXPECT_EQ(ap->childText("password"), "pw");
    EXPECT_EQ(ap->childText("fileType"), "pdf");
    EXPECT_EQ(ap->childText("reportName"), "FactCI_std");
    const XmlNode* p = params("paramsCall");
    ASSERT_TRUE(p);
    // The calendar day is sent as it stands, with midnight and a "Z" and no shift by the local
    // time zone: 17 May 2024 must not turn into 16 May.
    EXPECT_EQ(p->childText("dataDoc"), "2024-05-17T00:00:00.000Z");
    EXPECT_EQ(p->childText("tipDoc"), "FactCI");
    EXPECT_EQ(p->childText("nrDoc"), "FC 100");
    EXPECT_EQ(p->childText("marcheazaListare"), "true");
}

// Which request each operation sends: element, members, date and hour.
TEST_F(ProceduresPrintTest, EachOperationSendsItsParametersAndDates) {
    // A month and a day of one digit, so that the expected texts also show the padding with zeros.
    const QDate d(2024, 1, 9);
    struct Case {
        QString name;
        std::function<void()> run;
        QString op, element;
        QStringList members;
        QString dateMember, date;
    };
    // Three methods share the request "printDoc" and differ in the hour: printDocNume sends noon,
    // while printDoc and printDocNumeDuplex send midnight. An empty dateMember marks an operation
    // without a date. The lambdas hold d and the fixture by reference, so they may only run inside
    // this test.
    const QList<Case> cases{
        {"printDoc",
         [&] { procs.printDoc(d, "AVZ_C", "7", false, "r"); },
         "printDoc",
         "paramsCall",
         {"dataDoc", "marcheazaListare", "nrDoc", "tipDoc"},
         "dataDoc",
         "2024-01-09T00:00:00.000Z"},
        {"printDocNume",
         [&] { procs.printDocNume(d, "AVZ_C", "7", false, "r", "a", "open", 1); },
         "printDoc",
         "paramsCall",
         {"dataDoc", "marcheazaListare", "nrDoc", "tipDoc"},
         "dataDoc",
         "2024-01-09T12:00:00.000Z"},
        {"printDocNumeDuplex",
         [&] { procs.printDocNumeDuplex(d, "AVZ_C", "7", false, "r", "a", "open", 1); },
         "printDoc",
         "paramsCall",
         {"dataDoc", "marcheazaListare", "nrDoc", "tipDoc"},
         "dataDoc",
         "2024-01-09T00:00:00.000Z"},
        {"printFoaieParcurs",
         [&] { procs.printFoaieParcurs(d, "FP1", "r"); },
         "printFoaieParcurs",
         "parametersClass",
         {"dataDoc", "nrDoc"},
         "dataDoc",
         "2024-01-09T12:00:00.000Z"},
        {"printDocFaraTip",
         [&] { procs.printDocFaraTip(d, "X1", "r"); },
         "printDocFaraTip",
         "parametersClass",
         {"dataDoc", "nrDoc"},
         "dataDoc",
         "2024-01-09T12:00:00.000Z"},
        {"printRaportUnParam",
         [&] { procs.printRaportUnParam("N1", "r", "un", "open", 1); },
         "printRaportUnParam",
         "parametersClass",
         {"nrDoc"},
         "",
         ""},
        {"printConfInstPlata",
         [&] { procs.printConfInstPlata(d, "Lista", "ACME", "x = 1", "r", "conf", "open", 1); },
         "printConfInstPlata",
         "paramsCall",
         {"dataList", "numeLista", "partener"},
         "dataList",
         "2024-01-09T00:00:00.000Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Counting from here proves that a call sends exactly one request, and that the checks
        // below read this case's request and not the one left by the previous case.
        const int before = server.requests.size();
        c.run();
        ASSERT_EQ(server.requests.size(), before + 1);
        const XmlNode* op = server.requests.last().operation();
        ASSERT_TRUE(op);
        EXPECT_EQ(op->name, c.op);
        const XmlNode* p = op->child(c.element);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->childNames(), c.members);
        if (!c.dateMember.isEmpty()) EXPECT_EQ(p->childText(c.dateMember), c.date);
    }
    // the pWhere of printConfInstPlata travels nowhere
    EXPECT_FALSE(server.requests.last().body.contains("x = 1"));

    // The three pairs of dates go, in the order of the arguments, to dataIncep/dataSf,
    // dataIncepFin/dataSfFin and dataIncepBal/dataSfBal. Each pair has a year of its own, so two
    // swapped pairs would be noticed.
    procs.printRaportDataList(QDate(2024, 1, 1), QDate(2024, 1, 31), QDate(2023, 1, 1), QDate(2023, 12, 31),
                              QDate(2022, 1, 1), QDate(2022, 12, 31), "EUR", 4.97, "Titlu", "w = 2", "r", "lista",
                              "open", 1);
    const XmlNode* p = params("paramDataList");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->childNames(),
              QStringList({"cursRaportare", "dataIncep", "dataIncepBal", "dataIncepFin", "dataSf", "dataSfBal",
                           "dataSfFin", "monedaRaportare", "titluRaport", "whereClause"}));
    EXPECT_EQ(p->childText("dataIncep"), "2024-01-01T12:00:00.000Z");
    EXPECT_EQ(p->childText("dataSf"), "2024-01-31T12:00:00.000Z");
    EXPECT_EQ(p->childText("dataIncepFin"), "2023-01-01T12:00:00.000Z");
    EXPECT_EQ(p->childText("dataSfFin"), "2023-12-31T12:00:00.000Z");
    EXPECT_EQ(p->childText("dataIncepBal"), "2022-01-01T12:00:00.000Z");
    EXPECT_EQ(p->childText("dataSfBal"), "2022-12-31T12:00:00.000Z");
    EXPECT_EQ(p->childText("whereClause"), "w = 2");
    // The rate travels with a decimal point, whatever decimal sign the operator is used to seeing.
    EXPECT_EQ(p->childText("cursRaportare"), "4.97");

    // Here the title and the condition are direct children of the operation, next to accessPoint,
    // with no parameter element around them. That is why the operation itself is read instead of
    // params().
    procs.printRaportDoiParam("T", "a = 'b'", "r", "doi", "open", 1);
    const XmlNode* op = server.requests.last().operation();
    EXPECT_EQ(op->childNames(), QStringList({"accessPoint", "pTitluRaport", "pWhere"}));
    EXPECT_EQ(op->childText("pWhere"), "a = 'b'");
}

TEST_F(ProceduresPrintTest, FileNamesAreCleanedOfNineCharacters) {
    // The characters are dropped, not replaced: "FactCI 12/3?*" loses "/", "?" and "*" and closes
    // up to "FactCI 123". Blanks, dots and dashes stay, and a name made only of dropped characters
    // becomes empty.
    const QList<QPair<QString, QString>> cases{
        {"FactCI 12/3?*", "FactCI 123"},
        {"<a>:b\"c/d\\e|f?g*h", "abcdefgh"},
        {"Aviz 5 - ACME S.R.L.", "Aviz 5 - ACME S.R.L."},
        {"/\\:*?", ""},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(TfrmProcedures::cleanFileName(in), out) << in.toStdString();

    EXPECT_EQ(procs.printDocNume(QDate(2024, 1, 2), "FactCI", "123", false, "r", "FactCI 12/3?*", "open", 1), "");
    EXPECT_EQ(readFile(inTemp("FactCI 123.pdf")), server.pdf);
    // Cleaning leaves nothing of this name, and the extension is added afterwards, so the file is
    // called just ".pdf". An empty name is not refused.
    procs.printDocNume(QDate(2024, 1, 2), "FactCI", "123", false, "r", "?*", "open", 1);
    EXPECT_TRUE(QFile::exists(inTemp(".pdf")));
}

TEST_F(ProceduresPrintTest, CopiesAndVerbsOfThePrintDocNumeVariants) {
    // no copies: the file is made, nothing is opened
    EXPECT_EQ(procs.printDocNume(QDate(2024, 1, 2), "FactCI", "1", false, "r", "fara", "", 0), "");
    EXPECT_TRUE(QFile::exists(inTemp("fara.pdf")));
    EXPECT_TRUE(shellFake.calls.isEmpty());

    // two copies printed: the same file twice; failing answers are not reported
    shellFake.answers = {shell_answer::NoAssociation, shell_answer::NoAssociation};
    EXPECT_EQ(procs.printDocNume(QDate(2024, 1, 2), "FactCI", "1", false, "r", "doua", "Print", 2), "");
    // Both calls are made although the first one already failed, and the result above is still
    // empty: printDocNume does not pass on shell answers, unlike printDoc and printRaportUnParam.
    ASSERT_EQ(shellFake.calls.size(), 2);
    for (const auto& c : shellFake.calls) {
        EXPECT_EQ(c.verb, "Print");
        EXPECT_TRUE(c.file.endsWith("/doua.pdf")) << c.file.toStdString();
        EXPECT_EQ(c.content, server.pdf);
    }

    shellFake.calls.clear();
    procs.printDocNumeDuplex(QDate(2024, 1, 2), "FactCI", "1", false, "r", "duplex", "Print", 1);
    ASSERT_EQ(shellFake.calls.size(), 1);
    // The duplex variant differs for the shell only in this parameter text, which
    // DesktopShell::printCommand turns into the two-sided option of lp, as the DesktopShell test
    // shows.
    EXPECT_EQ(shellFake.calls[0].parameters, "27 &l1S");
}

TEST_F(ProceduresPrintTest, PrintDocNumeSlvWritesToTheExportFolder) {
    QTemporaryDir exportDir;
    // Only the path is set; the folder itself is not created yet, and printDocNumeSlv does not
    // create it either.
    procs.FExportFolderSlv = QDir(exportDir.path()).filePath("ExpFacturi");
    // folder missing: the write fails with the file error, nothing is opened
    EXPECT_THROW(procs.printDocNumeSlv(QDate(2024, 1, 2), "FactCI", "9", false, "r", "F:9", "open", 1), UserError);
    EXPECT_TRUE(shellFake.calls.isEmpty());

    ASSERT_TRUE(QDir().mkpath(procs.FExportFolderSlv));
    // The same call succeeds once the folder exists. The name is cleaned here too, so "F:9" is
    // written as "F9.pdf", and only to the export folder, not to "Temp".
    EXPECT_EQ(procs.printDocNumeSlv(QDate(2024, 1, 2), "FactCI", "9", false, "r", "F:9", "open", 1), "");
    EXPECT_EQ(readFile(QDir(procs.FExportFolderSlv).filePath("F9.pdf")), server.pdf);
    EXPECT_FALSE(QFile::exists(inTemp("F9.pdf")));
}

TEST_F(ProceduresPrintTest, ShellAnswersBecomeTheOperatorsTexts) {
    // Not every low number is a failure with a text: 1, 4 and 12 give an empty text just as 33 and
    // 42 do, and printDoc then reports nothing at all.
    const QList<QPair<int, QString>> table{
        {0, "Insuficienta memorie sau insuficiente resurse pentru executarea operatiei"},
        {2, "Fisierul solicitat nu a fost transmis sau nu a fost salvat pe hard sau"},
        {3, "Calea specificata pentru a gasi fisierul nu exista"},
        {5, "Accesul la fisier nu este permis"},
        {8, "Memorie insuficienta pentru completarea operatiei solicitate"},
        {11, "Executabilul asociat tipului de raport solicitat nu exista"},
        {26, "Fisierul nu este partajabil intre aplicatii sau utilizatori"},
        {27, "Asocierea intre fisier si utilitarul ce il deschide este eronata sau incompleta"},
        {28, "Tranzactia DDE esuata pentru ca timpul in care trebuia sa se desfasoare a expirat"},
        {29, "Tranzactia DDE a esuat."},
        {30, "Tranzactia DDE nu poate fi completata sau este in curs de desfasurare o alta tranzactie"},
        {31, "Nu exista nici o aplicatie asociata acestui tip de fisier\rAceasta eroare poate aparea si daca "
             "incercati sa tipariti un fisier ce nu este tiparibil"},
        {32, "DLL-ul asociat utilitarului nu exista"},
        {1, ""},
        {4, ""},
        {12, ""},
        {33, ""},
        {42, ""},
    };
    for (const auto& [answer, text] : table) {
        SCOPED_TRACE(answer);
        EXPECT_EQ(shellAnswerText(answer), text);
        // One answer is queued for the one copy that printDoc opens, so each row is checked twice:
        // in the text function alone and through a whole print.
        shellFake.answers = {answer};
        const QString shown = procs.printDoc(QDate(2024, 1, 2), "FactCI", "1", false, "r");
        // a failure also says where the printed file is
        const QString where =
            QString(text).isEmpty()
                ? QString()
                : "\nFisierul a fost salvat in: " +
                      QDir::toNativeSeparators(QFileInfo(shellFake.calls.last().file).absoluteFilePath());
        // For 5 the result is the access text, a line break and the path of rpt.pdf; for 42 both
        // parts are empty and so is the result.
        EXPECT_EQ(shown, text + where);
    }
}

TEST_F(ProceduresPrintTest, SeveralCopiesReportTheLastFailingOne) {
    struct Case {
        QList<int> answers;
        int expectedText; // answer whose text is the result, -1 for none
    };
    // The result is overwritten only by an answer that has a text. With {3, 5} the text for 3 is
    // replaced by the one for 5; with {2, 42} the second copy has no text, so the one for 2
    // remains.
    const QList<Case> cases{
        {{2, 42}, 2}, // first fails, second succeeds: the failure stays
        {{42, 5}, 5},   {{3, 5}, 5}, // both fail: the last one
        {{42, 42}, -1}, {{1, 42}, -1}, // an answer without text leaves the result
    };
    for (const Case& c : cases) {
        shellFake.calls.clear();
        shellFake.answers = c.answers;
        // The number of answers is also the number of copies, so each copy gets its own answer.
        // The count of calls below shows that a failing copy does not stop the following ones.
        const QString r = procs.printRaportUnParam("N", "r", "copii", "Print", int(c.answers.size()));
        EXPECT_EQ(shellFake.calls.size(), c.answers.size());
        // Given the file as well, shellAnswerText adds where it was saved. All copies open the
        // same file, so the path of the last call fits whichever copy failed.
        EXPECT_EQ(r, c.expectedText < 0 ? QString() : shellAnswerText(c.expectedText, shellFake.calls.last().file));
    }
}

TEST_F(ProceduresPrintTest, ReportErrorsAndWriteErrorsStopBeforeTheShell) {
    // a fault of the server: raised with its message, no file, nothing opened
    server.answer = FakeReportServer::Answer::Fault;
    server.faultMessage = "Document inexistent";
    try {
        procs.printDoc(QDate(2024, 1, 2), "FactCI", "1", false, "r");
        // Reached only if printDoc returns normally; without it a fault that raises nothing would
        // pass unnoticed.
        FAIL() << "no error";
    } catch (const QirWebReportError& e) {
        EXPECT_EQ(e.message(), "Document inexistent");
    }
    // The temporary folder is new for this test, so a file under this name could only come from
    // the failed call.
    EXPECT_FALSE(QFile::exists(inTemp("rpt.pdf")));

    // printRaportUnParam does not clean the name: a name with a folder that
    // does not exist fails at the write
    server.answer = FakeReportServer::Answer::Pdf;
    // The slash stays in the name, so the target is "raport" inside a folder "lipsa" that nobody
    // made. printDocNume would have removed the slash and written "lipsaraport.pdf".
    EXPECT_THROW(procs.printRaportUnParam("N", "r", "lipsa/raport", "open", 1), UserError);
    EXPECT_TRUE(shellFake.calls.isEmpty());

    // an empty answer gives an empty file
    server.answer = FakeReportServer::Answer::Nil;
    EXPECT_EQ(procs.printDocFaraTip(QDate(2024, 1, 2), "1", "r"), "");
    // Existence is checked on its own because readFile returns an empty array for a file that is
    // not there as well.
    EXPECT_TRUE(QFile::exists(inTemp("rpt.pdf")));
    EXPECT_EQ(readFile(inTemp("rpt.pdf")).size(), 0);
}

TEST_F(ProceduresPrintTest, TimeOutsStayOnTheirChannel) {
    // The checks build on one another: the channel keeps its time-outs between calls, so each
    // expected value depends on all the calls before it, and moving a call changes the numbers.
    EXPECT_EQ(procs.HTTPRIO1.receiveTimeout(), 0);
    // Zero copies, so the file is written and the shell is not called. This operation sets only
    // the receive time-out and leaves the send time-out at 0.
    procs.printConfInstPlata(QDate(2024, 1, 2), "L", "P", "", "r", "c", "open", 0);
    EXPECT_EQ(procs.HTTPRIO1.receiveTimeout(), 600000);
    EXPECT_EQ(procs.HTTPRIO1.sendTimeout(), 0);
    procs.printRaportDoiParam("T", "W", "r", "d", "open", 0);
    EXPECT_EQ(procs.HTTPRIO1.receiveTimeout(), 1200000);
    EXPECT_EQ(procs.HTTPRIO1.sendTimeout(), 1200000);
    procs.printDoc(QDate(2024, 1, 2), "FactCI", "1", false, "r");
    EXPECT_EQ(procs.HTTPRIO1.receiveTimeout(), 1200000) << "a later printDoc keeps the time-outs";
    EXPECT_EQ(procs.HTTPRIO1.sendTimeout(), 1200000);
    // Only the receive time-out goes back to 600000; the send time-out still has the 1200000 that
    // printRaportDoiParam set. The empty dates are accepted.
    procs.printRaportDataList({}, {}, {}, {}, {}, {}, "RON", 1, "T", "", "r", "l", "open", 0);
    EXPECT_EQ(procs.HTTPRIO1.receiveTimeout(), 600000);
    EXPECT_EQ(procs.HTTPRIO1.sendTimeout(), 1200000);
    // the second channel is untouched and served only the printDocNume calls
    procs.printDocNume(QDate(2024, 1, 2), "FactCI", "1", false, "r", "n", "open", 0);
    EXPECT_EQ(procs.HTTPRIOPrintDoc.receiveTimeout(), 0);
    EXPECT_EQ(procs.HTTPRIOPrintDoc.callCount(), 1);
    // The four are printConfInstPlata, printRaportDoiParam, printDoc and printRaportDataList; the
    // printDocNume call went over the other channel.
    EXPECT_EQ(procs.HTTPRIO1.callCount(), 4);
}

TEST_F(ProceduresPrintTest, TempFolderFollowsTheTempVariable) {
    EXPECT_EQ(TfrmProcedures::tempFolder(), temp.path());
    // TearDown puts the variable back, so the test can remove it freely.
    qunsetenv("Temp");
    // without it: a private folder inside the system's temporary folder
    EXPECT_EQ(QFileInfo(TfrmProcedures::tempFolder()).absolutePath(), QDir::tempPath());
    const QString sys = TfrmProcedures::fncGetTempDirectory();
    EXPECT_TRUE(sys.endsWith(QDir::separator()));
    // This folder name ends with a separator, which QDir::tempPath() does not have, so the two are
    // compared in canonical form.
    EXPECT_EQ(QDir(sys).canonicalPath(), QDir(QDir::tempPath()).canonicalPath());
}

TEST_F(ProceduresPrintTest, VerificareDsRefusesOnlyWhileEditing) {
    Dataset ds; // memory dataset
    ds.addField("cod", FieldType::Text);
    ds.open();
    // A new row that is not posted yet counts as editing, just like a change to an existing row
    // further down.
    ds.append();
    ds.setValue("cod", "A");
    EXPECT_THROW(TfrmProcedures::VerificareDs(ds), AbortSilently);
    EXPECT_EQ(dialogsFake.messages, QStringList({"Tastati Commit sau RollBack.."}));
    ds.post();
    // Emptied so that the count below covers only the second round: the one refusal during edit()
    // adds a message, and the two accepted calls add none.
    dialogsFake.messages.clear();
    EXPECT_NO_THROW(TfrmProcedures::VerificareDs(ds));
    ds.edit();
    EXPECT_THROW(TfrmProcedures::VerificareDs(ds), AbortSilently);
    ds.cancel();
    EXPECT_NO_THROW(TfrmProcedures::VerificareDs(ds));
    EXPECT_EQ(dialogsFake.messages.size(), 1);
    // the guard inside a handler abandons it silently
    bool after = false;
    ds.edit();
    // runGuarded returns false because its body was abandoned. AbortSilently ends there without an
    // error dialog; the operator has seen only the message that VerificareDs showed before
    // throwing.
    EXPECT_FALSE(runGuarded([&] {
        TfrmProcedures::VerificareDs(ds);
        after = true;
    }));
    EXPECT_FALSE(after);
    EXPECT_TRUE(dialogsFake.errors.isEmpty());
}

TEST(DesktopShellTest, AnswersForMissingFilesAndThePrintCommand) {
    QTemporaryDir dir;
    DesktopShell sh;
    // Here the folder "nu" is absent, which gives PathNotFound; in the next check the folder
    // exists and only the file is absent, which gives FileNotFound.
    EXPECT_EQ(sh.execute("open", QDir(dir.path()).filePath("nu/exista.pdf"), {}), shell_answer::PathNotFound);
    EXPECT_EQ(sh.execute("Print", QDir(dir.path()).filePath("lipsa.pdf"), {}), shell_answer::FileNotFound);
    // a verb no application offers
    const QString existing = QDir(dir.path()).filePath("doc.pdf");
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(sh.execute("edit", existing, {}), shell_answer::NoAssociation);
    // The command is a list of arguments and not one line of text, so the blank in "a b.pdf" needs
    // no quoting. The "--" ends the options, so what follows is taken as a file name.
    EXPECT_EQ(DesktopShell::printCommand("/t/a b.pdf", {}), QStringList({"lp", "--", "/t/a b.pdf"}));
    EXPECT_EQ(DesktopShell::printCommand("/t/-x.pdf", "27 &l1S"),
              QStringList({"lp", "-o", "sides=two-sided-long-edge", "--", "/t/-x.pdf"}));
}

// The calling protocol of a document window: a guarded click handler prints
// through the shared object, shows a non-empty result, and a failure of the
// server reaches the default error dialog with its message.
TEST_F(ProceduresPrintTest, AWindowPrintsThroughTheSharedObject) {
    QWidget window;
    auto* btnListare = new QPushButton("Listare", &window);
    // The window is the context of the connection, so the handler goes away with it. The print
    // runs inside runGuarded because an exception must not leave a Qt slot.
    QObject::connect(btnListare, &QPushButton::clicked, &window, [this] {
        runGuarded([this] {
            const QString r =
                ensureFrmProcedures(ts.session).printDoc(QDate(2024, 6, 1), "FactCI", "FC 7", true, "FactCI_std");
            if (!r.isEmpty()) dialogs().message(r);
        });
    });
    // click() runs the handler before it returns, so the results can be checked at once without an
    // event loop.
    btnListare->click();
    ASSERT_TRUE(frmProcedures);
    // The shared object is created on first use and belongs to the application, not to the window
    // that asked for it, so closing a window does not end it.
    EXPECT_EQ(frmProcedures->parent(), QCoreApplication::instance());
    ASSERT_EQ(shellFake.calls.size(), 1);
    EXPECT_EQ(shellFake.calls[0].content, server.pdf);
    EXPECT_TRUE(dialogsFake.messages.isEmpty());

    // no viewer for PDF: the message says where the PDF was written
    shellFake.answers = {shell_answer::NoAssociation};
    btnListare->click();
    ASSERT_EQ(dialogsFake.messages.size(), 1);
    const QString written = QDir::toNativeSeparators(QFileInfo(shellFake.calls.last().file).absoluteFilePath());
    EXPECT_TRUE(dialogsFake.messageAt(0).startsWith(shellAnswerText(shell_answer::NoAssociation)))
        << dialogsFake.messageAt(0).toStdString();
    EXPECT_TRUE(dialogsFake.messageAt(0).endsWith("Fisierul a fost salvat in: " + written))
        << dialogsFake.messageAt(0).toStdString();
    EXPECT_TRUE(QFile::exists(shellFake.calls.last().file));

    server.answer = FakeReportServer::Answer::Fault;
    server.faultMessage = "Nu aveti drept de listare";
    btnListare->click();
    // The fault arrives as an error through runGuarded, not as a message from the handler: the
    // exception leaves printDoc before there is a result to show.
    EXPECT_EQ(dialogsFake.errors, QStringList({"Nu aveti drept de listare"}));
    EXPECT_EQ(&ensureFrmProcedures(ts.session), frmProcedures) << "one object for the process";
}

// Without "Temp" the fixed names ("rpt.pdf") must not meet another
// operator's files in the shared temporary folder: each process writes into
// a folder of its own that only its user may enter.
TEST_F(ProceduresPrintTest, WithoutTempThePdfsGoToAPrivateFolderOfTheProcess) {
    QTemporaryDir shared;
    const QByteArray oldTmp = qgetenv("TMPDIR");
    // QDir::tempPath() follows TMPDIR on Unix, so from here on this folder plays the system's
    // shared temporary folder.
    qputenv("TMPDIR", shared.path().toUtf8());
    qunsetenv("Temp");
    // another operator's file under the fixed name, which this user cannot replace
    ASSERT_TRUE(QDir(shared.path()).mkdir("rpt.pdf"));
    const QString folder = TfrmProcedures::tempFolder();
    EXPECT_EQ(TfrmProcedures::tempFolder(), folder); // the same for the whole process
    EXPECT_EQ(QFileInfo(folder).absolutePath(), QDir(shared.path()).absolutePath());
    EXPECT_EQ(QFileInfo(folder).ownerId(), uint(::getuid()));
    // Masks out everything but the rights of group and others, and nothing may be left: a folder
    // with mode 0700 passes, one with 0755 does not.
    EXPECT_EQ(QFile::permissions(folder) & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
              QFileDevice::Permissions());
    // A directory named rpt.pdf stands in the shared folder, so a write to that path would fail.
    // The empty result shows that the print went elsewhere.
    EXPECT_EQ(procs.printDoc(QDate(2024, 5, 6), "FactCI", "1", false, "r"), "");
    EXPECT_EQ(readFile(QDir(folder).filePath("rpt.pdf")), server.pdf);
    ASSERT_EQ(shellFake.calls.size(), 1);
    EXPECT_EQ(shellFake.calls[0].file, QDir(folder).filePath("rpt.pdf"));
    qputenv("TMPDIR", oldTmp);
}
