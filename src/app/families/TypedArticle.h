#pragma once
// An article typed or scanned into a line's article cell fills the line as
// the cell's "..." does: the text is the article's exact key, else one of its
// bar codes (AppService::typedArticle); the picker's own request is answered
// by its list for that key (PickList::rowOfKey), and the picker's copy and
// `after` run on that row as on a chosen one. A text that names no article,
// or an article the list does not offer, is refused and the line keeps what
// it had. Every family's article cell goes this one way:
//
//   if (auto row = typedArticleRow(picker, window, conn, text, profile))
//       fillTypedArticle(picker, window, *row, lines);
#include "app/door/Pick.h"
#include "app/families/PickerRefusal.h"
#include "app/services/AppService.h"
#include "core/Connection.h"
#include "core/Dataset.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include <QString>
#include <optional>

namespace qir {

// The refusals of a typed article.
inline QString unknownArticleText(const QString& text) { return QStringLiteral("Articolul %1 nu exista").arg(text); }
inline QString articleNotOfferedText(const QString& articol, bool partnerList) {
    return partnerList ? QStringLiteral("Articolul %1 nu este in lista articolelor clientului").arg(articol)
                       : QStringLiteral("Articolul %1 nu este in lista din care se alege").arg(articol);
}

// Whether the picker's list answers a typed article (otherwise the cell
// takes the text as typed).
template <class Site>
bool picksTypedArticles(const Picker<Site>& p, Site& site) {
    return p.request && answersTypedKeys(p.request(site));
}

// The row of the picker's list for the article `text` names, as a pick with
// "Ok" answers it; nothing (the refusal said) when the picker refuses to
// open, the text names no article or the list does not offer it.
template <class Site>
std::optional<PickedRow> typedArticleRow(const Picker<Site>& p, Site& site, Connection& c, const QString& text,
                                         const OperatorProfile& profile) {
    if (pickerRefused(p.refuse, site)) return std::nullopt;
    Value articol;
    try {
        articol = AppService::typedArticle(c, text);
    } catch (const DbError& e) {
        dialogs().message(e.message());
        return std::nullopt;
    }
    if (articol.isNull()) {
        dialogs().message(unknownArticleText(text));
        return std::nullopt;
    }
    const PickRequest request = p.request(site);
    std::optional<PickedRow> row = pickByKey(request, articol);
    if (!row) {
        dialogs().message(articleNotOfferedText(articol.asString(), !request.params.partener.isNull()));
        return std::nullopt;
    }
    if (p.allowed && !p.allowed(profile)) return std::nullopt;
    return row;
}

// The line filled from the row as the picker fills it: put in edit, the
// article written, then the picker's copy and its `after`.
template <class Site>
void fillTypedArticle(const Picker<Site>& p, Site& site, const PickedRow& row, Dataset& lines,
                      const QString& field = QStringLiteral("articol")) {
    if (!lines.isEditing()) lines.edit();
    lines.setValue(field, row.value(QStringLiteral("articol")));
    copyPicked(row, p.copy, lines);
    if (p.after) p.after(site, row);
}

} // namespace qir
