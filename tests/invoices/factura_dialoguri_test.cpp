// The client invoice's small dialogs on the editor's header (sub-kind,
// payment mode, sales intermediary, client discount) in both generations of
// the editor: a choice confirmed writes the header, anything else nothing;
// the generation links ("Provenienta"); the search's batch print of the
// unlisted invoices with its listing marks and a failing print; the lot
// offer's receipt in the destination warehouse. Every test ends with the
// ledger check (DocDbTest).
#include "documents/DocFixture.h"
#include "app/families/CodeListWindow.h"
#include "app/windows/FrmAlegeTipizat.h"
#include "app/door/WindowRegistry.h"
#include "invoices/FacturaWindows.h"
#include "invoices/FrmClientFacturiInterne.h"
#include "invoices/FrmDialoguriFactura.h"
#include "stock/FrmDoc_creare.h"
#include "stock/FrmOfertaStocFIFO.h"
#include "support/PickRoad.h"
#include "support/FakeShell.h"
#include "support/WindowFixture.h"
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace qir;
using namespace qir::test;


namespace {

// Default day of the invoices. open() and receipts() look documents up under this date alone, so
// an invoice created for another day cannot be opened or followed through them. The generation
// link test repeats it in its SQL as '2026-11-02'.
const QDate kData(2026, 11, 2);
Decimal D(const char* s) { return Decimal::parse(QString::fromLatin1(s)); }

// Shared ground of the tests: codes set up once per test, invoices written straight into the
// tables, and editors of both generations handled through one reference type. The batch print and
// offer fixtures derive from it and run this set-up before their own.
class InvoiceDialogsTest : public WindowTest<DocDbTest> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ts.profile().gDaNuSchimbarePL = true;
        // "on conflict do nothing" leaves a row that already exists as it is, so the flags of
        // 'Disc 19' are set by a separate update that holds in both cases. 'Retras' is there to be
        // missed: it is discontinued, and the sub-kind list must not offer it. 'Disc 19' has the
        // same 19 % VAT as 'Marfa'.
        db().execScript(R"(
insert into partener (partener) values ('Client D'), ('Interm A'), ('Interm B') on conflict do nothing;
insert into partener_interm_vanz (partener, conts_deb_cred, conta_deb_cred) values
  ('Interm A', '462', '462.A'), ('Interm B', '462', '462.B') on conflict do nothing;
insert into tip_doc_fel (tip_doc, tip_doc_fel, discontinued) values ('FactCI', 'Retras', true) on conflict do nothing;
insert into mod_plata (mod_plata, ue_cod_mijloc_plata) values ('Plata test', '31') on conflict do nothing;
insert into articol (articol, um, proc_tva, da_nu_stocabil) values ('Marfa', 'BUC', 19, true),
  ('Disc 19', 'BUC', 19, false) on conflict do nothing;
update articol set da_nu_discount = true, da_nu_discount_off_invoice = false where articol = 'Disc 19';
)");
    }
    // An invoice of 'Client D' in `moneda` with lines of Marfa at the given prices (quantity 2).
    // An invoice in `moneda` (a foreign one at the rate 4.97).
    void invoice(const QString& nr, const QStringList& prices = {}, const QDate& data = kData,
                 const QString& moneda = "Lei") {
        // Every invoice starts with the sub-kind 'Intern' and no payment mode, and these are the
        // values a cancelled look-up must leave. The rate follows the currency: 1 for 'Lei', 4.97
        // for anything else. The cast gives the currency parameter the same type in both places.
        db().execCommand(
            "insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, "
            "tip_doc_fel, da_nu_emis_calculator) values (:d, 'FactCI', :nr, 'QIR', 'QIR', 'Client D', :m::text, "
            "case when :m::text = 'Lei' then 1 else 4.97 end, 'Intern', true)",
            {{"d", data}, {"nr", nr}, {"m", moneda}});
        // Each price becomes one line of quantity 2, so {"100", "50"} gives two lines worth 2 x
        // 100 + 2 x 50 = 300. Without prices the invoice has a header only, which is enough for
        // the look-up tests.
        for (const QString& p : prices)
            db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
                             "values (:d, 'FactCI', :nr, 'Marfa', 'BUC', 2, :p::numeric, 19)",
                             {{"d", data}, {"nr", nr}, {"p", p}});
    }
    // Header stamps written as the stock functions write them (past the stock guard).
    void stamp(const QString& nr, const QString& set, const QDate& data = kData) {
        // The third argument of set_config makes the setting local to the transaction, so it must
        // share one with the update: without begin and commit it would be gone before the update
        // ran. After the commit the guard is in force again. `set` is pasted in as SQL, so it must
        // be a valid assignment list.
        db().execScript(QString("begin; select set_config('qir.stoc_operare', 'da', true); "
                                "update doc set %1 where data_doc = '%3' and tip_doc = 'FactCI' and nr_doc = '%2'; "
                                "commit;")
                            .arg(set, nr, data.toString(Qt::ISODate)));
    }
    QString stored(const QString& nr, const QString& column, const QDate& data = kData) {
        // Reads the database, not the editor, so a change still pending in the form does not show
        // here. The tests compare a null column with empty text.
        return head(data.toString(Qt::ISODate), "FactCI", nr, column);
    }
    // The editor of the generation on the invoice.
    TfrmClientFacturiInterne_pg& open(FciGeneration g, const QString& nr) {
        // The older editor derives from the newer one, so both come back as the newer type and the
        // tests drive them with the same calls. They are shown modeless because the test has to go
        // on working while the window is open.
        if (g == FciGeneration::Older) {
            auto& w = form<TfrmClientFacturiInterne>();
            w.show({kData, "FactCI", nr}, OpenMode::Modeless);
            return w;
        }
        auto& w = form<TfrmClientFacturiInterne_pg>();
        w.show({kData, "FactCI", nr}, OpenMode::Modeless);
        return w;
    }
    void closeEditors() {
        // existingForm gives null for an editor that was not opened, and the cast keeps the null,
        // so the list may hold either generation, both or none.
        for (TfrmClientFacturiInterne_pg* w :
             {static_cast<TfrmClientFacturiInterne_pg*>(existingForm<TfrmClientFacturiInterne>()),
              existingForm<TfrmClientFacturiInterne_pg>()}) {
            if (!w) continue;
            // Pending edits are dropped before the close, the lines ahead of the header they
            // belong to. Tests that leave the header in edit on purpose rely on this to start the
            // next pass with nothing pending.
            if (w->lines().isEditing()) w->lines().cancel();
            if (w->header().isEditing()) w->header().cancel();
            w->close();
        }
    }
};

