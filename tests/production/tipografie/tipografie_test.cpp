// Printing-house orders: what each role may do in each state of the
// validations (a table), who the validation e-mails go to, the numbering of
// the ComTip series, the copy into the printing house's database (a second
// database of the test cluster) all or nothing, and the editor from a new
// order to the chief editor's validation with the PDF e-mailed through a
// fake mail server and a fake report server.
#include "support/PickRoad.h"
#include "qir_paths.h"
#include "app/windows/FrmProcedures.h"
#include "app/services/MailUtilities.h"
#include "app/door/WindowContracts.h"
#include "app/door/WindowRegistry.h"
#include "core/Decimal.h"
#include "core/Result.h"
#include "production/tipografie/FrmComintTipografie.h"
#include "production/tipografie/TipografieComenzi.h"
#include "production/tipografie/TipografieReguli.h"
#include "production/tipografie/TipografieTransfer.h"
#include "support/FakeDialogs.h"
#include "support/FakeReportServer.h"
#include "support/FakeSmtpServer.h"
#include "support/TestDb.h"
#include "support/WindowFixture.h"
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qir;

namespace {

// --- role rules --------------------------------------------------------------

struct RolCase {
    // Matched without regard to letter case: the rows spell the same role as Redactor, redactor
    // and REDACTOR SEF, and rolTipografie must read them alike.
    const char* rol;
    // Handed by position to StareComandaTipografie in the test below, so the order here must stay
    // the same as in that type.
    bool own, r, s, p;
    // One character per button, always in this order; "10-" means the editor's button on, the
    // chief's off and the supervisor's left as it was.
    const char* buttons; // editor / chief / supervisor: 1 on, 0 off, - unchanged
    const char* titlu; // 1, 0, -
    bool readOnly;
    const char* insertDelete;
    bool antetReadOnly;
};

// Keeps the three answers of an optional right apart: an empty optional becomes '-', so "leave it
// as it is" cannot pass for "switch it off" when compared with the table.
char flag(const std::optional<bool>& b) { return !b ? '-' : *b ? '1' : '0'; }

// Each row is run through rolTipografie and drepturiComandaTipografie, and the answer is turned
// back into the table's short text for comparison. The same row is then put to poateValida, so the
// button states and the permission check cannot drift apart.
TEST(TipografieReguli, WhatEachRoleMayDoInEachState) {
    // Reading the fourth row: a chief editor on an own order with r set gets "01-", so only the
    // chief's button goes on. The title search is unchanged, the data stays editable, and of the
    // header buttons insert is unchanged and delete is off.
    const RolCase cases[] = {
        {"Redactor", true, false, false, false, "100", "1", false, "-1", false},
        {"redactor", true, true, false, false, "000", "0", true, "-0", false},
        {"Redactor Sef", true, false, false, false, "10-", "-", false, "-1", false},
        {"REDACTOR SEF", true, true, false, false, "01-", "-", false, "-0", false},
        {"Redactor Sef", true, true, true, false, "00-", "-", true, "-0", false},
        {"Redactor Sef", false, false, false, false, "000", "-", true, "-0", false},
        {"Redactor Sef", false, true, false, false, "010", "-", false, "-0", false},
        {"Redactor Sef", false, true, true, false, "000", "-", true, "-0", false},
        {"Supervisor", false, true, false, false, "000", "0", true, "00", false},
        {"Supervisor", false, false, true, false, "000", "0", true, "00", false},
        {"Supervisor", false, true, true, false, "001", "1", false, "00", false},
        {"Supervisor", false, true, true, true, "001", "1", false, "00", false},
        {"Operator", true, false, false, false, "000", "-", true, "00", true},
        {"", false, true, true, true, "000", "-", true, "00", true},
    };
    for (const RolCase& c : cases) {
        // Names the failing row by its role and its true flags, for example "Redactor own R",
        // since the loop alone would not tell which row broke.
        SCOPED_TRACE(std::string(c.rol) + (c.own ? " own" : "") + (c.r ? " R" : "") + (c.s ? " S" : "") +
                     (c.p ? " P" : ""));
        const StareComandaTipografie st{c.own, c.r, c.s, c.p};
        const RolTipografie rol = rolTipografie(c.rol);
        const DrepturiComandaTipografie d = drepturiComandaTipografie(rol, st);
        // The extra parentheses are needed: the commas inside the braces would otherwise be taken
        // as separators between macro arguments.
        EXPECT_EQ((std::string{flag(d.validareRedactor), flag(d.validareRedactorSef), flag(d.validareSupervisor)}),
                  std::string(c.buttons));
        EXPECT_EQ(std::string(1, flag(d.cautareTitlu)), std::string(c.titlu));
        EXPECT_EQ(d.dateReadOnly, c.readOnly);
        EXPECT_EQ((std::string{flag(d.antetInsert), flag(d.antetDelete)}), std::string(c.insertDelete));
        EXPECT_EQ(d.antetReadOnly, c.antetReadOnly);
        // a validation is allowed exactly where its button is on
        EXPECT_EQ(poateValida(rol, st, ValidareTipografie::Redactor), c.buttons[0] == '1');
        // Only '1' counts as allowed. A '-' counts as refused just like '0', so a row with "10-"
        // expects both the chief's and the supervisor's validation to be denied.
        EXPECT_EQ(poateValida(rol, st, ValidareTipografie::RedactorSef), c.buttons[1] == '1');
        EXPECT_EQ(poateValida(rol, st, ValidareTipografie::Supervisor), c.buttons[2] == '1');
    }
    // The search ignores letter case and returns a position counted from zero, with -1 for a text
    // that is not in the list.
    EXPECT_EQ(pozitieInLista({"a", "Redactor Sef"}, "redactor sef"), 1);
    EXPECT_EQ(pozitieInLista({"a"}, "b"), -1);
    EXPECT_EQ(primaZiALunii(QDate(2026, 12, 14)), QDate(2026, 12, 1));
}

// Checks the pure function that composes the mail, without any server: whether to send, to whom,
// and the subject and body, for one order and one title across the roles.
TEST(TipografieReguli, TheValidationEmailsByRole) {
    const QString lista1 = listaDistributieTipografie("RO 999");
    const QString lista2 = listaDistributieTipografie("RO14399840");
    EXPECT_NE(lista1, lista2);
    // The tax code selects the same distribution list with or without its "RO" prefix, while
    // another code gives a different list.
    EXPECT_EQ(listaDistributieTipografie("14399840"), lista2);
    EXPECT_TRUE(lista1.endsWith("; ") && lista2.endsWith("; "));
    const QDate d(2026, 12, 14);
    struct Case {
        RolTipografie rol;
        // Decides sending for the chief editor: the two RedactorSef rows differ only here. With
        // true the mail goes to the list and the sender; with false there are no recipients, yet
        // the body is still composed.
        bool r;
        bool send;
        QString recipients, bodyStart;
    } cases[] = {
        {RolTipografie::Redactor, true, true, "sef@ed.ro; eu@ed.ro",
         "S-a adaugat Comanda de tipar Nr. CT 7 din data de 14.12.2026."},
        {RolTipografie::RedactorSef, true, true, lista1 + "eu@ed.ro", "S-a adaugat"},
        {RolTipografie::RedactorSef, false, false, "", "S-a adaugat"},
        {RolTipografie::Supervisor, true, true, lista1 + "eu@ed.ro", "S-a modificat Comanda de tipar Nr. CT 7"},
        {RolTipografie::Altul, true, false, "", ""},
    };
    for (const Case& c : cases) {
        const MesajComandaTipografie m =
            mesajComandaTipografie(c.rol, "CT 7", d, "Poezii", "ComandaTipar", "sef@ed.ro", "eu@ed.ro", c.r, lista1);
        EXPECT_EQ(m.send, c.send);
        EXPECT_EQ(m.recipients, c.recipients);
        // A separate branch is needed because any text starts with an empty string, so startsWith
        // would accept a body where none is expected.
        if (c.bodyStart.isEmpty())
            EXPECT_TRUE(m.body.isEmpty());
        else
            EXPECT_TRUE(m.body.startsWith(c.bodyStart)) << m.body.toStdString();
        // Expected on every row, including those where nothing is sent.
        EXPECT_EQ(m.subject, "Comanda Tipar - Poezii");
        // The attachment name is made of the report name and the order number: "ComandaTipar" and
        // "CT 7" give "ComandaTipar - CT 7.pdf".
        if (c.send) EXPECT_TRUE(m.body.endsWith("Comanda se gaseste in fisierul atasat - ComandaTipar - CT 7.pdf"));
    }
}

// --- the database ---------------------------------------------------------------

QString printingHouseSql() {
    // QIR_SOURCE_DIR has to expand to a string literal, because it is joined with the path by
    // literal concatenation at compile time.
    QFile f(QStringLiteral(QIR_SOURCE_DIR "/db/printing_house/10_comanda_tipografie.sql"));
    // Throwing stops the fixture at once with the cause; an empty script would surface only later,
    // as tables that do not exist.
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("missing db/printing_house");
    return QString::fromUtf8(f.readAll());
}

// Common data for the database and window tests. The title has a price but a null ISBN, its
// authors are inserted in reverse alphabetical order so that sorting shows, and the ComTip series
// is set to start at CT 100. One operator becomes chief editor with a mail address. The "on
// conflict" clauses let rows that are already there stand.
const char* kOrderSql = R"(
insert into articol (articol, um, pret_amanunt, isbn_carte, cod_ean, categorie)
values ('Poezii alese', 'BUC', 35.5, null, '5940000000011', 'librarii');
insert into partener (partener) values ('Eminescu'), ('Arghezi') on conflict do nothing;
insert into drepturi_autor_reguli_calcul (regula_calcul) values ('T') on conflict do nothing;
insert into articol_autor_carte (articol, autor_carte, moneda, regula_calcul)
values ('Poezii alese', 'Eminescu', 'Lei', 'T'), ('Poezii alese', 'Arghezi', 'Lei', 'T');
update tip_doc set serie_doc = 'CT', nr_doc = 100 where tip_doc = 'ComTip';
update emitent set rol_win = 'Redactor Sef', em_email_adr = 'sef@editura.ro' where emitent = 'ION POPA';
)";

