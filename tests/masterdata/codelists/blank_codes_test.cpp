// Codes and names of the code lists as the operator types them: outer blanks
// are not kept (two codes, two articles or two partners cannot differ only by
// blanks), a code made of blanks is an empty code and is refused, by the
// database whoever writes it, and the refusal names the column as the list's
// header shows it, never as the table names it.
#include "core/Connection.h"
#include "core/DbErrorTexts.h"
#include "core/grid/OperatorHeaders.h"
#include "masterdata/accounts/FrmMoneda.h"
#include "masterdata/articles/ArticleCodeLists.h"
#include "masterdata/codelists/CodeLists.h"
#include "masterdata/company/CompanyCodeLists.h"
#include "masterdata/partners/FrmListePartener.h"
#include "masterdata/partners/FrmPartenerConditii.h"
#include "support/CodeListFixture.h"
#include "support/FakeDialogs.h"
#include "support/OperatorSteps.h"
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace qir;

namespace {

class BlankCodes : public test::CodeListDbTest {
protected:
    // The database's refusal of a statement; nullopt when it is accepted.
    std::optional<DbError> refusal(const QString& sql) {
        try {
            db().execCommand(sql);
            return std::nullopt;
        } catch (const DbError& e) {
            return e;
        }
    }
    QString one(const QString& sql) { return db().scalar(sql).asString(); }
    test::FakeDialogs dlg;
};

// The six lists: the table, its code column and its name column (if any).
struct List {
    const char* table;
    const char* code;
    const char* name;
};
const List kLists[] = {
    {"gr_partener", "gr_partener", "gr_partener_den"},
    {"grupa_articol", "grupa_articol", "den_grupa_articol"},
    {"moneda", "moneda", "den_moneda"},
    {"magazie", "magazie", "den_magazie"},
    {"um", "um", nullptr},
    {"comis_volum_vinz_client", "comis_volum_vinz_client", nullptr},
};

TEST_F(BlankCodes, TheDatabaseRefusesACodeOfBlanksAndKeepsCodesAndNamesWithoutOuterBlanks) {
    for (const List& l : kLists) {
        const QString t = QString::fromLatin1(l.table), code = QString::fromLatin1(l.code);
        SCOPED_TRACE(l.table);
        const int before = db().scalar(QStringLiteral("select count(*) from %1").arg(t)).asInt();
        for (const char* blank : {"", "   ", " \t "}) {
            const std::optional<DbError> e =
                refusal(QStringLiteral("insert into %1 (%2) values ('%3')").arg(t, code, QString::fromLatin1(blank)));
            ASSERT_TRUE(e.has_value()) << blank;
            EXPECT_EQ(e->sqlState(), "23502");
            EXPECT_EQ(e->column(), code);
            // the operator's text names the column in words, never by the table's name
            const QString text = DbErrorTexts::instance().operatorText(*e);
            EXPECT_TRUE(text.startsWith("Completati ")) << text.toStdString();
            EXPECT_FALSE(text.contains(code)) << text.toStdString();
        }
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from %1").arg(t)).asInt(), before);

        // stored without its outer blanks; the same code with blanks is the same code
        const QString name = l.name ? QStringLiteral(", %1").arg(QString::fromLatin1(l.name)) : QString();
        const QString nameValue = l.name ? QStringLiteral(", '  Nume cu spatii  '") : QString();
        db().execCommand(QStringLiteral("insert into %1 (%2%3) values (' Z9 '%4)").arg(t, code, name, nameValue));
        EXPECT_EQ(one(QStringLiteral("select count(*) from %1 where %2 = 'Z9'").arg(t, code)), "1");
        if (l.name)
            EXPECT_EQ(
                one(QStringLiteral("select %1 from %2 where %3 = 'Z9'").arg(QString::fromLatin1(l.name), t, code)),
                "Nume cu spatii");
        const std::optional<DbError> twice =
            refusal(QStringLiteral("insert into %1 (%2) values ('Z9  ')").arg(t, code));
        ASSERT_TRUE(twice.has_value());
        EXPECT_EQ(twice->sqlState(), "23505");
        // an update to blanks is refused as well, and leaves the row
        const std::optional<DbError> blanked =
            refusal(QStringLiteral("update %1 set %2 = '  ' where %2 = 'Z9'").arg(t, code));
        ASSERT_TRUE(blanked.has_value());
        EXPECT_EQ(blanked->sqlState(), "23502");
        EXPECT_EQ(one(QStringLiteral("select count(*) from %1 where %2 = 'Z9'").arg(t, code)), "1");
    }

    // articles and partners: the name without outer blanks, so that a second
    // one differing only by blanks is the same name
    db().execCommand("insert into articol (articol, um, cod_art) values ('  Articol cu spatii  ', 'BUC', ' A-1 ')");
    EXPECT_EQ(one("select cod_art from articol where articol = 'Articol cu spatii'"), "A-1");
    ASSERT_TRUE(refusal("insert into articol (articol, um) values ('Articol cu spatii ', 'BUC')").has_value());
    db().execCommand("insert into partener (partener) values (' Partener cu spatii ')");
    EXPECT_EQ(one("select count(*) from partener where partener = 'Partener cu spatii'"), "1");
    ASSERT_TRUE(refusal("insert into partener (partener) values ('Partener cu spatii')").has_value());
    EXPECT_EQ(one("select count(*) from articol where articol <> btrim(articol)"), "0");
    EXPECT_EQ(one("select count(*) from partener where partener <> btrim(partener)"), "0");
}

// Through each list's grid: a code typed as blanks, or an emptied code cell,
// is refused on Post with "Completati " and the code column's header; the
// row stays in edit and nothing is written. A code and a name typed with
// blanks around them come back from the post without them.
TEST_F(BlankCodes, EachListRefusesABlankCodeNamingItsHeaderAndShowsWhatWasStored) {
    struct Case {
        TCodeListWindow* w;
        const List* list;
        QString refusal; // empty: "Completati " + the code column's header + "!"
    };
    const QList<Case> cases = {
        {&form<TfrmGr_Partener>(), &kLists[0], {}},
        {&form<TfrmGrupa_articol>(), &kLists[1], {}},
        {&form<TfrmMoneda>(), &kLists[2], {}},
        {&form<TfrmMagazie>(), &kLists[3], {}},
        // the units' own text of an empty unit
        {&form<TfrmUm>(), &kLists[4], "Completati unitatea de masura!"},
        {&form<TfrmComis_volum_vinz_client>(), &kLists[5], {}},
    };
    const auto typeInCell = [](TCodeListWindow& w, const QString& field, const QString& keys) {
        grid::GridWidget& g = w.gridWidget();
        const QModelIndex idx = test::cellIndex(g, g.grid().focusedRow(), field);
        g.view()->scrollTo(idx);
        g.view()->setCurrentIndex(idx);
        g.view()->edit(idx);
        auto* cell = qobject_cast<QLineEdit*>(g.view()->indexWidget(idx));
        ASSERT_NE(cell, nullptr) << field.toStdString();
        cell->selectAll();
        if (keys.isEmpty())
            QTest::keyClick(cell, Qt::Key_Backspace);
        else
            QTest::keyClicks(cell, keys);
        g.commitEditor();
    };
    for (const Case& c : cases) {
        const QString t = QString::fromLatin1(c.list->table), code = QString::fromLatin1(c.list->code);
        SCOPED_TRACE(c.list->table);
        TCodeListWindow& w = *c.w;
        w.showForm();
        const grid::GridColumn* column = w.grid().column(code);
        ASSERT_NE(column, nullptr);
        const QString header = grid::operatorCaption(column->caption, column->fieldName);
        const QString expected = c.refusal.isEmpty() ? QStringLiteral("Completati %1!").arg(header) : c.refusal;
        const QString count = QStringLiteral("select count(*) from %1").arg(t);
        const int before = db().scalar(count).asInt();
        for (const QString& typed : {QStringLiteral("   "), QString()}) {
            SCOPED_TRACE("\"" + typed.toStdString() + "\"");
            test::navButton(w.gridWidget(), grid::NavInsert)->click();
            ASSERT_TRUE(w.ds().isEditing());
            typeInCell(w, code, QStringLiteral("X"));
            typeInCell(w, code, typed);
            dlg.errors.clear();
            test::navButton(w.gridWidget(), grid::NavPost)->click();
            ASSERT_EQ(dlg.errors.size(), 1);
            EXPECT_EQ(dlg.errorAt(0).section('\n', 0, 0), expected);
            EXPECT_FALSE(dlg.errorAt(0).section('\n', 0, 0).contains(code));
            EXPECT_TRUE(w.ds().isEditing());
            EXPECT_EQ(db().scalar(count).asInt(), before);
            w.ds().cancel();
        }
        // typed with blanks around: stored and shown without them
        test::navButton(w.gridWidget(), grid::NavInsert)->click();
        typeInCell(w, code, QStringLiteral(" Q7 "));
        if (c.list->name) typeInCell(w, QString::fromLatin1(c.list->name), QStringLiteral("  Nume nou  "));
        dlg.errors.clear();
        test::navButton(w.gridWidget(), grid::NavPost)->click();
        EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
        EXPECT_EQ(one(QStringLiteral("select count(*) from %1 where %2 = 'Q7'").arg(t, code)), "1");
        EXPECT_EQ(w.ds().asString(code), "Q7");
        if (c.list->name) {
            EXPECT_EQ(one(QStringLiteral("select %1 from %2 where %3 = 'Q7'")
                              .arg(QString::fromLatin1(c.list->name), t, code)),
                      "Nume nou");
            EXPECT_EQ(w.ds().asString(QString::fromLatin1(c.list->name)), "Nume nou");
        }
        w.close();
    }
}

} // namespace
