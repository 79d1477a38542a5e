#pragma once
#include <memory>
// Generic search window: shows the rows of any SELECT statement in a grid
// whose columns are the statement's fields; the operator searches on the
// server (LIKE on a chosen column, the statement run again with the search
// text as a bound parameter) or filters on the client (the grid's filter,
// a prefix on a chosen column).
//
// Calling protocol: `form<TfrmSalSearchAll>()` (or frmSalSearchAll()); set
// the caption, FSql, FKeys and FShowOpen; hide btnOk if no choice is wanted;
// showForm() (or showModal(): "O&k" answers Accepted). The chosen row is the
// current row of dsSearch.
#include "core/Dataset.h"
#include "core/Window.h"
#include <QString>
#include <QTreeView>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;

class QToolButton;

namespace Ui {
class TfrmSalSearchAll;
}

namespace qir {

namespace grid {
class GridWidget;
class GridView;
} // namespace grid

class TfrmSalSearchAll : public Form {
    Q_OBJECT
public:
    // `conn`: the connection of the query (nullptr: the session's pgConn).
    explicit TfrmSalSearchAll(Connection* conn = nullptr, QWidget* parent = nullptr);
    ~TfrmSalSearchAll() override;

    // Set by the caller before showing.
    QString FSql; // the base SELECT statement
    QString FKeys; // search / filter keys, comma separated
    bool FShowOpen = false; // true: all rows at once, cursor in the filter box

    Dataset dsSearch; // read-only; its current row is the operator's choice

    // Controls.
    grid::GridWidget* gridSearch = nullptr; // the result grid
    QTreeView* grid = nullptr; // its view (rows and column titles as shown)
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

    grid::GridView& gridView();

    // Handlers (reachable without showing the window).
    void FormShow() override; // loads the grid and the key lists; errors shown
    void FormActivate() override; // focus: filter box when FShowOpen, else search box
    void Cauta(); // server search with the selected key and position
    void Filtreaza(); // grid filter from the filter box

    // Incremental search in the grid (what typing in it does): `typed` as a
    // new search, matched at the start of the focused column's values;
    // returns the row found or -1.
    int incrementalSearch(const QString& typed);
    // Sizes the columns to their titles and the values of at most
    // `kBestFitRows` rows.
    void bestFitColumns();
    static constexpr int kBestFitRows = 20;
    // The grid's pop-up menu (built at each request; the caller owns it).
    QMenu* gridMenu(QWidget* parent = nullptr);

    // The statements the handlers run (tests).
    QString showStatement() const;
    QString searchStatement() const;
    QString searchPattern() const;

private:
    void sizeToContents();
    std::unique_ptr<Ui::TfrmSalSearchAll> m_ui; // the layout of FrmSalSearchAll.ui
};

// The window's single instance (form<TfrmSalSearchAll>()), created on first use.
TfrmSalSearchAll* frmSalSearchAll();

// True when `text` matches a LIKE pattern ('%' any run, '_' one character),
// compared without regard to case.
bool likeMatchNoCase(const QString& text, const QString& pattern);

} // namespace qir