// Gives each test two databases: the one behind db(), holding the orders, and a scratch one built
// from the printing house's script, reached through tipConn. The helpers below let a test compare
// both sides after a copy: stamp() for ours, received() for theirs.
class TipografieDb : public test::DbTest {
protected:
    // The order matters: db() is used only after the base fixture is set up, and the scratch
    // database must exist before its settings can configure the connection that loads the script.
    void SetUp() override {
        DbTest::SetUp();
        db().execScript(kOrderSql);
        tip = std::make_unique<test::ScratchDatabase>();
        tipConn = std::make_unique<Connection>("tip");
        tipConn->configure(tip->settings());
        tipConn->execScript(printingHouseSql());
    }
    // The reverse of SetUp: the connection goes before the scratch database it was configured for,
    // and the base fixture goes last.
    void TearDown() override {
        tipConn.reset();
        tip.reset();
        DbTest::TearDown();
    }
    // Makes an order that already carries the editor's validation and has a print run of 500, so
    // the chief editor's or supervisor's step can be tried on it directly. A test that needs an
    // order not yet validated has to clear data_validare_redactor itself.
    QString newOrder(const QString& emitent = "MARIA") {
        const QString cod = db().scalar("select o_comanda_tipografie_noua(:e)", Params().set("e", emitent)).asString();
        db().exec("insert into com_int_tipografie (com_int, articol, redactor, tiraj, data_validare_redactor) "
                  "values (:c, 'Poezii alese', :e, 500, localtimestamp)",
                  Params().set("c", cod).set("e", emitent));
        return cod;
    }
    // Reads the chief editor's name and whether the date is set as one text: "-/false" before the
    // validation, "ION POPA/true" after it. The coalesce is needed because joining a null would
    // make the whole text null.
    QString stamp(const QString& cod) {
        return db()
            .scalar("select coalesce(redactor_sef, '-') || '/' || (data_validare_redactor_sef is not null) "
                    "from com_int_tipografie where com_int = :c",
                    Params().set("c", cod))
            .asString();
    }
    int received() { return tipConn->scalar("select count(*) from comanda_tipografie_primita").asInt(); }
    // Declared before tipConn on purpose: members are destroyed in reverse order, so the
    // connection goes first even when TearDown has not released them.
    std::unique_ptr<test::ScratchDatabase> tip;
    std::unique_ptr<Connection> tipConn;
};

