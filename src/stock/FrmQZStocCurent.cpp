/*
 * Lists the current stock of one article, per warehouse, with its custody partner, value and
 * discount. The window has two entries, one for all warehouses and one for a single warehouse, and
 * m_magazie tells them apart. statement() builds its SQL from that member, so m_magazie and the
 * pMagazie parameter must change together.
 */
#include "stock/FrmQZStocCurent.h"
#include "app/door/WindowRegistry.h"

namespace qir {

namespace {
// The custody partner and work point of a warehouse are those of the work
// point whose custody warehouse it is; the discount is that of the stock
// price below the selling price, whole percent, empty without a selling price.
const char* const kSelect = R"(
select pl.partener as custodie, pl.partener_punct_lucru as custodie_pl, v.magazie_sursa, v.cod_art, v.articol,
       v.cant_sold, a.pret_amanunt,
       cast((a.pret_vanz_lei - v.pret) / nullif(a.pret_vanz_lei, 0) * 100 as numeric(18,0)) as rabat,
       v.pret, cast(v.cant_sold * v.pret as numeric(18,0)) as val, a.isbn_carte, a.um, v.grupa_articol
  from view_stoc_curent_map v
  left join partener_punct_lucru pl on pl.magazie_pl = v.magazie_sursa
  left join articol a on a.articol = v.articol
 where v.articol = :pArticol)";
// Kept apart from kSelect so that statement() can add a condition between the where clause and the
// order.
const char* const kOrder = R"(
 order by pl.partener, pl.partener_punct_lucru, v.magazie_sursa, v.articol)";

// With a selling price of 50 and a stock price of 40, rabat is (50 - 40) / 50 x 100 = 20; a stock
// price of 60 gives -20. val is rounded to whole units, so 3 pieces at 40.40 show 121.
QueryWindowSpec spec() {
    QueryWindowSpec s(QStringLiteral("frmQZ_Stoc_Curent"), QStringLiteral("Stoc Curent"),
                      QStringLiteral("view_stoc_curent_map"));
    s.sql = QString::fromLatin1(kSelect) + QString::fromLatin1(kOrder);
    s.params = {QStringLiteral("pArticol")};
    s.columns = {{"custodie", "Custodie", true},
                 {"custodie_pl", "CustodiePL", true},
                 {"magazie_sursa", "Magazie"},
                 {"cod_art", "CodArt"},
                 {"articol", "Articol"},
                 {"cant_sold", "Cant"},
                 {"pret_amanunt", "PretAm"},
                 {"rabat", "Rabat"},
                 {"pret", "Pret"},
                 {"val", "Val"},
                 {"isbn_carte", "ISBN"},
                 {"grupa_articol", "GrupaArticol"},
                 {"um", "UM"}};
    s.exportOpen = true;
    s.print = true;
    s.filterRow = true;
    return s;
}
} // namespace

TfrmQZ_Stoc_Curent::TfrmQZ_Stoc_Curent() : TQueryWindow(spec()) {}

// Without a warehouse this is the specification's own text. Otherwise the added condition brings
// in :pMagazie, which showCurrentStock has set.
QString TfrmQZ_Stoc_Curent::statement() const {
    if (m_magazie.isEmpty()) return querySpec().sql;
    return QString::fromLatin1(kSelect) + QStringLiteral(" and v.magazie_sursa = :pMagazie") +
           QString::fromLatin1(kOrder);
}

// Forgets the warehouse of an earlier showCurrentStock, or the article would still be limited to
// it.
void TfrmQZ_Stoc_Curent::openOnArticle(const Value& articol) {
    if (ds().isActive()) ds().close();
    m_magazie.clear();
    ds().params().remove(QStringLiteral("pMagazie"));
    setParam(QStringLiteral("pArticol"), articol);
}

void TfrmQZ_Stoc_Curent::showCurrentStock(const Value& articol, const QString& magazie) {
    if (ds().isActive()) ds().close();
    m_magazie = magazie.trimmed();
    setParam(QStringLiteral("pArticol"), articol);
    if (m_magazie.isEmpty())
        ds().params().remove(QStringLiteral("pMagazie"));
    else
        setParam(QStringLiteral("pMagazie"), m_magazie);
    if (isVisible())
        load();
    else
        showForm();
}

QIR_REGISTER_WINDOW(TfrmQZ_Stoc_Curent)

} // namespace qir
