#pragma once
// The family of one-table editors and pick lists.
//
// Most master data lives in small code lists, one table each. Each list has
// one window that shows the table in a grid, lets the operator add, change
// and retire rows in place, and doubles as the pick list of that code. A
// window of the family derives from TCodeListWindow and only fills a
// CodeListSpec in its constructor (table, order, columns and widths,
// new-row values, "..." pickers, search box, closing text, flags):
//
//   TfrmUm::TfrmUm() : TCodeListWindow([] {
//       CodeListSpec s("frmUm", "UM", "Um", "um", {"um"});
//       s.columns = {{"um", "UM", 5}, {"um_inf", "UM inf", 5}, ...};
//       s.newRow = {{"discontinued", false}};
//       return s;
//   }()) {}
//
// What the base gives every window:
// - the dataset `ds<Subject>` over the table on `pgConn` (unless its
//   `CodeListSpec` names another connection), re-reading a row after each insert and update;
//   re-read (or opened) each time the window is shown, except while a row is
//   pending;
// - the grid (shared grid widget, style sheet StandardQIR), case-insensitive
//   filter with the condition "Inactiv" = False added at creation (or on each
//   showing, or not at all);
// - the search box " Filtru ": a drop-down of field names and a text box whose
//   text becomes the condition `fci1` "<field> LIKE <text>%" of the grid's
//   filter; or the key-only variant without drop-down;
// - the refusal to close, or to answer "Ok", over a pending edit with the
//   window's text; windows may have no closing check;
// - the pick-list contract (app/door/Pick.h): pickRow() shows the window modally
//   and answers the row current when the operator pressed "Ok" (default
//   button; F2 where asked), captured before the list closes. Any other close
//   answers nothing and the caller changes nothing. A list with parameters
//   (a partner's rows...) applies them in applyPickParams() for that pick;
// - the "..." buttons of code columns (Picker, app/door/Pick.h), which open
//   another list and copy the chosen fields into the current row, left in
//   edit state;
// - "ExportGrid" / "Deschide" and the help label.
#include "app/services/HelpSite.h"
#include "app/door/Pick.h"
#include "core/Connection.h"
#include "core/Dataset.h"
#include "core/ConnectionRole.h"
#include "core/Value.h"
#include "core/Window.h"
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QLabel;
class QPushButton;
class QShortcut;
class QGroupBox;
class QHBoxLayout;
class QVBoxLayout;

namespace qir {
class Tfrm_Export_Grid;
namespace grid {
class GridWidget;
class GridView;
} // namespace grid

class TCodeListWindow;

struct CodeListColumn {
    QString field;
    QString caption; // empty: the field name
    int width = 0; // characters; 0: the grid's default width
    bool readOnly = false;
};

// A "..." button on a code column: opens another list modally and, on "Ok",
// copies fields of the chosen row into this window's current row.
using CodeListPicker = Picker<TCodeListWindow>;

// The closing texts of the window base (core/Window.h): ApasatiCommit,
// TastatiCommit3, Shared ("Tastati Commit sau RollBack..") or None.
using ClosingCheck = CloseText;

enum class InactivFilter { AtCreation, OnEachShow, None };
enum class SearchBoxKind { None, DropDown, KeyOnly };
enum class ShowFocus { Grid, SearchBox, FilterRow };

struct CodeListSpec {
    CodeListSpec() = default;
    CodeListSpec(QString name, QString caption, QString subject, QString table, QStringList key)
        : name(std::move(name)), caption(std::move(caption)), subject(std::move(subject)), table(std::move(table)),
          key(std::move(key)) {}

    QString name; // the window's name ("frmTVA"): help page, layouts
    QString caption;
    QString subject; // dataset "ds" + subject
    QString table; // the table written by post (empty: read-only list)
    QStringList key; // key columns of the table
    QString sql; // empty: select * from <table> order by <key>
    // The session's connection of this role (pgConn unless the window's
    // statements need another session, e.g. pgConnGrid).
    ConnectionRole role = ConnectionRole::PgConn;
    // A given connection instead of the session's (tests, tools); unset normally.
    std::function<Connection*()> connection;
    QList<CodeListColumn> columns; // shown, in order; empty: every field
    QList<QPair<QString, Value>> newRow;
    QList<CodeListPicker> pickers;

    SearchBoxKind search = SearchBoxKind::None;
    QStringList searchItems; // field names of the drop-down (the first preselected)

    InactivFilter inactiv = InactivFilter::AtCreation;
    QString inactivCaption = QStringLiteral("Inactiv");
    ClosingCheck closing = ClosingCheck::ApasatiCommit;
    bool translate = true;
    bool refreshAfterPost = true;
    bool readOnly = false;
    bool f2PressesOk = false;
    bool exportOpen = false;
    bool helpLabel = true;
    bool filterRow = false;
    bool footer = false;
    ShowFocus focus = ShowFocus::Grid;
    QString okCaption = QStringLiteral("Ok");
};

class TCodeListWindow : public Form, public PickList {
    Q_OBJECT
public:
    explicit TCodeListWindow(CodeListSpec spec, QWidget* parent = nullptr);
    ~TCodeListWindow() override;

