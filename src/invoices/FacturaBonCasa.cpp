/*
 * Lists a client invoice again to the cash register of this workstation, and removes the receipt
 * document or its collection. Relisting marks the invoice in the database, gathers the receipt
 * data, finds the point of sale by workstation identity and writes the file in the format chosen
 * for its program. The commands work on the document in the editor and refresh its header after
 * the database work; their results are dropped when they are run from the menu.
 */
#include "invoices/FacturaBonCasa.h"
#include "core/FileTexts.h"
#include "core/Session.h"
#include "app/families/DocEditorWindow.h"
#include "core/Dialogs.h"
#include "core/Result.h"
#include "core/Shell.h"
#include "invoices/CasaMarcat.h"
#include "invoices/InvoiceReceiptService.h"
#include <QDir>
#include <QLocale>
#include <QNetworkInterface>
#include <QSaveFile>

namespace qir::invoices {

namespace {

// QSaveFile writes to a temporary file and puts it in place at commit(), so a reader does not meet
// a half-written file and a failed write leaves an earlier file untouched.
void writeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) < 0 || !f.commit())
        throw UserError(QStringLiteral("Fisierul %1 nu poate fi scris: %2").arg(path, fileFailureReason(f)));
}

} // namespace

QString workstationId() {
    const QString set = qEnvironmentVariable("QIR_POS_ID").trimmed();
    if (!set.isEmpty()) return set;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        if (i.flags().testFlag(QNetworkInterface::IsLoopBack)) continue;
        const QString mac = i.hardwareAddress();
        // Six pairs of digits with five colons make 17 characters. Interfaces with an address of
        // another length, or an all-zero one, are passed over.
        if (mac.size() == 17 && mac != QLatin1String("00:00:00:00:00:00"))
            return mac.toUpper().replace(QLatin1Char(':'), QLatin1Char('-'));
    }
    return {};
}

bool relistareBonCasa(TDocEditorWindow& w) {
    if (!w.hasDocument()) return false;
    Dataset& h = w.header();
    if (h.isNull(QStringLiteral("data_inchidere"))) {
        dialogs().message(QStringLiteral("Bonul nu a mai fost listat! Folositi Listare Bon Casa!"));
        return false;
    }
    // the device sums prices with their VAT: a reverse-charge invoice, whose
    // client owes no VAT, has no receipt (the fiscal receipt is refused too)
    if (h.asString(QStringLiteral("tip_doc_fel")) == QLatin1String("Taxare Inversa")) {
        dialogs().message(kBonTaxareInversa);
        return false;
    }
    InvoiceReceiptService svc(w.conn());
    svc.markRelisted(w.key(),
                     QStringLiteral("Relistat: ") + QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    casa::Bon bon;
    bon.nrDoc = w.key().nrDoc;
    bon.dataDoc = w.key().dataDoc;
    bon.valMon = h.value(QStringLiteral("val_mon")).asDecimal();
    bon.emitent = w.profile().gEmitent;
    bon.linii = svc.receiptLines(w.key());
    const auto pos = svc.pointOfSale(workstationId());
    bool written = false;
    if (pos) {
        bon.magazie = pos->magazie;
        const QString program = pos->programCasa;
        // The folder and the file name are joined as they stand, so directorDate has to end with a
        // separator already.
        const QString path = pos->directorDate + casa::numeFisier(program);
        // For ASID a file is written when fisierBon() yields content, and no program is started.
        // Another program with a known file name gets the fisierCasa() content, and then its
        // command is run on that file. In other cases, or without a point of sale, nothing is
        // written and the result is false.
        if (program == QLatin1String("ASID")) {
            if (const auto bytes = casa::fisierBon(bon)) {
                writeFile(path, *bytes);
                written = true;
            }
        } else if (!casa::numeFisier(program).isEmpty()) {
            writeFile(path, casa::fisierCasa(bon, program != QLatin1String("DATPRINT")));
            written = true;
            shell().execute(QStringLiteral("open"), pos->comandaExecutie, QDir::toNativeSeparators(path));
        }
    }
    w.refreshHeader();
    return written;
}

bool stergereBCasaF(TDocEditorWindow& w) {
    if (!w.hasDocument()) return false;
    if (!dialogs().question(
            QStringLiteral("Aceasta functie este ireversibila! Sunteti sigur ca doriti stergerea B_CasaF?")))
        return false;
    // There is no catch here: an exception from the deletion goes to the caller, past the closing
    // message and the refresh.
    InvoiceReceiptService(w.conn()).deleteReceiptDocument(w.key());
    dialogs().message(QStringLiteral("Gata!"));
    w.refreshHeader();
    return true;
}

bool stergereIncasareBonCasa(TDocEditorWindow& w) {
    if (!w.hasDocument()) return false;
    // A database refusal is shown here and turned into false, while other exceptions pass on to
    // the caller.
    try {
        InvoiceReceiptService(w.conn()).deleteReceiptCollection(w.key());
    } catch (const DbError& e) {
        dialogs().message(e.message(), MessageKind::Error);
        return false;
    }
    w.refreshHeader();
    dialogs().message(QStringLiteral("S-a sters incasarea prin B_CasaF"));
    return true;
}

void addReceiptCommands(DocEditorSpec& s) {
    s.menu << DocCommand{QStringLiteral("Relistare BonCasa "), true, [](TDocEditorWindow& w) { relistareBonCasa(w); }}
           << DocCommand{QStringLiteral("Stergere B_CasaF"), true, [](TDocEditorWindow& w) { stergereBCasaF(w); }}
           << DocCommand{QStringLiteral("Stergere Incasare prin Bon Casa"), true,
                         [](TDocEditorWindow& w) { stergereIncasareBonCasa(w); }};
}

} // namespace qir::invoices