// ----------------------------------------------------------------- header look-ups

TEST_F(InvoiceDialogsTest, SubKindAndPaymentModeLookUpsWriteTheHeaderOnlyOnOk) {
    db().execCommand("update doc set conditii_plata = null where tip_doc = 'FactCI'");
    struct Case {
        FciGeneration gen;
        const char* field;
        AnyWindowKey window;
        const char* choice;
        bool ok; // the operator confirms (else: Cancel, or the window closed)
        const char* want; // the header's value afterwards
    };
    const auto O = FciGeneration::Older;
    const auto N = FciGeneration::Newer;
    int n = 0;
    // The sub-kind has a different window in each generation, while the payment mode uses the same
    // one in both. The expected value after a cancel is what invoice() wrote: 'Intern' for the
    // sub-kind, empty for the payment mode.
    for (const Case& c :
         std::vector<Case>{{N, "tip_doc_fel", win::TfrmTipDocFel, "Custodie", true, "Custodie"},
                           {N, "tip_doc_fel", win::TfrmTipDocFel, "Custodie", false, "Intern"},
                           {O, "tip_doc_fel", win::TfrmTip_doc_fel, "Marfa din aviz", true, "Marfa din aviz"},
                           {O, "tip_doc_fel", win::TfrmTip_doc_fel, "Marfa din aviz", false, "Intern"},
                           {N, "conditii_plata", win::TfrmModPlata, "Plata test", true, "Plata test"},
                           {N, "conditii_plata", win::TfrmModPlata, "Plata test", false, ""},
                           {O, "conditii_plata", win::TfrmModPlata, "Plata test", true, "Plata test"}}) {
        // A new invoice for each case, H1, H2 and so on, so that a value saved by one case cannot
        // be taken for the result of the next.
        const QString nr = QStringLiteral("H%1").arg(++n);
        SCOPED_TRACE(nr.toStdString() + " " + c.window.name + (c.ok ? " Ok" : " Cancel"));
        invoice(nr);
        TfrmClientFacturiInterne_pg& w = open(c.gen, nr);
        ASSERT_TRUE(w.hasDocument());
        modalsShown.clear();
        QStringList listed;
        // The column of the list is not always named like the header field: 'conditii_plata' is
        // filled from the list's 'mod_plata'. The comparison goes through QString, so it compares
        // the text and not the pointers.
        const QString key = QString::fromLatin1(c.field == QString("tip_doc_fel") ? "tip_doc_fel" : "mod_plata");
        // Runs when the look-up window is shown modally, and its return value is the dialog's
        // result. The rows are collected before any click, so the content of the list can be
        // checked for confirmed and cancelled cases alike.
        lists[c.window.className()] = [&, key](Form& f) {
            auto& l = dynamic_cast<TCodeListWindow&>(f);
            for (int r = 0; r < l.ds().recordCount(); ++r) listed << l.ds().valueAt(r, key).asString();
            // the operator clicks the row in the list's grid, then "Ok" (the list's own caption) or Cancel
            if (c.ok) return test::chooseRow(key, QString::fromLatin1(c.choice), l.okButton()->text())(f);
            // The cancelled case selects the row too, so what it proves is that a selection
            // without confirmation is not written, not merely that an untouched list writes
            // nothing.
            grid::GridWidget* g = test::pickGridOf(f, key);
            if (!g || !test::clickRow(*g, key, QString::fromLatin1(c.choice))) return int(QDialog::Rejected);
            // the older sub-kind list has its own Cancel; the others are closed
            if (auto* cancel = f.findChild<QPushButton*>("btnCancel")) {
                cancel->click();
                return f.result();
            }
            return int(QDialog::Rejected);
        };
        EXPECT_EQ(w.runPicker(DocPart::Header, c.field), c.ok);
        EXPECT_EQ(modalsShown, QStringList({c.window.className()}));
        EXPECT_EQ(w.header().asString(c.field), c.want);
        // A confirmed choice puts the header in edit and waits there until saveHeader() stores it.
        // A cancelled one must not even open an edit, or the editor would be left with a change
        // the operator never made.
        EXPECT_EQ(w.header().isEditing(), c.ok);
        if (key == "tip_doc_fel") {
            // the active sub-kinds of the invoice's own kind only
            EXPECT_TRUE(listed.contains("Taxare Inversa")) << listed.join(",").toStdString();
            EXPECT_FALSE(listed.contains("Retras"));
            EXPECT_FALSE(listed.contains("Urmeaza factura"));
            EXPECT_FALSE(listed.contains("Adaos Comercial"));
        } else {
            EXPECT_TRUE(listed.contains("Numerar")) << listed.join(",").toStdString();
        }
        if (c.ok) w.saveHeader();
        EXPECT_EQ(stored(nr, c.field), c.want);
        // The handler holds references to variables of this pass, so it has to go before they do.
        lists.remove(c.window.className());
        closeEditors();
    }
}

