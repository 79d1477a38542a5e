// A value typed into a document header's box that has a "..." (the partner,
// the warehouse, the currency, the delegate), in every document editor whose header has such a box: the
// header is filled as the "..." fills it for the same row (every column the
// same: the partner's currency, term, delegate, bank, accounts...), also
// when the box is not left before Commit; a value the box's list does not
// offer is refused naming the box and the value, and the box and the header
// keep what they had. Typed the way the operator types: the box's keys, Tab.
#include "StockFixture.h"
#include "app/door/WindowRegistry.h"
#include "app/families/CardListWindow.h"
#include "app/families/CodeListWindow.h"
#include "app/families/DocEditorWindow.h"
#include "app/families/TypedHeaderValue.h"
#include "delivery/FrmAVZ_C.h"
#include "invoices/FrmClientFacturiExterne.h"
#include "invoices/FrmClientFacturiInterne.h"
#include "masterdata/partners/FrmPartener.h"
#include "orders/FrmCmd_C.h"
#include "production/FrmNecesar.h"
#include "production/service/FrmProdCertificateGarantie.h"
#include "production/service/FrmProdReparatiiInService.h"
#include "stock/FrmBonConsum.h"
#include "stock/nir/FrmNIR.h"
#include "support/LineValues.h"
#include "support/PickRoad.h"
#include "support/TypingSteps.h"
#include "support/WindowFixture.h"
#include <QLineEdit>
#include <QToolButton>
#include <functional>

using namespace qir;
using namespace qir::test;

namespace {

const QString kClient = QStringLiteral("CLIENT TASTAT");

class TypedHeaderTest : public WindowTest<StockTest> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ts.profile().gNrZileCautare = 3650;
        ts.profile().gDaNuSchimbarePL = true;
        // a partner with every default a pick copies: currency, term, delegate,
        // transport, delivery mode, penalty, its default bank account
        db().execScript(R"(
insert into partener (partener, da_nu_furnizor) values ('CLIENT TASTAT', true), ('ALT PARTENER', true)
  on conflict do nothing;
update partener set moneda_default = 'Lei', nr_zile_scadenta_default = 30, delegat_nume_default = 'Ion Pop',
       delegat_ci_serie_default = 'CJ', delegat_ci_nr_default = '123456', transport_mijloc_default = 'Auto',
       transport_nr_default = 'CJ-01-ABC', proc_penaliz_intirziere_default = 0.1
 where partener = 'CLIENT TASTAT';
insert into partener_banca (partener, banca, cont_banca, da_nu_implicit)
values ('CLIENT TASTAT', 'BRD', 'RO49BRDE1B31007593840000', true) on conflict do nothing;
update magazie set gestionar = 'QIR' where magazie in ('S1', 'S2');
update emitent set ci_nume = 'Vasile Ion', ci_serie = 'CJ', ci_nr = '998877', ci_elib = 'SPCLEP',
       transport_mijloc = 'Duba', transport_nr = 'CJ-99-XYZ', este_sofer = true where emitent = 'QIR';
insert into curs (data_curs, moneda, curs_bnr) values (current_date, 'EUR', 4.9750) on conflict do nothing;
)");
        // the lists answered as the operator answers them
        lists[win::TfrmPartener] = [](Form& f) {
            auto& list = dynamic_cast<TCardListWindow&>(f);
            static_cast<TfrmPartener&>(list).setSearch(kClient, "partener");
            list.cauta();
            list.pressOk();
            return f.result();
        };
        lists[win::TfrmMagazie] = [](Form& f) {
            return chooseRow("magazie", "S2", dynamic_cast<TCodeListWindow&>(f).okButton()->text())(f);
        };
        lists[win::TfrmMoneda] = [](Form& f) {
            return chooseRow("moneda", "EUR", dynamic_cast<TCodeListWindow&>(f).okButton()->text())(f);
        };
        lists[win::TfrmDelegat] = [](Form& f) {
            return chooseRow("nume", "Vasile Ion", dynamic_cast<TCodeListWindow&>(f).okButton()->text())(f);
        };
    }

public:
    template <class W>
    W& openOn(const DocumentKey& k) {
        auto& w = form<W>();
        if (!w.isVisible()) w.showForm();
        w.show(k, OpenMode::Modeless);
        return w;
    }
};

// The header box of `field`, as the operator sees it.
QLineEdit* box(TDocEditorWindow& w, const QString& field) { return qobject_cast<QLineEdit*>(w.headerEditor(field)); }

struct Editor {
    const char* editor;
    const char* tip;
    std::function<TDocEditorWindow&(TypedHeaderTest&, const DocumentKey&)> open;
};

template <class W>
std::function<TDocEditorWindow&(TypedHeaderTest&, const DocumentKey&)> opener() {
    return [](TypedHeaderTest& t, const DocumentKey& k) -> TDocEditorWindow& { return t.openOn<W>(k); };
}

