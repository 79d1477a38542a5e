#pragma once
// The shared procedures object: prints documents and reports through the
// report server (SOAP contract QirWebReport), writes the PDF it returns and
// hands it to the desktop shell to open or print; fills template combo boxes
// and guards datasets left in edit. It hosts no visible window: callers reach
// it through `frmProcedures` (created on first use, kept for the process).
#include "app/services/QirWebReport.h"
#include "core/Dataset.h"
#include <QDate>
#include <QObject>
#include <QString>

class QComboBox;

namespace qir {

class Session;

class TfrmProcedures : public QObject {
    Q_OBJECT
public:
    // Works for the session's operator; `pgConn`: the native connection of
    // the template queries (nullptr: the session's pgConn).
    explicit TfrmProcedures(Session& session, Connection* pgConn = nullptr, QObject* parent = nullptr);
    ~TfrmProcedures() override;
    Session& session() const { return m_session; }

    // The two SOAP channels. HTTPRIO1 serves the general print operations
    // (and keeps the time-outs they set); HTTPRIOPrintDoc only the three
    // printDocNume variants.
    SoapChannel HTTPRIO1;
    SoapChannel HTTPRIOPrintDoc;

    // Web-service templates of a kind (exact, or by pattern).
    Dataset dsRaportTipizate;
    Dataset dsRaportTipizateLike;

    // Folder of the invoices exported by printDocNumeSlv: QIR_EXPORT_FACTURI
    // from the environment, else "ExpFacturi" in the home folder. It is not
    // created: when missing, the write fails.
    QString FExportFolderSlv;

    // --- print operations: empty result on success, else the operator's text
    QString printDoc(const QDate& pDataDoc, const QString& pTipDoc, const QString& pNrDoc, bool pDaNuMarcheazaListarea,
                     const QString& pRptNume);
    QString printDocNume(const QDate& pDataDoc, const QString& pTipDoc, const QString& pNrDoc,
                         bool pDaNuMarcheazaListarea, const QString& pRptNume, const QString& pFileName,
                         const QString& pPrintOpen, int pNrExemplare);
    QString printDocNumeDuplex(const QDate& pDataDoc, const QString& pTipDoc, const QString& pNrDoc,
                               bool pDaNuMarcheazaListarea, const QString& pRptNume, const QString& pFileName,
                               const QString& pPrintOpen, int pNrExemplare);
    QString printDocNumeSlv(const QDate& pDataDoc, const QString& pTipDoc, const QString& pNrDoc,
                            bool pDaNuMarcheazaListarea, const QString& pRptNume, const QString& pFileName,
                            const QString& pPrintOpen, int pNrExemplare);
    QString printFoaieParcurs(const QDate& pDataDoc, const QString& pNrDoc, const QString& pRptNume);
    QString printDocFaraTip(const QDate& pDataDoc, const QString& pNrDoc, const QString& pRptNume);
    QString printRaportUnParam(const QString& pNrDoc, const QString& pRptNume, const QString& pFileName,
                               const QString& pPrintOpen, int pNrExemplare);
    QString printRaportDoiParam(const QString& pTitluRaport, const QString& pWhere, const QString& pRptNume,
                                const QString& pFileName, const QString& pPrintOpen, int pNrExemplare);
    QString printConfInstPlata(const QDate& pData, const QString& pNumeLista, const QString& pPartener,
                               const QString& pWhere, const QString& pRptNume, const QString& pFileName,
                               const QString& pPrintOpen, int pNrExemplare);
    QString printRaportDataList(const QDate& pDataIncep, const QDate& pDataSf, const QDate& pDataIncepFin,
                                const QDate& pDataSfFin, const QDate& pDataIncepBal, const QDate& pDataSfBal,
                                const QString& pMonedaRaportare, double pCursRaportare, const QString& pTitluRaport,
                                const QString& pWhere, const QString& pRptNume, const QString& pFileName,
                                const QString& pPrintOpen, int pNrExemplare);

    // Fills the combo with `r_java_service` of the templates of a kind
    // (strict: that kind; otherwise every kind that begins with it and has
    // at least one more character). The result carries nothing.
    bool umpleComboBoxTipizate(QComboBox* pComboBox, const QString& pTipizat, bool pDaNuTipizatStrict,
                               bool pDaNuValuta);

    // Refuses (message, then silent abandon) while the dataset is in edit or insert.
    static void VerificareDs(const Dataset& dsD);

    // The system's temporary folder, with its trailing separator.
    static QString fncGetTempDirectory();
    // Folder of the PDF files: the value of "Temp" when set, else the
    // system's temporary folder; read at each call.
    static QString tempFolder();
    // pFileName without the characters < > : " / \ | ? *
    static QString cleanFileName(const QString& pFileName);
    static QString defaultExportFolderSlv();

    // The contract on each channel.
    QirWebReport& service1() { return m_ws1; }
    QirWebReport& servicePrintDoc() { return m_wsPrintDoc; }

private:
    accessClass access(const QString& pRptNume) const;
    static parametersClass docParams(const QDate& pDataDoc, const QString& pTipDoc, const QString& pNrDoc,
                                     bool pDaNuMarcheazaListarea, bool noon);
    static void writeFile(const QString& path, const QByteArray& bytes);
    static QString savePdfAndOpen(const QByteArray& pdf, const QString& fileName,
                                  const QString& verb = QStringLiteral("open"), int copies = 1);
    using ReportOfDateNumber = QByteArray (QirWebReport::*)(const accessClass&, const parametersClass&);
    QString printDateNumber(ReportOfDateNumber report, const QDate& pDataDoc, const QString& pNrDoc,
                            const QString& pRptNume);
    // Opens the file `copies` times with the verb; the result is the text of
    // the last failing opening (empty when none failed).
    static QString openCopies(const QString& file, const QString& verb, const QString& parameters, int copies);
    QString printDocNumeTo(const QString& folder, const QDate& pDataDoc, const QString& pTipDoc, const QString& pNrDoc,
                           bool pDaNuMarcheazaListarea, const QString& pRptNume, const QString& pFileName,
                           const QString& pPrintOpen, int pNrExemplare, bool noon, const QString& parameters);

    Session& m_session;
    QirWebReport m_ws1;
    QirWebReport m_wsPrintDoc;
};

// The process's procedures object (null until first use).
extern TfrmProcedures* frmProcedures;
// Creates it (owned by the application) when still absent.
TfrmProcedures& ensureFrmProcedures(Session& session);

} // namespace qir
