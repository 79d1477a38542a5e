#include "integrations/FrmProc.h"
#include "core/grid/GridExport.h"
#include "core/grid/GridView.h"

#include <QCoreApplication>
#include <QDate>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QUrl>

namespace qir {

TfrmProc* frmProc = nullptr;

TfrmProc& ensureFrmProc() {
    if (!frmProc) frmProc = new TfrmProc(QCoreApplication::instance());
    return *frmProc;
}

TfrmProc::TfrmProc(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("frmProc")); }

TfrmProc::~TfrmProc() {
    if (frmProc == this) frmProc = nullptr;
}

void TfrmProc::dsouToExcel(Dataset& dsou, const QString& fileName) {
    const int keep = dsou.recNo();
    {
        grid::GridView g; // one column per field, freed at the end
        g.setDataset(&dsou, true);
        for (int c = 0; c < g.columnCount(); ++c) g.column(c).visible = true;
        grid::GridExporter exporter(g, grid::ExportFormat::Xlsx, true);
        exporter.write(fileName + QStringLiteral(".xlsx"));
    }
    if (keep >= 0 && keep < dsou.recordCount() && dsou.recNo() != keep) dsou.moveTo(keep);
}

// ---------------------------------------------------------------- VAT register

namespace {
QList<QSslCertificate>& anafCa() {
    static QList<QSslCertificate> certs;
    return certs;
}
constexpr int kAnafTimeoutMs = 30000;
} // namespace

QString defaultAnafServiceUrl() {
    return QStringLiteral("https://webservicesp.anaf.ro/api/PlatitorTvaRest/v9/tva");
}

QString anafServiceUrl() {
    const QString env = qEnvironmentVariable("QIR_ANAF_URL");
    return env.isEmpty() ? defaultAnafServiceUrl() : env;
}

void setAnafCaCertificates(const QList<QSslCertificate>& certs) { anafCa() = certs; }

void proc_VerifANAF(QString& mesajEroare, QString& raspuns, const QString& cui) {
    mesajEroare.clear();
    raspuns.clear();
    QString digits = cui;
    digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    if (digits.size() > 10) {
        mesajEroare = QStringLiteral("(proc_VerifANAF) - CIF-ul are mai mult de 10 cifre.");
        return;
    }
    if (digits.size() < 2) {
        mesajEroare = QStringLiteral("(proc_VerifANAF) - Nu exista CIF pentru verificare.");
        return;
    }
    QJsonObject one;
    one.insert(QStringLiteral("cui"), digits.toLongLong());
    one.insert(QStringLiteral("data"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    const QByteArray body = QJsonDocument(QJsonArray{one}).toJson(QJsonDocument::Compact);

    const QUrl url(anafServiceUrl());
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        mesajEroare = QStringLiteral("(proc_VerifANAF) - Adresa serviciului ANAF este gresita: ") + url.toString();
        return;
    }
    QNetworkAccessManager nam;
    QNetworkRequest req(url);
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    req.setTransferTimeout(kAnafTimeoutMs);
    if (url.scheme() == QLatin1String("https")) {
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
        if (!anafCa().isEmpty()) conf.addCaCertificates(anafCa());
        req.setSslConfiguration(conf);
    }
    QPointer<QNetworkReply> reply = nam.post(req, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    const QByteArray answer = reply->readAll();
    const QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    const auto err = reply->error();
    const QString errText = reply->errorString();
    reply->deleteLater();
    if (err != QNetworkReply::NoError && answer.isEmpty()) {
        mesajEroare = QStringLiteral("(proc_VerifANAF) - ") + errText;
        return;
    }
    // "application/json", with or without parameters such as the charset
    if (type.section(u';', 0, 0).trimmed().compare(QLatin1String("application/json"), Qt::CaseInsensitive) != 0) {
        mesajEroare = QStringLiteral("EROARE - Raspuns ANAF = ") + QString::fromUtf8(answer);
        return;
    }
    raspuns = QString::fromUtf8(answer);
}

} // namespace qir
