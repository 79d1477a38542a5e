#pragma once
// The "Comisionar" picker of a document editor as the operator meets it: two
// persons (a commission agent and a plain operator), the person list answered
// by choosing the agent, and what that list offered.
#include "app/families/CodeListWindow.h"
#include "core/Connection.h"
#include "core/Result.h"
#include "support/PickRoad.h"
#include <QDialog>
#include <QStringList>

namespace qir::test {

inline const QString kAgentComisionar = QStringLiteral("AGENT COMISIONAR");
inline const QString kOperatorSimplu = QStringLiteral("OPERATOR SIMPLU");

inline void addCommissionAgentAndOperator(Connection& c) {
    c.execScript("insert into emitent (emitent, este_operator, este_comisionar) values "
                 "('AGENT COMISIONAR', false, true), ('OPERATOR SIMPLU', true, false) "
                 "on conflict (emitent) do update set este_comisionar = excluded.este_comisionar;");
}

// A modal answer for TfrmEmitenti: records the persons offered (sorted) and
// chooses the agent (its row clicked, the list's own "Ok").
inline std::function<int(Form&)> chooseCommissionAgent(QStringList& offered) {
    return [&offered](Form& f) {
        auto& l = dynamic_cast<TCodeListWindow&>(f);
        if (!l.ds().isActive()) l.ds().open();
        offered.clear();
        for (int i = 0; i < l.ds().recordCount(); ++i) offered << l.ds().valueAt(i, "emitent").asString();
        offered.sort();
        return chooseRow("emitent", kAgentComisionar)(f);
    };
}

// The persons marked as commission agents, sorted.
inline QStringList commissionAgents(Connection& c) {
    QStringList out;
    const Result r = c.exec("select emitent from emitent where este_comisionar order by emitent");
    for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).asString();
    out.sort();
    return out;
}

} // namespace qir::test
