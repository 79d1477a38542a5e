#pragma once
// The search window of a document editor, a member of the query-window
// family (app/families/QueryWindow.h). It keeps its own list: its rows are read with
// the editor's list statement from the date "De la:" (the work-point limit
// included, TDocEditorWindow::listQuery), and the editor is moved with a
// typed call (TDocEditorWindow::showInList) whenever the search's current
// row changes, so the row the operator selects is the editor's current
// document; "cauta" reads the editor's list again from the same date too. An
// editor with edits pending stays where it is. Shown again once read, the
// list is read again from the date the operator left, the filter kept, on the
// editor's document (app/families/SearchShowing.h). The " Filtru " box
// filters the rows read by a column. A kind fills a DocSearchSpec: its name,
// its editor, its columns and filter columns, and what it offers besides
// (export and open, the grid layouts, the row styles of exported and
// imported documents).
//
// DocSearchList is the same own list for searches built by hand (the client
// order's, the export invoice's): the window gives it a dataset and its date.
#include "app/families/DocEditorWindow.h"
#include "app/families/QueryWindow.h"
#include <functional>

namespace qir {

class DocSearchList {
public:
    using Editor = std::function<TDocEditorWindow&()>;
    // `list` is the search's own dataset (its statement is set at each read).
    DocSearchList(Dataset& list, Editor editor);
    DocSearchList(const DocSearchList&) = delete;
    DocSearchList& operator=(const DocSearchList&) = delete;

    // What a read does with the editor's list: read again from the same
    // date (the editor disabled meanwhile; both lists on their last row), or
    // kept with its document (not moved), on which the search's row is put
    // when listed.
    enum class EditorList { Reread, Keep };
    void read(const QDate& from, EditorList editorList = EditorList::Reread);
    // The list closed, and the editor's list too unless edits are pending.
    void close();
    // The editor on the current row; false when it did not move (edits
    // pending: with `tell` the editor's guard speaks).
    bool follow(bool tell = false);
    // "Ok", a double click: the editor shown on the current row.
    void choose();
    QDate from() const { return m_from; }
    Dataset& list() { return m_list; }
    TDocEditorWindow& editor() const { return m_editor(); }

private:
    Dataset& m_list;
    Editor m_editor;
    QDate m_from;
    bool m_quiet = false; // reading: the editor follows once, at the end
};

struct DocSearchSpec {
    QString name; // "frmNir_Cauta"
    std::function<TDocEditorWindow&()> editor;
    QString gridName; // the grid's object name (layouts)
    QList<QueryColumn> columns; // empty: every column of the list
    QStringList hiddenColumns; // of every column
    QStringList filterFields; // an empty item: no condition
    // The first showing reads the list at once, or closes it (and the
    // editor's) until the first "cauta".
    bool readOnShow = true;
    bool exportOpen = false;
    QString layoutKey; // "Salvare / Restaurare mod prezentare grid"
    bool okButton = false; // "Ok": the editor shown on the row
    bool exportImportStyles = false; // exported rows dark red, imported blue
};

class TDocSearchWindow : public TQueryWindow {
    Q_OBJECT
public:
    explicit TDocSearchWindow(DocSearchSpec spec, QWidget* parent = nullptr);

    // "cauta": the search's list and the editor's read again from the date
    // (the editor disabled meanwhile); the filter is applied again to the new rows.
    void cauta();
    void setFrom(const QDate& d);
    QDate from() const;
    void setFilterColumn(const QString& field) { setSearchColumn(field); }
    void setFilterText(const QString& text) { setSearchText(text); }
    // The editor shown on the selected row ("Ok", a double click).
    void chooseCurrent();
    TDocEditorWindow& editor() const { return m_doc.editor(); }

protected:
    void FormShow() override;
    void afterLoad() override;

private:
    static QueryWindowSpec querySpec(const DocSearchSpec& d);
    DocSearchSpec m_doc;
    DocSearchList m_list;
};

} // namespace qir
