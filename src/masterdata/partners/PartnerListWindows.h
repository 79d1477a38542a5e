#pragma once
// The code lists over one partner's rows: their two shapes, and the windows
// built on them (contacts, FTP accounts, codes at the partner, delegates,
// work points).
//
// TPartnerDetailWindow: a detail window of the partner card; the card names
// the partner with openOnPartner() (its statement's parameter `partener`),
// and the list is read for it at once, or (PartnerRead::AtShow) closed, a
// row being edited dropped, and read at its showing. New rows belong to it.
//
// TPartnerPickWindow: a pick list of one partner's rows, the pick naming the
// partner (`partener` of the request; null or empty: none). Naming it drops a
// row being edited; the list is read for it (parameter `ppartener`) when
// shown, and new rows belong to it.
#include "app/door/WindowContracts.h"
#include "app/families/CodeListWindow.h"
#include <optional>

class QPushButton;

namespace qir {

enum class PartnerRead { AtOnce, AtShow };

class TPartnerDetailWindow : public TCodeListWindow, public PartnerWindow {
    Q_OBJECT
public:
    TPartnerDetailWindow(CodeListSpec spec, QWidget* parent, PartnerRead read = PartnerRead::AtOnce);
    void openOnPartner(const Value& partener) override;
    // The partner named last (null: none).
    Value partener() const { return ds().param(QStringLiteral("partener")); }

private:
    PartnerRead m_read;
};

class TPartnerPickWindow : public TCodeListWindow {
    Q_OBJECT
public:
    // keepPendingRow: a row still being edited when the list is shown again
    // stays (the list is not re-read).
    TPartnerPickWindow(CodeListSpec spec, QWidget* parent, bool keepPendingRow);
    // The partner whose rows are shown (null: none).
    Value partener() const { return m_partener; }

protected:
    void setPartner(const Value& partener);
    void reopen() override;
    void applyPickParams(const PickParams& params) override { setPartner(params.partener); }

private:
    Value m_partener;
    bool m_keepPendingRow;
};

// ---------------------------------------------------------------- contacts, FTP accounts, codes at the partner

// Contact persons of a partner (`partener_contact`), card button "Persoane
// de Contact". The card sets the parameter `partener` of dsPartenerContact
// (and the list follows the card's row). A new contact gets the next line
// number (after the largest number loaded), the card's partner and today's date.
//
// Also here: the partner's FTP accounts (`partener_ftp_user`, "Adrese FTP").
// Their passwords are kept encrypted with the deployment's key, never shown
// (the grid says only whether one is set) and replaced with "Parola", which
// asks the new one twice.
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

// ---------------------------------------------------------------- delegates

// Delegates of a partner and the delegate picker of the documents.
//
// TfrmPartener_delegat_Partener (card button "Delegati"): the partner's
// delegates (`partener_delegat`) with their identity cards and transport.
// A delegate's password is set with "Parola" (typed masked, twice not
// needed: an empty answer clears it) and kept by the database as a salted
// hash only; the grid shows whether a delegate has one.
//
// TfrmDelegat: read-only union of the own drivers ('eu'), the partner's
// delegates ('el') and the partner's default delegate ('el_default'); the
// pick names the partner (`partener`) and the caller copies `nume`,
// `ci_serie`, `ci_nr`, `ci_elib`, `transport_mijloc`, `transport_nr`.
//
// TfrmDelegat_parola: the check of a document on which a delegate is typed.
// A delegate of the partner with a password asks for it in a masked box
// ("Dati Parola", empty and focused at every showing, Ok); the text typed is
// compared by the database with the stored hash and never kept here; a wrong
// one is refused with "Parola gresita !". TfrmDelegat's check and
// delegatParolaAcceptata() are this window's.
class TfrmPartener_delegat_Partener : public TPartnerDetailWindow {
    Q_OBJECT
public:
    explicit TfrmPartener_delegat_Partener(QWidget* parent = nullptr);
    // "Parola": asks the current delegate's new password (masked) and saves it.
    void schimbaParola();
    QPushButton* btnParola() const { return m_btnParola; }

private:
    QPushButton* m_btnParola = nullptr;
};

// The partner whose delegates are shown (partener(); null: only the own drivers).
class TfrmDelegat : public TPartnerPickWindow, public DelegatePasswordCheck {
    Q_OBJECT
public:
    explicit TfrmDelegat(QWidget* parent = nullptr);
    bool delegateAccepted(Connection& conn, const Value& partener, const Value& nume) override;
};

class TfrmDelegat_parola : public Form, public DelegatePasswordCheck {
    Q_OBJECT
public:
    explicit TfrmDelegat_parola(QWidget* parent = nullptr);
    // Shown modally: the text the operator typed, empty optional when the
    // box was cancelled.
    std::optional<QString> askPassword();
    bool delegateAccepted(Connection& conn, const Value& partener, const Value& nume) override;
};

// True when `nume` may be used as the partner's delegate on a document: no
// delegate of that name with a password, or the operator typed it. Throws
// UserError("Parola gresita !") on a wrong password; a cancelled question
// is a refusal too (AbortSilently).
bool delegatParolaAcceptata(Connection& conn, const Value& partener, const Value& nume);

// ---------------------------------------------------------------- work points

// Work points (delivery points) of one partner (`partener_punct_lucru`), a
// detail of the partner card. The card (or any caller) names the partner
// with openOnPartner() and shows the window modally; the list is read for it
// then. New rows belong to that partner; inactive work points are hidden by
// the grid's filter.
class TfrmPartener_Punct_Lucru_Partener : public TPartnerDetailWindow {
    Q_OBJECT
public:
    explicit TfrmPartener_Punct_Lucru_Partener(QWidget* parent = nullptr);

protected:
    // A pick shows the work points of the request's partener.
    void applyPickParams(const PickParams& params) override;
};

// The work points of all partners, with their goods-reception hours
// (`orar_receptie_marfa`): the pick list of the contacts' work point. The
// partner of a row is chosen from the partner list.
class TfrmPartener_punct_lucru : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmPartener_punct_lucru(QWidget* parent = nullptr);
};

// The work points of a document's partner (the pick's `partener`), the delivery-address
// picker of the invoice and the delivery note: re-read on every show for the
// partner then set; new rows belong to that partner; "AgentVanzari" offers
// only the commission agents.
class TfrmPartenerPunctLucru : public TPartnerPickWindow {
    Q_OBJECT
public:
    explicit TfrmPartenerPunctLucru(QWidget* parent = nullptr);
};

} // namespace qir
