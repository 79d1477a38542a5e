/*
 * Describes six address lists, each through a function that fills a CodeListSpec and a constructor
 * that hands it to TCodeListWindow. Zones, counties and localities form a chain: a locality picks
 * its county from TfrmJudet and a county picks its zone from TfrmZona. The foreign keys named at
 * the end guard both links, on saving a child as on deleting a parent. Countries stand apart and
 * add a link to the ISO reference. The postal localities and the SIRUTA register are read only and
 * have no pickers.
 */
#include "masterdata/codelists/FrmGeografie.h"

#include "app/families/CodeListLinks.h"
#include "app/services/HelpSite.h"
#include "app/door/WindowRegistry.h"
#include "core/DbErrorTexts.h"
#include "core/Dialogs.h"
#include "masterdata/codelists/ListPickers.h"
#include <QHBoxLayout>
#include <QLabel>

namespace qir {

using S = QString;

// The spec functions are free functions because their result is an argument of the base
// constructor, which runs before the window has any members to use.
static CodeListSpec zonaSpec() {
    CodeListSpec s(S("frmZona"), S("Zone"), S("Zona"), S("zona"), {S("zona")});
    s.sql = S("select * from zona order by zona");
    s.columns = {{S("zona"), S("Zona"), 15}, {S("discontinued"), S("Inactiv")}};
    s.closing = ClosingCheck::None;
    return s;
}
TfrmZona::TfrmZona(QWidget* parent) : TCodeListWindow(zonaSpec(), parent) {}

static CodeListSpec judetSpec() {
    CodeListSpec s(S("frmJudet"), S("Judet"), S("Judet"), S("judet"), {S("judet")});
    s.sql = S("select * from judet order by judet");
    s.columns = {{S("judet"), S("Judet"), 15},
                 {S("zona"), S("Zona"), 15},
                 {S("cod_judet"), S("CodJudet"), 4},
                 {S("cod_postal_judet"), S("CodPostalJudet"), 5},
                 {S("cod_numeric_judet"), S("cod_numeric_judet"), 4},
                 {S("reges_cod_judet"), S("reges_cod_judet"), 6},
                 {S("discontinued"), S("Inactiv")}};
    s.search = SearchBoxKind::DropDown;
    // Both search items are also columns of the grid; a renamed column has to be changed in the
    // query's table, in the columns and here.
    s.searchItems = {S("judet"), S("zona")};
    s.focus = ShowFocus::SearchBox;
    // Copies the `zona` of the chosen row into the `zona` of the county. The same column is the
    // foreign key, so a zone typed by hand must already exist.
    s.pickers = {listPicker(S("zona"), win::TfrmZona, {{S("zona"), S("zona")}})};
    return s;
}
TfrmJudet::TfrmJudet(QWidget* parent) : TCodeListWindow(judetSpec(), parent) {}

static CodeListSpec localitateSpec() {
    CodeListSpec s(S("frmLocalitate"), S("Localitate"), S("Localitate"), S("localit"), {S("localit")});
    s.sql = S("select * from localit order by localit");
    s.columns = {{S("localit"), S("Localitate"), 30}, {S("judet"), S("Judet"), 15}, {S("discontinued"), S("Inactiv")}};
    s.search = SearchBoxKind::DropDown;
    s.searchItems = {S("localit"), S("judet")};
    s.focus = ShowFocus::SearchBox;
    s.filterRow = true;
    // The county is stored by its name, which is the key of `judet`, and not by its letter or
    // numeric code.
    s.pickers = {listPicker(S("judet"), win::TfrmJudet, {{S("judet"), S("judet")}})};
    return s;
}
TfrmLocalitate::TfrmLocalitate(QWidget* parent) : TCodeListWindow(localitateSpec(), parent) {}

// ---------------------------------------------------------------- countries

static CodeListSpec taraSpec() {
    CodeListSpec s(S("frmTara"), S("Tara"), S("Tara"), S("tara"), {S("tara")});
    s.sql = S("select * from  tara order by tara");
    // Three ISO codes sit side by side: the three-letter one is the key, `tara_2` has two letters
    // and `cod_tara` three digits. Romania, for example, is ROU, RO and 642. A repeated two-letter
    // code or a malformed number is refused by the database with the texts at the end.
    s.columns = {{S("tara"), S("Tara (3)"), 5},          {S("da_nu_ue"), S("    UE")},
                 {S("den_tara"), S("DenumireTara"), 40}, {S("tara_2"), S("Tara (2)"), 4},
                 {S("cod_tara"), S("CodTara"), 4},       {S("discontinued"), S("Inactiv")}};
    s.search = SearchBoxKind::DropDown;
    s.searchItems = {S("tara"), S("den_tara")};
    s.focus = ShowFocus::SearchBox;
    s.filterRow = true;
    s.closing = ClosingCheck::Shared;
    return s;
}

TfrmTara::TfrmTara(QWidget* parent) : TCodeListWindow(taraSpec(), parent) {
    // The link is made after the base constructor has run, since it goes into the top bar that the
    // base class provides.
    auto* iso = codeListLinkLabel(
        S(" Codificare ISO a tarilor "), [this] { openIsoReference(); }, this);
    iso->setObjectName(S("lblCodificareISO"));
    topBar()->addWidget(iso);
}

// Static, so the address can be had without opening the window.
QUrl TfrmTara::isoReferenceUrl() { return QUrl(S("https://www.iso.org/iso-3166-country-codes.html")); }

void TfrmTara::openIsoReference() { openHelpUrl(isoReferenceUrl()); }

// ---------------------------------------------------------------- read-only registers

static CodeListSpec postalSpec() {
    CodeListSpec s(S("frmlocalitate_judet_tara"), S("Localitati, judete, tari"), S("localitate_judet_tara"), QString(),
                   {S("localitate")});
    // the county code of one active county of the same name, whatever the case
    s.sql = S("select localitate, judet, cod_postal_localitate, cod_iso_tara, cod_judet from "
              "view_localitate_judet_tara order by localitate");
    s.readOnly = true;
    // These are the same five columns that the query names one by one; a new column has to be
    // added in both places.
    s.columns = {{S("localitate"), S("Localitate"), 30},
                 {S("judet"), S("Judet"), 15},
                 {S("cod_postal_localitate"), S("CodPostal"), 8},
                 {S("cod_iso_tara"), S("Cod ISO Tara"), 5},
                 {S("cod_judet"), S("CodJudet"), 4}};
    // The query returns no "discontinued" column, so there is nothing to filter inactive rows by.
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    s.filterRow = true;
    return s;
}
Tfrmlocalitate_judet_tara::Tfrmlocalitate_judet_tara(QWidget* parent) : TCodeListWindow(postalSpec(), parent) {}

static CodeListSpec sirutaSpec() {
    CodeListSpec s(S("frmSIRUTA"), S("Coduri SIRUTA"), S("SIRUTA"), QString(), {S("cod_siruta")});
    s.sql = S("select * from siruta order by denumire_localitate");
    s.readOnly = true;
    s.columns = {{S("cod_siruta"), S("cod_siruta"), 7},
                 {S("denumire_localitate"), S("denumire_localitate"), 30},
                 {S("mediu"), S("mediu"), 6},
                 {S("cod_judet"), S("cod_judet"), 4},
                 {S("den_loc_sup"), S("den_loc_sup"), 30}};
    s.search = SearchBoxKind::DropDown;
    // The name comes first, as in the query's order, with the SIRUTA code as the second way to
    // search.
    s.searchItems = {S("denumire_localitate"), S("cod_siruta")};
    s.focus = ShowFocus::SearchBox;
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    // The headings are the bare column names of the register, and translation is switched off for
    // this list.
    s.translate = false;
    return s;
}
TfrmSIRUTA::TfrmSIRUTA(QWidget* parent) : TCodeListWindow(sirutaSpec(), parent) {}

// The pickers above refer to TfrmZona and TfrmJudet through their `win::` names, so those two
// serve other lists as well as being windows in their own right.
QIR_REGISTER_WINDOW(TfrmZona)
QIR_REGISTER_WINDOW(TfrmJudet)
QIR_REGISTER_WINDOW(TfrmLocalitate)
QIR_REGISTER_WINDOW(TfrmTara)
QIR_REGISTER_WINDOW(Tfrmlocalitate_judet_tara)
QIR_REGISTER_WINDOW(TfrmSIRUTA)

QIR_DB_ERROR_TEXT(judet_zona_fkey, "Zona nu exista, sau este folosita de judete si nu poate fi stearsa!")
QIR_DB_ERROR_TEXT(localit_judet_fkey, "Judetul nu exista, sau este folosit de localitati si nu poate fi sters!")
QIR_DB_ERROR_TEXT(tara_tara_2_key, "Codul de doua litere al tarii exista deja!")
QIR_DB_ERROR_TEXT(tara_cod_tara_check, "Codul numeric al tarii are trei cifre!")

} // namespace qir
