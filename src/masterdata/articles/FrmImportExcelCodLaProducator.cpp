/*
 * A worksheet of producer codes is copied into a temporary table, and a database function then
 * applies it to the articles. The two buttons are two steps in a fixed order: the import stages
 * the rows, and the update works on what was staged. Both build a short-lived ProducerCodeService
 * on the same connection role, because a temporary table exists only in the session that created
 * it. The header and the cells are checked before staging starts, so a refused sheet leaves an
 * earlier staged table as it was.
 */
#include "masterdata/articles/FrmImportExcelCodLaProducator.h"
#include "app/door/WindowRegistry.h"
#include "core/Connection.h"
#include "core/ConnectionRole.h"
#include "core/Dialogs.h"
#include "core/SqlCatalog.h"
#include <QRegularExpression>
#include <QSet>

namespace qir {

namespace {
using S = QString;
// The pg_temp prefix limits the drop to the session's own temporary table, and "if exists" lets
// the first import of a session pass.
const QString kDrop = S("drop table if exists pg_temp.a_upd_codp");
const QString kUpdate = S("select o_update_cod_la_producator()");
QIR_SQL_STATEMENT("masterdata", "articles/o_update_cod_la_producator", kUpdate, "o_update_cod_la_producator")
constexpr int kCodLength = 25;
} // namespace

QString ProducerCodeService::columnName(const QString& header) { return xlsx::headerColumnName(header); }

QStringList ProducerCodeService::columnNames(const QStringList& header) {
    // Tested on the converted name, not on the cell's text: "Cod Art" becomes cod_art and passes,
    // while "2 cod" becomes 2_cod and is refused for its leading digit.
    static const QRegularExpression valid(S("^[a-z_][a-z0-9_]*$"));
    QStringList names;
    QSet<QString> seen;
    for (int c = 0; c < header.size(); ++c) {
        const QString at = S("Coloana %1").arg(xlsx::columnLetters(c));
        const QString n = columnName(header.at(c));
        // Tested before the pattern, so that a blank heading gets its own message.
        if (header.at(c).trimmed().isEmpty()) throw UserError(S("%1 nu are nume in primul rand.").arg(at));
        if (!valid.match(n).hasMatch())
            throw UserError(S("%1: \"%2\" nu poate fi nume de coloana (devine \"%3\"; sunt permise litere fara "
                              "diacritice, cifre si _, nu la inceput cifra).")
                                .arg(at, header.at(c), n));
        // Duplicates are compared after conversion, so "Cod Art" and "cod_art" collide although
        // the cells differ.
        if (seen.contains(n)) throw UserError(S("%1: coloana \"%2\" apare de doua ori.").arg(at, n));
        seen.insert(n);
        names << n;
    }
    // Further columns are allowed; they are staged along with the three required ones.
    for (const char* need : {"articol", "codart", "detaliu_text"})
        if (!seen.contains(QString::fromLatin1(need)))
            throw UserError(S("Fisierul nu are coloana \"%1\" (sunt necesare articol, codart, detaliu_text).")
                                .arg(QString::fromLatin1(need)));
    return names;
}

int ProducerCodeService::stage(const xlsx::Sheet& sheet) {
    // Blank headings at the right end are cut off, so three names followed by two blanks give
    // three columns. A blank between two names stays and is refused by columnNames().
    QStringList header = sheet.rows.value(0);
    while (!header.isEmpty() && header.last().trimmed().isEmpty()) header.removeLast();
    if (header.isEmpty()) throw UserError(S("Fisierul nu are cap de tabel in primul rand."));
    const QStringList names = columnNames(header);
    // Cannot be -1, because columnNames() has already refused a header without codart.
    const int cod = int(names.indexOf(S("codart")));
    const std::vector<CopyRow> data =
        sheetRows(sheet, int(names.size()), S("Randul %1, coloana %2: valoarea \"%3\" nu are cap de coloana."),
                  [cod](int r, const QStringList& cells) {
                      // A code of exactly 25 characters passes and one of 26 is refused. Row
                      // indexes start at 0, so r = 4 is reported as row 5.
                      if (cells.value(cod).size() > kCodLength)
                          throw UserError(S("Randul %1, coloana %2 (codart): codul are %3 caractere, cel mult %4.")
                                              .arg(r + 1)
                                              .arg(xlsx::columnLetters(cod))
                                              .arg(cells.value(cod).size())
                                              .arg(kCodLength));
                  });
    QStringList cols;
    // Quoting is needed even after the name check, since a reserved word such as "order" matches
    // the pattern. With every column as text, loading converts no cell.
    for (const QString& n : names) cols << quoteIdent(n) + S(" text");
    return stageRows(m_c, kDrop, S("create temporary table a_upd_codp (%1)").arg(cols.join(S(", "))), S("a_upd_codp"),
                     names, data);
}

int ProducerCodeService::update() {
    Transaction t(m_c);
    const int n = m_c.scalar(kUpdate).asInt();
    t.commit();
    return n;
}

TfrmImportExcelCodLaProducator::TfrmImportExcelCodLaProducator(QWidget* parent)
    : TSheetImportLayout(S("frmImportExcelCodLaProducator"), S("Actualizare cod la producator"), parent) {
    addButton(S("Importa Fisier Excel"), S("btnImporta"), [this] { importaFisier(); });
    addButton(S("Update cod_la_producator"), S("btnUpdate"), [this] { update(); });
}

void TfrmImportExcelCodLaProducator::importaFisier() {
    const QString path = chooseWorkbook(S("Nu s-a ales nici un fisier..."));
    BusyCursor busy;
    xlsx::Sheet s = xlsx::readActiveSheet(path);
    ProducerCodeService(*roleConnection(ConnectionRole::PgConn)).stage(s);
    // Reached only after staging succeeded. Blank headings at the end are counted here, so the
    // number can exceed that of the staged columns.
    nrCol = int(s.rows.value(0).size());
    // the sheet shown with its header as staged
    showRows(s, 0, {},
             [](int r, int, const QString& cell) { return r == 0 ? ProducerCodeService::columnName(cell) : cell; });
    dialogs().message(S("Fisierul Excel a fost importat!"), MessageKind::Information);
}

void TfrmImportExcelCodLaProducator::update() {
    {
        // The inner block ends the busy cursor before the message box opens.
        BusyCursor busy;
        ProducerCodeService(*roleConnection(ConnectionRole::PgConn)).update();
    }
    dialogs().message(S("Datele au fost updatate!"), MessageKind::Information);
}

QIR_REGISTER_WINDOW(TfrmImportExcelCodLaProducator)

} // namespace qir
