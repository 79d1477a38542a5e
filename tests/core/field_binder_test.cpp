// A data-entry card's editors over a table row: what the operator empties is
// stored as null (never as an empty text), what the operator types is stored
// as typed.
#include "core/Dataset.h"
#include "core/Dialogs.h"
#include "core/FieldBinder.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "support/FakeDialogs.h"
#include "support/TypingSteps.h"
#include "support/TestDb.h"
#include <QApplication>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace qir;
using qir::test::DbTest;

namespace {

// The operator's gesture: select everything in the box and press Backspace.
void emptyByKeyboard(QLineEdit& e) {
    e.setFocus();
    e.selectAll();
    QKeyEvent bs(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(&e, &bs);
}

void typeText(QLineEdit& e, const QString& text) {
    e.setFocus();
    e.selectAll();
    for (const QChar ch : text) {
        QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(&e, &k);
    }
}

} // namespace

class FieldBinderTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        db().execScript("create table card_test (cod varchar(5) primary key, den varchar(50), obs text);"
                        "insert into card_test values ('A', 'Denumire', 'Observatii');");
        ds.setConnection(&db());
        ds.setSql("select * from card_test order by cod");
        ds.setUpdateTable("card_test", {"cod"});
        ds.open();
    }
    test::FakeDialogs dlg;
    Dataset ds;
};

TEST_F(FieldBinderTest, EmptiedFieldsAreStoredAsNullTypedOnesAsTyped) {
    QLineEdit den;
    QPlainTextEdit obs;
    FieldBinder binder(&ds);
    binder.bind(&den, "den");
    binder.bind(&obs, "obs");
    ASSERT_EQ(den.text(), "Denumire");
    ASSERT_EQ(obs.toPlainText(), "Observatii");

    emptyByKeyboard(den);
    obs.clear();
    ASSERT_TRUE(ds.isEditing());
    EXPECT_TRUE(ds.value("den").isNull());
    EXPECT_TRUE(ds.value("obs").isNull());
    ds.post();
    EXPECT_EQ(db().scalar("select count(*) from card_test where cod = 'A' and den is null and obs is null").asInt(), 1);
    EXPECT_TRUE(dlg.errors.isEmpty());

    typeText(den, "Nou");
    ds.post();
    EXPECT_EQ(db().scalar("select den from card_test where cod = 'A'").asString(), "Nou");
    EXPECT_EQ(den.text(), "Nou");
}

// The first key typed while the row is in browse puts the dataset in edit,
// which shows the row again: the box typed in keeps its text and cursor, so
// the characters are stored in the order typed, wherever the cursor was.
TEST_F(FieldBinderTest, KeysTypedInBrowseAreStoredInTheOrderTyped) {
    struct Case {
        const char* field;
        bool memo;
        const char* before; // stored before typing (null: none)
        int cursor; // where the operator clicks (-1: end)
        const char* keys;
        const char* stored;
    };
    const Case cases[] = {
        {"obs", true, nullptr, -1, "xyz", "xyz"},
        {"obs", true, "Observatii", -1, " jos", "Observatii jos"},
        {"obs", true, "Observatii", 3, "XY", "ObsXYervatii"},
        {"den", false, "Denumire", 3, "XY", "DenXYumire"},
        {"den", false, nullptr, -1, "jos", "jos"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- " + c.keys);
        if (ds.isEditing()) ds.cancel();
        db().exec(QStringLiteral("update card_test set %1 = %2 where cod = 'A'")
                      .arg(QString::fromLatin1(c.field), c.before
                                                             ? QStringLiteral("'%1'").arg(QString::fromLatin1(c.before))
                                                             : QStringLiteral("null")));
        ds.refresh();
        ASSERT_FALSE(ds.isEditing());
        QLineEdit line;
        QPlainTextEdit memo;
        QWidget* box = c.memo ? static_cast<QWidget*>(&memo) : &line;
        FieldBinder binder(&ds);
        binder.bind(box, QString::fromLatin1(c.field));
        if (c.memo) {
            QTextCursor cur = memo.textCursor();
            cur.setPosition(c.cursor < 0 ? memo.toPlainText().size() : c.cursor);
            memo.setTextCursor(cur);
        } else {
            line.setCursorPosition(c.cursor < 0 ? line.text().size() : c.cursor);
        }
        QTest::keyClicks(box, QString::fromLatin1(c.keys));
        ASSERT_TRUE(ds.isEditing());
        EXPECT_EQ(c.memo ? memo.toPlainText() : line.text(), QString::fromLatin1(c.stored));
        ds.post();
        EXPECT_EQ(
            db().scalar(QStringLiteral("select %1 from card_test where cod = 'A'").arg(QString::fromLatin1(c.field)))
                .asString(),
            QString::fromLatin1(c.stored));
    }
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join('\n').toStdString();
}

// A date typed into a plain box is read when the operator leaves the box, in
// the operator's format; half a date is never read, an unreadable one is
// refused with a message, the stored date stays and the typed text is kept
// in the box for correction.
class FieldBinderDateTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        db().execScript("create table card_date (cod varchar(5) primary key, zi date, clipa timestamp);"
                        "insert into card_date values ('A', '2026-12-13', '2026-12-13 08:30:15');");
        ds.setConnection(&db());
        ds.setSql("select * from card_date order by cod");
        ds.setUpdateTable("card_date", {"cod"});
        ds.open();
    }
    void leave(QLineEdit& e) { emit e.editingFinished(); }
    test::FakeDialogs dlg;
    Dataset ds;
};

