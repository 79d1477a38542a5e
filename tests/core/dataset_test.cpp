#include "core/Dataset.h"
#include "core/ChangeNotice.h"
#include "core/DatasetModel.h"
#include "core/Dialogs.h"
#include "support/FakeDialogs.h"
#include "support/TestDb.h"
#include <gtest/gtest.h>

using namespace qir;
using qir::test::DbTest;

class DatasetTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        db().execScript("create table um_test (um varchar(5) primary key, den varchar(50) not null, "
                        "  pret numeric(18,6) not null default 0, data_ins timestamp not null default localtimestamp, "
                        "  id bigint generated always as identity, discontinued boolean not null default false);"
                        "insert into um_test (um, den, pret) values ('buc', 'Bucata', 1.5), ('kg', 'Kilogram', 2.25), "
                        "  ('l', 'Litru', 0);");
    }
    void openDs(Dataset& ds) {
        ds.setConnection(&db());
        ds.setSql("select * from um_test order by um");
        ds.setUpdateTable("um_test", {"um"});
        ds.open();
    }
};

TEST_F(DatasetTest, InsertPostsAndShowsDatabaseDefaults) {
    Dataset ds;
    openDs(ds);
    ds.append();
    EXPECT_EQ(ds.state(), DsState::Insert);
    ds.setValue("um", "m");
    ds.setValue("den", "Metru");
    ds.post();
    EXPECT_EQ(ds.state(), DsState::Browse);
    // defaults and generated columns appear without a refresh
    EXPECT_TRUE(ds.value("data_ins").asDateTime().isValid());
    EXPECT_GT(ds.asInt64("id"), 3);
    EXPECT_EQ(ds.asDecimal("pret"), Decimal(0));
    EXPECT_EQ(db().scalar("select den from um_test where um = 'm'").asString(), "Metru");
    EXPECT_EQ(ds.recordCount(), 4);
}

TEST_F(DatasetTest, EditWritesOnlyTheRowByItsOldKey) {
    Dataset ds;
    openDs(ds);
    ASSERT_TRUE(ds.locate("um", "kg"));
    ds.edit();
    ds.setValue("um", "kgr"); // the key itself changes
    ds.setValue("pret", Decimal::parse("3.123456"));
    ds.post();
    EXPECT_EQ(db().scalar("select count(*) from um_test where um = 'kg'").asInt(), 0);
    EXPECT_EQ(db().scalar("select pret from um_test where um = 'kgr'").asDecimal().toString(), "3.123456");
    EXPECT_EQ(db().scalar("select count(*) from um_test").asInt(), 3);
}

TEST_F(DatasetTest, CancelRestoresAndDropsTheNewRow) {
    Dataset ds;
    openDs(ds);
    ds.edit();
    ds.setValue("den", "Alta");
    ds.cancel();
    EXPECT_EQ(ds.asString("den"), "Bucata");
    ds.append();
    ds.setValue("um", "x");
    ds.cancel();
    EXPECT_EQ(ds.recordCount(), 3);
    EXPECT_EQ(db().scalar("select count(*) from um_test").asInt(), 3);
}

TEST_F(DatasetTest, FailedPostKeepsTheEditAndTheMessage) {
    Dataset ds;
    openDs(ds);
    ds.append();
    ds.setValue("um", "buc"); // duplicate key
    ds.setValue("den", "Dublura");
    try {
        ds.post();
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.sqlState(), "23505");
    }
    EXPECT_EQ(ds.state(), DsState::Insert);
    EXPECT_EQ(ds.asString("den"), "Dublura");
    ds.setValue("um", "buc2");
    ds.post();
    EXPECT_EQ(db().scalar("select count(*) from um_test").asInt(), 4);
}

TEST_F(DatasetTest, RefreshKeepsTheCurrentRowByKey) {
    Dataset ds;
    openDs(ds);
    ASSERT_TRUE(ds.locate("um", "l"));
    db().execCommand("insert into um_test (um, den) values ('a', 'Ar')"); // sorts first
    db().execCommand("update um_test set den = 'Litru nou' where um = 'l'");
    ds.refresh();
    EXPECT_EQ(ds.recordCount(), 4);
    EXPECT_EQ(ds.asString("um"), "l");
    EXPECT_EQ(ds.asString("den"), "Litru nou");
}