const std::vector<Editor>& editors() {
    static const std::vector<Editor> e{
        {"goods receipt", "NIR", opener<TfrmNIR>()},
        {"consumption voucher", "BC", opener<TfrmBonConsum>()},
        {"invoice", "FactCI", opener<TfrmClientFacturiInterne_pg>()},
        {"older invoice", "FactCI", opener<TfrmClientFacturiInterne>()},
        {"export invoice", "FactCE", opener<TfrmClientFacturiExterne>()},
        {"delivery note", "AVZ_C", opener<TfrmAVZ_C_>()},
        {"older delivery note", "AVZ_C", opener<TfrmAVZ_C>()},
        {"client order", "Cmd_C", opener<TfrmCmd_C>()},
        {"materials needs", "NecCom", opener<TfrmNecesarComanda>()},
        {"repair sheet", "RepServ", opener<TfrmProdReparatiiInService>()},
        {"warranty certificate", "CertGar", opener<TfrmProdCertificateGarantie>()},
    };
    return e;
}

} // namespace

// Every editor, every box of the partner, the source warehouse, the currency
// and the delegate it has:
// the value typed and the box left (Tab) fills the header as the "..." fills
// it for the same row, the messages included; the same value typed and
// Commit pressed without leaving the box saves what the pick saves. A value
// the list does not offer is refused naming the box and the value; the box
// shows what it had and nothing is written.
TEST_F(TypedHeaderTest, EveryEditorFillsATypedHeaderValueAsItsPickerDoes) {
    struct Box {
        const char* field;
        const char* value; // the row's value, as the operator types it
    };
    const std::vector<Box> boxes{{"partener", "CLIENT TASTAT"},
                                 {"magazie_sursa", "S2"},
                                 {"moneda", "EUR"},
                                 {"delegat_nume", "Vasile Ion"}};
    int n = 0;
    QHash<QString, int> tried;
    for (const Editor& e : editors()) {
        const QString nr = QString("TH%1").arg(++n);
        const DocumentKey k = doc(e.tip, QDate::currentDate(), nr, "S1", {{"A", "1", "5"}});
        db().execCommand("update doc set emitent = 'QIR', operator = 'QIR', partener = 'ALT PARTENER' where tip_doc = :t and nr_doc = :n",
                         {{"t", e.tip}, {"n", nr}});
        TDocEditorWindow& w = e.open(*this, k);
        ASSERT_EQ(w.key().nrDoc, nr) << e.editor;
        for (const Box& b : boxes) {
            if (!w.findChild<QToolButton*>(QStringLiteral("btn_") + b.field)) continue;
            SCOPED_TRACE(std::string(e.editor) + ", " + b.field);
            ++tried[b.field];
            QLineEdit* ed = box(w, b.field);
            ASSERT_NE(ed, nullptr);
            const QString shown = ed->text();
            const QStringList stored = lineValues(w.header());

            // picked with "..."
            dialogs.messages.clear();
            ASSERT_TRUE(w.runPicker(DocPart::Header, b.field)) << modalsShown.join(",").toStdString();
            ASSERT_EQ(w.header().asString(b.field), b.value);
            const QStringList picked = lineValues(w.header());
            const QStringList pickSaid = dialogs.messages;
            ASSERT_NE(picked, stored) << "the pick changes the header";
            w.cancelHeader();
            ASSERT_EQ(lineValues(w.header()), stored);

            // typed, the box left
            dialogs.messages.clear();
            modalsShown.clear();
            typeOver(*ed, b.value);
            leaveBox(*ed);
            EXPECT_EQ(dialogs.messages, pickSaid);
            EXPECT_EQ(differences(lineValues(w.header()), picked), QStringList());
            EXPECT_EQ(ed->text(), b.value);
            EXPECT_TRUE(modalsShown.isEmpty()) << "no list is shown: " << modalsShown.join(",").toStdString();
            w.cancelHeader();

            // a value the list does not offer: refused, the box and the header as they were
            const QString before = snapshot();
            dialogs.messages.clear();
            typeOver(*ed, "Nu e in lista");
            leaveBox(*ed);
            EXPECT_EQ(dialogs.messages,
                      QStringList{unknownHeaderValueText(ed->accessibleName(), "Nu e in lista")});
            EXPECT_EQ(ed->text(), shown);
            EXPECT_EQ(differences(lineValues(w.header()), stored), QStringList());
            EXPECT_EQ(snapshot(), before);
            w.cancelHeader();
        }
        destroyAllForms();
    }
    EXPECT_EQ(tried.value("partener"), int(editors().size())) << "a partner box in every editor";
    EXPECT_GE(tried.value("magazie_sursa"), 5) << "a source warehouse box in most";
    EXPECT_GE(tried.value("moneda"), 4) << "a currency box in the invoices, the notes and the order";
    EXPECT_GE(tried.value("delegat_nume"), 2) << "the delegate box of both invoice editors";
}

