#pragma once
// The operator's session: the database connections by role and the operator's
// profile, for one run of the program (or one test).
//
// Windows reach it through their base (`Form::session()`, `Form::profile()`),
// services through their constructor; nothing reads it from a global. The
// start-up makes the program's one session; each test makes its own.
//
// - Connections by the role names the windows and functions use: `conQIR`
//   (the older windows and the data-module wrappers), `pgConn` (native),
//   `pgConnGrid` (second native session), `conQir_mgm`, `pgConnMgm`,
//   `pgConnMgmGrid` (management database) and `pgConQirGen` (central
//   database). Temporary tables live on the session that made them, so the
//   role matters; a service, not a window, chooses it for a database function.
// - The profile is read-only for windows: identity, rights, defaults,
//   language, lock dates, outside-service addresses. The start-up fills it and
//   the menu refreshes the language and lock dates (`editProfile()`).
// - The operator's password is not part of the profile: it is written once
//   and read only by the code that must send it (`SecretAccess`).
#include "core/Connection.h"
#include "core/ConnectionRole.h"
#include "core/Value.h"
#include <QDate>
#include <QString>

namespace qir {

class Dataset;
class Startup;
class TfrmProcedures;

// Where the connections that the start-up does not configure (the management
// and central databases) and the role password come from: environment
// variables, with defaults. See README "Configuration".
struct DeploymentSettings {
    QString roleUser = "qir";
    QString rolePassword; // QIR_DB_PASSWORD, default "pexdal"
    QString mgmHost, mgmDatabase = "qir_mgm";
    int mgmPort = 0; // 0: same as the main server
    QString genHost, genDatabase = "qir_gen";
    int genPort = 5432;
    QString sslMode = "prefer";
    static DeploymentSettings fromEnvironment();
};

// The run-wide values every window reads instead of querying again: who is
// working, against which database, with which defaults, rights and language,
// which outside-service addresses apply and which period-lock dates are in
// force. The names are the ones the windows of the suite use.
struct OperatorProfile {
    // identity and connection (start-up, from the command line)
    QString gServer, gBazaDate, gPort, gEmitent;

    // operator defaults and rights (start-up, from the operator's row)
    QString gMagazieSursaDefault, gMagazieDestDefault, gComIntDefault, gLocDefault, gRolWin;
    Value gEuPunctLucru; // null when the operator has no work point
    bool gDaNuAdaugarePartener = false;
    bool gDaNuAdaugareArticol = false;
    bool gDaNuAccesLaPoliticaPret = false;
    bool gDaNuSchimbarePL = false;
    int gNrZilePrezentareDoc = 0;

    // language (the menu reads it at creation); empty: no translation
    QString gLang;

    // outside services
    QString gJasIp, gJasProtocol, gFanCourierIp, gClientDen;

    // period locks (refreshed at every menu click)
    QDate gDataBlocareClienti, gDataCOContabilitate;
    QDate gDataIncepPerioadaImplicita, gDataSfPerioadaImplicita;

    // settings read by windows that nothing assigns yet (they keep these values)
    int gNrZileCautare = 0;
    bool gDaNuVizualizarePret = false;
    QString gLangParam;
    QString gBancaEu, gContBancaEu, gCasaImplicita;
    QDate gDataPragDoc;
    bool gDaNuEmisCalculator = false;
    bool gDaNuLimitaCreditareDelegati = false;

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

// Values windows write for other windows during the run.
struct SessionWork {
    QString gFiltruAplicat, gFormaImport;
    bool gInvatareTraducere = false; // switched off after every connection of conQIR
};

// The key to the session's secrets: only the code that sends them may make one.
class SecretAccess {
    SecretAccess() = default;
    friend class Startup;
    friend class TfrmProcedures;
    friend class SessionTestAccess; // tests
};

class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // --- connections ---------------------------------------------------------
    Connection conQIR{"conQIR"};
    Connection conQir_mgm{"conQir_mgm"};
    Connection pgConn{"pgConn"};
    Connection pgConnGrid{"pgConnGrid"};
    Connection pgConnMgm{"pgConnMgm"};
    Connection pgConnMgmGrid{"pgConnMgmGrid"};
    Connection pgConQirGen{"pgConQirGen"};
    Connection& connection(ConnectionRole role);

    // Configures every connection for the main server and the operator of the
    // sessions (nothing connects until first use).
    void configure(const QString& server, int port, const QString& database, const QString& emitent,
                   const DeploymentSettings& dep);
    // Every connection configured with the same settings (tests).
    void configureAll(const ConnectionSettings& s);
    void closeAll(); // in the shutdown order

    // --- operator ---------------------------------------------------------------
    const OperatorProfile& profile() const { return m_profile; }
    // Start-up, the menu's refreshes and tests only.
    OperatorProfile& editProfile() { return m_profile; }
    SessionWork& work() { return m_work; }
    const SessionWork& work() const { return m_work; }

    // --- secrets (write-only for everybody else) ---------------------------------
    void setOperatorPassword(const QString& p) { m_operatorPassword = p; }
    const QString& operatorPassword(SecretAccess) const { return m_operatorPassword; }

private:
    OperatorProfile m_profile;
    SessionWork m_work;
    QString m_operatorPassword;
};

} // namespace qir
