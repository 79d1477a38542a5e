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
    // An edit of the proposal; with `pick`, a "..." button beside it.
    QLineEdit* addEdit(const QString& caption, std::function<void()> pick = {});
    void addButtons(const QList<QPushButton*>& extra = {});
    void setDocLine();
    QString profile() const;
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
    void openPdf(const QString& awb, const QByteArray& pdf);
    FanCourierClient m_fan;
    DpdClient m_dpd;
    UrgentCurierClient m_urgent;
    NemoExpresClient m_nemo;
    MemexClient m_memex;
    QLabel* m_caption = nullptr;
    QList<QPushButton*> m_buttons;
};

} // namespace qir
