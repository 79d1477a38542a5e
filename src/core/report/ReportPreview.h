#pragma once
// The preview window of a report: its pages one at a time, zoom, print with
// the system's print dialog, save as PDF, HTML, text or RTF.
#include "core/report/ReportEngine.h"
#include <QWidget>

class QComboBox;
class QLabel;
class QPrinter;
class QScrollArea;

namespace qir::report {

class ReportPreview : public QWidget {
    Q_OBJECT
public:
    explicit ReportPreview(RecordedReport pages, QWidget* parent = nullptr);

    int pageCount() const { return int(m_report.pages.size()); }
    int currentPage() const { return m_page; } // 1-based
    void setPage(int page);
    double zoom() const { return m_zoom; }
    void setZoom(double zoom); // 1 = actual size
    // The current page as drawn on the screen.
    QImage pageImage() const;
    // Prints every page on a printer already set up (the print button asks
    // the system's print dialog first).
    void print(QPrinter& printer) const;
    // Writes the pages to `path` in the format of its extension.
    void saveAs(const QString& path) const;
    const RecordedReport& pages() const { return m_report; }

    // Produces the report off the interface thread (with the busy bar) and shows it.
    static ReportPreview* show(const Report& report, const ReportData& data, QWidget* parent = nullptr);

private:
    // The window's size and place: 900 x 1000 within the free area of its screen.
    void fitScreen();
    void printClicked();
    void saveClicked();
    void updatePage();

    RecordedReport m_report;
    int m_page = 1;
    double m_zoom = 1.0;
    QWidget* m_canvas;
    QScrollArea* m_scroll;
    QLabel* m_pageLabel;
    QComboBox* m_zoomBox;
};

} // namespace qir::report
