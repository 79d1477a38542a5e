/*
 * Fetches reports as PDF bytes from the report web services, writes them to disk and hands the
 * file to the shell to open or print. Most print methods call m_ws1 and end in savePdfAndOpen,
 * while the printDocNume variants go through printDocNumeTo and the separate m_wsPrintDoc
 * connection. Login data is built from the session profile for each request, and a failed write
 * throws before the shell is called. Two further helpers fill a combo box with report templates
 * and stop an action while a dataset is being edited.
 */
#include "app/windows/FrmProcedures.h"
#include "core/FileTexts.h"
#include "core/Session.h"
#include "core/Dialogs.h"
#include "core/Shell.h"
#include "core/grid/GridFilter.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

namespace qir {

TfrmProcedures* frmProcedures = nullptr;

// Keeps one instance, bound to one session. A call with another session destroys the old instance,
// so references obtained earlier must not be kept across such a call.
TfrmProcedures& ensureFrmProcedures(Session& session) {
    if (frmProcedures && &frmProcedures->session() != &session) delete frmProcedures; // another run (tests)
    // Also true right after the delete above, because the destructor resets the global pointer.
    // The application object as parent destroys the instance at the end of the program.
    if (!frmProcedures) frmProcedures = new TfrmProcedures(session, nullptr, QCoreApplication::instance());
    return *frmProcedures;
}

namespace {
// Exact match on the template type; the order by decides the order of the combo box entries.
const char* kSqlTipizate = "select * from raport_tipizate where tipizat = :pTipizat and da_nu_valuta = :pDaNuValuta "
                           "and not discontinued and da_nu_r_java_service order by den_raport";
// Same columns and conditions as above, but a case-insensitive pattern match. Changes to the
// shared conditions belong in both texts.
const char* kSqlTipizateLike =
    "select * from raport_tipizate where tipizat ilike :pTipizat and da_nu_valuta = :pDaNuValuta "
    "and not discontinued and da_nu_r_java_service order by den_raport";

// Time-outs of the long report operations (milliseconds).
constexpr int kTimeoutDoiParam = 1200000;
// 600000 ms is 10 minutes; the two-parameter report above gets twice that, 20 minutes.
constexpr int kTimeoutLong = 600000;
// Printer-language parameters of the two-sided variant.
const QString kDuplexParameters = QStringLiteral("27 &l1S");
} // namespace

// A null pgConn means the session's own connection. The session is held by reference and must
// outlive this object.
TfrmProcedures::TfrmProcedures(Session& session, Connection* pgConn, QObject* parent)
    : QObject(parent), dsRaportTipizate(pgConn ? pgConn : &session.pgConn, QString::fromLatin1(kSqlTipizate), this),
      dsRaportTipizateLike(pgConn ? pgConn : &session.pgConn, QString::fromLatin1(kSqlTipizateLike), this),
      FExportFolderSlv(defaultExportFolderSlv()), m_session(session), m_ws1(HTTPRIO1, session.profile()),
      m_wsPrintDoc(HTTPRIOPrintDoc, session.profile()) {
    setObjectName(QStringLiteral("frmProcedures"));
}

// Clears the global only if it points to this object, so destroying another instance does not
// affect the shared one.
TfrmProcedures::~TfrmProcedures() {
    if (frmProcedures == this) frmProcedures = nullptr;
}

// ---------------------------------------------------------------- helpers

QString TfrmProcedures::fncGetTempDirectory() {
    // The result ends in a separator, so callers can append a file name directly; one is added
    // only where the path has none, as a root folder does already.
    QString p = QDir::toNativeSeparators(QDir::tempPath());
    if (!p.endsWith(QDir::separator())) p += QDir::separator();
    return p;
}

// A set "Temp" variable wins and is returned as it is, without a check that the folder exists.
QString TfrmProcedures::tempFolder() {
    const QString temp = qEnvironmentVariable("Temp");
    if (!temp.isEmpty()) return temp;
    // The system's folder is shared by every user of the host and the names
    // are fixed ("rpt.pdf"): the process keeps a folder of its own there,
    // made with owner-only rights, removed when the process ends.
    static std::unique_ptr<QTemporaryDir> own;
    const QString base = QDir::tempPath();
    // The folder is made anew when there is none yet, when the last attempt failed, when the
    // system's temporary path has changed since, or when the folder was deleted while the program
    // ran.
    if (!own || !own->isValid() || QFileInfo(own->path()).absolutePath() != QDir(base).absolutePath() ||
        !QFileInfo::exists(own->path())) {
        // QTemporaryDir replaces the XXXXXX with random characters. The assignment destroys the
        // previous object, which removes its folder and the files in it.
        own = std::make_unique<QTemporaryDir>(QDir(base).filePath(QStringLiteral("rivizuvoz-XXXXXX")));
        if (!own->isValid())
            throw UserError(QStringLiteral("Nu pot crea directorul temporar in %1: %2").arg(base, own->errorString()));
    }
    return own->path();
}

// Removes the characters Windows forbids in file names instead of replacing them: "A/12:3" becomes
// "A123". Different inputs can therefore give the same name, and the later file overwrites the
// earlier.
QString TfrmProcedures::cleanFileName(const QString& pFileName) {
    QString s = pFileName;
    for (QChar c : {u'<', u'>', u':', u'"', u'/', u'\\', u'|', u'?', u'*'}) s.remove(c);
    return s;
}

// Read once, when the object is constructed, so a later change of the variable has no effect on
// it. The folder is not created here; writeFile throws if it does not exist.
QString TfrmProcedures::defaultExportFolderSlv() {
    const QString env = qEnvironmentVariable("QIR_EXPORT_FACTURI");
    return env.isEmpty() ? QDir::home().filePath(QStringLiteral("ExpFacturi")) : env;
}

// Built from the profile at each request, so a change of operator or database applies from the
// next report on.
accessClass TfrmProcedures::access(const QString& pRptNume) const {
    accessClass a;
    const OperatorProfile& p = m_session.profile();
    a.dataBase = p.gBazaDate;
    a.fileType = QStringLiteral("pdf");
    a.password = m_session.operatorPassword(SecretAccess());
    a.reportName = pRptNume;
    a.user = p.gEmitent;
    return a;
}

// pDaNuMarcheazaListarea is passed on as it is, not inverted. The noon flag goes to reportDateUtc
// and differs between callers: printDocNume passes true, while printDoc and the duplex and Slv
// variants pass false.
parametersClass TfrmProcedures::docParams(const QDate& pDataDoc, const QString& pTipDoc, const QString& pNrDoc,
                                          bool pDaNuMarcheazaListarea, bool noon) {
    parametersClass p;
    p.dataDoc = reportDateUtc(pDataDoc, noon);
    p.tipDoc = pTipDoc;
    p.nrDoc = pNrDoc;
    p.marcheazaListare = pDaNuMarcheazaListarea;
    return p;
}

// Replaces an existing file. A failed open or an incomplete write becomes a UserError with the
// path and the reason, so code after the call can rely on the whole PDF being there.
void TfrmProcedures::writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw UserError(
            QStringLiteral("Fisierul \"%1\" nu poate fi creat: %2.").arg(QDir::toNativeSeparators(path), fileFailureReason(f)));
    // write returns -1 on error and may return less than asked; both differ from the size and are
    // treated as failure.
    if (f.write(bytes) != bytes.size())
        throw UserError(
            QStringLiteral("Fisierul \"%1\" nu poate fi scris: %2.").arg(QDir::toNativeSeparators(path), fileFailureReason(f)));
    f.close();
}

