#pragma once
// The statements of the internal orders' windows that are not their grid
// queries: the destination correction's work table, filled from the
// orders and written back. They run on the connection they are given (the
// session's pgConn, where the work table lives).
namespace qir {

class Connection;

class OrderService {
public:
    explicit OrderService(Connection& c) : m_c(c) {}

    // temp_cordest (re)created with one row per distinct group, country and
    // city of the orders' destinations, the corrections empty.
    void prepareDestinationCorrections();
    // The orders whose destination has a complete correction take it, all
    // in one transaction.
    void applyDestinationCorrections();

private:
    Connection& m_c;
};

} // namespace qir
