/*
 * Runs the article statements that go beyond editing a row: reading an article, generating a bar
 * code, importing from the catalogue, and copying values from a model article or from a set of
 * animal details. The values of a model travel as a bare list, so modelColumns and modelValues
 * must be used together, matched by position.
 */
#include "masterdata/articles/ArticleService.h"
#include "core/Connection.h"
#include "core/Dataset.h"
#include "core/Params.h"
#include "core/Result.h"
#include "core/SqlCatalog.h"

namespace qir {

namespace {
using S = QString;
const QString kNewBarCode = S("select * from o_gen_generare_cod_bare_firma()");
// The column order here must stay the same as in modelColumns, because the values are read by
// index. A column added to one but not the other shifts or loses values.
const QString kModelValues =
    S("select um, proc_tva, grupa_articol, da_nu_stocabil, cod_art, rotunjire_lei, proc_subventie, conts_cump, "
      "conta_cump, conts_chelt, conta_chelt, conts_venit, conta_venit, data_aparitie from articol where articol = "
      ":particol");
const QString kAddAnimalDetail =
    S("insert into articol_detalii_animale (articol, sex, categorie, magazie_sursa, magazie_curenta, data_nastere, "
      "explicatie, informatii_generale) values (:articol, :sex, :categorie, :magazie_sursa, :magazie_curenta, "
      ":data_nastere, :explicatie, :informatii_generale)");

QIR_SQL_STATEMENT("masterdata", "articles/o_gen_generare_cod_bare_firma", kNewBarCode, "o_gen_generare_cod_bare_firma")
QIR_SQL_STATEMENT("masterdata", "articles/modelValues", kModelValues)
const QString kArticleRow = S("select * from articol where articol = :articol");
QIR_SQL_STATEMENT("masterdata", "articles/articleRow", kArticleRow)
const QString kImportFromCatalog = S("select o_import_articol_din_catalog(:pcodart)");
QIR_SQL_STATEMENT("masterdata", "articles/addAnimalDetail", kAddAnimalDetail)
QIR_SQL_STATEMENT("masterdata", "articles/o_import_articol_din_catalog", kImportFromCatalog,
                  "o_import_articol_din_catalog")
} // namespace

Result ArticleService::articleRow(const Value& articol) { return m_c.exec(kArticleRow, {{S("articol"), articol}}); }

Value ArticleService::newBarCode() { return m_c.exec(kNewBarCode).value(0, 0); }

bool ArticleService::importFromCatalog(const QString& codArt) {
    return m_c.scalar(kImportFromCatalog, {{S("pcodart"), Value(codArt)}}).asBool();
}

const QStringList& ArticleService::modelColumns() {
    static const QStringList c = {S("um"),          S("proc_tva"),      S("grupa_articol"),  S("da_nu_stocabil"),
                                  S("cod_art"),     S("rotunjire_lei"), S("proc_subventie"), S("conts_cump"),
                                  S("conta_cump"),  S("conts_chelt"),   S("conta_chelt"),    S("conts_venit"),
                                  S("conta_venit"), S("data_aparitie")};
    return c;
}

QList<Value> ArticleService::modelValues(const Value& model) {
    const Result r = m_c.exec(kModelValues, {{S("particol"), model}});
    QList<Value> out;
    // An unknown or null model matches no row and gives an empty list, so check the size before
    // indexing by modelColumns.
    if (r.rowCount() == 0) return out;
    for (int i = 0; i < modelColumns().size(); ++i) out << r.value(0, i);
    return out;
}

// Adds one row to articol_detalii_animale for each record of the dataset, all under the given
// article; existing rows are not removed, so a second call inserts the details again.
void ArticleService::copyAnimalDetails(const Value& articol, const Dataset& details) {
    // One transaction spans the loop, and the commit comes after the last insert, so three records
    // are stored together or not at all.
    Transaction t(m_c);
    for (int r = 0; r < details.recordCount(); ++r) {
        Params p;
        p.set(S("articol"), articol);
        // Each name serves as both the dataset field and the statement parameter, so it must match
        // the placeholders in kAddAnimalDetail.
        for (const char* f : {"sex", "categorie", "magazie_sursa", "magazie_curenta", "data_nastere", "explicatie",
                              "informatii_generale"})
            p.set(QString::fromLatin1(f), details.valueAt(r, QString::fromLatin1(f)));
        m_c.execCommand(kAddAnimalDetail, p);
    }
    t.commit();
}

} // namespace qir