// Starts the shell once per copy and goes on after a failure. With three copies and the answers
// 42, 2, 42, the result is the text for 2, as a later success does not clear it. Zero or negative
// copies start nothing and give an empty result.
QString TfrmProcedures::openCopies(const QString& file, const QString& verb, const QString& parameters, int copies) {
    QString result;
    for (int i = 0; i < copies; ++i) {
        const int answer = shell().execute(verb, file, parameters);
        // The shell follows the ShellExecute convention: values above 32 mean success, the others
        // are error codes.
        if (answer <= 32) {
            const QString text = shellAnswerText(answer, file);
            if (!text.isEmpty()) result = text;
        }
    }
    return result;
}

// ---------------------------------------------------------------- printing

QString TfrmProcedures::printDoc(const QDate& pDataDoc, const QString& pTipDoc, const QString& pNrDoc,
                                 bool pDaNuMarcheazaListarea, const QString& pRptNume) {
    const QByteArray pdf =
        m_ws1.printDoc(access(pRptNume), docParams(pDataDoc, pTipDoc, pNrDoc, pDaNuMarcheazaListarea, false));
    // The name is fixed and shared with printDateNumber, so each such report overwrites the one
    // before.
    return savePdfAndOpen(pdf, QStringLiteral("rpt.pdf"));
}

