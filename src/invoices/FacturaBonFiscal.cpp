/*
 * Prints the fiscal receipt of an invoice and records it. The command checks the invoice, asks for
 * the cash amount and finds the issuer's printer; then, inside one transaction, it locks the
 * invoice, has the database build the printer script, runs it and records the receipt. The device
 * side exchanges files with a driver: a request is put into a folder and the answer is awaited
 * there. The order matters because paper cannot be rolled back: the receipt is recorded after the
 * printer reports OK, and an earlier failure throws past the commit.
 */
#include "invoices/FacturaBonFiscal.h"
#include "app/families/WindowDataset.h"
#include "app/families/DocEditorWindow.h"
#include "app/families/PendingEdits.h"
#include "app/door/WindowRegistry.h"
#include "core/Connection.h"
#include "core/Dialogs.h"
#include "core/Params.h"
#include "core/Result.h"
#include "core/Session.h"
#include "core/SqlCatalog.h"
#include "core/grid/GridWidget.h"
#include "core/DocumentKeyParams.h"
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

namespace qir {

QIR_REGISTER_WINDOW(TfrmIncasareBCasaF_DUDE_pg)

TfrmIncasareBCasaF_DUDE_pg::TfrmIncasareBCasaF_DUDE_pg() : Form(QStringLiteral("frmIncasareBCasaF_DUDE_pg")) {
    setWindowTitle(QStringLiteral("Incasare BCasa_F"));
    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    edValoare = new QLineEdit(this);
    edValoare->setObjectName(QStringLiteral("edValoare"));
    f->addRow(QStringLiteral("Valoare numerar"), edValoare);
    v->addLayout(f);
    auto* h = new QHBoxLayout;
    addOkCancel(*this, h, QStringLiteral("OK"));
    v->addLayout(h);
}

namespace invoices {

namespace {

// The first matching case wins, so a cancelled invoice reports that before anything about currency
// or settings. The empty string means no objection. With config_qir empty, the left join still
// keeps the invoice row; the configuration columns are null, and the two checks that depend on
// them do not apply.
const QString kSettings = QStringLiteral(R"(
select case when d.data_anulare is not null then 'Factura este anulata !'
            when not o_boncasa_dude_in_lei(d.moneda) then 'Bonul fiscal se emite numai pentru facturi in Lei!'
            when coalesce(d.tip_doc_fel, '') = 'Taxare Inversa'
                 then 'Bonul fiscal nu se emite pentru facturi cu taxare inversa!'
            when c.da_nu_verif_pret_la_listare_factura and d.data_listare is null then 'Factura nu a fost listata!'
            when c.da_nu_verif_stoc_la_listare_factura and d.data_stoc is null then 'Factura nu a fost scazuta din stoc!'
            else '' end
  from doc d left join lateral (select * from config_qir limit 1) c on true
 where d.data_doc = :d and d.tip_doc = :t and d.nr_doc = :n)");
const QString kRest = QStringLiteral(
    "select o_boncasa_dude_rest(d) from doc d where d.data_doc = :d and d.tip_doc = :t and d.nr_doc = :n");
// Missing values become an empty string or 0 here, so the device code tests for those and not for
// null. The inner join gives no row when the issuer has no register assigned.
const QString kPrinter = QStringLiteral(R"(
select p.pos, coalesce(trim(p.lan_ip), '') as lan_ip, coalesce(p.lan_port, 0) as lan_port,
       coalesce(p.rs232_nr_com, 0) as rs232_nr_com, coalesce(p.rs232_baods, 0) as rs232_baods,
       coalesce(trim(p.director_schimb), '') as director_schimb
  from emitent e join pos_anaf p on p.pos = e.cod_casier_pos
 where e.emitent = :e)");
const QString kLock = QStringLiteral("select o_boncasa_dude_blocare(:d, :t, :n, :v)");
const QString kScript = QStringLiteral("select o_boncasa_datecs_dude(:d, :t, :n, :v)");
const QString kRecord = QStringLiteral("select o_boncasa_dude_inregistrare(:d, :t, :n, :v, :nr, :e, :pl)");

QIR_SQL_STATEMENT("invoices", "fiscalReceipt/settings", kSettings, "o_boncasa_dude_in_lei")
QIR_SQL_STATEMENT("invoices", "fiscalReceipt/rest", kRest, "o_boncasa_dude_rest")
QIR_SQL_STATEMENT("invoices", "fiscalReceipt/pos_anaf", kPrinter)
QIR_SQL_STATEMENT("invoices", "fiscalReceipt/o_boncasa_dude_blocare", kLock, "o_boncasa_dude_blocare")
QIR_SQL_STATEMENT("invoices", "fiscalReceipt/o_boncasa_datecs_dude", kScript, "o_boncasa_datecs_dude")
QIR_SQL_STATEMENT("invoices", "fiscalReceipt/o_boncasa_dude_inregistrare", kRecord, "o_boncasa_dude_inregistrare")

Params keyAndValue(const DocumentKey& k, const Decimal& v) {
    Params p = keyParams(k, kShortDocKeyNames);
    p.set(QStringLiteral("v"), Value(v));
    return p;
}

const QString kTastati = QStringLiteral("Tastati Commit sau RollBack");
const QString kPreaMare = QStringLiteral("Valoarea pentru BCasa_F este mai mare decat restul de incasat! ");

// Lets the driver's side run while the client waits (a driver in this
// process' event loop included), without the operator's input.
void pause(int ms) {
    // User input is held back while this loop runs, so the operator cannot start another command
    // in the middle of an exchange. Timers and other events are still handled.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void writeAtomically(const QString& tmp, const QString& final, const QByteArray& bytes) {
    // The content goes to a temporary name first, and the rename makes it visible under its final
    // name, so a driver looking for .cmd files does not read half a request.
    QFile f(tmp);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        // Read the reason before remove(), which may replace the file's error state.
        const QString why = f.errorString();
        f.remove();
        throw UserError(QStringLiteral("Cererea catre casa de marcat nu poate fi scrisa in %1: %2").arg(tmp, why));
    }
    f.close();
    // QFile::rename() does not overwrite, so an existing target has to go first.
    QFile::remove(final);
    if (!QFile::rename(tmp, final)) {
        QFile::remove(tmp);
        throw UserError(QStringLiteral("Cererea catre casa de marcat nu poate fi scrisa: %1").arg(final));
    }
}

} // namespace

// ----------------------------------------------------------------- the driver's files

DudeFileDevice::DudeFileDevice(const FiscalPrinter& p) : m_p(p) {
    // The setting is in whole seconds: 30 gives 30000 ms. An unset, non-numeric, zero or negative
    // value falls back to 60000 ms.
    bool ok = false;
    const int seconds = qEnvironmentVariable("QIR_CASA_FISCALA_TIMEOUT").toInt(&ok);
    m_timeoutMs = ok && seconds > 0 ? seconds * 1000 : 60000;
}

QString DudeFileDevice::transportLine() const {
    // A network address takes precedence over the serial settings. Without one, port 3 at 9600
    // baud gives TRANSPORT=1;COM=3;BAUD=9600.
    if (m_p.lanIp.isEmpty()) {
        if (m_p.rs232Com < 1 && m_p.rs232Baud < 1)
            throw UserError(QStringLiteral("Nu exista protocol de comunicatie") + QLatin1Char('\r') +
                            QStringLiteral("setat pentru casa de marcat."));
        return QStringLiteral("TRANSPORT=1;COM=%1;BAUD=%2").arg(m_p.rs232Com).arg(m_p.rs232Baud);
    }
    return QStringLiteral("TRANSPORT=2;IP=%1;PORT=%2").arg(m_p.lanIp).arg(m_p.lanPort);
}

// Returns the first two lines of the answer, or nothing on timeout. On timeout, taken tells
// whether the driver may have picked the request up, which decides if a receipt has to be
// cancelled. A missing folder or transport setting throws before a request is written.
std::optional<DudeFileDevice::Answer> DudeFileDevice::exchange(const QString& body, bool* taken) {
    if (m_p.folder.isEmpty())
        throw UserError(
            QStringLiteral("Casa de marcat %1 nu are completat folderul de schimb (pos_anaf.director_schimb).")
                .arg(m_p.pos));
    const QDir dir(QDir::fromNativeSeparators(m_p.folder));
    if (!dir.exists())
        throw UserError(QStringLiteral("Folderul de schimb al casei de marcat %1 nu exista.").arg(m_p.folder));
    // Time to the millisecond plus a random number padded to six digits, so that 42 becomes
    // 000042, keeps requests in the same folder apart.
    const QString id = QStringLiteral("bon_%1_%2")
                           .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz")))
                           .arg(QRandomGenerator::global()->bounded(1000000), 6, 10, QLatin1Char('0'));
    const QString request = dir.filePath(id + QStringLiteral(".cmd"));
    const QString answer = dir.filePath(id + QStringLiteral(".ans"));
    QString text = transportLine() + QStringLiteral("\r\n") + body;
    if (!text.endsWith(QStringLiteral("\r\n"))) text += QStringLiteral("\r\n");
    writeAtomically(dir.filePath(id + QStringLiteral(".tmp")), request, text.toUtf8());
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(answer)) {
        // A request file that is gone counts as picked up, and so does one that cannot be removed.
        // A successful removal is what sets taken to false.
        if (t.elapsed() >= m_timeoutMs) {
            // a request not taken yet is withdrawn: the printer never sees it
            *taken = !QFile::exists(request) || !QFile::remove(request);
            return std::nullopt;
        }
        pause(20);
    }
    *taken = true;
    QFile f(answer);
    if (!f.open(QIODevice::ReadOnly))
        throw UserError(QStringLiteral("Raspunsul casei de marcat nu poate fi citit: %1").arg(answer));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")));
    f.close();
    f.remove();
    // value() gives an empty string for a missing line, so an empty answer file yields an empty
    // status, which the callers treat as an error.
    return Answer{lines.value(0).trimmed(), lines.value(1).trimmed()};
}

