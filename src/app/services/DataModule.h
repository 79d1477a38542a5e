#pragma once
// The data module by the names the windows of the suite use: a small facade
// over the session (connections by role) and the application area's service.
// It holds no state of its own beyond the operator's row, which stays open
// for the run. New code uses the session and the services directly:
//
//   dmQIR->pgConn                    -> session().pgConn (or a service)
//   dmQIR->genCalcNrDoc(...)         -> AppService(session()).genCalcNrDoc(...)
//   dmQIR->scadStoc(d, t, n)         -> StockService(session()).scadStoc({d, t, n})
#include "app/services/AppService.h"
#include "core/Dataset.h"
#include "core/Session.h"
#include <QDate>
#include <QObject>

namespace qir {

class Session;

class TdmQIR : public QObject {
    Q_OBJECT
public:
    explicit TdmQIR(Session& s);
    ~TdmQIR() override;

    Session& session() const { return m_s; }
    AppService& app() { return m_app; }

    // The connections by their names (owned by the session).
    Connection& conQIR;
    Connection& conQir_mgm;
    Connection& pgConn;
    Connection& pgConnGrid;
    Connection& pgConnMgm;
    Connection& pgConnMgmGrid;
    Connection& pgConQirGen;

    void configure(const QString& server, int port, const QString& database, const QString& emitent,
                   const DeploymentSettings& dep) {
        m_s.configure(server, port, database, emitent, dep);
    }
    void closeAll() { m_s.closeAll(); }

    // The operator's row (open for the whole run after the start-up).
    Dataset dsEmitent;

    // Writes the operator's report period.
    void scrie_data_list(const QDate& vdata_incep, const QDate& vdata_sf, const QDate& vdata_incep_f,
                         const QDate& vdata_sf_f, const QDate& vdata_incep_bal, const QDate& vdata_sf_bal) {
        m_app.scrieDataList({vdata_incep, vdata_sf, vdata_incep_f, vdata_sf_f, vdata_incep_bal, vdata_sf_bal});
    }
    QString genCalcNrDoc(const QString& tipDoc, const QString& emitent, const QString& magazie, const QDate& dataDoc) {
        return m_app.genCalcNrDoc(tipDoc, emitent, magazie, dataDoc);
    }

private:
    Session& m_s;
    AppService m_app;
};

} // namespace qir