TEST_F(TipografieDb, OrdersAreNumberedInTheComTipSeries) {
    EXPECT_EQ(newOrder(), "CT 100");
    EXPECT_EQ(newOrder(), "CT 101");
    // Three traps for the numbering: a code in small letters that must count, one whose number is
    // not numeric, and one of a longer series that merely begins with the same letters.
    db().exec("insert into com_int (com_int) values ('ct 250'), ('CT x9'), ('CTX 900')");
    // 250 from 'ct 250' is the highest number of this series, so the next is 251. Neither the 900
    // of CTX nor "x9" has any influence.
    EXPECT_EQ(newOrder(), "CT 251");
    EXPECT_EQ(
        db().scalar("select tip_com_int || ' ' || emitent_com_int from com_int where com_int = 'CT 251'").asString(),
        "tipografie MARIA");
    // Without a series the function must raise an error instead of inventing a number; both its
    // SQLSTATE and its text are pinned below.
    db().exec("update tip_doc set serie_doc = '' where tip_doc = 'ComTip'");
    try {
        newOrder();
        ADD_FAILURE() << "numbered without a series";
    } catch (const DbError& e) {
        EXPECT_EQ(e.sqlState(), "QR411");
        EXPECT_EQ(e.message(), "Nu se poate determina nr de comanda de tipografie(tip_doc=CmdTip este configurat?)");
    }
}

