#pragma once
// The person card: one `emitent` row at a time with its roles, defaults,
// rights, document preferences and mail settings, and a navigator over all
// persons. No "Inactiv" filter, no closing check.
//
// Secrets are never shown or edited as text: "Parola" sets the operator's
// password through `o_emitent_seteaza_parola` (a salted hash), the mail
// password is stored encrypted with the deployment's key
// (`o_emitent_seteaza_parola_email`, see SecretKey.h); both are typed twice
// into masked boxes of the dialogs service.
#include "core/Connection.h"
#include "core/Dataset.h"
#include "core/Window.h"
#include <memory>
#include <optional>

namespace Ui {
class TfrmEmitentForma;
}

namespace qir {

class TCodeListWindow;

class TfrmEmitentForma : public Form {
    Q_OBJECT
public:
    explicit TfrmEmitentForma(QWidget* parent = nullptr);
    ~TfrmEmitentForma() override;

    Dataset& dsEmitent() { return *m_ds; }
    // Shows the values of the current row in the fields.
    void loadFields();
    // A field of the card as the operator changes it (edit state, not posted).
    void setField(const QString& field, const Value& v);
    // The pick list of a field of the second panel, as a click opens it.
    bool pickFor(const QString& field);
    // "Parola" and the mail password, as the operator uses them.
    void schimbaParola();
    void schimbaParolaEmail();
    // The mail password of a person in clear, for the mail client (empty when
    // none is stored).
    static QString parolaEmail(Connection& c, const QString& emitent);

protected:
    void FormShow() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void bindWidgets();
    QString emitentCurent(const QString& what);
    std::optional<QString> parolaDeDouaOri(const QString& title);

    std::unique_ptr<Ui::TfrmEmitentForma> ui;
    Dataset* m_ds = nullptr;
    bool m_loading = false;
};

} // namespace qir
