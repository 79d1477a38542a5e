#pragma once
// The run-wide values every window reads instead of querying again: who is
// working, against which database, with which defaults, rights and language,
// which outside-service addresses apply and which period-lock dates are in
// force. One operator per process, so one context.
#include "core/Value.h"
#include <QDate>
#include <QString>

namespace qir {

class Dataset;

struct OperatorContext {
    // identity and connection (start-up, from the command line)
    QString gServer, gBazaDate, gPort, gEmitent, gParolaEmitent;

    // operator defaults and rights (start-up, from the operator's row)
    QString gMagazieSursaDefault, gMagazieDestDefault, gComIntDefault, gLocDefault, gRolWin;
    Value gEuPunctLucru; // null when the operator has no work point
    bool gDaNuAdaugarePartener = false;
    bool gDaNuAdaugareArticol = false;
    bool gDaNuAccesLaPoliticaPret = false;
    bool gDaNuSchimbarePL = false;
    int gNrZilePrezentareDoc = 0;

    // language and translation
    QString gLang;               // empty: no translation
    bool gInvatareTraducere = false;

    // outside services
    QString gJasIp, gJasProtocol, gFanCourierIp, gClientDen;

    // period locks (refreshed at every menu click)
    QDate gDataBlocareClienti, gDataCOContabilitate;
    QDate gDataIncepPerioadaImplicita, gDataSfPerioadaImplicita;

    // working values written by windows
    QString gFiltruAplicat, gFormaImport;
    QString gSmtpHost;
    int gSmtpPort = 0;
    bool gSmtpSSL = false;
    QString gSmtpUser, gSmtpParola, gSmtpFrom;

    // read by windows, never assigned by this module: they keep these values
    int gNrZileCautare = 0;
    bool gDaNuVizualizarePret = false;
    QString gLangParam;
    QString gBancaEu, gContBancaEu, gCasaImplicita, gAplicatieContare, gEmitentIp;
    QDate gDataPragDoc;
    bool gDaNuEmisCalculator = false, gDaNuComandaContract = false, gDaNuRezervare = false;
    bool gDaNuEditareData = false;
    QString gExeETransport;
    bool gDaNuTraducereArticol = false, gDaNuNevoiFirma = false;
    bool gDaNuLimitaCreditareDelegati = false, gDaNuModifNrFactPeCalc = false;
    QString gModPreluareDocDimin, gUrlServiciuTva;

    // Copies the operator's row (a dataset over `emitent`, positioned on it,
    // or empty when the operator has no row) into the defaults and rights.
    void loadOperator(const Dataset& dsEmitent);
    // Publishes the lock dates from the rows of `aplicatie`.
    void loadLockDates(const Dataset& dsAplicatie);
    // End of the default analysis period: one calendar month after the start
    // (day clamped to the month's length), minus one day.
    static QDate defaultPeriodEnd(const QDate& start);
    // Report-server address and protocol from the database host and the own
    // company's internal and external addresses.
    static bool isPrivateHost(const QString& host);
    void chooseReportServer(const QString& jasIp, const QString& jasIpExt);
};

// The process's context.
OperatorContext& oc();
// Restores every value to its initial state (tests).
void resetOperatorContext();

} // namespace qir