// The order window's statements: a new order in the series, the title's
// details with its authors in order, its category from the distribution
// remarks, and the deletion of one order leaving every other one.
TEST_F(TipografieDb, OrderStatementsTouchOnlyTheirOrderAndTitle) {
    TipografieComenzi svc(db());
    const QString first = svc.newOrder("MARIA");
    EXPECT_EQ(first, "CT 100");
    const QString second = newOrder();
    // svc.newOrder writes only the header, so the detail row is added here. It has the same title
    // as the second order, which means that a deletion made by title would also take the other
    // order and be caught.
    db().exec(
        "insert into com_int_tipografie (com_int, articol, redactor, tiraj) values (:c, 'Poezii alese', 'MARIA', 1)",
        Params().set("c", first));

    const Result t = svc.titleDetails(Value("Poezii alese"));
    ASSERT_EQ(t.rowCount(), 1);
    EXPECT_EQ(t.value(0, t.columnIndex("autori")).asString(), "Arghezi, Eminescu");
    // An unknown title is an empty result, not an error.
    EXPECT_EQ(svc.titleDetails(Value("Fara titlu")).rowCount(), 0);
    svc.setTitleCategory(Value("Poezii alese"), Value("scoli"));
    EXPECT_EQ(db().scalar("select categorie from articol where articol = 'Poezii alese'").asString(), "scoli");

    // Read back from the database because deleteOrder takes the issue date along with the code.
    const Value issued = db().scalar("select data_emitere from com_int where com_int = :c", Params().set("c", first));
    svc.deleteOrder(first, issued);
    // A table name cannot be a bound parameter in SQL, so it is put into the text and only the
    // code is bound. The names passed here are literals.
    auto count = [this](const char* table, const QString& cod) {
        return db()
            .scalar(QString("select count(*) from %1 where com_int = :c").arg(table), Params().set("c", cod))
            .asInt();
    };
    // Counts cannot be negative, so a sum of zero proves that both the header and the detail are
    // gone.
    EXPECT_EQ(count("com_int", first) + count("com_int_tipografie", first), 0);
    EXPECT_EQ(count("com_int", second), 1);
    EXPECT_EQ(count("com_int_tipografie", second), 1);
    // an order abandoned before its first detail: only its header goes
    const QString bare = svc.newOrder("MARIA");
    svc.deleteOrderHeader(bare);
    EXPECT_EQ(count("com_int", bare), 0);
    EXPECT_EQ(count("com_int", second), 1);
}

// One order goes through a series of attempts, and after each the stamp on our side is read again.
// The single success in the middle leaves a row at the printing house, against which the later
// refusal is measured.
TEST_F(TipografieDb, TheCopyIsAllOrNothing) {
    const QString cod = newOrder();
    const QDateTime now(QDate(2026, 12, 14), QTime(10, 30));

    // the printing house unreachable: a clear message, nothing stamped
    ConnectionSettings down = tip->settings();
    {
        QTcpServer probe;
        // Port 0 lets the system choose a free port. Once the probe is destroyed at the end of the
        // block nothing listens on it, so the connection is refused without relying on a fixed
        // port number.
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        down.port = probe.serverPort();
    } // closed: nothing listens there now
    RezultatTransferTipografie r =
        TransferComandaTipografie(db(), down).trimite(cod, RolTipografie::RedactorSef, "QIR", now);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.eroare.startsWith("Baza de date a tipografiei")) << r.eroare.toStdString();
    EXPECT_EQ(stamp(cod), "-/false");

    // an operator the printing house does not know
    r = TransferComandaTipografie(db(), tip->settings()).trimite(cod, RolTipografie::RedactorSef, "NIMENI", now);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.eroare.contains("nu exista in baza de date a tipografiei")) << r.eroare.toStdString();
    EXPECT_EQ(stamp(cod), "-/false");

    // the printing house's function refuses: both databases as they were
    r = TransferComandaTipografie(db(), tip->settings()).trimite(cod, RolTipografie::RedactorSef, "ION POPA", now);
    // This copy has to succeed first: it proves that the order can be sent and leaves a received
    // row with a print run of 500.
    ASSERT_TRUE(r.ok) << r.eroare.toStdString();
    EXPECT_EQ(stamp(cod), "ION POPA/true");
    EXPECT_EQ(received(), 1);
    // "not valid" makes PostgreSQL skip the rows already there; otherwise the row with 500 would
    // make this statement itself fail. Rows written from now on are still checked.
    tipConn->execScript(
        "alter table comanda_tipografie_primita add constraint tiraj_mic check (tiraj < 100) not valid;");
    // Clears the stamp so that the next check can show it was not set again, and changes the print
    // run to 900, which breaks the new limit of 100 and differs from the 500 already received.
    db().exec("update com_int_tipografie set redactor_sef = null, data_validare_redactor_sef = null, tiraj = 900");
    r = TransferComandaTipografie(db(), tip->settings()).trimite(cod, RolTipografie::RedactorSef, "ION POPA", now);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.eroare.isEmpty());
    EXPECT_EQ(stamp(cod), "-/false");
    // Still 500 and not 900: the refused copy did not touch the row from the earlier success.
    EXPECT_EQ(tipConn->scalar("select tiraj from comanda_tipografie_primita").asInt(), 500);

    // a role that does not send is refused before anything
    r = TransferComandaTipografie(db(), tip->settings()).trimite(cod, RolTipografie::Redactor, "MARIA", now);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(stamp(cod), "-/false");
}

