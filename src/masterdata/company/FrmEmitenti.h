#pragma once
// The read-only pick list of persons (`emitent`). Callers read `emitent`
// (one also `loc`). To offer only commission agents a caller sets
// `setDoarComisionari(true)` before showing and `false` after use.
#include "app/CodeListWindow.h"

namespace qir {

class TfrmEmitenti : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmEmitenti(QWidget* parent = nullptr);
    static const QString sqlToti;        // "select * from emitent"
    static const QString sqlComisionari; // "select * from emitent where este_comisionar"
    // Replaces the query text (re-reading the list when it is open).
    void setDoarComisionari(bool on);

protected:
    void FormShow() override;

private:
    void fitColumns();
};

} // namespace qir