// A missing or failed answer to the cancel is shown as a message and not thrown, so runScript()
// can go on to throw the error that led to it.
void DudeFileDevice::cancelReceipt() {
    bool taken = false;
    const auto a = exchange(QStringLiteral("COMMAND=060_receipt_Fiscal_Cancel\r\n"), &taken);
    if (!a)
        dialogs().message(QStringLiteral("Casa de marcat nu a raspuns la anularea bonului."), MessageKind::Error);
    else if (a->status != QLatin1String("OK"))
        dialogs().message(QStringLiteral("Anulare bon: ") + a->text, MessageKind::Error);
}

QString DudeFileDevice::runScript(const QString& script) {
    bool taken = false;
    const auto a = exchange(QStringLiteral("SCRIPT\r\n") + script, &taken);
    if (!a) {
        // A withdrawn request has no receipt to cancel. Otherwise the cancel is a second exchange
        // with its own timeout, so the total wait can reach about twice the limit.
        if (taken) cancelReceipt();
        throw UserError(QStringLiteral("Casa de marcat nu a raspuns in %1 secunde. Bonul nu a fost inregistrat.")
                            .arg(m_timeoutMs / 1000));
    }
    if (a->status == QLatin1String("OK")) return a->text;
    // No cancel is sent after a connection error. Any other status that is not OK leads to a
    // cancel before the error is thrown.
    if (a->status == QLatin1String("ERR_CONNECT")) throw UserError(QStringLiteral("Eroare conectare casa: ") + a->text);
    cancelReceipt();
    throw UserError(QStringLiteral("Eroare casa: ") + a->text);
}

