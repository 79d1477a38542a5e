/*
 * Owns the application's database sessions and the prepared query texts that run on them. The
 * constructor only binds each dataset to a connection and its SQL; configure then gives the seven
 * connections their servers and the operator's session settings, so it has to run before a dataset
 * is opened. The methods below follow one of two paths: they bind parameters on a shared dataset
 * and open it, or they pass SQL straight to a connection. The shared datasets hold one parameter
 * set and one result each, which is why the methods close them before binding and again after
 * reading.
 */
#include "app/DataModule.h"
#include "app/StartupChecks.h"
#include "app/OperatorContext.h"
#include <QUuid>

namespace qir {

// Null until the first TdmQIR is constructed, and null again once that instance is destroyed.
TdmQIR* dmQIR = nullptr;

DeploymentSettings DeploymentSettings::fromEnvironment() {
    DeploymentSettings d;
    // qgetenv returns an empty array both for an unset variable and for one set to nothing, so
    // either case yields the default.
    auto env = [](const char* name, const QString& def) {
        const QByteArray v = qgetenv(name);
        return v.isEmpty() ? def : QString::fromUtf8(v);
    };
    d.roleUser = env("QIR_DB_ROLE", QStringLiteral("qir"));
    // The role password: QIR_DB_PASSWORD, else libpq's own sources (PGPASSWORD,
    // ~/.pgpass, service file) when QIR_DB_PASSWORD is set to an empty value
    // through QIR_DB_PASSWORD_FROM_LIBPQ=1, else the suite's default.
    if (qEnvironmentVariableIsSet("QIR_DB_PASSWORD_FROM_LIBPQ")) d.rolePassword.clear();
    else d.rolePassword = env("QIR_DB_PASSWORD", QStringLiteral("pexdal"));
    d.mgmHost = env("QIR_MGM_HOST", QString());
    d.mgmDatabase = env("QIR_MGM_DATABASE", QStringLiteral("qir_mgm"));
    // toInt gives 0 for text that is not a number, and configure reads 0 as the main server's
    // port. A mistyped port therefore falls back instead of raising.
    d.mgmPort = env("QIR_MGM_PORT", QStringLiteral("0")).toInt();
    d.genHost = env("QIR_GEN_HOST", QString());
    d.genDatabase = env("QIR_GEN_DATABASE", QStringLiteral("qir_gen"));
    // The fallback of 0 replaces the struct's own 5432, so without QIR_GEN_PORT this database is
    // reached on the main server's port.
    d.genPort = env("QIR_GEN_PORT", QStringLiteral("0")).toInt();
    d.sslMode = env("QIR_DB_SSLMODE", QStringLiteral("prefer"));
    return d;
}

TdmQIR::TdmQIR() {
    // Only the first instance becomes the global one; a further instance leaves the pointer alone.
    if (!dmQIR) dmQIR = this;

    // Nothing is sent to the server here. The class declares its connections ahead of its
    // datasets, so they exist when bound and are destroyed after the datasets that point to them.
    auto def = [](Dataset& ds, Connection* c, const QString& sql) {
        ds.setConnection(c);
        ds.setSql(sql);
    };
    // One text serves two sessions, with %1 as the parameter name: dsEmitent takes :emitent, while
    // dsEmitentPg takes :em, and callers have to bind the matching name. The left join keeps an
    // operator who has no eu_punct_lucru row.
    const QString emitentSql = QStringLiteral(
        "select emitent.*, eu_punct_lucru.eu_punct_lucru_procesare, eu_punct_lucru.da_nu_pret_pe_punct_lucru "
        "from emitent left join eu_punct_lucru on emitent.eu_punct_lucru = eu_punct_lucru.eu_punct_lucru "
        "where emitent = :%1");
    def(dsEmitent, &conQIR, emitentSql.arg("emitent"));
    def(dsEmitentPg, &pgConn, emitentSql.arg("em"));
    // An inner join, unlike the one above: an operator whose lang has no row in lang gives an
    // empty result.
    def(dsEmitentLang, &conQIR,
        "select emitent.lang, lang.da_nu_traducere_articol from emitent join lang on emitent.lang = lang.lang "
        "where emitent = :emitent");
    def(dsEu, &conQIR, "select * from eu");
    def(dsEuPg, &pgConn, "select * from eu");
    def(dsAplicatie, &conQIR, "select * from aplicatie");
    def(dsdata_list, &conQIR, "select * from data_list limit 1");
    def(dsdata_listare, &conQIR, "select localtimestamp as data_listare");
    def(dsDataPostgreSQL, &pgConn,
        "select current_timestamp as data_postgresql, localtimestamp as data_postgresql_lt, "
        "to_char(current_timestamp, 'YYYYMMDDHH24MISSUS') as data_postgresql_fmt");
    def(dsConfig_qir, &pgConn, "select * from config_qir");
    // The operator is turned into a role through emitent.rol_win, so the rows belong to the role
    // and are the same for its other operators.
    def(dsRolForma, &pgConn,
        "select rol_forma_tabela_col.* from rol_forma_tabela_col inner join emitent on "
        "rol_forma_tabela_col.rol_win = emitent.rol_win where emitent.emitent = :pemitent and "
        "forma_win = :pforma_win and tabela = :ptabela");
    def(dsTraducerePg, &pgConn,
        "select lang, lower(trim(den))::character varying(200) as den, den_lang from den_frm_lang");
    dsTraducerePg.setUpdateTable("den_frm_lang", {"lang", "den"});
    def(dsFirmaServiciiWeb, &pgConnGrid,
        "select * from firma_servicii_web where firma = :firma and client_den = :client_den");
    def(dsFirmaServiciiWebExternalizare, &pgConnGrid, "select * from firma_servicii_web where magazie = :pmagazie");
    def(dsFanCourierIP, &pgConn,
        "select distinct adresa_ip from firma_servicii_web where firma = 'Fan Courier' and client_den in "
        "('Vanzari', 'Service')");
    def(dsPartener_ftp_user, &pgConn, "select * from Partener_ftp_user where partener = :partener limit 1");
    def(dsTempAnafCui, &pgConn, "select * from temp_anaf_cui");

    // The alias is the field name genCalcNrDoc reads, so the two have to change together. The
    // explicit cast cuts a longer value to 15 characters without an error.
    def(dso_gen_calc_nr_doc, &conQIR,
        "select cast(vser_nr_doc as varchar(15)) as o_gen_calc_nr_doc, cast(vser_doc as varchar(5)), vnr_doc "
        "from o_gen_calc_nr_doc(:tip_doc, :emitent, :magazie, :data_doc)");
    def(dso_scad_stoc, &conQIR, "select o_stoc_scad(:data_doc, :tip_doc, :nr_doc)");
    def(dso_scad_stoc_anul, &conQIR, "select o_stoc_scad_anul(:data_doc, :tip_doc, :nr_doc)");
    // The same database function is wrapped for several sessions, and the parameter names differ:
    // :1 to :3 here, :vdata_doc and its companions on pgConn, :data_doc on conQIR. Bind the names
    // of the wrapper in use.
    def(o_stoc_scad, &pgConnGrid, "SELECT o_stoc_scad(:1, :2, :3)");
    def(PgConn_o_stoc_scad, &pgConn, "SELECT o_stoc_scad(:vdata_doc, :vtip_doc, :vnr_doc)");
    def(o_stoc_scad_anul, &pgConnGrid, "SELECT o_stoc_scad_anul(:vdata_doc, :vtip_doc, :vnr_doc)");
    def(o_stoc_scad_anul_4param, &pgConn, "SELECT o_stoc_scad_anul(:pEmitent, :pDataDoc, :pTipDoc, :pNrDoc)");
    def(o_anaf_json_orm, &pgConn, "SELECT * FROM o_anaf_json_orm(:praspunsanaf, :pinsupdpartener)");
    def(oSuperLoginLogApl, &pgConn, "SELECT * FROM o_super_login_log_apl(:putiliz, :paplic, :pactiune)");
    // Serves as a holder of the statement text: writeLoginLog takes its sql() and runs it on
    // pgConn without opening the dataset.
    def(PgSQL_SuperLoginLogApl, &pgConn,
        "insert into super_login_log_apl(utiliz, aplic, actiune, utiliz_editat, descriere_actiune, "
        "inf_aditionale_actiune) values(:pEmitent, :pAplicatie, :pActiune, :pUtilizEditat, :pDescriereActiune, "
        ":pInfAditionaleActiune)");

    // The translation learning mode is switched off after every connection of conQIR.
    conQIR.afterConnect.push_back([](Connection&) { oc().gInvatareTraducere = false; });
    // Nothing connects with design settings: every connection starts closed
    // and unconfigured until the start-up sets it.
}

// The check keeps the destruction of a second instance from clearing the pointer to the first.
TdmQIR::~TdmQIR() {
    if (dmQIR == this) dmQIR = nullptr;
}

// Builds one base setting and derives the others by copying it, so role, password, SSL mode,
// connect timeout and session settings are common to all seven connections. A later change to main
// does not reach copies already made.
void TdmQIR::configure(const QString& server, int port, const QString& database, const QString& emitent,
                       const DeploymentSettings& dep) {
    // One key per call, shared by every connection, so the separate database sessions of one run
    // carry the same qir.session_key. Calling configure again produces a new key.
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

    // The statement timeout goes on a copy so that it applies to conQIR alone; the pgConn family
    // and the other databases are derived from main, which has none set.
    ConnectionSettings withCommandTimeout = main;
    withCommandTimeout.statementTimeoutSeconds = kConQirStatementTimeoutSeconds;
    conQIR.configure(withCommandTimeout);
    pgConn.configure(main);
    pgConnGrid.configure(main);

    // Host and port fall back independently. With the main server at db1:5432, an empty mgmHost
    // and mgmPort 5433 give db1:5433, while mgmPort 0 gives db1:5432.
    ConnectionSettings mgm = main;
    mgm.database = dep.mgmDatabase;
    if (!dep.mgmHost.isEmpty()) mgm.host = dep.mgmHost;
    if (dep.mgmPort > 0) mgm.port = dep.mgmPort;
    conQir_mgm.configure(mgm);
    pgConnMgm.configure(mgm);
    pgConnMgmGrid.configure(mgm);

    // Starts again from main, not from mgm, so an override for the management database does not
    // leak into this one.
    ConnectionSettings gen = main;
    gen.database = dep.genDatabase;
    if (!dep.genHost.isEmpty()) gen.host = dep.genHost;
    if (dep.genPort > 0) gen.port = dep.genPort;
    pgConQirGen.configure(gen);
}

void TdmQIR::closeAll() {
    for (Connection* c : {&conQIR, &conQir_mgm, &pgConn, &pgConnGrid, &pgConnMgm, &pgConnMgmGrid, &pgConQirGen})
        c->close();
}

void TdmQIR::scrie_data_list(const QDate& vdata_incep, const QDate& vdata_sf, const QDate& vdata_incep_f,
                             const QDate& vdata_sf_f, const QDate& vdata_incep_bal, const QDate& vdata_sf_bal) {
    // data_list shows the session operator's own row: the update writes only
    // it; an operator without a row yet gets one
    const Params p{{"data_incep", vdata_incep}, {"data_sf", vdata_sf}, {"data_incep_f", vdata_incep_f},
                   {"data_sf_f", vdata_sf_f}, {"data_incep_bal", vdata_incep_bal}, {"data_sf_bal", vdata_sf_bal}};
    // The statement has no where clause: it relies on data_list exposing just the session
    // operator's row, so it must run on a session configured with that operator.
    const long long n = conQIR.execCommand(
        "update data_list set data_incep = :data_incep, data_sf = :data_sf, data_incep_f = :data_incep_f, "
        "data_sf_f = :data_sf_f, data_incep_bal = :data_incep_bal, data_sf_bal = :data_sf_bal",
        p);
    // Zero updated rows means there was no row to change. The insert names no operator column, so
    // the database has to supply it.
    if (n == 0)
        conQIR.execCommand(
            "insert into data_list (data_incep, data_sf, data_incep_f, data_sf_f, data_incep_bal, data_sf_bal) "
            "values (:data_incep, :data_sf, :data_incep_f, :data_sf_f, :data_incep_bal, :data_sf_bal)",
            p);
}

// Binds the four inputs, runs the numbering function by opening the dataset and returns its first
// column as text. The leading close discards a result left open by an earlier call that raised
// midway.
QString TdmQIR::genCalcNrDoc(const QString& tipDoc, const QString& emitent, const QString& magazie,
                             const QDate& dataDoc) {
    dso_gen_calc_nr_doc.close();
    dso_gen_calc_nr_doc.setParam("tip_doc", tipDoc)
        .setParam("emitent", emitent)
        .setParam("magazie", magazie)
        .setParam("data_doc", dataDoc);
    dso_gen_calc_nr_doc.open();
    // Copied out before the close, which ends access to the row.
    const QString nr = dso_gen_calc_nr_doc.asString("o_gen_calc_nr_doc");
    dso_gen_calc_nr_doc.close();
    return nr;
}

// Although written as a select, opening this dataset performs the discharge, so each open is
// another call of the function. The returned value is not read; success means that open did not
// raise.
void TdmQIR::scadStoc(const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc) {
    dso_scad_stoc.close();
    dso_scad_stoc.setParam("data_doc", dataDoc).setParam("tip_doc", tipDoc).setParam("nr_doc", nrDoc);
    dso_scad_stoc.open();
    dso_scad_stoc.close();
}

// Works as scadStoc does, through the cancelling function, and also on conQIR, whose statement
// timeout therefore limits both.
void TdmQIR::scadStocAnul(const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc) {
    dso_scad_stoc_anul.close();
    dso_scad_stoc_anul.setParam("data_doc", dataDoc).setParam("tip_doc", tipDoc).setParam("nr_doc", nrDoc);
    dso_scad_stoc_anul.open();
    dso_scad_stoc_anul.close();
}

// Inserts the row directly, with the three detail columns as SQL nulls, whereas callSuperLoginLog
// leaves the writing to a database function.
void TdmQIR::writeLoginLog(const QString& emitent, const QString& actiune) {
    pgConn.execCommand(PgSQL_SuperLoginLogApl.sql(), {{"pEmitent", emitent},
                                                      {"pAplicatie", QStringLiteral("Rivizuvoz")},
                                                      {"pActiune", actiune},
                                                      {"pUtilizEditat", Value()},
                                                      {"pDescriereActiune", Value()},
                                                      {"pInfAditionaleActiune", Value()}});
}

// Uses exec because the statement is a select; the rows it returns are ignored.
void TdmQIR::callSuperLoginLog(const QString& emitent, const QString& actiune) {
    pgConn.exec(oSuperLoginLogApl.sql(),
                {{"putiliz", emitent}, {"paplic", QStringLiteral("Rivizuvoz")}, {"pactiune", actiune}});
}

// Returns one pair for each row found, without merging duplicates. No row gives an empty list,
// leaving the caller to decide what an unlisted column means. The query has no order by, so do not
// rely on the order of the pairs.
QList<QPair<QString, bool>> TdmQIR::rolFormaColumns(const QString& emitent, const QString& formaWin,
                                                    const QString& tabela) {
    dsRolForma.close();
    dsRolForma.setParam("pemitent", emitent).setParam("pforma_win", formaWin).setParam("ptabela", tabela);
    dsRolForma.open();
    QList<QPair<QString, bool>> out;
    for (int r = 0; r < dsRolForma.recordCount(); ++r)
        out.append({dsRolForma.valueAt(r, "coloana").asString(), dsRolForma.valueAt(r, "vizibil").asBool()});
    dsRolForma.close();
    return out;
}

// The comparison runs inside the database, which returns just the verdict, so conQIR has to be
// connected before the operator can be checked.
bool TdmQIR::verifyOperatorPassword(const QString& emitent, const QString& password) {
    return conQIR.scalar("select o_emitent_verifica_parola(:pemitent, :pparola)",
                         {{"pemitent", emitent}, {"pparola", password}})
        .asBool();
}

} // namespace qir
