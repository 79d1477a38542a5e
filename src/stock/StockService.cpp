#include "stock/StockService.h"
#include "app/DataModule.h"
#include "core/Dialogs.h"
#include "core/Params.h"
#include "core/Result.h"

namespace qir {

namespace {
Connection*& overrideSlot() {
    static Connection* c = nullptr;
    return c;
}
} // namespace

StockService::StockService(StockSession s) {
    if (overrideSlot()) m_conn = overrideSlot();
    else if (dmQIR) m_conn = s == StockSession::Older ? &dmQIR->conQIR : &dmQIR->pgConn;
}

void StockService::setConnectionOverride(Connection* c) { overrideSlot() = c; }

Connection& StockService::conn() const {
    if (!m_conn) throw UserError(QStringLiteral("Conexiunea la baza de date nu este deschisa"));
    return *m_conn;
}

static Params keyParams(const StockDocKey& k) {
    return {{"data_doc", k.data}, {"tip_doc", k.tip}, {"nr_doc", k.nr}};
}

void StockService::prepareOffer(const QString& statement, const StockDocKey& k) {
    conn().exec(statement, keyParams(k));
}

void StockService::dischargeOffer() { conn().exec(QStringLiteral("select o_stoc_scad_oferta()")); }

void StockService::markHeader(const StockDocKey& k, bool total) {
    conn().execCommand(total
        ? QStringLiteral("update doc set data_stoc=localtimestamp, da_nu_scazut_total_stoc=true "
                         "where data_doc=:data_doc and tip_doc=:tip_doc and nr_doc=:nr_doc")
        : QStringLiteral("update doc set data_stoc=localtimestamp, da_nu_scazut_total_stoc=false "
                         "where data_doc=:data_doc and tip_doc=:tip_doc and nr_doc=:nr_doc"),
        keyParams(k));
}

void StockService::dropOfferTables() {
    for (const char* t : {"drop table tmp_ofertafifo", "drop table tmp_cerereoperare"}) {
        try { conn().execCommand(QString::fromLatin1(t)); } catch (const std::exception&) {}
    }
}

bool StockService::completeDischargeRequired(const QString& tipDoc) {
    Result r = conn().exec(QStringLiteral("select da_nu_scadere_completa_stoc from tip_doc where tip_doc = :t"),
                           {{"t", tipDoc}});
    return r.rowCount() && r.value(0, 0).asString() == QLatin1String("true");
}

void StockService::scad(const StockDocKey& k) {
    conn().exec(QStringLiteral("select o_stoc_scad(:data_doc, :tip_doc, :nr_doc)"), keyParams(k));
}

void StockService::anul(const StockDocKey& k, const QString& emitent) {
    Params p = keyParams(k);
    p.set("emitent", emitent);
    conn().exec(QStringLiteral("select o_stoc_scad_anul(:emitent::text, :data_doc, :tip_doc, :nr_doc)"), p);
}

void StockService::requireFollowUp(const QString& step) {
    throw UserError(QStringLiteral("Operatiunea \"%1\" nu este disponibila inca; nu s-a operat nimic.").arg(step));
}

StockSettings& StockSettings::get() {
    static StockSettings s;
    return s;
}

static QString normCode(QString c) {
    c = c.simplified().remove(QLatin1Char(' ')).toUpper();
    if (c.startsWith(QLatin1String("RO"))) c = c.mid(2);
    return c;
}

bool StockSettings::codeIn(const QString& code, const QStringList& list) {
    const QString n = normCode(code);
    if (n.isEmpty()) return false;
    for (const QString& c : list)
        if (normCode(c) == n) return true;
    return false;
}

} // namespace qir
