#pragma once
// The works window: the cost-allocation fields of an invoice's header
// (internal order, location, financing source, processing work point,
// vehicle number), shown without waiting beside the invoice editor that
// opened it. Its boxes show that editor's header; each "..." picks from its
// list and, on "Ok", writes the header (left in edit, saved or cancelled in
// the editor). A cancelled pick writes nothing.
#include "core/Window.h"
#include <QPointer>

class QLineEdit;
class QPushButton;

namespace qir {

class Dataset;
class FieldBinder;

class TfrmLucrari : public Form {
    Q_OBJECT
public:
    // Who opened the window: the vehicle list behaves as that editor's.
    enum class Opener { InternalInvoice, ExportInvoice };

    explicit TfrmLucrari(QWidget* parent = nullptr);
    // Shown without waiting on the header of the opener.
    void openOn(Dataset& header, Opener opener);
    // The buttons, as the operator presses them.
    void pickComanda();
    void pickLocalizare();
    void pickSursaFinantare();
    void pickPunctLucruProcesare();
    void pickMasina();

    Opener opener() const { return m_opener; }
    QLineEdit* box(const QString& field) const;
    QPushButton* button(const QString& field) const;

private:
    QPointer<Dataset> m_header;
    Opener m_opener = Opener::InternalInvoice;
    FieldBinder* m_binder = nullptr;
    QList<QLineEdit*> m_boxes;
    QList<QPushButton*> m_buttons;
};

} // namespace qir
