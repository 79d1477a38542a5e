#pragma once
// Producing a report: the engine lays the bands of a report over its rows
// page by page and hands each page's items to a sink; the sinks write PDF
// (Qt's PDF writer), HTML, plain text or RTF, or keep the pages for the
// preview. A page is passed on as soon as it is complete and nothing of it
// is kept by the engine, so memory does not grow with the page count.
// When a text asks for pages() the rows are laid out twice (the first pass
// only counts pages).
#include "core/report/Barcode.h"
#include "core/report/ReportLayout.h"
#include <QImage>
#include <functional>
#include <memory>

class QPainter;
class QWidget;

namespace qir::report {

struct PageItem {
    enum Kind { Text, Line, Box, Image, Barcode } kind = Text;
    QRectF rect; // millimetres on the page (Line: from topLeft by size)
    QString text; // Text; Barcode: the encoded data
    QFont font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool wrap = false;
    QColor color = Qt::black;
    QColor fill;
    double penWidth = 0.2;
    std::shared_ptr<const BarcodeSymbol> barcode;
    BarcodeType barcodeType = BarcodeType::Ean13;
    QImage image;
};
using Page = std::vector<PageItem>;

class PageSink {
public:
    virtual ~PageSink() = default;
    virtual void beginDocument(const QSizeF& pageSizeMm, const QString& title) {}
    virtual void page(int number, const Page& items) = 0;
    virtual void endDocument() {}
};

// Lays out `report` over `data`; returns the number of pages. A bar code
// that cannot be written (a wrong check digit, letters in an EAN) does not
// stop the report: its place shows the code as text and the reason is added
// to `unprintable` (once for each distinct reason).
int renderReport(const Report& report, const ReportData& data, PageSink& sink, QStringList* unprintable = nullptr);

// Draws one page's items; `pxPerMm` is the device's scale, `zoom` the
// factor on top of the device's own resolution (fonts follow it).
void paintPage(QPainter& p, const Page& items, double pxPerMm, double zoom = 1.0);
// The size in millimetres `text` takes with `font`: on one line (a line for
// each '\n') when `wrap` is false; else broken into lines of `widthMm`
// between words, and inside a word longer than a line. The engine gives every
// text the room this measures: a text too wide for its box wraps, and a box
// too low grows, moving what lies under it and growing its band.
QSizeF textSizeMm(const QFont& font, double widthMm, const QString& text, bool wrap);
// Height in millimetres of `text` wrapped in `widthMm` with `font`.
double textHeightMm(const QFont& font, double widthMm, const QString& text);

// ---- outputs ---------------------------------------------------------------

enum class OutputFormat { Pdf, Html, Text, Rtf };
// By the file's extension (.pdf, .htm/.html, .txt, .rtf); PDF otherwise.
OutputFormat formatForFile(const QString& path);
std::unique_ptr<PageSink> makeFileSink(OutputFormat f, QIODevice& out);

// Writes the report to `path` under a temporary name, renamed at the end:
// a failure leaves nothing under `path` (and an earlier file there as it was).
int writeReport(const Report& report, const ReportData& data, OutputFormat format, const QString& path,
                QStringList* unprintable = nullptr);
// Tells the operator (a warning) which bar codes a run could not write.
void tellUnprintable(const QStringList& unprintable);

// The same off the interface thread, with the busy bar over `parent`; what
// windows call.
int writeReportInBackground(const Report& report, const ReportData& data, OutputFormat format, const QString& path,
                            QWidget* parent = nullptr);

// The pages kept in memory (the preview).
struct RecordedReport {
    QString title;
    QSizeF pageSize{210, 297};
    std::vector<Page> pages;
    QStringList unprintable; // the bar codes that could not be written
};
RecordedReport recordReport(const Report& report, const ReportData& data);
// Writes kept pages (the preview's "save as"), temporary name then rename.
void writeRecorded(const RecordedReport& r, OutputFormat format, const QString& path);

// Runs `work` on a worker thread while the interface thread keeps painting,
// with the export's busy bar in a small window over `parent` (when there is a
// widget application); rethrows the work's error.
void runWithBusyBar(const std::function<void()>& work, QWidget* parent = nullptr,
                    const QString& caption = QStringLiteral("Se genereaza raportul..."));

} // namespace qir::report