// ----------------------------------------------------------------- the statements

QString FiscalReceiptService::settingsRefusal(const DocumentKey& k) {
    return m_c.scalar(kSettings, keyParams(k, kShortDocKeyNames)).asString();
}

Decimal FiscalReceiptService::rest(const DocumentKey& k) {
    return m_c.scalar(kRest, keyParams(k, kShortDocKeyNames)).asDecimal();
}

std::optional<FiscalPrinter> FiscalReceiptService::printerOf(const QString& emitent) {
    const Result r = m_c.exec(kPrinter, {{QStringLiteral("e"), Value(emitent)}});
    if (r.rowCount() == 0) return std::nullopt;
    FiscalPrinter p;
    p.pos = r.value(0, QStringLiteral("pos")).asString();
    p.lanIp = r.value(0, QStringLiteral("lan_ip")).asString();
    p.lanPort = r.value(0, QStringLiteral("lan_port")).asInt();
    p.rs232Com = r.value(0, QStringLiteral("rs232_nr_com")).asInt();
    p.rs232Baud = r.value(0, QStringLiteral("rs232_baods")).asInt();
    p.folder = r.value(0, QStringLiteral("director_schimb")).asString();
    return p;
}

void FiscalReceiptService::lock(const DocumentKey& k, const Decimal& numerar) {
    // Call this inside the transaction that also records the receipt, since a lock taken in a
    // transaction lasts until that transaction ends.
    m_c.exec(kLock, keyAndValue(k, numerar));
}

