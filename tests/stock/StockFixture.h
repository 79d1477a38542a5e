#pragma once
// Database fixture of the stock tests: own warehouses (S1 with S1A directly
// under it and S1AA under S1A, S2 apart), articles A and B (stockable) and
// SRV (not stockable), helpers that write documents and operate them, and the
// ledger check run after every scenario.
#include "support/TestDb.h"
#include "core/Connection.h"
#include "core/DocumentKey.h"
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include <ostream>


namespace qir::test {

struct Linie {
    QString articol;
    QString cant;
    QString pret = "10";
    // origin of a return line (the line it returns), empty when none
    QString nrInitial = {};
    int scvInitial = 0;
    QString tipInitial = {};
    QDate dataInitial = {};
};

class StockTest : public DbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a document with its lines (scv 1..n), without operating it.
    DocumentKey doc(const QString& tip, const QDate& data, const QString& nr, const QString& magazie,
                    const std::vector<Linie>& linii, Connection* c = nullptr);
    // A receipt written and operated.
    DocumentKey receipt(const QDate& data, const QString& nr, const QString& magazie, const std::vector<Linie>& linii);
    // Runs a stock function on the document; the database's message on refusal.
    std::optional<QString> scad(const DocumentKey& k, Connection* c = nullptr);
    std::optional<QString> anul(const DocumentKey& k, Connection* c = nullptr);
    // "nr_doc_i/scv_i=cant" of every take of one line, in lot order.
    QStringList takes(const DocumentKey& k, int scv);
    QString sold(const QString& nrLot, int scv); // balance of a lot, canonical text
    bool total(const DocumentKey& k); // da_nu_scazut_total_stoc
    bool operated(const DocumentKey& k); // data_stoc set
    QString scalar(const QString& sql, const Params& p = {});
    // Runs a statement; the database's message when it is refused.
    std::optional<QString> run(const QString& sql, const Params& p = {});
    // A digest of every stock document row a refused command could have
    // written (headers, lines, takes, creation links, receipts' cost shares).
    QString snapshot();

    // Every violation of the ledger (support/LedgerCheck.h), run after every test.
    QStringList ledgerViolations();
};

} // namespace qir::test
