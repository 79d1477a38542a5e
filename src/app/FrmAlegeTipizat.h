#pragma once
// The print-template chooser: the active templates of a document kind (for
// lei or for foreign-currency documents) from `raport_tipizate`.
//
// Calling protocol: set the parameters pTipizat (template group) and pMoneda
// (true for a foreign-currency document) of dsTipizat and open it; with
// exactly one row use it at once, otherwise show the dialog modally and on
// Ok use the current row; close dsTipizat afterwards. `alegeTipizat` does
// all of it and returns a copy of the chosen row.
#include "core/Dataset.h"
#include "core/Window.h"
#include <optional>

class QPushButton;


namespace qir {

namespace grid {
class GridWidget;
}

// The chosen template (the columns the callers use).
struct TipizatAles {
    QString tipizat, raport, den_raport, r_java_service;
    bool da_nu_valuta = false, da_nu_r_java_service = false, da_nu_email = false;
};

class TfrmAlegeTipizat : public Form {
    Q_OBJECT
public:
    TfrmAlegeTipizat();
    ~TfrmAlegeTipizat() override;

    static QString tipizatSql();

    Dataset dsTipizat; // on pgConn; parameters pTipizat (text), pMoneda (Boolean)
    grid::GridWidget* cxGrid1 = nullptr; // the project grid
    QPushButton* btnOk = nullptr;

    // Opens dsTipizat for a template group and currency flag.
    void deschide(const QString& tipizat, bool moneda);
    // The current row of dsTipizat.
    TipizatAles randCurent() const;

    // The whole protocol: no value when the set is empty and the operator
    // did not confirm, or when the dialog was cancelled.
    static std::optional<TipizatAles> alegeTipizat(const QString& tipizat, bool moneda);

    // Sizes the columns to their titles and values.
    void fitColumns();
    static constexpr int kMinNameWidth = 180;

protected:
    void FormShow() override;
};

} // namespace qir
