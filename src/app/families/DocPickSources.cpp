/*
 * Builds the DocPicker descriptions that document editors use for lists depending on the document.
 * Building one reads nothing: each picker carries callbacks that receive the editor window and
 * work out the request from its header when they run. Header pickers go through one shared
 * builder, while the article picker targets the lines and also decides by the partner's price
 * policy whether picking is refused.
 */
#include "app/families/DocPickSources.h"
#include "app/families/DocRules.h"

namespace qir {

namespace {
Value partnerOf(const TDocEditorWindow& w) { return w.header().value(QStringLiteral("partener")); }

DocPicker requestPicker(const char* field, std::function<PickRequest(TDocEditorWindow&)> request, QList<DocCopy> copy) {
    DocPicker p;
    p.part = DocPart::Header;
    p.field = QString::fromLatin1(field);
    p.request = std::move(request);
    p.copy = std::move(copy);
    return p;
}
} // namespace

DocPicker delegatePicker(const char* field, QList<DocCopy> copy) {
    return requestPicker(
        field,
        [](TDocEditorWindow& w) {
            return PickRequest{win::TfrmDelegat, {.partener = partnerOf(w)}};
        },
        std::move(copy));
}

DocPicker commissionAgentPicker(const char* field, QList<DocCopy> copy) {
    return requestPicker(
        field,
        [](TDocEditorWindow&) {
            return PickRequest{win::TfrmEmitenti, {.commissionAgentsOnly = true}};
        },
        std::move(copy));
}

DocPicker partnerRowsPicker(const char* field, KeyOf<PickList> list, QList<DocCopy> copy) {
    // The list key is captured by value because the callback outlives this call; the partner is
    // read at each request, so a changed header partner is followed.
    return requestPicker(
        field, [list](TDocEditorWindow& w) { return PickRequest{list, {.partener = partnerOf(w)}}; },
        std::move(copy));
}

DocPicker workPointPicker(KeyOf<PickList> list, QList<DocCopy> copy) {
    return partnerRowsPicker("partener_punct_lucru", list, std::move(copy));
}

DocPicker subKindPicker(KeyOf<PickList> list) {
    return requestPicker("tip_doc_fel",
                         [list](TDocEditorWindow& w) {
                             // the header's kind; the editor's own kind while the header has none
                             QString tipDoc = w.header().isActive()
                                                  ? w.header().asString(QStringLiteral("tip_doc")).trimmed()
                                                  : QString();
                             // Trimming comes first, so a kind made of blanks also falls back to
                             // the editor's own.
                             if (tipDoc.isEmpty()) tipDoc = w.docSpec().tipDoc;
                             return PickRequest{list, {.tipDoc = tipDoc}};
                         },
                         {{"tip_doc_fel", "tip_doc_fel"}});
}

namespace {
// Queries the database on each call, so a policy changed between two picks takes effect without
// rebuilding the picker.
bool negotiatedFor(const TDocEditorWindow& w) {
    return docrules::negotiatedPolicy(docrules::partnerPolicy(w.conn(), partnerOf(w)));
}
} // namespace

DocPicker partnerArticlePicker(const QString& noPrices) {
    DocPicker p;
    p.part = DocPart::Lines;
    p.field = QStringLiteral("articol");
    // An empty text means no objection. The partner's articles are looked up only under a
    // negotiated policy; for example, policy "client" with no partener_articol rows gives
    // noPrices, while any other policy gives an empty text.
    p.refuse = [noPrices](const TDocEditorWindow& w) {
        if (!negotiatedFor(w)) return QString();
        return docrules::hasPartnerPrices(w.conn(), partnerOf(w)) ? QString() : noPrices;
    };
    p.request = [](TDocEditorWindow& w) {
        // The policy is worked out again here rather than remembered from the refusal check, as
        // the two callbacks share no state.
        if (!negotiatedFor(w)) return PickRequest{win::TfrmArticol};
        // the negotiated list shows the document's partner's articles only; a
        // typed article takes the row of the document's currency (a document
        // without one is in lei)
        QString moneda = w.header().asString(QStringLiteral("moneda")).trimmed();
        if (moneda.isEmpty()) moneda = QStringLiteral("Lei");
        return PickRequest{win::TfrmArticolPartener_articol, {.partener = partnerOf(w), .moneda = moneda}};
    };
    return p;
}

} // namespace qir
