// The partner's detail windows reached from the card: bank accounts (IBAN
// warning, picker contract), the own accounts registered with the partner,
// contacts, delegates (password kept as a hash) and the delegate picker of
// the documents, FTP accounts.
#include "app/door/WindowRegistry.h"
#include "app/door/keys/MasterdataKeys.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "masterdata/partners/FrmPartenerForma.h"
#include "masterdata/partners/PartnerListWindows.h"
#include "masterdata/partners/FrmPartener_Banca.h"
#include "masterdata/partners/FrmListePartener.h"
#include "support/PickRoad.h"
#include "support/FakeDialogs.h"
#include "support/CodeListFixture.h"
#include "support/ScopedEnv.h"
#include <QPushButton>

using namespace qir;
using qir::test::FakeDialogs;

namespace {

// Windows are driven without a user: Form's modal handler stands in for the person at a modal
// window, and FakeDialogs supplies the queued text answers and records messages, errors and
// questions. Each test queues its answers before the click that needs them, and reads the records
// afterwards.
class PartenerDetalii : public qir::test::CodeListDbTest {
protected:
    // The base set-up runs first, so the profile values below are written over the state it
    // leaves, and before a test opens its first window.
    void SetUp() override {
        CodeListDbTest::SetUp();
        ts.profile().gEmitent = "QIR";
        ts.profile().gDaNuAdaugarePartener = true;
        ts.profile().gDaNuLimitaCreditareDelegati = true;
    }
    // The card on a partner, its detail button pressed; `act` runs on the
    // detail window while it is shown modally. Returns that window's name.
    QString openFromCard(const QString& partener, const QString& caption, std::function<void(Form&)> act) {
        // The partner is given to the card before it is shown, so the detail windows opened from
        // its buttons have a partner to start from.
        auto& card = form<TfrmPartenerForma>();
        card.openOn(Value(partener));
        card.showForm();
        QString seen;
        // The handler captures `seen` and `act` by reference, so it may run only while this call
        // is on the stack. Returning Rejected closes the detail window as a cancel: the card takes
        // nothing from it.
        Form::setModalHandler([&](Form& f) {
            seen = f.metaObject()->className();
            act(f);
            return int(QDialog::Rejected);
        });
        // Buttons are matched by their visible caption, so a renamed caption ends in the failure
        // below. If two buttons carried the same caption, the last one found would be pressed.
        QPushButton* button = nullptr;
        for (QPushButton* b : card.findChildren<QPushButton*>())
            if (b->text() == caption) button = b;
        // ADD_FAILURE is used because gtest's ASSERT macros return void and cannot stand in a
        // function that returns a QString.
        if (!button) {
            ADD_FAILURE() << "no button " << caption.toStdString();
            return {};
        }
        // click() runs the connected slots before it returns, so the modal window has come and
        // gone by the next line. A button that opens nothing leaves `seen` empty, and the caller's
        // comparison of names fails.
        button->click();
        Form::setModalHandler(nullptr);
        return seen;
    }
    FakeDialogs dlg;
};

// One pass over the card's detail buttons checks two things for each: that the button opens its
// own window class, and that the window lists the rows of the card's partner and no others.
TEST_F(PartenerDetalii, TheCardOpensEachDetailOnItsPartner) {
    // `window` is the name given by the meta-object, which includes the namespace, hence the
    // "qir::" prefix in the table.
    struct Case {
        const char* caption;
        const char* window;
        const char* field;
        QStringList expected;
    };
    const QList<Case> cases = {
        {"Conturi Bancare",
         "qir::TfrmPartener_Banca",
         "cont_banca",
         {"RO24BTRL0080123456789012", "RO61RNCB0141000123450001"}},
        {"Banca mea la Partener", "qir::TfrmPartener_Eu_Banca", "cont_banca", {"RO89BTRL01301202A12345XX"}},
        {"Persoane de Contact", "qir::TfrmPartenerContact", "persoana_contact", {"Vasile Marin", "Ana Pop"}},
        {"Delegati", "qir::TfrmPartener_delegat_Partener", "nume", {"Marin Vasile"}},
        {"Adrese FTP", "qir::TfrmPartenerFtpUser", "user_name", {"alfa"}},
    };
    // Two partners get an FTP account so that the filter is put to the test: the FTP case expects
    // "alfa" alone, and a list that ignored the partner would show "beta" too.
    db().exec(
        "insert into partener_ftp_user values ('ALFA CONSTRUCT SRL', 'alfa', null), ('BETA METAL SA', 'beta', null)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        QStringList rows;
        const QString win = openFromCard("ALFA CONSTRUCT SRL", c.caption, [&](Form& f) {
            // The cast is unchecked, so each window in the table must derive from TCodeListWindow.
            // Rows are read here, while the window is still open, and sorted on both sides so that
            // the grid's order does not matter.
            auto& w = static_cast<TCodeListWindow&>(f);
            QStringList got = shown(w, c.field);
            got.sort();
            rows = got;
        });
        EXPECT_EQ(win, c.window);
        QStringList want = c.expected;
        want.sort();
        EXPECT_EQ(rows, want);
    }
    EXPECT_TRUE(dlg.messages.isEmpty()) << dlg.messages.join("|").toStdString();
}

// The IBAN check warns on a change of the field and does not block: the row with the wrong number
// is still posted and found in the table.
TEST_F(PartenerDetalii, BankAccountsWarnOnAWrongIbanAndStillSave) {
    auto& b = form<TfrmPartener_Banca>();
    b.openOnPartner(Value("BETA METAL SA"));
    b.showForm();
    EXPECT_EQ(shown(b, "banca"), QStringList{"BRD"});
    // Only the bank and the account are typed below; the partner comes from openOnPartner and both
    // flags start as false.
    b.ds().append();
    EXPECT_EQ(b.ds().asString("partener"), "BETA METAL SA");
    EXPECT_FALSE(b.ds().value("da_nu_implicit").asBool());
    EXPECT_FALSE(b.ds().value("discontinued").asBool());
    b.ds().setValue("banca", "BCR");
    // a wrong length and a wrong check digit: one warning per change
    b.ds().setValue("cont_banca", "RO61RNCB01410001234500");
    // This number has the right 24 characters and differs from the valid one used further down
    // only in its check digits, 62 instead of 61. The one before it has 22 characters, so the two
    // warnings come from different faults.
    b.ds().setValue("cont_banca", "RO62RNCB0141000123450001");
    // The whole list is compared, so a missing warning fails as much as a repeated one.
    EXPECT_EQ(dlg.messages, QStringList({"IBAN-ul introdus este incorect!", "IBAN-ul introdus este incorect!"}));
    b.ds().post();
    EXPECT_EQ(db().scalar("select count(*) from partener_banca where partener = 'BETA METAL SA' "
                          "and cont_banca = 'RO62RNCB0141000123450001'")
                  .asInt(),
              1);
    // a valid one is silent
    b.ds().append();
    b.ds().setValue("banca", "BCR");
    b.ds().setValue("cont_banca", "RO61RNCB0141000123450001");
    // The count is still 2 after the post of the wrong number and the entry of the valid one:
    // posting does not repeat the warning. The row is then cancelled, so the valid account is not
    // stored.
    EXPECT_EQ(dlg.messages.size(), 2);
    b.ds().cancel();
    b.close();
    // the picker of a partner without accounts: "Ok" over no row chooses nothing
    Form::setModalHandler([](Form& f) {
        static_cast<TCodeListWindow&>(f).pressOk();
        return f.result();
    });
    EXPECT_FALSE(pick({win::TfrmPartener_Banca, {.partener = Value("DELTA ASIGURARI SA")}}));
    // `b` is the window the picker has just used. It listed accounts for the earlier partner, so
    // an empty dataset shows that the picker's partner replaced the old one.
    EXPECT_TRUE(b.ds().isEmpty());
}

// At 31 and 32 characters both numbers are longer than the Romanian 24, so a check or a column
// sized for local accounts would fail here. The schema query at the end returns the table and
// column names of those that are too short, so a failure names them. Columns without a length
// limit have a null maximum and drop out of the comparison.
TEST_F(PartenerDetalii, ALegalIbanOfUpTo34CharactersIsKeptWhereverAnIbanIsStored) {
    auto& b = form<TfrmPartener_Banca>();
    b.openOnPartner(Value("BETA METAL SA"));
    b.showForm();
    // Malta (31) and Saint Lucia (32): valid, silent, saved
    for (const char* iban : {"MT84MALT011000012345MTLCAST001S", "LC55HEMM000100010012001200023015"}) {
        SCOPED_TRACE(iban);
        b.ds().append();
        b.ds().setValue("banca", "BCR");
        b.ds().setValue("cont_banca", iban);
        b.ds().post();
        EXPECT_EQ(
            db().scalar("select count(*) from partener_banca where partener = 'BETA METAL SA' and cont_banca = :c",
                        {{"c", QString(iban)}})
                .asInt(),
            1);
    }
    EXPECT_TRUE(dlg.messages.isEmpty()) << dlg.messages.join("|").toStdString();
    // every bank-account column of the schema takes the longest IBAN
    EXPECT_EQ(
        db().scalar(
                "select coalesce(string_agg(table_name || '.' || column_name, ',' order by 1), '') "
                "from information_schema.columns where table_schema = current_schema() "
                "and (column_name like 'cont_banca%' or column_name like '%iban%' or column_name = 'trezoreria_cont') "
                "and character_maximum_length < 34")
            .asString(),
        "");
}

// The next number is the largest stored number plus one, not the row count plus one. With 1 and 2
// stored and 1 deleted, the count gives 1 + 1 = 2, which is taken, while the largest gives 2 + 1 =
// 3.
TEST_F(PartenerDetalii, ContactsAreNumberedAfterTheLargestNumberSoADeletionLeavesNoClash) {
    auto& c = form<TfrmPartenerContact>();
    c.ds().setParam("partener", Value("ALFA CONSTRUCT SRL"));
    c.showForm();
    // The later numbers rest on this starting point, so the test stops here if the demo contacts
    // are not numbered 1 and 2.
    ASSERT_EQ(db().scalar("select string_agg(scv::text, ',' order by scv) from partener_contact "
                          "where partener = 'ALFA CONSTRUCT SRL'")
                  .asString(),
              "1,2");
    db().exec("delete from partener_contact where partener = 'ALFA CONSTRUCT SRL' and scv = 1");
    // The row was deleted by SQL, behind the dataset's back, so the dataset is reloaded before the
    // new row is numbered.
    c.ds().refresh();
    c.ds().append();
    // one row left (number 2): the new one is 3, never a second 2
    EXPECT_EQ(c.ds().value("scv").asInt(), 3);
    EXPECT_EQ(c.ds().asString("partener"), "ALFA CONSTRUCT SRL");
    EXPECT_EQ(c.ds().value("data_ins").asDate(), QDate::currentDate());
    c.ds().setValue("persoana_contact", "Ion Noul");
    c.ds().post();
    // an inactive contact hidden by the grid's filter still counts
    db().exec("update partener_contact set discontinued = true where partener = 'ALFA CONSTRUCT SRL' and scv = 3");
    // Reopening the window applies its filter afresh. Now 2 is visible and 3 is hidden: numbering
    // from the visible rows would give 3 again, numbering from the table gives 4.
    c.close();
    c.showForm();
    c.ds().append();
    EXPECT_EQ(c.ds().value("scv").asInt(), 4);
    c.ds().setValue("persoana_contact", "Ana Noua");
    c.ds().post();
    // section(',', 1) drops the first entry, the demo contact left with number 2, and keeps the
    // two added here.
    EXPECT_EQ(db().scalar("select string_agg(scv || ':' || persoana_contact, ',' order by scv) from partener_contact "
                          "where partener = 'ALFA CONSTRUCT SRL'")
                  .asString()
                  .section(',', 1),
              "3:Ion Noul,4:Ana Noua");
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
    c.close();
    // With no contact left there is no largest number to add to, and the numbering starts again at
    // 1.
    db().exec("delete from partener_contact where partener = 'ALFA CONSTRUCT SRL'");
    c.showForm();
    c.ds().append();
    c.ds().setValue("persoana_contact", "Ion Primul");
    c.ds().post();
    EXPECT_EQ(db().scalar("select scv from partener_contact where persoana_contact = 'Ion Primul'").asInt(), 1);
}

// The password is followed through its life: set by the button, kept across an edit, asked for by
// the document's check and finally cleared. The dataset shows only whether there is one, through
// are_parola.
TEST_F(PartenerDetalii, ADelegatePasswordIsKeptOnlyAsAHashAndChecked) {
    auto& d = form<TfrmPartener_delegat_Partener>();
    d.ds().setParam("partener", Value("ALFA CONSTRUCT SRL"));
    d.showForm();
    // With a single delegate listed, the current row, the one the password button works on, can
    // only be this one.
    ASSERT_EQ(shown(d, "nume"), QStringList{"Marin Vasile"});
    EXPECT_FALSE(d.ds().value("are_parola").asBool());
    dlg.textAnswers.enqueue(QString("taina-123"));
    d.btnParola()->click();
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("|").toStdString();
    const QString stored =
        db().scalar(
                "select parola from partener_delegat where partener = 'ALFA CONSTRUCT SRL' and nume = 'Marin Vasile'")
            .asString();
    EXPECT_NE(stored, "taina-123");
    EXPECT_FALSE(stored.contains("taina"));
    // "$2a$" is the prefix of a bcrypt hash. The salt is part of the stored text, so hashing the
    // same password again would give a different string; the comparison after the edit below
    // relies on this.
    EXPECT_TRUE(stored.startsWith("$2a$")) << stored.toStdString();
    EXPECT_TRUE(d.ds().value("are_parola").asBool());

    // an edit of the other columns keeps the hash (it is not hashed again)
    d.ds().edit();
    d.ds().setValue("transport_nr", "BV-99-ALF");
    d.ds().post();
    EXPECT_EQ(db().scalar("select parola from partener_delegat where nume = 'Marin Vasile'").asString(), stored);

    // the document's check: right, wrong, cancelled; a delegate without one passes unasked
    Connection& conn = db();
    struct Case {
        const char* nume;
        // An absent value is a cancelled dialog and an empty string is an accepted but empty
        // answer. The check tells them apart: the first aborts silently, the second is a wrong
        // password.
        std::optional<QString> typed;
        const char* outcome; // "ok", "Parola gresita !", "abort"
    };
    const QList<Case> cases = {{"Marin Vasile", QString("taina-123"), "ok"},
                               {"Marin Vasile", QString("taina-124"), "Parola gresita !"},
                               {"Marin Vasile", QString(""), "Parola gresita !"},
                               {"Marin Vasile", std::nullopt, "abort"},
                               {"Alt Delegat", std::nullopt, "ok"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nume);
        dlg.questions.clear();
        // An answer is queued only for the delegate who will be asked. One queued for the other
        // would stay in the queue and be handed to a later question.
        if (QString(c.nume) == "Marin Vasile") dlg.textAnswers.enqueue(c.typed);
        QString outcome = "ok";
        try {
            // The verdict comes by exception: UserError carries the message for a wrong password,
            // AbortSilently stands for a cancel, and returning normally leaves the outcome at
            // "ok".
            delegatParolaAcceptata(conn, Value("ALFA CONSTRUCT SRL"), Value(c.nume));
        } catch (const UserError& e) {
            outcome = e.text();
        } catch (const AbortSilently&) {
            outcome = "abort";
        }
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(dlg.questions, QString(c.nume) == "Marin Vasile" ? QStringList{"Dati Parola"} : QStringList{});
    }
    // an empty new password clears it
    dlg.textAnswers.enqueue(QString(""));
    d.btnParola()->click();
    // Clearing stores null and not the hash of an empty text, so the delegate again counts as one
    // without a password.
    EXPECT_TRUE(db().scalar("select parola is null from partener_delegat where nume = 'Marin Vasile'").asBool());
}

TEST_F(PartenerDetalii, ThePasswordWindowComparesTheTextAsTyped) {
    auto& d = form<TfrmPartener_delegat_Partener>();
    d.ds().setParam("partener", Value("ALFA CONSTRUCT SRL"));
    d.showForm();
    dlg.textAnswers.enqueue(QString("Taina-123"));
    d.btnParola()->click();
    ASSERT_TRUE(d.ds().value("are_parola").asBool());

    // reached by its key, as the documents reach it; the delegate picker's check is the same
    auto& check = contractOf<DelegatePasswordCheck>(win::TfrmDelegat_parola);
    // Both sides are first converted to DelegatePasswordCheck and only then to void*. With several
    // base classes, the address of the window and that of its contract part can differ, so
    // comparing them directly could fail for the same object.
    EXPECT_EQ(static_cast<void*>(&check),
              static_cast<void*>(static_cast<DelegatePasswordCheck*>(&form<TfrmDelegat_parola>())));
    Connection& conn = db();
    struct Case {
        const char* typed;
        const char* outcome;
    };
    // Each wrong entry differs from the password in one way: the case of the first letter, a blank
    // after it, a blank before it, or a missing last character. Trimming or ignoring case would
    // let one of them through.
    const QList<Case> cases = {{"Taina-123", "ok"},
                               {"taina-123", "Parola gresita !"},
                               {"Taina-123 ", "Parola gresita !"},
                               {" Taina-123", "Parola gresita !"},
                               {"Taina-12", "Parola gresita !"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        dlg.questions.clear();
        dlg.textAnswers.enqueue(QString(c.typed));
        QString outcome = "ok";
        try {
            // AbortSilently is not caught here because each case supplies a text; if it came, the
            // test would fail.
            EXPECT_TRUE(check.delegateAccepted(conn, Value("ALFA CONSTRUCT SRL"), Value("Marin Vasile")));
        } catch (const UserError& e) {
            outcome = e.text();
        }
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(dlg.questions, QStringList{"Dati Parola"});
        EXPECT_TRUE(dlg.textAnswers.isEmpty());
    }
    // a delegate of another partner with the same name, or no partner, is not asked
    dlg.questions.clear();
    // No answer is queued for these two calls: they must return true without a question, which the
    // list of questions confirms.
    EXPECT_TRUE(check.delegateAccepted(conn, Value("ALT PARTENER"), Value("Marin Vasile")));
    EXPECT_TRUE(check.delegateAccepted(conn, Value(), Value("Marin Vasile")));
    EXPECT_TRUE(dlg.questions.isEmpty());
    // the typed text is nowhere in the database
    EXPECT_EQ(db().scalar("select count(*) from partener_delegat where parola like '%aina%'").asInt(), 0);
}

// The `cine` column tells where a row comes from: "el" for the partner's own delegate,
// "el_default" for the default kept on the partner's record, "eu" for an own driver. The default
// is written by the update first, so that the first case has all three kinds.
TEST_F(PartenerDetalii, TheDelegatePickerListsOwnDriversPartnerDelegatesAndDefault) {
    db().exec("update partener set delegat_nume_default = 'Default Ion', delegat_ci_serie_default = 'BV', "
              "transport_nr_default = 'BV-01-XYZ' where partener = 'ALFA CONSTRUCT SRL'");
    auto& w = form<TfrmDelegat>();
    struct Case {
        const char* partener;
        QStringList rows;
    };
    const QList<Case> cases = {
        {"ALFA CONSTRUCT SRL", {"el:Marin Vasile", "el_default:Default Ion", "eu:Marin Dan"}},
        {"DELTA ASIGURARI SA", {"eu:Marin Dan"}}, // without delegates: the own drivers still
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.partener);
        Form::setModalHandler([](Form& f) {
            static_cast<TCodeListWindow&>(f).pressOk();
            return f.result();
        });
        // The window is read after the picker has closed, so `w` must still hold the rows it
        // listed for this partner. The pick succeeds because "Ok" is pressed over a list that has
        // a row.
        ASSERT_TRUE(pick({win::TfrmDelegat, {.partener = Value(c.partener)}}));
        QStringList rows;
        const QStringList cine = shown(w, "cine"), nume = shown(w, "nume");
        // The two columns are read separately and joined by position, which pairs each origin with
        // its name and also checks the order of the rows.
        for (int i = 0; i < cine.size(); ++i) rows << cine[i] + ":" + nume[i];
        EXPECT_EQ(rows, c.rows);
    }
    // After the last case the chosen row is the own driver, the only one listed, and his identity
    // card number can still be read from the closed picker.
    EXPECT_EQ(w.value("ci_nr").asString(), "456789");
}

// The partner is never typed in either window: it comes from the parameter set before the window
// is shown. The account row is only looked at and cancelled, while the FTP row is posted and read
// back from the table.
TEST_F(PartenerDetalii, NewRowsOfTheOwnAccountsAndFtpBelongToTheCardsPartner) {
    auto& e = form<TfrmPartener_Eu_Banca>();
    e.ds().setParam("partener", Value("BETA METAL SA"));
    e.showForm();
    e.ds().append();
    EXPECT_EQ(e.ds().asString("partener"), "BETA METAL SA");
    e.ds().cancel();
    auto& f = form<TfrmPartenerFtpUser>();
    f.ds().setParam("partener", Value("BETA METAL SA"));
    f.showForm();
    f.ds().append();
    f.ds().setValue("user_name", "beta-ftp");
    f.ds().post();
    EXPECT_EQ(db().scalar("select partener from partener_ftp_user where user_name = 'beta-ftp'").asString(),
              "BETA METAL SA");
}

// An FTP password is stored only encrypted with the deployment's key, never
// shown (the grid says whether one is set) and replaced by typing a new one.
TEST_F(PartenerDetalii, FtpPasswordsAreKeptEncryptedAndNeverShown) {
    qir::test::ScopedEnv env;
    env.set("QIR_SECRET_KEY", "cheia-implementarii");
    // a password in clear never reaches the table
    EXPECT_ANY_THROW(db().exec("insert into partener_ftp_user values ('BETA METAL SA', 'clar', 'Secret#1')"));
    auto& f = form<TfrmPartenerFtpUser>();
    f.ds().setParam("partener", Value("BETA METAL SA"));
    f.showForm();
    f.ds().append();
    f.ds().setValue("user_name", "beta-ftp");
    f.ds().post();
    // The password button works on the current row, so the new account is located again after the
    // post.
    ASSERT_TRUE(f.ds().locate("user_name", Value("beta-ftp")));
    dlg.textAnswers.clear();
    // The window asks for the password twice and stores it only if both answers agree, so two
    // equal texts are queued.
    for (const char* a : {"Ftp#2026", "Ftp#2026"}) dlg.textAnswers.enqueue(QString(a));
    QPushButton* parola = f.findChild<QPushButton*>("btnParola");
    ASSERT_TRUE(parola);
    parola->click();
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("|").toStdString();
    const QString stored =
        db().scalar("select user_pass from partener_ftp_user where user_name = 'beta-ftp'").asString();
    // The stored text is an armoured PGP message. Decrypting it with the same key gives back what
    // was typed; with another key the function raises an error instead of returning a wrong text.
    EXPECT_TRUE(stored.startsWith("-----BEGIN PGP MESSAGE-----")) << stored.toStdString();
    EXPECT_FALSE(stored.contains("Ftp#2026"));
    EXPECT_EQ(
        db().scalar("select o_partener_ftp_parola('BETA METAL SA', 'beta-ftp', 'cheia-implementarii')").asString(),
        "Ftp#2026");
    EXPECT_ANY_THROW(db().scalar("select o_partener_ftp_parola('BETA METAL SA', 'beta-ftp', 'alta-cheie')"));
    // the grid and the dataset hold no password, only the mask
    ASSERT_TRUE(f.ds().locate("user_name", Value("beta-ftp")));
    // The dataset does not even have the column, so the encrypted text does not reach the client
    // through it; the grid has only the mask to show.
    EXPECT_FALSE(f.ds().hasField("user_pass"));
    EXPECT_EQ(shown(f, "parola"), QStringList({"********"}));
    // renaming the account keeps the password
    f.ds().edit();
    f.ds().setValue("user_name", "beta-ftp2");
    f.ds().post();
    // PGP encryption draws fresh random data each time, so encrypting the same password again
    // would give another text. An identical one shows that the rename left the column untouched.
    EXPECT_EQ(db().scalar("select user_pass from partener_ftp_user where user_name = 'beta-ftp2'").asString(), stored);
    // two different texts: nothing changes
    ASSERT_TRUE(f.ds().locate("user_name", Value("beta-ftp2")));
    for (const char* a : {"Alta#1", "Alta#2"}) dlg.textAnswers.enqueue(QString(a));
    parola->click();
    EXPECT_EQ(dlg.lastMessage(), "Parolele nu coincid! Parola nu a fost schimbata.");
    EXPECT_EQ(db().scalar("select user_pass from partener_ftp_user where user_name = 'beta-ftp2'").asString(), stored);
    // no key: refused before anything is asked
    env.set("QIR_SECRET_KEY", "");
    // The key can come from the variable or from a file, so both are closed off: the variable is
    // emptied and the file path leads nowhere.
    env.set("QIR_SECRET_KEY_FILE", "/nonexistent/rivizuvoz-secret.key");
    parola->click();
    ASSERT_EQ(dlg.errors.size(), 1);
    EXPECT_TRUE(dlg.firstError().startsWith("Cheia de criptare a parolelor nu este configurata"))
        << dlg.firstError().toStdString();
    EXPECT_TRUE(dlg.textAnswers.isEmpty());
}

// Without the right the picker returns false, gives the message and leaves the work point as it
// was; with it the choice reaches the dataset and, after the post, the table.
TEST_F(PartenerDetalii, RoutesPickTheirWorkPointOnlyWithTheRight) {
    auto& r = form<TfrmRuta>();
    r.showForm();
    ASSERT_EQ(shown(r, "ruta"), QStringList{"BV-NORD"});
    struct Case {
        bool drept;
        bool picked;
        QStringList messages;
    };
    // The refused case comes first because it expects the original work point. After the accepted
    // one the row already holds the new value.
    const QList<Case> cases = {
        {false, false, {"Nu sunteti un emitent cu drept de schimbare punct de lucru pe document"}},
        {true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drept);
        // The right is changed while the window stays open, so it has to be read at each pick and
        // not once when the window is shown.
        ts.profile().gDaNuSchimbarePL = c.drept;
        dlg.messages.clear();
        Form::setModalHandler(test::chooseRow("eu_punct_lucru", "ATELIER SERVICE"));
        EXPECT_EQ(r.runPicker("eu_punct_lucru"), c.picked);
        EXPECT_EQ(dlg.messages, c.messages);
        EXPECT_EQ(r.ds().asString("eu_punct_lucru"), c.picked ? "ATELIER SERVICE" : "SEDIUL CENTRAL");
    }
    r.ds().post();
    EXPECT_EQ(db().scalar("select eu_punct_lucru from ruta where ruta = 'BV-NORD'").asString(), "ATELIER SERVICE");
}

// The card's field and the list's key can have different names: mod_livrare_marfa_default is
// filled from mod_livrare_marfa, while the transfer type has the same name on both sides. That is
// why each case carries both.
TEST_F(PartenerDetalii, TheCardPicksDeliveryModeAndTransferTypeFromTheirLists) {
    auto& card = form<TfrmPartenerForma>();
    card.openOn(Value("BETA METAL SA"));
    card.showForm();
    struct Case {
        const char* field;
        const char* keyField;
        const char* value;
        QStringList listed;
    };
    const QList<Case> cases = {
        {"mod_livrare_marfa_default",
         "mod_livrare_marfa",
         "Curier",
         {"Curier", "Ridicare de la sediu", "Transport propriu"}},
        {"tip_transfer_marfa", "tip_transfer_marfa", "UE ART.143a-d", {"Export", "Intern", "UE ART.143a-d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        QStringList listed;
        Form::setModalHandler([&](Form& f) {
            auto& w = static_cast<TCodeListWindow&>(f);
            // The list is read before the choice is made, while the window still shows all it
            // offers. chooseRow returns a handler of its own, which is called at once on the same
            // window and gives the modal result.
            listed = shown(w, c.keyField);
            return test::chooseRow(c.keyField, c.value)(f);
        });
        card.pick(c.field);
        EXPECT_EQ(listed, c.listed) << "inactive rows hidden";
        // Up to here the choice lives only in the card's dataset; salveaza writes it to the table.
        EXPECT_EQ(card.dsPartener.asString(c.field), c.value);
    }
    card.salveaza();
    // Joining with || gives null as soon as one side is null, so the comparison holds only if both
    // columns were saved.
    EXPECT_EQ(db().scalar("select mod_livrare_marfa_default || '/' || tip_transfer_marfa from partener "
                          "where partener = 'BETA METAL SA'")
                  .asString(),
              "Curier/UE ART.143a-d");
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("|").toStdString();
}

} // namespace