    // (not named spec(): a window's own builder of that name would be hidden by it
    // in its constructor and read the base before it exists)
    const CodeListSpec& codeListSpec() const { return m_spec; }
    Dataset& ds() { return *m_ds; }
    const Dataset& ds() const { return *m_ds; }
    grid::GridWidget& gridWidget() { return *m_grid; }
    grid::GridView& grid();

    // --- pick list ----------------------------------------------------------
    // Shown modally for one choice under `params`; the row current when the
    // operator pressed "Ok", or nothing.
    std::optional<PickedRow> pickRow(const PickParams& params = {}) override;
    // A value typed into a box that has this list's "...": the row of the
    // list, read under `params` as a showing reads it, whose `column` holds
    // the value (as typed, else ignoring case); a discontinued row the list
    // hides is not offered. The row becomes the list's current row.
    bool answersTypedValues() const override { return true; }
    std::optional<PickedRow> rowWhere(const PickParams& params, const QString& column, const Value& value) override;
    // A field of the current row.
    Value value(const QString& field) const { return m_ds->value(field); }
    // The "Ok" button, as the operator presses it (refused over a pending edit).
    void pressOk();
    QPushButton* okButton() const { return m_ok; }

    // --- filter ---------------------------------------------------------------
    // Id of the "Inactiv" condition in the grid's filter (0: none).
    int inactivCondition() const { return m_inactivId; }
    // The search condition currently added to the grid's filter (0: none).
    int fci1 = 0;
    // The search box, as the operator uses it.
    void setSearchText(const QString& text);
    void setSearchColumn(const QString& field);
    QString searchText() const;
    QString searchColumn() const;
    QLineEdit* searchEdit() const { return m_searchEdit; }
    QComboBox* searchCombo() const { return m_searchCombo; }

    // --- "..." buttons ----------------------------------------------------
    // Runs the picker of a grid column on the current row; false when the
    // other list was not answered with "Ok" (nothing changes then).
    bool runPicker(const QString& column);

    // --- export and open --------------------------------------------------
    // "ExportGrid": the grid export dialog, modal, with this window's grid;
    // on OK the label shows the written file.
    void exportGrid();
    void openExported(); // "Deschide"
    QLabel* lblExportString() const { return m_lblExport; }

    // --- help ---------------------------------------------------------------
    QUrl helpUrl() const;
    void openHelp();
    // The help site and the browser: app/services/HelpSite.h (kept here for the family's callers).
    static QString helpSite() { return qir::helpSite(); }
    static void setHelpSite(const QString& address) { qir::setHelpSite(address); }
    static void setUrlOpener(std::function<bool(const QUrl&)> opener) { setHelpUrlOpener(std::move(opener)); }

    // The width the window opens with: every column shown, within the screen.
    int preferredWidth() const;

    // The widget that took the focus at the last showing (tests).
    QWidget* focusTarget() const { return m_focusTarget; }

    // The modal loop of the grid export dialog (its exec() by default);
    // tests replace it with the operator's steps. Returns the dialog's result.
    using ExportRunner = std::function<int(Tfrm_Export_Grid&)>;
    static void setExportRunner(ExportRunner r);

protected:
    // Extra widgets of a window go into this row, above the grid.
    QHBoxLayout* topBar() const { return m_topBar; }
    // Re-reads the dataset (or opens it). Windows with parameters set them first.
    virtual void reopen();
    void FormShow() override;
    // Narrows the list for one pick (a partner's rows, a document kind's
    // sub-kinds...) and re-reads it; the default ignores the parameters.
    virtual void applyPickParams(const PickParams&) {}
    // After the pick, whatever the answer: puts back what applyPickParams()
    // narrowed, for the window's next use.
    virtual void endPick() {}
    // "Ok" captures the current row before the list closes.
    void done(int r) override;

private:
    void buildDataset();
    void buildWidgets();
    void addInactivCondition();
    void replaceSearchCondition(const QString& field, const QString& text);
    void focusOnShow();

    CodeListSpec m_spec;
    Dataset* m_ds = nullptr;
    grid::GridWidget* m_grid = nullptr;
    QPushButton* m_ok = nullptr;
    QShortcut* m_f2 = nullptr;
    QGroupBox* m_searchBox = nullptr;
    QComboBox* m_searchCombo = nullptr;
    QLineEdit* m_searchEdit = nullptr;
    QLabel* m_lblExport = nullptr;
    QLabel* m_help = nullptr;
    QHBoxLayout* m_topBar = nullptr;
    QPointer<QWidget> m_focusTarget;
    int m_inactivId = 0;
    std::optional<PickedRow> m_picked;
};

// Width in pixels of a grid column of `chars` characters.
int codeListColumnPixels(int chars);
// Width in pixels that a column title needs in a grid (bold titles).
int codeListHeaderPixels(const QWidget* grid, const QString& caption);

} // namespace qir
