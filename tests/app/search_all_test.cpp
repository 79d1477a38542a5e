// The generic search window over a statement of the test database.
#include "app/FrmSalSearchAll.h"
#include "support/FakeDialogs.h"
#include "support/TestDb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <gtest/gtest.h>

using namespace qir;

namespace {

class SearchAllTest : public qir::test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        db().execScript(
            "create temp table t_cauta (data_doc date, tip_doc text, nr_doc text, valoare numeric(15,2));"
            "insert into t_cauta select date '2024-01-01' + g, case when g % 2 = 0 then 'FactCI' else 'AVZ_C' end,"
            " 'FC' || lpad(g::text, 3, '0'), g * 10 from generate_series(1, 30) g;"
            "insert into t_cauta values (date '2024-03-01', 'FactCI', 'O''Neil%_1', 1);");
        frm = std::make_unique<TfrmSalSearchAll>(&db());
        frm->FSql = "select * from t_cauta";
        frm->FKeys = "data_doc,tip_doc,nr_doc";
    }
    QStringList column(const QString& field) {
        QStringList out;
        for (int r = 0; r < frm->dsSearch.recordCount(); ++r) out << frm->dsSearch.valueAt(r, field).asString();
        return out;
    }
    static QStringList items(QComboBox* cb) {
        QStringList out;
        for (int i = 0; i < cb->count(); ++i) out << cb->itemText(i);
        return out;
    }

    qir::test::FakeDialogs dialogs;
    std::unique_ptr<TfrmSalSearchAll> frm;
};

} // namespace

TEST_F(SearchAllTest, ShowOpenListsEveryRowWithinTheSizeCaps) {
    frm->FShowOpen = true;
    frm->FormShow();
    EXPECT_EQ(frm->dsSearch.recordCount(), 31);
    EXPECT_EQ(frm->dsSearch.fieldNames(), QStringList({"data_doc", "tip_doc", "nr_doc", "valoare"}));
    EXPECT_EQ(frm->grid->model()->columnCount(), 4);
    EXPECT_EQ(frm->grid->model()->rowCount(), 31);
    EXPECT_EQ(frm->height(), 550);
    EXPECT_LE(frm->width(), 750);
    EXPECT_GE(frm->width(), 450);
    EXPECT_EQ(items(frm->cbKey), QStringList({"data_doc", "tip_doc", "nr_doc"}));
    EXPECT_EQ(items(frm->cbKeyF), QStringList({"data_doc", "tip_doc", "nr_doc"}));
    EXPECT_EQ(frm->cbKey->currentIndex(), 0);
    EXPECT_EQ(frm->cbCautaOpt->currentText(), "inceput");
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(SearchAllTest, WithoutShowOpenTheGridStartsEmptyWithItsColumns) {
    frm->FShowOpen = false;
    frm->FKeys = "nr_doc";
    frm->FormShow();
    EXPECT_TRUE(frm->dsSearch.isActive());
    EXPECT_EQ(frm->dsSearch.recordCount(), 0);
    EXPECT_EQ(frm->grid->model()->columnCount(), 4);
    EXPECT_EQ(frm->height(), 250);
    EXPECT_EQ(frm->width(), 450);
    EXPECT_EQ(items(frm->cbKey), QStringList({"nr_doc"}));
    EXPECT_EQ(items(frm->cbKeyF), QStringList({"nr_doc"}));
}

TEST_F(SearchAllTest, SearchByPositionAndCase) {
    frm->FormShow();
    struct Case {
        QString key, text, position;
        bool caseSensitive;
        QStringList expected; // nr_doc values, in key order
    };
    const QList<Case> cases{
        {"nr_doc", "FC01", "inceput", false, {"FC010", "FC011", "FC012", "FC013", "FC014", "FC015", "FC016", "FC017", "FC018", "FC019"}},
        {"nr_doc", "25", "sfarsit", false, {"FC025"}},
        {"nr_doc", "c02", "mijloc", false, {"FC020", "FC021", "FC022", "FC023", "FC024", "FC025", "FC026", "FC027", "FC028", "FC029"}},
        {"nr_doc", "c02", "mijloc", true, {}},
        {"nr_doc", "C029", "mijloc", true, {"FC029"}},
        {"data_doc", "2024-01-3", "inceput", false, {"FC029", "FC030"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.key + " " + c.text + " " + c.position).toStdString());
        frm->cbKey->setCurrentText(c.key);
        frm->cbCautaOpt->setCurrentText(c.position);
        frm->chkCaseSensitive->setChecked(c.caseSensitive);
        frm->edCauta->setText(c.text);
        frm->Cauta();
        EXPECT_EQ(column("nr_doc"), c.expected);
    }
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(SearchAllTest, SearchTextNeverChangesTheStatement) {
    frm->FormShow();
    frm->cbKey->setCurrentText("nr_doc");
    frm->edCauta->setText("O'Neil");
    frm->Cauta();
    EXPECT_EQ(column("nr_doc"), QStringList({"O'Neil%_1"}));
    EXPECT_FALSE(frm->searchStatement().contains("O'Neil"));

    frm->edCauta->setText("x'; drop table t_cauta; --");
    frm->Cauta();
    EXPECT_EQ(frm->dsSearch.recordCount(), 0);
    EXPECT_EQ(db().scalar("select count(*) from t_cauta").asInt(), 31);
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(SearchAllTest, AStatementErrorIsShownAndTheGridStaysEmpty) {
    frm->FSql = "select * from tabela_care_nu_exista";
    frm->FShowOpen = true;
    frm->FormShow();
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains("tabela_care_nu_exista"));
    frm->FSql = "select * from t_cauta";
    frm->FormShow();
    frm->cbKey->addItem("coloana_lipsa");
    frm->cbKey->setCurrentText("coloana_lipsa");
    frm->edCauta->setText("x");
    frm->Cauta();
    EXPECT_EQ(dialogs.errors.size(), 2);
    EXPECT_EQ(frm->grid->model()->rowCount(), 0);
}

TEST_F(SearchAllTest, FilterIsAPrefixWithoutRegardToCase) {
    frm->FShowOpen = true;
    frm->FormShow();
    frm->cbKeyF->setCurrentText("tip_doc");
    frm->edFiltru->setText("  factci ");
    EXPECT_EQ(frm->dsSearch.recordCount(), 16);
    for (const QString& t : column("tip_doc")) EXPECT_EQ(t, "FactCI");
    frm->cbKeyF->setCurrentText("nr_doc");
    frm->edFiltru->setText("fc00");
    EXPECT_EQ(column("nr_doc"), QStringList({"FC001", "FC002", "FC003", "FC004", "FC005", "FC006", "FC007", "FC008", "FC009"}));
    frm->edFiltru->setText("");
    EXPECT_EQ(frm->dsSearch.recordCount(), 31);
    EXPECT_EQ(frm->grid->model()->rowCount(), 31);
}

TEST(LikeMatchTest, Patterns) {
    const QList<std::tuple<QString, QString, bool>> cases{
        {"FactCI", "fact%", true}, {"FactCI", "%", true}, {"", "%", true}, {"ab", "a_", true},
        {"abc", "a_", false}, {"a.c", "a.c", true}, {"abc", "a.c", false}, {"x(1)", "X(%", true},
    };
    for (const auto& [text, pattern, expected] : cases) EXPECT_EQ(likeMatchNoCase(text, pattern), expected);
}
