#pragma once
// Small start-up rules kept apart from the start-up sequence: how many
// arguments the command line may have, hiding the operator's password from
// the process list, the name of the single-instance lock, the connection
// time-outs and reading the period locks of table `aplicatie`.
#include <QDate>
#include <QString>
#include <optional>

namespace qir {

class Dataset;

// Zero arguments (the defaults) or the five of the suite's launcher.
bool startupArgumentCountAccepted(int count);
// What the operator reads when the count is wrong.
QString startupUsageLine();

// Overwrites the text of one argument in the process's own argument memory
// (what the process list shows) with 'x' characters of the same length.
void blankArgument(char* arg);
// The password of a launcher's command line (argv[4] of six) is blanked;
// other counts carry none.
void blankPasswordArgument(int argc, char** argv);

// The single-instance lock file's name: after the real user id, so every
// user has one and no environment variable changes it.
QString singleInstanceLockFileName();

// Seconds a connection may take to open: QIR_CONNECT_TIMEOUT (2 or more),
// default 10, so an unanswered start-up reports within it.
int connectTimeoutSeconds();
// Statements on the main connection (conQIR) end after this long.
constexpr int kConQirStatementTimeoutSeconds = 120;

// The period locks of `aplicatie`: a row that is missing gives no value
// (the caller keeps what it had).
struct AplicatieLockDates {
    std::optional<QDate> dataBlocareClienti; // row "Clienti", data_blocare
    std::optional<QDate> dataCoContabilitate; // row "Contabilitate", data_co
};
AplicatieLockDates readAplicatieLockDates(const Dataset& dsAplicatie);

} // namespace qir
