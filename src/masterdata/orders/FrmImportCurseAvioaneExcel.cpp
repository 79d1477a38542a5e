/*
 * Turns an Excel sheet of flights into orders in two steps, one button each. The first stages the
 * rows in the temporary table `acurse_avion` and shows them; the second calls a database function
 * that is passed only `pemitent`, not the rows. Staging must therefore come first and on the same
 * `pgConn` session, where the table lives.
 */
#include "masterdata/orders/FrmImportCurseAvioaneExcel.h"
#include "app/door/WindowRegistry.h"
#include "app/services/HelpSite.h"
#include "core/Connection.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/SqlCatalog.h"
#include <QUrl>

namespace qir {

namespace {
using S = QString;
// The `pg_temp.` prefix limits the drop to this session's temporary table, and `if exists` lets
// the first import through.
const QString kDrop = S("drop table if exists pg_temp.acurse_avion");
// Text columns take a cell as it was typed, whatever its format. Names and order match kColumns.
const QString kCreate =
    S("create temporary table acurse_avion (zi text, avion text, nrcursa text, ruta text, plecare text, sosire text)");
const QString kInsert = S("select * from o_polarvento_import_curse_avion(:pemitent)");
QIR_SQL_STATEMENT("masterdata", "orders/o_polarvento_import_curse_avion", kInsert, "o_polarvento_import_curse_avion")
const QStringList kColumns = {"zi", "avion", "nrcursa", "ruta", "plecare", "sosire"};
} // namespace

int FlightImportService::stage(const xlsx::Sheet& sheet) {
    // The limit is the size of kColumns, 6, but the message spells the columns out, so a new
    // column means changing both, and kCreate too.
    const std::vector<CopyRow> data =
        sheetRows(sheet, int(kColumns.size()),
                  S("Randul %1, coloana %2: \"%3\" este in afara celor 6 coloane (zi, avion, nrcursa, ruta, plecare, "
                    "sosire)."));
    return stageRows(m_c, kDrop, kCreate, S("acurse_avion"), kColumns, data);
}

int FlightImportService::insertOrders(const QString& emitent) {
    // If the function throws, commit() is not reached and no order of that run is kept.
    Transaction t(m_c);
    const int n = m_c.scalar(kInsert, {{S("pemitent"), Value(emitent)}}).asInt();
    t.commit();
    return n;
}

TfrmImportCurseAvioaneExcel::TfrmImportCurseAvioaneExcel(QWidget* parent)
    : TSheetImportLayout(S("frmImportCurseAvioaneExcel"), S("Import curse avioane"), parent) {
    addButton(S("Importa Fisier Excel"), S("btnImporta"), [this] { importaFisier(); });
    addButton(S("Insereaza Comenzi"), S("btnInsereazaComenzi"), [this] { insereazaComenzi(); });
    addLink(S("Model Fisier"), S("lblModelFisier"), [this] { modelFisier(); });
}

void TfrmImportCurseAvioaneExcel::importaFisier() {
    const QString path = chooseWorkbook(S("Nu s-a ales niciun fisier..."));
    BusyCursor busy;
    const xlsx::Sheet s = xlsx::readActiveSheet(path);
    // Staging comes before display, so when it throws, the grid keeps its old rows and no success
    // message appears.
    FlightImportService(*roleConnection(ConnectionRole::PgConn)).stage(s);
    // An empty sheet gives 0 here, since value(0) returns an empty row when there is none.
    nrCol = int(s.rows.value(0).size());
    showRows(s, int(kColumns.size()), kColumns, [](int, int, const QString& cell) { return cell; });
    dialogs().message(S("Fisierul a fost importat!"), MessageKind::Information);
}

void TfrmImportCurseAvioaneExcel::insereazaComenzi() {
    try {
        BusyCursor busy;
        FlightImportService(*roleConnection(ConnectionRole::PgConn)).insertOrders(profile().gEmitent);
    } catch (const DbError& e) {
        dialogs().message(S("Nu s-au inserat comenzile") + e.message(), MessageKind::Error);
        return;
    }
    dialogs().message(S("Comenzile au fost inserate!"), MessageKind::Information);
    // Only records the result; unlike done(), it does not close the window.
    setResult(QDialog::Accepted);
}

void TfrmImportCurseAvioaneExcel::modelFisier() {
    openHelpUrl(QUrl(helpSite() + S("help_qir/ModelImportCurseAvioane.csv")));
}

QIR_REGISTER_WINDOW(TfrmImportCurseAvioaneExcel)

} // namespace qir
