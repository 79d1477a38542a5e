#pragma once
// The driver of a fiscal printer as the program reaches it through its
// exchange folder (invoices/FacturaBonFiscal.h), for tests: a thread that
// takes every request "<id>.cmd" of the folder, records it and answers it
// as told (the receipt's answer list, a refused connection, a refused
// script, or silence: the request left untaken, or taken and never
// answered). The cancellations are recorded and answered "OK".
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <thread>

namespace qir::test {

class FakeFiscalDevice {
public:
    enum class Mode { Answer, RefuseConnection, RefuseScript, LeaveUntaken, TakeAndStaySilent };

    explicit FakeFiscalDevice(const QString& folder) : m_folder(folder) {
        m_thread = std::thread([this] { run(); });
    }
    ~FakeFiscalDevice() {
        m_stop = true;
        m_thread.join();
    }

    void setMode(Mode m, const QString& text = {}) {
        QMutexLocker l(&m_mutex);
        m_mode = m;
        m_text = text;
    }
    // The receipts' requests and the cancellations, in the order taken.
    QStringList requests() const {
        QMutexLocker l(&m_mutex);
        return m_requests;
    }
    int cancellations() const {
        QMutexLocker l(&m_mutex);
        return int(m_requests.filter(QStringLiteral("COMMAND=060_receipt_Fiscal_Cancel")).size());
    }
    void clear() {
        QMutexLocker l(&m_mutex);
        m_requests.clear();
    }

private:
    void run() {
        while (!m_stop) {
            const QDir dir(m_folder);
            for (const QString& name : dir.entryList({QStringLiteral("*.cmd")}, QDir::Files, QDir::Name)) {
                Mode mode;
                QString text;
                {
                    QMutexLocker l(&m_mutex);
                    mode = m_mode;
                    text = m_text;
                }
                QFile f(dir.filePath(name));
                if (!f.open(QIODevice::ReadOnly)) continue;
                const QString request = QString::fromUtf8(f.readAll());
                f.close();
                const bool cancel = request.contains(QStringLiteral("COMMAND=060_receipt_Fiscal_Cancel"));
                if (!cancel && mode == Mode::LeaveUntaken) continue;
                f.remove();
                {
                    QMutexLocker l(&m_mutex);
                    m_requests << request;
                }
                if (!cancel && mode == Mode::TakeAndStaySilent) continue;
                QString answer;
                if (cancel)
                    answer = QStringLiteral("OK\r\n0\r\n");
                else if (mode == Mode::Answer)
                    answer = QStringLiteral("OK\r\n") + text + QStringLiteral("\r\n");
                else if (mode == Mode::RefuseConnection)
                    answer = QStringLiteral("ERR_CONNECT\r\n") + text + QStringLiteral("\r\n");
                else
                    answer = QStringLiteral("ERR_SCRIPT\r\n") + text + QStringLiteral("\r\n");
                const QString base = name.left(name.size() - 4);
                QFile a(dir.filePath(base + QStringLiteral(".part")));
                if (a.open(QIODevice::WriteOnly)) {
                    a.write(answer.toUtf8());
                    a.close();
                    QFile::rename(a.fileName(), dir.filePath(base + QStringLiteral(".ans")));
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    QString m_folder;
    mutable QMutex m_mutex;
    Mode m_mode = Mode::Answer;
    QString m_text;
    QStringList m_requests;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace qir::test
