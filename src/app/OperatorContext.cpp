/*
 * Holds the one OperatorContext of the process and fills it from the operator's row, the lock
 * dates and the report-server addresses. Callers reach it through oc(). gServer has to be set
 * before chooseReportServer, which uses it to pick the address.
 */
#include "app/OperatorContext.h"
#include "app/StartupChecks.h"
#include "core/Dataset.h"

namespace qir {

namespace {
OperatorContext g_context;
}

OperatorContext& oc() { return g_context; }

void resetOperatorContext() { g_context = OperatorContext(); }

// Without a current row or a given field, the target falls back to an empty text, false, 0 or
// null, so no value of an earlier load remains.
void OperatorContext::loadOperator(const Dataset& ds) {
    const bool has = ds.isActive() && ds.recNo() >= 0;
    auto text = [&](const char* f) { return has && ds.hasField(f) ? ds.asString(f) : QString(); };
    auto flag = [&](const char* f) { return has && ds.hasField(f) ? ds.asBool(f) : false; };
    gMagazieSursaDefault = text("magazie_sursa_default");
    gMagazieDestDefault = text("magazie_dest_default");
    gDaNuAdaugarePartener = flag("da_nu_adaugare_partener");
    gDaNuAdaugareArticol = flag("da_nu_adaugare_articol");
    gDaNuAccesLaPoliticaPret = flag("da_nu_acces_la_politica_pret");
    gDaNuSchimbarePL = flag("da_nu_schimbare_pl");
    gComIntDefault = text("com_int");
    gLocDefault = text("loc");
    gNrZilePrezentareDoc = has && ds.hasField("nr_zile_prezentare_doc") ? ds.asInt("nr_zile_prezentare_doc") : 0;
    gRolWin = text("rol_win");
    // a missing work point stays null, so readers can tell it from an empty code
    gEuPunctLucru = has && ds.hasField("eu_punct_lucru") ? ds.value("eu_punct_lucru") : Value();
}

// 31 January 2023 plus a month is 28 February, less a day 27 February; 1 March gives 31 March. An
// invalid start gives an invalid date.
QDate OperatorContext::defaultPeriodEnd(const QDate& start) {
    if (!start.isValid()) return {};
    // QDate::addMonths clamps the day to the length of the target month
    return start.addMonths(1).addDays(-1);
}

void OperatorContext::loadLockDates(const Dataset& ds) {
    // a row that is missing keeps the value read before
    const AplicatieLockDates d = readAplicatieLockDates(ds);
    if (d.dataBlocareClienti) gDataBlocareClienti = *d.dataBlocareClienti;
    // Without an accounting date the three dates below stay together as they were.
    if (!d.dataCoContabilitate) return;
    const QDate co = *d.dataCoContabilitate;
    gDataCOContabilitate = co;
    gDataIncepPerioadaImplicita = co;
    gDataSfPerioadaImplicita = defaultPeriodEnd(co);
}

bool OperatorContext::isPrivateHost(const QString& host) {
    if (host.startsWith(QLatin1String("10.")) || host.startsWith(QLatin1String("192.168."))) return true;
    // The closing dot in the prefix keeps 172.16 from matching 172.160.
    for (int i = 16; i <= 31; ++i)
        if (host.startsWith(QStringLiteral("172.%1.").arg(i))) return true;
    return false;
}

void OperatorContext::chooseReportServer(const QString& jasIp, const QString& jasIpExt) {
    gJasIp = isPrivateHost(gServer) ? jasIp : jasIpExt;
    gJasProtocol = gJasIp.contains(QLatin1String("8080")) ? QStringLiteral("http") : QStringLiteral("https");
}

} // namespace qir
