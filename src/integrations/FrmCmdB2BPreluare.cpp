/*
 * Two query windows list the portal orders still waiting and leave the whole intake to a database
 * function. Each window is a QueryWindowSpec, holding its select and its one command, given to the
 * TQueryWindow constructor. The command casts the window back to its own class and calls
 * preiaComenzi, which passes that window's statement to the shared take. The rows on screen are
 * not sent, so filtering the grid does not narrow what is taken.
 */
#include "integrations/FrmCmdB2BPreluare.h"
#include "app/door/WindowRegistry.h"
#include "core/ChangeNotice.h"
#include "core/Connection.h"
#include "core/Session.h"
#include "core/SqlCatalog.h"

namespace qir {

QIR_REGISTER_WINDOW(TfrmCmdB2Bpreluare)
QIR_REGISTER_WINDOW(TfrmCmdB2B_QIR)

namespace {
const QString kSqlB2B = QStringLiteral("select * from o_gen_cmd_din_b2b(pemitent => :pemitent)");
const QString kSqlB2BQir = QStringLiteral("select * from o_gen_cmd_din_b2b_qir(pemitent => :pemitent)");
QIR_SQL_STATEMENT("integrations", "o_gen_cmd_din_b2b", kSqlB2B, "o_gen_cmd_din_b2b")
QIR_SQL_STATEMENT("integrations", "o_gen_cmd_din_b2b_qir", kSqlB2BQir, "o_gen_cmd_din_b2b_qir")

// The function of the window's portal, then the list read again (a refusal
// reaches the default error dialog and the list stays as it was).
void take(TQueryWindow& w, const QString& sql) {
    // The notice and the reload come after exec, so an exception from the function skips both.
    // Once exec returns, the notice for "doc" goes out whether or not an order was made.
    w.connection()->exec(sql, {{QStringLiteral("pemitent"), Value(w.profile().gEmitent)}});
    ChangeNotice::publish({QStringLiteral("doc"), TableChange::Kind::Posted, nullptr});
    w.load();
}

QueryWindowSpec b2bSpec() {
    QueryWindowSpec s("frmCmdB2Bpreluare", "Preluare Comenzi B2B", "B2B_Cmd");
    s.sql = QStringLiteral("select * from b2b_cmd where data_doc is null order by data_crono");
    s.columns = {{"data_crono"}, {"partener"}, {"user_ext"},        {"data_doc"},
                 {"tip_doc"},    {"nr_doc"},   {"data_finalizare"}, {"err_msg"}};
    s.filterRow = true;
    s.commands = {
        {QStringLiteral("Preia comenzi"), [](TQueryWindow& w) { static_cast<TfrmCmdB2Bpreluare&>(w).preiaComenzi(); }}};
    return s;
}

QueryWindowSpec b2bQirSpec() {
    QueryWindowSpec s("frmCmdB2B_QIR", "Preluare Comenzi B2B", "B2B_cmd");
    // An order shows only while it is finished and not yet taken: a row with data_finalizare
    // filled leaves the list at the first load after data_preluare_furnizor is filled.
    s.sql = QStringLiteral("select id_tranz, partener, data_livrare_cmd, obs, data_finalizare, data_preluare_furnizor, "
                           "user_email_adr, canal_vanzare from b2b_c "
                           "where data_finalizare is not null and data_preluare_furnizor is null order by id_tranz");
    s.filterRow = true;
    // The static_cast holds because this spec is given only to the TfrmCmdB2B_QIR constructor;
    // using the spec for another window class would make the cast invalid.
    s.commands = {
        {QStringLiteral("Preia Comenzi"), [](TQueryWindow& w) { static_cast<TfrmCmdB2B_QIR&>(w).preiaComenzi(); }}};
    return s;
}
} // namespace

TfrmCmdB2Bpreluare::TfrmCmdB2Bpreluare() : TQueryWindow(b2bSpec()) {}
void TfrmCmdB2Bpreluare::preiaComenzi() { take(*this, kSqlB2B); }

TfrmCmdB2B_QIR::TfrmCmdB2B_QIR() : TQueryWindow(b2bQirSpec()) {}
void TfrmCmdB2B_QIR::preiaComenzi() { take(*this, kSqlB2BQir); }

} // namespace qir
