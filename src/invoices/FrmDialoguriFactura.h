#pragma once
// The client invoice's small dialogs beside its header:
// - TfrmModPlata: the payment modes (the "Conditii plata" look-up), each
//   with its e-invoice payment-means code;
// - TfrmTipDocFel: the active sub-kinds of one document kind (the
//   tip_doc_fel look-up of the editors), and its older twin
//   TfrmTip_doc_fel, the same list configured for the older editors
//   (conQIR, "OK" and "Renunta");
// - TfrmClientFactCIIntermediarVanzare: the intermediary's order id and the
//   sales intermediary of the invoice, shown without waiting; "Ok" writes
//   them into the invoice's header (left in edit for the operator to save),
//   closing it otherwise writes nothing.
// Their statements are InvoiceDialogsService's.
#include "app/families/CodeListWindow.h"
#include "app/door/WindowContracts.h"
#include "core/Window.h"
#include <QPointer>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace qir {

struct DocEditorSpec;
enum class FciGeneration;

class TfrmModPlata : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmModPlata(QWidget* parent = nullptr);
};

// The sub-kinds of one document kind: a pick list asked with {.tipDoc}.
class TfrmTipDocFel : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmTipDocFel(QWidget* parent = nullptr);
    // The document kind whose sub-kinds are listed (none outside a pick).
    QString tipDoc() const { return m_tipDoc; }

protected:
    TfrmTipDocFel(CodeListSpec spec, QString parameter, QWidget* parent);
    // The list re-read for the kind of the pick.
    void reopen() override;
    void applyPickParams(const PickParams& params) override;
    void endPick() override;

private:
    QString m_parameter;
    QString m_tipDoc;
};

class TfrmTip_doc_fel : public TfrmTipDocFel {
    Q_OBJECT
public:
    explicit TfrmTip_doc_fel(QWidget* parent = nullptr);
};

class TfrmClientFactCIIntermediarVanzare : public Form {
    Q_OBJECT
public:
    explicit TfrmClientFactCIIntermediarVanzare(QWidget* parent = nullptr);
    // The list re-read (opened or refreshed), the header's values shown,
    // the window shown without waiting.
    void openOn(Dataset& header);
    // "Ok": the typed id and the chosen intermediary into the header (in
    // edit), the window closed. Nothing without a header.
    void pressOk();

    Dataset& dsPartenerIntermVanz() { return *m_list; }
    QLineEdit* idComanda() const { return m_id; }
    QComboBox* intermediar() const { return m_intermediar; }

private:
    void fillList();

    Dataset* m_list = nullptr;
    QPointer<Dataset> m_header;
    QLineEdit* m_id = nullptr;
    QComboBox* m_intermediar = nullptr;
    QPushButton* m_ok = nullptr;
};

namespace invoices {
// The client invoice editor's dialogs: the sub-kind look-up by generation
// (the older editor's own list), "Intermediar Vanzare", and "Provenienta"
// in the invoice menu (the generation links of the invoice, modally).
void addDialogCommands(DocEditorSpec& s, FciGeneration g);
} // namespace invoices

} // namespace qir
