#pragma once
// "..." buttons of the master-data code lists: another list reached by its
// key (listPicker, app/families/CodeListLinks.h), the right that may refuse the copy,
// and the partner list.
#include "app/families/CodeListLinks.h"
#include "app/door/WindowKeys.h"
#include <functional>

namespace qir {

struct OperatorProfile;

// `p`, checked against the operator's right after the list answered "Ok"
// and before anything is copied (false leaves the row as it was).
inline CodeListPicker withRight(CodeListPicker p, std::function<bool(const OperatorProfile&)> allowed) {
    p.allowed = std::move(allowed);
    return p;
}

// The partner picker in the given role ("furnizor", "client", ...; empty:
// none): copies the chosen partner's name, and the other card fields named
// in `more`, into this row's fields.
inline CodeListPicker partnerPicker(const QString& column, const QString& target, const QString& role = {},
                                    QList<PickCopy> more = {}) {
    QList<PickCopy> copy{{QStringLiteral("partener"), target}};
    copy += more;
    CodeListPicker p = listPicker(column, win::TfrmPartener, copy);
    p.request = [role](TCodeListWindow&) { return PickRequest{win::TfrmPartener, {.role = role}}; };
    return p;
}

} // namespace qir
