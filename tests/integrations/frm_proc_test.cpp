// The integrations' service object: the data-source export to Excel and the
// VAT-register lookup against a fake HTTPS service on 127.0.0.1.
#include "integrations/FrmProc.h"
#include "core/grid/GridExport.h"
#include "support/FakeReportServer.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QSslServer>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <minizip/unzip.h>

using namespace qir;

namespace {

// Tests two integrations from the outside: the export by reading the saved workbook, and the VAT
// lookup by recording what a local HTTPS server receives. For the export, unzipEntry takes one XML
// part out of the archive, giving empty bytes if the file or part cannot be opened, and readXlsx
// turns the parts into a map from cell reference to text. For the lookup, the fixture sets the
// service address and the accepted certificate before proc_VerifANAF is called. Both settings are
// process-wide, so TearDown has to undo them.
QByteArray unzipEntry(const QString& zip, const char* entry) {
    unzFile z = unzOpen64(QFile::encodeName(zip).constData());
    if (!z) return {};
    QByteArray out;
    if (unzLocateFile(z, entry, 0) == UNZ_OK && unzOpenCurrentFile(z) == UNZ_OK) {
        char buf[65536];
        int n;
        while ((n = unzReadCurrentFile(z, buf, sizeof buf)) > 0) out.append(buf, n);
        unzCloseCurrentFile(z);
    }
    unzClose(z);
    return out;
}

// Cells hold either a value, an index into the shared strings or an inline text; the three are
// brought to plain text here, keyed by references such as "B2".
QMap<QString, QString> readXlsx(const QString& path) {
    QStringList shared;
    QXmlStreamReader ss(unzipEntry(path, "xl/sharedStrings.xml"));
    // The strings are collected in document order because a cell names its string by position.
    while (!ss.atEnd())
        if (ss.readNext() == QXmlStreamReader::StartElement && ss.name() == u"t") shared << ss.readElementText();
    QMap<QString, QString> cells;
    QXmlStreamReader x(unzipEntry(path, "xl/worksheets/sheet1.xml"));
    // Both are set at a cell's start and used by the v or t element that follows inside it.
    QString ref, type;
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement) continue;
        if (x.name() == u"c") {
            ref = x.attributes().value("r").toString();
            type = x.attributes().value("t").toString();
        } else if (x.name() == u"v") {
            const QString v = x.readElementText();
            // With type "s" the number is an index: 2 means the third shared string. An index
            // outside the list gives an empty text and no failure.
            cells[ref] = type == u"s" ? shared.value(v.toInt()) : v;
        } else if (x.name() == u"t") {
            cells[ref] = x.readElementText();
        }
    }
    return cells;
}

// A JSON service over HTTPS (the report server's self-signed certificate):
// records each request and answers with the given content type and body.
class FakeAnafServer {
public:
    FakeAnafServer() {
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.setLocalCertificate(test::FakeReportServer::certificate());
        conf.setPrivateKey(test::FakeReportServer::privateKey());
        // The server asks the client for no certificate; the client's check of the server is a
        // separate matter, tested below.
        conf.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server.setSslConfiguration(conf);
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, &m_server, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { read(s); });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        // Port 0 lets the system pick a free port, which url() then reads from the server.
        if (!m_server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0)) throw std::runtime_error("cannot listen");
    }
    QString url() const {
        return QStringLiteral("https://127.0.0.1:%1/api/PlatitorTvaRest/v9/tva").arg(m_server.serverPort());
    }

    // The content type and the reply are read when a request is answered, so a test may change
    // them up to its call.
    QByteArray contentType = "application/json";
    QByteArray reply = R"({"cod":200,"message":"SUCCESS","found":[{"date_generale":{"cui":14399840}}],"notFound":[]})";
    struct Request {
        QByteArray method, target, contentType, body;
    };
    QList<Request> requests;

