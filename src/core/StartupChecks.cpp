/*
 * Small stateless start-up rules, answered from arguments, the environment, the user id or a
 * dataset. The password must be copied out of argv before blankPasswordArgument overwrites it in
 * place.
 */
#include "core/StartupChecks.h"
#include "core/Dataset.h"
#include <cstring>
#include <unistd.h>

namespace qir {

bool startupArgumentCountAccepted(int count) { return count == 0 || count == 5; }

QString startupUsageLine() {
    return QStringLiteral("Utilizare: rivizuvoz <server> <baza de date> <operator> <parola> <port>");
}

void blankArgument(char* arg) {
    if (!arg) return;
    const size_t n = std::strlen(arg);
    std::memset(arg, 'x', n);
}

void blankPasswordArgument(int argc, char** argv) {
    // argc counts the program name too, so five arguments make six and the fourth is argv[4].
    if (argc == 6 && argv) blankArgument(argv[4]);
}

QString singleInstanceLockFileName() { return QStringLiteral("Rivizuvoz-%1.lock").arg(qulonglong(::getuid())); }

int connectTimeoutSeconds() {
    // Stays false for an unset or non-numeric variable, which then gives 10.
    bool ok = false;
    const int s = qEnvironmentVariableIntValue("QIR_CONNECT_TIMEOUT", &ok);
    // libpq waits at least two seconds whatever it is told
    return ok && s >= 2 ? s : 10;
}

AplicatieLockDates readAplicatieLockDates(const Dataset& ds) {
    AplicatieLockDates d;
    // If a name occurs twice, the later row wins.
    for (int r = 0; r < ds.recordCount(); ++r) {
        const QString app = ds.valueAt(r, "aplicatie").asString();
        if (app == QLatin1String("Clienti"))
            d.dataBlocareClienti = ds.valueAt(r, "data_blocare").asDate();
        else if (app == QLatin1String("Contabilitate"))
            d.dataCoContabilitate = ds.valueAt(r, "data_co").asDate();
    }
    return d;
}

} // namespace qir