// Commit pressed in the box itself: the typed partner is read before the
// save as leaving the box reads it, and the saved header is the one the pick
// saves (the same row, column by column); an unknown partner stops the
// Commit with the refusal, the box showing what it had, and nothing is saved.
TEST_F(TypedHeaderTest, CommitReadsTheTypedPartnerAsThePickDoes) {
    int n = 0;
    for (const Editor& e : editors()) {
        const QString tip = e.tip;
        if (tip != "FactCI" && tip != "AVZ_C" && tip != "Cmd_C" && tip != "NIR") continue;
        SCOPED_TRACE(e.editor);
        QStringList saved[2];
        for (const bool typed : {false, true}) {
            const QString nr = QString("TC%1").arg(++n);
            const DocumentKey k = doc(e.tip, QDate::currentDate(), nr, "S1", {{"A", "1", "5"}});
            db().execCommand("update doc set emitent = 'QIR', operator = 'QIR', partener = 'ALT PARTENER' where tip_doc = :t and nr_doc = :n",
                             {{"t", e.tip}, {"n", nr}});
            TDocEditorWindow& w = e.open(*this, k);
            ASSERT_EQ(w.key().nrDoc, nr);
            QLineEdit* ed = box(w, "partener");
            ASSERT_NE(ed, nullptr);
            if (typed) {
                // first a partner that is none: Commit refused, nothing saved
                typeOver(*ed, "Nu e partener");
                dialogs.messages.clear();
                const QString before = snapshot();
                EXPECT_FALSE(runGuarded([&] { w.saveHeader(); })); // Commit, the box not left
                EXPECT_EQ(dialogs.messages,
                          QStringList{unknownHeaderValueText(ed->accessibleName(), "Nu e partener")});
                EXPECT_EQ(ed->text(), "ALT PARTENER");
                EXPECT_EQ(snapshot(), before);
                typeOver(*ed, kClient);
                EXPECT_EQ(w.header().state(), DsState::Edit);
            } else {
                ASSERT_TRUE(w.runPicker(DocPart::Header, "partener"));
            }
            EXPECT_TRUE(runGuarded([&] { w.saveHeader(); }));
            ASSERT_EQ(w.header().state(), DsState::Browse) << dialogs.messages.join("; ").toStdString();
            QStringList row = lineValues(w.header());
            // what only the key and the moment of saving make different
            row.removeIf([](const QString& f) {
                return f.startsWith("nr_doc=") || f.startsWith("doc_id=") || f.startsWith("data_crono=") ||
                       f.startsWith("ultima_modif_data=");
            });
            saved[typed] = row;
            destroyAllForms();
        }
        EXPECT_EQ(differences(saved[1], saved[0]), QStringList());
        EXPECT_TRUE(saved[1].contains("partener=" + kClient));
    }
}

