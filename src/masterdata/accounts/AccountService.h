#pragma once
// The statements of the accounts' windows (currencies and their rates,
// banks, journals) that are not their grid queries. Each runs on the
// connection it is given (the one of the window's dataset).
#include <QDate>

namespace qir {

class Connection;

class AccountService {
public:
    explicit AccountService(Connection& c) : m_c(c) {}

    // The database server's date (the rates' bound is the server's day, not the desk's).
    QDate serverDate();

private:
    Connection& m_c;
};

} // namespace qir
