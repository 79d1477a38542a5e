/*
 * Shows an already recorded report one page at a time and sends the same recording to a printer or
 * a file, so neither produces the report again. show() records the pages first and builds the
 * window only when that worked. Page and zoom changes go through clamping setters into
 * updatePage(), which resizes and repaints the canvas; the canvas keeps no state and asks its
 * owner for page and zoom at each paint. A ReportError from recording or saving reaches the
 * operator's side as a UserError.
 */
#include "core/report/ReportPreview.h"
#include "core/Dialogs.h"
#include "core/Window.h"
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace qir::report {

namespace {

class PageCanvas : public QWidget {
public:
    explicit PageCanvas(ReportPreview* owner) : QWidget(nullptr), m_owner(owner) {}
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        const auto& r = m_owner->pages();
        // Pages count from 1 and the vector from 0. A report without pages still has page 1 as
        // current, so this test fails and only the white sheet is drawn.
        if (m_owner->currentPage() >= 1 && m_owner->currentPage() <= int(r.pages.size()))
            paintPage(p, r.pages[size_t(m_owner->currentPage() - 1)], logicalDpiX() / 25.4 * m_owner->zoom(),
                      m_owner->zoom());
    }

private:
    ReportPreview* m_owner;
};

} // namespace

ReportPreview::ReportPreview(RecordedReport pages, QWidget* parent)
    : QWidget(parent, Qt::Window), m_report(std::move(pages)) {
    setWindowTitle(m_report.title);
    auto* lay = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    // The click handler copies fn: a reference would dangle once the constructor has returned.
    auto button = [&](const QString& text, auto fn) {
        auto* b = new QPushButton(text, this);
        connect(b, &QPushButton::clicked, this, [this, fn] { runGuarded([this, fn] { fn(); }); });
        bar->addWidget(b);
        return b;
    };
    button(QStringLiteral("|<"), [this] { setPage(1); });
    button(QStringLiteral("<"), [this] { setPage(m_page - 1); });
    m_pageLabel = new QLabel(this);
    bar->addWidget(m_pageLabel);
    button(QStringLiteral(">"), [this] { setPage(m_page + 1); });
    button(QStringLiteral(">|"), [this] { setPage(pageCount()); });
    m_zoomBox = new QComboBox(this);
    for (int z : {50, 75, 100, 125, 150, 200, 300}) m_zoomBox->addItem(QStringLiteral("%1%").arg(z), z / 100.0);
    // Index 2 is 100%, which must agree with the initial m_zoom of 1.0.
    m_zoomBox->setCurrentIndex(2);
    connect(m_zoomBox, &QComboBox::activated, this, [this](int i) { setZoom(m_zoomBox->itemData(i).toDouble()); });
    bar->addWidget(m_zoomBox);
    button(QStringLiteral("Tipareste"), [this] { printClicked(); });
    button(QStringLiteral("Salveaza"), [this] { saveClicked(); });
    bar->addStretch();
    lay->addLayout(bar);
    m_scroll = new QScrollArea(this);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_canvas = new PageCanvas(this);
    m_scroll->setWidget(m_canvas);
    m_scroll->setAlignment(Qt::AlignHCenter);
    lay->addWidget(m_scroll);
    fitScreen();
    updatePage();
}

void ReportPreview::fitScreen() {
    // a page's height when the screen has room; on a smaller screen what its
    // free area holds, the frame included (the page scrolls)
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    QSize size(900, 1000);
    if (!screen) {
        resize(size);
        return;
    }
    const QRect free = screen->availableGeometry();
    // On a free area of 1366 x 768 the window gets min(900, 1350) x min(1000, 728) = 900 x 728,
    // and its left edge is (1366 - 900 - 16) / 2 = 225 from the area's.
    const QMargins frame(8, 32, 8, 8); // the title bar and borders the window manager adds
    size = size.boundedTo(free.marginsRemoved(frame).size());
    resize(size);
    move(free.left() + std::max(0, (free.width() - size.width() - frame.left() - frame.right()) / 2), free.top());
}