TEST_F(FieldBinderDateTest, DatesShowAndAreReadAsDdMmYyyyWhenTheBoxIsLeft) {
    QLineEdit zi, clipa;
    FieldBinder binder(&ds);
    binder.bind(&zi, "zi");
    binder.bind(&clipa, "clipa");
    EXPECT_EQ(zi.text(), "13.12.2026");
    EXPECT_EQ(clipa.text(), "13.12.2026 08:30:15");

    typeText(zi, "20.12.2026");
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join('\n').toStdString(); // nothing read mid-typing
    leave(zi);
    ASSERT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join('\n').toStdString();
    ds.post();
    EXPECT_EQ(db().scalar("select zi::text from card_date where cod = 'A'").asString(), "2026-12-20");
    EXPECT_EQ(zi.text(), "20.12.2026");

    typeText(zi, "31.02.2026");
    leave(zi);
    ASSERT_EQ(dlg.errors.size(), 1);
    EXPECT_TRUE(dlg.firstError().contains("31.02.2026")) << dlg.firstError().toStdString();
    // the typed text stays in the box for correction; the stored date is unchanged
    EXPECT_EQ(zi.text(), "31.02.2026");
    EXPECT_EQ(ds.value("zi").asDate(), QDate(2026, 12, 20));
    // corrected in the box and left again: read
    typeText(zi, "28.02.2026");
    leave(zi);
    EXPECT_EQ(dlg.errors.size(), 1);
    ds.post();
    EXPECT_EQ(db().scalar("select zi::text from card_date where cod = 'A'").asString(), "2026-02-28");
    EXPECT_EQ(zi.text(), "28.02.2026");
}

// A yes/no column in a plain box reads "Da" / "Nu", is read when the box is
// left, and anything else is refused with the stored value kept.
TEST_F(FieldBinderDateTest, YesNoColumnsReadDaAndNu) {
    db().execScript("alter table card_date add column da_nu_activ boolean; update card_date set da_nu_activ = true;");
    ds.close();
    ds.open();
    QLineEdit activ;
    FieldBinder binder(&ds);
    binder.bind(&activ, "da_nu_activ");
    EXPECT_EQ(activ.text(), "Da");

    typeText(activ, "Nu");
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join('\n').toStdString(); // "N" is not read
    leave(activ);
    ds.post();
    EXPECT_EQ(db().scalar("select da_nu_activ::text from card_date").asString(), "false");
    EXPECT_EQ(activ.text(), "Nu");

    typeText(activ, "poate");
    leave(activ);
    ASSERT_EQ(dlg.errors.size(), 1);
    EXPECT_TRUE(dlg.firstError().contains("Da sau Nu")) << dlg.firstError().toStdString();
    EXPECT_EQ(activ.text(), "Nu");
    if (ds.isEditing()) ds.post();
    EXPECT_EQ(db().scalar("select da_nu_activ::text from card_date").asString(), "false");
}

