// The delivery note's header boxes as the operator types into them: a date
// is read whole when the box is left or when the header is saved
// ("Commit") without leaving it; a date that does not read is refused naming
// its box, the typed text kept for correction, and "RollBack" shows the
// stored value again. Every test ends with the ledger check.
#include "delivery/AvzFixture.h"
#include "support/FakeDialogs.h"
#include "support/OperatorSteps.h"
#include "support/TypingSteps.h"
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

using namespace qir;
using namespace qir::test;

namespace {

class AvzHeaderTyping : public AvzTest {
protected:
    // The text of the label beside a header box: the label of its grid cell's left.
    static QString captionOf(QLineEdit* box) {
        auto* grid = qobject_cast<QGridLayout*>(box->parentWidget()->layout());
        const int at = grid ? grid->indexOf(box) : -1;
        if (at < 0) return {};
        int row = 0, col = 0, rs = 0, cs = 0;
        grid->getItemPosition(at, &row, &col, &rs, &cs);
        QLayoutItem* left = grid->itemAtPosition(row, col - 1);
        auto* label = left ? qobject_cast<QLabel*>(left->widget()) : nullptr;
        return label ? label->text() : QString();
    }
};

TEST_F(AvzHeaderTyping, ARefusedDateIsKeptForCorrectionAndRollBackShowsTheStoredOne) {
    note("N1", "Client Avz", {});
    db().execCommand("update doc set data_scadenta = '2026-11-05' where tip_doc = 'AVZ_C' and nr_doc = 'N1'");
    TfrmAVZ_C_& w = open("N1");
    auto* date = w.findChild<QLineEdit*>("ed_data_scadenta");
    ASSERT_TRUE(date);
    ASSERT_EQ(date->text(), "05.11.2026");
    const QString caption = captionOf(date);
    ASSERT_FALSE(caption.isEmpty());

    struct Case {
        const char* keys;
        bool leave; // the box left before the button
        const char* button;
        const char* stored; // data_scadenta afterwards
        const char* shown; // the box afterwards
        bool refused;
    };
    const Case cases[] = {
        {"31.02.2026", true, "RollBack", "2026-11-05", "05.11.2026", true},
        {"31.02.2026", false, "Commit", "2026-11-05", "31.02.2026", true},
        {"20.11.2026", false, "Commit", "2026-11-20", "20.11.2026", false},
        {"21.11.2026", true, "RollBack", "2026-11-20", "20.11.2026", false},
        {"", true, "Commit", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + " " + c.button);
        dialogs.errors.clear();
        typeOver(*date, QString::fromLatin1(c.keys));
        EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString(); // nothing read while typing
        EXPECT_TRUE(w.header().isEditing());
        if (c.leave) leaveBox(*date);
        ASSERT_TRUE(clickButton(w, QString::fromLatin1(c.button)));
        if (c.refused) {
            ASSERT_EQ(dialogs.errors.size(), 1);
            EXPECT_EQ(dialogs.errorAt(0).section('\n', 0, 0),
                      QStringLiteral("Data \"%1\" din campul \"%2\" nu poate fi citita. Scrieti data ca zz.ll.aaaa "
                                     "(de exemplu 20.12.2026).")
                          .arg(QString::fromLatin1(c.keys), caption));
        } else {
            EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
        }
        EXPECT_EQ(date->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(headAvz("N1", "data_scadenta"), QString::fromLatin1(c.stored));
        if (w.header().isEditing()) ASSERT_TRUE(clickButton(w, "RollBack"));
        EXPECT_FALSE(w.header().isEditing());
    }
    EXPECT_EQ(date->text(), "");
}

// The rate of a note in lei is 1: a rate typed on it is replaced at the
// save and the operator is told so; on a note in a foreign currency the
// typed rate is kept without a word.
TEST_F(AvzHeaderTyping, ARateTypedOnANoteInLeiIsToldAndReplaced) {
    note("L1", "Client Avz", {});
    note("E1", "Client Avz", {});
    db().execCommand("update doc set moneda = 'EUR', curs = 5 where tip_doc = 'AVZ_C' and nr_doc = 'E1'");
    struct Case {
        const char* nr;
        const char* keys;
        const char* stored;
        QString told;
    };
    const Case cases[] = {
        {"L1", "4,97", "1", "Avizul este in Lei: cursul 4,97 nu se pastreaza, se salveaza cursul 1."},
        {"L1", "1", "1", ""},
        {"E1", "4,97", "4.97", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.nr) + " " + c.keys);
        TfrmAVZ_C_& w = open(c.nr);
        auto* rate = w.findChild<QLineEdit*>("ed_curs");
        ASSERT_TRUE(rate);
        ASSERT_FALSE(rate->isReadOnly());
        dialogs.messages.clear();
        typeOver(*rate, QString::fromLatin1(c.keys));
        leaveBox(*rate);
        ASSERT_TRUE(clickButton(w, "Commit"));
        EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
        EXPECT_EQ(dialogs.messages, c.told.isEmpty() ? QStringList() : QStringList{c.told});
        EXPECT_FALSE(w.header().isEditing());
        EXPECT_EQ(Decimal::parse(headAvz(c.nr, "curs")), Decimal::parse(QString::fromLatin1(c.stored)));
        EXPECT_EQ(Decimal::parse(rate->text().replace(',', '.')), Decimal::parse(QString::fromLatin1(c.stored)));
    }
}

} // namespace
