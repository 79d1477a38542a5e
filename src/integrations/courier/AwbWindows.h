#pragma once
// The consignment-note windows: the choice of the lines to ship
// (TfrmAWB_Select_PozDoc), one window per courier that proposes and issues
// the note (TfrmAWB_FanCourier_Trimite, TfrmAWB_DPD_Trimite) and the notes
// of a document with print, delete and transport confirmation
// (TfrmAWB_Vizualizare_Gen), which also runs the courier entries of the
// document menus (the ConsignmentNotes contract). The courier requests do
// not block: the window stays usable and its send button waits disabled.
#include "app/door/WindowContracts.h"
#include "core/Dataset.h"
#include "core/Window.h"
#include "integrations/courier/AwbFlow.h"
#include "integrations/courier/Memex.h"
#include "integrations/courier/NemoExpres.h"
#include "integrations/courier/UrgentCurier.h"
#include <QMap>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QFormLayout;

namespace qir {
namespace grid {
class GridWidget;
}

// The fields every window of the flow takes before it is shown.
struct AwbParams {
    DocumentLineRef doc;
    QString clientDen = QStringLiteral("Service");
};

class TfrmAWB_Select_PozDoc : public Form {
    Q_OBJECT
public:
    explicit TfrmAWB_Select_PozDoc(QWidget* parent = nullptr);
    AwbParams params;
    Dataset dsSelectie;
    // Rows the operator ticked (the table of the connection).
    int selectedCount();
    int billableSelected();

protected:
    void FormShow() override;
    void FormClose() override;

private:
    QLabel* m_caption = nullptr;
    grid::GridWidget* m_grid = nullptr;
};

// The database connection of a consignment-note window; UserError when it has none.
Connection& awbConnection(const Form& f);
// The lines of a document offered to ship, in a grid over the selection
// table: every column read-only but "Selectat" (the invoice's columns last).
void addAwbLineColumns(grid::GridWidget* g);
// Opens the label bytes with the workstation's program (a file in the temporary folder).
void openAwbLabel(const QString& awb, const QByteArray& pdf);

// One edit of a courier's form as the courier's description lists it: its
// caption (also the edit's object name), the field of the shipment it is
// read into, and what the form proposes in it as it opens: a field of the
// recipient, else a fixed text (neither: the form proposes it itself, or
// leaves what the operator wrote).
template <class S>
struct AwbField {
    const char* caption;
    QString S::*member = nullptr;
    QString AwbRecipient::*from = nullptr;
    const char* initial = nullptr;
};
template <class S>
using AwbFields = QList<AwbField<S>>;
// The Fan Courier form's edits, the newer form's with the postal code.
const AwbFields<FanCourierShipment>& fanCourierFields(bool postalCode);

// A courier window: the proposal in named edits, the profile, the send.
class TAwbSendWindow : public Form {
    Q_OBJECT
public:
    TAwbSendWindow(const QString& name, const QString& title, QWidget* parent);
    AwbParams params;
    QString numar_awb; // the last number written (empty until a send succeeds)
    QComboBox* cbProfil = nullptr; // "LocRidicareColete": Vanzari, Service
    QLineEdit* edit(const QString& caption) const { return m_edits.value(caption); }
    void setText(const QString& caption, const QString& v);
    QString text(const QString& caption) const;
    QPushButton* btnScrie = nullptr;
    QPushButton* btnVizualizeaza = nullptr;
    virtual CourierClient& courier() = 0;
    // Sends the note (asynchronously); the outcome is shown and recorded.
    virtual void send() = 0;
    // The "..." button of an edit, as the operator presses it; false when
    // the edit has none.
    bool runPicker(const QString& caption);

protected:
    using Pickers = QMap<QString, std::function<void()>>;
    // An edit of the proposal; with `pick`, a "..." button beside it.
    QLineEdit* addEdit(const QString& caption, std::function<void()> pick = {});
    // The edits of a description, in its order, each caption after `prefix`;
    // a caption in `pickers` gets its "..." button.
    template <class S>
    void addEdits(const AwbFields<S>& fields, const Pickers& pickers = {}, const QString& prefix = {}) {
        for (const AwbField<S>& f : fields) {
            const QString c = prefix + QString::fromLatin1(f.caption);
            addEdit(c, pickers.value(c));
        }
    }
    // The edits of a description read into their shipment's fields.
    template <class S>
    void readInto(const AwbFields<S>& fields, S& s, const QString& prefix = {}) const {
        for (const AwbField<S>& f : fields)
            if (f.member) s.*(f.member) = text(prefix + QString::fromLatin1(f.caption));
    }
    // The recipient's fields and the fixed texts of a description, proposed.
    template <class S>
    void propose(const AwbFields<S>& fields, const AwbRecipient& r, const QString& prefix = {}) {
        for (const AwbField<S>& f : fields) {
            const QString c = prefix + QString::fromLatin1(f.caption);
            if (f.from)
                setText(c, r.*(f.from));
            else if (f.initial)
                setText(c, QString::fromLatin1(f.initial));
        }
    }
    // A whole shipment proposed in the edits of its description.
    template <class S>
    void proposeShipment(const AwbFields<S>& fields, const S& s) {
        for (const AwbField<S>& f : fields)
            if (f.member) setText(QString::fromLatin1(f.caption), s.*(f.member));
    }
    void addButtons(const QList<QPushButton*>& extra = {});
    void setDocLine();
    // The window opening on a document: its line shown, "Scrie AWB" usable, no note written yet.
    void startProposal();
    // The profile the caller chose (Vanzari, else Service).
    int callerProfileIndex() const;
    QString profile() const;
    using AwbCall = std::function<void(const CourierAccount&, const CourierClient::Done&)>;
    // The send the courier forms share (nothing while the courier is busy):
    // the values' refusal shown and nothing asked; else the account read,
    // `button` ("Scrie AWB" unless named) disabled while `call` asks the
    // courier, and the answer concluded.
    void issueNote(const QString& firma, const QString& refusal, const std::function<CourierAccount()>& account,
                   const AwbCall& call, const QString& tipAwb, const QString& refusedPrefix = {},
                   QPushButton* button = nullptr);
    // The outcome: shown; on success recorded and the send disabled.
    void concluded(const QString& firma, const CourierOutcome& o, const QString& tipAwb, const QString& refusedPrefix);
    QFormLayout* m_form = nullptr;

private:
    QLabel* m_docLine = nullptr;
    QMap<QString, QLineEdit*> m_edits;
    QMap<QString, std::function<void()>> m_pickers;
};

class TfrmAWB_FanCourier_Trimite : public TAwbSendWindow {
    Q_OBJECT
public:
    explicit TfrmAWB_FanCourier_Trimite(QWidget* parent = nullptr);
    QString tipServiciu = QStringLiteral("Standard"); // preset by the caller
    QPushButton* btnScrieApi = nullptr;
    FanCourierClient& courier() override { return m_client; }
    // "Scrie AWB": the legacy protocol.
    void send() override;
    // "Scrie AWB (Api)": refused unless the account is the API host's.
    void sendApi();
    FanCourierShipment shipment() const;

protected:
    void FormShow() override;

private:
    // Banca and IBAN: the default account for "Cont Colector", else empty.
    void bankForServiceType();
    // A profile ("LocRidicareColete") is chosen; else its refusal shown.
    bool profileChosen();
    void issue();
    bool m_api = false; // the account the window was shown with is the API host's
    FanCourierClient m_client;
};

class TfrmAWB_DPD_Trimite : public TAwbSendWindow {
    Q_OBJECT
public:
    explicit TfrmAWB_DPD_Trimite(QWidget* parent = nullptr);
    QComboBox* cbLoco = nullptr; // "Trimitere LOCO": undecided, Da, Nu
    DpdClient& courier() override { return m_client; }
    void send() override;
    DpdShipment shipment() const;
    // "CodPostal": the postal codes of the locality and street, one chosen.
    void cautaCodPostal();
    // "CautaLaPostaRomana": the postal operator's search page in the browser.
    void cautaLaPostaRomana();

protected:
    void FormShow() override;

private:
    DpdClient m_client;
};

class TfrmAWB_Vizualizare_Gen : public Form, public ConsignmentNotes {
    Q_OBJECT
public:
    explicit TfrmAWB_Vizualizare_Gen(QWidget* parent = nullptr);
    AwbParams params;
    Dataset dsAwb;
    Dataset dsColete;
    void runEntry(const QString& caption, const DocumentLineRef& doc) override;
    void reload();
    // The current note's label in `format` (A4, A5, A6): the stored one, else
    // asked from the courier, stored, then opened.
    void printLabel(const QString& format);
    void deleteNote();
    void confirmTransfer();
    void collectFromClient(const DocumentLineRef& doc);
    FanCourierClient& fanCourier() { return m_fan; }
    DpdClient& dpd() { return m_dpd; }
    UrgentCurierClient& urgentCurier() { return m_urgent; }
    NemoExpresClient& nemoExpres() { return m_nemo; }
    MemexClient& memex() { return m_memex; }
    // The courier whose send window a menu caption opens (empty: none).
    static QString courierOfEntry(const QString& caption);
    QPushButton* button(const QString& caption) const;

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void send(const QString& firma, const DocumentLineRef& doc);
    FanCourierClient m_fan;
    DpdClient m_dpd;
    UrgentCurierClient m_urgent;
    NemoExpresClient m_nemo;
    MemexClient m_memex;
    QLabel* m_caption = nullptr;
    QList<QPushButton*> m_buttons;
};

} // namespace qir