TEST_F(DatasetTest, DeleteRemovesTheDatabaseRow) {
    Dataset ds;
    openDs(ds);
    int deleted = 0;
    ds.afterDelete += [&](Dataset&) { ++deleted; };
    ds.locate("um", "kg");
    ds.remove();
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(db().scalar("select count(*) from um_test").asInt(), 2);
    // a handler that throws abandons the delete
    ds.beforeDelete += [](Dataset&) { throw UserError("nu"); };
    EXPECT_THROW(ds.remove(), UserError);
    EXPECT_EQ(db().scalar("select count(*) from um_test").asInt(), 2);
}

TEST_F(DatasetTest, EventsFireInOrder) {
    Dataset ds;
    QStringList log;
    ds.onNewRecord += [&](Dataset& d) {
        log << "new";
        d.setValue("pret", 9);
    };
    ds.beforePost += [&](Dataset& d) {
        log << "before";
        if (d.asString("den").isEmpty()) throw UserError("Denumire obligatorie");
    };
    ds.afterPost += [&](Dataset&) { log << "after"; };
    ds.onFieldChange += [&](Dataset&, const QString& f) { log << "change:" + f; };
    openDs(ds);
    ds.append();
    ds.setValue("um", "t");
    EXPECT_THROW(ds.post(), UserError); // refused by the handler: still inserting
    EXPECT_EQ(ds.state(), DsState::Insert);
    ds.setValue("den", "Tona");
    ds.post();
    EXPECT_EQ(log, QStringList({"new", "change:pret", "change:um", "before", "change:den", "before", "after"}));
    EXPECT_EQ(db().scalar("select pret from um_test where um = 't'").asInt(), 9);
}

TEST_F(DatasetTest, ReadOnlyFieldsAndBrowseStateRefuseChanges) {
    Dataset ds;
    openDs(ds);
    EXPECT_THROW(ds.setValue("den", "x"), DatasetError); // not editing
    ds.setReadOnly("pret");
    ds.edit();
    EXPECT_THROW(ds.setValue("pret", 1), DatasetError);
}

TEST_F(DatasetTest, FilterHidesRowsAndFollowsEdits) {
    Dataset ds;
    openDs(ds);
    const int col = ds.fieldIndex("discontinued");
    ds.setFilter([col](const Dataset& d, int src) { return !d.sourceValue(src, col).asBool(); });
    EXPECT_EQ(ds.recordCount(), 3);
    ds.locate("um", "kg");
    ds.edit();
    ds.setValue("discontinued", true);
    ds.post();
    EXPECT_EQ(ds.recordCount(), 2); // retired row hidden at once
    ds.clearFilter();
    EXPECT_EQ(ds.recordCount(), 3);
}

TEST_F(DatasetTest, SqlCanBeReplacedKeepingParameters) {
    Dataset ds(&db(), "select * from um_test where um = :um");
    ds.setParam("um", "kg");
    ds.open();
    EXPECT_EQ(ds.asString("den"), "Kilogram");
    ds.setSql("select den || '!' as den from um_test where um = :um");
    ds.open();
    EXPECT_EQ(ds.asString("den"), "Kilogram!");
}

TEST_F(DatasetTest, MasterDetailFollowsTheMasterRow) {
    db().execScript(
        "create table det (um varchar(5), n int); insert into det values ('buc', 1), ('buc', 2), ('kg', 3)");
    Dataset master;
    openDs(master);
    Dataset detail(&db(), "select * from det where um = :um order by n");
    detail.setMaster(&master, {{"um", "um"}});
    master.first();
    EXPECT_EQ(detail.recordCount(), 2);
    master.next();
    EXPECT_EQ(detail.recordCount(), 1);
    EXPECT_EQ(detail.asInt("n"), 3);
    master.next();
    EXPECT_EQ(detail.recordCount(), 0);
}

TEST_F(DatasetTest, NavigationPostsPendingEdits) {
    Dataset ds;
    openDs(ds);
    ds.edit();
    ds.setValue("den", "Bucati");
    ds.next();
    EXPECT_EQ(ds.state(), DsState::Browse);
    EXPECT_EQ(db().scalar("select den from um_test where um = 'buc'").asString(), "Bucati");
    ds.last();
    EXPECT_EQ(ds.asString("um"), "l");
    ds.next();
    EXPECT_TRUE(ds.eof());
}

TEST(MemoryDataset, RowsLiveOnlyInTheProgram) {
    Dataset mem;
    mem.addField("cod", FieldType::Text);
    mem.addField("cant", FieldType::Decimal);
    mem.open();
    for (int i = 0; i < 3; ++i) {
        mem.append();
        mem.setValue("cod", QString("A%1").arg(i));
        mem.setValue("cant", "1.5"); // text converted to the field's type
        mem.post();
    }
    EXPECT_EQ(mem.recordCount(), 3);
    EXPECT_EQ(mem.value("cant").type(), FieldType::Decimal);
    EXPECT_TRUE(mem.locate("cod", "a1", true));
    mem.remove();
    EXPECT_EQ(mem.recordCount(), 2);
    DatasetModel model(&mem);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), "A2");
    // editing through the model edits the dataset
    model.setData(model.index(0, 1), "2.75");
    EXPECT_EQ(mem.state(), DsState::Edit);
    mem.post();
    EXPECT_EQ(mem.asDecimal("cant"), Decimal::parse("2.75"));
}

