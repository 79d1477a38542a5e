#pragma once
// The older Fan Courier windows (legacy protocol only), over the session's
// temporary table temp_awb that o_awb_temp_awb fills with a document's
// lines: the choice of the lines (TfrmAWB_doc_select), the note form
// (TfrmAWB), and the notes of a document listed to print
// (TfrmAWBVizualizare, TfrmAWB_FC) or to forget without the courier
// (TfrmAWBStergere). The consignment-note window runs their menu entries.
#include "core/Dataset.h"
#include "core/Window.h"
#include "integrations/courier/AwbWindows.h"

namespace qir {

namespace grid {
class GridWidget;
}

class TfrmAWB_doc_select : public Form {
    Q_OBJECT
public:
    explicit TfrmAWB_doc_select(QWidget* parent = nullptr);
    AwbParams params;
    Dataset dsTempAwb;
    // Fills temp_awb with the document's lines not shipped yet and lists them;
    // the invoice columns (billable, invoice) shown or not.
    void openOn(const DocumentLineRef& doc, bool invoiceColumns);
    // "Proceseaza AWB Pentru Pozitiile Selectate": the note form for the ticked lines.
    void proceseaza();
    // The service type the note form gets (preset by the menu entry).
    QString tipServiciu = QStringLiteral("Cont Colector");
    int profileIndex = 0; // the note form's profile: 0 Vanzari, 1 Service

protected:
    void FormClose() override;

private:
    grid::GridWidget* m_grid = nullptr;
};

// The values of the row the note form starts from (the selection's current line).
struct AwbOlderRecipient {
    QString partener, partenerPunctLucru, delegatNume, telefon, email, judet, localit, adresa, valMon;
};

class TfrmAWB : public TAwbSendWindow {
    Q_OBJECT
public:
    explicit TfrmAWB(QWidget* parent = nullptr);
    QString tipServiciu = QStringLiteral("Cont Colector");
    AwbOlderRecipient row;
    QPushButton* btnListeaza = nullptr;
    FanCourierClient& courier() override { return m_client; }
    void send() override;
    FanCourierShipment shipment() const;
    // "Listeaza AWB": the label of the note written last.
    void listeaza();
    // The proposal of the selection's lines (on show, and when shown again while open).
    void propose();

protected:
    void FormShow() override { propose(); }

private:
    FanCourierClient m_client;
};

// A list of the notes of a document with one button.
class TAwbOlderList : public Form {
    Q_OBJECT
public:
    TAwbOlderList(const QString& name, const QString& buttonCaption, QWidget* parent);
    Dataset dsawb;
    QPushButton* button = nullptr;
    // Lists the notes of `doc` and shows the window (not modal).
    void openOn(const DocumentLineRef& doc);
    FanCourierClient& courier() { return m_client; }

protected:
    // The current note's label (legacy protocol unless the account uses the API), opened;
    // `none` shown when no note is listed.
    void printCurrent(const QString& none);
    virtual void run() = 0;
    void FormClose() override;

private:
    FanCourierClient m_client;
};

class TfrmAWBVizualizare : public TAwbOlderList {
    Q_OBJECT
public:
    explicit TfrmAWBVizualizare(QWidget* parent = nullptr);

protected:
    void run() override;
};

class TfrmAWB_FC : public TAwbOlderList {
    Q_OBJECT
public:
    explicit TfrmAWB_FC(QWidget* parent = nullptr);

protected:
    void run() override;
};

// "StergeAWBAsociat": forgets the current note and frees its lines, without
// telling the courier (asked first).
class TfrmAWBStergere : public TAwbOlderList {
    Q_OBJECT
public:
    explicit TfrmAWBStergere(QWidget* parent = nullptr);

protected:
    void run() override;
};

} // namespace qir