// Writes the rendered PDF into the temporary folder and hands it to the
// shell; the answer of the last copy that failed, or empty.
QString TfrmProcedures::savePdfAndOpen(const QByteArray& pdf, const QString& fileName, const QString& verb,
                                       int copies) {
    const QString file = QDir(tempFolder()).filePath(fileName);
    // The file must be complete before the shell is asked to open it. It is not deleted
    // afterwards, because the started program may still be reading it.
    writeFile(file, pdf);
    return openCopies(file, verb, {}, copies);
}

// Common body of the three variants below, which differ in the folder, the noon flag and the shell
// parameters.
QString TfrmProcedures::printDocNumeTo(const QString& folder, const QDate& pDataDoc, const QString& pTipDoc,
                                       const QString& pNrDoc, bool pDaNuMarcheazaListarea, const QString& pRptNume,
                                       const QString& pFileName, const QString& pPrintOpen, int pNrExemplare, bool noon,
                                       const QString& parameters) {
    // The address is worked out from the profile again and the connection made before each
    // request, so a changed profile is followed.
    HTTPRIOPrintDoc.setUrl(qirWebReportAddress(m_session.profile()));
    HTTPRIOPrintDoc.connectToServer();
    const QByteArray pdf =
        m_wsPrintDoc.printDoc(access(pRptNume), docParams(pDataDoc, pTipDoc, pNrDoc, pDaNuMarcheazaListarea, noon));
    // Cleaning comes before the path is joined: a slash in a document number would otherwise be
    // taken as a subfolder.
    const QString file = QDir(folder).filePath(cleanFileName(pFileName) + QStringLiteral(".pdf"));
    writeFile(file, pdf);
    openCopies(file, pPrintOpen, parameters, pNrExemplare); // answers are not reported here
    // Empty even when the shell refused a copy, so callers cannot read success from it; a failed
    // write still arrives as an exception.
    return {};
}

QString TfrmProcedures::printDocNume(const QDate& pDataDoc, const QString& pTipDoc, const QString& pNrDoc,
                                     bool pDaNuMarcheazaListarea, const QString& pRptNume, const QString& pFileName,
                                     const QString& pPrintOpen, int pNrExemplare) {
    return printDocNumeTo(tempFolder(), pDataDoc, pTipDoc, pNrDoc, pDaNuMarcheazaListarea, pRptNume, pFileName,
                          pPrintOpen, pNrExemplare, true, {});
}

