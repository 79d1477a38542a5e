#pragma once
// The driver of a fiscal printer as the program reaches it through its
// exchange folder (invoices/FacturaBonFiscal.h), for tests: a thread that
// takes every request "<id>.cmd" of the folder, records it and answers it
// as told (the receipt's answer list, a refused connection, a refused
// script, or silence: the request left untaken, or taken and never
// answered). The cancellations are recorded and answered "OK".
// receipt() reads a receipt script as the printer does: each sale charged
// price x quantity rounded to the ban, a subtotal's discount or surcharge
// (kind 1/2 percent up/down, 3/4 sum up/down) applied to what was sold, the
// payments added up.
#include "core/Decimal.h"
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

    struct Receipt {
        Decimal total, paid;
        int sales = 0, corrections = 0;
    };
    static Receipt receipt(const QString& request) {
        using R = Decimal::Rounding;
        Receipt r;
        for (const QString& line : request.split(QStringLiteral("\r\n"))) {
            const QStringList f = line.split(QLatin1Char('\t'));
            if (f[0] == QLatin1String("049_receipt_Sale")) {
                r.total += (Decimal::parse(f.value(3)) * Decimal::parse(f.value(4))).rounded(2, R::HalfUp);
                ++r.sales;
            } else if (f[0] == QLatin1String("051_receipt_Subtotal") && f.size() >= 5) {
                const int kind = f[3].toInt();
                const Decimal v = Decimal::parse(f[4]);
                const Decimal byPercent = Decimal::divide(r.total * v, Decimal(100), 2, R::HalfUp);
                r.total += kind == 1 ? byPercent : kind == 2 ? -byPercent : kind == 3 ? v : kind == 4 ? -v : Decimal();
                ++r.corrections;
            } else if (f[0] == QLatin1String("053_receipt_Payment")) {
                r.paid += Decimal::parse(f.value(2));
            }
        }
        return r;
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