TEST_F(DatasetTest, StoredFunctionsWithNamedAndOutParameters) {
    db().execScript("create function f_out(pa int, pb text, out vsum int, inout vtext text) language plpgsql as "
                    "$$ begin vsum := pa * 2; vtext := pb || vtext; end $$;"
                    "create function f_ok(pok boolean) returns boolean language sql as $$ select pok $$;");
    StoredProc p(&db(), "f_out");
    p.set("pb", "ab").set("pa", 21).set("vtext", "cd");
    Result r = p.execute();
    EXPECT_EQ(r.value(0, "vsum").asInt(), 42);
    EXPECT_EQ(r.value(0, "vtext").asString(), "abcd");
    StoredProc ok(&db(), "f_ok");
    ok.set("pok", true);
    EXPECT_NO_THROW(ok.executeChecked());
    ok.set("pok", false);
    EXPECT_THROW(ok.executeChecked("Nu s-a putut"), DbError); // a false result is a failure
}

// A deleted row must stay deleted whatever filter is set or cleared later.
TEST_F(DatasetTest, DeletedRowsStayDeletedAfterFilterChanges) {
    Dataset ds;
    openDs(ds);
    Dataset mem;
    mem.addField("um", FieldType::Text);
    mem.loadRows({{Value("buc")}, {Value("kg")}, {Value("l")}});
    for (Dataset* d : {&ds, &mem}) {
        SCOPED_TRACE(d->isMemory() ? "memory" : "database");
        ASSERT_TRUE(d->locate("um", "kg"));
        d->remove();
        d->setFilter([](const Dataset&, int) { return true; });
        EXPECT_EQ(d->recordCount(), 2);
        d->clearFilter();
        EXPECT_EQ(d->recordCount(), 2);
        EXPECT_FALSE(d->locate("um", "kg"));
    }
}

// Refresh re-applies the filter; the current row and any model must follow.
TEST(MemoryDataset, RefreshWithAShrinkingFilterKeepsModelAndCursorConsistent) {
    Dataset mem;
    mem.addField("n", FieldType::Int);
    mem.loadRows({{Value(1)}, {Value(2)}, {Value(3)}});
    int limit = 3;
    mem.setFilter([&limit](const Dataset& d, int src) { return d.sourceValue(src, 0).asInt() <= limit; });
    DatasetModel model(&mem);
    int begins = 0, ends = 0;
    QObject::connect(&model, &QAbstractItemModel::modelAboutToBeReset, [&] { ++begins; });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++ends; });
    mem.last();
    limit = 1;
    mem.refresh();
    EXPECT_EQ(begins, ends);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(mem.recNo(), 0);
    EXPECT_EQ(mem.asInt("n"), 1);
}

// Rows handed over one at a time hold what loadRows would: every value, a
// missing one as null, a value of another kind as it came; the dataset is
// open on them and models follow. A loader dropped unfinished changes nothing.
TEST(MemoryDataset, RowsHandedOverOneAtATimeAreTheRowsLoadRowsWouldHold) {
    const std::vector<std::vector<Value>> rows{{Value("A"), Value(Decimal::parse(QStringLiteral("1.25"))), Value(7)},
                                               {Value("B"), Value(), Value(8)},
                                               {Value("C")},
                                               {Value("D"), Value("x"), Value(9)}};
    auto fields = [](Dataset& d) {
        d.addField("cod", FieldType::Text);
        d.addField("cant", FieldType::Decimal);
        d.addField("n", FieldType::Int);
    };
    Dataset whole, each;
    fields(whole);
    fields(each);
    whole.loadRows(rows);
    each.loadRows({{Value("old"), Value(), Value(1)}});
    DatasetModel model(&each);
    {
        Dataset::RowLoader dropped = each.beginRows();
        dropped.append(rows[0]);
    }
    EXPECT_EQ(each.recordCount(), 1);
    EXPECT_EQ(each.asString("cod"), "old");
    Dataset::RowLoader load = each.beginRows(rows.size());
    for (const std::vector<Value>& r : rows) load.append(r);
    EXPECT_EQ(load.rowCount(), 4);
    load.finish();
    EXPECT_THROW(load.append(rows[0]), DatasetError);
    EXPECT_THROW(load.finish(), DatasetError);
    ASSERT_EQ(each.state(), DsState::Browse);
    ASSERT_EQ(each.recordCount(), whole.recordCount());
    EXPECT_EQ(model.rowCount(), 4);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE(QStringLiteral("row %1 column %2").arg(r).arg(c).toStdString());
            EXPECT_EQ(each.sourceValue(r, c).isNull(), whole.sourceValue(r, c).isNull());
            EXPECT_EQ(each.sourceValue(r, c).asString(), whole.sourceValue(r, c).asString());
        }
    EXPECT_TRUE(each.sourceValue(2, 1).isNull());
    EXPECT_TRUE(each.sourceValue(2, 2).isNull());
    EXPECT_EQ(each.sourceValue(0, 1).asDecimal().toString(), "1.25");
    EXPECT_EQ(each.sourceValue(3, 1).asString(), "x");
    // a database dataset takes no rows this way
    Connection c("x");
    Dataset db(&c, "select 1");
    EXPECT_THROW(db.beginRows(), DatasetError);
}