TEST_F(InvoiceDialogsTest, TheSalesIntermediaryIsWrittenIntoTheHeaderByOkOnly) {
    invoice("I1");
    TfrmClientFacturiInterne_pg& w = open(FciGeneration::Newer, "I1");
    ASSERT_TRUE(w.runCommand("Intermediar Vanzare"));
    // This window is modeless, so no handler is registered for it: runCommand() returns with the
    // window open and the test works on it directly. The same pointer is used after each
    // reopening, because closing hides the window and does not destroy it.
    auto* dlg = existingForm<TfrmClientFactCIIntermediarVanzare>();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible()); // beside the editor, without waiting
    QStringList offered;
    for (int i = 0; i < dlg->intermediar()->count(); ++i) offered << dlg->intermediar()->itemText(i);
    EXPECT_EQ(offered.value(0), ""); // none
    EXPECT_TRUE(offered.contains("Interm A"));
    EXPECT_TRUE(offered.contains("Interm B"));
    EXPECT_FALSE(offered.contains("Client D"));
    EXPECT_EQ(dlg->idComanda()->text(), "");

    // closed without Ok: nothing written
    dlg->idComanda()->setText("555");
    dlg->intermediar()->setCurrentText("Interm B");
    dlg->close();
    // The two fields stand for the header columns doc_id_ext and deb_cred. Closing must leave the
    // header out of edit as well as both columns null.
    EXPECT_FALSE(w.header().isEditing());
    EXPECT_TRUE(w.header().isNull("doc_id_ext"));
    EXPECT_TRUE(w.header().isNull("deb_cred"));

    // Ok: both into the header, saved by the editor
    ASSERT_TRUE(w.runCommand("Intermediar Vanzare"));
    // The "555" typed before the close must not come back: the fields are filled from the header
    // each time the window is shown, even though it is the same window object.
    EXPECT_EQ(dlg->idComanda()->text(), ""); // the header's values again
    // Ten digits on purpose or not, this number is above the 32-bit range (4294967295 at most), so
    // the round trip also shows that the value is kept whole.
    dlg->idComanda()->setText("9876543210");
    dlg->intermediar()->setCurrentText("Interm A");
    dlg->pressOk();
    EXPECT_FALSE(dlg->isVisible());
    // pressOk() only fills the header and leaves it in edit; the database changes with the
    // saveHeader() that follows.
    EXPECT_TRUE(w.header().isEditing());
    w.saveHeader();
    EXPECT_EQ(stored("I1", "doc_id_ext"), "9876543210");
    EXPECT_EQ(stored("I1", "deb_cred"), "Interm A");

    // shown again: the stored values; emptied and confirmed: both cleared
    ASSERT_TRUE(w.runCommand("Intermediar Vanzare"));
    EXPECT_EQ(dlg->idComanda()->text(), "9876543210");
    EXPECT_EQ(dlg->intermediar()->currentText(), "Interm A");
    dlg->idComanda()->clear();
    // Index 0 is the empty entry checked at the start of the test, so confirming it clears the
    // intermediary instead of choosing one.
    dlg->intermediar()->setCurrentIndex(0);
    dlg->pressOk();
    w.saveHeader();
    EXPECT_EQ(stored("I1", "doc_id_ext"), "");
    EXPECT_EQ(stored("I1", "deb_cred"), "");
}

