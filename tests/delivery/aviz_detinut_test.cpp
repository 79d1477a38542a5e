// A delivery note that an invoice was made from is not deleted from its
// editor: "Stergeti inregistrarea?" -> yes meets the database's refusal,
// which names the invoice; the note, its lines and the invoice's link stay
// and the editor still shows the note. The same note nobody invoiced is
// deleted. The money ledger holds after each.
#include "delivery/AvzFixture.h"
#include "support/MoneyLedger.h"
#include <gtest/gtest.h>

using namespace qir;
using namespace qir::test;

namespace {

TEST_F(AvzTest, AnInvoicedNoteIsNotDeletedAndTheRefusalNamesItsInvoice) {
    for (const bool invoiced : {true, false}) {
        SCOPED_TRACE(invoiced ? "invoiced" : "not invoiced");
        const QString nr = invoiced ? "DV1" : "DV2";
        note(nr, "Client Avz", {"A:1"}); // not discharged
        if (invoiced) {
            db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, "
                             "tip_doc_fel) values (:d, 'FactCI', 'DF1', 'QIR', 'Client Avz', 'Lei', 1, 'Intern')",
                             {{"d", kData}});
            db().exec("select o_gen_factci_din_avz_c(:d, 'FactCI', 'DF1', :d, 'AVZ_C', :n)",
                      {{"d", kData}, {"n", nr}});
        }
        TfrmAVZ_C_& w = open(nr);
        ASSERT_TRUE(w.hasDocument());
        dialogs.errors.clear();
        dialogs.answers.enqueue(true); // "Stergeti inregistrarea?"
        const bool done = runGuarded([&] { w.deleteHeader(); });
        const auto notes = [&] { return count(QString("select count(*) from doc where nr_doc = '%1'").arg(nr)); };
        if (invoiced) {
            EXPECT_FALSE(done);
            ASSERT_EQ(dialogs.errors.size(), 1);
            EXPECT_TRUE(dialogs.errorAt(0).contains("Documentul AVZ_C nr DV1 din 02.11.2026 este detinut de FactCI nr "
                                                   "DF1 din 02.11.2026: nu se poate sterge"))
                << dialogs.errorAt(0).toStdString();
            EXPECT_EQ(notes(), 1);
            EXPECT_EQ(count("select count(*) from doc_poz where nr_doc = 'DV1'"), 1);
            EXPECT_EQ(count("select count(*) from doc_creare where nr_doc = 'DF1' and nr_doc_sursa = 'DV1'"), 1);
            EXPECT_EQ(count("select count(*) from doc_poz where nr_doc = 'DF1'"), 1);
            EXPECT_TRUE(w.hasDocument());
            EXPECT_EQ(w.header().asString("nr_doc"), "DV1");
        } else {
            EXPECT_TRUE(done);
            EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("|").toStdString();
            EXPECT_EQ(notes(), 0);
        }
        EXPECT_EQ(moneyViolations(db()), QStringList());
    }
}

} // namespace