class MasterDetailTest : public DatasetTest {
protected:
    void SetUp() override {
        DatasetTest::SetUp();
        db().execScript("create table det (um varchar(5), n int check (n < 100), primary key (um, n));"
                        "insert into det values ('buc', 1), ('buc', 2), ('kg', 3)");
        openDs(master);
        detail.setConnection(&db());
        detail.setSql("select * from det where um = :um order by n");
        detail.setUpdateTable("det", {"um", "n"});
        detail.setMaster(&master, {{"um", "um"}});
    }
    Dataset master, detail;
};

// Moving the master writes a pending detail edit instead of dropping it; a
// refused write keeps the master where it was and the edit in place. Every
// way of moving the master does so, "no row" (a grid that draws none of the
// master's rows as current) included.
TEST_F(MasterDetailTest, MasterMovePostsThePendingDetailEdit) {
    struct Move {
        const char* name;
        const char* from; // the master's row when the detail is edited
        std::function<void(Dataset&)> move;
        const char* to; // the master's row after the move; "" for none
    };
    const std::vector<Move> moves = {
        {"next", "buc", [](Dataset& m) { m.next(); }, "kg"},
        {"prior", "kg", [](Dataset& m) { m.prior(); }, "buc"},
        {"first", "kg", [](Dataset& m) { m.first(); }, "buc"},
        {"last", "buc", [](Dataset& m) { m.last(); }, "l"},
        {"moveTo a row", "buc", [](Dataset& m) { m.moveTo(2); }, "l"},
        {"locate", "buc", [](Dataset& m) { ASSERT_TRUE(m.locate("um", "kg")); }, "kg"},
        {"moveTo no row", "buc", [](Dataset& m) { m.moveTo(-1); }, ""},
    };
    auto masterRow = [&] { return master.recNo() >= 0 ? master.asString("um") : QString(); };
    for (const Move& mv : moves) {
        SCOPED_TRACE(mv.name);
        db().execScript("delete from det; insert into det values ('buc', 1), ('buc', 2), ('kg', 3)");
        ASSERT_TRUE(master.locate("um", mv.from));
        if (detail.isActive())
            detail.refresh();
        else
            detail.open();
        // a refused write: the master stays, the edit stays pending
        detail.edit();
        detail.setValue("n", 500); // refused by the check constraint
        EXPECT_THROW(mv.move(master), DbError);
        EXPECT_EQ(masterRow(), mv.from);
        EXPECT_EQ(detail.state(), DsState::Edit);
        EXPECT_EQ(detail.asInt("n"), 500);
        // an accepted one is written before the master moves
        detail.setValue("n", 10);
        mv.move(master);
        EXPECT_EQ(masterRow(), mv.to);
        EXPECT_EQ(detail.state(), DsState::Browse);
        const int first = QString::fromLatin1(mv.from) == "buc" ? 1 : 3;
        EXPECT_EQ(db().scalar("select string_agg(n::text, ',' order by n) from det where um = :um",
                              {{"um", Value(QString::fromLatin1(mv.from))}})
                      .asString(),
                  first == 1 ? "2,10" : "10");
        EXPECT_EQ(db().scalar("select count(*) from det where n = :n", {{"n", Value(first)}}).asInt(), 0);
    }
}

