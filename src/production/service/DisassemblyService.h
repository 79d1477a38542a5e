#pragma once
// The statements of the disassemblies (the disassembly report TfrmPVD, the
// recipes from earlier disassemblies, the service stock's "Dezasamblare
// Produs") that are not their grid queries. A line is the report's or the
// repair sheet's line (DocumentLineRef); every statement runs on the
// connection it is given (the one of the window's dataset, pgConn). The
// database functions' refusals are DbErrors with the operator's text.
#include "app/door/WindowContracts.h"
#include "core/Value.h"
#include <QPair>
#include <QString>
#include <optional>

namespace qir {

class Connection;

class DisassemblyService {
public:
    explicit DisassemblyService(Connection& c) : m_c(c) {}

    // The operator's default source and destination warehouses (nulls: no operator row).
    QPair<Value, Value> operatorWarehouses(const Value& emitent);
    // The warehouse a new report proposes: "0024" when it exists, else the
    // operator's default source warehouse (null: neither exists).
    Value proposedWarehouse(const Value& emitent);
    // o_productie_pvd_propunere: the salvaged parts proposed for the line.
    void proposeParts(const DocumentLineRef& l, const QString& emitent);
    // In one transaction: the parts' recovered values cleared, then
    // o_productie_generare_NIR_dezasamblare (the voucher of the product from
    // `magazieBc` and the receipt of the parts); the function's message.
    QString generateDocuments(const DocumentLineRef& l, const Value& magazieBc, const Value& cant,
                              const QString& emitent);
    // o_productie_generare_NIR_dezasamblare alone: the receipt of the parts
    // and, with `withVoucher`, the voucher of the product; the function's message.
    QString generateReceipt(const DocumentLineRef& l, const Value& magazieBc, const Value& cant, const QString& emitent,
                            bool withVoucher);
    // The line's parts whose real part was never chosen deleted.
    void deleteUnchosenParts(const DocumentLineRef& l);
    // o_productie_stergere_doc_dezasamblare: the line's voucher and receipt
    // deleted; the function's message.
    QString deleteDocuments(const DocumentLineRef& l);
    // The line's salvaged parts deleted.
    void deleteParts(const DocumentLineRef& l);
    // The first of the line's salvaged parts, in the parts' order: its
    // standard and its real part (empty: the line has none).
    std::optional<QPair<QString, QString>> firstPart(const DocumentLineRef& l);
    // o_productie_cautare_reteta: the session's temp_reteta filled with the
    // parts of the group's earlier disassemblies.
    void searchRecipes(const QString& grupaArticol);
    // o_productie_asociere_reteta: the parts of a product of the search become the line's.
    void associateRecipe(const DocumentLineRef& l, const Value& articol, const QString& emitent);
    // Every salvaged part of the line takes the quantity.
    void setRecoveredQuantity(const DocumentLineRef& l, const Value& cant);
    // o_productie_generare_dezasamblare: the salvaged parts of a line (a
    // repair line, or a stock batch's receipt line) proposed.
    void generateParts(const DocumentLineRef& l, const QString& emitent);

private:
    Connection& m_c;
};

} // namespace qir
