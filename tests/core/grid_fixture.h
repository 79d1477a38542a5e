/*
 * Builds six fixed rows in memory, so grid tests need no database, and reads a grid column back as
 * text for comparing with expected lists. The caller owns the returned dataset and passes grids a
 * raw pointer to it.
 */
#pragma once
// A small memory dataset of articles for the grid tests.
#include "core/Dataset.h"
#include "core/grid/GridView.h"
#include <memory>

namespace qir::test {

inline std::unique_ptr<Dataset> makeArticles() {
    auto ds = std::make_unique<Dataset>();
    ds->addField("articol", FieldType::Text, "Articol");
    ds->addField("grupa", FieldType::Text, "Grupa");
    ds->addField("cant", FieldType::Decimal, "Cant");
    ds->addField("pret", FieldType::Double, "Pret");
    ds->addField("data_doc", FieldType::Date, "DataDoc");
    ds->addField("discontinued", FieldType::Bool, "Inactiv");
    auto D = [](const char* s) { return Value(Decimal::parse(QString::fromLatin1(s))); };
    // Values are positional, in the order of the addField calls above. Tests address rows by index
    // (row 5 is Banda), so reordering or inserting rows breaks their expectations. Names mix case
    // and contain _ and % to exercise matching; cant, data_doc, grupa and discontinued each have
    // one null.
    std::vector<std::vector<Value>> rows = {
        {Value("Surub M6"), Value("Feronerie"), D("10.50"), Value(1.25), Value(QDate(2024, 1, 5)), Value(false)},
        {Value("surub m8"), Value("Feronerie"), D("4"), Value(2.0), Value(QDate(2024, 2, 1)), Value(false)},
        {Value("Piulita_M6"), Value("Feronerie"), D("100"), Value(0.1), Value(QDate(2024, 1, 20)), Value(true)},
        {Value("Vopsea 10%"), Value("Chimice"), D("3.25"), Value(45.5), Value(), Value(false)},
        {Value("Diluant"), Value("Chimice"), Value(), Value(12.0), Value(QDate(2024, 3, 1)), Value(false)},
        {Value("Banda"), Value(), D("7"), Value(3.3), Value(QDate(2024, 1, 1)), Value()},
    };
    ds->loadRows(std::move(rows));
    return ds;
}

// Texts of a column over the grid's rows, in grid order.
inline QStringList columnTexts(const grid::GridView& g, const QString& col) {
    QStringList out;
    const int c = g.columnIndex(col);
    // Rows hidden by a filter are absent, since rowCount counts only the grid's rows.
    for (int r = 0; r < g.rowCount(); ++r) out << g.cellText(r, c);
    return out;
}

} // namespace qir::test