void ReportPreview::setPage(int page) {
    // The upper bound is at least 1 because std::clamp needs low <= high, even for an empty
    // report. The buttons rely on the clamp: "<" on page 1 asks for page 0.
    m_page = std::clamp(page, 1, std::max(1, pageCount()));
    updatePage();
}

void ReportPreview::setZoom(double zoom) {
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    updatePage();
}

void ReportPreview::updatePage() {
    // Must be the scale paintEvent uses, or the page would not fit its canvas. At 96 dpi and zoom
    // 1 it is 3.78 pixels per mm, so A4 becomes 793 x 1122.
    const double pxPerMm = m_canvas->logicalDpiX() / 25.4 * m_zoom;
    m_canvas->resize(int(m_report.pageSize.width() * pxPerMm), int(m_report.pageSize.height() * pxPerMm));
    m_pageLabel->setText(QStringLiteral("Pagina %1 din %2").arg(m_page).arg(pageCount()));
    // Turning a page leaves the size unchanged, so the resize alone would not repaint.
    m_canvas->update();
}

QImage ReportPreview::pageImage() const { return m_canvas->grab().toImage(); }

void ReportPreview::print(QPrinter& printer) const {
    // The recorded positions are measured on the whole sheet, so the margins are zero and the full
    // page is used. This is set up before the painter begins.
    printer.setPageSize(QPageSize(m_report.pageSize, QPageSize::Millimeter));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    printer.setFullPage(true);
    QPainter p;
    if (!p.begin(&printer)) throw UserError(QStringLiteral("Imprimanta nu poate fi folosita."));
    const double pxPerMm = printer.resolution() / 25.4;
    // A page number of 0 means no limit was chosen. A range of 2 to 9 on a report of 5 pages
    // prints 2 to 5.
    const int from = printer.fromPage() > 0 ? printer.fromPage() : 1;
    const int to = printer.toPage() > 0 ? std::min(printer.toPage(), pageCount()) : pageCount();
    for (int i = from; i <= to; ++i) {
        // begin() has already opened the first sheet.
        if (i > from) printer.newPage();
        paintPage(p, m_report.pages[size_t(i - 1)], pxPerMm);
    }
    p.end();
}

void ReportPreview::saveAs(const QString& path) const {
    runWithBusyBar([&] { writeRecorded(m_report, formatForFile(path), path); }, const_cast<ReportPreview*>(this));
}

void ReportPreview::printClicked() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setFromTo(1, pageCount());
    QPrintDialog dlg(&printer, this);
    dlg.setMinMax(1, pageCount());
    if (dlg.exec() != QDialog::Accepted) return;
    print(printer);
}

void ReportPreview::saveClicked() {
    const QString path =
        dialogs().saveFileName(QStringLiteral("Salveaza raportul"), m_report.title + QStringLiteral(".pdf"),
                               QStringLiteral("PDF (*.pdf);;HTML (*.html);;Text (*.txt);;RTF (*.rtf)"));
    if (path.isEmpty()) return;
    try {
        saveAs(path);
    } catch (const ReportError& e) {
        throw UserError(e.message());
    }
}

ReportPreview* ReportPreview::show(const Report& report, const ReportData& data, QWidget* parent) {
    RecordedReport pages;
    try {
        runWithBusyBar([&] { pages = recordReport(report, data); }, parent);
    } catch (const ReportError& e) {
        throw UserError(e.message());
    }
    // Copied out before the pages are moved into the window.
    const QStringList unprintable = pages.unprintable;
    auto* w = new ReportPreview(std::move(pages), parent);
    // The returned pointer is valid only until the operator closes the window.
    w->setAttribute(Qt::WA_DeleteOnClose);
    // titled as every window the operator works in ("QIR1 - Factura proforma"),
    // from the start, not only once the window manager activates it
    CaptionHook::apply(w);
    // Qualified because the static show() of this class hides the one of QWidget.
    w->QWidget::show();
    tellUnprintable(unprintable);
    return w;
}

} // namespace qir::report