// Differs from printDocNume in the shell parameters and in passing false for noon.
QString TfrmProcedures::printDocNumeDuplex(const QDate& pDataDoc, const QString& pTipDoc, const QString& pNrDoc,
                                           bool pDaNuMarcheazaListarea, const QString& pRptNume,
                                           const QString& pFileName, const QString& pPrintOpen, int pNrExemplare) {
    return printDocNumeTo(tempFolder(), pDataDoc, pTipDoc, pNrDoc, pDaNuMarcheazaListarea, pRptNume, pFileName,
                          pPrintOpen, pNrExemplare, false, kDuplexParameters);
}

// Writes to the export folder instead of the temporary one, so the PDF is kept as well as opened
// or printed.
QString TfrmProcedures::printDocNumeSlv(const QDate& pDataDoc, const QString& pTipDoc, const QString& pNrDoc,
                                        bool pDaNuMarcheazaListarea, const QString& pRptNume, const QString& pFileName,
                                        const QString& pPrintOpen, int pNrExemplare) {
    return printDocNumeTo(FExportFolderSlv, pDataDoc, pTipDoc, pNrDoc, pDaNuMarcheazaListarea, pRptNume, pFileName,
                          pPrintOpen, pNrExemplare, false, {});
}

// A report of a date and a number, shown from the temporary folder.
QString TfrmProcedures::printDateNumber(ReportOfDateNumber report, const QDate& pDataDoc, const QString& pNrDoc,
                                        const QString& pRptNume) {
    // report points to the QirWebReport method to call on m_ws1, which lets reports with the same
    // two inputs share this body. Only the date and the number are filled in.
    parametersClass p;
    p.dataDoc = reportDateUtc(pDataDoc, true);
    p.nrDoc = pNrDoc;
    return savePdfAndOpen((m_ws1.*report)(access(pRptNume), p), QStringLiteral("rpt.pdf"));
}

QString TfrmProcedures::printFoaieParcurs(const QDate& pDataDoc, const QString& pNrDoc, const QString& pRptNume) {
    return printDateNumber(&QirWebReport::printFoaieParcurs, pDataDoc, pNrDoc, pRptNume);
}

QString TfrmProcedures::printDocFaraTip(const QDate& pDataDoc, const QString& pNrDoc, const QString& pRptNume) {
    return printDateNumber(&QirWebReport::printDocFaraTip, pDataDoc, pNrDoc, pRptNume);
}

QString TfrmProcedures::printRaportUnParam(const QString& pNrDoc, const QString& pRptNume, const QString& pFileName,
                                           const QString& pPrintOpen, int pNrExemplare) {
    parametersClass p;
    p.nrDoc = pNrDoc;
    const QByteArray pdf = m_ws1.printRaportUnParam(access(pRptNume), p);
    return savePdfAndOpen(pdf, pFileName + QStringLiteral(".pdf"), pPrintOpen, pNrExemplare);
}

QString TfrmProcedures::printRaportDoiParam(const QString& pTitluRaport, const QString& pWhere, const QString& pRptNume,
                                            const QString& pFileName, const QString& pPrintOpen, int pNrExemplare) {
    // The time-outs have to be set before the request they are meant for; this report raises the
    // one for sending as well as the one for receiving.
    HTTPRIO1.setReceiveTimeout(kTimeoutDoiParam);
    HTTPRIO1.setSendTimeout(kTimeoutDoiParam);
    const QByteArray pdf = m_ws1.printRaportDoiParam(access(pRptNume), pTitluRaport, pWhere);
    return savePdfAndOpen(pdf, pFileName + QStringLiteral(".pdf"), pPrintOpen, pNrExemplare);
}

QString TfrmProcedures::printConfInstPlata(const QDate& pData, const QString& pNumeLista, const QString& pPartener,
                                           const QString& pWhere, const QString& pRptNume, const QString& pFileName,
                                           const QString& pPrintOpen, int pNrExemplare) {
    Q_UNUSED(pWhere) // the contract has no member for it
    HTTPRIO1.setReceiveTimeout(kTimeoutLong);
    parametersClassListaDocCuData p;
    // Passes false for noon, unlike the date-list report below, which passes true for its six
    // dates.
    p.dataList = reportDateUtc(pData, false);
    p.numeLista = pNumeLista;
    p.partener = pPartener;
    const QByteArray pdf = m_ws1.printConfInstPlata(access(pRptNume), p);
    return savePdfAndOpen(pdf, pFileName + QStringLiteral(".pdf"), pPrintOpen, pNrExemplare);
}