TEST_F(TipografieDb, TheOrderArrivesWithItsValuesAndNulls) {
    const QString cod = newOrder();
    // A fixed time, so that the stamp stored at the other side can be compared as exact text.
    const QDateTime now(QDate(2026, 12, 14), QTime(10, 30));
    const RezultatTransferTipografie r =
        TransferComandaTipografie(db(), tip->settings()).trimite(cod, RolTipografie::Supervisor, "QIR", now);
    ASSERT_TRUE(r.ok) << r.eroare.toStdString();
    // The ISBN is read with jsonb_typeof because ->> returns a null both for a missing key and for
    // a JSON null; the answer "null" proves that the key was sent with a null value. The last
    // column counts the keys of the whole document.
    const Result got = tipConn->exec(
        "select com_int, supervisor, data_validare_supervisor::text, date_comanda ->> 'ppretamanunt', "
        "jsonb_typeof(date_comanda -> 'pisbncarte'), date_comanda ->> 'pcodean', date_comanda ->> 'ptiraj', "
        "(select count(*) from jsonb_object_keys(date_comanda)) from comanda_tipografie_primita");
    ASSERT_EQ(got.rowCount(), 1);
    QStringList row;
    for (int i = 0; i < got.columnCount(); ++i) row << got.value(0, i).asString();
    EXPECT_EQ(row, (QStringList{cod, "QIR", "2026-12-14 10:30:00", "35.5", "null", "5940000000011", "500", "41"}));
    // Each colon in the statement stands for one parameter, and their number must equal the 41
    // keys counted above. A "::" cast added to the statement would add two to this count.
    EXPECT_EQ(TransferComandaTipografie::sqlInsert().count(':'), 41);
}

// --- the editor -----------------------------------------------------------------

// The article list as the title's look-up sees it: the operator chose "Poezii alese".
class TitluAles : public Form, public PickList {
public:
    // Both bases are needed: the window registry's factories return a Form, and the choice itself
    // is answered through PickList.
    TitluAles() : Form("frmArticol") {}
    std::optional<PickedRow> pickRow(const PickParams&) override {
        // The name must be that of the title inserted by kOrderSql, since the editor reads the
        // price, the authors and the category from that row.
        return PickedRow({{"articol", Value("Poezii alese")}, {"um", Value("BUC")}});
    }
};

// Adds windows and two fake servers to the pair of databases, so a validation can run its whole
// way: report fetched as PDF, order copied, mail received. The tests switch operators with as()
// and then read the outcome from the dialogs, the SMTP messages and both databases.
class TipografieWindows : public test::WindowTest<TipografieDb> {
protected:
    // The environment variables come after the base SetUp because the name of the scratch database
    // is known only once it has been created there.
    void SetUp() override {
        WindowTest::SetUp();
        qputenv("Temp", temp.path().toUtf8());
        qputenv("QIR_TIPOGRAFIE_DB", tip->name().toUtf8());
        ts.profile().gJasProtocol = "http";
        ts.profile().gJasIp = reports.hostPort();
        reports.pdf = "%PDF-1.4 comanda";
        // the demo's lists and ComTip template, only "A5" among the formats
        db().execScript("delete from format_carte where format_carte <> 'A5'");
        // There is no condition, so every operator present at this moment gets the fake mail
        // server. An operator inserted later has none and must be given these settings separately.
        // The user set here is also the sender's address expected among the recipients.
        db().execCommand("update emitent set em_outgoing_email_server = '127.0.0.1', em_outgoing_email_port = :p, "
                         "em_outgoing_email_user = 'redactie@editura.ro', em_outgoing_email_secure = false, "
                         "em_outgoing_email_psw = null",
                         Params().set("p", int(smtp.port())));
        tipConn->exec("insert into emitent (emitent) values ('MARIA') on conflict do nothing");
    }
    // Environment variables belong to the whole process, so they are removed here; a later test
    // would otherwise inherit the name of a database that is gone.
    void TearDown() override {
        qunsetenv("QIR_TIPOGRAFIE_DB");
        qunsetenv("Temp");
        WindowTest::TearDown();
    }
    void type(TfrmComintTipografie& w, const QString& field, const QString& text) {
        auto* e = qobject_cast<QLineEdit*>(w.editorOf(field));
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_NE(e, nullptr) << field.toStdString();
        // In Qt, setText does not emit textEdited, which is reserved for the user's own editing.
        // Both signals are therefore emitted by hand, so that the window reacts as it does to
        // typed text.
        e->setText(text);
        emit e->textEdited(text);
        emit e->editingFinished();
    }
    // Changes only the profile. The tests follow it with showForm, showOrder or cauta, so that the
    // window works for the new operator.
    void as(const QString& emitent, const QString& rol) {
        ts.profile().gEmitent = emitent;
        ts.profile().gRolWin = rol;
    }
    // Deletes its folder when the fixture is destroyed, which is after TearDown has withdrawn the
    // variable pointing to it.
    QTemporaryDir temp;
    test::FakeReportServer reports;
    test::FakeSmtpServer smtp;
};

