/*
 * Sends the delivery note open in an editor to outside parties, either as XML text generated by a
 * database function or as a delivery order for a logistics provider. Each command does nothing
 * when the editor has no document and takes the note's key from the editor. The XML commands let
 * their errors reach the caller and show a message only after the sending succeeded. The provider
 * commands show failures of writing and uploading as messages themselves, while a failed look-up
 * of the EKOL or Cargo Part account still reaches the caller.
 */
#include "integrations/AvizExterne.h"
#include "core/FileTexts.h"
#include "app/families/DocEditorWindow.h"
#include "core/Connection.h"
#include "core/DbErrorTexts.h"
#include "app/door/WindowContracts.h"
#include "core/Dialogs.h"
#include "core/SqlCatalog.h"
#include "integrations/EdiSend.h"
#include "integrations/Logistics.h"
#include "core/DocumentKeyParams.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace qir::avizext {

namespace {

const QString kSqlExpSupFolder =
    QStringLiteral("select director_edi, firme_lista_aviz from config_edi_exp_sup limit 1");
// The coalesce around the subselect yields one row even when eu is empty, so the code is then an
// empty text and not a missing row.
const QString kSqlOwnCode = QStringLiteral("select coalesce((select cod_cci from eu limit 1), '') as cod_cci");
const QString kSqlTecnetAviz =
    QStringLiteral("select ptextxml from o_gen_xml_tecnet_aviz(:pdatadoc, :ptipdoc, :pnrdoc)");
const QString kSqlExpSupAviz =
    QStringLiteral("select ptextxml from o_gen_xml_edi_exp_sup_aviz(:pdatadoc, :ptipdoc, :pnrdoc)");
QIR_SQL_STATEMENT("integrations", "dsConfig_edi_exp_sup_aviz", kSqlExpSupFolder)
QIR_SQL_STATEMENT("integrations", "dsEuCodCciAviz", kSqlOwnCode)
QIR_SQL_STATEMENT("integrations", "o_gen_xml_tecnet_aviz", kSqlTecnetAviz, "o_gen_xml_tecnet_aviz")
QIR_SQL_STATEMENT("integrations", "o_gen_xml_edi_exp_sup_aviz", kSqlExpSupAviz, "o_gen_xml_edi_exp_sup_aviz")

// The XML as one line ended with CR LF, in the Windows code page.
void writeAnsiLine(const QString& path, const QString& text) {
    // Opened without the Text flag: on Windows that flag would turn the LF of the CR LF into a
    // second CR LF. Truncate makes a repeated sending replace the earlier file of the same note.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(edi::windows1250(text) + "\r\n") < 0)
        throw UserError(QStringLiteral("Fisierul %1 nu poate fi scris: %2").arg(path, fileFailureReason(f)));
}

// Both ExpertSupp routes take their text here, so the header is reread whichever way the note
// leaves.
QString expSupXml(TDocEditorWindow& w) {
    const QString xml = w.conn().scalar(kSqlExpSupAviz, keyParams(w.key(), kExportDocKeyNames)).asString();
    w.refreshHeader(); // the function may have written the note's row
    return xml;
}

// The delivery-order file chosen by the operator (empty: cancelled).
QString chooseFile(const QString& proposedName) {
    const QString proposed = QDir(QDir::tempPath()).filePath(proposedName);
    const QString chosen = dialogs().saveFileName(QStringLiteral("Salvare comanda de livrare"), proposed,
                                                  QStringLiteral("Fisiere text (*.txt)"));
    if (chosen.isEmpty()) return {};
    // Reached only after a choice was made, so cancelling keeps an earlier file. A file left at
    // the proposed path goes away even when the operator picked another place.
    if (QFile::exists(proposed)) QFile::remove(proposed);
    return chosen;
}

// The more specific kinds are tried first: a UserError already carries text for the operator, a
// DbError is translated through DbErrorTexts, and anything else shows its what() read as UTF-8.
QString errorText(const std::exception& e) {
    if (const auto* u = dynamic_cast<const UserError*>(&e)) return u->text();
    if (const auto* d = dynamic_cast<const DbError*>(&e)) return DbErrorTexts::instance().textFor(*d);
    return QString::fromUtf8(e.what());
}

// Writes the order to the chosen file, then uploads that file. Each failure gives two messages,
// the cause and then the outcome, and no exception from these two steps reaches the caller. After
// a failed upload nothing here removes the file, so the operator still has it.
void externalise(TDocEditorWindow& w, bool ekol, const logistics::FtpTarget& target, const QString& proposedName) {
    const QString file = chooseFile(proposedName);
    if (file.isEmpty()) return;
    try {
        logistics::writeDeliveryOrder(w.conn(), ekol, w.key(), file);
        dialogs().message(QStringLiteral("Exportat in ") + file);
    } catch (const std::exception& e) {
        dialogs().message(errorText(e), MessageKind::Error);
        dialogs().message(QStringLiteral("Nu s-a exportat in ") + file, MessageKind::Error);
        return; // nothing half written goes to the provider
    }
    try {
        logistics::putOnFtp(target, file);
        dialogs().message(QStringLiteral("Fisierul a fost pus pe FTP!"));
    } catch (const std::exception& e) {
        dialogs().message(errorText(e), MessageKind::Error);
        dialogs().message(QStringLiteral("Fisierul nu a fost pus pe FTP!"), MessageKind::Error);
    }
}

} // namespace