TEST_F(InvoiceDialogsTest, TheDiscountLinesTakeThePercentageFromTheGenerationsDiscountWindow) {
    struct Case {
        FciGeneration gen;
        AnyWindowKey window;
        int answer;
        const char* percent;
    };
    int n = 0;
    for (const Case& c : std::vector<Case>{{FciGeneration::Newer, win::TfrmClientDiscount_pg, QDialog::Rejected, "10"},
                                           {FciGeneration::Newer, win::TfrmClientDiscount_pg, QDialog::Accepted, "10"},
                                           {FciGeneration::Older, win::TfrmClientDiscount, QDialog::Rejected, "10"},
                                           {FciGeneration::Older, win::TfrmClientDiscount, QDialog::Accepted, "10"}}) {
        const QString nr = QStringLiteral("D%1").arg(++n);
        SCOPED_TRACE(nr.toStdString() + " " + c.window.name);
        invoice(nr, {"100", "50"});
        // Written before the editor opens, so that the editor loads it. It differs from the 10
        // applied below, which lets the test tell the initial percentage from the applied one.
        db().execCommand("update doc set proc_discount_initial = 4 where nr_doc = :n", {{"n", nr}});
        TfrmClientFacturiInterne_pg& w = open(c.gen, nr);
        modalsShown.clear();
        QString shownInitial;
        lists[c.window.className()] = [&](Form& f) {
            // The fields are looked up by object name, so one handler serves the discount windows
            // of both generations.
            auto* initial = f.findChild<QLineEdit*>("edProcDiscountInitial");
            auto* applied = f.findChild<QLineEdit*>("edProcDiscountAplicat");
            if (!initial || !applied) return int(QDialog::Rejected);
            shownInitial = initial->text();
            // The percentage is typed whatever the answer is, so the rejected cases prove that a
            // typed but unconfirmed value has no effect.
            applied->setText(c.percent);
            return c.answer;
        };
        // an edit of the header not saved yet refuses the window, and stays
        w.header().edit();
        w.header().setValue("obs_txt", "nesalvat");
        // The refusal comes before the window is shown, hence no modal, and the pending text is
        // neither saved nor dropped. The same call goes through once saveHeader() has ended the
        // edit.
        EXPECT_FALSE(w.modificarePret("Pozitii separate discount pentru fiecare proc_tva"));
        EXPECT_TRUE(modalsShown.isEmpty());
        EXPECT_EQ(w.header().asString("obs_txt"), "nesalvat");
        w.saveHeader();
        EXPECT_EQ(stored(nr, "obs_txt"), "nesalvat");
        w.modificarePret("Pozitii separate discount pentru fiecare proc_tva");
        EXPECT_EQ(modalsShown, QStringList({c.window.className()}));
        // Compared as decimals, because the field may show the number with trailing zeros.
        EXPECT_EQ(Decimal::parse(shownInitial), D("4"));
        EXPECT_FALSE(w.header().isEditing());
        const bool ok = c.answer == QDialog::Accepted;
        // Discount lines are made per VAT rate, and both invoice lines have 19 %, so a single line
        // is added: 2 + 1 = 3. It is worth -30, which takes the sum below from 300 to 270. A
        // rejected window leaves the 2 lines and their 300.
        EXPECT_EQ(count(QString("select count(*) from doc_poz where nr_doc = '%1'").arg(nr)), ok ? 3 : 2);
        EXPECT_EQ(stored(nr, "proc_discount_aplicat"), ok ? "10.000000" : "");
        // the discount line takes 10 % of 2 x 100 + 2 x 50
        EXPECT_EQ(db().scalar(QString("select sum(cant * pret) from doc_poz where nr_doc = '%1'").arg(nr)).asDecimal(),
                  ok ? D("270") : D("300"));
        lists.remove(c.window.className());
        closeEditors();
    }
}

// ----------------------------------------------------------------- "Provenienta"