QString TfrmProcedures::printRaportDataList(const QDate& pDataIncep, const QDate& pDataSf, const QDate& pDataIncepFin,
                                            const QDate& pDataSfFin, const QDate& pDataIncepBal,
                                            const QDate& pDataSfBal, const QString& pMonedaRaportare,
                                            double pCursRaportare, const QString& pTitluRaport, const QString& pWhere,
                                            const QString& pRptNume, const QString& pFileName,
                                            const QString& pPrintOpen, int pNrExemplare) {
    HTTPRIO1.setReceiveTimeout(kTimeoutLong);
    paramDataList p;
    // Three start and end pairs, all converted the same way; a pair treated differently could fall
    // out of step with the others.
    p.dataIncep = reportDateUtc(pDataIncep, true);
    p.dataSf = reportDateUtc(pDataSf, true);
    p.dataIncepFin = reportDateUtc(pDataIncepFin, true);
    p.dataSfFin = reportDateUtc(pDataSfFin, true);
    p.dataIncepBal = reportDateUtc(pDataIncepBal, true);
    p.dataSfBal = reportDateUtc(pDataSfBal, true);
    p.monedaRaportare = pMonedaRaportare;
    p.cursRaportare = pCursRaportare;
    p.titluRaport = pTitluRaport;
    p.whereClause = pWhere;
    const QByteArray pdf = m_ws1.printRaportDataList(access(pRptNume), p);
    return savePdfAndOpen(pdf, pFileName + QStringLiteral(".pdf"), pPrintOpen, pNrExemplare);
}

// ---------------------------------------------------------------- templates and guard

bool TfrmProcedures::umpleComboBoxTipizate(QComboBox* pComboBox, const QString& pTipizat, bool pDaNuTipizatStrict,
                                           bool pDaNuValuta) {
    // The two datasets differ in operator, so the parameter below must be built to match: the
    // plain text for "=", a pattern for "ilike".
    Dataset& ds = pDaNuTipizatStrict ? dsRaportTipizate : dsRaportTipizateLike;
    ds.close();
    // The suffix "_%" asks for at least one more character: a pattern FACT becomes FACT_%, which
    // matches FACT1 but not FACT itself.
    ds.setParam(QStringLiteral("pTipizat"),
                pDaNuTipizatStrict ? pTipizat : grid::sqlLikePattern(pTipizat) + QStringLiteral("_%"));
    ds.setParam(QStringLiteral("pDaNuValuta"), pDaNuValuta);
    ds.open();
    // Emptied only after the query has succeeded, so an error in open leaves the previous entries
    // in place.
    pComboBox->clear();
    for (int row = 0; row < ds.recordCount(); ++row)
        pComboBox->addItem(ds.valueAt(row, QStringLiteral("r_java_service")).asString());
    // Selects the first template, or nothing (-1) when the query found none.
    pComboBox->setCurrentIndex(ds.recordCount() > 0 ? 0 : -1);
    ds.close();
    // The answer is true even for an empty list; callers that need a template must look at the
    // combo box.
    return true;
}

// Call it before a step that needs saved data. While the dataset is being edited the operator is
// told to commit or roll back, and AbortSilently unwinds the caller; the edit itself is left
// untouched.
void TfrmProcedures::VerificareDs(const Dataset& dsD) {
    if (dsD.isEditing()) {
        dialogs().message(QStringLiteral("Tastati Commit sau RollBack.."), MessageKind::Warning);
        throw AbortSilently();
    }
}

} // namespace qir
