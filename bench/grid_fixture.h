#pragma once
// Rows of articles for the grid benchmarks (10,000 / 100,000 / 1,000,000),
// and the same rows as a plain table of C++ values: the data a baseline
// works on, the way a program without our dataset and grid would hold it.
#include "core/Dataset.h"
#include <QString>
#include <map>
#include <random>
#include <vector>

namespace qir::bench {

inline const std::vector<int64_t>& gridSizes() {
    static const std::vector<int64_t> s = {10000, 100000, 1000000};
    return s;
}

inline std::vector<std::vector<Value>> articleRows(int n) {
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> grp(0, 49), qty(0, 100000), day(0, 365), flag(0, 9);
    static const char* words[] = {"surub", "piulita", "vopsea",    "diluant", "banda",  "cablu",   "teava", "robinet",
                                  "saiba", "diblu",   "garnitura", "lac",     "amorsa", "pensula", "adeziv"};
    std::vector<std::vector<Value>> rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        // mixed case, so that case-insensitive order matters
        QString art = QStringLiteral("%1 %2 M%3").arg(QString::fromLatin1(words[rng() % 15])).arg(i).arg(rng() % 20);
        if (i % 3 == 0) art[0] = art[0].toUpper();
        QString grupa = QStringLiteral("Grupa %1").arg(grp(rng));
        if (i % 5 == 0) grupa = grupa.toUpper();
        rows.push_back({Value(art), Value(grupa), Value(Decimal::divide(Decimal(qty(rng)), Decimal(100), 2)),
                        Value(double(qty(rng)) / 7.0), Value(QDate(2024, 1, 1).addDays(day(rng))),
                        Value(flag(rng) == 0)});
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

// The plain table: one vector per column.
struct PlainArticles {
    std::vector<QString> articol, grupa;
    std::vector<Decimal> cant;
    std::vector<double> pret;
    std::vector<QDate> dataDoc;
    std::vector<bool> discontinued;
    size_t size() const { return articol.size(); }
};

inline PlainArticles plainArticles(const std::vector<std::vector<Value>>& rows) {
    PlainArticles t;
    for (const auto& r : rows) {
        t.articol.push_back(r[0].asString());
        t.grupa.push_back(r[1].asString());
        t.cant.push_back(r[2].asDecimal());
        t.pret.push_back(r[3].asDouble());
        t.dataDoc.push_back(r[4].asDate());
        t.discontinued.push_back(r[5].asBool());
    }
    return t;
}

// Rows, memory dataset and plain table of one size, made once.
struct SizedData {
    std::vector<std::vector<Value>> rows;
    Dataset* ds = nullptr;
    PlainArticles plain;
};

inline SizedData& sized(int n) {
    static std::map<int, SizedData> cache;
    auto it = cache.find(n);
    if (it != cache.end()) return it->second;
    SizedData& d = cache[n];
    d.rows = articleRows(n);
    d.plain = plainArticles(d.rows);
    d.ds = new Dataset;
    declareArticleFields(*d.ds);
    d.ds->loadRows(d.rows);
    return d;
}

} // namespace qir::bench
