/*
 * Changes the prices of a delivery note through a menu of commands, and duplicates a line.
 * modificarePret shows the menu, whose entries go to runEntry by their caption; runEntry checks
 * allowed, then opens the percentage panel, asks for a separate discount, or has the database
 * change the prices and reads the note again. The panel is made by buildDiscountPanel, found later
 * by its object name, and finished by panelOk or panelCancel. The older and the newer editor share
 * this code but differ in entries and object names.
 */
#include "delivery/lines/AvzPreturi.h"
#include "app/door/WindowContracts.h"
#include "app/door/WindowRegistry.h"
#include "app/families/DocEditorWindow.h"
#include "core/Dialogs.h"
#include "core/FieldBinder.h"
#include "core/Session.h"
#include "delivery/DeliveryService.h"
#include "delivery/FrmAVZ_C.h"
#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace qir::avzpret {

const QString kSubmenu = QStringLiteral("Discount in %");

namespace {

const QString kInterzis = QStringLiteral("Operatiune interzisa pe Facturi Emise pe calculator si Listate sau Facturi "
                                         "Operate in Stoc sau Facturi Anulate");
// These texts are both the menu captions and the values runEntry compares, so the lists and the
// comparisons have to use the same constants.
const QString kProcent = QStringLiteral("Modificare pret (fara pozitie separata de discount)");
const QString kSeparat = QStringLiteral("Pozitie separata de discount");
const QString kRabat = QStringLiteral("Genereaza pozitii separate de rabat conform %disc de pe pozitie factura");
const QString kGrArt = QStringLiteral("Mai multe pozitii separate de discount (gr_art)");
const QString kDiscount = QStringLiteral("Genereaza pozitii separate de discount conform %disc de pe pozitie factura");
// The trailing space counts: runEntry matches the whole text exactly.
const QString kPretDinProcente = QStringLiteral("Modificare pret pe baza %disc de pe pozitie aviz ");
const QString kRevenire = QStringLiteral("Revenire la pret (conform politicii de pret)");
const QString kDinPozitii =
    QStringLiteral("Exista discount aplicat din pozitii %disc ! Folositi functia de anulare aplicare discount!");
const QString kFaraProcent = QStringLiteral("Completati procentul de discount, sau folositi \"Cancel\"");
const QString kPanel = QStringLiteral("Panel1");
const QString kPanelApplied = QStringLiteral("ed_proc_discount_aplicat_panel");

bool isSet(const TDocEditorWindow& w, const char* field) { return !w.header().isNull(QString::fromLatin1(field)); }

bool olderEditor(const TDocEditorWindow& w) {
    const auto* avz = dynamic_cast<const TfrmAVZ_C_*>(&w);
    return avz && avz->older();
}

// The lines read again, then the header (its totals follow the lines).
void reread(TDocEditorWindow& w) {
    // Lines in edit are left open so that typed values are not disturbed.
    if (w.lines().isActive() && !w.lines().isEditing()) {
        w.lines().close();
        w.lines().open();
    }
    w.refreshHeader();
}

QFrame* panelOf(const TDocEditorWindow& w) { return w.findChild<QFrame*>(kPanel); }

// The note the panel was opened on: "data|tip|nr", empty without a document.
QString noteOf(const TDocEditorWindow& w) {
    // A document whose nr_doc is still null also gives the empty text, so a new note never matches
    // a panel opened on a numbered one.
    if (!w.hasDocument() || w.header().isNull(QStringLiteral("nr_doc"))) return {};
    const DocumentKey k = w.key();
    return k.dataDoc.toString(Qt::ISODate) + u'|' + k.tipDoc + u'|' + k.nrDoc;
}
const char* const kPanelNote = "avzNote";

// The editor on another note (or a new one): the panel of the previous one closed.
void followNote(TDocEditorWindow& w) {
    // Re-reading the same note gives the same text and leaves an open panel alone; only a
    // different key hides it.
    QFrame* p = panelOf(w);
    if (p && !p->isHidden() && p->property(kPanelNote).toString() != noteOf(w)) p->hide();
}

// The percentage entry: refused while a percentage is applied, else the panel shown.
bool openPanel(TDocEditorWindow& w) {
    // Null and zero both count as no percentage. Refusing the rest matters because panelOk works
    // from the current prices: a second percentage would come off prices already lowered. Exactly
    // 0.0011 gets a message of its own, without the figure.
    const Value applied = w.header().value(QStringLiteral("proc_discount_aplicat"));
    if (!applied.isNull() && !applied.asDecimal().isZero()) {
        const Decimal d = applied.asDecimal();
        dialogs().message(d == Decimal::parse(QStringLiteral("0.0011"))
                              ? kDinPozitii
                              : QStringLiteral("Exista discount aplicat de ") + d.normalized().toString() +
                                    QStringLiteral(" % ") +
                                    QStringLiteral("! Folositi functia de anulare aplicare discount!"));
        return false;
    }
    QFrame* p = panelOf(w);
    if (!p) return false;
    // Stored before the panel is shown, for followNote to compare with the current note.
    p->setProperty(kPanelNote, noteOf(w));
    p->raise();
    p->show();
    if (auto* e = p->findChild<QLineEdit*>(kPanelApplied)) e->setFocus();
    return true;
}

// The separate discount line: the percentage typed in the client discount
// dialog over the note's percentages, then the database's line.
bool separateDiscount(TDocEditorWindow& w) {
    const Dataset& h = w.header();
    const std::optional<Decimal> p = contractOf<DiscountDialog>(win::TfrmClientDiscount_pg)
                                         .editDiscount(h.value(QStringLiteral("proc_discount_initial")),
                                                       h.value(QStringLiteral("proc_discount_aplicat")));
    // No percentage from the dialog ends the command with nothing written or re-read.
    if (!p) return false;
    {
        BusyCursor busy;
        delivery::separateDiscountLine(w.conn(), w.key(), *p, w.profile().gEmitent);
    }
    reread(w);
    return true;
}

} // namespace