// One order passes through the chain editor, chief editor, supervisor and finally an outsider.
// Each step depends on the stamps left by the one before, and the count of mails grows by one per
// validation, so the steps cannot be reordered.
TEST_F(TipografieWindows, FromANewOrderToTheChiefEditorsValidation) {
    as("MARIA", "Redactor");
    // Kept so that the real article window can be put back once the title is chosen; the
    // replacement would otherwise stay registered after this test.
    const WindowRegistry::Factory articole = WindowRegistry::factory(win::TfrmArticol.className());
    WindowRegistry::add(win::TfrmArticol.className(), [] { return static_cast<Form*>(&form<TitluAles>()); });
    lists[win::TfrmFormatCarte] = test::chooseRow("format_carte", "A5");
    auto& w = form<TfrmComintTipografie>();
    w.showForm();
    w.comandaNoua();
    const QString cod = w.currentOrder();
    EXPECT_EQ(cod, "CT 100");
    // abandoned: no header left behind
    w.renunta();
    EXPECT_EQ(db().scalar("select count(*) from com_int where com_int = 'CT 100'").asInt(), 0);
    EXPECT_EQ(w.currentOrder(), "");

    w.comandaNoua();
    // The same number again: the abandoned order no longer exists, so its number was not used up.
    ASSERT_EQ(w.currentOrder(), "CT 100");
    Dataset& d = *w.dsComIntTipografie;
    EXPECT_TRUE(w.alegeTitlu());
    WindowRegistry::add(win::TfrmArticol.className(), articole);
    EXPECT_EQ(d.asString("articol"), "Poezii alese");
    EXPECT_EQ(d.asString("autori"), "Arghezi, Eminescu");
    EXPECT_EQ(d.asString("isbn_carte"), " "); // none on the card: a single blank
    EXPECT_EQ(d.asDecimal("pret_coperta"), Decimal::parse("35.5"));
    // The remarks start from the title's category; saving below writes them back to it, turning
    // "librarii" into "librarii noi".
    EXPECT_EQ(d.asString("obs_distributie"), "librarii");
    EXPECT_TRUE(w.alege("format_carte"));
    EXPECT_EQ(d.asString("format_carte"), "A5");
    // Fields already filled by the title and format look-ups are mostly left out; these are the
    // remaining ones the operator types before saving.
    for (const auto& [f, v] : QList<QPair<QString, QString>>{{"tip_hartie", "Offset 80 g"},
                                                             {"tip_coperta", "mat"},
                                                             {"semnare_coperta", "Autor"},
                                                             {"tip_finisare", "Brosat"},
                                                             {"nr_pagini", "120"},
                                                             {"tiraj", "500"},
                                                             {"nr_ex_gratuite_autor", "10"},
                                                             {"nr_ex_cump_autor", "20"},
                                                             {"pret_coperta", "35.5"},
                                                             {"tehnoredactor", "ANA AGENT"},
                                                             {"forma_predare", "PDF"},
                                                             {"distributie", "Depozit"},
                                                             {"distributie2", "0722"}})
        type(w, f, v);
    // a required field missing stops the save
    type(w, "obs_distributie", "");
    try {
        w.salveaza();
        ADD_FAILURE() << "saved without obs_distributie";
    } catch (const UserError& e) {
        EXPECT_EQ(e.text(), "Campul obs_distributie trebuie completat");
    }
    // The refused save leaves the record in editing with what was typed, so only the missing field
    // has to be completed.
    EXPECT_TRUE(d.isEditing());
    type(w, "obs_distributie", "librarii noi");
    d.setValue("da_nu_lucrare_noua", false);
    w.salveaza();
    ASSERT_FALSE(d.isEditing()) << dialogs.errors.join("; ").toStdString();
    EXPECT_FALSE(d.asBool("da_nu_bn")); // follows "Lucrare NOUA"
    EXPECT_EQ(db().scalar("select categorie from articol where articol = 'Poezii alese'").asString(), "librarii noi");
    EXPECT_TRUE(w.validareEnabled(ValidareTipografie::Redactor));
    EXPECT_FALSE(w.validareEnabled(ValidareTipografie::RedactorSef));

    // the editor validates: the first chief editor and the sender get the PDF
    w.validareRedactor();
    ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("; ").toStdString();
    EXPECT_EQ(dialogs.lastMessage(), "E-mail trimis catre sef@editura.ro; redactie@editura.ro.");
    ASSERT_EQ(smtp.messages.size(), 1);
    // Addresses as the SMTP server receives them, in angle brackets: the first is the chief
    // editor's from kOrderSql, the second the outgoing user set in SetUp.
    EXPECT_EQ(smtp.messages[0].to, (QStringList{"<sef@editura.ro>", "<redactie@editura.ro>"}));
    EXPECT_TRUE(smtp.messages[0].data.contains("Comanda Tipar - Poezii alese"));
    EXPECT_TRUE(smtp.messages[0].data.contains("ComandaTipar - CT 100.pdf"));
    // validated: the editor can change nothing more
    EXPECT_FALSE(w.validareEnabled(ValidareTipografie::Redactor));
    EXPECT_EQ(lockType(d), LockType::ReadOnly);
    // The method refuses by itself; the rule does not depend only on the button being disabled.
    EXPECT_THROW(w.validareRedactorSef(), UserError);

    // the chief editor validates: the order goes to the printing house, the distribution list is written to
    as("ION POPA", "Redactor Sef");
    // The printing house refuses an operator it does not know, so the chief editor has to exist in
    // its database before validating.
    tipConn->exec("insert into emitent (emitent) values ('ION POPA') on conflict do nothing");
    w.showOrder(cod);
    EXPECT_TRUE(w.validareEnabled(ValidareTipografie::RedactorSef));
    w.validareRedactorSef();
    ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("; ").toStdString();
    EXPECT_EQ(
        tipConn->scalar("select redactor_sef from comanda_tipografie_primita where com_int = 'CT 100'").asString(),
        "ION POPA");
    EXPECT_FALSE(d.isNull("data_validare_redactor_sef"));
    ASSERT_EQ(smtp.messages.size(), 2);
    EXPECT_TRUE(smtp.messages[1].to.contains("<redactie@editura.ro>"));
    // More than two recipients shows that the distribution list was used, without fixing its
    // addresses here.
    EXPECT_GT(smtp.messages[1].to.size(), 2);

    // the supervisor validates after both editors: stamped at the printing house, and the mail goes
    as("DAN SUPER", "Supervisor");
    // This operator is created after SetUp gave out the mail settings, so they are copied from one
    // who has them.
    db().execScript(R"(
insert into emitent (emitent, rol_win) values ('DAN SUPER', 'Supervisor');
update emitent s set em_outgoing_email_server = e.em_outgoing_email_server,
       em_outgoing_email_port = e.em_outgoing_email_port, em_outgoing_email_user = e.em_outgoing_email_user,
       em_outgoing_email_secure = false
  from emitent e where e.emitent = 'ION POPA' and s.emitent = 'DAN SUPER';
)");
    tipConn->exec("insert into emitent (emitent) values ('DAN SUPER') on conflict do nothing");
    w.showOrder(cod);
    EXPECT_TRUE(w.validareEnabled(ValidareTipografie::Supervisor));
    EXPECT_THROW(w.validareRedactorSef(), UserError);
    w.validareSupervisor();
    ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("; ").toStdString();
    EXPECT_EQ(tipConn->scalar("select supervisor from comanda_tipografie_primita where com_int = 'CT 100'").asString(),
              "DAN SUPER");
    EXPECT_FALSE(d.isNull("data_validare_supervisor"));
    ASSERT_EQ(smtp.messages.size(), 3);
    // The supervisor's mail speaks of a changed order, where the earlier roles announce an added
    // one.
    EXPECT_TRUE(smtp.messages[2].data.contains("S-a modificat Comanda de tipar Nr. CT 100"));

    // someone outside the chain opens it and can change nothing
    as("ANA AGENT", "Operator");
    w.showOrder(cod);
    for (ValidareTipografie v :
         {ValidareTipografie::Redactor, ValidareTipografie::RedactorSef, ValidareTipografie::Supervisor})
        EXPECT_FALSE(w.validareEnabled(v));
    EXPECT_EQ(lockType(*w.dsComInt), LockType::ReadOnly);
    EXPECT_THROW(w.comandaNoua(), UserError);
}