private:
    // Runs for each piece that arrives and collects the pieces per socket until the headers and
    // the whole body are there. Returning early just waits for the next piece.
    void read(QTcpSocket* s) {
        QByteArray& buf = m_buf[s];
        buf += s->readAll();
        const int end = buf.indexOf("\r\n\r\n");
        if (end < 0) return;
        Request r;
        // Splitting at the line feed leaves a carriage return on each line, which the trimming
        // below removes.
        const QList<QByteArray> lines = buf.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        r.method = first.value(0);
        r.target = first.value(1);
        // Stays 0 without a Content-Length header, and the request then counts as complete at the
        // blank line.
        int length = 0;
        for (const QByteArray& l : lines) {
            const int c = l.indexOf(':');
            // Skips lines without a name before the colon, among them the request line of this
            // service, which has no colon.
            if (c <= 0) continue;
            const QByteArray name = l.left(c).trimmed().toLower();
            if (name == "content-length") length = l.mid(c + 1).trimmed().toInt();
            if (name == "content-type") r.contentType = l.mid(c + 1).trimmed();
        }
        // The 4 is the blank line's "\r\n\r\n". With headers ending at 120 and a body of 50 bytes,
        // nothing is answered before 174 bytes are in.
        if (buf.size() < end + 4 + length) return;
        r.body = buf.mid(end + 4, length);
        // buf refers to this hash entry and must not be used after the removal; the body was
        // copied out before.
        m_buf.remove(s);
        requests << r;
        s->write("HTTP/1.1 200 OK\r\nContent-Type: " + contentType +
                 "\r\nContent-Length: " + QByteArray::number(reply.size()) + "\r\nConnection: close\r\n\r\n" + reply);
        s->flush();
        // Qt closes the socket only after the pending bytes are written, and the disconnected
        // signal then deletes it.
        s->disconnectFromHost();
    }
    QSslServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buf;
};

class VerifAnafTest : public ::testing::Test {
protected:
    void SetUp() override {
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        m_old = qgetenv("QIR_ANAF_URL");
        qputenv("QIR_ANAF_URL", server.url().toUtf8());
        // Trust is set for the process, not for one call, which is why TearDown clears it again.
        setAnafCaCertificates({test::FakeReportServer::certificate()});
    }
    void TearDown() override {
        qputenv("QIR_ANAF_URL", m_old);
        setAnafCaCertificates({});
    }
    FakeAnafServer server;
    QByteArray m_old;
};

} // namespace

TEST_F(VerifAnafTest, SendsTheDigitsAndTodayAndGivesTheRawAnswer) {
    // Both outputs start with old text, so the test shows that success clears the error and
    // replaces the answer.
    QString err = "vechi", answer = "vechi";
    // Letters, spaces and dots are dropped: "RO 14.399.840" must be sent as the number 14399840.
    proc_VerifANAF(err, answer, "RO 14.399.840");
    EXPECT_EQ(err, "");
    EXPECT_EQ(answer, QString::fromUtf8(server.reply));
    ASSERT_EQ(server.requests.size(), 1);
    const auto& r = server.requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/api/PlatitorTvaRest/v9/tva");
    EXPECT_EQ(r.contentType, "application/json");
    const QJsonDocument doc = QJsonDocument::fromJson(r.body);
    ASSERT_TRUE(doc.isArray());
    ASSERT_EQ(doc.array().size(), 1);
    const QJsonObject o = doc.array()[0].toObject();
    // QJsonObject gives its keys sorted, so this checks which keys exist, not the order they were
    // sent in.
    EXPECT_EQ(o.keys(), (QStringList{"cui", "data"}));
    EXPECT_TRUE(o["cui"].isDouble()); // a number, not text
    EXPECT_EQ(o["cui"].toInteger(), 14399840);
    EXPECT_EQ(o["data"].toString(), QDate::currentDate().toString("yyyy-MM-dd"));
}

