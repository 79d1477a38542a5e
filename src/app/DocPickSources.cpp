/*
 * Builds the pickers of document editors from registered class names. A DocPicker holds a factory
 * that receives the editor and returns a DocPickSource, whose first function shows the list and
 * whose second reads fields of the chosen row. The lambdas capture names and values and look the
 * window up again when they run, so pickers can be described before the lists are needed. Where a
 * list depends on the document, the factory reads the header afresh each time it is called.
 */
#include "app/DocPickSources.h"
#include "app/CodeListWindow.h"
#include "app/DocRules.h"
#include "app/SubKindPick.h"
#include "app/WindowContracts.h"
#include <memory>

namespace qir {

// Both functions resolve the same registered window, so the value is read from the very list on
// which pick ran. Read it after pick has returned true.
DocPickSource codeListSource(const QString& className) {
    return {[className] { return registeredList(className).pick(); },
            [className](const QString& f) { return pickedValue(registeredList(className), f); }};
}

DocPickSource cardPickSource(const QString& className) {
    return {[className] { return contractOf<CardPickWindow>(className).pickRow(); },
            [className](const QString& f) { return contractOf<CardPickWindow>(className).pickedValue(f); }};
}

// The window is looked up here, at the call, so the class must already be registered. A window
// offering CardPickWindow is used through that contract, even if it is a code list too.
DocPickSource listSource(const QString& className) {
    if (dynamic_cast<CardPickWindow*>(&registeredWindow(className))) return cardPickSource(className);
    return codeListSource(className);
}

// The char pointers are converted to QString up front, so the stored lambda does not depend on the
// caller's buffers. The source function is called with the editor ignored, as these lists do not
// depend on the document.
DocPicker listPicker(DocPart part, const char* field, const char* list, QList<DocCopy> copy,
                     DocPickSource (*source)(const QString&)) {
    DocPicker p;
    p.part = part;
    p.field = QString::fromLatin1(field);
    const QString cls = QString::fromLatin1(list);
    p.source = [cls, source](TDocEditorWindow&) { return source(cls); };
    p.copy = std::move(copy);
    return p;
}

DocPicker delegatePicker(const char* field, QList<DocCopy> copy) {
    DocPicker p;
    p.part = DocPart::Header;
    p.field = QString::fromLatin1(field);
    p.source = [](TDocEditorWindow& w) {
        // Read when the source is made: a source kept while the partner changes would still offer
        // the former partner's delegates.
        const Value partener = w.header().value(QStringLiteral("partener"));
        const QString cls = QStringLiteral("TfrmDelegat");
        return DocPickSource{[cls, partener] { return contractOf<DelegatePickWindow>(cls).pickDelegate(partener); },
                             [cls](const QString& f) { return contractOf<DelegatePickWindow>(cls).pickedValue(f); }};
    };
    p.copy = std::move(copy);
    return p;
}

DocPicker commissionAgentPicker(const char* field, QList<DocCopy> copy) {
    DocPicker p;
    p.part = DocPart::Header;
    p.field = QString::fromLatin1(field);
    // The field names to request, in the order of copy; this order is what later ties each
    // returned value to its name.
    QStringList from;
    for (const DocCopy& c : copy) from << c.from;
    p.source = [from](TDocEditorWindow&) {
        // the list hands the chosen row's fields over at once (it is closed afterwards)
        auto chosen = std::make_shared<std::optional<QList<Value>>>();
        const QString cls = QStringLiteral("TfrmEmitenti");
        return DocPickSource{[cls, from, chosen] {
                                 *chosen = contractOf<CommissionAgentPickWindow>(cls).pickComisionar(from);
                                 // A cancelled pick stores an empty optional, which also clears an
                                 // earlier choice.
                                 return chosen->has_value();
                             },
                             [from, chosen](const QString& f) {
                                 // Finds the value by position: if from is {a, b}, asking for b
                                 // gives index 1 and so the second value. An unknown name gives -1
                                 // and returns null, as does a list shorter than from.
                                 const qsizetype i = from.indexOf(f);
                                 return *chosen && i >= 0 && i < (*chosen)->size() ? (*chosen)->at(i) : Value();
                             }};
    };
    p.copy = std::move(copy);
    return p;
}

DocPicker workPointPicker(const char* list, QList<DocCopy> copy) {
    DocPicker p;
    p.part = DocPart::Header;
    p.field = QStringLiteral("partener_punct_lucru");
    const QString cls = QString::fromLatin1(list);
    p.source = [cls](TDocEditorWindow& w) {
        // Fixed for the life of this source, like the delegate picker's partner.
        const Value partener = w.header().value(QStringLiteral("partener"));
        return DocPickSource{[cls, partener] { return contractOf<WorkPointPickWindow>(cls).pickWorkPoint(partener); },
                             [cls](const QString& f) { return contractOf<WorkPointPickWindow>(cls).pickedValue(f); }};
    };
    p.copy = std::move(copy);
    return p;
}

DocPicker subKindPicker(const char* list) {
    DocPicker p;
    p.part = DocPart::Header;
    p.field = QStringLiteral("tip_doc_fel");
    const QString cls = QString::fromLatin1(list);
    p.source = [cls](TDocEditorWindow& w) {
        // the header's kind; the editor's own kind while the header has none
        QString tipDoc = w.header().isActive() ? w.header().asString(QStringLiteral("tip_doc")).trimmed() : QString();
        // Trimming comes first, so a kind made only of blanks also falls back to the editor's own.
        if (tipDoc.isEmpty()) tipDoc = w.docSpec().tipDoc;
        return DocPickSource{[cls, tipDoc] { return contractOf<SubKindPickWindow>(cls).pickSubKind(tipDoc); },
                             [cls](const QString& f) { return contractOf<SubKindPickWindow>(cls).pickedValue(f); }};
    };
    p.copy = {{"tip_doc_fel", "tip_doc_fel"}};
    return p;
}

namespace {
// Looks the policy up by the header's current partner at each call, so a changed partner takes
// effect at the next pick.
bool negotiatedFor(const TDocEditorWindow& w) {
    return docrules::negotiatedPolicy(docrules::partnerPolicy(w.conn(), w.header().value(QStringLiteral("partener"))));
}
} // namespace

DocPicker partnerArticlePicker(const QString& noPrices) {
    DocPicker p;
    p.part = DocPart::Lines;
    p.field = QStringLiteral("articol");
    // An empty text lets the pick go ahead and any other text is the refusal. Prices are checked
    // only under a negotiated policy, so other partners are never refused here.
    p.refuse = [noPrices](const TDocEditorWindow& w) {
        if (!negotiatedFor(w)) return QString();
        return docrules::hasPartnerPrices(w.conn(), w.header().value(QStringLiteral("partener"))) ? QString() : noPrices;
    };
    p.source = [](TDocEditorWindow& w) {
        if (!negotiatedFor(w)) return listSource(QStringLiteral("TfrmArticol"));
        // the list is handed the document's partner: it shows that partner's articles only
        const QString list = QStringLiteral("TfrmArticolPartener_articol");
        // The partner is handed over before the source is returned, so the list is already on it
        // when pick shows the window.
        contractOf<PartnerWindow>(list).openOnPartner(w.header().value(QStringLiteral("partener")));
        return listSource(list);
    };
    return p;
}

} // namespace qir
