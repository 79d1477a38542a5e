#pragma once
// The statements of the product-structure window (TfrmStructuri) that are
// not its grid queries: the warehouse list of its costing choice and the
// copy of a structure. They run on the connection they are given (the one
// of the window's dataset).
#include <QString>
#include <QStringList>

namespace qir {

class Connection;

class StructureService {
public:
    explicit StructureService(Connection& c) : m_c(c) {}

    // Every warehouse, as the table gives them.
    QStringList warehouses();
    // o_productie_copiaza_produs: the structure of `source` copied to `destination`.
    void copyProduct(const QString& source, const QString& destination, const QString& emitent);

private:
    Connection& m_c;
};

} // namespace qir
