// The older client-invoice editor: only where it differs from the newer one
// (whose own tests cover what the two share), as one table of cases over
// one fixture. Every case ends with the ledger check of the fixture.
#include "documents/DocFixture.h"
#include "invoices/FacturaWindows.h"
#include "invoices/FrmClientFacturiInterne.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "support/WindowFixture.h"
#include "support/WindowStandIns.h"
#include "app/door/WindowContracts.h"
#include "app/door/keys/MasterdataKeys.h"
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcut>
#include <QTreeView>

using namespace qir;
using namespace qir::test;

namespace {

// Repeated as '2026-11-02' in the raw SQL and in the calls to insertLine and head; the two forms
// have to stay equal.
const QDate kData(2026, 11, 2);
// Builds expected amounts from their decimal text, so a value such as 35.84 never passes through a
// double.
Decimal D(const char* s) { return Decimal::parse(QString::fromLatin1(s)); }

// A key pressed in a widget, as the operator types it.
void press(QWidget* w, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier, const QString& text = {}) {
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack
    // and the effect can be checked on the next line.
    QKeyEvent e(QEvent::KeyPress, k, m, text);
    QCoreApplication::sendEvent(w, &e);
}

// The cases share one database and one window. The helpers put an invoice in by SQL, open it in
// the older editor and bring the window back to a neutral state afterwards.
class OlderInvoiceTest : public WindowTest<DocDbTest> {
protected:
    // gDaNuSchimbarePL is on by default so that work points do not get in the way; one case turns
    // it off. 'Client V' carries the defaults the cases look for: a fiscal code, 10 days to pay, a
    // default bank account, and two delegates, of whom Ion has a password and Dan has none.
    void SetUp() override {
        WindowTest::SetUp();
        ts.profile().gDaNuSchimbarePL = true;
        db().execScript(R"(
insert into partener (partener, cod_cci, delegat_nume_default, nr_zile_scadenta_default)
values ('Client V', 'RO123', 'Ion', 10) on conflict do nothing;
insert into partener_banca (partener, banca, cont_banca, da_nu_implicit)
values ('Client V', 'BRD', 'RO49AAAA1B31007593840000', true) on conflict do nothing;
insert into partener_delegat (partener, nume, parola) values ('Client V', 'Ion', 'secret'), ('Client V', 'Dan', null);
)");
    }
    // The cases call this again and again and count on getting the same window back, including
    // pointers to its children kept across a close.
    TfrmClientFacturiInterne& editor() { return form<TfrmClientFacturiInterne>(); }
    // An invoice of 'Client V' with lines of the given prices (quantity 1, VAT 19 %).
    void invoice(const QString& nr, const QStringList& prices = {}) {
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, tip_doc_fel) "
                         "values (:d, 'FactCI', :nr, qir_emitent(), 'Client V', 'Lei', 1, 'Intern')",
                         {{"d", Value(kData)}, {"nr", Value(nr)}});
        // One line for each price, in order; the cases then find them as scv 1, 2 and so on.
        for (const QString& p : prices) insertLine("2026-11-02", "FactCI", nr, "1", p, "19");
    }
    void show(const QString& nr) { editor().show({kData, "FactCI", nr}, OpenMode::Modeless); }
    // The third argument of set_config limits the setting to the current transaction, so it and
    // the update must share one begin and commit. The parameter set is a piece of SQL, a list of
    // assignments, which is why it is not bound.
    void stamp(const QString& nr, const QString& set) {
        db().execScript(
            QString("begin; select set_config('qir.stoc_operare', 'da', true); "
                    "update doc set %1 where data_doc = '2026-11-02' and tip_doc = 'FactCI' and nr_doc = '%2'; "
                    "commit;")
                .arg(set, nr));
    }
    // Gives null when the field's editor is not a line edit; the cases use it for nr_doc and
    // moneda.
    QLineEdit* box(const char* field) { return qobject_cast<QLineEdit*>(editor().headerEditor(field)); }
    QTreeView* linesView() { return editor().linesGrid().findChild<QTreeView*>(); }
    // Leaves the editor closed with nothing pending, for the next case.
    void closeEditor() {
        // Pending edits are cancelled before the close, because the window refuses to close while
        // a line or the header is being edited. Unused text answers are dropped too, or the next
        // case's password question would take them.
        auto& w = editor();
        if (w.lines().isEditing()) w.lines().cancel();
        if (w.header().isEditing()) w.header().cancel();
        w.close();
        dialogs.messages.clear();
        dialogs.textAnswers.clear();
    }
};

