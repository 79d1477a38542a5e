#pragma once
// Windows of the first catalogue (app/door/WindowKeys.inc) reached through a
// contract that their line there does not name yet. A changed line of that
// catalogue rebuilds the whole program, so the key with its contract is
// declared here until the catalogue is next changed anyway; then the line
// names the contract and its entry here goes. contractOf still checks, when
// called, that the registered window offers the contract.
#include "app/door/WindowKeys.h"

namespace qir {
class CreditInformationWindow;

namespace win::late {
inline constexpr KeyOf<CreditInformationWindow> TfrmInformatiiCreditare{win::TfrmInformatiiCreditare.name};
inline constexpr KeyOf<StockAvailabilityWindow> TfrmOfertaStocCumulatPeLotDataExpirare{
    win::TfrmOfertaStocCumulatPeLotDataExpirare.name};
} // namespace win::late
} // namespace qir
