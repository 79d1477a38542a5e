/*
 * Describes two search lists as QueryWindowSpec values, registers a window for each under its
 * name, and holds a warning about missing receipts. The product list is a picker with a command
 * that loads it again; the order list is a master whose current com_int feeds the query of its
 * launches. A spec is built anew for each window created.
 */
#include "production/FrmCautari.h"
#include "production/NeedsService.h"
#include "app/door/WindowRegistry.h"
#include "core/Connection.h"
#include "core/Dialogs.h"

namespace qir::production {

QueryWindowSpec produsCautaSpec() {
    QueryWindowSpec s("frmProdusCauta", "Produse", "produs");
    s.sql = "select produs, um, revizie, lot_structura from produs order by produs";
    s.filterFields = {"produs"};
    s.clearFilterOnShow = true;
    s.picker = true;
    s.commands << QueryCommand{"Query", [](TQueryWindow& w) { w.load(); }};
    return s;
}

QueryWindowSpec lansareCautaComIntSpec() {
    QueryWindowSpec s("frmLansare_Cauta_ComInt", "Cautare dupa ComInt", "com_int");
    s.role = ConnectionRole::PgConn;
    // PostgreSQL puts nulls first in a descending order, so without "nulls last" the orders that
    // have no start date would head the list.
    s.sql = "select com_int, partener, data_incep, cant_lans, discontinued from com_int "
            "order by data_incep desc nulls last, com_int";
    QueryDetail d;
    d.subject = "lans";
    // One order can have several lans_prod lines with the same data_lansare. The distinct reduces
    // them to one before the join: three such lines show the launch once, not three times.
    d.sql = "select lans.*, a.com_int from lans inner join ( select distinct data_lansare, com_int from lans_prod "
            "where com_int = :com_int) as a on lans.data_lansare = a.data_lansare order by lans.data_lansare";
    d.masterFields = {{"com_int", "com_int"}};
    d.columns = {{"data_lansare"},     {"data_pentru_care_se_lanseaza"},
                 {"emitent"},          {"eu_punct_lucru"},
                 {"data_emitere_bon"}, {"com_int"}};
    s.details << d;
    return s;
}

void warnInvoicesWithoutReceipt(Connection& c) {
    if (!NeedsService(c).invoicesWithoutReceipt()) return;
    dialogs().message(QStringLiteral("Aveti facturi furnizori fara NIR generat, rezultatele analizei pot fi eronate"),
                      MessageKind::Warning);
    dialogs().message(QStringLiteral("Folositi functia Verificare Generare NIR-uri din Contabilitate "),
                      MessageKind::Information);
}

namespace {
// Initializing this constant does the registration; its value is not read. The windows and their
// specs are built only when a factory is called.
[[maybe_unused]] const bool searchesRegistered = [] {
    registerNamedWindow<TQueryWindow>(
        win::TfrmProdusCauta, std::function<TQueryWindow*()>([] { return new TQueryWindow(produsCautaSpec()); }));
    registerNamedWindow<TQueryWindow>(win::TfrmLansare_Cauta_ComInt, std::function<TQueryWindow*()>([] {
                                          return new TQueryWindow(lansareCautaComIntSpec());
                                      }));
    return true;
}();
} // namespace

} // namespace qir::production