// The own work point typed into its box by an operator without the right to
// change it is refused as its "..." refuses, with the same message, and the
// box and the header keep what they had; the same operator given the right
// gets the work point typed as the "..." gives it.
TEST_F(TypedHeaderTest, AWorkPointTypedWithoutTheRightIsRefusedAsItsPickerRefuses) {
    db().execScript("insert into eu_punct_lucru (eu_punct_lucru) values ('PL TASTAT') on conflict do nothing;");
    lists[win::TfrmEu_punct_lucru] = [](Form& f) {
        return chooseRow("eu_punct_lucru", "PL TASTAT", dynamic_cast<TCodeListWindow&>(f).okButton()->text())(f);
    };
    int n = 0, refused = 0;
    for (const Editor& e : editors()) {
        const QString nr = QString("TP%1").arg(++n);
        const DocumentKey k = doc(e.tip, QDate::currentDate(), nr, "S1", {{"A", "1", "5"}});
        db().execCommand("update doc set emitent = 'QIR', operator = 'QIR', partener = 'ALT PARTENER' where tip_doc = :t and nr_doc = :n",
                         {{"t", e.tip}, {"n", nr}});
        TDocEditorWindow& w = e.open(*this, k);
        ASSERT_EQ(w.key().nrDoc, nr) << e.editor;
        if (!w.findChild<QToolButton*>(QStringLiteral("btn_eu_punct_lucru"))) {
            destroyAllForms();
            continue;
        }
        SCOPED_TRACE(e.editor);
        QLineEdit* ed = box(w, "eu_punct_lucru");
        ASSERT_NE(ed, nullptr);
        const QString shown = ed->text();
        const QStringList stored = lineValues(w.header());

        // without the right: the "..." refuses with its message, and so does the typed value
        ts.profile().gDaNuSchimbarePL = false;
        dialogs.messages.clear();
        const bool picked = w.runPicker(DocPart::Header, "eu_punct_lucru");
        const QStringList pickSaid = dialogs.messages;
        w.cancelHeader();
        if (picked) { // an editor whose work point anyone may choose: the typed value fills it the same
            ts.profile().gDaNuSchimbarePL = true;
            destroyAllForms();
            continue;
        }
        ++refused;
        ASSERT_EQ(pickSaid.size(), 1);
        ASSERT_EQ(differences(lineValues(w.header()), stored), QStringList());
        dialogs.messages.clear();
        modalsShown.clear();
        const QString before = snapshot();
        typeOver(*ed, "PL TASTAT");
        leaveBox(*ed);
        EXPECT_EQ(dialogs.messages, pickSaid);
        EXPECT_TRUE(modalsShown.isEmpty()) << modalsShown.join(",").toStdString();
        EXPECT_EQ(ed->text(), shown);
        EXPECT_EQ(differences(lineValues(w.header()), stored), QStringList());
        EXPECT_EQ(snapshot(), before);
        w.cancelHeader();

        // with the right: typed as the "..." chooses it
        ts.profile().gDaNuSchimbarePL = true;
        ASSERT_TRUE(w.runPicker(DocPart::Header, "eu_punct_lucru"));
        const QStringList pickedRow = lineValues(w.header());
        w.cancelHeader();
        dialogs.messages.clear();
        typeOver(*ed, "PL TASTAT");
        leaveBox(*ed);
        EXPECT_EQ(dialogs.messages, QStringList());
        EXPECT_EQ(differences(lineValues(w.header()), pickedRow), QStringList());
        EXPECT_EQ(w.header().asString("eu_punct_lucru"), "PL TASTAT");
        w.cancelHeader();
        destroyAllForms();
    }
    EXPECT_GE(refused, 3) << "the invoices and the delivery note refuse the work point without the right";
}

// An internal order typed into a header's "com_int" box stays as typed: its
// list holds only its last search, so the typed order is not looked up
// there, nothing is refused and no list is shown; the header keeps every
// other column (the location the "..." would copy is not guessed).
TEST_F(TypedHeaderTest, AnInternalOrderTypedStaysAsTyped) {
    db().execScript("insert into com_int (com_int, den_comanda) values ('CI TASTAT', 'Comanda tastata') "
                    "on conflict do nothing;");
    int n = 0, tried = 0;
    for (const Editor& e : editors()) {
        const QString nr = QString("TI%1").arg(++n);
        const DocumentKey k = doc(e.tip, QDate::currentDate(), nr, "S1", {{"A", "1", "5"}});
        db().execCommand("update doc set emitent = 'QIR', operator = 'QIR', partener = 'ALT PARTENER' where tip_doc = :t and nr_doc = :n",
                         {{"t", e.tip}, {"n", nr}});
        TDocEditorWindow& w = e.open(*this, k);
        ASSERT_EQ(w.key().nrDoc, nr) << e.editor;
        if (!w.findChild<QToolButton*>(QStringLiteral("btn_com_int"))) {
            destroyAllForms();
            continue;
        }
        SCOPED_TRACE(e.editor);
        QLineEdit* ed = box(w, "com_int");
        ASSERT_NE(ed, nullptr);
        if (ed->isReadOnly()) { // chosen by its "..." only
            destroyAllForms();
            continue;
        }
        ++tried;
        const QStringList stored = lineValues(w.header());
        dialogs.messages.clear();
        modalsShown.clear();
        typeOver(*ed, "CI TASTAT");
        leaveBox(*ed);
        EXPECT_EQ(dialogs.messages, QStringList());
        EXPECT_TRUE(modalsShown.isEmpty()) << modalsShown.join(",").toStdString();
        EXPECT_EQ(ed->text(), "CI TASTAT");
        EXPECT_EQ(w.header().asString("com_int"), "CI TASTAT");
        QStringList changed = differences(lineValues(w.header()), stored);
        changed.removeIf([](const QString& d) { return d.contains("com_int"); });
        EXPECT_EQ(changed, QStringList());
        // saved as typed (the service sheets ask first for what their reception needs)
        if (QString(e.tip) != "RepServ" && QString(e.tip) != "CertGar") {
            EXPECT_TRUE(runGuarded([&] { w.saveHeader(); })) << dialogs.messages.join("; ").toStdString();
            EXPECT_EQ(
                db().scalar("select com_int from doc where tip_doc = :t and nr_doc = :n", {{"t", e.tip}, {"n", nr}})
                    .asString(),
                "CI TASTAT");
        }
        destroyAllForms();
    }
    EXPECT_GE(tried, 5) << "an internal order box in most editors";
}