// A master row inserted and posted gets its key from the database; the
// detail must then follow that key, not the empty key of the new row.
TEST_F(DatasetTest, DetailFollowsTheKeyOfAPostedNewMasterRow) {
    db().execScript("create table det2 (id_um bigint, n int); insert into det2 values (1, 7)");
    Dataset master;
    openDs(master);
    Dataset detail(&db(), "select * from det2 where id_um = :id");
    detail.setMaster(&master, {{"id", "id"}});
    master.append();
    master.setValue("um", "m");
    master.setValue("den", "Metru");
    EXPECT_TRUE(detail.param("id").isNull());
    master.post();
    ASSERT_FALSE(master.value("id").isNull());
    EXPECT_EQ(detail.param("id"), master.value("id"));
    EXPECT_TRUE(detail.isActive());
}

// Editing through the item model never lets an exception escape into Qt's
// event loop: the error is shown and the edit is refused.
TEST(MemoryDataset, ModelEditErrorsAreShownNotThrown) {
    qir::test::FakeDialogs dialogs;
    Dataset mem;
    mem.addField("cod", FieldType::Text);
    mem.addField("cant", FieldType::Decimal);
    mem.loadRows({{Value("A"), Value(Decimal(1))}});
    mem.setReadOnly("cod");
    DatasetModel model(&mem);
    bool ok = true;
    EXPECT_NO_THROW(ok = model.setData(model.index(0, 0), "B"));
    EXPECT_FALSE(ok);
    EXPECT_NO_THROW(ok = model.setData(model.index(0, 1), "not a number"));
    EXPECT_FALSE(ok);
    EXPECT_EQ(dialogs.errors.size(), 2);
    EXPECT_EQ(mem.asString("cod"), "A");
}

TEST_F(DatasetTest, NextAfterAPostThatLeavesTheFilterVisitsEveryRow) {
    Dataset ds;
    openDs(ds);
    const int col = ds.fieldIndex("discontinued");
    ds.setFilter([col](const Dataset& d, int src) { return !d.sourceValue(src, col).asBool(); });
    ds.first(); // buc
    ds.edit();
    ds.setValue("discontinued", true);
    ds.next(); // posts: "buc" leaves the filter; the next row is "kg", not "l"
    EXPECT_EQ(ds.asString("um"), "kg");
    EXPECT_FALSE(ds.eof());
    ds.next();
    EXPECT_EQ(ds.asString("um"), "l");
}

TEST(DatasetModelEdit, DecimalsAreEditedAsExactText) {
    Dataset mem;
    mem.addField("pret", FieldType::Decimal);
    mem.open();
    mem.append();
    mem.setValue("pret", Decimal::parse("1234567890123.123457"));
    mem.post();
    DatasetModel model(&mem);
    const QVariant edit = model.data(model.index(0, 0), Qt::EditRole);
    EXPECT_EQ(edit.toString(), "1234567890123.123457");
    model.setData(model.index(0, 0), edit);
    mem.post();
    EXPECT_EQ(mem.asDecimal("pret").toString(), "1234567890123.123457");
}

// Faults that a green suite used to let through.
TEST_F(DatasetTest, PostingAnEditOfARowAnotherSessionDeletedFails) {
    Dataset ds;
    openDs(ds);
    ASSERT_TRUE(ds.locate("um", "kg"));
    ds.edit();
    ds.setValue("den", "Kilograme");
    newConnection()->execCommand("delete from um_test where um = 'kg'");
    EXPECT_ANY_THROW(ds.post());
    EXPECT_TRUE(ds.isEditing()); // the operator's values are not lost
    EXPECT_EQ(db().scalar("select count(*) from um_test where um = 'kg'").asInt(), 0);
}

TEST_F(DatasetTest, DeletingWhileInEditCancelsTheEditFirst) {
    Dataset ds;
    openDs(ds);
    ASSERT_TRUE(ds.locate("um", "buc"));
    ds.edit();
    ds.setValue("den", "PENDING");
    ds.remove();
    EXPECT_EQ(ds.state(), DsState::Browse);
    EXPECT_EQ(db().scalar("select count(*) from um_test where um = 'buc'").asInt(), 0);
    // the pending values never reach the row that is now current
    EXPECT_NE(ds.asString("den"), "PENDING");
    ds.edit();
    ds.post();
    EXPECT_EQ(db().scalar("select count(*) from um_test where den = 'PENDING'").asInt(), 0);
}

TEST_F(DatasetTest, ClosingAMasterClosesItsDetail) {
    db().execScript("create table det (um varchar(5), n int); insert into det values ('buc', 1), ('kg', 3)");
    Dataset master;
    openDs(master);
    Dataset detail(&db(), "select * from det where um = :um order by n");
    detail.setMaster(&master, {{"um", "um"}});
    master.first();
    ASSERT_TRUE(detail.isActive());
    master.close();
    EXPECT_FALSE(detail.isActive());
}