// The order here is the order in the menu, and fillMenu relies on kRevenire being last.
QStringList olderEntries() { return {kProcent, kSeparat, kRabat, kGrArt, kDiscount, kRevenire}; }

QStringList newerEntries() { return {kProcent, kSeparat, kRabat, kGrArt, kDiscount, kPretDinProcente, kRevenire}; }

void fillMenu(TDocEditorWindow& w, QMenu& m) {
    const bool older = olderEditor(w);
    QMenu* sub = m.addMenu(kSubmenu);
    const QStringList entries = older ? olderEntries() : newerEntries();
    // Entries below this index go into the submenu, the rest into the menu itself: the older
    // editor has six, so 0 to 4 and then 5; the newer has seven, so 0 to 5 and then 6. A new entry
    // needs this number changed as well.
    const int inSub = older ? 5 : 6;
    for (int i = 0; i < entries.size(); ++i) {
        const QString e = entries[i];
        (i < inSub ? sub : &m)->addAction(e, &w, [&w, e] { runGuarded([&w, e] { runEntry(w, e); }); });
    }
}

// A printed note is refused only if da_nu_emis_calculator is true as well: with that flag true and
// data_listare set the answer is no, with just one of them it can still be yes. A value in
// data_stoc or data_anulare refuses by itself. When the guard fails or there is no document, the
// result is false without kInterzis.
bool allowed(TDocEditorWindow& w) {
    if (!w.guard() || !w.hasDocument()) return false;
    const bool mayChange = (!w.header().asBool(QStringLiteral("da_nu_emis_calculator")) || !isSet(w, "data_listare")) &&
                           !isSet(w, "data_stoc") && !isSet(w, "data_anulare");
    if (!mayChange) dialogs().message(kInterzis);
    return mayChange;
}

// Checking first keeps the menu from opening on a note that may not change; runEntry checks again
// because it can also be called directly. The menu opens at the button's top left corner, or at
// the mouse if the button is not found.
void modificarePret(TDocEditorWindow& w) {
    if (!allowed(w)) return;
    const bool older = olderEditor(w);
    QMenu m(&w);
    m.setObjectName(older ? QStringLiteral("PopupMenu3") : QStringLiteral("Menu3"));
    fillMenu(w, m);
    auto* b = w.findChild<QPushButton*>(older ? QStringLiteral("cmd_ModificarePret")
                                              : QStringLiteral("cxButton_ModificarePret"));
    m.exec(b ? b->mapToGlobal(QPoint(0, 0)) : QCursor::pos());
}

