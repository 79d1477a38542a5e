/*
 * Builds two grid windows by filling a CodeListSpec and handing it to the shared TCodeListWindow
 * base, which does the rest. The price list works on one article at a time: openOnArticle stores
 * the article in the query parameter, and reopen then runs the query. The new-record hook reads
 * that same parameter, so an added row belongs to the article on display. A second hook keeps the
 * lei price in step with the supplier's price and rate. The catalogue has no parameter and no
 * hooks.
 */
#include "masterdata/articles/FrmArticolPretLaFurn.h"
#include "core/Session.h"

#include "app/door/WindowRegistry.h"
#include "core/DbErrorTexts.h"
#include "core/Decimal.h"
#include "masterdata/codelists/ListPickers.h"
#include <QDate>

namespace qir {

using S = QString;

// The key includes moneda, so one supplier can hold several prices for the same article, one per
// currency.
static CodeListSpec pretLaFurnSpec() {
    CodeListSpec s(S("frmArticolPretLaFurn"), S("Preturi la furnizori"), S("Partener_articol"), S("partener_articol"),
                   {S("partener"), S("articol"), S("moneda")});
    s.sql = S("select * from partener_articol where articol = :articol order by partener");
    s.columns = {{S("partener"), S("partener"), 30},
                 {S("cod_art_la_furnizor"), S("cod_art_la_furn"), 15},
                 {S("pret_la_furnizor"), S("pret_la_furn"), 12},
                 {S("pret_la_furnizor_lei"), S("pret_la_furn_lei"), 12},
                 {S("um_la_furnizor"), S("um_la_furn"), 6},
                 {S("coef_um_coresp_furn"), S("coef_um_coresp_furn"), 10},
                 {S("cod_bare"), S("cod2_art"), 15},
                 {S("moneda"), S("moneda"), 5},
                 {S("curs"), S("curs"), 10},
                 {S("data_pret"), S("data_pret"), 10},
                 {S("emitent"), S("emitent"), 10}};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    s.translate = false;
    s.exportOpen = true;
    // the partner's default currency, when it has one, becomes the row's
    CodeListPicker furnizor = partnerPicker(S("partener"), S("partener"), S("furnizor"),
                                            {{S("moneda_default"), S("moneda"), CopyWhen::SourceNotEmpty}});
    // The unit picker copies um into um_la_furnizor because the row names its unit differently
    // from the unit list.
    s.pickers = {furnizor, listPicker(S("um_la_furnizor"), win::TfrmUm, {{S("um"), S("um_la_furnizor")}}),
                 listPicker(S("moneda"), win::TfrmMoneda, {{S("moneda"), S("moneda")}})};
    return s;
}

TfrmArticolPretLaFurn::TfrmArticolPretLaFurn(QWidget* parent) : TCodeListWindow(pretLaFurnSpec(), parent) {
    ds().onNewRecord += [this](Dataset& d) {
        d.setValue(S("emitent"), Value(profile().gEmitent));
        d.setValue(S("data_pret"), Value(QDate::currentDate()));
        // Taken from the query parameter: with another article the row would drop out of this list
        // at the next reopen.
        d.setValue(S("articol"), d.param(S("articol")));
        d.setValue(S("moneda"), Value(S("Lei")));
        d.setValue(S("curs"), Value(Decimal(1)));
    };
    ds().onFieldChange += [](Dataset& d, const QString& f) {
        // Leaves on every other field, so writing pret_la_furnizor_lei below cannot start a second
        // calculation.
        if (f != QLatin1String("pret_la_furnizor") && f != QLatin1String("curs")) return;
        // A cleared price clears the lei price too, instead of leaving the old amount or a zero.
        if (d.isNull(S("pret_la_furnizor"))) {
            d.setValueQuiet(S("pret_la_furnizor_lei"), Value());
            return;
        }
        // Example: 10.50 in another currency at rate 4.97 gives 52.185, stored as 52.18 because
        // the half goes to the even digit. In "Lei" the rate is ignored and 10.50 stays 10.50.
        Decimal lei = d.asDecimal(S("pret_la_furnizor"));
        if (d.asString(S("moneda")) != QLatin1String("Lei"))
            lei = d.isNull(S("curs")) ? Decimal() : d.asDecimal(S("curs")) * lei;
        d.setValueQuiet(S("pret_la_furnizor_lei"), Value(lei.rounded(2, Decimal::Rounding::HalfEven)));
    };
}

// Only closes and sets the parameter; the rows are read when reopen runs.
void TfrmArticolPretLaFurn::openOnArticle(const Value& articol) {
    ds().close();
    ds().setParam(S("articol"), articol);
}

// A row still being edited is left alone, since closing the dataset under it would interrupt the
// entry. Otherwise close and open run the query again with the current article.
void TfrmArticolPretLaFurn::reopen() {
    if (ds().isEditing()) return;
    ds().close();
    ds().open();
}

static CodeListSpec catalogSpec() {
    CodeListSpec s(S("frmCatalog_pret_furn"), S("Catalog preturi furnizori"), S("Catalog_pret_furn"),
                   S("catalog_pret_furn"), {S("partener"), S("cod_art")});
    // Reads the whole table, sorted by articol within a partner although the key is partner and
    // cod_art.
    s.sql = S("select * from catalog_pret_furn order by partener, articol");
    for (const char* f : {"partener", "cod_art", "articol", "articol_romana", "detaliu_articol",
                          "detaliu_articol_romana", "um", "grupa_articol", "greutate_neta", "greutate_bruta", "pret",
                          "moneda", "producator", "discount", "cod_bare", "tip_cod_bare"})
        s.columns << CodeListColumn{S(f), S(f), 0};
    s.inactiv = InactivFilter::None;
    s.pickers = {partnerPicker(S("partener"), S("partener"))};
    return s;
}
TfrmCatalog_pret_furn::TfrmCatalog_pret_furn(QWidget* parent) : TCodeListWindow(catalogSpec(), parent) {}

// Registration is what lets other code open these windows through the registry, without including
// this class.
QIR_REGISTER_WINDOW(TfrmArticolPretLaFurn)
QIR_REGISTER_WINDOW(TfrmCatalog_pret_furn)

QIR_DB_ERROR_TEXT(partener_articol_pkey, "Partenerul are deja pret pentru acest articol in aceasta moneda!")

} // namespace qir
