// Every entry of the menu and every command of both delivery-note editors,
// run on the demo's note with the operator closing whatever it asks: none
// says that a window it needs is not available. The services the entries
// call are pointed at a closed port of 127.0.0.1. The test ends with the
// ledger check (the entries discharge and cancel the note). The price menu
// of each editor and the newer one's percentage panel run on the note and on a
// copy of it that may still change; no text is a server's own English one.
#include "delivery/AvzFixture.h"
#include "delivery/lines/AvzPreturi.h"
#include "support/OperatorSteps.h"
#include "support/PickRoad.h"
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QNetworkProxy>
#include <QTest>
#include <tuple>

using namespace qir;
using namespace qir::test;

namespace {

class AvzMeniuriTest : public AvzTest {
protected:
    void SetUp() override {
        AvzTest::SetUp();
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", 9));
        ts.profile().gJasProtocol = "http";
        ts.profile().gJasIp = "127.0.0.1:9";
        db().execCommand("update firma_servicii_web set adresa_ip = '127.0.0.1:9', protocol_transmisie = 'http'");
    }
    void TearDown() override {
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        AvzTest::TearDown();
    }
    DocumentKey demoNote() {
        const Result r = db().exec("select data_doc, nr_doc from doc where tip_doc = 'AVZ_C' and emitent = 'QIR' "
                                   "order by data_doc, nr_doc limit 1");
        if (r.rowCount() == 0) return {};
        return {r.value(0, 0).asDate(), "AVZ_C", r.value(0, 1).asString()};
    }
    // Runs every entry of the editor T on the note, each on a freshly opened
    // editor; answers the entries whose messages say a window is missing.
    template <class T>
    QStringList missingWindows(const DocumentKey& k, const DocumentKey& changeable, int& entries) {
        QStringList out;
        QStringList captions[2];
        {
            auto& w = editor<T>();
            w.show(k, OpenMode::Modeless);
            captions[0] = w.menuCaptions();
            captions[1] = w.commandCaptions();
        }
        for (int kind = 0; kind < 2; ++kind) {
            for (const QString& caption : captions[kind]) {
                destroyAllForms();
                dialogs.messages.clear();
                dialogs.errors.clear();
                auto& w = editor<T>();
                w.show(k, OpenMode::Modeless);
                ++entries;
                runGuarded([&] { kind == 0 ? w.runMenuItem(caption) : w.runCommand(caption); });
                out << unanswered(caption);
            }
        }
        // the price menu under "Modificare Pret" / " ModificarePret", entry by
        // entry, on the note and on a copy of it that may still change
        const bool older = std::is_same_v<T, TfrmAVZ_C>;
        for (const DocumentKey& on : {k, changeable}) {
            for (const QString& entry : older ? avzpret::olderEntries() : avzpret::newerEntries()) {
                destroyAllForms();
                dialogs.messages.clear();
                dialogs.errors.clear();
                auto& w = editor<T>();
                w.show(on, OpenMode::Modeless);
                ++entries;
                runGuarded([&] { avzpret::runEntry(w, entry); });
                out << unanswered(on.nrDoc + "/" + entry);
            }
            if (older) continue;
            // the percentage panel: opened, a percentage typed, Cancel; opened again, OK
            for (const QString& button : {QString("Renunta"), QString("OK")}) {
                destroyAllForms();
                dialogs.messages.clear();
                dialogs.errors.clear();
                auto& w = editor<T>();
                w.show(on, OpenMode::Modeless);
                ++entries;
                runGuarded([&] {
                    db().execCommand("update doc set proc_discount_aplicat = null where data_doc = :d and "
                                     "tip_doc = 'AVZ_C' and nr_doc = :n",
                                     {{"d", on.dataDoc}, {"n", on.nrDoc}});
                    w.refreshHeader();
                    if (!avzpret::runEntry(w, avzpret::newerEntries().value(0))) return;
                    ++panelRuns;
                    auto* p = w.template findChild<QFrame*>("Panel1");
                    auto* e = p->template findChild<QLineEdit*>("ed_proc_discount_aplicat_panel");
                    e->selectAll();
                    QTest::keyClicks(e, "5");
                    clickButton(*p, button);
                });
                out << unanswered(on.nrDoc + "/Panel1/" + button);
            }
        }
        destroyAllForms();
        return out;
    }
    // The texts of the last entry that say a window is missing or not linked,
    // or that are a server's own English text.
    QStringList unanswered(const QString& caption) {
        static const QStringList marks = {
            "nu este disponibil", "nu ofera legatura", "does not exist", "syntax error", "violates",
            "invalid input",      "permission denied", "duplicate key",  "null value",   "ERROR",
            "out of range",       "division by zero",  "could not"};
        QStringList out;
        for (const QString& m : dialogs.messages + dialogs.errors)
            for (const QString& mark : marks)
                if (m.contains(mark, Qt::CaseInsensitive)) {
                    out << caption + ": " + m;
                    break;
                }
        return out;
    }
    int panelRuns = 0;
    static constexpr const char* kCopyPrices = "select string_agg(trim_scale(pret)::text, ',' order by scv) "
                                               "from doc_poz where tip_doc = 'AVZ_C' and nr_doc = :n";
    // The demo's note, and a copy of it not yet discharged, listed or
    // cancelled (the price entries act on it), with the copy's prices.
    std::tuple<DocumentKey, DocumentKey, QString> demoNoteAndCopy() {
        const DocumentKey k = demoNote();
        if (k.nrDoc.isEmpty()) return {k, {}, {}};
        const DocumentKey copy{k.dataDoc, "AVZ_C", "DEMOCOPIE"};
        const Params p{{"d", k.dataDoc}, {"n", k.nrDoc}};
        db().execCommand("insert into doc select (jsonb_populate_record(null::doc, to_jsonb(d) || "
                         "jsonb_build_object('nr_doc', 'DEMOCOPIE', 'data_stoc', null, 'data_listare', null, "
                         "'data_anulare', null, 'proc_discount_aplicat', null, 'doc_id', "
                         "nextval(pg_get_serial_sequence('doc', 'doc_id'))))).* "
                         "from doc d where data_doc = :d and tip_doc = 'AVZ_C' and nr_doc = :n",
                         p);
        db().execCommand("insert into doc_poz select (jsonb_populate_record(null::doc_poz, to_jsonb(l) || "
                         "jsonb_build_object('nr_doc', 'DEMOCOPIE'))).* from doc_poz l where data_doc = :d and "
                         "tip_doc = 'AVZ_C' and nr_doc = :n",
                         p);
        return {k, copy, db().scalar(kCopyPrices, {{"n", "DEMOCOPIE"}}).asString()};
    }
};

// Every entry of each editor finds its window: one test an editor, so that
// each finishes well inside a test's limit on a slow machine.
TEST_F(AvzMeniuriTest, EveryEntryOfTheNewerEditorFindsItsWindows) {
    const auto [k, copy, before] = demoNoteAndCopy();
    ASSERT_FALSE(before.isEmpty());
    int entries = 0;
    EXPECT_EQ(missingWindows<TfrmAVZ_C_>(k, copy, entries), QStringList());
    EXPECT_GT(entries, 30);
    // the panel ran on the copy (the demo's note refuses it: discharged)
    EXPECT_EQ(panelRuns, 2);
    EXPECT_EQ(db().scalar("select trim_scale(proc_discount_aplicat)::text from doc where nr_doc = 'DEMOCOPIE' "
                          "and tip_doc = 'AVZ_C'")
                  .asString(),
              "5");
    EXPECT_NE(db().scalar(kCopyPrices, {{"n", "DEMOCOPIE"}}).asString(), before);
}

TEST_F(AvzMeniuriTest, EveryEntryOfTheOlderEditorFindsItsWindows) {
    const auto [k, copy, before] = demoNoteAndCopy();
    ASSERT_FALSE(before.isEmpty());
    int entries = 0;
    EXPECT_EQ(missingWindows<TfrmAVZ_C>(k, copy, entries), QStringList());
    EXPECT_GT(entries, 15);
}

TEST_F(AvzMeniuriTest, TheStockViewsOfTheNote) {
    receipt("R1", "S1", "A", "10", "12", "L1");
    receipt("R2", "S2", "A", "4", "14", "L2");
    note("N1", "Client Avz", {"A:3"});
    db().execCommand("update doc set magazie_dest = 'S2' where nr_doc = 'N1'");
    TfrmAVZ_C_& w = open("N1");
    // the current line's article in the destination warehouse
    ASSERT_TRUE(w.runMenuItem("Stoc Curent"));
    Form& stoc = windowOf(win::TfrmQZ_Stoc_Curent);
    ASSERT_TRUE(stoc.isVisible());
    bool shown = false;
    for (Dataset* ds : stoc.findChildren<Dataset*>())
        if (ds->params().contains("pMagazie"))
            shown = ds->param("pMagazie").asString() == "S2" && ds->param("pArticol").asString() == "A";
    EXPECT_TRUE(shown);
    // what the note asks against the stock of its warehouse: a modal list
    modalsShown.clear();
    ASSERT_TRUE(w.runCommand("OfertaStoc"));
    EXPECT_EQ(modalsShown.value(0), "TfrmOfertaStoc");
    modalsShown.clear();
    ASSERT_TRUE(w.runCommand("Verif cu Terminale Mobile"));
    EXPECT_EQ(modalsShown.value(0), "TfrmVerifStocTerminaleMobile");
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("|").toStdString();
}

// "Fisa Titlu": the stock sheet of the current line's article in the note's
// warehouse; "NIR" without a receipt made from the note says so.
TEST_F(AvzMeniuriTest, TheStockSheetAndTheReceiptOfTheNote) {
    receipt("R1", "S1", "A", "10", "12", "L1");
    note("N1", "Client Avz", {"A:3"});
    db().execCommand("update doc set magazie_dest = 'S2' where nr_doc = 'N1'");
    TfrmAVZ_C_& w = open("N1");
    ASSERT_TRUE(w.runMenuItem("Fisa Titlu"));
    Form& fisa = windowOf(win::TfrmQZFisa_mag);
    ASSERT_TRUE(fisa.isVisible());
    bool shown = false;
    for (Dataset* ds : fisa.findChildren<Dataset*>())
        if (ds->params().contains("particol"))
            shown = ds->param("pmagazie").asString() == "S2" && ds->param("particol").asString() == "A";
    EXPECT_TRUE(shown);
    dialogs.messages.clear();
    ASSERT_TRUE(w.runMenuItem("NIR"));
    EXPECT_EQ(dialogs.messages, QStringList{"Nu exista NIR asociat acestui aviz"});
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("|").toStdString();
}

// "Limita Creditare" (the older " LimitaCreditare"): the credit position of
// the note's partner, on this note, shown without waiting.
TEST_F(AvzMeniuriTest, TheCreditLimitOfTheNotesPartner) {
    note("N1", "Client Avz", {"A:3"});
    note("N2", "Client Avz", {"A:1"});
    struct Case {
        bool older;
        const char* caption;
        const char* nr;
    };
    for (const Case& c : {Case{false, "Limita Creditare", "N1"}, Case{true, " LimitaCreditare", "N2"}}) {
        destroyAllForms();
        dialogs.messages.clear();
        dialogs.errors.clear();
        TDocEditorWindow& w = c.older ? static_cast<TDocEditorWindow&>(editor<TfrmAVZ_C>()) : editor<TfrmAVZ_C_>();
        w.show({kData, "AVZ_C", c.nr}, OpenMode::Modeless);
        ASSERT_EQ(w.key().nrDoc, c.nr);
        ASSERT_TRUE(w.runCommand(c.caption)) << c.caption;
        Form& credit = windowOf(win::TfrmInformatiiCreditare);
        ASSERT_TRUE(credit.isVisible()) << c.caption;
        bool onNote = false;
        for (Dataset* ds : credit.findChildren<Dataset*>())
            if (ds->params().contains("pNrDoc"))
                onNote = ds->param("pNrDoc").asString() == c.nr && ds->param("pTipDoc").asString() == "AVZ_C" &&
                         ds->param("pDataDoc").asDate() == kData && ds->isActive();
        EXPECT_TRUE(onNote) << c.caption;
        bool partner = false;
        for (QLabel* l : credit.findChildren<QLabel*>()) partner = partner || l->text() == "Partener Client Avz";
        EXPECT_TRUE(partner) << c.caption;
        EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("|").toStdString();
    }
}

} // namespace

