#pragma once
// What the consumption voucher (TfrmBonConsum) and the goods receipt
// (TfrmNIR) share beyond the document-editor family: the report-service
// group " <kind> (WebService) " with its templates and its "Print", the local
// report runner, the listing date stamp and the reception commission window.
// The kind gives the differences as parameters:
//
//   TfrmNIR::TfrmNIR() : TStockDocEditor(nirSpec(), {" NIR (WebService) ", ...}) {}
//
// The small dataset helpers the two editors use are here too (stockdoc::).
#include "app/door/DocumentContracts.h"
#include "app/families/DocEditorWindow.h"
#include "app/services/LocalReport.h"
#include "core/report/ReportLayout.h"
#include <QList>
#include <functional>

class QComboBox;

namespace qir {

namespace stockdoc {
// The document has a value in `field`.
bool isSet(const TDocEditorWindow& w, const char* field);
void reopen(Dataset& ds);
// Closes the printing datasets when a printing's scope ends, whatever its
// outcome; `after` runs then too and must not throw.
class CloseAtEnd {
public:
    explicit CloseAtEnd(QList<Dataset*> sets, std::function<void()> after = {})
        : m_sets(std::move(sets)), m_after(std::move(after)) {}
    ~CloseAtEnd();
    CloseAtEnd(const CloseAtEnd&) = delete;
    CloseAtEnd& operator=(const CloseAtEnd&) = delete;

private:
    QList<Dataset*> m_sets;
    std::function<void()> m_after;
};
// "..." of the header's work point: only an issuer allowed to change it.
DocPicker workPointPicker();
// "Incepe": the scanning start (data_incepe_scanare) of a document without one.
void startScanning(TDocEditorWindow& w);
// "Scanari": the mobile terminals' scans of the document, modally.
void showScans(TDocEditorWindow& w);
} // namespace stockdoc

class TStockDocEditor : public TDocEditorWindow {
    Q_OBJECT
public:
    struct Options {
        QString webCaption; // the group box of the report-service templates
        // the report-service print refuses while a line is pending too (not
        // only the header)
        bool webPrintGuardsLines = false;
        // the kind's report runner (the class's own, set by its setReportRunner)
        LocalReportRunner* runner = nullptr;
    };

    // The report-service templates of the kind.
    QComboBox* webTemplates() const { return m_webTemplates; }

    // "Print" of the report-service group: the current template on the saved document.
    void printWebService();

protected:
    TStockDocEditor(DocEditorSpec spec, Options options, QWidget* parent);
    void FormShow() override;
    // Runs before the report-service print (the receipt's commission).
    virtual void beforeWebPrint() {}
    // The report `name` of the local project `project`, through the runner.
    void runReport(const QString& project, const QString& name, const report::ReportData& data);
    // A printing dataset named `name` on the editor's connection.
    Dataset* printSet(const char* name, const QString& sql);
    // data_listare := `when` on the saved header.
    void stampListing(const Value& when);

private:
    Options m_options;
    QComboBox* m_webTemplates = nullptr;
};

// A document's reception commission (the editor hands its key): its members
// in order, typed by the operator; a new member takes the next number after
// the largest, so a deleted member's number is not given again.
class TDocCommissionWindow : public Form {
    Q_OBJECT
public:
    Dataset& dsComisiaReceptie() { return *m_ds; }
    // Shown modally on the document's members (none to add without a document).
    void showOn(const DocumentKey& key);

protected:
    // `name`: the window's name and title; `appendAllowed`: the grid appends
    // a member below the last.
    TDocCommissionWindow(const QString& name, bool appendAllowed);
    void FormShow() override;

private:
    Dataset* m_ds = nullptr;
    DocumentKey m_key;
};

} // namespace qir
