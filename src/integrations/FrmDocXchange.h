#pragma once
// The EDI intake windows of the client orders (opened from the order search):
//
//   TfrmComenziDocXchange    the purchase orders waiting on the DocXchange
//                            exchange, taken in one ("PreluareComanda") or all
//                            ("Mutarea tuturor Comenzilor in QIR");
//   TfrmNirClientDocXchange  the receiving advices waiting, all taken in;
//   TfrmEDI_NIR_Client       the receiving advices taken in (edi_rec_adv).
//
// The file list (NumeFisier, Stare) lives in the window until the next
// listing; the outcome of each file's intake is its Stare.
#include "app/families/QueryWindow.h"
#include "core/Window.h"
#include <QString>
#include <QStringList>

class QPlainTextEdit;

namespace qir {

class Dataset;
namespace grid {
class GridWidget;
}

class TDocXchangeIntakeWindow : public Form {
    Q_OBJECT
public:
    // "FTP" / "SFTP", the protocol of the last connection; "ORDERS" / "RECADV".
    QString tipConectare, tipFisier;

    struct Row {
        QString numeFisier, stare;
    };
    const QList<Row>& rows() const { return m_rows; }
    Dataset& files() { return *m_files; }
    grid::GridWidget& gridWidget() { return *m_grid; }
    QString memoText() const;

    // Connects and lists the waiting files of this window's message type.
    void vizualizare();
    // Takes in every listed file; the rows stay with their outcome.
    void preluareToate();

protected:
    TDocXchangeIntakeWindow(const QString& name, const QString& caption, const QString& messageType);
    void addButton(const QString& caption, std::function<void()> run);
    void show(); // the list into the grid, keeping the current row
    QList<Row> m_rows;
    int currentRow() const;

private:
    QString m_messageType;
    Dataset* m_files = nullptr;
    grid::GridWidget* m_grid = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    class QHBoxLayout* m_buttons = nullptr;
};

class TfrmComenziDocXchange : public TDocXchangeIntakeWindow {
    Q_OBJECT
public:
    TfrmComenziDocXchange();
    // "PreluareComanda" on the row `row` (the current row when -1).
    void preluareComanda(int row = -1);
};

class TfrmNirClientDocXchange : public TDocXchangeIntakeWindow {
    Q_OBJECT
public:
    TfrmNirClientDocXchange();
};

class TfrmEDI_NIR_Client : public TQueryWindow {
    Q_OBJECT
public:
    TfrmEDI_NIR_Client();
};

} // namespace qir