TEST_F(InvoiceDialogsTest, ProvenientaShowsTheInvoicesGenerationLinksModally) {
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, moneda, curs) values ('2026-11-01', 'AVZ_C', 'A1', 'Lei', 1),
  ('2026-11-01', 'AVZ_C', 'A2', 'Lei', 1), ('2026-10-30', 'Cmd_C', 'C1', 'Lei', 1);
)");
    invoice("P1");
    invoice("P2");
    // o_gen_link takes the invoice's key first and the source document's key after it. P1 gets two
    // sources and P2 another one, so a window that did not filter by invoice would show the wrong
    // rows.
    db().execScript("select o_gen_link('2026-11-02', 'FactCI', 'P1', '2026-11-01', 'AVZ_C', 'A1');"
                    "select o_gen_link('2026-11-02', 'FactCI', 'P1', '2026-10-30', 'Cmd_C', 'C1');"
                    "select o_gen_link('2026-11-02', 'FactCI', 'P2', '2026-11-01', 'AVZ_C', 'A2');");
    for (const FciGeneration g : {FciGeneration::Newer, FciGeneration::Older}) {
        for (const QString nr : {"P1", "P2"}) {
            TfrmClientFacturiInterne_pg& w = open(g, nr);
            QStringList shown;
            // Registered again on each pass, because it writes into the list of that pass.
            lists[win::TfrmDoc_creare.className()] = [&shown](Form& f) {
                Dataset& d = static_cast<TfrmDoc_creare&>(f).ds();
                for (int r = 0; r < d.recordCount(); ++r)
                    shown << d.valueAt(r, "tip_doc_sursa").asString() + " " + d.valueAt(r, "nr_doc_sursa").asString();
                return int(QDialog::Accepted);
            };
            modalsShown.clear();
            ASSERT_TRUE(w.runMenuItem("Provenienta"));
            EXPECT_EQ(modalsShown, QStringList({win::TfrmDoc_creare.className()}));
            // The sources come oldest first: the 'Cmd_C' of 30 October stands before the 'AVZ_C'
            // of 1 November, although they were linked in the opposite order.
            EXPECT_EQ(shown, nr == "P1" ? QStringList({"Cmd_C C1", "AVZ_C A1"}) : QStringList({"AVZ_C A2"}))
                << nr.toStdString();
            // refused while the header is being edited
            w.header().edit();
            // The pending edit has to be saved or rolled back by the operator first, which is what
            // the message asks for. closeEditors() cancels it, so the next pass can open an editor
            // again.
            w.header().setValue("obs_txt", "x");
            modalsShown.clear();
            dialogs.messages.clear();
            w.runMenuItem("Provenienta");
            EXPECT_TRUE(modalsShown.isEmpty());
            EXPECT_EQ(dialogs.messages, QStringList({"Tastati Commit sau RollBack"}));
            closeEditors();
        }
    }
}

// ----------------------------------------------------------------- batch print of the search

class BatchPrintTest : public InvoiceDialogsTest {
protected:
    const QDate kZi{2031, 3, 2};
    // Records the verb, file and content of each print call in place of a real printer. Answers
    // set in advance are given in order; with none set, the prints succeed.
    FakeShell shell;
    QTemporaryDir temp;
    QByteArray oldTemp;

    // Of the seven invoices only G0, G1 and G2 qualify for March. Each of the others fails one
    // condition: G3 is already listed, G4 is in EUR, G5 is cancelled, and G6 falls one day after
    // the range.
    void SetUp() override {
        InvoiceDialogsTest::SetUp();
        // The variable belongs to the whole process, so the old value is kept here, before it is
        // replaced, and TearDown() puts it back for the tests that follow.
        oldTemp = qgetenv("Temp");
        qputenv("Temp", temp.path().toUtf8());
        standardSettings();
        // a month of its own (no other invoice in it)
        invoice("G1", {"10"}, kZi);
        invoice("G2", {"20"}, kZi);
        invoice("G3", {"30"}, kZi);
        stamp("G3", "data_listare = '2031-03-05'", kZi); // listed already
        invoice("G4", {"40"}, kZi, "EUR"); // not in lei
        invoice("G5", {"50"}, kZi);
        stamp("G5", "data_anulare = now()", kZi); // cancelled
        invoice("G6", {"60"}, QDate(2031, 4, 1)); // after the range
        invoice("G0", {"5"}, QDate(2031, 3, 1)); // first day of the range
    }
    void TearDown() override {
        qputenv("Temp", oldTemp);
        InvoiceDialogsTest::TearDown();
    }
    // One local template of the invoices in lei; the own company in the list.
    void standardSettings() {
        // Deletes before inserting, so it can be called again to undo what a test changed in the
        // templates or the list. The company's code is copied from eu as it stands at that moment,
        // so the company is listed even after a test has altered its code. An empty code is not
        // listed at all.
        db().execScript(R"(
delete from raport_tipizate where tipizat = 'FactCI';
insert into raport_tipizate (tipizat, raport, den_raport, da_nu_valuta) values ('FactCI', 'FacturaCI', 'Factura', false);
delete from firma_lista where lista = 'FactCI_listare_globala';
insert into firma_lista (lista, cod_cci) select 'FactCI_listare_globala', cod_cci from eu where coalesce(cod_cci, '') <> '';
)");
    }
    TfrmClientFacturiInterne_Cauta& search() {
        auto& s = form<TfrmClientFacturiInterne_Cauta>();
        s.setRange(QDate(2031, 3, 1), QDate(2031, 3, 31));
        return s;
    }
    QStringList listedOn(const QDate& d) {
        QStringList out;
        // Compares with midnight of the day, so it finds a mark written as a plain date and would
        // miss one that carried a time of day.
        const Result r =
            db().exec("select nr_doc from doc where tip_doc = 'FactCI' and data_listare = :d order by nr_doc",
                      {{"d", QDateTime(d, QTime(0, 0))}});
        for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).asString();
        return out;
    }
    QStringList printedFiles() const {
        QStringList out;
        // Keeps the file name without its folder, since the temporary folder is different in each
        // run. The calls stay in their order, so the comparison checks the order of printing too.
        for (const FakeShell::Call& c : shell.calls) out << c.verb + " " + QFileInfo(c.file).fileName();
        return out;
    }
};

