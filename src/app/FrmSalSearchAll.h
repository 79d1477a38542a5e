#pragma once
// Generic search window: shows the rows of any SELECT statement in a grid
// whose columns are the statement's fields; the operator searches on the
// server (LIKE on a chosen column, the statement run again with the search
// text as a bound parameter) or filters on the client (prefix on a chosen
// column).
#include "core/Dataset.h"
#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;
class QAbstractTableModel;

namespace qir {

class TfrmSalSearchAll : public QDialog {
    Q_OBJECT
public:
    // `conn`: the connection of the query (nullptr: the data module's pgConn).
    explicit TfrmSalSearchAll(Connection* conn = nullptr, QWidget* parent = nullptr);
    ~TfrmSalSearchAll() override;

    // Set by the caller before showing.
    QString FSql;           // the base SELECT statement
    QString FKeys;          // search / filter keys, comma separated
    bool FShowOpen = false; // true: all rows at once, cursor in the filter box

    Dataset dsSearch;

    // Controls.
    QTableView* grid = nullptr;
    QGroupBox* gbCauta = nullptr;
    QComboBox* cbKey = nullptr;
    QLineEdit* edCauta = nullptr;
    QToolButton* btnCauta = nullptr;
    QGroupBox* gbOptiuni = nullptr;
    QCheckBox* chkCaseSensitive = nullptr;
    QComboBox* cbCautaOpt = nullptr; // "inceput", "mijloc", "sfarsit"
    QGroupBox* gbFiltru = nullptr;
    QComboBox* cbKeyF = nullptr;
    QLineEdit* edFiltru = nullptr;
    QPushButton* btnOk = nullptr;

    // Handlers (reachable without showing the window).
    void FormShow();      // loads the grid and the key lists; errors shown
    void FormActivate();  // focus: filter box when FShowOpen, else search box
    void Cauta();         // server search with the selected key and position
    void Filtreaza();     // client filter from the filter box

    // The statements the handlers run (tests).
    QString showStatement() const;
    QString searchStatement() const;
    QString searchPattern() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void sizeToContents();
    QAbstractTableModel* m_model = nullptr;
    bool m_activatedOnce = false;
};

// The window of the only caller (created on first use, no owner).
extern TfrmSalSearchAll* frmSalSearchAll;

// True when `text` matches a LIKE pattern ('%' any run, '_' one character),
// compared without regard to case.
bool likeMatchNoCase(const QString& text, const QString& pattern);

} // namespace qir
