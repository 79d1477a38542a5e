#pragma once
// The partner card's "ANAF" look-up: fills or creates the partner of the
// fiscal code typed in the card from the tax authority's VAT register.
//
// The card must not be in edit ("Apasati Commit sau RollBack.."); a new
// partner (insert) is refused when a partner with that code exists. The
// register's answer goes to the database (o_anaf_json_orm), which inserts or
// updates the partner in one statement: a service that is down or answers
// garbage changes nothing. A partner inserted by the database is shown by
// the card (the pending insert dropped); an updated one is re-read.
#include "integrations/AnafTva.h"

namespace qir {

class TfrmPartenerForma;

// The process-wide client of the register (address and time-out from the
// settings; tests point it at their fake).
AnafTvaClient& anafTvaClient();

// The "ANAF" button of the card. Messages go through the dialogs service;
// failures propagate (the card's guard shows them).
void preluareAnaf(TfrmPartenerForma& card, AnafTvaClient& client = anafTvaClient());

} // namespace qir