namespace {
void menuLeaves(QMenu& m, const QString& path, QStringList& out) {
    for (QAction* a : m.actions()) {
        if (a->menu())
            menuLeaves(*a->menu(), path.isEmpty() ? a->text() : path + " > " + a->text(), out);
        else if (!a->isSeparator())
            out << (path.isEmpty() ? a->text() : path + " > " + a->text());
    }
}
QStringList menuOf(TDocEditorWindow& w) {
    QMenu m;
    w.fillMenu(m);
    QStringList out;
    menuLeaves(m, {}, out);
    return out;
}
} // namespace

// "Alte Functiuni" > "ExportExcel" (both editors) shows the note's lines in
// the lines export window, captioned for the note; "ExportExcelDSV" sits in
// the same sub-menu of the newer editor.
TEST_F(AvzMeniuriTest, TheNotesLinesExportFromBothEditors) {
    note("N1", "Client Avz", {"A:3", "B:2"});
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "older" : "newer");
        destroyAllForms();
        TfrmAVZ_C_& w = older ? static_cast<TfrmAVZ_C_&>(editor<TfrmAVZ_C>()) : editor<TfrmAVZ_C_>();
        w.show({kData, "AVZ_C", "N1"}, OpenMode::Modeless);
        const QStringList menu = menuOf(w);
        EXPECT_TRUE(menu.contains("Alte Functiuni > ExportExcel")) << menu.join("\n").toStdString();
        EXPECT_FALSE(menu.contains("ExportExcel"));
        EXPECT_EQ(menu.contains("Alte Functiuni > ExportExcelDSV"), !older);
        EXPECT_FALSE(menu.contains("ExportExcelDSV"));
        int rows = -1;
        QString caption;
        lists["TfrmFactCI_ExportExcel"] = [&](Form& f) {
            caption = f.windowTitle();
            for (Dataset* ds : f.findChildren<Dataset*>())
                if (ds->objectName() != "" && ds->params().contains("pnr_doc") && ds->isActive()) {
                    EXPECT_EQ(ds->param("pnr_doc").asString(), "N1");
                    rows = ds->recordCount();
                }
            return int(QDialog::Rejected);
        };
        modalsShown.clear();
        ASSERT_TRUE(w.runMenuItem("ExportExcel"));
        EXPECT_EQ(modalsShown, QStringList{"TfrmFactCI_ExportExcel"});
        EXPECT_EQ(caption, "Export Excel AVZ_C");
        EXPECT_EQ(rows, 2);
        EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("|").toStdString();
    }
}

