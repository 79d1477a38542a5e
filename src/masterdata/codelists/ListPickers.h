#pragma once
// "..." buttons of the master-data code lists: another code list reached by
// its class name (listPicker, app/CodeListLinks.h), and the partner list
// (its chosen row comes through the partner card).
#include "app/CodeListLinks.h"
#include "app/WindowContracts.h"
#include <QLabel>

namespace qir {

// The partner picker in the given role ("furnizor", "client", ...; empty:
// none): copies the chosen partner's name, and the other card fields named
// in `more`, into this row's fields.
inline CodeListPicker partnerPicker(const QString& column, const QString& target, const QString& role = {},
                                    QList<QPair<QString, QString>> more = {}) {
    QList<QPair<QString, QString>> copy{{QStringLiteral("partener"), target}};
    copy += more;
    CodeListPicker p{column, nullptr, copy};
    p.choose = [role, copy]() -> std::optional<QList<Value>> {
        Form& f = windowOf(win::TfrmPartener);
        if (auto* l = f.findChild<QLabel*>(QStringLiteral("lblSourceForm")); l && !role.isEmpty()) l->setText(role);
        auto* list = dynamic_cast<CardPickWindow*>(&f);
        if (!list || !list->pickRow()) return std::nullopt;
        QList<Value> out;
        for (const auto& c : copy) out << list->pickedValue(c.first);
        return out;
    };
    return p;
}

} // namespace qir
