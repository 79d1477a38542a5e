// A line saved in an invoice editor whose article has no revenue account,
// neither its own nor its accounting group's, is saved and the operator is
// told so, naming the article; the invoice's accounting note would have no
// account to credit for it. Its twins are saved without a word: an article
// with an account of its own, one with its group's, one without either on a
// line that names its own revenue account. The same in the newer and the
// older client-invoice editors and in the export invoice editor. Every case
// ends with the ledger check of the fixture.
#include "documents/DocFixture.h"
#include "invoices/FrmClientFacturiExterne.h"
#include "invoices/FrmClientFacturiInterne.h"
#include "invoices/InvoiceAccounts.h"
#include "support/WindowFixture.h"
#include <gtest/gtest.h>
#include <functional>

using namespace qir;
using namespace qir::test;

namespace {

class RevenueAccountMessageTest : public WindowTest<DocDbTest> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ts.profile().gDaNuSchimbarePL = true;
        db().execScript(R"(
insert into conta (conts, conta, den_conta) values ('708', '708', 'Venituri din activitati diverse')
on conflict do nothing;
insert into gr_art_contare (gr_art_contare, conts_vanz, conta_vanz) values ('CVM Grup', '708', '708'),
  ('CVM Gol', null, null)
on conflict do nothing;
insert into articol (articol, um, proc_tva, pret_vanz_lei, conts_venit, conta_venit, gr_art_contare) values
  ('CVM Fara Cont', 'BUC', 21, 10, null, null, null),
  ('CVM Cu Cont', 'BUC', 21, 10, '707', '707', null),
  ('CVM Grupa', 'BUC', 21, 10, null, null, 'CVM Grup'),
  ('CVM Grup Fara Cont', 'BUC', 21, 10, null, null, 'CVM Gol')
on conflict do nothing;
insert into partener (partener) values ('Client CVM') on conflict do nothing;
)");
    }
};

// Each editor, each article: the messages of the line's save and the
// revenue account the saved line carries ("-": none).
TEST_F(RevenueAccountMessageTest, ALineWhoseArticleHasNoRevenueAccountIsSavedAndTheOperatorIsTold) {
    struct Editor {
        const char* name;
        const char* tip;
        std::function<TDocEditorWindow&()> open;
    };
    const QDate today = QDate::currentDate();
    auto invoice = [&](const QString& tip, const QString& nr) {
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, "
                         "tip_doc_fel) values (:d, :t, :n, 'QIR', 'QIR', 'Client CVM', 'Lei', 1, :f)",
                         {{"d", Value(today)},
                          {"t", Value(tip)},
                          {"n", Value(nr)},
                          {"f", Value(tip == "FactCE" ? QString("Extern") : QString("Intern"))}});
    };
    const Editor editors[] = {
        {"the client invoice editor", "FactCI",
         [] () -> TDocEditorWindow& { return form<TfrmClientFacturiInterne_pg>(); }},
        {"the older client invoice editor", "FactCI",
         [] () -> TDocEditorWindow& { return form<TfrmClientFacturiInterne>(); }},
        {"the export invoice editor", "FactCE",
         [] () -> TDocEditorWindow& { return form<TfrmClientFacturiExterne>(); }},
    };
    struct Case {
        const char* articol;
        const char* lineAccount; // typed on the line, or null
        bool told;
        const char* saved; // the saved line's revenue account
    };
    const Case cases[] = {
        {"CVM Fara Cont", nullptr, true, "-"},
        // an accounting group without a sales account gives none either
        {"CVM Grup Fara Cont", nullptr, true, "-"},
        // twins: the article's own account, its group's, the line's own
        {"CVM Cu Cont", nullptr, false, "707.707"},
        {"CVM Grupa", nullptr, false, "708.708"},
        {"CVM Fara Cont", "704", false, "704"},
    };
    int n = 0;
    for (const Editor& e : editors) {
        for (const Case& c : cases) {
            SCOPED_TRACE(QString("%1: %2%3").arg(e.name, c.articol, c.lineAccount ? " with its own account" : "")
                             .toStdString());
            const QString nr = QStringLiteral("CVM%1").arg(++n);
            invoice(QString::fromLatin1(e.tip), nr);
            TDocEditorWindow& w = e.open();
            if (!w.isVisible()) w.showForm();
            w.show({today, QString::fromLatin1(e.tip), nr}, OpenMode::Modeless);
            ASSERT_EQ(w.key().nrDoc, nr);
            dialogs.messages.clear();
            w.newLine();
            Dataset& l = w.lines();
            l.setValue("articol", QString::fromLatin1(c.articol));
            l.setValue("um", "BUC");
            l.setValue("cant", Decimal(2));
            l.setValue("pret", Decimal(10));
            l.setValue("proc_tva", Decimal(21));
            if (c.lineAccount) l.setValue("conts_venit", QString::fromLatin1(c.lineAccount));
            w.saveLine();
            EXPECT_EQ(l.state(), DsState::Browse);
            EXPECT_EQ(dialogs.messages,
                      c.told ? QStringList{invoices::missingRevenueAccountText(QString::fromLatin1(c.articol))}
                             : QStringList());
            if (c.told) {
                EXPECT_TRUE(dialogs.messages.value(0).startsWith(
                    QStringLiteral("Articolul %1 nu are cont de venit").arg(QString::fromLatin1(c.articol))));
            }
            // the line is saved all the same
            EXPECT_EQ(db().scalar("select string_agg(articol || ' ' || trim_scale(cant) || ' ' || "
                                  "coalesce(conts_venit || coalesce('.' || conta_venit, ''), '-'), ', ') "
                                  "from doc_poz where data_doc = :d and tip_doc = :t and nr_doc = :n",
                                  {{"d", Value(today)}, {"t", Value(QString::fromLatin1(e.tip))}, {"n", Value(nr)}})
                          .asString(),
                      QString("%1 2 %2").arg(QString::fromLatin1(c.articol), QString::fromLatin1(c.saved)));
            w.close();
        }
    }
}

} // namespace
