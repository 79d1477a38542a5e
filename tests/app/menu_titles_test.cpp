// Every window the menu opens has an operator's title: each entry of the
// dispatch table whose windows exist is clicked in the menu (modal windows
// answered with a close), and every window it brought up has a title that is
// not a class-like name (no "frm" / "Tfrm" prefix, not empty).
#include "app/windows/FrmMenuProductie.h"
#include "app/door/WindowRegistry.h"
#include "support/FakeDialogs.h"
#include "MenuFixture.h"
#include <QRegularExpression>
#include <QSet>

using namespace qir;

namespace {

class MenuTitles : public test::MenuDbTest {
protected:
    test::QuietDialogs dlg;
};

// The title without the database prefix the caption hook adds.
QString operatorTitle(const QString& title, const QString& database) {
    const QString prefix = database.toUpper() + QStringLiteral(" - ");
    return title.startsWith(prefix) ? title.mid(prefix.size()) : title;
}

bool classLike(const QString& title) {
    static const QRegularExpression re(QStringLiteral(R"(^\s*T?frm)"), QRegularExpression::CaseInsensitiveOption);
    return title.trimmed().isEmpty() || re.match(title).hasMatch();
}

TEST_F(MenuTitles, EveryWindowOfTheMenuHasAnOperatorsTitle) {
    EXPECT_TRUE(classLike("frmNIR"));
    EXPECT_TRUE(classLike("TfrmCmd_C"));
    EXPECT_FALSE(classLike("Comanda Client"));
    EXPECT_FALSE(classLike("Informatii")); // a title may start with the letters

    TfrmMenuProductie& menu = openMenu();
    QStringList wrong;
    QStringList shown; // every window seen, so that a failure says where
    Form::setModalHandler([&](Form& f) {
        const QString t = operatorTitle(f.windowTitle(), profile().gBazaDate);
        if (classLike(t)) wrong << f.objectName() + " (modal): \"" + f.windowTitle() + "\"";
        return int(QDialog::Rejected);
    });
    const QStringList without = TfrmMenuProductie::entriesWithoutWindow();
    int opened = 0;
    for (const MenuEntry& e : TfrmMenuProductie::dispatchTable()) {
        if (without.contains(e.id)) continue;
        for (Form* f : allForms())
            if (f != &menu && f->isVisible()) f->hide();
        runGuarded([&] { menu.dispatch(e.id); });
        for (Form* f : allForms()) {
            if (f == &menu || !f->isVisible()) continue;
            ++opened;
            const QString t = operatorTitle(f->windowTitle(), profile().gBazaDate);
            shown << f->objectName();
            if (classLike(t)) wrong << e.id + ": " + f->objectName() + " \"" + f->windowTitle() + "\"";
        }
    }
    EXPECT_GT(opened, 20);
    wrong.removeDuplicates();
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join('\n').toStdString();
}

} // namespace
