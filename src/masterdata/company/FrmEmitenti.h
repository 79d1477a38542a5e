#pragma once
// The read-only pick list of persons (`emitent`). Callers read `emitent`
// (one also `loc`). To offer only commission agents a caller sets
// `setDoarComisionari(true)` before showing and `false` after use.
#include "app/CodeListWindow.h"
#include "app/WindowContracts.h"
#include <QList>
#include <QStringList>
#include <optional>

namespace qir {

class TfrmEmitenti : public TCodeListWindow, public CommissionAgentPickWindow {
    Q_OBJECT
public:
    explicit TfrmEmitenti(QWidget* parent = nullptr);
    static const QString sqlToti;        // "select * from emitent"
    static const QString sqlComisionari; // "select * from emitent where este_comisionar"
    // Replaces the query text (re-reading the list when it is open).
    void setDoarComisionari(bool on);
    // The pick list narrowed to the commission agents: the chosen row's
    // `fields` (in order) when the operator answered "Ok"; the list's own
    // query is back afterwards, closed, whatever the answer.
    std::optional<QList<Value>> pickComisionar(const QStringList& fields) override;

protected:
    void FormShow() override;

private:
    void fitColumns();
};

} // namespace qir