TEST_F(DatasetTest, WhileARowIsInEditTheOtherRowsReadTheirOwnValues) {
    Dataset ds;
    openDs(ds);
    ASSERT_TRUE(ds.locate("um", "kg"));
    ds.edit();
    ds.setValue("den", "Schimbat");
    ds.setValue("pret", Decimal::parse("9.5"));
    const int cur = ds.recNo();
    for (int r = 0; r < ds.recordCount(); ++r) {
        if (r == cur) continue;
        EXPECT_NE(ds.valueAt(r, "den").asString(), "Schimbat") << r;
        EXPECT_NE(ds.valueAt(r, "pret").asDecimal(), Decimal::parse("9.5")) << r;
    }
    EXPECT_EQ(ds.valueAt(0, "den").asString(), "Bucata");
    EXPECT_EQ(ds.valueAt(2, "den").asString(), "Litru");
    EXPECT_EQ(ds.valueAt(cur, "den").asString(), "Schimbat");
}

TEST(MemoryDataset, LocatingANullWithNoMatchLeavesTheCursor) {
    Dataset ds;
    ds.addField("cod", FieldType::Text);
    ds.addField("n", FieldType::Int);
    ds.loadRows({{Value("a"), Value(1)}, {Value("b"), Value(2)}, {Value("c"), Value(3)}});
    ds.moveTo(1);
    EXPECT_FALSE(ds.locate("n", Value()));
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_FALSE(ds.locate(QStringList{"cod", "n"}, QList<Value>{Value("c"), Value()}));
    EXPECT_EQ(ds.recNo(), 1);
    // a null that is there is found
    ds.loadRows({{Value("a"), Value(1)}, {Value("b"), Value()}, {Value("c"), Value(3)}});
    ds.moveTo(2);
    EXPECT_TRUE(ds.locate("n", Value()));
    EXPECT_EQ(ds.recNo(), 1);
}

TEST(DatasetEvents, EverySubscriberRunsInOrderAndAThrowStopsTheRest) {
    Dataset ds; // memory dataset
    ds.addField("cod", FieldType::Text);
    ds.open();
    QStringList log;
    ds.beforePost += [&](Dataset&) { log << "familie"; }; // the family base's handler
    const auto id = ds.beforePost.subscribe([&](Dataset&) { log << "fereastra"; });
    ds.beforePost += [&](Dataset& d) {
        log << "verificare";
        if (d.asString("cod").isEmpty()) throw UserError("Completati codul");
    };
    ds.afterPost += [&](Dataset&) { log << "dupa"; };
    EXPECT_EQ(ds.beforePost.subscriberCount(), 3);

    ds.append();
    EXPECT_THROW(ds.post(), UserError);
    EXPECT_EQ(log, QStringList({"familie", "fereastra", "verificare"}));
    EXPECT_EQ(ds.state(), DsState::Insert);

    log.clear();
    ds.beforePost.unsubscribe(id);
    ds.setValue("cod", "A");
    ds.post();
    EXPECT_EQ(log, QStringList({"familie", "verificare", "dupa"}));
    EXPECT_EQ(ds.recordCount(), 1);
}

// Two operators on the same rows, each through a session of their own.
class TwoOperatorsTest : public DatasetTest {
protected:
    void SetUp() override {
        DatasetTest::SetUp();
        other = newConnection();
        openDs(mine);
        theirs.setConnection(other.get());
        theirs.setSql("select * from um_test order by um");
        theirs.setUpdateTable("um_test", {"um"});
        theirs.open();
        ASSERT_TRUE(mine.locate("um", "kg"));
        ASSERT_TRUE(theirs.locate("um", "kg"));
    }
    QString row(const QString& um) {
        return db().scalar("select den || '|' || pret from um_test where um = '" + um + "'").asString();
    }
    std::unique_ptr<Connection> other;
    Dataset mine, theirs;
    test::FakeDialogs dlg;
};