TEST_F(BatchPrintTest, EveryUnlistedInvoiceInLeiOfTheRangeIsPrintedAndMarkedOnce) {
    const QDate today = QDate::currentDate();
    // The question is asked inside the call, so the answer has to be queued beforehand.
    dialogs.answers.enqueue(true);
    EXPECT_EQ(search().listareGlobala(), 3);
    EXPECT_EQ(dialogs.questions,
              QStringList({"Aceasta functie va lista 3 facturi! Sunteti sigur ca doriti listarea?"}));
    // The file name is the template's 'raport' followed by the invoice number. G0 is printed first
    // although it was inserted last.
    EXPECT_EQ(printedFiles(), QStringList({"Print FacturaCIG0.pdf", "Print FacturaCIG1.pdf", "Print FacturaCIG2.pdf"}));
    // A PDF file begins with this mark, so an empty or foreign file would not pass.
    for (const FakeShell::Call& c : shell.calls) EXPECT_TRUE(c.content.startsWith("%PDF")) << c.file.toStdString();
    EXPECT_EQ(dialogs.messages, QStringList({"Numar facturi listate : 3"}));
    EXPECT_EQ(listedOn(today), QStringList({"G0", "G1", "G2"}));
    EXPECT_EQ(stored("G3", "data_listare", kZi), "2031-03-05 00:00:00"); // its own date kept
    for (const char* nr : {"G4", "G5"}) EXPECT_EQ(stored(nr, "data_listare", kZi), "") << nr;
    EXPECT_EQ(stored("G6", "data_listare", QDate(2031, 4, 1)), "");
    EXPECT_TRUE(modalsShown.isEmpty()); // one template: no chooser

    // nothing left: 0 to print, 0 printed
    shell.calls.clear();
    dialogs.messages.clear();
    dialogs.answers.enqueue(true);
    // The marks of the first run take its three invoices out of the second. The question is still
    // asked for 0 invoices, so an answer is needed again, and the result is 0, not the -1 of a
    // refusal.
    EXPECT_EQ(search().listareGlobala(), 0);
    EXPECT_EQ(dialogs.lastQuestion(), "Aceasta functie va lista 0 facturi! Sunteti sigur ca doriti listarea?");
    EXPECT_TRUE(shell.calls.isEmpty());
    EXPECT_EQ(dialogs.messages, QStringList({"Numar facturi listate : 0"}));
}

TEST_F(BatchPrintTest, AFailingPrintEndsTheRunWithoutMarkingItsInvoice) {
    // One answer per print: G0 succeeds, G1 fails. The second run below has no failure left to
    // meet.
    shell.answers = {shell_answer::Success, shell_answer::FileNotFound};
    dialogs.answers.enqueue(true);
    EXPECT_THROW(search().listareGlobala(), UserError);
    // The failed call is recorded as well, so G1 appears here but not among the marked invoices.
    // G0 keeps its mark after the exception, which means each invoice is marked after its own
    // print and not all together at the end.
    EXPECT_EQ(printedFiles(), QStringList({"Print FacturaCIG0.pdf", "Print FacturaCIG1.pdf"}));
    EXPECT_EQ(listedOn(QDate::currentDate()), QStringList({"G0"})); // G1 failed, G2 never reached
    EXPECT_TRUE(dialogs.messages.isEmpty()); // no count after a failure
    // run again: the rest, G0 not again
    shell.calls.clear();
    dialogs.answers.enqueue(true);
    EXPECT_EQ(search().listareGlobala(), 2);
    EXPECT_EQ(printedFiles(), QStringList({"Print FacturaCIG1.pdf", "Print FacturaCIG2.pdf"}));
    EXPECT_EQ(listedOn(QDate::currentDate()), QStringList({"G0", "G1", "G2"}));
}

