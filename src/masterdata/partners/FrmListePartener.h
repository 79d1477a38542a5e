#pragma once
// The small lists of partner and document data, each a one-table window of
// the code-list family and the pick list of its code:
// - TfrmRuta: delivery routes with the own work point that serves them; the
//   work point is picked only by an operator allowed to change the work
//   point on documents;
// - TfrmModLivrareMarfa: delivery modes;
// - TfrmTip_transfer_marfa: goods-transfer types (read-only);
// - TfrmStrada: streets by locality (on the older connection).
// - TfrmGr_Partener: partner groups (`gr_partener`, two levels), the pick
//   list of the partner card and of the work points; its "GrupaSuperioara"
//   column is picked from TfrmGr_partener_sup (the same rows without the
//   parent column). Inactive groups are hidden.
#include "app/families/CodeListWindow.h"

namespace qir {

// The right to pick the own work point of a route (`gDaNuSchimbarePL`);
// without it the operator is told and false is returned.
bool dreptPunctLucruRuta(const OperatorProfile& profile);

class TfrmRuta : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmRuta(QWidget* parent = nullptr);
};

class TfrmModLivrareMarfa : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmModLivrareMarfa(QWidget* parent = nullptr);
};

class TfrmTip_transfer_marfa : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmTip_transfer_marfa(QWidget* parent = nullptr);
};

class TfrmStrada : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmStrada(QWidget* parent = nullptr);
};

class TfrmGr_Partener : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmGr_Partener(QWidget* parent = nullptr);
};

class TfrmGr_partener_sup : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmGr_partener_sup(QWidget* parent = nullptr);
};

} // namespace qir
