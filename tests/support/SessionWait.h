#pragma once
// Two-session tests: one session holds a transaction open while another
// runs on a thread; the test waits for the moment the other session waits
// for a lock (read from pg_stat_activity), never for a fixed time.
#include "core/Connection.h"
#include "core/Result.h"
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace qir::test {

inline int backendPid(Connection& c) { return int(c.scalar("select pg_backend_pid()").asInt64()); }

// True as soon as the session `pid` waits for a lock; false when `finished`
// turns true first (the statement did not wait) or after `limit`.
inline bool waitsForLock(Connection& observer, int pid, const std::atomic<bool>& finished,
                         std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!finished && std::chrono::steady_clock::now() < end) {
        const Result r =
            observer.exec("select wait_event_type = 'Lock' from pg_stat_activity where pid = :p", {{"p", Value(pid)}});
        if (r.rowCount() && r.value(0, 0).asString() == QLatin1String("true")) return true;
        std::this_thread::yield();
    }
    return false;
}

// Runs `work` on a thread; join() returns the database's message when it was
// refused. The SQLSTATE of a refusal is kept in state().
class SessionThread {
public:
    template <class F>
    explicit SessionThread(F work)
        : m_thread([this, work] {
              try {
                  work();
              } catch (const DbError& e) {
                  m_error = e.message();
                  m_state = e.sqlState();
              }
              m_finished = true;
          }) {}
    ~SessionThread() {
        if (m_thread.joinable()) m_thread.join();
    }
    const std::atomic<bool>& finished() const { return m_finished; }
    std::optional<QString> join() {
        if (m_thread.joinable()) m_thread.join();
        return m_error;
    }
    QString state() const { return m_state; }

private:
    std::atomic<bool> m_finished{false};
    std::optional<QString> m_error;
    QString m_state;
    std::thread m_thread;
};

// What a second session met while a first held its transaction.
struct HeldRace {
    bool waited = false; // it waited for the first (read from pg_stat_activity)
    std::optional<QString> refusal; // the database's text when it was refused
    QString state; // the SQLSTATE of that refusal
};

// The first session runs `firstSql` in a transaction it holds, its checks
// at commit run at once (every constraint made immediate: it holds what
// they locked); the second runs `secondSql` in its own transaction on a
// thread, and the first commits once the second waits for it (or is done).
inline HeldRace secondWhileFirstHolds(Connection& observer, Connection& first, Connection& second,
                                      const QString& firstSql, const QString& secondSql) {
    const int secondPid = backendPid(second);
    first.execCommand(QStringLiteral("begin"));
    first.execScript(firstSql);
    first.execCommand(QStringLiteral("set constraints all immediate"));
    SessionThread other([&] {
        second.execCommand(QStringLiteral("begin"));
        second.execScript(secondSql);
        second.execCommand(QStringLiteral("commit"));
    });
    HeldRace r;
    r.waited = waitsForLock(observer, secondPid, other.finished());
    first.execCommand(QStringLiteral("commit"));
    r.refusal = other.join();
    r.state = other.state();
    if (r.refusal) second.execCommand(QStringLiteral("rollback"));
    return r;
}

} // namespace qir::test
