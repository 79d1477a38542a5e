#pragma once
// Contact persons of a partner (`partener_contact`), card button "Persoane
// de Contact". The card sets the parameter `partener` of dsPartenerContact
// (and the list follows the card's row). A new contact gets the next line
// number (after the largest number loaded), the card's partner and today's date.
//
// Also here: the partner's FTP accounts (`partener_ftp_user`, "Adrese FTP").
// Their passwords are kept encrypted with the deployment's key, never shown
// (the grid says only whether one is set) and replaced with "Parola", which
// asks the new one twice.
#include "masterdata/partners/PartnerListWindows.h"

namespace qir {

class TfrmPartenerContact : public TPartnerDetailWindow {
    Q_OBJECT
public:
    explicit TfrmPartenerContact(QWidget* parent = nullptr);
};

class TfrmPartenerFtpUser : public TPartnerDetailWindow {
    Q_OBJECT
public:
    explicit TfrmPartenerFtpUser(QWidget* parent = nullptr);
    // "Parola": the current account's new password, typed twice (empty
    // clears it); refused without a key or while the row is being edited.
    void schimbaParola();
};

// TfrmPartenerCodEu: the codes under which a partner knows the own company
// (`partener_cod_eu`), the pick list of the invoice's delivery address: the
// pick names the partner (`partener`), the window lists its codes, new rows
// belong to it, and the caller copies `cod_la_partener_eu`.
class TfrmPartenerCodEu : public TPartnerPickWindow {
    Q_OBJECT
public:
    explicit TfrmPartenerCodEu(QWidget* parent = nullptr);
};

} // namespace qir