// The cases run in the order of the table and what they save stays in the database for those after
// them: V1 gains a line and new numbering in one, V2 becomes a EUR invoice in another. Moving a
// case can therefore change what a later one finds. V1 starts with two lines, V2 with none.
TEST_F(OlderInvoiceTest, DifferencesFromTheNewerEditor) {
    invoice("V1", {"100", "50"});
    invoice("V2");
    // The name goes into the trace, so a failed expectation tells which case it belongs to.
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    const std::vector<Case> cases{
        {"opened at the show by pDataDoc / pNrDoc; an unknown key leaves the window empty",
         [&] {
             show("V1");
             auto& w = editor();
             EXPECT_TRUE(w.isVisible());
             EXPECT_EQ(w.header().asString("nr_doc"), "V1");
             EXPECT_EQ(w.lines().recordCount(), 2);
             show("NU-EXISTA");
             EXPECT_TRUE(w.header().isEmpty());
             EXPECT_EQ(w.header().state(), DsState::Browse); // no new invoice made up
         }},
        {"an operator bound to a work point does not open another work point's invoice",
         [&] {
             // The operator is tied to PL2 and may not change work points, so V1, which was not
             // made for PL2, must not load. Both settings are put back at the end because the
             // profile is shared with the cases that follow.
             ts.profile().gEuPunctLucru = Value("PL2");
             ts.profile().gDaNuSchimbarePL = false;
             show("V1");
             EXPECT_TRUE(editor().header().isEmpty());
             ts.profile().gEuPunctLucru = Value();
             ts.profile().gDaNuSchimbarePL = true;
         }},
        {"another invoice asked while one is being edited: the close refuses and the edit stays",
         [&] {
             show("V1");
             auto& w = editor();
             w.header().edit();
             w.header().setValue("obs_txt", "in lucru");
             show("V2");
             // The message only has to be among those shown here; the second half clears the list
             // first and compares it whole.
             EXPECT_TRUE(dialogs.messages.contains("Tastati Comit sau RollBack.."));
             EXPECT_EQ(w.header().asString("nr_doc"), "V1");
             EXPECT_EQ(w.header().asString("obs_txt"), "in lucru");
             // a line being edited holds the window as well (not only the header)
             w.header().cancel();
             // With the header edit cancelled, only the line is pending, so the second refusal can
             // come from nothing else.
             ASSERT_TRUE(w.lines().locate("scv", Value(1)));
             w.lines().edit();
             w.lines().setValue("cant", D("7"));
             dialogs.messages.clear();
             show("V2");
             EXPECT_EQ(dialogs.messages, QStringList{"Tastati Comit sau RollBack.."});
             EXPECT_EQ(w.header().asString("nr_doc"), "V1");
             EXPECT_EQ(w.lines().value("cant").asDecimal(), D("7"));
         }},
        {"a number typed on a computer-issued invoice is refused; the database numbers it at the save",
         [&] {
             show("V1");
             auto& w = editor();
             // The profile flag is read when the document is created and copied into the invoice.
             // It can be switched off straight away, and the second newDocument below then makes
             // an invoice numbered by hand.
             ts.profile().gDaNuEmisCalculator = true;
             w.newDocument();
             ts.profile().gDaNuEmisCalculator = false;
             ASSERT_TRUE(w.header().asBool("da_nu_emis_calculator"));
             EXPECT_EQ(w.header().asString("moneda"), "Lei");
             press(box("nr_doc"), Qt::Key_7, Qt::NoModifier, "7");
             EXPECT_EQ(dialogs.messages, QStringList{"Numarul se genereaza automat pt. facturile \"pe calculator\""});
             // The refused key must not leave its digit in the box.
             EXPECT_EQ(box("nr_doc")->text(), "");
             w.header().setValue("partener", "Client V");
             // The invoice is saved without a number; the key read back afterwards holds the one
             // given to it.
             w.saveHeader();
             EXPECT_EQ(w.header().state(), DsState::Browse);
             EXPECT_FALSE(w.key().nrDoc.isEmpty());
             // not computer-issued: the number is typed
             w.newDocument();
             press(box("nr_doc"), Qt::Key_7, Qt::NoModifier, "7");
             EXPECT_EQ(box("nr_doc")->text(), "7");
         }},
        {"the delegate's password: wrong refuses the name, cancelled is asked at the save, right is kept",
         [&] {
             show("V1");
             auto& w = editor();
             Dataset& h = w.header();
             h.edit();
             // Each password question takes one answer from the queue, and std::nullopt stands for
             // a cancelled question. The answers must therefore be queued before the call that
             // asks, in the order of the questions.
             dialogs.textAnswers.enqueue(QString("gresit"));
             h.setValue("delegat_nume", "Ion");
             EXPECT_EQ(dialogs.messages, QStringList{"Parola gresita !"});
             EXPECT_TRUE(h.isNull("delegat_nume"));
             // cancelled: the name stays, the save asks again and a wrong answer keeps it unsaved
             dialogs.textAnswers.enqueue(std::nullopt);
             // The wrong password emptied the field, so setting the same name is a change again
             // and asks again.
             h.setValue("delegat_nume", "Ion");
             EXPECT_EQ(h.asString("delegat_nume"), "Ion");
             dialogs.textAnswers.enqueue(QString("gresit"));
             // runGuarded turns the error raised by the save into a message. A bare call would
             // leave the case through its exception.
             runGuarded([&] { w.saveHeader(); }); // as the "Commit" button does
             // The first message comes from setting the field, the second from the save. The
             // cancelled question between them gave none.
             EXPECT_EQ(dialogs.messages, (QStringList{"Parola gresita !", "Parola gresita !"}));
             EXPECT_EQ(h.state(), DsState::Edit);
             // Read from the table: the refused save wrote nothing, and the header stays in edit
             // so the operator can try again.
             EXPECT_EQ(head("2026-11-02", "FactCI", "V1", "delegat_nume"), "");
             dialogs.textAnswers.enqueue(QString("secret"));
             w.saveHeader();
             EXPECT_EQ(h.state(), DsState::Browse);
             EXPECT_EQ(head("2026-11-02", "FactCI", "V1", "delegat_nume"), "Ion");
             // a delegate without a password asks nothing; the stored password is a hash
             h.edit();
             h.setValue("delegat_nume", "Dan");
             w.saveHeader();
             // Four answers were queued, wrong, cancelled, wrong and right, and all have been used
             // by now.
             EXPECT_TRUE(dialogs.textAnswers.isEmpty());
             // SetUp inserted the password as plain text, so finding no such row shows that the
             // table does not keep it that way.
             EXPECT_EQ(db().scalar("select count(*) from partener_delegat where parola = 'secret'").asInt(), 0);
         }},
        {"Ctrl+D copies the line under the next free number; Shift+Enter goes back a cell",
         [&] {
             db().execCommand("update doc_poz set scv = 3 where nr_doc = 'V1' and tip_doc = 'FactCI' and scv = 2");
             show("V1");
             auto& w = editor();
             ASSERT_TRUE(w.lines().locate("scv", Value(1)));
             auto* ctrlD = w.findChild<QShortcut*>("scDuplicare");
             ASSERT_TRUE(ctrlD);
             EXPECT_EQ(ctrlD->key(), QKeySequence(Qt::CTRL | Qt::Key_D));
             // The signal is emitted directly, so the case does not depend on keyboard focus; the
             // key combination was checked just above.
             emit ctrlD->activated();
             ASSERT_EQ(w.lines().state(), DsState::Insert);
             EXPECT_EQ(w.lines().value("scv").asInt(), 4); // not the count + 1 (3), which is taken
             EXPECT_EQ(w.lines().value("pret").asDecimal(), D("100"));
             w.saveLine();
             EXPECT_EQ(count("select count(*) from doc_poz where tip_doc = 'FactCI' and nr_doc = 'V1'"), 3);
             QTreeView* v = linesView();
             ASSERT_TRUE(v);
             // Row 1, column 2 tests a step inside a row. Starting from column 0 below tests the
             // wrap to the last column of the row above.
             v->setCurrentIndex(v->model()->index(1, 2));
             press(v, Qt::Key_Return, Qt::ShiftModifier);
             EXPECT_EQ(v->currentIndex().column(), 1);
             v->setCurrentIndex(v->model()->index(1, 0));
             press(v, Qt::Key_Return, Qt::ShiftModifier);
             EXPECT_EQ(v->currentIndex().row(), 0);
             EXPECT_EQ(v->currentIndex().column(), v->model()->columnCount() - 1);
         }},
        {"a line of an invoice operated in stock is not deleted",
         [&] {
             invoice("V3", {"10"});
             stamp("V3", "data_stoc = now()");
             show("V3");
             // The refusal is an error, turned into a message as for a button; the count then
             // shows the line is still there.
             runGuarded([&] { editor().deleteLine(); });
             EXPECT_EQ(dialogs.messages, QStringList{"Nu se pot sterge facturi Operate in Stoc"});
             EXPECT_EQ(count("select count(*) from doc_poz where tip_doc = 'FactCI' and nr_doc = 'V3'"), 1);
         }},
        {"an invoice opened shows the totals check over its lines, again after another one",
         [&] {
             // The total is 10.12 + 1.92 + 20 + 3.80 = 35.84.
             invoice("V7", {"10.125", "20"}); // 10.12 half to even, VAT 1.92 and 3.80
             // V7 is opened twice with V1 between them, so a check still showing the previous
             // invoice's figures would be noticed.
             for (const char* nr : {"V7", "V1", "V7"}) {
                 show(nr);
                 auto& w = editor();
                 const Decimal total = w.header().value("val_mon").asDecimal();
                 if (std::string(nr) == "V7") EXPECT_EQ(total, D("35.84"));
                 // V1 was changed by an earlier case, so its total is not fixed here. It only has
                 // to be positive, or the equality below would also hold for an empty invoice.
                 EXPECT_GT(total, Decimal(0)) << nr;
                 EXPECT_EQ(w.dsCalcule().value("val_doc_calc").asDecimal(), total) << nr;
                 for (const char* f : {"dif_doc_calc", "dif_marfa_calc", "dif_tva_calc"})
                     EXPECT_EQ(w.dsCalcule().value(f).asDecimal(), Decimal(0)) << nr << " " << f;
             }
         }},
        {"the totals check after a line and what a reverse-charge client pays",
         [&] {
             invoice("V4", {"10"});
             show("V4");
             auto& w = editor();
             w.dsCalcule().edit();
             // A false difference of 99 is planted first. Reading 0 after the save then proves a
             // new calculation and not a value that was never touched.
             w.dsCalcule().setValue("dif_doc_calc", D("99"));
             w.dsCalcule().post();
             w.newLine();
             w.lines().setValue("articol", "Articol test");
             w.lines().setValue("cant", D("2"));
             w.lines().setValue("pret", D("5"));
             w.lines().setValue("proc_tva", D("19"));
             w.saveLine();
             EXPECT_EQ(w.dsCalcule().value("dif_doc_calc").asDecimal(), D("0"));
             // Two lines of 10 each, 1 x 10 and 2 x 5, plus 19 % VAT: 20 + 3.8.
             EXPECT_EQ(w.header().value("val_mon").asDecimal(), D("23.8"));
             EXPECT_EQ(w.header().value("val_mon_1").asDecimal(), D("23.8"));
             db().execCommand(
                 "update doc set tip_doc_fel = 'Taxare Inversa' where nr_doc = 'V4' and tip_doc = 'FactCI'");
             // The kind was changed directly in the table, so the window has to read the document
             // again. Under reverse charge the client pays the 20 without the VAT.
             w.RefreshDoc();
             EXPECT_EQ(w.header().value("val_mon_1").asDecimal(), D("20"));
             EXPECT_EQ(w.header().value("val_mon_tva_1").asDecimal(), D("0"));
         }},
        {"the partner found by its fiscal code, the code bound as typed",
         [&] {
             show("V2");
             auto& w = editor();
             // The quotes belong to the code searched for. Taken as plain text it matches no
             // partner, so the header must not even enter edit.
             w.CautaPartenerDupaCF("x' or '1'='1");
             EXPECT_EQ(dialogs.messages, QStringList{"Cod Fiscal Inexistent!"});
             EXPECT_FALSE(w.header().isEditing());
             // The partner is emptied so that the one found by the search is clearly filled in by
             // it.
             db().execCommand("update doc set partener = null where nr_doc = 'V2' and tip_doc = 'FactCI'");
             w.RefreshDoc();
             dialogs.textAnswers.enqueue(QString("secret")); // its default delegate has a password
             w.CautaPartenerDupaCF("RO123");
             EXPECT_EQ(w.header().asString("partener"), "Client V");
             EXPECT_EQ(w.header().asString("cont_banca"), "RO49AAAA1B31007593840000");
             // The due date is the invoice date plus the partner's 10 days: 2 November gives 12
             // November.
             EXPECT_EQ(w.header().asDate("data_scadenta"), kData.addDays(10));
         }},
        {"a listed computer-issued invoice keeps its currency; an operated one its warehouse",
         [&] {
             invoice("V5");
             // One invoice carries all three marks: issued by computer and listed, which hold the
             // currency, and operated in stock, which holds the warehouse.
             stamp("V5", "da_nu_emis_calculator = true, data_listare = now(), data_stoc = now()");
             show("V5");
             auto& w = editor();
             EXPECT_FALSE(w.runPicker(DocPart::Header, "moneda"));
             EXPECT_FALSE(w.runPicker(DocPart::Header, "magazie_sursa"));
             press(box("moneda"), Qt::Key_E, Qt::NoModifier, "E");
             // In order: the currency picker, the warehouse picker, and the key typed in the
             // currency box, which has its own wording.
             EXPECT_EQ(dialogs.messages,
                       (QStringList{"Schimbare moneda - operatiune nepermisa pe facturi emise pe calculator si listate",
                                    "Operatiune nepermisa pe facturi operate in stoc",
                                    "Operatiune nepermisa pe facturi emise pe calculator si listate"}));
             EXPECT_EQ(box("moneda")->text(), "Lei");
             EXPECT_TRUE(modalsShown.isEmpty());
         }},
        {"the VAT of a new invoice by the company list, for companies listing by control",
         [&] {
             db().execScript("update eu set da_nu_list_fact_pr_ctl = true, cod_cci = 'RO999';");
             show("V1");
             auto& w = editor();
             w.newDocument();
             // The company lists by control but is not yet in the list, so the rate is 9. Once its
             // fiscal code is in FactCI_tva_implicit the next new invoice gets 24, with the window
             // still open.
             EXPECT_EQ(w.header().value("proc_tva").asDecimal(), D("9"));
             // The new invoice has to be dropped before another can be started.
             w.header().cancel();
             db().execScript("insert into firma_lista (lista, cod_cci) values ('FactCI_tva_implicit', 'RO999');");
             w.newDocument();
             EXPECT_EQ(w.header().value("proc_tva").asDecimal(), D("24"));
         }},
        {"the role's column rights at every show, not only at the first",
         [&] {
             // Replaces the whole table with one row for the issuer's role, so the second call
             // cannot leave the first right beside its own.
             auto rights = [&](bool visible) {
                 db().execCommand("delete from rol_forma_tabela_col");
                 db().execCommand("insert into rol_forma_tabela_col (rol_win, forma_win, tabela, coloana, vizibil) "
                                  "select rol_win, 'frmClientFacturiInterne', 'doc_poz', 'lot', :v from emitent "
                                  "where emitent = 'QIR'",
                                  {{"v", visible}});
             };
             // Looks the column up by name at each call, so the result does not depend on its
             // position in the grid.
             auto lotShown = [&] {
                 grid::GridView& g = editor().linesGrid().grid();
                 return g.column(g.columnIndex("lot")).visible;
             };
             rights(false);
             show("V1");
             EXPECT_FALSE(lotShown());
             // The window is closed and shown again, since the rights are expected to be applied
             // at the show.
             closeEditor();
             rights(true);
             show("V1");
             EXPECT_TRUE(lotShown());
         }},
        {"the template lists follow the invoice opened, by its currency",
         [&] {
             // Older templates are removed so that each currency has exactly one candidate:
             // factura_lei for V1, which is in lei, and factura_valuta for V2, turned to EUR here.
             db().execScript(R"(
delete from raport_tipizate where tipizat like 'FactCI%';
insert into raport_tipizate (tipizat, den_raport, r_java_service, da_nu_r_java_service, da_nu_valuta) values
  ('FactCI', 'Factura', 'factura_lei', true, false), ('FactCI', 'Factura valuta', 'factura_valuta', true, true);
update doc set moneda = 'EUR', curs = 5 where tip_doc = 'FactCI' and nr_doc = 'V2';
)");
             show("V1");
             auto* list = editor().findChild<QComboBox*>("cxComboBox1");
             ASSERT_TRUE(list);
             EXPECT_EQ(list->currentText(), "factura_lei");
             closeEditor();
             show("V2");
             // The combo box pointer is the one found before the close; the same window is shown
             // again, now with the other template.
             EXPECT_EQ(list->currentText(), "factura_valuta");
         }},
        {"the source lines: the advance of the line and the invoices are not offered; an unknown article keeps the "
         "list",
         [&] {
             // Two possible sources for the same client: C1, a contract with an ordinary line, and
             // G1, an invoice with an advance on 'B', which is marked as a guarantee article.
             db().execScript(R"(
update articol set da_nu_garantie = true where articol = 'B';
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs) values
  ('2026-10-01', 'Contr_C', 'C1', qir_emitent(), 'Client V', 'Lei', 1),
  ('2026-10-02', 'FactCI', 'G1', qir_emitent(), 'Client V', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, da_nu_avans) values
  ('2026-10-01', 'Contr_C', 'C1', 1, 'Articol test', 'BUC', 2, 10, 19, false),
  ('2026-10-02', 'FactCI', 'G1', 1, 'B', 'BUC', 1, 15, 19, true);
)");
             QStringList offered;
             // Notes the documents offered and then rejects, so the line keeps its values and the
             // list can be asked for again. valueAt reads the rows without moving the current one.
             lists[win::TfrmDoc_poz_din_initial.className()] = [&offered](Form& f) {
                 Dataset& d = dynamic_cast<TfrmDoc_poz_din_initial&>(f).dsDoc_poz_din_initial();
                 offered.clear();
                 for (int r = 0; r < d.recordCount(); ++r) offered << d.valueAt(r, "nr_doc").asString();
                 return int(QDialog::Rejected);
             };
             show("V1");
             auto& w = editor();
             ASSERT_TRUE(w.lines().locate("scv", Value(1)));
             w.lines().edit();
             w.lines().setValue("da_nu_avans", true);
             // Both columns are expected to open the same list. runPicker gives false because the
             // list was rejected, not because it failed to open.
             for (const char* column : {"nr_doc_initial", "scv_initial"}) {
                 EXPECT_FALSE(w.runPicker(DocPart::Lines, column));
                 EXPECT_EQ(offered, QStringList{"C1"}) << column;
             }
             // For the guarantee article the list turns round: the invoice with the advance is
             // offered and the contract is not.
             w.lines().setValue("articol", "B");
             w.runPicker(DocPart::Lines, "scv_initial");
             EXPECT_EQ(offered, QStringList{"G1"});
             // An article that does not exist says nothing about guarantees, so the list stays the
             // one of 'B'.
             w.lines().setValue("articol", "Nu exista");
             w.runPicker(DocPart::Lines, "scv_initial");
             EXPECT_EQ(offered, QStringList{"G1"});
             w.lines().cancel();
         }},
        {"a changed packaging unit prices the line again; Ctrl+D copies it as it is",
         [&] {
             // A package of 6 carries a 3 % discount, so a list price of 100 becomes 97.
             db().execScript(R"(
update articol set pret_vanz_lei = 100 where articol = 'Articol test';
insert into discount_alte_ambalare (nr_um_ambalare, proc_discount) values (6, 3)
on conflict (nr_um_ambalare) do update set proc_discount = 3;
)");
             show("V1");
             auto& w = editor();
             Dataset& l = w.lines();
             ASSERT_TRUE(l.locate("scv", Value(1)));
             l.edit();
             // An account set by hand before the unit is changed, to show that pricing the line
             // again leaves it alone.
             l.setValue("conts_venit", "704");
             l.setValue("nr_um_ambalare", 6);
             EXPECT_EQ(l.value("pret").asDecimal(), D("97"));
             EXPECT_EQ(l.value("pret_vanz_lei_initial").asDecimal(), D("97"));
             EXPECT_EQ(l.asString("politica_pret_init"), "general");
             EXPECT_EQ(l.asString("conts_venit"), "704"); // accounts untouched
             // Differs from the 97 that pricing would give, so the copy below tells whether it
             // kept the price or worked it out again.
             l.setValue("pret", D("55"));
             w.saveLine();
             auto* ctrlD = w.findChild<QShortcut*>("scDuplicare");
             ASSERT_TRUE(ctrlD);
             emit ctrlD->activated();
             ASSERT_EQ(l.state(), DsState::Insert);
             EXPECT_EQ(l.value("nr_um_ambalare").asInt(), 6);
             EXPECT_EQ(l.value("pret").asDecimal(), D("55"));
             // The copy is only looked at; cancelling keeps it out of V1.
             l.cancel();
         }},
        {"a returned line's markup becomes its discount, for the companies of the list",
         [&] {
             db().execScript("update eu set cod_cci = 'RO999';");
             show("V2");
             auto& w = editor();
             Dataset& l = w.lines();
             // Adds a line with a 7 % markup and returns "markup/discount" as saved, with a dash
             // for null. The line just added is taken as the one with the highest scv.
             auto add = [&](const char* cant) {
                 w.newLine();
                 l.setValue("articol", "Articol test");
                 l.setValue("um", "BUC");
                 l.setValue("cant", D(cant));
                 l.setValue("pret", D("10"));
                 l.setValue("proc_tva", D("19"));
                 l.setValue("proc_adaos", D("7"));
                 w.saveLine();
                 return db()
                     .scalar("select coalesce(trim_scale(proc_adaos)::text, '-') || '/' || "
                             "coalesce(trim_scale(proc_discont_emitent)::text, '-') from doc_poz "
                             "where tip_doc = 'FactCI' and nr_doc = 'V2' order by scv desc limit 1")
                     .asString();
             };
             EXPECT_EQ(add("-1"), "7/-"); // not in the list
             db().execScript("insert into firma_lista (lista, cod_cci) values ('FactCI_retur_adaos', 'RO999');");
             // The same return as before, now with the company in the list: the 7 moves from the
             // markup to the discount and the markup becomes 0.
             EXPECT_EQ(add("-1"), "0/7");
             EXPECT_EQ(add("1"), "7/-"); // a sale keeps its markup
         }},
        {"the two invoice searches, one at a time; the multi-search moves the editor",
         [&] {
             invoice("V6");
             show("V1");
             auto& w = editor();
             w.runCommand("Cautare Multi");
             // existingForm only finds a window that is already there, so it proves that the
             // command created it.
             auto* multi = existingForm<TfrmClientFacturiInterne_CautaMulti>();
             ASSERT_TRUE(multi);
             EXPECT_TRUE(multi->isVisible());
             multi->setPeriod({kData, kData});
             multi->search();
             // Moving to a row in the multi-search is enough to bring the editor to that invoice;
             // nothing else is called before the check.
             ASSERT_TRUE(multi->ds().locate("nr_doc", Value("V6")));
             EXPECT_EQ(w.header().asString("nr_doc"), "V6");
             // Opening one search hides the other.
             w.runCommand("Cautare Mono");
             EXPECT_FALSE(multi->isVisible());
             auto* mono = existingForm<TfrmClientFacturiInterne_Cauta>();
             ASSERT_TRUE(mono);
             EXPECT_TRUE(mono->isVisible());
             EXPECT_TRUE(mono->olderEditor());
             mono->setRange(kData, kData);
             mono->cauta();
             ASSERT_TRUE(mono->ds().locate("nr_doc", Value("V1")));
             // In the single search it is this call that brings the editor to the chosen invoice.
             mono->editeaza();
             EXPECT_EQ(w.header().asString("nr_doc"), "V1");
             // The single search also serves the newer editor, so that window must not have come
             // up instead.
             EXPECT_FALSE(existingForm<TfrmClientFacturiInterne_pg>() &&
                          existingForm<TfrmClientFacturiInterne_pg>()->isVisible());
             // Closing the editor takes its open search window with it.
             w.close();
             EXPECT_FALSE(mono->isVisible());
         }},
    };
    // An ASSERT inside a case returns only from its lambda, and an exception is turned into a
    // failure here. Either way the editor is closed and the remaining cases still run.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.messages.clear();
        modalsShown.clear();
        try {
            c.run();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "raised: " << e.what();
        }
        closeEditor();
    }
}

