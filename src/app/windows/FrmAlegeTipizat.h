#pragma once
// The print-template chooser: the active templates of a document kind (for
// lei or for foreign-currency documents) from `raport_tipizate`.
//
// Calling protocol: set the parameters pTipizat (template group) and pMoneda
// (true for a foreign-currency document) of dsTipizat and open it; with
// exactly one row use it at once, otherwise show the dialog modally and on
// Ok use the current row; close dsTipizat afterwards. `alegeTipizat` and
// `alege` do all of it and return a copy of the chosen row; `tipizate`
// returns the whole set. Callers never read dsTipizat themselves.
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

// The outcome of a choice: how many templates the group has and the one
// taken (none when the set is empty or the dialog was cancelled).
struct AlegereTipizat {
    int randuri = 0;
    std::optional<TipizatAles> ales;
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
    // The same with the size of the set: exactly one row is taken without the
    // dialog; several rows show it; an empty set shows it only when
    // `intreabaCandGol` (the operator sees there is nothing to choose).
    static AlegereTipizat alege(const QString& tipizat, bool moneda, bool intreabaCandGol);
    // Every active template of the group, in the dialog's order; no dialog.
    static QList<TipizatAles> tipizate(const QString& tipizat, bool moneda);
    // The dialog shown whatever the set holds (one row too); the current row
    // on Ok, none when cancelled or empty.
    static std::optional<TipizatAles> arata(const QString& tipizat, bool moneda);

    // Sizes the columns to their titles and values.
    void fitColumns();
    static constexpr int kMinNameWidth = 180;

protected:
    void FormShow() override;
};

} // namespace qir