// A number typed with more decimals than its column keeps is refused with a
// text naming the field (the database would store it rounded, here as 0),
// in a box when it is left and in a grid cell; one that fits is stored as
// typed.
TEST_F(FieldBinderTest, MoreDecimalsThanTheColumnKeepsAreRefused) {
    db().execScript("alter table card_test add column cant numeric(20,6); update card_test set cant = 2;");
    ds.close();
    ds.open();
    QLineEdit box;
    FieldBinder binder(&ds);
    binder.bind(&box, "cant");
    const QString shown = box.text();
    test::typeOver(box, "0,0000001");
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join('\n').toStdString(); // nothing read while typing
    test::leaveBox(box);
    ASSERT_EQ(dlg.errors.size(), 1);
    EXPECT_TRUE(dlg.errorAt(0).startsWith("Cantitate: se pastreaza cel mult 6 zecimale")) << dlg.errorAt(0).toStdString();
    EXPECT_TRUE(dlg.errorAt(0).contains("0,0000001")) << dlg.errorAt(0).toStdString();
    EXPECT_EQ(box.text(), "0,0000001"); // kept for correction
    EXPECT_THROW(ds.post(), UserError); // nor posted
    ds.cancel();
    EXPECT_EQ(db().scalar("select cant::text from card_test").asString(), "2.000000");
    EXPECT_EQ(box.text(), shown);
    dlg.errors.clear();

    test::typeOver(box, "1,25");
    ds.post();
    EXPECT_EQ(db().scalar("select cant::text from card_test").asString(), "1.250000");
    EXPECT_TRUE(dlg.errors.isEmpty());

    // the same in a grid cell, with the column's caption
    grid::GridWidget g;
    g.setDataset(&ds, false);
    g.grid().addColumn("cant", "Cantitate");
    emit g.grid().columnsChanged();
    g.show();
    const QModelIndex idx = g.model().indexOfDataRow(0, g.model().modelColumn(g.grid().columnIndex("cant")));
    g.view()->setCurrentIndex(idx);
    g.view()->edit(idx);
    auto* cell = qobject_cast<QLineEdit*>(g.view()->indexWidget(idx));
    ASSERT_NE(cell, nullptr);
    cell->selectAll();
    QTest::keyClicks(cell, "0,0000001");
    g.commitEditor();
    ASSERT_EQ(dlg.errors.size(), 1);
    EXPECT_TRUE(dlg.errorAt(0).startsWith("Cantitate: se pastreaza cel mult 6 zecimale")) << dlg.errorAt(0).toStdString();
    if (ds.isEditing()) ds.post();
    EXPECT_EQ(db().scalar("select cant::text from card_test").asString(), "1.250000");
}

// Numbers and dates typed key by key into a card's boxes: nothing is stored
// or refused while the number is half typed ("-", "1,", "-0,"); the whole
// text is read when the box is left, or by the post when it is not left;
// a text that is no number (or no date) is refused there, naming the field
// by its label, the typed text kept in the box and the stored value kept.
class FieldBinderTypingTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        db().execScript("create table card_num (cod varchar(5) primary key, zile integer, ordin bigint, "
                        "limita numeric(18,4), coef double precision, zi date);"
                        "insert into card_num values ('A', 45, 7, 10, 1.5, '2026-12-13');");
        ds.setConnection(&db());
        ds.setSql("select * from card_num order by cod");
        ds.setUpdateTable("card_num", {"cod"});
        ds.open();
    }
    QString stored(const QString& field) {
        return db().scalar(QStringLiteral("select coalesce(%1::text, 'null') from card_num").arg(field)).asString();
    }
    test::FakeDialogs dlg;
    Dataset ds;
};