// The second change of a field the first operator changed meanwhile is
// refused with a message; nothing of it is written and the edit is kept.
TEST_F(TwoOperatorsTest, AChangeOfAFieldChangedMeanwhileIsRefusedAndTold) {
    theirs.edit();
    theirs.setValue("den", "Kilogram net");
    theirs.post();
    mine.edit();
    mine.setValue("den", "Kg");
    mine.setValue("pret", Decimal::parse("7")); // a field they did not touch goes with it: not written either
    EXPECT_FALSE(runGuarded([&] { mine.post(); }));
    EXPECT_EQ(dlg.errors, QStringList{"Inregistrarea a fost modificata de alt operator. Reincarcati datele."});
    EXPECT_EQ(row("kg"), "Kilogram net|2.250000");
    EXPECT_EQ(mine.state(), DsState::Edit);
    EXPECT_EQ(mine.asString("den"), "Kg");
    // after a reload the change goes through
    mine.cancel();
    mine.refresh();
    EXPECT_EQ(mine.asString("den"), "Kilogram net");
    mine.edit();
    mine.setValue("den", "Kg");
    mine.post();
    EXPECT_EQ(row("kg"), "Kg|2.250000");

    // a row deleted meanwhile is told as such
    dlg.errors.clear();
    ASSERT_TRUE(theirs.locate("um", "buc"));
    ASSERT_TRUE(mine.locate("um", "buc"));
    theirs.remove();
    mine.edit();
    mine.setValue("den", "Bucati");
    EXPECT_THROW(mine.post(), RecordChangedError);
    EXPECT_FALSE(runGuarded([&] { mine.post(); }));
    EXPECT_EQ(dlg.errors, QStringList{"Inregistrarea a fost stearsa de alt operator. Reincarcati datele."});
}

// Changes of different fields of the same row merge, and the row read back
// shows both; a trigger that stamps the row on every update does not count
// as a change of the fields the operator edits.
TEST_F(TwoOperatorsTest, ChangesOfDifferentFieldsMergeAndTriggerStampsDoNotConflict) {
    db().execScript(
        "create function um_test_stamp() returns trigger language plpgsql as $$ "
        "begin new.data_ins := clock_timestamp(); return new; end $$;"
        "create trigger um_test_stamp before update on um_test for each row execute function um_test_stamp();");
    theirs.edit();
    theirs.setValue("pret", Decimal::parse("3.5"));
    theirs.post();
    mine.edit();
    mine.setValue("den", "Kilograme");
    mine.post();
    EXPECT_EQ(row("kg"), "Kilograme|3.500000");
    EXPECT_EQ(mine.asDecimal("pret"), Decimal::parse("3.5")); // read back
    // each edits again from the row they last wrote or read
    theirs.edit();
    theirs.setValue("discontinued", true);
    theirs.post();
    mine.edit();
    mine.setValue("pret", Decimal::parse("4"));
    mine.post();
    mine.edit();
    mine.setValue("pret", Decimal::parse("4.5"));
    mine.post();
    EXPECT_EQ(row("kg"), "Kilograme|4.500000");
    EXPECT_TRUE(db().scalar("select discontinued from um_test where um = 'kg'").asBool());
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
}

// The check compares each changed column with the value the server sent,
// in the column's own type: no false conflict for values the program holds
// less exactly (microseconds, single precision, padded characters, json
// that has no equality).
TEST_F(DatasetTest, EditingValuesHeldLessExactlyThanStoredIsNoConflict) {
    db().execScript(
        "create table exact_test (id int primary key, t timestamp, r real, c char(6), j json, n numeric(20,6), "
        "  d double precision);"
        "insert into exact_test values (1, '2026-12-13 10:11:12.123456', 0.1, 'ab', '{\"a\": 1}', 1.1, 0.3)");
    struct Case {
        const char* field;
        Value next;
        const char* stored;
    };
    const Case cases[] = {
        {"t", Value(QDateTime(QDate(2026, 12, 20), QTime(8, 0))), "2026-12-20 08:00:00"},
        {"r", Value(0.3), "0.3"},
        {"c", Value("xy"), "xy"},
        {"j", Value("{\"b\": 2}"), "{\"b\": 2}"},
        {"n", Value(Decimal::parse("2.5")), "2.500000"},
        {"d", Value(0.7), "0.7"},
    };
    Dataset ds(&db(), "select * from exact_test");
    ds.setUpdateTable("exact_test", {"id"});
    ds.open();
    auto stored = [&](const char* field) {
        return db()
            .scalar(QStringLiteral("select %1::text from exact_test").arg(QString::fromLatin1(field)))
            .asString();
    };
    for (const Case& c : cases) {
        // as read from the query
        ds.refresh();
        ds.edit();
        ds.setValue(c.field, c.next);
        EXPECT_NO_THROW(ds.post()) << c.field;
        EXPECT_EQ(stored(c.field), QString::fromUtf8(c.stored)) << c.field;
        // as read back by the update
        ds.edit();
        ds.setValue(c.field, Value());
        EXPECT_NO_THROW(ds.post()) << c.field;
        EXPECT_EQ(stored(c.field), QString()) << c.field;
    }
}