TEST_F(BatchPrintTest, RefusalsBeforeAnythingIsPrinted) {
    struct Case {
        const char* name;
        std::function<void()> setUp;
        bool answer; // the operator's answer to the count (when asked)
        QStringList questions, messages;
    };
    const QString ask = "Aceasta functie va lista 3 facturi! Sunteti sigur ca doriti listarea?";
    // The cases follow the order of the checks: the company's place in the list comes first, then
    // the question, and the template last. That is why the first two expect no question and the
    // last two expect both a question and a message.
    for (const Case& c : std::vector<Case>{
             {"a firm outside the list never reaches the question",
              [this] { db().execCommand("delete from firma_lista where lista = 'FactCI_listare_globala'"); },
              true,
              {},
              {"Aceasta functiune nu este disponibila pentru firma dumneavoastra"}},
             {"the list compares the fiscal code as written",
              [this] {
                  // The codes differ by the "RO" prefix alone, and that is enough for a refusal
                  // here. The stock offer's list, tested further down, accepts the same
                  // difference.
                  db().execScript("update eu set cod_cci = 'RO777';"
                                  "update firma_lista set cod_cci = '777' where lista = 'FactCI_listare_globala';");
              },
              true,
              {},
              {"Aceasta functiune nu este disponibila pentru firma dumneavoastra"}},
             {"the operator answers No", [] {}, false, {ask}, {}},
             {"several templates and the chooser cancelled",
              [this] {
                  // With the standard template this makes two, so the chooser is needed. No
                  // handler is registered for it, and the run ends as it does when nothing is
                  // chosen.
                  db().execCommand(
                      "insert into raport_tipizate (tipizat, raport, den_raport) values ('FactCI', 'Alt', 'Alt')");
              },
              true,
              {ask},
              {"Nu este ales nici un tipizat! Nu listam!"}},
             {"no template",
              [this] { db().execCommand("delete from raport_tipizate where tipizat = 'FactCI'"); },
              true,
              {ask},
              {"Nu aveti nici un tipizat pt raport "}}}) {
        SCOPED_TRACE(c.name);
        // Restores the templates and the list that the previous case changed, then the case
        // applies its own change on top. Reversing the two calls would wipe out the change under
        // test.
        standardSettings();
        c.setUp();
        dialogs.questions.clear();
        dialogs.messages.clear();
        dialogs.answers.clear();
        // Queued only where the question is expected, so that no unused answer is left over.
        if (!c.questions.isEmpty()) dialogs.answers.enqueue(c.answer);
        // -1 stands for a run that was refused, as opposed to 0 for a run that found nothing to
        // print.
        EXPECT_EQ(search().listareGlobala(), -1);
        EXPECT_EQ(dialogs.questions, c.questions);
        EXPECT_EQ(dialogs.messages, c.messages);
        EXPECT_TRUE(shell.calls.isEmpty());
        EXPECT_TRUE(listedOn(QDate::currentDate()).isEmpty());
    }
}

// ----------------------------------------------------------------- the offer's destination receipt

class OfferReceiptTest : public InvoiceDialogsTest {
protected:
    void SetUp() override {
        InvoiceDialogsTest::SetUp();
        // Receipt R1 brings 20 pieces at a cost of 10 into S1, and o_stoc_scad enters it into the
        // stock. The tests discharge from these pieces, 2 per invoice. The company's code is fixed
        // because the cases compare it with the listed one.
        db().execScript(R"(
insert into magazie (magazie, den_magazie) values ('S1', 'Sursa'), ('D1', 'Destinatie') on conflict do nothing;
update eu set cod_cci = 'RO123';
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) values ('2026-11-01', 'NIR', 'R1', 'S1', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret) values ('2026-11-01', 'NIR', 'R1', 1, 'Marfa', 20, 10);
select o_stoc_scad('2026-11-01', 'NIR', 'R1');
)");
    }
    // The receipts made from the invoice: "number warehouse operated quantity".
    QStringList receipts(const QString& nr) {
        QStringList out;
        // Goes from the invoice to its receipts through the links in doc_creare. On a receipt,
        // magazie_sursa holds the warehouse that receives, so it is compared with the invoice's
        // magazie_dest. "true" means that the receipt has its stock stamp, and trim_scale turns
        // 2.000 into 2. A typical row reads "<number> D1 true 2".
        const Result r = db().exec(R"(
select n.nr_doc || ' ' || n.magazie_sursa || ' ' || (n.data_stoc is not null) || ' ' ||
       (select trim_scale(sum(p.cant)) from doc_poz p where (p.data_doc, p.tip_doc, p.nr_doc) = (n.data_doc, n.tip_doc, n.nr_doc))
  from doc_creare c join doc n on (n.data_doc, n.tip_doc, n.nr_doc) = (c.data_doc, c.tip_doc, c.nr_doc)
 where c.tip_doc = 'NIR' and c.data_doc_sursa = :d and c.tip_doc_sursa = 'FactCI' and c.nr_doc_sursa = :n
 order by n.nr_doc)",
                                   {{"d", kData}, {"n", nr}});
        for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).asString();
        return out;
    }
};