TEST_F(FieldBinderTypingTest, TypedKeysAreReadWholeWhenTheBoxIsLeftOrTheRowPosted) {
    enum class Then { Leave, Post };
    struct Case {
        const char* field;
        const char* keys;
        Then then;
        const char* stored; // the column as the table keeps it afterwards
        const char* refusal; // part of the refusal's text; null: none
    };
    const Case cases[] = {
        // integers
        {"zile", "-5", Then::Leave, "-5", nullptr},
        {"zile", "-5", Then::Post, "-5", nullptr},
        {"zile", "105", Then::Leave, "105", nullptr},
        {"zile", " 12 ", Then::Post, "12", nullptr},
        {"zile", "+3", Then::Leave, "3", nullptr},
        {"zile", "", Then::Leave, "null", nullptr},
        {"zile", "-", Then::Leave, "45", "Valoarea \"-\" din campul \"Zile scadenta\" nu este un numar intreg."},
        {"zile", "-", Then::Post, "45", "Valoarea \"-\" din campul \"Zile scadenta\" nu este un numar intreg."},
        {"zile", "1,5", Then::Leave, "45", "nu este un numar intreg"},
        {"zile", "3o", Then::Post, "45", "nu este un numar intreg"},
        {"zile", "99999999999", Then::Leave, "45", "este prea mare"},
        {"ordin", "99999999999", Then::Post, "99999999999", nullptr},
        // decimals: a comma or a dot; a comma with nothing after it is the whole number
        {"limita", "105", Then::Leave, "105.0000", nullptr},
        {"limita", "-5", Then::Post, "-5.0000", nullptr},
        {"limita", "2,5", Then::Leave, "2.5000", nullptr},
        {"limita", "2.75", Then::Post, "2.7500", nullptr},
        {"limita", "1,", Then::Leave, "1.0000", nullptr},
        {"limita", "-0,", Then::Post, "0.0000", nullptr},
        {"limita", ",5", Then::Leave, "0.5000", nullptr},
        {"limita", "", Then::Post, "null", nullptr},
        {"limita", ",", Then::Leave, "10.0000", "Valoarea \",\" din campul \"Limita\" nu este un numar."},
        {"limita", "-", Then::Post, "10.0000", "nu este un numar"},
        {"limita", "1,2,3", Then::Leave, "10.0000", "nu este un numar"},
        {"limita", "0,00001", Then::Post, "10.0000", "se pastreaza cel mult 4 zecimale"},
        {"coef", "-0,25", Then::Leave, "-0.25", nullptr},
        {"coef", "x", Then::Post, "1.5", "nu este un numar"},
        // dates
        {"zi", "20.12.2026", Then::Leave, "2026-12-20", nullptr},
        {"zi", "1.2.2027", Then::Post, "2027-02-01", nullptr},
        {"zi", "", Then::Leave, "null", nullptr},
        {"zi", "31.02.2026", Then::Leave, "2026-12-13", "Data \"31.02.2026\" din campul \"Zi\" nu poate fi citita"},
        {"zi", "20.12", Then::Post, "2026-12-13", "nu poate fi citita"},
    };
    for (const Case& c : cases) {
        const QString field = QString::fromLatin1(c.field), keys = QString::fromLatin1(c.keys);
        SCOPED_TRACE(std::string(c.field) + " <- \"" + c.keys + "\"" + (c.then == Then::Leave ? " left" : " posted"));
        db().execScript("update card_num set zile = 45, ordin = 7, limita = 10, coef = 1.5, zi = '2026-12-13'");
        ds.refresh();
        dlg.errors.clear();
        QWidget card;
        auto* form = new QFormLayout(&card);
        auto* box = new QLineEdit(&card);
        // the label beside the box names the field in the refusals
        form->addRow(field == "zile" ? QStringLiteral("Zile scadenta:") : QString(), box);
        FieldBinder binder(&ds);
        binder.bind(box, field);
        const Value before = ds.value(field);
        const QString shownBefore = box->text();

        // key by key: nothing read, nothing refused; the row is in edit from the first key
        box->setFocus();
        box->selectAll();
        if (keys.isEmpty()) QTest::keyClick(box, Qt::Key_Backspace);
        for (const QChar k : keys) {
            QTest::keyClicks(box, QString(k));
            ASSERT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join('\n').toStdString();
            ASSERT_TRUE(ds.isEditing());
            EXPECT_EQ(ds.value(field), before);
        }
        EXPECT_EQ(box->text(), keys);

        bool posted = false;
        if (c.then == Then::Leave) {
            test::leaveBox(*box);
            if (ds.isEditing() && dlg.errors.isEmpty()) {
                ds.post();
                posted = true;
            }
        } else {
            try {
                ds.post();
                posted = true;
            } catch (const UserError& e) {
                dlg.errors << e.text();
            }
        }
        if (c.refusal) {
            ASSERT_EQ(dlg.errors.size(), 1);
            EXPECT_TRUE(dlg.errorAt(0).contains(QString::fromLatin1(c.refusal))) << dlg.errorAt(0).toStdString();
            EXPECT_FALSE(posted);
            EXPECT_EQ(box->text(), keys); // kept for correction
            EXPECT_TRUE(ds.isEditing());
            EXPECT_THROW(ds.post(), UserError); // the post refuses it too
            ds.cancel(); // "RollBack": the stored value again
            EXPECT_EQ(box->text(), shownBefore);
        } else {
            EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join('\n').toStdString();
            EXPECT_TRUE(posted);
        }
        EXPECT_EQ(stored(field), QString::fromLatin1(c.stored));
    }
}
