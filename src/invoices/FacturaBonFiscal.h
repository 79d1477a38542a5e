#pragma once
// "Bon Casa DUDE" of the client invoice editor: the invoice's fiscal receipt
// printed by the operator's Datecs fiscal printer (pos_anaf, by the
// operator's emitent.cod_casier_pos) and its cash collection recorded as a
// B_CasaF document linked to the invoice.
//
// The printer's driver is reached through files in the printer's exchange
// folder (pos_anaf.director_schimb):
//   request  <id>.cmd, UTF-8, lines ended with CR LF (written as <id>.tmp and
//            renamed, so that the driver never reads half a file):
//              TRANSPORT=1;COM=<rs232_nr_com>;BAUD=<rs232_baods>   (serial)
//              TRANSPORT=2;IP=<lan_ip>;PORT=<lan_port>              (TCP/IP)
//            then "SCRIPT" and the script of o_boncasa_datecs_dude, or
//            "COMMAND=060_receipt_Fiscal_Cancel" (the cancellation)
//            The driver takes the request by removing <id>.cmd.
//   answer   <id>.ans (the driver writes it under another name and renames
//            it): first line "OK", "ERR_CONNECT" (the connection to the
//            printer failed) or "ERR_SCRIPT" (the printer refused the
//            script); second line the printer's answer list (OK: items
//            separated by commas or blanks, the second the receipt number)
//            or the driver's last error message. The client removes it.
// A request the driver did not answer within QIR_CASA_FISCALA_TIMEOUT
// seconds (default 60) is withdrawn when not yet taken, otherwise cancelled
// on the printer.
//
// The printing runs in one transaction that first locks the invoice
// (o_boncasa_dude_blocare): a second operator on the same invoice waits,
// then is refused ("Bonul a mai fost listat!"). A refusal of the printer or
// a time-out writes nothing.
#include "core/Decimal.h"
#include "core/DocumentKey.h"
#include "core/Window.h"
#include <QString>
#include <optional>

class QLineEdit;

namespace qir {
class Connection;
class TDocEditorWindow;
struct DocEditorSpec;

// The amount paid in cash: one box, OK and Cancel.
class TfrmIncasareBCasaF_DUDE_pg : public Form {
    Q_OBJECT
public:
    TfrmIncasareBCasaF_DUDE_pg();
    QLineEdit* edValoare = nullptr;
};

namespace invoices {

// The operator's fiscal printer (pos_anaf).
struct FiscalPrinter {
    QString pos, lanIp, folder;
    int lanPort = 0, rs232Com = 0, rs232Baud = 0;
};

// The file exchange with the printer's driver.
class DudeFileDevice {
public:
    explicit DudeFileDevice(const FiscalPrinter& p);
    // The first line of every request (the transport); raises the refusal
    // of a printer with no transport set.
    QString transportLine() const;
    // Runs the receipt script; the printer's answer list. A refusal of the
    // connection or of the script, a silent driver: UserError with the
    // operator's text (after the script's cancellation, for a refused script).
    QString runScript(const QString& script);
    int timeoutMs() const { return m_timeoutMs; }

private:
    struct Answer {
        QString status, text;
    };
    // Writes the request and waits for its answer (nothing when the driver
    // stayed silent; `taken` tells whether it took the request).
    std::optional<Answer> exchange(const QString& body, bool* taken);
    void cancelReceipt();
    FiscalPrinter m_p;
    int m_timeoutMs;
};

class FiscalReceiptService {
public:
    explicit FiscalReceiptService(Connection& c) : m_c(c) {}
    // "Factura este anulata !" for a cancelled invoice;
    // "Bonul fiscal se emite numai pentru facturi in Lei!" for an invoice in
    // another currency (the receipt and its collection are in lei);
    // "Factura nu a fost listata!" / "Factura nu a fost scazuta din stoc!"
    // when the settings ask for the check and the invoice misses the date.
    QString settingsRefusal(const DocumentKey& k);
    Decimal rest(const DocumentKey& k);
    std::optional<FiscalPrinter> printerOf(const QString& emitent);
    void lock(const DocumentKey& k, const Decimal& numerar);
    QString script(const DocumentKey& k, const Decimal& numerar);
    void record(const DocumentKey& k, const Decimal& numerar, const QString& nrBon, const QString& emitent,
                const QString& euPunctLucru);

private:
    Connection& m_c;
};

// "Bon Casa DUDE": true when the receipt was printed and recorded.
bool bonCasaDude(TDocEditorWindow& w);
void addFiscalReceiptCommand(DocEditorSpec& s);

} // namespace invoices
} // namespace qir