// True means the prices were changed or, for kProcent, that the panel is open; false covers
// refusals, a cancelled dialog and entries without action. A text outside this editor's list
// throws, so kPretDinProcente is an error in the older editor, while kProcent there just returns
// false.
bool runEntry(TDocEditorWindow& w, const QString& entry) {
    using delivery::NotePriceChange;
    const bool older = olderEditor(w);
    if (!(older ? olderEntries() : newerEntries()).contains(entry))
        throw UserError(QStringLiteral("Comanda \"%1\" nu exista.").arg(entry));
    if (entry == kGrArt) return false; // no action in either editor
    if (older && entry != kRabat && entry != kDiscount && entry != kRevenire) return false; // none in this editor
    if (!allowed(w)) return false;
    if (entry == kProcent) return openPanel(w);
    if (entry == kSeparat) return separateDiscount(w);
    const DocumentKey k = w.key();
    if (entry == kRevenire) {
        // a refusal shown with its own text; the note re-read all the same
        try {
            BusyCursor busy;
            delivery::changeNotePrices(w.conn(), k, NotePriceChange::PolicyPrices);
        } catch (const DbError& e) {
            reread(w);
            dialogs().message(e.message(), MessageKind::Error);
            return false;
        } catch (const UserError&) {
            reread(w);
            throw;
        }
        reread(w);
        return true;
    }
    {
        BusyCursor busy;
        // Whatever was not handled above ends as PricesFromLineDiscounts, so a new entry needs its
        // own branch. An exception leaves here without a re-read, unlike in kRevenire.
        delivery::changeNotePrices(w.conn(), k,
                                   entry == kRabat      ? NotePriceChange::RebateLines
                                   : entry == kDiscount ? NotePriceChange::DiscountLines
                                                        : NotePriceChange::PricesFromLineDiscounts);
    }
    reread(w);
    return true;
}

