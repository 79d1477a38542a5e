#pragma once
// Pick lists the document editors open for one value of a header or a line:
// the vehicles (TfrmMifAuto), the languages with article translations
// (TfrmAleg_Lang), the standard line details (TfrmDetaliu_articol), the
// consumption voucher's "SerieP" codes (TfrmBSI) and the receipt lines'
// warehouse locations (TfrmLocatie_magazie). Each is a code list: shown
// modally by pick(), the opener reads the current row after "Ok".
#include "app/families/CodeListWindow.h"

class QPushButton;

namespace qir {

// Vehicles, ordered by their number plate; editable, rows may be appended.
// Refuses to close over a pending row and is translated on activation.
class TfrmMifAuto : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmMifAuto(QWidget* parent = nullptr);
};

// The languages that have article translations. Rows added here are such
// languages. "Ok" answers OK, "Renunta" answers Cancel and closes.
class TfrmAleg_Lang : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmAleg_Lang(QWidget* parent = nullptr);
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QPushButton* m_cancel = nullptr;
};

// The standard details of a line; editable, with the filter row applied as
// typed, re-read at each showing.
class TfrmDetaliu_articol : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmDetaliu_articol(QWidget* parent = nullptr);
};

// "frmBSI": the "SerieP" codes of the consumption vouchers.
class TfrmBSI : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmBSI(QWidget* parent = nullptr);
};

// "frmLocatieMagazie": the warehouse locations of the lines.
class TfrmLocatie_magazie : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmLocatie_magazie(QWidget* parent = nullptr);
};

} // namespace qir
