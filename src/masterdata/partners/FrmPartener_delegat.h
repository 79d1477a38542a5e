#pragma once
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
#include "masterdata/partners/PartnerListWindows.h"
#include <optional>

class QPushButton;

namespace qir {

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

} // namespace qir
