#pragma once
// The code lists of banks, cash desks, journals, exchange rates, locations
// and post-calculation groups: each a `TCodeListWindow` over one table that
// doubles as its pick list. Callers read the list's key unless said otherwise.
#include "app/families/CodeListWindow.h"

namespace qir {

// ---------------------------------------------------------------- banks

// Central banks (`banca_centrala`); the table has no "Inactiv" column.
class TfrmBanca_centrala : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmBanca_centrala(QWidget* parent = nullptr);
};

// Banks (`banca`), with the key-only search box " Caut Banca ".
class TfrmBanca : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmBanca(QWidget* parent = nullptr);
};

// Kinds of own bank account (`tip_cont_banca`).
class TfrmTip_cont_banca : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmTip_cont_banca(QWidget* parent = nullptr);
};

// Financing sources (`sursa_finantare`).
class TfrmSursaFinantare : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmSursaFinantare(QWidget* parent = nullptr);
};

// ---------------------------------------------------------------- cash desks, journals and bookkeeping

// Cash desks (`casa`). A new cash desk belongs to the operator's work point;
// moving one to another work point needs the operator's right. Callers read
// `casa` (and `moneda`, `conts`, `conta`).
class TfrmCasa : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmCasa(QWidget* parent = nullptr);
};

// Accounting journals (`jurnal`).
class TfrmJurnal : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmJurnal(QWidget* parent = nullptr);
};

// Kinds of accounting journal (`tip_jurnal_c`).
class TfrmTip_Jurnal_C : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmTip_Jurnal_C(QWidget* parent = nullptr);
};

// The kinds of bookkeeping (`tip_contabilitate`).
class TfrmTip_Contabilitate : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmTip_Contabilitate(QWidget* parent = nullptr);
};

// ---------------------------------------------------------------- exchange rates

// The rates of one currency (`curs`), read-only. Callers open it with
// `arataCurs` and never touch its list.
class TfrmCurs : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmCurs(QWidget* parent = nullptr);

    // Shows the rates of a currency; already on screen, it reads them anew.
    // From a `caller` that waits (a pick list) the rates window waits too.
    static void arataCurs(const Value& moneda, const Form* caller = nullptr);
    // An open rates window reads the rates anew (not while a row is edited).
    static void reciteste();
};

// ---------------------------------------------------------------- locations and post-calculation groups

// The superior-location pick list of `TfrmLoc`.
class TfrmLoc_sup : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmLoc_sup(QWidget* parent = nullptr);
};

// Locations, the cost centres (`loc`, a tree). Callers read `loc` (some also `com_int`).
class TfrmLoc : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmLoc(QWidget* parent = nullptr);
};

// Expense and revenue groups of post-calculation (`gr_chelt_ven_postc`, a tree).
class TfrmGr_Chelt_Ven_Postc : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmGr_Chelt_Ven_Postc(QWidget* parent = nullptr);
};

// The superior-group pick list of `TfrmGr_Chelt_Ven_Postc`; callers read `gr_chelt_ven_postc`.
class TfrmGr_Chelt_Ven_Postc_Sup : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmGr_Chelt_Ven_Postc_Sup(QWidget* parent = nullptr);
};

} // namespace qir
