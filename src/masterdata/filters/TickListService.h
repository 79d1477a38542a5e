#pragma once
// The statements of the tick lists: each list's rows staged in a temporary
// table of the list's connection, the rows matching a text ticked, the
// ticked codes read back, the table dropped. Table and column names come
// from the lists' own definitions, never from the operator.
#include "app/door/WindowContracts.h"
#include <QString>
#include <QStringList>
#include <optional>

namespace qir {

class Connection;

class TickListService {
public:
    explicit TickListService(Connection& c) : m_c(c) {}

    // `table` made anew (an earlier one dropped) with the rows of `select`
    // and an unticked `da_nu_listare` first; `groups`: only rows whose
    // `groupColumn` is one of them or empty.
    void stage(const QString& table, const QString& select, const std::optional<QStringList>& groups,
               const QString& groupColumn);
    void drop(const QString& table);
    // Ticks every row whose `key` starts with `text` (any case; LIKE wildcards stay wildcards).
    void tickStartingWith(const QString& table, const QString& key, const QString& text);
    // The ticked rows' codes (and names) in code order, also as quoted literals.
    TickChoice ticked(const QString& table, const QString& key, const QString& nameColumn);

private:
    Connection& m_c;
};

} // namespace qir