// The password window of the delegates, as the invoice reaches it through
// its key: what it was asked and what it answers.
class PasswordWindowStandIn : public Form, public DelegatePasswordCheck {
public:
    // It is a Form so that the window registry can create it, and a DelegatePasswordCheck so that
    // the invoice can call it without knowing the class.
    PasswordWindowStandIn() : Form(QStringLiteral("frmDelegat_parola")) {}
    QStringList asked; // partner / name
    // Set by the test between calls to choose the next answer.
    bool refuse = false;
    // The question is noted before the answer is decided, so refused ones are counted too. A
    // refusal is raised as an error, not returned as false.
    bool delegateAccepted(Connection&, const Value& partener, const Value& nume) override {
        asked << partener.asString() + " / " + nume.asString();
        if (refuse) throw UserError(QStringLiteral("Parola gresita !"));
        return true;
    }
};

TEST_F(OlderInvoiceTest, TheDelegateIsCheckedByThePasswordWindow) {
    invoice("V1");
    WindowStandIns standIns;
    // Registered before the window is first created, so that the object held in pw is the one the
    // invoice reaches.
    standIns.put<PasswordWindowStandIn>(win::TfrmDelegat_parola);
    auto& pw = form<PasswordWindowStandIn>();
    show("V1");
    Dataset& h = editor().header();
    h.edit();
    // Set before the name is, because setting the field is what asks the window.
    pw.refuse = true;
    h.setValue("delegat_nume", "Ion");
    EXPECT_EQ(pw.asked, QStringList{"Client V / Ion"});
    EXPECT_EQ(dialogs.messages, QStringList{"Parola gresita !"});
    EXPECT_TRUE(h.isNull("delegat_nume"));
    pw.refuse = false;
    // The refusal emptied the field, so the same name is asked about a second time and now
    // accepted. The save that follows relies on that answer.
    h.setValue("delegat_nume", "Ion");
    editor().saveHeader();
    EXPECT_EQ(pw.asked, (QStringList{"Client V / Ion", "Client V / Ion"})); // accepted once, not asked again
    EXPECT_EQ(head("2026-11-02", "FactCI", "V1", "delegat_nume"), "Ion");
    EXPECT_TRUE(dialogs.questions.isEmpty()); // the window asked, not the invoice
    closeEditor();
}

} // namespace