// The newer note's "OfertaStocCumulatPeLot": refused over a pending edit,
// else the stock by lot and expiry date of the note's warehouse, without waiting.
TEST_F(AvzMeniuriTest, TheStockByLotOfTheNewerNote) {
    receipt("R1", "S1", "A", "10", "12", "L1");
    note("N1", "Client Avz", {"A:3"});
    TfrmAVZ_C_& w = open("N1");
    w.header().edit();
    w.header().setValue("obs_txt", QString("x"));
    dialogs.messages.clear();
    ASSERT_TRUE(w.runCommand("OfertaStocCumulatPeLot"));
    EXPECT_EQ(dialogs.messages, QStringList{"Tastati Commit sau RollBack"});
    EXPECT_FALSE(windowOf(win::TfrmOfertaStocCumulatPeLotDataExpirare).isVisible());
    w.header().cancel();
    ASSERT_TRUE(w.runCommand("OfertaStocCumulatPeLot"));
    Form& lot = windowOf(win::TfrmOfertaStocCumulatPeLotDataExpirare);
    EXPECT_TRUE(lot.isVisible());
    bool shown = false;
    for (Dataset* ds : lot.findChildren<Dataset*>())
        if (ds->params().contains("magazie_sursa") && ds->isActive())
            shown = ds->param("nr_doc").asString() == "N1" && ds->param("magazie_sursa").asString() == "S1" &&
                    ds->recordCount() > 0;
    EXPECT_TRUE(shown);
}

