#pragma once
// A scratch database with helpers to write and read documents.
#include "core/Connection.h"
#include "core/Decimal.h"
#include "support/LedgerCheck.h"
#include "support/MasterRows.h"
#include "support/TestDb.h"
#include <QDate>
#include <QString>
#include <functional>

namespace qir::test {

// A scratch database whose every test ends with the ledger check
// (support/LedgerCheck.h).
class LedgerDbTest : public DbTest {
protected:
    void TearDown() override {
        if (!HasFatalFailure()) {
            const QStringList v = ledgerViolations(db());
            EXPECT_TRUE(v.isEmpty()) << v.join("\n").toStdString();
        }
        DbTest::TearDown();
    }
};

class DocDbTest : public LedgerDbTest {
protected:
    // The articles the documents tests' lines name.
    void SetUp() override {
        LedgerDbTest::SetUp();
        ensureArticles(db(), {"Articol test", "A", "B", "C", "D", "x", "y", "Avans", "Bere"});
    }

    // Inserts a header and returns the stored number.
    QString insertDoc(const QString& data, const QString& tip, const QString& nr = {}, const QString& magazie = {},
                      Connection* c = nullptr) {
        Connection& conn = c ? *c : db();
        const Result r = conn.exec("insert into doc (data_doc, tip_doc, nr_doc, emitent, magazie_sursa, moneda, curs) "
                                   "values (:d, :t, :nr, qir_emitent(), nullif(:m, ''), 'Lei', 1) returning nr_doc",
                                   {{"d", Value(QDate::fromString(data, Qt::ISODate))},
                                    {"t", Value(tip)},
                                    {"nr", nr.isNull() ? Value() : Value(nr)},
                                    {"m", Value(magazie)}});
        return r.value(0, 0).asString();
    }

    void insertLine(const QString& data, const QString& tip, const QString& nr, const QString& cant,
                    const QString& pret, const QString& procTva) {
        db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
                         "values (:d, :t, :nr, 'Articol test', 'BUC', :cant::numeric, :pret::numeric, :tva::numeric)",
                         {{"d", Value(QDate::fromString(data, Qt::ISODate))},
                          {"t", Value(tip)},
                          {"nr", Value(nr)},
                          {"cant", Value(cant)},
                          {"pret", Value(pret)},
                          {"tva", Value(procTva)}});
    }

    // A column of a header as canonical text (numeric columns keep 4 decimals).
    QString head(const QString& data, const QString& tip, const QString& nr, const QString& column) {
        return db()
            .scalar(QStringLiteral("select %1::text from doc where data_doc = :d and tip_doc = :t and nr_doc = :nr")
                        .arg(quoteIdent(column)),
                    {{"d", Value(QDate::fromString(data, Qt::ISODate))}, {"t", Value(tip)}, {"nr", Value(nr)}})
            .asString();
    }

    long long count(const QString& sql) { return db().scalar(sql).asInt64(); }

    // `write` done as a database stored documents before a client document in
    // a foreign currency had to carry its rate (its guard off meanwhile): the
    // headers without a rate that the roads reading them still meet.
    void storedBeforeTheRateRule(const std::function<void()>& write) {
        db().execCommand("alter table doc disable trigger doc_valuta_curs");
        write();
        db().execCommand("alter table doc enable trigger doc_valuta_curs");
    }
    void storedBeforeTheRateRule(const QString& script) {
        storedBeforeTheRateRule([&] { db().execScript(script); });
    }
};

} // namespace qir::test
