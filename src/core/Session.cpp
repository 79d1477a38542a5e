/*
 * Sets up the database connections of one operator session and fills the operator's profile.
 * DeploymentSettings::fromEnvironment supplies the role, database names and host overrides;
 * configure() merges them with the main server and the operator, and hands each connection its
 * settings. The profile's loaders then turn dataset rows into plain values. They treat missing
 * data differently: loadOperator resets to defaults, loadLockDates keeps what it had.
 * chooseReportServer reads gServer, so that field must be filled before the call.
 */
#include "core/Session.h"
#include "core/StartupChecks.h"
#include "core/Dataset.h"
#include <QUuid>

namespace qir {

QString roleName(ConnectionRole r) {
    switch (r) {
        case ConnectionRole::ConQIR:
            return QStringLiteral("conQIR");
        case ConnectionRole::PgConn:
            return QStringLiteral("pgConn");
        case ConnectionRole::PgConnGrid:
            return QStringLiteral("pgConnGrid");
        case ConnectionRole::ConQirMgm:
            return QStringLiteral("conQir_mgm");
        case ConnectionRole::PgConnMgm:
            return QStringLiteral("pgConnMgm");
        case ConnectionRole::PgConnMgmGrid:
            return QStringLiteral("pgConnMgmGrid");
        case ConnectionRole::PgConQirGen:
            return QStringLiteral("pgConQirGen");
    }
    return {};
}

DeploymentSettings DeploymentSettings::fromEnvironment() {
    DeploymentSettings d;
    // A variable set to an empty value counts as unset here and gives the default.
    auto env = [](const char* name, const QString& def) {
        const QByteArray v = qgetenv(name);
        return v.isEmpty() ? def : QString::fromUtf8(v);
    };
    d.roleUser = env("QIR_DB_ROLE", QStringLiteral("qir"));
    // The role password: QIR_DB_PASSWORD, else libpq's own sources (PGPASSWORD,
    // ~/.pgpass, service file) when QIR_DB_PASSWORD is set to an empty value
    // through QIR_DB_PASSWORD_FROM_LIBPQ=1, else the suite's default.
    if (qEnvironmentVariableIsSet("QIR_DB_PASSWORD_FROM_LIBPQ"))
        d.rolePassword.clear();
    else
        d.rolePassword = env("QIR_DB_PASSWORD", QStringLiteral("pexdal"));
    d.mgmHost = env("QIR_MGM_HOST", QString());
    d.mgmDatabase = env("QIR_MGM_DATABASE", QStringLiteral("qir_mgm"));
    // Text that is not a number becomes 0, which configure() takes as "use the main server's
    // port"; genPort below works the same way.
    d.mgmPort = env("QIR_MGM_PORT", QStringLiteral("0")).toInt();
    d.genHost = env("QIR_GEN_HOST", QString());
    d.genDatabase = env("QIR_GEN_DATABASE", QStringLiteral("qir_gen"));
    d.genPort = env("QIR_GEN_PORT", QStringLiteral("0")).toInt();
    d.sslMode = env("QIR_DB_SSLMODE", QStringLiteral("prefer"));
    return d;
}

// The hook holds a pointer to this session. That stays valid because conQIR is a member and
// Session cannot be copied.
Session::Session() {
    // The translation learning mode is switched off after every connection of conQIR.
    conQIR.afterConnect.push_back([this](Connection&) { m_work.gInvatareTraducere = false; });
}

Session::~Session() = default;

Connection& Session::connection(ConnectionRole role) {
    switch (role) {
        case ConnectionRole::ConQIR:
            return conQIR;
        case ConnectionRole::PgConn:
            return pgConn;
        case ConnectionRole::PgConnGrid:
            return pgConnGrid;
        case ConnectionRole::ConQirMgm:
            return conQir_mgm;
        case ConnectionRole::PgConnMgm:
            return pgConnMgm;
        case ConnectionRole::PgConnMgmGrid:
            return pgConnMgmGrid;
        case ConnectionRole::PgConQirGen:
            return pgConQirGen;
    }
    // Reached only with a value outside the listed roles. A new role needs a case here and in
    // roleName().
    return pgConn;
}

void Session::configure(const QString& server, int port, const QString& database, const QString& emitent,
                        const DeploymentSettings& dep) {
    // Every settings object below is copied from `main`, so all connections share this key and the
    // operator; another call to configure() makes a new key.
    const QString sessionKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
    ConnectionSettings main;
    main.host = server;
    main.port = port;
    main.user = dep.roleUser;
    main.password = dep.rolePassword;
    main.database = database;
    main.sslMode = dep.sslMode;
    main.connectTimeoutSeconds = connectTimeoutSeconds();
    main.sessionSettings = {{"qir.emitent", emitent}, {"qir.session_key", sessionKey}};

    // The timeout goes into a copy so that it applies to conQIR alone.
    ConnectionSettings withCommandTimeout = main;
    withCommandTimeout.statementTimeoutSeconds = kConQirStatementTimeoutSeconds;
    conQIR.configure(withCommandTimeout);
    pgConn.configure(main);
    pgConnGrid.configure(main);

    // another database, on the main server unless its own host and port are set
    const auto other = [&main](const QString& database, const QString& host, int otherPort) {
        // Host and port are replaced independently: with the main server on port 5433, a host of
        // "db2" and a port of 0 give db2 on 5433.
        ConnectionSettings o = main;
        o.database = database;
        if (!host.isEmpty()) o.host = host;
        if (otherPort > 0) o.port = otherPort;
        return o;
    };
    const ConnectionSettings mgm = other(dep.mgmDatabase, dep.mgmHost, dep.mgmPort);
    conQir_mgm.configure(mgm);
    pgConnMgm.configure(mgm);
    pgConnMgmGrid.configure(mgm);
    pgConQirGen.configure(other(dep.genDatabase, dep.genHost, dep.genPort));
}

void Session::configureAll(const ConnectionSettings& s) {
    for (Connection* c : {&conQIR, &conQir_mgm, &pgConn, &pgConnGrid, &pgConnMgm, &pgConnMgmGrid, &pgConQirGen})
        c->configure(s);
}

void Session::closeAll() {
    // The order of this list is the order of closing. A connection added to the class has to be
    // added here and in configureAll() too.
    for (Connection* c : {&conQIR, &conQir_mgm, &pgConn, &pgConnGrid, &pgConnMgm, &pgConnMgmGrid, &pgConQirGen})
        c->close();
}

// ---------------------------------------------------------------- profile

void OperatorProfile::loadOperator(const Dataset& ds) {
    // Without a current row every field below gets its default, so no right or default of a
    // previously loaded operator remains. A column that the dataset lacks is treated the same way.
    const bool has = ds.isActive() && ds.recNo() >= 0;
    auto text = [&](const char* f) { return has && ds.hasField(f) ? ds.asString(f) : QString(); };
    auto flag = [&](const char* f) { return has && ds.hasField(f) ? ds.asBool(f) : false; };
    gMagazieSursaDefault = text("magazie_sursa_default");
    gMagazieDestDefault = text("magazie_dest_default");
    gDaNuAdaugarePartener = flag("da_nu_adaugare_partener");
    gDaNuAdaugareArticol = flag("da_nu_adaugare_articol");
    gDaNuAccesLaPoliticaPret = flag("da_nu_acces_la_politica_pret");
    gDaNuSchimbarePL = flag("da_nu_schimbare_pl");
    gDaNuLimitaCreditareDelegati = flag("da_nu_limita_creditare_delegati");
    gComIntDefault = text("com_int");
    gLocDefault = text("loc");
    gNrZilePrezentareDoc = has && ds.hasField("nr_zile_prezentare_doc") ? ds.asInt("nr_zile_prezentare_doc") : 0;
    gRolWin = text("rol_win");
    // a missing work point stays null, so readers can tell it from an empty code
    gEuPunctLucru = has && ds.hasField("eu_punct_lucru") ? ds.value("eu_punct_lucru") : Value();
}

// A start of 1 March gives 31 March. From 31 January in a common year, the month step lands on 28
// February and the result is 27 February. An invalid start gives an invalid end.
QDate OperatorProfile::defaultPeriodEnd(const QDate& start) {
    if (!start.isValid()) return {};
    // QDate::addMonths clamps the day to the length of the target month
    return start.addMonths(1).addDays(-1);
}

void OperatorProfile::loadLockDates(const Dataset& ds) {
    // a row that is missing keeps the value read before
    const AplicatieLockDates d = readAplicatieLockDates(ds);
    if (d.dataBlocareClienti) gDataBlocareClienti = *d.dataBlocareClienti;
    // The two dates are independent: without the accounting date, the client lock date read above
    // still counts and the default period stays as it was. With it, the period is set anew from
    // that date.
    if (!d.dataCoContabilitate) return;
    const QDate co = *d.dataCoContabilitate;
    gDataCOContabilitate = co;
    gDataIncepPerioadaImplicita = co;
    gDataSfPerioadaImplicita = defaultPeriodEnd(co);
}

// Compares the text only and resolves no names, so "localhost" gives false. The closing dot in
// each prefix matters: "172.16." must not match 172.160, nor "10." match 100.
bool OperatorProfile::isPrivateHost(const QString& host) {
    if (host.startsWith(QLatin1String("10.")) || host.startsWith(QLatin1String("192.168."))) return true;
    for (int i = 16; i <= 31; ++i)
        if (host.startsWith(QStringLiteral("172.%1.").arg(i))) return true;
    return false;
}

void OperatorProfile::chooseReportServer(const QString& jasIp, const QString& jasIpExt) {
    // The internal address is used when the database host itself is on a private network. The
    // protocol then follows from the address chosen: http if it contains 8080 anywhere, otherwise
    // https, also for an empty address.
    gJasIp = isPrivateHost(gServer) ? jasIp : jasIpExt;
    gJasProtocol = gJasIp.contains(QLatin1String("8080")) ? QStringLiteral("http") : QStringLiteral("https");
}

} // namespace qir