void trimiteEdinet(TDocEditorWindow& w) {
    if (!w.hasDocument()) return;
    BusyCursor busy;
    const DocumentKey k = w.key();
    const QString path =
        edi::fileInFolder(edi::edinetFolder(w.conn()), QStringLiteral("avize"),
                          k.nrDoc.trimmed() + QStringLiteral(".xml"), QStringLiteral("EDINET (config_edi)"));
    // The file comes before the stamp: if writing throws, data_edi stays as it was and the note
    // does not look sent. A note numbered 123 becomes 123.xml.
    writeAnsiLine(path, w.conn().scalar(kSqlTecnetAviz, keyParams(k, kExportDocKeyNames)).asString());
    w.header().edit();
    w.header().setValue(QStringLiteral("data_edi"), Value(QDateTime::currentDateTime()));
    w.saveHeader();
    dialogs().message(QStringLiteral("Aviz trimis prin edinet"));
}

void trimiteExpertSupplierConector(TDocEditorWindow& w) {
    if (!w.hasDocument()) return;
    BusyCursor busy;
    const DocumentKey k = w.key();
    const Result cfg = w.conn().exec(kSqlExpSupFolder);
    // Without a settings row both texts are empty, and fileInFolder gets an empty folder along
    // with the name of the setting.
    const QString director = cfg.rowCount() ? cfg.value(0, QStringLiteral("director_edi")).asString() : QString();
    const QString list = cfg.rowCount() ? cfg.value(0, QStringLiteral("firme_lista_aviz")).asString() : QString();
    const QString xml = expSupXml(w);
    const QString sub = edi::fiscalCodeInList(w.conn().scalar(kSqlOwnCode).asString(), list)
                            ? QStringLiteral("DExpertConnectorOUT_AVIZ_KORVELIN")
                            : QStringLiteral("out");
    writeAnsiLine(edi::fileInFolder(director, sub, k.nrDoc.trimmed() + QStringLiteral(".xml"),
                                    QStringLiteral("ExpertSupp (config_edi_exp_sup)")),
                  xml);
    dialogs().message(QStringLiteral("Aviz trimis prin edi expert supplier!"));
}

void trimiteExpertSupplierApi(TDocEditorWindow& w) {
    if (!w.hasDocument()) return;
    BusyCursor busy;
    // The upload takes UTF-8 bytes, unlike the connector file, which is written in the Windows
    // code page.
    edi::uploadToExpertSupplier(w.conn(), expSupXml(w).toUtf8(), "DESADV");
    dialogs().message(QStringLiteral("Aviz trimis prin edi expert supplier!"));
}

void extStocEkol(TDocEditorWindow& w) {
    if (!w.hasDocument()) return;
    // The account is looked up before the file dialog, so an error there comes before the operator
    // has chosen anything.
    const logistics::FtpTarget t = logistics::ekolTarget(w.conn());
    externalise(w, true, t, logistics::ekolFileName(w.key()));
}

void extStocCargoPart(TDocEditorWindow& w, bool older) {
    if (!w.hasDocument()) return;
    logistics::FtpTarget t;
    try {
        t = logistics::cargoPartTarget(w.conn());
    } catch (const UserError&) {
        // Only the wording changes for the older editor; errors other than UserError pass through
        // in both cases.
        if (!older) throw;
        throw UserError(
            QStringLiteral("Nu e completat  nume si parola pentru partenerul caruia i s-a  externalizat stocul"));
    }
    externalise(w, false, t, logistics::cargoPartFileName(w.key()));
}

// No file is chosen here: one call builds and sends the order, so a single catch reports any
// failure of either step.
void extStocDsv(TDocEditorWindow& w) {
    if (!w.hasDocument()) return;
    try {
        logistics::trimiteComandaLivrareDsv(w.conn(), w.key());
        dialogs().message(QStringLiteral("Fisierul a fost pus pe FTP!"));
    } catch (const std::exception& e) {
        dialogs().message(errorText(e), MessageKind::Error);
        dialogs().message(QStringLiteral("Fisierul nu a fost pus pe FTP!"), MessageKind::Error);
    }
}

void exportExcelDsv(TDocEditorWindow& w) {
    if (!w.hasDocument()) return;
    const DocumentKey k = w.key();
    // The note has to be set before showModal(), which itself receives no key.
    contractOf<DocumentSideWindow>(win::TfrmFactCI_ExportExcelDSV).openOn({k.dataDoc, k.tipDoc, k.nrDoc, 0, {}});
    windowOf(win::TfrmFactCI_ExportExcelDSV).showModal();
}

} // namespace qir::avizext
