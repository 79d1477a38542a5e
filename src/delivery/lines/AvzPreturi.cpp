#include "delivery/lines/AvzPreturi.h"
#include "app/families/DocEditorWindow.h"
#include "core/Dialogs.h"
#include "delivery/DeliveryService.h"
#include <QCursor>
#include <QMenu>
#include <QPushButton>

namespace qir::avzpret {

const QString kSubmenu = QStringLiteral("Discount in %");

namespace {

const QString kInterzis = QStringLiteral("Operatiune interzisa pe Facturi Emise pe calculator si Listate sau Facturi "
                                         "Operate in Stoc sau Facturi Anulate");
const QString kProcent = QStringLiteral("Modificare pret (fara pozitie separata de discount)");
const QString kSeparat = QStringLiteral("Pozitie separata de discount");
const QString kRabat = QStringLiteral("Genereaza pozitii separate de rabat conform %disc de pe pozitie factura");
const QString kGrArt = QStringLiteral("Mai multe pozitii separate de discount (gr_art)");
const QString kDiscount = QStringLiteral("Genereaza pozitii separate de discount conform %disc de pe pozitie factura");
const QString kRevenire = QStringLiteral("Revenire la pret (conform politicii de pret)");

bool isSet(const TDocEditorWindow& w, const char* field) { return !w.header().isNull(QString::fromLatin1(field)); }

// The lines read again, then the header (its totals follow the lines).
void reread(TDocEditorWindow& w) {
    if (w.lines().isActive() && !w.lines().isEditing()) {
        w.lines().close();
        w.lines().open();
    }
    w.refreshHeader();
}

} // namespace

QStringList olderEntries() { return {kProcent, kSeparat, kRabat, kGrArt, kDiscount, kRevenire}; }

void fillMenu(TDocEditorWindow& w, QMenu& m) {
    QMenu* sub = m.addMenu(kSubmenu);
    const QStringList entries = olderEntries();
    for (int i = 0; i < entries.size(); ++i) {
        const QString e = entries[i];
        (i < 5 ? sub : &m)->addAction(e, &w, [&w, e] { runGuarded([&w, e] { runEntry(w, e); }); });
    }
}

bool allowed(TDocEditorWindow& w) {
    if (!w.guard() || !w.hasDocument()) return false;
    const bool mayChange = (!w.header().asBool(QStringLiteral("da_nu_emis_calculator")) || !isSet(w, "data_listare")) &&
                           !isSet(w, "data_stoc") && !isSet(w, "data_anulare");
    if (!mayChange) dialogs().message(kInterzis);
    return mayChange;
}

void modificarePret(TDocEditorWindow& w) {
    if (!allowed(w)) return;
    QMenu m(&w);
    fillMenu(w, m);
    auto* label = w.findChild<QPushButton*>(QStringLiteral("cmd_ModificarePret"));
    m.exec(label ? label->mapToGlobal(QPoint(0, 0)) : QCursor::pos());
}

bool runEntry(TDocEditorWindow& w, const QString& entry) {
    using delivery::NotePriceChange;
    if (!olderEntries().contains(entry)) throw UserError(QStringLiteral("Comanda \"%1\" nu exista.").arg(entry));
    if (entry != kRabat && entry != kDiscount && entry != kRevenire) return false; // no action in this editor
    if (!allowed(w)) return false;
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
        delivery::changeNotePrices(w.conn(), k,
                                   entry == kRabat ? NotePriceChange::RebateLines : NotePriceChange::DiscountLines);
    }
    reread(w);
    return true;
}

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
    for (const auto& [f, v] : values)
        if (!v.isNull()) l.setValue(f, v);
}

} // namespace qir::avzpret