QString FiscalReceiptService::script(const DocumentKey& k, const Decimal& numerar) {
    return m_c.scalar(kScript, keyAndValue(k, numerar)).asString();
}

void FiscalReceiptService::record(const DocumentKey& k, const Decimal& numerar, const QString& nrBon,
                                  const QString& emitent, const QString& euPunctLucru) {
    Params p = keyAndValue(k, numerar);
    p.set(QStringLiteral("nr"), Value(nrBon));
    p.set(QStringLiteral("e"), Value(emitent));
    // An empty text is bound as null, which undoes the null-to-text conversion made in
    // bonCasaDude().
    p.set(QStringLiteral("pl"), euPunctLucru.isEmpty() ? Value() : Value(euPunctLucru));
    m_c.exec(kRecord, p);
}

// ----------------------------------------------------------------- the command

bool bonCasaDude(TDocEditorWindow& w) {
    if (!w.hasDocument() || !noPendingEdit(w, kTastati, {.header = false})) return false;
    const DocumentKey k = w.key();
    Dataset& h = w.header();
    if (!h.isNull(QStringLiteral("data_inchidere")))
        throw UserError(QStringLiteral("Bonul a mai fost listat! Nu se mai poate lista!"));
    FiscalReceiptService svc(w.conn());
    if (const QString refusal = svc.settingsRefusal(k); !refusal.isEmpty()) throw UserError(refusal);
    const Decimal rest = svc.rest(k);
    auto& d = form<TfrmIncasareBCasaF_DUDE_pg>();
    d.edValoare->setText(rest.toString());
    if (d.showModal() != QDialog::Accepted) return false;
    QString typed = d.edValoare->text().trimmed();
    // Both decimal marks are accepted: 12,50 is read as 12.50.
    typed.replace(QLatin1Char(','), QLatin1Char('.'));
    const std::optional<Decimal> numerar = Decimal::tryParse(typed);
    if (!numerar)
        throw UserError(QStringLiteral("Valoarea pentru BCasa_F nu este un numar: %1").arg(d.edValoare->text()));
    // Zero and the full rest are both allowed. With a rest of 100.00, an entry of 100.00 passes
    // and 100.01 is refused.
    if (*numerar < Decimal(0) || rest < *numerar) throw UserError(kPreaMare);
    const QString emitent = w.profile().gEmitent;
    const auto printer = svc.printerOf(emitent);
    if (!printer) throw UserError(QStringLiteral("Acest emitent nu are casa de marcat asociata."));
    DudeFileDevice device(*printer);
    // The returned line is dropped; the call is made for the exception it can throw.
    device.transportLine(); // a printer without transport is refused before anything else
    {
        BusyCursor busy;
        Transaction tx(w.conn());
        svc.lock(k, *numerar); // a second operator waits here, then is refused
        const QString answer = device.runScript(svc.script(k, *numerar));
        // The receipt number is the second item of the answer: 0,123 gives 123. Commas and blanks
        // in a row count as one separator, and an answer with a single item gives an empty number.
        const QStringList items = answer.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts);
        const Value pl = w.profile().gEuPunctLucru;
        svc.record(k, *numerar, items.value(1), emitent, pl.isNull() ? QString() : pl.asString());
        tx.commit();
    }
    // The transaction and the busy cursor have gone out of scope here, so the message box does not
    // keep the invoice locked while it waits for the operator.
    w.refreshHeader();
    dialogs().message(QStringLiteral("S-a listat bonul."));
    return true;
}

void addFiscalReceiptCommand(DocEditorSpec& s) {
    s.menu << DocCommand{QStringLiteral("Bon Casa DUDE"), false, [](TDocEditorWindow& w) { bonCasaDude(w); }};
}

} // namespace invoices
} // namespace qir
