#pragma once
// The fixture of the service workshop's window tests: operator "QIR" in the
// role "Operator", documents shown for 30 days, the modal windows answered
// from `lists`, and the ledger check at the end of every test.
#include "documents/DocFixture.h"
#include "production/service/FrmProdReparatiiInService.h"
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

// The repair-sheet tests: 10 "Termostat frigider" (61.25) and 10 "Freon
// R600a 420 g" (40) in stock in MP, received today; the sheet editor shown.
class ServiceSheetTest : public ServiceWindowTest {
protected:
    QDate today = QDate::currentDate();

    void SetUp() override {
        ServiceWindowTest::SetUp();
        db().execScript(
            "insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, emitent, moneda, curs) values "
            "(current_date, 'NIR', 'TSRV1', 'MP', 'QIR', 'Lei', 1);"
            "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, magazie) "
            "values (current_date, 'NIR', 'TSRV1', 1, 'Termostat frigider', 'BUC', 10, 61.25, 21, 'MP'),"
            "(current_date, 'NIR', 'TSRV1', 2, 'Freon R600a 420 g', 'BUC', 10, 40, 21, 'MP');"
            "select o_stoc_scad(current_date, 'NIR', 'TSRV1');");
    }
    TfrmProdReparatiiInService& sheet() {
        auto& w = form<TfrmProdReparatiiInService>();
        if (!w.isVisible()) w.showForm();
        return w;
    }
};

} // namespace qir::test
