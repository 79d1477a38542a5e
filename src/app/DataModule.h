#pragma once
// The data module: the named database connections every window uses, the
// shared datasets of the operator, own company, period locks and settings,
// and the calls of the numbering, stock-discharge and log-in functions.
#include "core/Connection.h"
#include "core/Dataset.h"
#include <QDate>
#include <QObject>
#include <memory>

namespace qir {

// Where the connections that the start-up does not configure (the management
// and central databases) and the role password come from: environment
// variables, with defaults. See README "Configuration".
struct DeploymentSettings {
    QString roleUser = "qir";
    QString rolePassword;          // QIR_DB_PASSWORD, default "pexdal"
    QString mgmHost, mgmDatabase = "qir_mgm";
    int mgmPort = 0;               // 0: same as the main server
    QString genHost, genDatabase = "qir_gen";
    int genPort = 5432;
    QString sslMode = "prefer";
    static DeploymentSettings fromEnvironment();
};

class TdmQIR : public QObject {
    Q_OBJECT
public:
    TdmQIR();
    ~TdmQIR() override;

    // Connections (each one database session for the life of the process).
    Connection conQIR{"conQIR"};
    Connection conQir_mgm{"conQir_mgm"};
    Connection pgConn{"pgConn"};
    Connection pgConnGrid{"pgConnGrid"};
    Connection pgConnMgm{"pgConnMgm"};
    Connection pgConnMgmGrid{"pgConnMgmGrid"};
    Connection pgConQirGen{"pgConQirGen"};

    // Configures every connection for the main server (start-up steps 5 and 6)
    // and the operator of the sessions.
    void configure(const QString& server, int port, const QString& database,
                   const QString& emitent, const DeploymentSettings& dep);
    void closeAll(); // in the shutdown order

    // Shared datasets.
    Dataset dsEmitent, dsEmitentPg, dsEmitentLang, dsEu, dsEuPg, dsAplicatie, dsdata_list,
        dsdata_listare, dsDataPostgreSQL, dsConfig_qir, dsRolForma, dsTraducerePg,
        dsFirmaServiciiWeb, dsFirmaServiciiWebExternalizare, dsFanCourierIP,
        dsPartener_ftp_user, dsTempAnafCui;
    // Wrappers of database functions.
    Dataset dso_gen_calc_nr_doc, dso_scad_stoc, dso_scad_stoc_anul;
    Dataset o_stoc_scad, PgConn_o_stoc_scad, o_stoc_scad_anul, o_stoc_scad_anul_4param,
        o_anaf_json_orm, oSuperLoginLogApl, PgSQL_SuperLoginLogApl;

    // Writes the operator's report period.
    void scrie_data_list(const QDate& vdata_incep, const QDate& vdata_sf,
                         const QDate& vdata_incep_f, const QDate& vdata_sf_f,
                         const QDate& vdata_incep_bal, const QDate& vdata_sf_bal);
    // Numbering: series and number of the next document (at most 15 characters).
    QString genCalcNrDoc(const QString& tipDoc, const QString& emitent, const QString& magazie,
                         const QDate& dataDoc);
    // Stock discharge of a whole document and its cancellation (errors raise).
    void scadStoc(const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc);
    void scadStocAnul(const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc);
    // Log-in log rows ("in" / "out").
    void writeLoginLog(const QString& emitent, const QString& actiune);
    void callSuperLoginLog(const QString& emitent, const QString& actiune);
    // Column visibility per role: (column, visible) rows for a window and table.
    QList<QPair<QString, bool>> rolFormaColumns(const QString& emitent, const QString& formaWin,
                                                const QString& tabela);
    // True when the operator's password matches its stored hash.
    bool verifyOperatorPassword(const QString& emitent, const QString& password);
};

extern TdmQIR* dmQIR;

} // namespace qir
