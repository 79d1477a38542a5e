#pragma once
// 100,000 rows of articles for the grid benchmarks.
#include "core/Dataset.h"
#include <QString>
#include <random>
#include <vector>

namespace qir::bench {

inline std::vector<std::vector<Value>> articleRows(int n = 100000) {
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> grp(0, 49), qty(0, 100000), day(0, 365), flag(0, 9);
    static const char* words[] = {"surub", "piulita", "vopsea", "diluant", "banda", "cablu", "teava", "robinet",
                                  "saiba", "diblu", "garnitura", "lac", "amorsa", "pensula", "adeziv"};
    std::vector<std::vector<Value>> rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        const QString art = QStringLiteral("%1 %2 M%3").arg(QString::fromLatin1(words[rng() % 15])).arg(i).arg(rng() % 20);
        rows.push_back({Value(art), Value(QStringLiteral("Grupa %1").arg(grp(rng))),
                        Value(Decimal::divide(Decimal(qty(rng)), Decimal(100), 2)), Value(double(qty(rng)) / 7.0),
                        Value(QDate(2024, 1, 1).addDays(day(rng))), Value(flag(rng) == 0)});
    }
    return rows;
}

inline void declareArticleFields(Dataset& ds) {
    ds.addField("articol", FieldType::Text, "Articol");
    ds.addField("grupa", FieldType::Text, "Grupa");
    ds.addField("cant", FieldType::Decimal, "Cant");
    ds.addField("pret", FieldType::Double, "Pret");
    ds.addField("data_doc", FieldType::Date, "DataDoc");
    ds.addField("discontinued", FieldType::Bool, "Inactiv");
}

} // namespace qir::bench