TEST_F(TipografieWindows, TheChiefEditorsValidationWithThePrintingHouseDown) {
    // Replaces the name set in SetUp with a database that does not exist; TearDown removes the
    // variable in either case.
    qputenv("QIR_TIPOGRAFIE_DB", "nu_exista_tipografia");
    const QString cod = newOrder();
    as("ION POPA", "Redactor Sef");
    auto& w = form<TfrmComintTipografie>();
    w.showForm();
    w.showOrder(cod);
    w.validareRedactorSef();
    ASSERT_FALSE(dialogs.messages.isEmpty());
    // Exactly one message must match, and the ".+" after the colon requires it to give a reason as
    // well.
    EXPECT_EQ(dialogs.messages
                  .filter(QRegularExpression("^Baza de date a tipografiei \\(nu_exista_tipografia\\) "
                                             "nu este accesibila: .+"))
                  .size(),
              1)
        << dialogs.messages.join("\n").toStdString();
    // the chief editor's e-mail still goes out (the editor had validated)
    EXPECT_EQ(smtp.messages.size(), 1);
    // The window's record is checked in addition to the table, so a stamp shown on screen but
    // never saved would be noticed.
    EXPECT_TRUE(w.dsComIntTipografie->isNull("data_validare_redactor_sef"));
    EXPECT_EQ(stamp(cod), "-/false");
    EXPECT_EQ(received(), 0);
}