// A memory dataset loaded from a query row by row holds the values a
// database-backed dataset shows for every cell; a query of no rows gives
// its fields; a failing query or a failure while loading leaves the session
// usable.
TEST_F(DatasetTest, LoadFromQueryPacksEveryRowAsTheDatabaseShowsIt) {
    const QString q = QStringLiteral(
        "select g as nr, case when g % 3 = 0 then null else 'Țiglă ' || g end as den, "
        "(g * 1.25)::numeric(18,3) as pret, g % 2 = 0 as flag, date '2026-01-01' + g as zi, "
        "timestamp '2026-01-01 10:00' + g * interval '90 minutes' as moment, g::bigint * 10000000000 as mare, "
        "g / 7.0::float8 as real from generate_series(1, 50) g order by g");
    Dataset db(&DbTest::db(), q);
    db.open();
    Dataset mem;
    mem.loadFromQuery(&DbTest::db(), q);
    ASSERT_TRUE(mem.isActive());
    ASSERT_EQ(mem.recordCount(), 50);
    ASSERT_EQ(mem.fieldCount(), db.fieldCount());
    for (int c = 0; c < db.fieldCount(); ++c) {
        EXPECT_EQ(mem.fieldDef(c).name, db.fieldDef(c).name);
        EXPECT_EQ(mem.fieldDef(c).type, db.fieldDef(c).type);
    }
    for (int r = 0; r < 50; ++r)
        for (int c = 0; c < db.fieldCount(); ++c) EXPECT_EQ(mem.valueAt(r, c), db.valueAt(r, c)) << r << " " << c;
    // no rows: the fields, open and empty
    Dataset none;
    none.loadFromQuery(&DbTest::db(), "select 1 as a, 'x'::text as b where false");
    EXPECT_TRUE(none.isActive());
    EXPECT_EQ(none.recordCount(), 0);
    EXPECT_EQ(none.fieldNames(), (QStringList{"a", "b"}));
    // a failing query, then a failure while the rows are read
    Dataset bad;
    EXPECT_THROW(bad.loadFromQuery(&DbTest::db(), "select 1/0 as x from generate_series(1, 3)"), DbError);
    EXPECT_EQ(DbTest::db().scalar("select 42").asInt(), 42);
    int seen = 0;
    EXPECT_THROW(DbTest::db().execRows("select g from generate_series(1, 1000) g", {},
                                       [&](const Result& row) {
                                           if (row.rowCount() && ++seen == 3) throw std::runtime_error("stop");
                                       }),
                 std::runtime_error);
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(DbTest::db().scalar("select 43").asInt(), 43);
}

// A written row is announced to the subscribers of the change notice (table,
// kind, writer); a failed write, a cancel or a memory dataset announce nothing.
TEST_F(DatasetTest, WrittenRowsAreAnnouncedByTheChangeNotice) {
    struct Heard {
        QString table;
        TableChange::Kind kind;
        const Dataset* source;
    };
    std::vector<Heard> heard;
    const ChangeNotice::Id id = ChangeNotice::subscribe([&](const TableChange& c) {
        heard.push_back({c.table, c.kind, c.source});
    });
    struct Unsubscribe {
        ChangeNotice::Id id;
        ~Unsubscribe() { ChangeNotice::unsubscribe(id); }
    } unsubscribe{id};

    Dataset ds;
    openDs(ds);
    ds.append();
    ds.setValue("um", "m");
    ds.setValue("den", "Metru");
    ds.post();
    ASSERT_TRUE(ds.locate("um", "kg"));
    ds.edit();
    ds.setValue("den", "Kilogram net");
    ds.cancel();
    ds.edit();
    ds.setValue("den", Value()); // not null: refused
    EXPECT_THROW(ds.post(), DbError);
    ds.cancel();
    ds.remove();

    Dataset mem;
    mem.addField("cod", FieldType::Text);
    mem.open();
    mem.append();
    mem.setValue("cod", "A");
    mem.post();
    mem.remove();

    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].table, "um_test");
    EXPECT_EQ(heard[0].kind, TableChange::Kind::Posted);
    EXPECT_EQ(heard[0].source, &ds);
    EXPECT_EQ(heard[1].table, "um_test");
    EXPECT_EQ(heard[1].kind, TableChange::Kind::Deleted);
    EXPECT_EQ(heard[1].source, &ds);

    ChangeNotice::unsubscribe(id);
    ds.append();
    ds.setValue("um", "t");
    ds.setValue("den", "Tona");
    ds.post();
    EXPECT_EQ(heard.size(), 2u) << "an unsubscribed handler hears nothing";
}
