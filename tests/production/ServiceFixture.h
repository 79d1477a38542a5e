#pragma once
// The fixture of the service workshop's window tests: operator "QIR" in the
// role "Operator", documents shown for 30 days, the modal windows answered
// from `lists`, and the ledger check at the end of every test.
#include "documents/DocFixture.h"
#include "support/WindowFixture.h"

namespace qir::test {

class ServiceWindowTest : public WindowTest<LedgerDbTest> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ts.profile().gRolWin = "Operator";
        ts.profile().gNrZilePrezentareDoc = 30;
    }
    // The first value of a query as text (empty when null).
    QString scalar(const QString& sql, const Params& p = {}) {
        const Value v = db().scalar(sql, p);
        return v.isNull() ? QString() : v.asString();
    }
};

} // namespace qir::test