// Length is counted in digits alone: "RO 1234-5678-901" has eleven and is too long, "RO7" has one
// and counts as no code. The accepted range is two to ten digits, and both ends are tried at the
// bottom.
TEST_F(VerifAnafTest, CodesOfTheWrongLengthAreRefusedWithoutACall) {
    struct Case {
        const char* cui;
        const char* error;
    };
    const Case cases[] = {
        {"12345678901", "(proc_VerifANAF) - CIF-ul are mai mult de 10 cifre."},
        {"RO 1234-5678-901", "(proc_VerifANAF) - CIF-ul are mai mult de 10 cifre."},
        {"", "(proc_VerifANAF) - Nu exista CIF pentru verificare."},
        {"RO7", "(proc_VerifANAF) - Nu exista CIF pentru verificare."},
        {"RO", "(proc_VerifANAF) - Nu exista CIF pentru verificare."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cui);
        QString err, answer = "vechi";
        proc_VerifANAF(err, answer, c.cui);
        EXPECT_EQ(err, c.error);
        EXPECT_EQ(answer, "");
    }
    // Counted after the loop, so one request from any of the refused codes would show.
    EXPECT_TRUE(server.requests.isEmpty());
    // ten digits and two digits are asked
    QString err, answer;
    proc_VerifANAF(err, answer, "1234567890");
    proc_VerifANAF(err, answer, "12");
    EXPECT_EQ(server.requests.size(), 2);
}

TEST_F(VerifAnafTest, AnAnswerThatIsNotJsonIsTheError) {
    // Both the content type and the body stop being JSON. The body must then appear in the error,
    // with the answer left empty.
    server.contentType = "text/html";
    server.reply = "<html>Serviciu indisponibil</html>";
    QString err, answer;
    proc_VerifANAF(err, answer, "14399840");
    EXPECT_EQ(err, "EROARE - Raspuns ANAF = <html>Serviciu indisponibil</html>");
    EXPECT_EQ(answer, "");
}

TEST_F(VerifAnafTest, AnUntrustedCertificateIsRefused) {
    // Takes back the trust that SetUp gave; the handshake fails, so the fake never records a
    // request.
    setAnafCaCertificates({});
    QString err, answer;
    proc_VerifANAF(err, answer, "14399840");
    EXPECT_TRUE(err.startsWith("(proc_VerifANAF) - ")) << err.toStdString();
    EXPECT_EQ(answer, "");
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST(FrmProc, DsouToExcelWritesEveryFieldToAWorkbookWithTheExtensionAdded) {
    Dataset ds;
    ds.addField("partener", FieldType::Text, "Partener");
    ds.addField("sold", FieldType::Decimal, "Sold");
    ds.addField("ascuns", FieldType::Text, "Ascuns");
    ds.loadRows({{Value("Alfa SRL"), Value(Decimal::parse("12.50")), Value("x")},
                 {Value("Beta SA"), Value(Decimal::parse("-3")), Value("y")}});
    // Moves to a row first so that the last recNo check can show that the export leaves the
    // current row where it was.
    ds.moveTo(1);
    QTemporaryDir dir;
    TfrmProc& p = ensureFrmProc();
    // Repeated calls must give the same object.
    EXPECT_EQ(&p, &ensureFrmProc());
    p.dsouToExcel(ds, dir.filePath("parteneri"));
    const QString file = dir.filePath("parteneri.xlsx");
    ASSERT_TRUE(QFile::exists(file));
    const auto cells = readXlsx(file);
    EXPECT_EQ(cells.value("A1"), "Partener");
    EXPECT_EQ(cells.value("C1"), "Ascuns");
    EXPECT_EQ(cells.value("A2"), "Alfa SRL");
    // Compared as a number, so "12.5" and "12.50" in the file would both do.
    EXPECT_EQ(cells.value("B2").toDouble(), 12.5);
    EXPECT_EQ(cells.value("A3"), "Beta SA");
    EXPECT_EQ(cells.value("C3"), "y");
    EXPECT_EQ(ds.recNo(), 1);
    // failures reach the caller
    EXPECT_THROW(p.dsouToExcel(ds, dir.filePath("lipsa/parteneri")), grid::ExportError);
}