TEST_F(OfferReceiptTest, TheListedCompaniesReceiveTheOfferedGoodsInTheDestinationWarehouse) {
    struct Case {
        const char *nr, *dest, *listed; // the invoice's destination; the code written in the list ("" none)
        bool receipt;
    };
    for (const Case& c : std::vector<Case>{{"OR1", "D1", "123", true}, // the code without "RO" matches
                                           {"OR2", "D1", "RO123", true},
                                           {"OR3", "", "123", false}, // no destination
                                           {"OR4", "D1", "", false}, // not a listed company
                                           {"OR5", "D1", "456", false}}) {
        SCOPED_TRACE(c.nr);
        // Emptied on each pass, so the list holds at most the one code of the case.
        db().execCommand("delete from firma_lista where lista = 'OfertaStoc_NIR_mag_dest'");
        if (*c.listed)
            db().execCommand("insert into firma_lista (lista, cod_cci) values ('OfertaStoc_NIR_mag_dest', :c)",
                             {{"c", QString::fromLatin1(c.listed)}});
        invoice(c.nr, {"25"});
        // invoice() sets no warehouses, so they are added here, before the editor opens and loads
        // the header. An empty destination becomes null.
        db().execCommand("update doc set magazie_sursa = 'S1', magazie_dest = nullif(:m, '') "
                         "where tip_doc = 'FactCI' and nr_doc = :n",
                         {{"m", QString::fromLatin1(c.dest)}, {"n", QString::fromLatin1(c.nr)}});
        TfrmClientFacturiInterne_pg& w = open(FciGeneration::Newer, c.nr);
        dialogs.messages.clear();
        ASSERT_TRUE(w.runCommand("Scad Stoc cu Oferta"));
        auto& offer = static_cast<TfrmOfertaStocFIFO_Pg&>(*findWindow(win::TfrmOfertaStocFIFO_Pg));
        ASSERT_TRUE(offer.isVisible());
        offer.cxButton1Click();
        const QStringList made = receipts(c.nr);
        // The discharge happens in every case. The list and the destination decide only whether a
        // receipt is made in addition.
        EXPECT_FALSE(w.header().isNull("data_stoc"));
        if (c.receipt) {
            // Must stop the test when no receipt was made, because the next lines read the first
            // element.
            ASSERT_EQ(made.size(), 1) << made.join(",").toStdString();
            const QString nir = made[0].section(' ', 0, 0);
            EXPECT_EQ(made[0], nir + " D1 true 2");
            EXPECT_EQ(dialogs.messages,
                      QStringList({"S-a operat scaderea stocului ", "S-a generat si operat NIR-ul " + nir}));
        } else {
            EXPECT_TRUE(made.isEmpty()) << made.join(",").toStdString();
            EXPECT_EQ(dialogs.messages, QStringList({"S-a operat scaderea stocului "}));
        }
        closeEditors();
    }
    // the goods went out of S1 once per invoice and into D1 once per receipt
    EXPECT_EQ(db().scalar("select trim_scale(sum(cant)) from doc_poz_stoc s where s.tip_doc_e = 'FactCI'").asString(),
              "10");
}

// A point of sale receives at retail prices: the article's own, else its cost
// with VAT; a failing receipt takes the discharge back with it.
TEST_F(OfferReceiptTest, APointOfSaleReceivesAtTheArticlesRetailPrice) {
    db().execScript(R"(
insert into magazie (magazie, den_magazie, da_nu_pos) values ('P1', 'Magazin', true) on conflict do nothing;
insert into firma_lista (lista, cod_cci) values ('OfertaStoc_NIR_mag_dest', 'RO123');
)");
    struct Case {
        const char *nr, *retail, *expected; // the article's retail price ("" none); the line's pret_mon
    };
    // The first article has its own retail price and keeps it. The second has none, so the price
    // is the cost from R1 plus VAT: 10 x 1.19 = 11.9. The invoice's own price of 25 plays no part.
    for (const Case& c : std::vector<Case>{{"OP1", "14.99", "14.99"}, {"OP2", "", "11.9"}}) {
        SCOPED_TRACE(c.nr);
        // Set before the discharge, since the receipt takes its price from the article at that
        // point. The empty text becomes null, which stands for an article without a retail price.
        db().execCommand(
            "update articol set pret_amanunt = nullif(:p, '')::numeric, proc_tva = 19 where articol = 'Marfa'",
            {{"p", QString::fromLatin1(c.retail)}});
        invoice(c.nr, {"25"});
        db().execCommand(
            "update doc set magazie_sursa = 'S1', magazie_dest = 'P1' where tip_doc = 'FactCI' and nr_doc = :n",
            {{"n", QString::fromLatin1(c.nr)}});
        db().execCommand("update doc_poz set proc_tva = 19 where tip_doc = 'FactCI' and nr_doc = :n",
                         {{"n", QString::fromLatin1(c.nr)}});
        TfrmClientFacturiInterne_pg& w = open(FciGeneration::Newer, c.nr);
        ASSERT_TRUE(w.runCommand("Scad Stoc cu Oferta"));
        auto& offer = static_cast<TfrmOfertaStocFIFO_Pg&>(*findWindow(win::TfrmOfertaStocFIFO_Pg));
        offer.cxButton1Click();
        const QStringList made = receipts(c.nr);
        ASSERT_EQ(made.size(), 1) << made.join(",").toStdString();
        const QString nir = made[0].section(' ', 0, 0);
        EXPECT_EQ(made[0], nir + " P1 true 2");
        EXPECT_EQ(
            db().scalar("select trim_scale(pret_mon) from doc_poz where tip_doc = 'NIR' and nr_doc = :n", {{"n", nir}})
                .asString(),
            QString::fromLatin1(c.expected));
        closeEditors();
    }
    // the markup the receipt shows is the retail price without VAT over the cost
    EXPECT_EQ(db().scalar("select string_agg(proc_adaos_pret::text, ' ' order by nr_doc) from view_nir_adaos_comercial "
                          "where magazie_sursa = 'P1'")
                  .asString(),
              "25.97 0.00");
}

} // namespace