TEST_F(TipografieWindows, TheSearchListsTheOrdersOfTheRoleAndPeriod) {
    const QString a = newOrder("MARIA");
    const QString b = newOrder("ANA AGENT");
    // From here the two orders differ in three ways: a is validated by its editor and 40 days old,
    // b is not validated and new.
    db().exec("update com_int_tipografie set data_validare_redactor = null where com_int = :c", Params().set("c", b));
    db().exec("update com_int set data_emitere = current_date - 40 where com_int = :c", Params().set("c", a));
    auto& s = form<TfrmComIntTipografie_Cauta>();
    s.showForm();
    auto codes = [&] {
        QStringList out;
        for (int i = 0; i < s.dsComIntTipografie->recordCount(); ++i)
            out << s.dsComIntTipografie->valueAt(i, "com_int").asString();
        return out;
    };
    const QDate today = QDate::currentDate();
    // The expected lists are in order, b before a. The period includes its first day: starting 40
    // days back finds a, 39 days back does not. The editor and the supervisor each see only a,
    // while the chief editor sees both.
    struct Case {
        const char* emitent;
        const char* rol;
        QDate from;
        QStringList expected;
    } cases[] = {
        {"MARIA", "Redactor", today.addDays(-40), {a}},
        {"ION POPA", "redactor sef", today.addDays(-40), {b, a}},
        {"ION POPA", "Redactor Sef", today.addDays(-39), {b}},
        {"QIR", "Supervisor", today.addDays(-40), {a}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rol);
        as(c.emitent, c.rol);
        s.DataInceput->setDate(c.from);
        s.DataSfarsit->setDate(today);
        s.cauta();
        EXPECT_EQ(codes(), c.expected);
    }
    as("ION POPA", "Redactor Sef");
    s.DataInceput->setDate(today.addDays(-40));
    s.cauta();
    // Narrows the list already read, with no new search: "ana" finds "ANA AGENT" whatever the
    // letter case, and an empty filter brings both rows back.
    s.setFilter("redactor", "ana");
    EXPECT_EQ(codes(), QStringList{b});
    s.setFilter("redactor", "");
    EXPECT_EQ(codes().size(), 2);
    // another role on our database: the list stays as it was
    as("ANA AGENT", "Operator");
    // Starting today, a real search would drop the order from 40 days ago. Two rows afterwards
    // prove that the list was not read again.
    s.DataInceput->setDate(today);
    s.cauta();
    EXPECT_EQ(codes().size(), 2);
}

// "Vizualizare comenzi tipar" of the editor: the search shown with its list
// closed until its first "Cauta"; the order the operator moves to there is
// the editor's. Closed and shown again by the editor, the search reads its
// list again for the period it holds, on the order it was on: an order
// written meanwhile is listed (not an empty list until "Cauta").
TEST_F(TipografieWindows, TheEditorShowsTheSearchClosedThenFollowsItsChoice) {
    const QString a = newOrder("MARIA");
    const QString b = newOrder("MARIA");
    as("ION POPA", "Redactor Sef");
    auto& w = form<TfrmComintTipografie>();
    w.showForm();
    auto& s = form<TfrmComIntTipografie_Cauta>();
    const QDate today = QDate::currentDate();
    w.vizualizareComenziTipar();
    EXPECT_TRUE(s.isVisible());
    EXPECT_FALSE(s.dsComIntTipografie->isActive());
    s.DataInceput->setDate(today.addDays(-1));
    s.DataSfarsit->setDate(today);
    s.cauta();
    // Going back and forth shows that the editor follows every move, not just the first. The loop
    // ends on b, which is the row expected when the search is shown again.
    for (const QString& cod : {a, b, a, b}) {
        ASSERT_TRUE(s.dsComIntTipografie->locate("com_int", Value(cod)));
        EXPECT_EQ(w.currentOrder(), cod);
    }
    s.close();
    // Written while the search is closed, so it can appear in the list only if showing the window
    // reads the rows again.
    const QString c = newOrder("MARIA");
    w.vizualizareComenziTipar();
    EXPECT_TRUE(s.isVisible());
    ASSERT_TRUE(s.dsComIntTipografie->isActive());
    EXPECT_EQ(s.dsComIntTipografie->asString("com_int"), b);
    EXPECT_EQ(w.currentOrder(), b);
    // The start date chosen before closing is kept, so the new reading covers the operator's own
    // period.
    EXPECT_EQ(s.DataInceput->date(), today.addDays(-1));
    EXPECT_TRUE(s.dsComIntTipografie->locate("com_int", Value(c)));
    EXPECT_EQ(w.currentOrder(), c);
}

} // namespace
