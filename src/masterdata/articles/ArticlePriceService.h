#pragma once
// The repricing of the articles kept in a foreign currency: the work table
// of new rates (one row per currency, a temporary table of the window's
// session) and the database function that reprices at those rates.
#include <QString>

namespace qir {

class Connection;

class ArticlePriceService {
public:
    explicit ArticlePriceService(Connection& c) : m_c(c) {}

    // temp_art made again: one row per currency of the articles (not "Lei",
    // not empty) with the highest rate its articles carry and no new rate.
    void createRates();
    // temp_art dropped (nothing when it does not exist).
    void dropRates();
    // o_gen_actualizare_articol_pret_mon(): the articles of each currency with
    // a new rate repriced at it, in one transaction.
    void reprice();

private:
    Connection& m_c;
};

} // namespace qir