// Meant for one call per editor: a second would add another Panel1 and another set of header
// handlers.
void buildDiscountPanel(TDocEditorWindow& w, QVBoxLayout* column) {
    auto* p = new QFrame(&w);
    p->setObjectName(kPanel);
    p->setFrameShape(QFrame::Box);
    auto* g = new QGridLayout(p);
    auto* binder = new FieldBinder(&w.header(), p);
    g->addWidget(new QLabel(QStringLiteral("Completati procentul aplicat si apasati  OK"), p), 0, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Proc initial"), p), 1, 0);
    auto* initial = new QLineEdit(p);
    initial->setObjectName(QStringLiteral("ed_proc_discount_initial_panel"));
    binder->bind(initial, QStringLiteral("proc_discount_initial"), true);
    g->addWidget(initial, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Proc aplicat"), p), 2, 0);
    auto* applied = new QLineEdit(p);
    applied->setObjectName(kPanelApplied);
    binder->bind(applied, QStringLiteral("proc_discount_aplicat"));
    g->addWidget(applied, 2, 1);
    auto* ok = new QPushButton(QStringLiteral("OK"), p);
    ok->setObjectName(QStringLiteral("cxButton_OK"));
    auto* cancel = new QPushButton(QStringLiteral("Renunta"), p);
    cancel->setObjectName(QStringLiteral("cxButton_Cancel"));
    // In a Qt dialog, Enter in a text box can press an auto-default button; turning this off keeps
    // Enter from applying or cancelling the discount.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    QObject::connect(ok, &QPushButton::clicked, &w, [&w] { runGuarded([&w] { panelOk(w); }); });
    QObject::connect(cancel, &QPushButton::clicked, &w, [&w] { runGuarded([&w] { panelCancel(w); }); });
    g->addWidget(ok, 3, 0);
    g->addWidget(cancel, 3, 1);
    p->hide();
    column->addWidget(p);
    // the panel belongs to the note it was opened on: moving to another note,
    // or starting a new one, closes it (its percentage would not be that note's)
    Dataset& h = w.header();
    h.afterOpen += [&w](Dataset&) { followNote(w); };
    h.afterScroll += [&w](Dataset&) { followNote(w); };
    h.onNewRecord += [&w](Dataset&) { followNote(w); };
    // modificarePret looks for the newer editor's button under the new name, so the button has to
    // exist before this runs.
    if (auto* b = w.findChild<QPushButton*>(QStringLiteral("cmd_Modificare Pret")))
        b->setObjectName(QStringLiteral("cxButton_ModificarePret"));
}

// The percentage as typed, also when a button is pressed without leaving
// its box first.
void readTypedPercent(TDocEditorWindow& w) {
    if (QFrame* p = panelOf(w))
        if (auto* binder = p->findChild<FieldBinder*>()) binder->readTyped();
}

// Uses isHidden and not isVisible, so a panel left open counts as shown even while the editor
// itself is not on screen.
bool panelShown(const TDocEditorWindow& w) {
    const QFrame* p = panelOf(w);
    return p && !p->isHidden();
}

// Takes the percentage off and rounds once, at the end, to two decimals with halves going to the
// even digit: 2.30 less 5 % is 2.30 - 0.115 = 2.185, giving 2.18 where rounding halves up would
// give 2.19.
Decimal lowered(const Decimal& pret, const Decimal& percent) {
    const Decimal part = pret.normalized() * percent.normalized() * Decimal::parse(QStringLiteral("0.01"));
    return (pret - part).rounded(2, Decimal::Rounding::HalfEven);
}

bool panelOk(TDocEditorWindow& w) {
    if (!w.hasDocument()) return false;
    Dataset& h = w.header();
    Dataset& l = w.lines();
    if (l.isEditing()) return w.guard(); // the lines saved first (the guard's text)
    readTypedPercent(w);
    const Value v = h.value(QStringLiteral("proc_discount_aplicat"));
    // Only a missing percentage is refused; zero goes on and leaves each price at its value
    // rounded to two decimals.
    if (v.isNull()) {
        dialogs().message(kFaraProcent);
        return false;
    }
    const Decimal percent = v.asDecimal();
    // All new prices are worked out from the loaded lines before anything is written. Each entry
    // carries the line's scv, the old price and the new one; a line without a price keeps null
    // instead of becoming zero.
    QList<delivery::NoteLinePrice> prices;
    for (int r = 0; l.isActive() && r < l.recordCount(); ++r) {
        const Value pret = l.valueAt(r, QStringLiteral("pret"));
        prices.append({l.valueAt(r, QStringLiteral("scv")).asInt(), pret,
                       pret.isNull() ? Value() : Value(lowered(pret.asDecimal(), percent))});
    }
    try {
        BusyCursor busy;
        // The header is saved through the callback, within the same operation as the prices. If
        // that fails while the header is still in edit, no re-read follows, so the typed
        // percentage stays.
        delivery::lowerNotePrices(w.conn(), w.key(), percent, prices, [&w] { w.saveHeader(); });
    } catch (...) {
        // nothing was kept: a header already saved in the transaction is read again
        if (!h.isEditing()) reread(w);
        throw;
    }
    if (QFrame* p = panelOf(w)) p->hide();
    reread(w);
    return true;
}

void panelCancel(TDocEditorWindow& w) {
    // what was typed stays in the header's edit, as leaving the box keeps it
    readTypedPercent(w);
    if (QFrame* p = panelOf(w)) p->hide();
}

// Values are gathered before newLine, because afterwards the current line is the new one. A line
// in edit is posted first. scv and the two ultima_modif fields are not copied, as they belong to
// the original line, and read-only fields are passed over. The new line is not posted here.
void duplicarePozitie(TDocEditorWindow& w) {
    Dataset& l = w.lines();
    if (!w.hasDocument() || !l.isActive() || l.isEmpty()) return;
    if (l.isEditing()) l.post();
    QList<QPair<QString, Value>> values;
    for (const QString& f : l.fieldNames()) {
        if (f == QLatin1String("scv") || f == QLatin1String("ultima_modif_data") ||
            f == QLatin1String("ultima_modif_emitent") || l.fieldDef(l.fieldIndex(f)).readOnly)
            continue;
        values.append({f, l.value(f)});
    }
    w.newLine(); // the note's key and the next number (largest + 1)
    // Nulls are not copied, so whatever newLine has put in such a field remains.
    for (const auto& [f, v] : values)
        if (!v.isNull()) l.setValue(f, v);
}

} // namespace qir::avzpret
