#pragma once
// The read-only pick list of persons (`emitent`). Callers read `emitent`
// (one also `loc`). A pick with `commissionAgentsOnly` offers only the
// commission agents; the list's own query is back afterwards, closed,
// whatever the answer.
#include "app/families/CodeListWindow.h"
#include "app/door/WindowContracts.h"
#include <QList>
#include <QStringList>
#include <optional>

namespace qir {

class TfrmEmitenti : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmEmitenti(QWidget* parent = nullptr);
    static const QString sqlToti; // "select * from emitent"
    static const QString sqlComisionari; // "select * from emitent where este_comisionar"
    // Replaces the query text (re-reading the list when it is open).
    void setDoarComisionari(bool on);

protected:
    void FormShow() override;
    void applyPickParams(const PickParams& params) override;
    void endPick() override;

private:
    void fitColumns();
    std::optional<QString> m_ownSql; // the list's own query while a pick narrows it
};

} // namespace qir