// The newer note shows when its delivery order went to the provider that
// keeps the stock ("Data: ExtStoc"); the older window shows its record
// counter, its own captions, and numbers a new note as its warehouse gives it.
TEST_F(AvzMeniuriTest, HeaderMarksOfBothEditors) {
    note("N1", "Client Avz", {"A:3"});
    note("N2", "Client Avz", {"A:1"});
    db().execCommand("insert into doc_stoc_extern (data_doc, tip_doc, nr_doc, data_comanda_livrare, "
                     "firma_externalizare_stoc) values (:d, 'AVZ_C', 'N1', '2026-11-03 10:15:00', 'DSV')",
                     {{"d", kData}});
    TfrmAVZ_C_& w = open("N1");
    auto* data = w.findChild<QLineEdit*>("cxDBTextEdit_DataComandaLivrare");
    auto* firma = w.findChild<QLineEdit*>("cxDBTextEdit_FirmaExternalizareStoc");
    ASSERT_TRUE(data && firma);
    EXPECT_EQ(data->text() + " " + firma->text(), "03.11.2026 10:15:00 DSV");
    EXPECT_TRUE(data->isReadOnly() && firma->isReadOnly());
    w.show({kData, "AVZ_C", "N2"}, OpenMode::Modeless);
    EXPECT_EQ(data->text() + firma->text(), "");

    auto& v = editor<TfrmAVZ_C>();
    v.show({kData, "AVZ_C", "N2"}, OpenMode::Modeless);
    auto* inreg = v.findChild<QLabel*>("lblInreg");
    ASSERT_NE(inreg, nullptr);
    EXPECT_TRUE(QRegularExpression("^Inreg\\. [1-9][0-9]* din [1-9][0-9]*$").match(inreg->text()).hasMatch())
        << inreg->text().toStdString();
    const int total = v.header().recordCount();
    v.header().first();
    EXPECT_EQ(inreg->text(), QString("Inreg. 1 din %1").arg(total));
    QStringList captions;
    for (QLabel* l : v.findChildren<QLabel*>()) captions << l->text();
    for (const char* c : {"*Mag_S", "*Mag_D", "*DataConfirmare", "*NrCdaTransportator"})
        EXPECT_TRUE(captions.contains(c)) << c;
    // a new note: the number the chosen warehouse gives, before the save
    v.header().append();
    lists[win::TfrmMagazie] = chooseRow("magazie", "S2");
    ASSERT_TRUE(clickHeaderButton(v, "magazie_sursa"));
    const QString expected = db().scalar("select vser_nr_doc from o_gen_calc_nr_doc('AVZ_C', 'QIR', 'S2', :d)",
                                         {{"d", v.header().value("data_doc")}})
                                 .asString();
    EXPECT_FALSE(expected.isEmpty());
    EXPECT_EQ(v.header().asString("nr_doc"), expected);
    // the warehouse typed, then left: the number it gives
    v.header().setValue("magazie_sursa", QString("S1"));
    QWidget* mag = v.headerEditor("magazie_sursa");
    ASSERT_NE(mag, nullptr);
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(mag, &out);
    const QString forS1 = db().scalar("select vser_nr_doc from o_gen_calc_nr_doc('AVZ_C', 'QIR', 'S1', :d)",
                                      {{"d", v.header().value("data_doc")}})
                              .asString();
    EXPECT_EQ(v.header().asString("nr_doc"), forS1);
    v.header().cancel();
}
