#pragma once
// Contact persons of a partner (`partener_contact`), card button "Persoane
// de Contact". The card sets the parameter `partener` of dsPartenerContact
// (and the list follows the card's row). A new contact gets the next line
// number (rows loaded + 1), the card's partner and today's date.
//
// Also here: the partner's FTP accounts (`partener_ftp_user`, "Adrese FTP").
#include "app/CodeListWindow.h"

namespace qir {

class TfrmPartenerContact : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmPartenerContact(QWidget* parent = nullptr);

protected:
    void reopen() override;
};

class TfrmPartenerFtpUser : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmPartenerFtpUser(QWidget* parent = nullptr);
};

} // namespace qir
