#pragma once
// The work tables some production and service analyses read, filled by
// their database functions before the analysis loads: the products without
// a recipe in a period (temp_retete_lipsa) and the service warehouses' stock
// (temp_stoc_curent, per session). Each runs on the connection it is given
// (the one whose table the analysis reads).
#include <QDate>

namespace qir {

class Connection;

class AnalysisService {
public:
    explicit AnalysisService(Connection& c) : m_c(c) {}

    // o_productie_retete_lipsa.
    void fillMissingRecipes(const QDate& from, const QDate& to);
    // o_productie_stoc_curent_service.
    void fillServiceStock();

private:
    Connection& m_c;
};

} // namespace qir
