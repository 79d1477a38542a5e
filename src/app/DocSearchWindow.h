#pragma once
// The search window of a document editor, a member of the query-window
// family (app/QueryWindow.h): its grid shows the editor's own header list
// read-only, so the row the operator selects is the editor's current
// document; "cauta" re-reads that list from the date "De la:" (the editor's
// statement with its work-point limit, TDocEditorWindow::openFrom); the
// " Filtru " box filters the rows read by a column. A kind fills a
// DocSearchSpec: its name, its editor, its columns and filter columns, and
// what it offers besides (export and open, the grid layouts, the row styles
// of exported and imported documents).
#include "app/DocEditorWindow.h"
#include "app/QueryWindow.h"
#include <functional>

namespace qir {

struct DocSearchSpec {
    QString name;                          // "frmNir_Cauta"
    std::function<TDocEditorWindow&()> editor;
    QString gridName;                      // the grid's object name (layouts)
    QList<QueryColumn> columns;            // empty: every column of the list
    QStringList hiddenColumns;             // of every column
    QStringList filterFields;              // an empty item: no condition
    // Showing reads the list at once, or closes it until the first "cauta".
    bool readOnShow = true;
    bool exportOpen = false;
    QString layoutKey;                     // "Salvare / Restaurare mod prezentare grid"
    bool okButton = false;                 // "Ok": the editor shown on the row
    bool exportImportStyles = false;       // exported rows dark red, imported blue
};

class TDocSearchWindow : public TQueryWindow {
    Q_OBJECT
public:
    explicit TDocSearchWindow(DocSearchSpec spec, QWidget* parent = nullptr);

    // "cauta": the editor's list re-read from the date (the editor disabled
    // meanwhile); the filter is applied again to the new rows.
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
};

} // namespace qir
