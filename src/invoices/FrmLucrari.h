#pragma once
// The works window: the cost-allocation columns of an invoice header (internal
// order, location, financing source, processing work point, vehicle number),
// shown and written in the header of the invoice window that opened it (the
// older internal invoice editor or the export invoice editor). Each "..."
// opens its list; a confirmed pick puts that header into edit and writes it
// there, where it is saved or cancelled. A cancelled list writes nothing,
// except that the vehicle's list always leaves the export invoice's header in
// edit (the number is typed in the box), the internal invoice's only after a
// confirmed pick.
#include "core/Value.h"
#include "core/Window.h"

class QLineEdit;

namespace qir {

class TDocEditorWindow;

class TfrmLucrari : public Form {
    Q_OBJECT
public:
    TfrmLucrari();
    // The invoice window whose header the boxes show and write; `exportInvoice`
    // when it is the export invoice editor.
    void setOpener(TDocEditorWindow& editor, bool exportInvoice);
    TDocEditorWindow* opener() const { return m_editor; }

    // The "..." buttons.
    void pickComanda();
    void pickLocalizare();
    void pickSursaFinantare();
    void pickPunctLucruProcesare();
    void pickMasina();

    QLineEdit *comInt = nullptr, *loc = nullptr, *sursaFinantare = nullptr, *punctLucruProcesare = nullptr,
              *nrInv = nullptr;

protected:
    void FormShow() override;

private:
    void showHeader();
    void write(const QString& field, const Value& v);
    TDocEditorWindow* m_editor = nullptr;
    bool m_export = false;
    QMetaObject::Connection m_follow;
};

} // namespace qir
